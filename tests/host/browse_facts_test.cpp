// What the list keeps of a browse block, and on which entry: a VST3 class
// takes its ARA factory and what it replaces from its module's answer, a
// CLAP plug-in the presets its module's answer names it in; the members
// read back from the list as they were written, and a list without them or
// with broken ones still loads.
#include <gtest/gtest.h>

#include <functional>

#include "host/list/plugin_list.h"
#include "host/servers/answer_verdict.h"
#include "tests/host/browse_answer_sample.h"

namespace heliodrum_test {
namespace {

using heliodrum::EModuleFormat;
using heliodrum::SPluginEntry;

SPluginEntry Answered(EModuleFormat format, const std::string& subId, const std::vector<std::string>& answer) {
    SPluginEntry entry;
    entry.format = format;
    entry.isSubPlugin = !subId.empty();
    entry.subId = subId;
    heliodrum::JudgeAnswer(answer, entry);
    return entry;
}

std::vector<std::string> Names(const SPluginEntry& entry) {
    std::vector<std::string> names;
    if (entry.presets)
        for (const heliodrum::SPresetItem& item : entry.presets->items) names.push_back(item.name);
    return names;
}

// The class entry is judged from its own answer first, and only then takes what the module's
// answer gave through GiveModuleBrowse. That is the order a scan needs, because the class answer
// alone can't say whether it is ARA or what it replaces.
TEST(BrowseFacts, AVst3ClassTakesItsAraAndWhatItReplacesFromItsModule) {
    SBlock moduleBlock;
    // One ARA factory line naming "Browse Synth", the name the class answer for kBrowseSynthId
    // gives its class. GiveModuleBrowse therefore marks that class as ARA below.
    moduleBlock.araFactories = {AraLine("Browse Synth")};
    // the class id in lower case, one Old id that is none, and an element whose New is in groups
    moduleBlock.compatibility =
        "{\"source\": \"IPluginCompatibility\", \"json\": \"[{\\\"New\\\": \\\"484442726f77736553796e7400000001\\\", "
        "\\\"Old\\\": [\\\"5653545072676D70726F6772616D7300\\\", \\\"x\\\"]}, {\\\"New\\\": \\\"48444272 6F777365\\\", "
        "\\\"Old\\\": []}]\"}";
    // A problem line as the server writes it, quoted and followed by a comma. The judged module
    // keeps only the text between the quotes, as browseProblems[0] shows.
    moduleBlock.problems = {"\"the server's own problem\","};
    // An empty subId makes this the module's entry. What it learns for its classes is kept in
    // moduleBrowse, not on the entry, which is why ara stays -1 and presets stays unset.
    const SPluginEntry module = Answered(EModuleFormat::kVst3, "", Vst3ModuleAnswer(moduleBlock));
    ASSERT_EQ(heliodrum::EScanStatus::kOk, module.status) << module.reason;
    ASSERT_NE(nullptr, module.moduleBrowse);
    EXPECT_EQ(-1, module.ara) << "a module is no plug-in to mark";
    EXPECT_FALSE(module.presets.has_value()) << "no preset belongs to it";
    // Three problems in all: the server's own, plus one each for the Old id "x" and for the
    // element whose New id is written in groups with a space.
    ASSERT_EQ(3u, module.browseProblems.size()) << "the server's and what its Compatibility could not give";
    EXPECT_EQ("the server's own problem", module.browseProblems[0]);

    SBlock classBlock;
    // The count is four while only one preset line is listed. The count says how many presets
    // exist, and the items hold only those the answer spelled out.
    classBlock.count = "4";
    classBlock.presets = {PresetLine("Warm Hall", "program-list", "Factory", "Synth", "7:0")};
    SPluginEntry synth = Answered(EModuleFormat::kVst3, kBrowseSynthId, Vst3ClassAnswer(classBlock));
    // Hands the module's facts to one class entry: the ARA mark and factory when a factory names
    // the class, and the Old ids of the Compatibility element whose New is the class id.
    heliodrum::GiveModuleBrowse(*module.moduleBrowse, synth);
    EXPECT_EQ(1, synth.ara);
    ASSERT_TRUE(synth.araFactory.has_value());
    EXPECT_EQ("org.heliodrum.test.arafactory", synth.araFactory->factoryId);
    // The first element's New is the class id in lower case, so the match ignores case. Of its two
    // Old ids, only the one that is a real id is kept, and "x" is dropped.
    EXPECT_EQ(std::vector<std::string>{"5653545072676D70726F6772616D7300"}, synth.replaces);
    ASSERT_TRUE(synth.presets.has_value());
    EXPECT_EQ(4, synth.presets->count);
    EXPECT_EQ(std::vector<std::string>{"Warm Hall"}, Names(synth));

    // an answer that could not be read gives nothing and takes nothing
    std::vector<std::string> broken = Vst3ClassAnswer(classBlock);
    // Replacing the second-to-last answer line with text the judge can't read makes the whole
    // answer unreadable, not just that one member.
    broken[broken.size() - 2] = ">:  ]";
    SPluginEntry unread = Answered(EModuleFormat::kVst3, kBrowseSynthId, broken);
    // The module's facts are offered to an entry in error, and the expectations below show it
    // takes none of them.
    heliodrum::GiveModuleBrowse(*module.moduleBrowse, unread);
    EXPECT_EQ(heliodrum::EScanStatus::kError, unread.status);
    // -1 means "not known", as distinct from 0, which is a plug-in known not to be ARA.
    EXPECT_EQ(-1, unread.ara);
    EXPECT_FALSE(unread.presets.has_value());
    EXPECT_TRUE(unread.replaces.empty());
}

// An ARA factory names the main factory class, which an ARA plug-in names
// as its audio class; a module with one of each needs no name to match.
TEST(BrowseFacts, AVst3ClassIsAraWhenAFactoryNamesItOrTheModuleHasOneOfEach) {
    // Each case builds a module by hand. factories lists the plug-in name each ARA factory names,
    // audioClasses is the module's number of audio classes, and ara is the mark the synth class
    // should get.
    const struct {
        const char* why;
        std::vector<std::string> factories;  // whose plug-in each names
        size_t audioClasses;
        int ara;
    } cases[] = {
        {"a factory of its name", {"Other", "Browse Synth"}, 2, 1},
        {"one factory, one audio class", {"Browse Synth ARA"}, 1, 1},
        {"one factory of another name, two audio classes", {"Browse Synth ARA"}, 2, 0},
        {"two factories of other names, one audio class", {"A", "B"}, 1, 0},
        {"no factory", {}, 1, 0},
    };
    for (const auto& c : cases) {
        heliodrum::SModuleBrowse module;
        for (const std::string& plugin : c.factories) {
            module.araFactories.emplace_back();
            module.araFactories.back().plugin = plugin;
        }
        module.audioClasses = c.audioClasses;
        // An answer from an empty block still names the class "Browse Synth", so the name in the
        // factories is the only thing that differs between cases.
        SPluginEntry synth = Answered(EModuleFormat::kVst3, kBrowseSynthId, Vst3ClassAnswer(SBlock()));
        heliodrum::GiveModuleBrowse(module, synth);
        EXPECT_EQ(c.ara, synth.ara) << c.why;
        // The factory is kept exactly when the class is marked ARA. A class marked 0 carries no
        // factory.
        EXPECT_EQ(c.ara == 1, synth.araFactory.has_value()) << c.why;
    }
}

TEST(BrowseFacts, EachClapPluginTakesThePresetsItsModuleNamesItInAndTheModuleKeepsTheRest) {
    // The ids are wrapped in quotes because a preset line lists the plug-ins it belongs to as JSON
    // strings.
    const std::string synth = "\"" + std::string(kClapSynthId) + "\"", delay = "\"" + std::string(kClapDelayId) + "\"";
    SBlock moduleBlock;
    moduleBlock.count = "6";  // two more than listed: they name no one
    // Pad names the synth and Both names both plug-ins. Elsewhere names an id that belongs to no
    // plug-in of this module, and Nobody names no plug-in at all.
    moduleBlock.presets = {PresetLine("Pad", "discovered", "Library", "C:\\\\p\\\\Pad.hd", "", synth),
                           PresetLine("Both", "discovered", "Library", "", "both", synth + ", " + delay),
                           PresetLine("Elsewhere", "discovered", "Library", "", "vst3", "\"vst3:ABCD\""),
                           PresetLine("Nobody", "discovered", "Library", "", "nobody")};
    moduleBlock.araFactories = {AraLine(kClapSynthId)};
    const SPluginEntry module = Answered(EModuleFormat::kClap, "", ClapModuleAnswer(moduleBlock));
    ASSERT_EQ(heliodrum::EScanStatus::kOk, module.status) << module.reason;
    ASSERT_TRUE(module.presets.has_value());
    // Worked number: the module's count of 6, minus Pad and Both, which were handed to its
    // plug-ins, leaves 4. The 4 are Elsewhere and Nobody plus the two presets never listed.
    EXPECT_EQ(4, module.presets->count) << "the two listed for none of its plug-ins, and the two not listed";
    EXPECT_EQ((std::vector<std::string>{"Elsewhere", "Nobody"}), Names(module));

    // its own answer lists one of them too, and one of its own
    SBlock own;
    own.count = "2";
    // Pad appears again with the same texts as in the module's answer, so merging must not list it
    // twice.
    own.presets = {PresetLine("Pad", "discovered", "Library", "C:\\\\p\\\\Pad.hd", "", synth),
                   PresetLine("Own", "discovered", "Plug-in", "", "own", synth)};
    SPluginEntry synthEntry = Answered(EModuleFormat::kClap, kClapSynthId, ClapPluginAnswer(kClapSynthId, own));
    SPluginEntry delayEntry = Answered(EModuleFormat::kClap, kClapDelayId, ClapPluginAnswer(kClapDelayId, SBlock()));
    // Both plug-ins take from the same moduleBrowse, so a preset naming both, like Both, goes to
    // each of them.
    for (SPluginEntry* plugin : {&synthEntry, &delayEntry}) heliodrum::GiveModuleBrowse(*module.moduleBrowse, *plugin);
    // The plug-in's own items come first. The module's items it doesn't already have follow, and
    // the module's Pad is skipped as a duplicate.
    EXPECT_EQ((std::vector<std::string>{"Pad", "Own", "Both"}), Names(synthEntry)) << "each preset once";
    // Worked number: its own count of 2, plus Both taken from the module, gives 3.
    EXPECT_EQ(3, synthEntry.presets->count);
    EXPECT_EQ(std::vector<std::string>{"Both"}, Names(delayEntry));
    EXPECT_EQ(1, delayEntry.presets->count);
    EXPECT_EQ(1, synthEntry.ara);
    EXPECT_EQ(0, delayEntry.ara) << "the factory names another plug-in";
}

TEST(BrowseFacts, Vst2EntriesKeepTheirProgramsAndAnAnswerNotToBeTrustedKeepsNothing) {
    SBlock programs;
    // The count arrives as text and may be negative. Judging turns anything below zero into 0
    // rather than dropping the presets.
    programs.count = "-3";
    const SPluginEntry claims = Answered(EModuleFormat::kVst2, "", PresetsEffectAnswer(programs));
    ASSERT_TRUE(claims.presets.has_value());
    EXPECT_EQ(0, claims.presets->count) << "fewer than no programs are none";

    programs.count = "2";
    // The count is two but only one program line is listed. The count stays 2, because it is not
    // derived from the items.
    programs.presets = {PresetLine("Init", "program", "", "", "")};
    SPluginEntry entry = Answered(EModuleFormat::kVst2, "", PresetsEffectAnswer(programs));
    ASSERT_TRUE(entry.presets.has_value());
    EXPECT_EQ(2, entry.presets->count);
    // Dropping an answer it can't rely on removes what the answer gave, the presets and the
    // report, not just the member that was wrong.
    heliodrum::DropAnswer("its answer held lines the server did not write", entry);
    EXPECT_FALSE(entry.presets.has_value());
    EXPECT_FALSE(entry.hasReport);

    // A plain effect request leaves presets unset, meaning "never asked". That is kept apart from
    // the set-but-zero case in the first check.
    EXPECT_FALSE(Answered(EModuleFormat::kVst2, "", EffectAnswer()).presets.has_value())
        << "a plain request told nothing of programs";
}

// An entry with every member the list keeps of a plug-in browser's.
SPluginEntry Browsed() {
    SPluginEntry entry;
    entry.format = EModuleFormat::kClap;
    entry.path = "C:\\p\\two.clap";
    entry.architecture = "x64";
    entry.isSubPlugin = true;
    entry.subId = kClapSynthId;
    entry.subName = "Synth";
    entry.status = heliodrum::EScanStatus::kOk;
    // bare carries only a name and a kind, while full carries every text. Its name holds quotes,
    // so writing the list must escape them.
    heliodrum::SPresetItem bare, full;
    bare.name = "Init";
    bare.kind = "discovered";
    full.name = "Pad \"soft\"";
    full.kind = "discovered";
    full.group = "Library";
    full.location = "C:\\p\\Pad.hd";
    full.loadKey = "pad";
    full.plugins = {kClapSynthId};
    // A count of 1500 with two items, so the list has to keep the count apart from the number of
    // items.
    entry.presets = heliodrum::SPresets{1500, {bare, full}};
    entry.ara = 1;
    heliodrum::SAraFactory factory;
    factory.factoryId = "org.heliodrum.ara";
    factory.name = "ARA";
    factory.lowestGeneration = 3;
    // The largest value that fits in 32 bits, which must survive the round trip. The test below
    // shows that 1ULL << 32 makes the factory unreadable.
    factory.highestGeneration = 4294967295u;
    entry.araFactory = factory;
    entry.replaces = {"565354416263646D79706C7567696E00"};
    entry.replacedBy = heliodrum::SReplacedBy{"ABCDEF0123456789ABCDEF0123456789", "Synth 3", "C:\\p\\Synth.vst3"};
    entry.browseProblems = {"its preset provider 'Library' could not read 'C:\\p\\Broken.hd'"};
    return entry;
}

TEST(BrowseFacts, TheListKeepsEveryMemberAndReadsItBack) {
    // The second entry is a default one, standing for an entry that was never asked anything about
    // browsing.
    const std::string text = heliodrum::ListToJsonText({Browsed(), SPluginEntry()});
    const nlohmann::json json = nlohmann::json::parse(text);
    const nlohmann::json& entry = json["plugins"][0];
    EXPECT_EQ(1500, entry["presets"]["count"]);
    EXPECT_EQ((nlohmann::json{{"name", "Init"}, {"kind", "discovered"}}), entry["presets"]["items"][0])
        << "texts a preset does not have are left out";
    EXPECT_EQ(kClapSynthId, entry["presets"]["items"][1]["plugins"][0]);
    EXPECT_EQ(true, entry["ara"]);
    EXPECT_EQ(nlohmann::json::array({3, 4294967295u}), entry["araFactory"]["generations"]);
    EXPECT_FALSE(entry["araFactory"].contains("plugin")) << "whose factory it is, the entry says";
    EXPECT_EQ("Synth 3", entry["replacedBy"]["name"]);
    for (const char* member : {"presets", "ara", "araFactory", "replaces", "replacedBy", "browseProblems"})
        EXPECT_FALSE(json["plugins"][1].contains(member)) << "an entry never asked has no " << member;

    std::vector<SPluginEntry> back;
    size_t skipped = 0;
    std::string problem;
    ASSERT_TRUE(heliodrum::ListFromJsonText(text, back, skipped, problem)) << problem;
    ASSERT_EQ(2u, back.size());
    // Writing back what was read gives the same text byte for byte, so every member, and the order
    // in which members are written, survives reading.
    EXPECT_EQ(text, heliodrum::ListToJsonText(back)) << "nothing lost on the way back";
    // The never-asked entry reads back with its defaults: ara -1 and no presets.
    EXPECT_EQ(-1, back[1].ara);
    EXPECT_FALSE(back[1].presets.has_value());
}

TEST(BrowseFacts, AMemberThatCannotBeReadIsDroppedAndItsEntryKept) {
    // Each case changes one member in a copy of this good list and then checks that reading drops
    // just that member.
    const nlohmann::json good = nlohmann::json::parse(heliodrum::ListToJsonText({Browsed()}));
    const struct {
        const char* why;
        std::function<void(nlohmann::json&)> change;
        std::function<bool(const SPluginEntry&)> dropped;
    } cases[] = {
        {"a negative count", [](nlohmann::json& e) { e["presets"]["count"] = -1; },
         [](const SPluginEntry& e) { return !e.presets; }},
        {"a count below the items", [](nlohmann::json& e) { e["presets"]["count"] = 1; },
         [](const SPluginEntry& e) { return !e.presets; }},
        {"an item without its kind", [](nlohmann::json& e) { e["presets"]["items"][0].erase("kind"); },
         [](const SPluginEntry& e) { return !e.presets; }},
        {"a group that is a number", [](nlohmann::json& e) { e["presets"]["items"][1]["group"] = 3; },
         [](const SPluginEntry& e) { return !e.presets; }},
        {"items that are a text", [](nlohmann::json& e) { e["presets"]["items"] = "many"; },
         [](const SPluginEntry& e) { return !e.presets; }},
        {"ara that is a text", [](nlohmann::json& e) { e["ara"] = "yes"; },
         [](const SPluginEntry& e) { return e.ara == -1 && !e.araFactory; }},
        {"one generation", [](nlohmann::json& e) { e["araFactory"]["generations"] = {3}; },
         [](const SPluginEntry& e) { return e.ara == 1 && !e.araFactory; }},
        {"a generation past 32 bits", [](nlohmann::json& e) { e["araFactory"]["generations"] = {3, 1ULL << 32}; },
         [](const SPluginEntry& e) { return !e.araFactory; }},
        {"a replaced id that is none", [](nlohmann::json& e) { e["replaces"].push_back("VST2"); },
         [](const SPluginEntry& e) { return e.replaces.empty(); }},
        {"a replacing class without its path", [](nlohmann::json& e) { e["replacedBy"].erase("path"); },
         [](const SPluginEntry& e) { return !e.replacedBy; }},
        {"a problem that is a number", [](nlohmann::json& e) { e["browseProblems"].push_back(1); },
         [](const SPluginEntry& e) { return e.browseProblems.empty(); }},
    };
    for (const auto& c : cases) {
        nlohmann::json broken = good;
        c.change(broken["plugins"][0]);
        std::vector<SPluginEntry> back;
        size_t skipped = 0;
        std::string problem;
        ASSERT_TRUE(heliodrum::ListFromJsonText(broken.dump(), back, skipped, problem)) << c.why;
        ASSERT_EQ(1u, back.size()) << c.why;
        EXPECT_TRUE(c.dropped(back[0])) << c.why;
        // A broken browse member never changes the entry's scan status. The entry is still listed
        // as scanned ok.
        EXPECT_EQ(heliodrum::EScanStatus::kOk, back[0].status) << c.why;
    }
}

}  // namespace
}  // namespace heliodrum_test
