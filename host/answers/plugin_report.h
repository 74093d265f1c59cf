#pragma once
// What one server answer says about one plug-in, read back from its lines.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/answers/answer_lines.h"
#include "host/answers/browse_answer.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

using pipe_protocol::kShellCategory;

// The report's members, texts unescaped to UTF-8.
struct SPluginReport {
    uint32_t id = 0;
    std::string name;
    std::string vendor;
    std::string product;
    std::string version;
    std::string error;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    bool wantsMidi = false;
    bool sendsMidi = false;
    std::string platform;
    bool audio64 = false;
    int32_t category = -1;
    bool synthEdit = false;
    // sub-plug-ins (id, name) in the order the report lists them; present only
    // for the shell category
    std::vector<std::pair<uint32_t, std::string>> shells;
};

struct SVst2Answer {
    bool readable = false;
    std::string problem;  // why the answer could not be read
    SPluginReport report;
    // The report ends with the browse block when the request asked for it
    // (pipe_protocol::kPresetsPrefix), and only then.
    bool hasBrowse = false;
    SBrowseBlock browse;
    std::vector<std::string> info;    // progress lines, without their tags
    std::vector<std::string> warn;
    std::vector<std::string> errors;  // the error line of a failed scan
};

// Reads the lines of one VST 2 answer (the prompt excluded); see
// SplitAnswerLines for how progress lines and the report mix. Whether the
// report must end with the browse block follows from the request its first
// progress line names.
SVst2Answer ParseVst2Answer(const std::vector<std::string>& lines);

// Eight upper-case hexadecimal digits, as the report writes ids.
std::string HexId(uint32_t id);

}  // namespace heliodrum
