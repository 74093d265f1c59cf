#pragma once
// Every line the server sends, apart from the prompt, is a tag, a colon and a
// formatted message in UTF-8, written in one WriteFile and flushed at once so
// the host sees progress, callback traffic and report in the order they happen.
// One call gives exactly one line: a line feed inside the message (a plug-in's
// name, say) is sent as backslash-n, so no plug-in text can fake a line or the
// prompt. The channel keeps no state and may be called from any thread.
//
// The probes below the server write through these functions; the server
// defines WriteLogLine (server/log_channel.cpp), where the output handle is.
#include <cstdint>

#include "toolkit/format.h"
#include "toolkit/pipe_protocol.h"

void WriteLogLine(const char* tag, const wchar_t* format, const SFormatArg* args, int32_t argCount);

// While one lives, the lines its thread writes are collected and leave, the
// same bytes in the same order, in one write and one flush when it ends; other
// threads' lines still go out at once. Only for lines written after the last
// call into plug-in code (the report): a fault would lose the collected lines,
// while every line before a call must already be on the pipe to say what was
// being done. Batches do not nest: an inner one collects into the outer.
class CLogBatch {
public:
    CLogBatch();
    ~CLogBatch();
    CLogBatch(const CLogBatch&) = delete;
    CLogBatch& operator=(const CLogBatch&) = delete;

private:
    bool m_outermost;
};

namespace log_detail {
template <typename... TArgs>
void Write(const char* tag, const wchar_t* format, const TArgs&... args) {
    const SFormatArg list[] = {SFormatArg(args)..., SFormatArg()};
    WriteLogLine(tag, format, list, static_cast<int32_t>(sizeof...(TArgs)));
}
}  // namespace log_detail

template <typename... TArgs>
void LogError(const wchar_t* format, const TArgs&... args) { log_detail::Write(pipe_protocol::kTagError, format, args...); }
template <typename... TArgs>
void LogWarning(const wchar_t* format, const TArgs&... args) { log_detail::Write(pipe_protocol::kTagWarning, format, args...); }
template <typename... TArgs>
void LogInfo(const wchar_t* format, const TArgs&... args) { log_detail::Write(pipe_protocol::kTagInfo, format, args...); }
template <typename... TArgs>
void LogResult(const wchar_t* format, const TArgs&... args) { log_detail::Write(pipe_protocol::kTagResult, format, args...); }
