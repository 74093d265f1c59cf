#pragma once
// What one answer of a VST3 or CLAP request says, read back from its lines:
// the record the plug-in list keeps as the entry's report, and for a module
// request the sub-plug-ins (VST3 audio classes, CLAP plug-ins) to ask for
// one request each. Every such report ends with the browse block.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/answers/browse_answer.h"

namespace heliodrum {

struct SSubPluginRef {
    std::string id;    // as the request names it: a class id, a plug-in id
    std::string name;
};

struct SFormatAnswer {
    bool readable = false;
    std::string problem;    // why the answer could not be read
    std::string error;      // the report's error member: empty when the request succeeded
    nlohmann::json report;  // the list entry's report
    SBrowseBlock browse;    // the report's last members, kept apart from it
    std::vector<SSubPluginRef> subPlugins;
    std::vector<std::string> info;
    std::vector<std::string> warn;
    std::vector<std::string> errors;
};

}  // namespace heliodrum
