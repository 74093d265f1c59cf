#include "host/servers/check_verdict.h"

#include <cstdio>

#include "host/answers/answer_lines.h"
#include "host/answers/check_answer.h"
#include "host/answers/module_conduct.h"
#include "host/list/plugin_list.h"
#include "host/servers/answer_verdict.h"
#include "host/servers/failure_details.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

// The stage a check that ended without its report had reached: the last one
// its progress lines named; a check that named none had not begun its course.
std::string StageReached(const std::vector<std::string>& lines) {
    const std::string stage = LastCheckStage(SplitAnswerLines(lines).info);
    return stage.empty() ? std::string(pipe_protocol::kStageSetup) : stage;
}

}  // namespace

SPluginCheck CheckError(const std::string& reason) {
    SPluginCheck check;
    check.status = ECheckStatus::kError;
    check.problems.push_back(reason);
    return check;
}

SPluginCheck JudgeCheckAnswer(const std::vector<std::string>& lines) {
    const SCheckAnswer answer = ParseCheckAnswer(lines);
    if (!answer.readable) {
        SPluginCheck check = CheckError("unreadable answer: " + answer.problem);
        if (!answer.lastStage.empty()) check.stage = answer.lastStage;
        return check;
    }
    SPluginCheck check = answer.found;
    const std::string& error = !answer.error.empty()    ? answer.error
                               : !answer.errors.empty() ? answer.errors.front()
                                                        : std::string();
    if (!error.empty()) {
        check.status = ECheckStatus::kError;
        check.problems.insert(check.problems.begin(), LoadFailureInWords(error));
    } else {
        check.status = check.problems.empty() ? ECheckStatus::kPassed : ECheckStatus::kFailed;
    }
    return check;
}

namespace {

// A check whose server was ended while it ran: why, in the stage it had
// reached (`why` words it), and where it was, after `separator`.
template <typename TWhy>
SPluginCheck EndedCheck(const std::vector<std::string>& lines, TWhy why, const SHangDiagnosis* hang,
                        const char* separator = ": ") {
    SPluginCheck check;
    check.status = ECheckStatus::kTimeout;
    check.stage = StageReached(lines);
    std::string problem = why(check.stage);
    if (hang) {
        problem += separator + hang->text;
        if (!hang->windows.empty()) check.windows = WindowsToJson(hang->windows);
        check.hang = HangToJson(*hang);
    } else {
        problem += "; the server was ended";
    }
    check.problems.push_back(problem);
    return check;
}

}  // namespace

SPluginCheck JudgeCheckTimeout(const std::vector<std::string>& lines, double timeoutSeconds,
                               const SHangDiagnosis* hang) {
    char seconds[48];
    std::snprintf(seconds, sizeof seconds, "%g s", timeoutSeconds);
    // a check that loads its module afresh can hang in its start-up code
    const std::string startup = StartupHangInWords(lines);
    return EndedCheck(
        lines,
        [&](const std::string& stage) {
            return "timed out in " + stage + " after " + seconds + (startup.empty() ? "" : ": " + startup);
        },
        hang, startup.empty() ? ": " : "; ");
}

SPluginCheck JudgeCheckOverMemory(const std::vector<std::string>& lines, uint64_t limitBytes,
                                  const SHangDiagnosis* hang) {
    return EndedCheck(
        lines,
        [&](const std::string& stage) {
            return "used more than " + std::to_string(limitBytes >> 20) + " MiB in " + stage;
        },
        hang);
}

SPluginCheck JudgeCheckCrash(const std::vector<std::string>& lines, bool exited, DWORD exitCode,
                             const std::wstring& dump, const SCrashDescription& crash) {
    // worded as a scan's crash is
    SPluginEntry scan;
    JudgeCrash(lines, exited, exitCode, dump, crash, scan);
    SPluginCheck check;
    check.status = ECheckStatus::kCrashed;
    check.stage = StageReached(lines);
    check.dump = scan.dump;
    check.crash = scan.crash;
    const std::string place = crash.readable && !crash.place.empty() ? crash.place : check.stage;
    check.problems.push_back("crashed in " + place + ": " + scan.reason);
    return check;
}

}  // namespace heliodrum
