// The browse block at the end of a report, read by one reader for every
// format: exact about every line, the kinds of presets each format may list,
// and a VST 2 report that carries it exactly when its request asked for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "host/answers/clap_answer.h"
#include "host/answers/plugin_report.h"
#include "host/answers/vst3_answer.h"
#include "tests/host/browse_answer_sample.h"

namespace heliodrum_test {
namespace {

using heliodrum::SBrowseBlock;

// The answer as a server of an earlier build wrote it: the report closes
// right after its last member.
std::vector<std::string> WithoutBlock(std::vector<std::string> answer) {
    // Counts the lines of an empty block (eight) and erases that many before the closing line, so
    // it only undoes WithBlock with a default SBlock; every call here passes one.
    const size_t lines = BlockLines(SBlock()).size();
    answer.erase(answer.end() - 1 - static_cast<std::ptrdiff_t>(lines), answer.end() - 1);
    return answer;
}

// Reads an answer of any format as the verdict would: readable, the block and the problem.
struct SRead {
    // problem is what the tests print when a read fails; block is copied from the answer whether
    // or not it was readable.
    bool readable = false;
    SBrowseBlock block;
    std::string problem;
};
using TReader = std::function<SRead(const std::vector<std::string>&)>;

// A VST 2 answer counts as readable here only if it also carries the block, so a plain report
// without one reads as unreadable through this adapter.
SRead Vst2(const std::vector<std::string>& lines) {
    const heliodrum::SVst2Answer answer = heliodrum::ParseVst2Answer(lines);
    return {answer.readable && answer.hasBrowse, answer.browse, answer.problem};
}
// No hasBrowse check here: the tests below show these readers already refuse an answer without the
// block.
SRead Vst3(const std::vector<std::string>& lines) {
    const heliodrum::SFormatAnswer answer = heliodrum::ParseVst3Answer(lines);
    return {answer.readable, answer.browse, answer.problem};
}
SRead Clap(const std::vector<std::string>& lines) {
    const heliodrum::SFormatAnswer answer = heliodrum::ParseClapAnswer(lines);
    return {answer.readable, answer.browse, answer.problem};
}

TEST(BrowseAnswer, EveryFormatReadsItsBlock) {
    SBlock programs;
    programs.count = "5";
    programs.presets = {PresetLine("Init", "program", "", "", ""), PresetLine("Caf\\u00e9", "program", "", "", "")};
    programs.problems = {"\"it does not name its programs by index: 5 programs, 2 names read\","};
    const SRead vst2 = Vst2(PresetsEffectAnswer(programs));
    ASSERT_TRUE(vst2.readable) << vst2.problem;
    EXPECT_EQ(5, vst2.block.presetCount);
    ASSERT_EQ(2u, vst2.block.presets.size());
    EXPECT_EQ("Caf\xC3\xA9", vst2.block.presets[1].name);
    EXPECT_EQ("program", vst2.block.presets[1].kind);
    EXPECT_EQ(std::vector<std::string>{"it does not name its programs by index: 5 programs, 2 names read"},
              vst2.block.problems);

    SBlock classBlock;
    classBlock.count = "2";
    classBlock.presets = {PresetLine("Warm Hall", "program-list", "Factory", "Browse Synth", "7:0"),
                          PresetLine("Lush", "file", "Pads", "C:\\\\presets\\\\Pads\\\\Lush.vstpreset", "")};
    // The file location is written with JSON-doubled backslashes and must come back with single
    // ones.
    const SRead vst3Class = Vst3(Vst3ClassAnswer(classBlock));
    ASSERT_TRUE(vst3Class.readable) << vst3Class.problem;
    ASSERT_EQ(2u, vst3Class.block.presets.size());
    const heliodrum::SPresetItem& hall = vst3Class.block.presets[0];
    EXPECT_EQ((std::vector<std::string>{"Warm Hall", "program-list", "Factory", "Browse Synth", "7:0"}),
              (std::vector<std::string>{hall.name, hall.kind, hall.group, hall.location, hall.loadKey}));
    EXPECT_EQ("C:\\presets\\Pads\\Lush.vstpreset", vst3Class.block.presets[1].location);

    SBlock moduleBlock;
    // 4294967295 is the largest 32-bit unsigned value and must come back whole. The nested JSON in
    // compatibility has its inner quotes escaped once more, and the reader must return that text
    // with them unescaped once.
    moduleBlock.araFactories = {AraLine("Browse Synth", "3, 4294967295")};
    moduleBlock.compatibility =
        "{\"source\": \"IPluginCompatibility\", \"json\": \"[{\\\"New\\\": \\\"A\\\", \\\"Old\\\": []}]\"}";
    const SRead vst3Module = Vst3(Vst3ModuleAnswer(moduleBlock));
    ASSERT_TRUE(vst3Module.readable) << vst3Module.problem;
    ASSERT_EQ(1u, vst3Module.block.araFactories.size());
    const heliodrum::SAraFactory& factory = vst3Module.block.araFactories[0];
    EXPECT_EQ("Browse Synth", factory.plugin);
    EXPECT_EQ("org.heliodrum.test.arafactory", factory.factoryId);
    EXPECT_EQ("https://heliodrum.example/ara", factory.url);
    EXPECT_EQ(3u, factory.lowestGeneration);
    EXPECT_EQ(4294967295u, factory.highestGeneration);
    EXPECT_EQ("IPluginCompatibility", vst3Module.block.compatibilitySource);
    EXPECT_EQ("[{\"New\": \"A\", \"Old\": []}]", vst3Module.block.compatibilityJson);

    // A discovered preset may name plug-ins of other formats; the second names none, and its list
    // must be empty.
    SBlock discovered;
    discovered.count = "3";
    discovered.presets = {PresetLine("Soft Pad", "discovered", "Library", "C:\\\\lib\\\\Soft Pad.hdpreset", "",
                                     "\"" + std::string(kClapSynthId) + "\", \"vst3:ABCD\""),
                          PresetLine("Bass", "discovered", "Library", "", "bass", "")};
    const SRead clapModule = Clap(ClapModuleAnswer(discovered));
    ASSERT_TRUE(clapModule.readable) << clapModule.problem;
    EXPECT_EQ(3, clapModule.block.presetCount) << "more than listed";
    EXPECT_EQ((std::vector<std::string>{kClapSynthId, "vst3:ABCD"}), clapModule.block.presets[0].plugins);
    EXPECT_TRUE(clapModule.block.presets[1].plugins.empty());

    // An empty block still parses: count 0 and every list empty.
    const SRead clapPlugin = Clap(ClapPluginAnswer(kClapSynthId, SBlock()));
    ASSERT_TRUE(clapPlugin.readable) << clapPlugin.problem;
    EXPECT_EQ(0, clapPlugin.block.presetCount);
    EXPECT_TRUE(clapPlugin.block.presets.empty() && clapPlugin.block.araFactories.empty() &&
                clapPlugin.block.problems.empty());
}

// The block is what the request asked for: a plain VST 2 request keeps the
// report it always had, one with the prefix must carry it; VST3 and CLAP
// reports always do.
TEST(BrowseAnswer, TheBlockIsThereExactlyWhenTheRequestAsksForIt) {
    // A plain request's report is readable without a block, and hasBrowse says it had none.
    const heliodrum::SVst2Answer plain = heliodrum::ParseVst2Answer(EffectAnswer());
    ASSERT_TRUE(plain.readable) << plain.problem;
    EXPECT_FALSE(plain.hasBrowse);

    // The same effect answer with a block but no prefix on its request must be refused, as must
    // the prefixed request without one.
    std::vector<std::string> unasked = WithBlock(EffectAnswer(), SBlock());
    EXPECT_FALSE(heliodrum::ParseVst2Answer(unasked).readable) << "a block no one asked for";
    EXPECT_FALSE(heliodrum::ParseVst2Answer(WithoutBlock(PresetsEffectAnswer(SBlock()))).readable)
        << "asked for, but missing";

    // a shell's block comes after its shells
    std::vector<std::string> shell = WithBlock(ShellAnswer({">:        \"00000011\": \"Alpha\","}), SBlock());
    // The prefix is set after WithBlock, which already placed the block after the shells entry;
    // the reader must still find that one shell.
    shell[0] = "info:Scanning plugin: 'presets|C:\\plugins\\fx.dll'";
    const heliodrum::SVst2Answer shellAnswer = heliodrum::ParseVst2Answer(shell);
    ASSERT_TRUE(shellAnswer.readable) << shellAnswer.problem;
    EXPECT_TRUE(shellAnswer.hasBrowse);
    EXPECT_EQ(1u, shellAnswer.report.shells.size());

    // VST3 and CLAP answers without a block are refused, whether the request was for a module or
    // for one class or plug-in.
    EXPECT_FALSE(Vst3(WithoutBlock(Vst3ModuleAnswer(SBlock()))).readable);
    EXPECT_FALSE(Vst3(WithoutBlock(Vst3ClassAnswer(SBlock()))).readable);
    EXPECT_FALSE(Clap(WithoutBlock(ClapModuleAnswer(SBlock()))).readable);
    EXPECT_FALSE(Clap(WithoutBlock(ClapPluginAnswer(kClapSynthId, SBlock()))).readable);
}

TEST(BrowseAnswer, AnyDeviationInTheBlockIsAProblemNotACrash) {
    // Each reader lambda builds a full answer of one shape around the given block; the helpers
    // below vary one member of an otherwise default SBlock.
    const auto vst2 = [](const SBlock& block) { return Vst2(PresetsEffectAnswer(block)); };
    const auto vst3Class = [](const SBlock& block) { return Vst3(Vst3ClassAnswer(block)); };
    const auto vst3Module = [](const SBlock& block) { return Vst3(Vst3ModuleAnswer(block)); };
    const auto clap = [](const SBlock& block) { return Clap(ClapModuleAnswer(block)); };
    const std::string program = PresetLine("P", "program", "", "", "");
    const std::string file = PresetLine("F", "file", "", "C:\\\\f.vstpreset", "");
    const auto block = [](const std::string& count, std::vector<std::string> presets) {
        SBlock made;
        made.count = count;
        made.presets = std::move(presets);
        return made;
    };
    const auto ara = [](const std::string& line) {
        SBlock made;
        made.araFactories = {line};
        return made;
    };
    const auto compatibility = [](const std::string& line) {
        SBlock made;
        made.compatibility = line;
        return made;
    };
    const auto problem = [](const std::string& line) {
        SBlock made;
        made.problems = {line};
        return made;
    };
    // 1001 copies of a valid file item, given with a matching count, so only the length of the
    // list can make it unreadable.
    std::vector<std::string> tooMany(1001, file);
    const struct {
        const char* why;
        std::function<SRead(const SBlock&)> read;
        SBlock block;
        bool readable;
    } cases[] = {
        {"fine: a VST 2 plug-in that claims fewer than no programs lists none", vst2, block("-5", {}), true},
        {"fine: two billion programs, one listed", vst2, block("2147483647", {program}), true},
        {"a count below the presets listed", vst2, block("1", {program, program}), false},
        {"a negative count with presets listed", vst2, block("-1", {program}), false},
        {"a count that is no number", vst2, block("many", {}), false},
        {"a count past 64 bits", vst2, block("99999999999999999999", {}), false},
        {"a blank before the count", vst2, block(" 0", {}), false},
        {"a program with a group", vst2, block("1", {PresetLine("P", "program", "G", "", "")}), false},
        {"a program that names plug-ins", vst2, block("1", {PresetLine("P", "program", "", "", "", "\"x\"")}), false},
        {"a file among VST 2 programs", vst2, block("1", {file}), false},
        {"fine: a preset file of a class", vst3Class, block("1", {file}), true},
        {"a program among a class's presets", vst3Class, block("1", {program}), false},
        {"a kind of its own", vst3Class, block("1", {PresetLine("P", "factory", "", "", "")}), false},
        {"a file that names plug-ins", vst3Class, block("1", {PresetLine("F", "file", "", "", "", "\"x\"")}), false},
        {"a preset without its load key", vst3Class,
         block("1", {"{\"name\": \"F\", \"kind\": \"file\", \"group\": \"\", \"location\": \"\", \"plugins\": []},"}),
         false},
        {"a preset with an upper-case \\u escape", vst3Class,
         block("1", {PresetLine("Caf\\u00E9", "file", "", "", "")}), false},
        {"a discovered preset whose plug-ins end in a separator", clap,
         block("1", {PresetLine("D", "discovered", "", "", "", "\"a\", ")}), false},
        {"a thousand and one presets", vst3Class, block("1001", tooMany), false},
        {"fine: an ARA factory", vst3Module, ara(AraLine("Browse Synth")), true},
        {"an ARA factory with one generation", vst3Module, ara(AraLine("Browse Synth", "3")), false},
        {"an ARA factory with a negative generation", vst3Module, ara(AraLine("Browse Synth", "-1, 4")), false},
        {"an ARA factory without its url", clap,
         ara("{\"plugin\": \"p\", \"factoryId\": \"f\", \"name\": \"n\", \"vendor\": \"v\", \"version\": \"1\", "
             "\"generations\": [1, 2]},"),
         false},
        {"fine: a module's moduleinfo.json", vst3Module,
         compatibility("{\"source\": \"moduleinfo.json\", \"json\": \"{}\"}"), true},
        {"a compatibility text in a class answer", vst3Class,
         compatibility("{\"source\": \"moduleinfo.json\", \"json\": \"{}\"}"), false},
        {"a compatibility text in a CLAP answer", clap,
         compatibility("{\"source\": \"IPluginCompatibility\", \"json\": \"[]\"}"), false},
        {"a source of its own", vst3Module, compatibility("{\"source\": \"registry\", \"json\": \"[]\"}"), false},
        {"a text without a source", vst3Module, compatibility("{\"source\": \"\", \"json\": \"[]\"}"), false},
        {"a compatibility without its text", vst3Module, compatibility("{\"source\": \"\"}"), false},
        {"fine: a problem", clap, problem("\"a problem\","), true},
        {"a problem without its comma", clap, problem("\"a problem\""), false},
        {"a problem that is no text", clap, problem("42,"), false},
    };
    // A refused block must also leave a problem that begins with 'report line ', which find
    // reports as position 0; readable cases skip that check.
    for (const auto& c : cases) {
        const SRead read = c.read(c.block);
        EXPECT_EQ(c.readable, read.readable) << c.why << ": " << read.problem;
        if (!c.readable) {
            EXPECT_EQ(0u, read.problem.find("report line ")) << c.why << ": " << read.problem;
        }
    }
}

// The block's lists in their order, each present even when empty.
TEST(BrowseAnswer, TheBlocksMembersComeInTheirOrderEachOfThemPresent) {
    // An empty block makes every list just its two bracket lines, so the offsets below are fixed.
    const std::vector<std::string> good = ClapModuleAnswer(SBlock());
    ASSERT_TRUE(Clap(good).readable);
    // Index of presetCount, since the block's eight lines sit right before the closing line. From
    // it, +1 and +2 hold presets, +3 and +4 araFactories, +5 compatibility, and +6 and +7
    // browseProblems.
    const size_t start = good.size() - 1 - BlockLines(SBlock()).size();
    // presetCount, presets [ ], araFactories [ ], compatibility, browseProblems [ ]
    const struct {
        const char* why;
        std::function<void(std::vector<std::string>&)> change;
    } cases[] = {
        {"no preset count", [&](std::vector<std::string>& lines) { lines.erase(lines.begin() + start); }},
        {"no presets list",
         [&](std::vector<std::string>& lines) { lines.erase(lines.begin() + start + 1, lines.begin() + start + 3); }},
        {"ARA factories before the presets",
         [&](std::vector<std::string>& lines) {
             // Rotating the range from start+1 to start+5 around start+3 swaps the two-line
             // presets list with the two-line araFactories list, so every member is present but
             // out of order.
             std::rotate(lines.begin() + start + 1, lines.begin() + start + 3, lines.begin() + start + 5);
         }},
        {"no compatibility", [&](std::vector<std::string>& lines) { lines.erase(lines.begin() + start + 5); }},
        {"no problems list",
         [&](std::vector<std::string>& lines) { lines.erase(lines.begin() + start + 6, lines.begin() + start + 8); }},
        {"a member after the block",
         [&](std::vector<std::string>& lines) { lines.insert(lines.end() - 1, ">:  \"more\": 1,"); }},
    };
    // Each change is applied to a fresh copy of the good answer, and the reader must refuse it
    // with a non-empty problem.
    for (const auto& c : cases) {
        std::vector<std::string> lines = good;
        c.change(lines);
        const SRead read = Clap(lines);
        EXPECT_FALSE(read.readable) << c.why;
        EXPECT_FALSE(read.problem.empty()) << c.why;
    }
}

}  // namespace
}  // namespace heliodrum_test
