#pragma once
// Turns what became of one request into a list entry's status and reason.
#include <windows.h>

#include <string>
#include <vector>

#include "host/crashes/crash_description.h"
#include "host/list/plugin_list.h"
#include "host/servers/hang_diagnosis.h"

namespace heliodrum {

// The most info (and warn) lines one entry keeps, the last of them saying how
// many more there were.
constexpr size_t kMostLinesPerEntry = 1000;

// The server answered and prompted again; the entry's format decides how the
// answer is read. A module answer leaves what to ask for next in subPlugins.
void JudgeAnswer(const std::vector<std::string>& lines, SPluginEntry& entry);
// The server held more than `limitBytes` of memory while it worked on the
// request and was ended. Listed as a timeout (the scanner ended a server that
// would not answer as it should), the reason naming the memory, the request's
// last progress line (what it was doing) and, like a hang, where it was.
void JudgeOverMemory(const std::vector<std::string>& lines, uint64_t limitBytes, const SHangDiagnosis* hang,
                     SPluginEntry& entry);
// No prompt in time; the server was ended. `hang` is what the scanner saw of
// it first (the windows it showed, where it waited); null when it was not
// looked at.
void JudgeTimeout(const std::vector<std::string>& lines, double timeoutSeconds, const SHangDiagnosis* hang,
                  SPluginEntry& entry);
// The answer pipe broke: the server ended with `exitCode` (or could not be
// waited for) and may have left a dump; `crash` is what that dump says.
void JudgeCrash(const std::vector<std::string>& lines, bool exited, DWORD exitCode, const std::wstring& dump,
                const SCrashDescription& crash, SPluginEntry& entry);

// A server's exit code in words, for a server that ended without a dump: the
// well-known codes a plug-in's end leaves ("heap corruption", "a fast fail
// ..."), a small number as the plug-in's own (ExitProcess(n)); empty for any
// other code.
std::string ExitCodeInWords(DWORD exitCode);

// Drops what an answer said (its report, the sub-plug-ins it named, its
// browse facts) and lists the entry as an error for `reason`; the progress
// lines stay. For an answer that cannot be read or is not to be trusted.
void DropAnswer(const std::string& reason, SPluginEntry& entry);

// The request line for a module or one of its sub-plug-ins, without its line
// feed; empty when the path is too long to be sent in one request.
std::string RequestLine(const std::wstring& path, bool isSubPlugin, const std::string& subId);
// The scan's request: the request line, for VST 2 asked with
// pipe_protocol::kPresetsPrefix so that the answer also lists the plug-in's
// programs (VST3 and CLAP answers always do); empty when it is too long.
std::string ScanRequestLine(const std::wstring& path, EModuleFormat format, bool isSubPlugin,
                            const std::string& subId);
// The check request for the plug-in that request line names: the check's
// prefix and exactly the scan's request; empty when it is too long.
// With `picturePath`, a check that also pictures the editor into that file
// (pipe_protocol::kCheckEditorPrefix).
std::string CheckRequestLine(const std::wstring& path, bool isSubPlugin, const std::string& subId,
                             const std::wstring& picturePath = std::wstring());

// A server's load failure ("Failed to load library, err=126") with the
// system's code in words; any other reason as it is.
std::string LoadFailureInWords(const std::string& reason);

}  // namespace heliodrum
