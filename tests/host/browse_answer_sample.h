/*
 * Builds server answers line by line for the tests. SBlock holds the block's raw text, and
 * BlockLines lays it out in the readers' fixed member order. WithBlock splices that text in front
 * of an answer's closing line. The preset, ARA and CLAP helpers make item lines for SBlock's lists
 * or for the answers' maps. Every text argument is pasted verbatim, so JSON escapes such as
 * doubled backslashes must already be in the caller's string.
 */
#pragma once
// Answers of every format that end with the browse block, as a server sends
// them, for the tests that read them back and make list entries of them.
#include <string>
#include <vector>

#include "tests/host/vst2_answer_sample.h"

namespace heliodrum_test {

// Thirty-two hex digits, written as a VST3 class key and, in the class request, after the '>' of
// the path.
const char kBrowseSynthId[] = "484442726F77736553796E7400000001";
// CLAP ids used as keys of the plugins map and, for a single plug-in request, after the path's
// '>'.
const char kClapSynthId[] = "com.heliodrum.test.synth";
const char kClapDelayId[] = "com.heliodrum.test.delay";

// The browse block's members, each line as the report writes it after the
// item indent (a list's items) or whole (the rest).
struct SBlock {
    // Text rather than a number, so tests can write counts no integer could hold, such as 'many',
    // ' 0' or one past 64 bits.
    std::string count = "0";
    std::vector<std::string> presets;
    std::vector<std::string> araFactories;
    // The whole object after the member name; with both members empty it is the form an answer
    // without compatibility text carries.
    std::string compatibility = "{\"source\": \"\", \"json\": \"\"}";
    std::vector<std::string> problems;  // quoted, escaped and followed by a comma
};

// Always count, presets, ARA factories, compatibility, problems. Each list is an opening line, its
// items and a closing '],', so an empty SBlock gives eight lines, a number WithoutBlock and the
// order test rely on.
inline std::vector<std::string> BlockLines(const SBlock& block) {
    const std::string item = ">:        ";
    std::vector<std::string> lines = {">:  \"presetCount\":" + block.count + ",", ">:  \"presets\": ["};
    for (const std::string& preset : block.presets) lines.push_back(item + preset);
    lines.insert(lines.end(), {">:  ],", ">:  \"araFactories\": ["});
    for (const std::string& factory : block.araFactories) lines.push_back(item + factory);
    lines.insert(lines.end(), {">:  ],", ">:  \"compatibility\": " + block.compatibility + ",",
                               ">:  \"browseProblems\": ["});
    for (const std::string& problem : block.problems) lines.push_back(item + problem);
    lines.push_back(">:  ],");
    return lines;
}

// The answer with the block before the report's closing line.
inline std::vector<std::string> WithBlock(std::vector<std::string> answer, const SBlock& block) {
    const std::vector<std::string> lines = BlockLines(block);
    // end() - 1 is the closing '>:}' line, so the answer must not be empty, and the block lands as
    // the report's last members.
    answer.insert(answer.end() - 1, lines.begin(), lines.end());
    return answer;
}

// Every member is present in a fixed order, with a trailing comma. plugins goes between the
// brackets as given, so callers quote and separate ids themselves, and the default gives '[]'.
inline std::string PresetLine(const std::string& name, const std::string& kind, const std::string& group,
                              const std::string& location, const std::string& loadKey,
                              const std::string& plugins = "") {
    return "{\"name\": \"" + name + "\", \"kind\": \"" + kind + "\", \"group\": \"" + group + "\", \"location\": \"" +
           location + "\", \"loadKey\": \"" + loadKey + "\", \"plugins\": [" + plugins + "]},";
}

// generations goes inside the brackets, so the default is a two-element list; the url's '\/'
// escapes must read back as '/'.
inline std::string AraLine(const std::string& plugin, const std::string& generations = "3, 4") {
    return "{\"plugin\": \"" + plugin +
           "\", \"factoryId\": \"org.heliodrum.test.arafactory\", \"name\": \"Browse ARA\", \"vendor\": "
           "\"Heliodrum\", \"version\": \"2.1.0\", \"url\": \"https:\\/\\/heliodrum.example\\/ara\", \"generations\": [" +
           generations + "]},";
}

// A plain effect asked with the presets prefix: its first line names the
// request as sent, prefix and all.
inline std::vector<std::string> PresetsEffectAnswer(const SBlock& block) {
    // Only the first line changes: the prefix on the request is what makes the reader require a
    // block.
    std::vector<std::string> answer = EffectAnswer();
    answer[0] = "info:Scanning plugin: 'presets|C:\\plugins\\fx.dll'";
    return WithBlock(answer, block);
}

// A VST3 module with one audio class and an ARA main factory class.
inline std::vector<std::string> Vst3ModuleAnswer(const SBlock& block) {
    // A module request: no '>' in the path, two classes, the second an ARA main factory, and no
    // controller or buses.
    return WithBlock(
        {"info:Scanning plugin: 'C:\\p\\Synth.vst3\\Contents\\x86_64-win\\Synth.vst3'",
         "info:Finished",
         ">:{",
         ">:  \"format\":    \"vst3\",",
         ">:  \"error\":     \"\",",
         ">:  \"platform\":  \"x64\",",
         ">:  \"vendor\":    \"Heliodrum\",",
         ">:  \"url\":       \"\",",
         ">:  \"email\":     \"\",",
         ">:  \"flags\":     16,",
         ">:  \"classes\": {",
         ">:        \"" + std::string(kBrowseSynthId) +
             "\": {\"category\": \"Audio Module Class\", \"name\": \"Browse Synth\", \"cardinality\": 2147483647, "
             "\"classFlags\": 1, \"subCategories\": \"Instrument\", \"vendor\": \"Heliodrum\", \"version\": \"2.1.0\", "
             "\"sdkVersion\": \"VST 3.7.9\"},",
         ">:        \"00000000000000000000000000000A2A\": {\"category\": \"ARA Main Factory Class\", \"name\": "
         "\"Browse Synth\", \"cardinality\": 2147483647, \"classFlags\": 0, \"subCategories\": \"\", \"vendor\": "
         "\"Heliodrum\", \"version\": \"2.1.0\", \"sdkVersion\": \"VST 3.7.9\"},",
         ">:  },",
         ">:}"},
        block);
}

// The request for that module's audio class.
inline std::vector<std::string> Vst3ClassAnswer(const SBlock& block) {
    // The path gains '>' and the class id, and the answer adds controller and buses, which the
    // module answer lacks.
    return WithBlock(
        {"info:Scanning plugin: 'C:\\p\\Synth.vst3\\Contents\\x86_64-win\\Synth.vst3>" + std::string(kBrowseSynthId) +
             "'",
         "info:Finished",
         ">:{",
         ">:  \"format\":    \"vst3\",",
         ">:  \"error\":     \"\",",
         ">:  \"platform\":  \"x64\",",
         ">:  \"vendor\":    \"Heliodrum\",",
         ">:  \"url\":       \"\",",
         ">:  \"email\":     \"\",",
         ">:  \"flags\":     16,",
         ">:  \"classes\": {",
         ">:        \"" + std::string(kBrowseSynthId) +
             "\": {\"category\": \"Audio Module Class\", \"name\": \"Browse Synth\", \"cardinality\": 2147483647, "
             "\"classFlags\": 1, \"subCategories\": \"Instrument\", \"vendor\": \"Heliodrum\", \"version\": \"2.1.0\", "
             "\"sdkVersion\": \"VST 3.7.9\"},",
         ">:  },",
         ">:  \"controller\":\"\",",
         ">:  \"buses\": [",
         ">:        {\"mediaType\": \"audio\", \"direction\": \"output\", \"channelCount\": 2, \"name\": \"Out\", "
         "\"busType\": \"main\", \"flags\": 1},",
         ">:  ],",
         ">:}"},
        block);
}

// One item of the plugins map; only id and name vary.
inline std::string ClapPluginLine(const std::string& id, const std::string& name) {
    return ">:        \"" + id + "\": {\"name\": \"" + name +
           "\", \"vendor\": \"Heliodrum\", \"url\": \"\", \"manualUrl\": \"\", \"supportUrl\": \"\", \"version\": "
           "\"1.0\", \"description\": \"\", \"features\": [\"instrument\"]},";
}

// A CLAP module with two plug-ins.
inline std::vector<std::string> ClapModuleAnswer(const SBlock& block) {
    // Two plug-ins and no ports lists; those appear only in the single plug-in answer.
    return WithBlock({"info:Scanning plugin: 'C:\\p\\two.clap'", "info:Finished", ">:{",
                      ">:  \"format\":    \"clap\",", ">:  \"error\":     \"\",", ">:  \"platform\":  \"x64\",",
                      ">:  \"clapVersion\":\"1.2.0\",", ">:  \"plugins\": {", ClapPluginLine(kClapSynthId, "Synth"),
                      ClapPluginLine(kClapDelayId, "Delay"), ">:  },", ">:}"},
                     block);
}

// The request for one of its plug-ins.
inline std::vector<std::string> ClapPluginAnswer(const std::string& id, const SBlock& block) {
    // Lists just the asked plug-in under a fixed name and adds empty audioPorts and notePorts
    // before the block.
    return WithBlock({"info:Scanning plugin: 'C:\\p\\two.clap>" + id + "'", "info:Finished", ">:{",
                      ">:  \"format\":    \"clap\",", ">:  \"error\":     \"\",", ">:  \"platform\":  \"x64\",",
                      ">:  \"clapVersion\":\"1.2.0\",", ">:  \"plugins\": {", ClapPluginLine(id, "A plug-in"),
                      ">:  },", ">:  \"audioPorts\": [", ">:  ],", ">:  \"notePorts\": [", ">:  ],", ">:}"},
                     block);
}

}  // namespace heliodrum_test
