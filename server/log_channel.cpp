#include "toolkit/log_channel.h"

#include <windows.h>

#include <atomic>

#include "server/process_handles.h"
#include "toolkit/text_conversion.h"

namespace {

// The open batch: the thread it belongs to (0: none) and its lines so far.
// Other threads read the owner only to see that it is not them, while the
// owner sets and clears it: atomic so that read is defined.
std::atomic<DWORD> g_batchThread{0};
CNarrowString g_batchLines;

// A host that closed or broke the pipe loses the bytes; the request loop then
// notices at its next read.
void Send(const CNarrowString& bytes) {
    DWORD written = 0;
    WriteFile(g_outputHandle, bytes.Text(), static_cast<DWORD>(bytes.GetLength()), &written, nullptr);
    FlushFileBuffers(g_outputHandle);
}

// Rewrites every line feed but a final one as backslash-n, so the message stays
// one line on the pipe.
CWideString KeepOnOneLine(const CWideString& message) {
    const int32_t length = message.GetLength();
    const wchar_t* text = message.Text();
    int32_t inner = 0;
    for (int32_t i = 0; i + 1 < length; ++i)
        if (text[i] == L'\n') ++inner;
    if (inner == 0) return message;
    CWideString escaped;
    wchar_t* out = escaped.Reserve(length + inner);
    if (!out) return message;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == L'\n' && i + 1 < length) {
            *out++ = L'\\';
            *out++ = L'n';
        } else {
            *out++ = text[i];
        }
    }
    *out = 0;
    return escaped;
}

}  // namespace

void WriteLogLine(const char* tag, const wchar_t* format, const SFormatArg* args, int32_t argCount) {
    CNarrowString line = CNarrowString::From(tag);
    const char separator[] = {pipe_protocol::kTagSeparator, 0};
    line.Insert(-1, separator);
    const CWideString message = KeepOnOneLine(FormatArgs(format, args, argCount));
    const CNarrowString utf8 = WideToUtf8(message.Text());
    line.Insert(-1, utf8.Text());
    if (g_batchThread == GetCurrentThreadId()) {  // no thread has id 0
        if (g_batchLines.Insert(-1, line.Text())) return;
        // no room to collect: what was collected goes first, to keep the order
        if (!g_batchLines.IsEmpty()) Send(g_batchLines);
        g_batchLines = CNarrowString();
    }
    Send(line);
}

CLogBatch::CLogBatch() : m_outermost(g_batchThread == 0) {
    if (m_outermost) g_batchThread = GetCurrentThreadId();
}

CLogBatch::~CLogBatch() {
    if (!m_outermost) return;
    g_batchThread = 0;
    if (!g_batchLines.IsEmpty()) Send(g_batchLines);
    g_batchLines = CNarrowString();
}
