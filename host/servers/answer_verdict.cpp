#include "host/servers/answer_verdict.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "host/answers/answer_lines.h"
#include "host/answers/clap_answer.h"
#include "host/answers/module_conduct.h"
#include "host/answers/plugin_report.h"
#include "host/answers/vst3_answer.h"
#include "host/servers/failure_details.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

// The server reads a request in one read, its line feed included; anything
// longer would be cut and scan some other path.
const size_t kLongestRequest = pipe_protocol::kLongestRequestBytes - 1;

// The codes a loader gives that a user meets, in words.
struct SLoadError {
    unsigned long code;
    const char* words;
};
const SLoadError kLoadErrors[] = {
    {2, "the file is not there"},
    {3, "its folder is not there"},
    {5, "access to the file is denied"},
    {126, "a DLL it depends on is missing"},
    {127, "a function it imports is missing from the DLL that should have it"},
    {193, "it is no valid module, or one for another architecture"},
    {216, "it is built for another machine"},
    {577, "Windows cannot verify its digital signature"},
    // a fault the loader caught while it ran the module's DllMain (or a
    // DLL's it pulled in) fails the load with this code
    {998, "its start-up code (DllMain) faulted and the loader caught the fault"},
    {1114, "its start-up code (DllMain), or that of a DLL it depends on, returned FALSE"},
    {1260, "a policy of the system blocks it"},
    {1455, "the paging file is too small to load it"},
    {4551, "an application control policy blocks it"},
    {14001, "its side-by-side configuration is wrong: a runtime its manifest names is not installed"},
};

// The exit codes a server ends with when a plug-in ends it without our filter
// getting to write a dump.
struct SExitCode {
    DWORD code;
    const char* words;
};
const SExitCode kExitCodes[] = {
    // __fastfail / a failed security check: the system ends the process at
    // once, no handler of the process runs, so none can write a dump
    {0xC0000409, "a fast fail or failed security check: the plug-in ended the process at once, before any handler "
                 "could write a dump"},
    {0xC0000374, "heap corruption"},
    {0xC00000FD, "stack overflow"},
    {0xC0000005, "access violation"},
    {0x40000015, "abort()"},
    {0xE06D7363, "an uncaught C++ exception"},
    {0xC000013A, "ended by Ctrl+C or by closing its console"},
};

// A plug-in that calls the host in a loop can send hundreds of thousands of
// lines; the list keeps the first ones and says how many it left out.
std::vector<std::string> KeptLines(const std::vector<std::string>& lines) {
    if (lines.size() <= kMostLinesPerEntry) return lines;
    std::vector<std::string> kept(lines.begin(), lines.begin() + (kMostLinesPerEntry - 1));
    kept.push_back("... " + std::to_string(lines.size() - (kMostLinesPerEntry - 1)) + " more lines left out");
    return kept;
}

template <typename TAnswer>
void TakeProgress(const TAnswer& answer, SPluginEntry& entry) {
    entry.info = KeptLines(answer.info);
    entry.warn = KeptLines(answer.warn);
    entry.leftBehind = LeftBehindInWords(answer.warn);
    const SProgramsStarted programs = ProgramsStarted(answer.warn);
    entry.programs = programs.names;
    entry.programCount = programs.count;
    entry.serverSpent = LeavesServerSpent(answer.warn, answer.info);
}

// The progress lines of an answer that was cut off, whatever its format.
void TakeProgress(const std::vector<std::string>& lines, SPluginEntry& entry) {
    TakeProgress(SplitAnswerLines(lines), entry);
}

void JudgeFormatAnswer(const SFormatAnswer& answer, SPluginEntry& entry) {
    TakeProgress(answer, entry);
    if (!answer.readable) {
        DropAnswer("unreadable answer: " + answer.problem, entry);
        return;
    }
    entry.hasReport = true;
    entry.formatReport = answer.report;
    entry.subPlugins = answer.subPlugins;
    TakeBrowse(answer.browse, answer.subPlugins, entry);
    const std::string& error = !answer.error.empty() ? answer.error : answer.errors.empty() ? std::string() : answer.errors.front();
    entry.status = error.empty() ? EScanStatus::kOk : EScanStatus::kFailed;
    entry.reason = LoadFailureInWords(error);
}

void JudgeVst2Answer(const std::vector<std::string>& lines, SPluginEntry& entry) {
    const SVst2Answer answer = ParseVst2Answer(lines);
    TakeProgress(answer, entry);
    if (!answer.readable) {
        DropAnswer("unreadable answer: " + answer.problem, entry);
        return;
    }
    entry.hasReport = true;
    entry.report = answer.report;
    entry.subPlugins.clear();
    if (answer.hasBrowse)
        TakeBrowse(answer.browse, {}, entry);
    else
        ForgetBrowse(entry);
    if (answer.report.category == kShellCategory) {
        std::set<uint32_t> seen;  // a shell may name one id twice; it is asked for once
        for (const auto& shell : answer.report.shells)
            if (seen.insert(shell.first).second) entry.subPlugins.push_back({HexId(shell.first), shell.second});
        // a list that never ended is the shell's fault, not tens of thousands
        // of sub-plug-ins to ask for: none of it is kept
        const std::string endless = EndlessShellInWords(answer.info, seen.size());
        if (!endless.empty()) {
            entry.subPlugins.clear();
            entry.report.shells.clear();
            entry.status = EScanStatus::kFailed;
            entry.reason = endless;
            return;
        }
    }
    if (!answer.report.error.empty()) {
        entry.status = EScanStatus::kFailed;
        entry.reason = LoadFailureInWords(answer.report.error);
    } else if (!answer.errors.empty()) {
        entry.status = EScanStatus::kFailed;
        entry.reason = LoadFailureInWords(answer.errors.front());
    } else {
        entry.status = EScanStatus::kOk;
        entry.reason.clear();
    }
}

}  // namespace

void DropAnswer(const std::string& reason, SPluginEntry& entry) {
    entry.hasReport = false;
    entry.subPlugins.clear();
    ForgetBrowse(entry);
    entry.status = EScanStatus::kError;
    entry.reason = reason;
}

void JudgeAnswer(const std::vector<std::string>& lines, SPluginEntry& entry) {
    switch (entry.format) {
        case EModuleFormat::kVst3: JudgeFormatAnswer(ParseVst3Answer(lines), entry); break;
        case EModuleFormat::kClap: JudgeFormatAnswer(ParseClapAnswer(lines), entry); break;
        case EModuleFormat::kVst2: JudgeVst2Answer(lines, entry); break;
    }
}

void JudgeTimeout(const std::vector<std::string>& lines, double timeoutSeconds, const SHangDiagnosis* hang,
                  SPluginEntry& entry) {
    TakeProgress(lines, entry);
    entry.status = EScanStatus::kTimeout;
    char text[96];
    std::snprintf(text, sizeof text, "no answer within %g s", timeoutSeconds);
    entry.reason = text;
    // a shell still naming sub-plug-ins at the cut fails as one stopped at
    // the server's own limit does: which of the two comes first is only the
    // machine's speed
    const std::string unended = entry.format == EModuleFormat::kVst2 && !entry.isSubPlugin
                                    ? UnendedShellInWords(lines, timeoutSeconds)
                                    : std::string();
    const std::string startup = StartupHangInWords(lines);
    if (!unended.empty()) {
        entry.status = EScanStatus::kFailed;
        entry.reason = unended;
    } else if (!startup.empty()) {
        entry.reason += ": " + startup + "; " + (hang ? hang->text : std::string("the server was ended"));
    } else if (!hang) {
        entry.reason += "; the server was ended";
    } else {
        entry.reason += ": " + hang->text;
    }
    if (!hang) return;
    if (!hang->windows.empty()) entry.windows = WindowsToJson(hang->windows);
    entry.hang = HangToJson(*hang);
}

void JudgeOverMemory(const std::vector<std::string>& lines, uint64_t limitBytes, const SHangDiagnosis* hang,
                     SPluginEntry& entry) {
    TakeProgress(lines, entry);
    entry.status = EScanStatus::kTimeout;
    entry.reason = "used more than " + std::to_string(limitBytes >> 20) + " MiB while loading; the server was ended";
    if (!hang) return;
    entry.reason += ": " + hang->text;
    if (!hang->windows.empty()) entry.windows = WindowsToJson(hang->windows);
    entry.hang = HangToJson(*hang);
}

void JudgeCrash(const std::vector<std::string>& lines, bool exited, DWORD exitCode, const std::wstring& dump,
                const SCrashDescription& crash, SPluginEntry& entry) {
    TakeProgress(lines, entry);
    entry.status = EScanStatus::kCrashed;
    entry.dump = ToUtf8(dump);
    // small codes in decimal as a program passes them; NTSTATUS-like ones in hexadecimal
    const std::string code = exitCode < 0x10000 ? std::to_string(exitCode) : HexText(exitCode, 8);
    if (!dump.empty()) {
        entry.crash = CrashToJson(crash);
        if (crash.readable)
            entry.reason = crash.text;
        else
            entry.reason = (exited ? "the server ended with exit code " + code : std::string("the server's answer pipe broke")) +
                           "; its dump cannot be read: " + crash.problem;
    } else if (!exited) {
        entry.reason = "the server's answer pipe broke and it did not end; it left no dump";
    } else if (exitCode != pipe_protocol::kCrashExitCode) {
        // our filter always writes a dump before it ends the server with its
        // code: this end was the plug-in's own (ExitProcess, abort, ...)
        const std::string words = ExitCodeInWords(exitCode);
        entry.reason = "the plug-in ended the server process (exit code " + code + (words.empty() ? "" : ": " + words) +
                       "); no dump was written";
    } else {
        entry.reason = "the server ended with exit code " + code + " after a crash, but it left no dump";
    }
    // the server saw its start-up code fault before it ended: that says more
    // than an end without a readable dump
    const std::string startup = dump.empty() || !crash.readable ? StartupFaultInWords(SplitAnswerLines(lines).warn)
                                                                : std::string();
    if (!startup.empty()) entry.reason = startup + "; " + entry.reason;
}

std::string ExitCodeInWords(DWORD exitCode) {
    for (const SExitCode& known : kExitCodes)
        if (known.code == exitCode) return known.words;
    if (exitCode < 0x10000) return "the plug-in's own, as ExitProcess(" + std::to_string(exitCode) + ") gives it";
    return "";
}

std::string LoadFailureInWords(const std::string& reason) {
    constexpr size_t kMarkerLength = sizeof pipe_protocol::kLoadFailed - 1;
    if (reason.compare(0, kMarkerLength, pipe_protocol::kLoadFailed) != 0) return reason;
    const unsigned long code = std::strtoul(reason.c_str() + kMarkerLength, nullptr, 10);
    for (const SLoadError& error : kLoadErrors)
        if (error.code == code) return reason + " (" + error.words + ")";
    return reason;
}

std::string CheckRequestLine(const std::wstring& path, bool isSubPlugin, const std::string& subId,
                             const std::wstring& picturePath) {
    const std::string scan = RequestLine(path, isSubPlugin, subId);
    const std::string picture = ToUtf8(picturePath);
    if (picture.find_first_of(std::string("\n") + pipe_protocol::kCheckFieldSeparator) != std::string::npos)
        return std::string();
    const std::string line = picturePath.empty() ? pipe_protocol::kCheckPrefix + scan
                                                 : pipe_protocol::kCheckEditorPrefix + picture +
                                                       pipe_protocol::kCheckFieldSeparator + scan;
    if (scan.empty() || line.size() > kLongestRequest) return std::string();
    return line;
}

std::string ScanRequestLine(const std::wstring& path, EModuleFormat format, bool isSubPlugin,
                            const std::string& subId) {
    const std::string line = RequestLine(path, isSubPlugin, subId);
    if (format != EModuleFormat::kVst2 || line.empty()) return line;
    const std::string asked = pipe_protocol::kPresetsPrefix + line;
    return asked.size() > kLongestRequest ? std::string() : asked;
}

std::string RequestLine(const std::wstring& path, bool isSubPlugin, const std::string& subId) {
    std::string line = ToUtf8(path);
    if (isSubPlugin) line += pipe_protocol::kSubIdSeparator + subId;
    if (line.size() > kLongestRequest || line.find('\n') != std::string::npos) return std::string();
    return line;
}

}  // namespace heliodrum
