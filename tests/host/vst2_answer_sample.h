#pragma once
// Answers as a server sends them, for the tests that read answers back.
#include <string>
#include <vector>

namespace heliodrum_test {

// A plain effect's answer, line for line as a server sends it.
inline std::vector<std::string> EffectAnswer() {
    return {
        "info:Scanning plugin: 'C:\\plugins\\fx.dll'",
        "info:Loading library...",
        "warn:Unhandled audioMaster opCode - 38",
        "info:Finished",
        ">:{",
        ">:  \"id\":        \"8000ABCD\",",
        ">:  \"name\":      \"A\\/B \\\"x\\u00e9\\\"\\t\",",
        ">:  \"vendor\":    \"Vendor\",",
        ">:  \"product\":   \"\",",
        ">:  \"version\":   \"1.2.3.4\",",
        ">:  \"error\":     \"\",",
        ">:  \"numInputs\": 2,",
        ">:  \"numOutputs\":-1,",
        ">:  \"wantsMidi\":  true,",
        ">:  \"sendsMidi\": false,",
        ">:  \"platform\":  \"x64\",",
        ">:  \"audio64\":   true,",
        ">:  \"category\":  1,",
        ">:  \"synthEdit\": false,",
        ">:}",
    };
}

inline std::vector<std::string> ShellAnswer(const std::vector<std::string>& shellLines) {
    std::vector<std::string> lines = EffectAnswer();
    lines[17] = ">:  \"category\":  10,";
    lines.pop_back();
    lines.push_back(">:  \"shells\": {");
    lines.insert(lines.end(), shellLines.begin(), shellLines.end());
    lines.push_back(">:  },");
    lines.push_back(">:}");
    return lines;
}

}  // namespace heliodrum_test
