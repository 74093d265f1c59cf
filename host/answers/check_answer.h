#pragma once
// Reads one answer to a check request: exact about every line of the check's
// report, in the syntax toolkit/pipe_protocol.h gives for it, and as tolerant
// as SplitAnswerLines of progress lines between report lines. Also finds the
// stage a check reached from its progress lines, which is all a crashed or
// hung check leaves.
#include <cstdint>
#include <string>
#include <vector>

#include "host/list/plugin_check.h"

namespace heliodrum {

struct SCheckAnswer {
    bool readable = false;
    std::string problem;  // why the answer could not be read
    std::string error;    // the report's error member: why the check could not be run; empty when it ran
    std::string platform;
    // The report's stage, problems and facts (the status, time and failure
    // details are the verdict's business).
    SPluginCheck found;
    // The stage named by the last "Check stage: " progress line; empty
    // without one.
    std::string lastStage;
    std::vector<std::string> info;
    std::vector<std::string> warn;
    std::vector<std::string> errors;
};

// A line that cannot be read makes the answer unreadable with the reason,
// never a crash.
SCheckAnswer ParseCheckAnswer(const std::vector<std::string>& lines);

// The stage of the last "Check stage: <stage>" line among progress lines
// (their tags removed); empty when none names a stage of the check.
std::string LastCheckStage(const std::vector<std::string>& info);

// The check's audio thread as the server named it among the answer's lines
// ("Check audio thread: <id>"); 0 when it named none.
uint32_t CheckAudioThreadOf(const std::vector<std::string>& lines);

}  // namespace heliodrum
