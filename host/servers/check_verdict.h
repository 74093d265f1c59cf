#pragma once
// Turns what became of one check request into the check the list keeps
// (list/plugin_check.h), as answer_verdict.h does for a scan. The check's
// time is its caller's to set.
#include <windows.h>

#include <string>
#include <vector>

#include "host/crashes/crash_description.h"
#include "host/list/plugin_check.h"
#include "host/servers/hang_diagnosis.h"

namespace heliodrum {

// The server answered: passed without a problem, failed with problems, error
// when the check could not be run (the report's error first among the
// problems) or the answer could not be read.
SPluginCheck JudgeCheckAnswer(const std::vector<std::string>& lines);
// No answer in time; the server was ended: "timed out in <stage> after N s:
// <where it waits>". `hang` as for a scan's timeout.
SPluginCheck JudgeCheckTimeout(const std::vector<std::string>& lines, double timeoutSeconds, const SHangDiagnosis* hang);
// Its server passed its memory limit during the check and was ended: a
// timeout too, the problem naming the memory and the stage.
SPluginCheck JudgeCheckOverMemory(const std::vector<std::string>& lines, uint64_t limitBytes,
                                  const SHangDiagnosis* hang);
// The server ended under the check: "crashed in <place>: <the crash in
// words>", the place the dump names, else the stage the check had reached.
SPluginCheck JudgeCheckCrash(const std::vector<std::string>& lines, bool exited, DWORD exitCode,
                             const std::wstring& dump, const SCrashDescription& crash);
// A check that could not be run, `reason` saying why.
SPluginCheck CheckError(const std::string& reason);

}  // namespace heliodrum
