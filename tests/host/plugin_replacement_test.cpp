// Which plug-ins a VST3 plug-in replaces: its module's Compatibility read as
// plug-ins write it (comments, trailing commas, ids in any case), a VST 2
// plug-in's class id made from its id and name, and every VST 2 plug-in of a
// list linked to the VST3 class that replaces it.
#include <gtest/gtest.h>

#include "host/list/plugin_list.h"
#include "host/list/plugin_replacement.h"

namespace heliodrum_test {
namespace {

using heliodrum::EModuleFormat;
using heliodrum::SPluginEntry;
using heliodrum::SReplacement;

const char kNew[] = "ABCDEF0123456789ABCDEF0123456789";
const char kOld[] = "565354416263646D79706C7567696E00";
const char kOther[] = "00000000000000000000000000000002";

// "New>Old,Old;New>..." of what was read: short to compare.
std::string Shown(const std::vector<SReplacement>& replacements) {
    std::string text;
    for (const SReplacement& replacement : replacements) {
        text += (text.empty() ? "" : ";") + replacement.newId + ">";
        for (size_t i = 0; i < replacement.oldIds.size(); ++i) text += (i ? "," : "") + replacement.oldIds[i];
    }
    return text;
}

TEST(PluginReplacement, CompatibilityIsReadAsPluginsWriteItAndWhatIsWrongIsAProblem) {
    const std::string one = std::string(kNew) + ">" + kOld;
    const struct {
        const char* why;
        const char* source;
        std::string text;
        std::string read;
        std::vector<std::string> problems;  // beginnings
    } cases[] = {
        {"a moduleinfo.json with comments and trailing commas", "moduleinfo.json",
         "{\n  // written by hand\n  \"Name\": \"Synth, \\\"the\\\" one\",\n  \"Compatibility\": [\n    {\n      "
         "\"New\": \"" + std::string(kNew) + "\",\n      \"Old\": [\n        \"" + kOld + "\", /* the VST 2 one */\n"
         "      ],\n    },\n  ],\n}\n",
         one, {}},
        {"the interface's array, ids in lower case", "IPluginCompatibility",
         "[{\"New\": \"abcdef0123456789abcdef0123456789\", \"Old\": [\"565354416263646d79706c7567696e00\"]}]", one, {}},
        {"a module that replaces nothing", "moduleinfo.json", "{\"Name\": \"Synth\"}", "", {}},
        {"no source, no text", "", "", "", {}},
        {"not JSON", "IPluginCompatibility", "[{\"New\": ", "", {"the Compatibility of IPluginCompatibility: its text is not JSON"}},
        {"a file that is not JSON", "moduleinfo.json", "Name = Synth", "",
         {"the Compatibility of moduleinfo.json: the file is not JSON"}},
        {"a file that is a list", "moduleinfo.json", "[]", "",
         {"the Compatibility of moduleinfo.json: the file is not a JSON object"}},
        {"a Compatibility that is no array", "moduleinfo.json", "{\"Compatibility\": {\"New\": \"x\"}}", "",
         {"the Compatibility of moduleinfo.json: not an array"}},
        {"a New id in groups, beside one that counts", "IPluginCompatibility",
         "[{\"New\": \"ABCDEF01 23456789 ABCDEF01 23456789\", \"Old\": []}, {\"New\": \"" + std::string(kNew) +
             "\", \"Old\": [\"" + kOld + "\"]}]",
         one,
         {"the Compatibility of IPluginCompatibility: element 1: New is not a class id (32 hexadecimal digits): "
          "\"ABCDEF01 23456789 ABCDEF01 23456789\""}},
        {"no New", "IPluginCompatibility", "[{\"Old\": []}]", "",
         {"the Compatibility of IPluginCompatibility: element 1: New is not a class id (32 hexadecimal digits): none"}},
        {"an Old that is no array", "IPluginCompatibility",
         "[{\"New\": \"" + std::string(kNew) + "\", \"Old\": \"" + kOld + "\"}]", "",
         {"the Compatibility of IPluginCompatibility: element 1: Old is not an array"}},
        {"an Old id too short beside one that counts", "IPluginCompatibility",
         "[{\"New\": \"" + std::string(kNew) + "\", \"Old\": [\"5653\", \"" + kOld + "\"]}]", one,
         {"the Compatibility of IPluginCompatibility: element 1: Old id 1 is not a class id"}},
        {"an element that is no object", "IPluginCompatibility", "[\"" + std::string(kNew) + "\"]", "",
         {"the Compatibility of IPluginCompatibility: element 1 is not an object"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(c.read, Shown(heliodrum::ReadCompatibility(c.source, c.text, problems))) << c.why;
        ASSERT_EQ(c.problems.size(), problems.size()) << c.why << ": " << (problems.empty() ? "" : problems[0]);
        for (size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(0u, problems[i].find(c.problems[i])) << c.why << ": " << problems[i];
    }

    // a file wrong throughout says so a few times, then counts the rest
    std::string many = "[";
    for (int i = 0; i < 25; ++i) many += std::string(i ? "," : "") + "{\"New\": \"" + std::to_string(i) + "\", \"Old\": []}";
    std::vector<std::string> problems;
    EXPECT_TRUE(heliodrum::ReadCompatibility("IPluginCompatibility", many + "]", problems).empty());
    ASSERT_EQ(11u, problems.size());
    EXPECT_EQ("the Compatibility of IPluginCompatibility: 15 more problems", problems.back());
}

TEST(PluginReplacement, AVst2PluginsClassIdIsMadeOfItsIdAndTheFirstNineBytesOfItsName) {
    const struct {
        uint32_t id;
        const char* name;
        const char* classId;
    } cases[] = {
        {0x41626364, "MyPlugin", "565354416263646D79706C7567696E00"},   // 'Abcd': "myplugin", then one 00
        {0x5072676D, "Programs", "5653545072676D70726F6772616D7300"},   // 'Prgm'
        {0x41626364, "MYPLUGIN", "565354416263646D79706C7567696E00"},   // lower-cased
        {0x00000001, "Caf\xC3\xA9 Noir Deluxe", "56535400000001636166E9206E6F6972"},  // é is one Latin-1 byte; nine kept
        {0xFFFFFFFF, "", "565354FFFFFFFF000000000000000000"},
        {0x41626364, "\xC3\x80" "B", "56535441626364C06200000000000000"},  // only A-Z are lower-cased: À stays C0
        {0x41626364, "A\xE2\x82\xAC", ""},                                      // the euro sign is no Latin-1 character
        {0x41626364, "123456789\xE2\x82\xAC", "56535441626364313233343536373839"},  // past the ninth byte: unread
        {0x41626364, "a\xFF", ""},                                               // no UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(c.classId, heliodrum::Vst2ClassId(c.id, c.name)) << c.name;
}

SPluginEntry Vst2Module(const char* path, uint32_t id, const char* name, const char* architecture = "x64") {
    SPluginEntry entry;
    entry.path = path;
    entry.architecture = architecture;
    entry.status = heliodrum::EScanStatus::kOk;
    entry.hasReport = true;
    entry.report.id = id;
    entry.report.name = name;
    return entry;
}

SPluginEntry Vst3Class(const char* path, const char* classId, const char* name,
                       const std::vector<std::string>& replaces, const char* architecture = "x64") {
    SPluginEntry entry;
    entry.format = EModuleFormat::kVst3;
    entry.path = path;
    entry.architecture = architecture;
    entry.isSubPlugin = true;
    entry.subId = classId;
    entry.subName = name;
    entry.status = heliodrum::EScanStatus::kOk;
    entry.hasReport = true;
    entry.formatReport = {{"format", "vst3"}, {"name", name}};
    entry.replaces = replaces;
    return entry;
}

TEST(PluginReplacement, EachVst2PluginOfTheListIsLinkedToTheVst3ClassThatReplacesIt) {
    SPluginEntry shell = Vst2Module("C:\\p\\shell.dll", 0x5368656C, "Shell");
    shell.report.category = heliodrum::kShellCategory;
    SPluginEntry sub = shell;
    sub.isSubPlugin = true;
    sub.subId = "00000011";
    sub.subName = "Alpha";
    sub.hasReport = false;  // its own answer never came: the shell's name for it counts
    const std::string subId = heliodrum::Vst2ClassId(0x11, "Alpha");
    SPluginEntry stale = Vst2Module("C:\\p\\stale.dll", 7, "Stale");
    stale.replacedBy = heliodrum::SReplacedBy{kOther, "Gone", "C:\\gone.vst3"};
    std::vector<SPluginEntry> list = {
        Vst2Module("C:\\p\\my.dll", 0x41626364, "MyPlugin", "x86"),
        shell,
        sub,
        stale,
        Vst2Module("C:\\p\\kept.dll", 0x4B657074, "Kept"),
        Vst3Class("C:\\p\\My.vst3", kNew, "My Plugin 64", {kOld}, "x64"),
        Vst3Class("C:\\p\\My.vst3", "ABCDEF0123456789ABCDEF0123456780", "My Plugin 32", {kOld}, "x86"),
        // a class that kept its VST 2 plug-in's id replaces it without saying so
        Vst3Class("C:\\p\\Alpha.vst3", subId.c_str(), "Alpha 3", {}),
        // a class whose file is gone replaces nothing
        Vst3Class("C:\\p\\Kept.vst3", kOther, "Kept 3", {heliodrum::Vst2ClassId(0x4B657074, "Kept")}),
    };
    list.back().missing = true;
    heliodrum::LinkReplacements(list);
    ASSERT_TRUE(list[0].replacedBy.has_value());
    EXPECT_EQ("ABCDEF0123456789ABCDEF0123456780", list[0].replacedBy->classId) << "the one of its architecture";
    EXPECT_EQ("My Plugin 32", list[0].replacedBy->name);
    EXPECT_EQ("C:\\p\\My.vst3", list[0].replacedBy->path);
    EXPECT_FALSE(list[1].replacedBy.has_value()) << "a shell is no plug-in of its own";
    ASSERT_TRUE(list[2].replacedBy.has_value());
    EXPECT_EQ(subId, list[2].replacedBy->classId);
    EXPECT_FALSE(list[3].replacedBy.has_value()) << "what replaced it before is gone from the list";
    EXPECT_FALSE(list[4].replacedBy.has_value()) << "only a missing class replaces it";
    for (size_t i = 5; i < list.size(); ++i) EXPECT_FALSE(list[i].replacedBy.has_value());
}

}  // namespace
}  // namespace heliodrum_test
