// What a host's plug-in browser reads of a list through the DLL's getters:
// presets counted and listed by member, ARA and its factory, the ids a class
// replaces, the class that replaces a VST 2 plug-in, the problems, the
// programs a module started; "not known" told apart from "none"; every index,
// item and member past the end refused.
#include <gtest/gtest.h>

#include <string>

#include "host/c_api/heliodrum_scan.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/list/plugin_list.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::SPluginEntry;

// Used both as the VST3 class's id and as the id of the class that replaces the VST2 plug-in, so
// one value shows up under two getters.
const char kClassId[] = "ABCDEF0123456789ABCDEF0123456789";
const char kReplaced[] = "565354416263646D79706C7567696E00";

// Three entries covering the three cases a getter must tell apart: browsed fully, asked and found
// nothing, and never asked.
std::vector<SPluginEntry> BrowsedList() {
    SPluginEntry vst3;
    vst3.format = heliodrum::EModuleFormat::kVst3;
    vst3.path = "C:\\p\\Synth.vst3";
    vst3.isSubPlugin = true;
    vst3.subId = kClassId;
    vst3.subName = "Synth";
    vst3.status = heliodrum::EScanStatus::kOk;
    heliodrum::SPresetItem program;
    program.name = "Warm Hall";
    program.kind = "program-list";
    program.group = "Factory";
    program.location = "Synth";
    program.loadKey = "7:0";
    // A count of 1200 with a single listed item, so the count getter and the item-count getter
    // must give different numbers.
    vst3.presets = heliodrum::SPresets{1200, {program}};
    vst3.ara = 1;
    vst3.araFactory = heliodrum::SAraFactory();
    vst3.araFactory->factoryId = "org.heliodrum.ara";
    vst3.araFactory->name = "Synth ARA";
    vst3.araFactory->vendor = "Heliodrum";
    vst3.araFactory->version = "2.1.0";
    vst3.araFactory->url = "https://heliodrum.example/ara";
    vst3.replaces = {kReplaced};
    vst3.browseProblems = {"the preset file 'C:\\p\\Cut.vstpreset' is truncated (20 bytes)"};

    SPluginEntry vst2;
    vst2.path = "C:\\p\\my.dll";
    vst2.status = heliodrum::EScanStatus::kOk;
    vst2.presets = heliodrum::SPresets();  // asked: it has none
    vst2.replacedBy = heliodrum::SReplacedBy{kClassId, "Synth", "C:\\p\\Synth.vst3"};

    SPluginEntry old;  // from a list written before browsers were served
    old.path = "C:\\p\\old.dll";
    return {vst3, vst2, old};
}

// A getter's text, or "<code>" when it failed.
template <typename TGetter, typename... TArguments>
std::string Got(TGetter getter, const heliodrum_list* list, TArguments... arguments) {
    // Calls the getter with the list, the given index arguments and an out pointer. The text is
    // freed on every path once it has been copied.
    char* text = nullptr;
    const int32_t result = getter(list, arguments..., &text);
    // An OK result that hands back a null text is also shown as the code, so a test expecting text
    // fails with a readable value.
    const std::string got = result == HELIODRUM_SCAN_OK && text ? std::string(text) : "<" + std::to_string(result) + ">";
    heliodrum_scan_free(text);
    return got;
}

TEST(CInterfaceBrowse, EveryGetterGivesTheListsMemberAndRefusesWhatIsPastTheEnd) {
    const CScratchFolder scratch(L"browse-getters");
    const std::wstring path = scratch.Path() + L"\\list.json";
    std::string problem;
    // The list is saved to a file and opened through the C interface, so the getters read what a
    // host would read from disk.
    ASSERT_TRUE(heliodrum::SaveList(path, BrowsedList(), problem)) << problem;
    heliodrum_list* list = nullptr;
    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_open(heliodrum::ToUtf8(path).c_str(), &list, nullptr));
    ASSERT_EQ(3u, heliodrum_list_count(list));
    EXPECT_LE(5, heliodrum_scan_version(nullptr)) << "the browser's getters came with interface version 5";

    int64_t count = 0;
    // The preset count is signed so that -1 can mean never asked, while 0 means asked and none.
    const int64_t counts[] = {1200, 0, -1};  // listed, none, never asked
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_preset_count(list, i, &count));
        EXPECT_EQ(counts[i], count) << i;
    }
    uint32_t items = 0;
    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_preset_item_count(list, 0, &items));
    EXPECT_EQ(1u, items) << "a thousand and more presets, one listed";
    const std::pair<uint32_t, const char*> members[] = {{HELIODRUM_PRESET_NAME, "Warm Hall"},
                                                        {HELIODRUM_PRESET_KIND, "program-list"},
                                                        {HELIODRUM_PRESET_GROUP, "Factory"},
                                                        {HELIODRUM_PRESET_LOCATION, "Synth"},
                                                        {HELIODRUM_PRESET_LOAD_KEY, "7:0"}};
    for (const auto& member : members)
        EXPECT_EQ(member.second, Got(heliodrum_list_entry_preset_item, list, 0u, 0u, member.first)) << member.second;

    // Seeded with 7, so a getter that returned OK without writing would show up as a wrong value.
    int32_t ara = 7;
    // The VST2 entry was asked for presets but never given an ARA mark, so it reads -1, the same
    // as the old entry.
    const int32_t aras[] = {1, -1, -1};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_ara(list, i, &ara));
        EXPECT_EQ(aras[i], ara) << i;
    }
    const std::pair<uint32_t, const char*> factory[] = {{HELIODRUM_ARA_FACTORY_ID, "org.heliodrum.ara"},
                                                        {HELIODRUM_ARA_FACTORY_NAME, "Synth ARA"},
                                                        {HELIODRUM_ARA_FACTORY_VENDOR, "Heliodrum"},
                                                        {HELIODRUM_ARA_FACTORY_VERSION, "2.1.0"},
                                                        {HELIODRUM_ARA_FACTORY_URL, "https://heliodrum.example/ara"}};
    for (const auto& member : factory) {
        EXPECT_EQ(member.second, Got(heliodrum_list_entry_ara_factory, list, 0u, member.first)) << member.second;
        // An entry without a factory gives an empty text with OK. Only a member past the end is
        // refused.
        EXPECT_EQ("", Got(heliodrum_list_entry_ara_factory, list, 1u, member.first)) << "no ARA plug-in";
    }

    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_replaces_count(list, 0, &items));
    EXPECT_EQ(1u, items);
    EXPECT_EQ(kReplaced, Got(heliodrum_list_entry_replaces, list, 0u, 0u));
    EXPECT_EQ(kClassId, Got(heliodrum_list_entry_replaced_by, list, 1u));
    // An entry that nothing replaces gives an empty text, whereas index 3, past the last entry, is
    // refused below.
    EXPECT_EQ("", Got(heliodrum_list_entry_replaced_by, list, 2u));
    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_browse_problem_count(list, 0, &items));
    EXPECT_EQ(1u, items);
    EXPECT_EQ("the preset file 'C:\\p\\Cut.vstpreset' is truncated (20 bytes)",
              Got(heliodrum_list_entry_browse_problem, list, 0u, 0u));

    // past the end, an unknown member, nowhere to put the answer
    const std::string refused = "<" + std::to_string(HELIODRUM_SCAN_E_ARGUMENT) + ">";
    EXPECT_EQ(refused, Got(heliodrum_list_entry_preset_item, list, 0u, 1u, HELIODRUM_PRESET_NAME)) << "item";
    EXPECT_EQ(refused, Got(heliodrum_list_entry_preset_item, list, 0u, 0u, HELIODRUM_PRESET_LOAD_KEY + 1)) << "member";
    // Entry 2 has no presets at all, so even item 0 is past the end.
    EXPECT_EQ(refused, Got(heliodrum_list_entry_preset_item, list, 2u, 0u, HELIODRUM_PRESET_NAME)) << "no presets";
    EXPECT_EQ(refused, Got(heliodrum_list_entry_ara_factory, list, 0u, HELIODRUM_ARA_FACTORY_URL + 1));
    EXPECT_EQ(refused, Got(heliodrum_list_entry_replaces, list, 1u, 0u));
    EXPECT_EQ(refused, Got(heliodrum_list_entry_browse_problem, list, 0u, 1u));
    EXPECT_EQ(refused, Got(heliodrum_list_entry_replaced_by, list, 3u));
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_preset_count(list, 3, &count));
    // A null out pointer is refused like a bad index.
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_ara(list, 0, nullptr));
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_replaces_count(nullptr, 0, &items));
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_browse_problem(list, 0, 0, nullptr));
    heliodrum_list_close(list);
}

// The programs a module started: how many in all, the names kept; none for an
// entry that started none or was listed before programs were kept.
TEST(CInterfaceBrowse, TheProgramsAModuleStartedAreCountedAndNamed) {
    const CScratchFolder scratch(L"program-getters");
    const std::wstring path = scratch.Path() + L"\\list.json";
    std::vector<SPluginEntry> entries = BrowsedList();
    // The second name holds UTF-8 bytes that must come back unchanged through the getter.
    entries[0].programs = {"updater.exe", "Caf\xC3\xA9.exe"};
    // Forty programs were started but only two names were kept. The count tells how many were
    // started and the names list what was kept.
    entries[0].programCount = 40;
    std::string problem;
    ASSERT_TRUE(heliodrum::SaveList(path, entries, problem)) << problem;
    heliodrum_list* list = nullptr;
    ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_open(heliodrum::ToUtf8(path).c_str(), &list, nullptr));
    // Pinned to exactly 6 here, whereas the test above asks only for at least 5.
    EXPECT_EQ(6, heliodrum_scan_version(nullptr));

    // Unlike the preset count, the program count has no "never asked" value. The old entry and the
    // VST2 entry both read 0.
    const uint32_t counts[] = {40, 0, 0}, named[] = {2, 0, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        // Seeded with 7 on each pass, so an entry that reads 0 was truly written as 0.
        uint32_t count = 7;
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_program_count(list, i, &count));
        EXPECT_EQ(counts[i], count) << i;
        ASSERT_EQ(HELIODRUM_SCAN_OK, heliodrum_list_entry_program_name_count(list, i, &count));
        EXPECT_EQ(named[i], count) << i;
    }
    EXPECT_EQ("updater.exe", Got(heliodrum_list_entry_program_name, list, 0u, 0u));
    EXPECT_EQ("Caf\xC3\xA9.exe", Got(heliodrum_list_entry_program_name, list, 0u, 1u));
    const std::string refused = "<" + std::to_string(HELIODRUM_SCAN_E_ARGUMENT) + ">";
    EXPECT_EQ(refused, Got(heliodrum_list_entry_program_name, list, 0u, 2u));
    // Entry 1 kept no program names, so index 0 is already past the end.
    EXPECT_EQ(refused, Got(heliodrum_list_entry_program_name, list, 1u, 0u));
    uint32_t count = 0;
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_program_count(list, 3, &count));
    EXPECT_EQ(HELIODRUM_SCAN_E_ARGUMENT, heliodrum_list_entry_program_name_count(list, 0, nullptr));
    heliodrum_list_close(list);
}

}  // namespace
}  // namespace heliodrum_test
