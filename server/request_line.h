#pragma once
#include <cstdint>

#include "server/plugin_format.h"
#include "toolkit/pipe_protocol.h"
#include "toolkit/shared_text.h"

// One read brings at most a whole request, so the terminator always fits the
// request buffer; a longer request arrives as more than one request.
constexpr int32_t kRequestReadBytes = pipe_protocol::kLongestRequestBytes;
constexpr int32_t kRequestBufferBytes = kRequestReadBytes + 1;

// The request in the bytes of one read: everything before the first line feed
// (or NUL). Only the first line of a read counts; nothing else is trimmed, so a
// carriage return before the line feed stays part of the request.
CNarrowString ExtractRequestLine(char (&buffer)[kRequestBufferBytes], int32_t bytesRead);

// A request text taken apart once, for whichever format answers it: a module
// path, optionally followed by ">" and a sub-plug-in id; a check is the same
// behind pipe_protocol::kCheckPrefix, or behind kCheckEditorPrefix and the
// picture's path. What the id means is
// the format's business (hexadecimal for VST 2, a class id for VST3, a plug-in
// id for CLAP).
struct SScanRequest {
    CWideString text;       // the whole request, as it was read (a check's prefix included)
    bool check = false;     // a check of one plug-in instead of a scan
    bool presets = false;   // a scan asked with pipe_protocol::kPresetsPrefix
    CWideString picturePath;  // a check's editor picture file; absent: no editor stage
    CWideString path;       // everything before the first ">", used unchanged
    bool hasSubId = false;  // a ">" was there
    CWideString subIdText;  // everything after the first ">"
    EPluginFormat format = EPluginFormat::kVst2;  // the path's
};

SScanRequest SplitScanRequest(const CWideString& request);
