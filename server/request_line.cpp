#include "server/request_line.h"

#include "toolkit/pipe_protocol.h"

CNarrowString ExtractRequestLine(char (&buffer)[kRequestBufferBytes], int32_t bytesRead) {
    if (bytesRead < 0) bytesRead = 0;
    if (bytesRead > kRequestReadBytes) bytesRead = kRequestReadBytes;
    buffer[bytesRead] = 0;
    for (int32_t i = 0; i < bytesRead; ++i) {
        if (buffer[i] == '\n') {
            buffer[i] = 0;
            break;
        }
    }
    CNarrowString line = CNarrowString::From(buffer);
    if (line.IsAbsent()) line.Assign("", 0);
    return line;
}

SScanRequest SplitScanRequest(const CWideString& request) {
    SScanRequest parts;
    parts.text = request;
    const wchar_t* text = request.Text();
    int32_t length = request.GetLength();
    constexpr int32_t kPrefixLength = static_cast<int32_t>(sizeof pipe_protocol::kCheckPrefix) - 1;
    if (length >= kPrefixLength) {
        int32_t same = 0;
        while (same < kPrefixLength && text[same] == static_cast<wchar_t>(pipe_protocol::kCheckPrefix[same])) ++same;
        if (same == kPrefixLength) {
            parts.check = true;
            text += kPrefixLength;
            length -= kPrefixLength;
        }
    }
    int32_t separator = 0;
    while (separator < length && text[separator] != static_cast<wchar_t>(pipe_protocol::kSubIdSeparator)) ++separator;
    parts.path.Assign(text, separator);
    if (separator < length) {
        parts.hasSubId = true;
        parts.subIdText.Assign(text + separator + 1, length - separator - 1);
    }
    parts.format = FormatOfModulePath(parts.path);
    return parts;
}
