// The plug-in list on disk: valid JSON that reads back to the same entries,
// replaced whole or not at all, and never trusted blindly when read.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/list/plugin_list.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;

std::vector<SPluginEntry> SampleEntries() {
    SPluginEntry shell;
    shell.path = "C:\\plugins\\Caf\xC3\xA9 \"shell\".dll";
    shell.architecture = "x86";
    shell.status = EScanStatus::kOk;
    shell.hasReport = true;
    shell.report.id = 0xFFFFFFFF;
    shell.report.name = "Shell\nName\t\x01";
    shell.report.category = 10;
    shell.report.platform = "x86";
    shell.report.numInputs = -3;
    shell.report.audio64 = true;
    shell.report.shells = {{0x22, "Beta"}, {0x11, "Alpha"}};
    shell.info = {"Scanning plugin: 'x'", "Finished"};
    shell.warn = {"Unhandled audioMaster opCode - 38"};
    shell.seconds = 0.125;
    shell.size = 5000000000ULL;
    shell.modified = "2026-12-11T02:48:28.1234567Z";
    shell.programs = {"updater.exe", "Caf\xC3\xA9 <b>.exe"};
    shell.programCount = 3;

    SPluginEntry sub = shell;
    sub.programs.clear();
    sub.programCount = 0;
    sub.isSubPlugin = true;
    sub.subId = "00000022";
    sub.subName = "Beta";
    sub.status = EScanStatus::kCrashed;
    sub.reason = "the server ended with exit code 9 (0x00000009)";
    sub.dump = "C:\\dumps\\ScanServer-x86.mdmp";
    sub.crash = {{"code", "0xC0000005"}, {"kind", "access violation reading 0x00000000"}, {"module", "shell.dll"}};
    sub.windows = nlohmann::json::array({{{"title", "Licence"}, {"picture", "C:\\dumps\\server-1-window-1.png"}}});
    sub.hang = {{"text", "the server waits in shell.dll+0x10"}};
    sub.hasReport = false;
    sub.report = heliodrum::SPluginReport();

    // a VST3 bundle's class: its report is kept as the server's answer gave it
    SPluginEntry vst3Class;
    vst3Class.format = heliodrum::EModuleFormat::kVst3;
    vst3Class.path = "C:\\VST3\\Delay.vst3";
    vst3Class.binary = "C:\\VST3\\Delay.vst3\\Contents\\x86_64-win\\Delay.vst3";
    vst3Class.architecture = "x64";
    vst3Class.isSubPlugin = true;
    vst3Class.subId = "0123456789ABCDEF0123456789ABCDEF";
    vst3Class.subName = "Delay";
    vst3Class.status = EScanStatus::kOk;
    vst3Class.hasReport = true;
    vst3Class.formatReport = {{"format", "vst3"}, {"name", "Delay"}, {"subCategories", {"Fx", "Delay"}}, {"numInputs", 2}};
    heliodrum::SPluginCheck passed;
    passed.status = heliodrum::ECheckStatus::kPassed;
    passed.stage = "editor";
    passed.picture = "C:\\lists\\plugin-editor-pictures\\Delay.vst3-0123ABCD-0a1b2c3d.png";
    passed.editorWidth = 640;
    passed.editorHeight = 480;
    passed.sampleRates = {48000, 96000, 44100};
    passed.latency = 64;
    passed.tail = -1;
    passed.parameters = 7;
    passed.editor = true;
    passed.stateCompared = passed.stateRoundTrip = true;
    passed.silent = false;
    passed.peakDb = -11.52;
    passed.realtimeFactor = 0.0042;
    passed.seconds = 2.5;
    passed.madeThisScan = true;
    vst3Class.check = passed;
    SPluginEntry clapPlugin = vst3Class;
    clapPlugin.format = heliodrum::EModuleFormat::kClap;
    clapPlugin.path = "C:\\CLAP\\synth.clap";
    clapPlugin.binary.clear();
    clapPlugin.subId = "com.example.synth > \"two\"";
    clapPlugin.formatReport = {{"format", "clap"}, {"features", {"instrument"}}};
    clapPlugin.missing = true;
    heliodrum::SPluginCheck crashed;
    crashed.status = heliodrum::ECheckStatus::kCrashed;
    crashed.stage = "process";
    crashed.problems = {"crashed in process, block 3 (1 frame): access violation writing 0x00000000 in synth.clap+0x10"};
    crashed.dump = "C:\\dumps\\ScanServer-x64.mdmp";
    crashed.crash = {{"code", "0xC0000005"}, {"place", "process, block 3 (1 frame)"}};
    clapPlugin.check = crashed;
    return {shell, sub, vst3Class, clapPlugin};
}

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(heliodrum::ToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::ofstream out(heliodrum::ToUtf8(path), std::ios::binary);
    out << text;
}

TEST(PluginList, RoundTripsEveryFieldThroughValidJson) {
    const std::vector<SPluginEntry> entries = SampleEntries();
    const std::string text = heliodrum::ListToJsonText(entries);
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << "not valid JSON";
    EXPECT_EQ("FFFFFFFF", json["plugins"][0]["report"]["id"]);
    EXPECT_EQ("00000022", json["plugins"][0]["report"]["shells"][0]["id"]) << "shells keep their order";
    EXPECT_TRUE(json["plugins"][0]["subId"].is_null());
    EXPECT_EQ("00000022", json["plugins"][1]["subId"]);
    EXPECT_TRUE(json["plugins"][1]["report"].is_null());
    EXPECT_EQ("shell.dll", json["plugins"][1]["crash"]["module"]);
    EXPECT_FALSE(json["plugins"][0].contains("crash")) << "an entry with nothing to explain has no such members";
    EXPECT_EQ("vst2", json["plugins"][1]["format"]);
    EXPECT_EQ("vst3", json["plugins"][2]["format"]);
    EXPECT_EQ("Fx", json["plugins"][2]["report"]["subCategories"][0]);
    EXPECT_EQ("com.example.synth > \"two\"", json["plugins"][3]["subId"]);
    EXPECT_EQ(true, json["plugins"][3]["missing"]);
    EXPECT_FALSE(json["plugins"][2].contains("missing")) << "an entry whose file is there has no such member";
    EXPECT_FALSE(json["plugins"][0].contains("check")) << "an entry never checked has no check";
    EXPECT_EQ(nlohmann::json::array({"updater.exe", "Caf\xC3\xA9 <b>.exe"}), json["plugins"][0]["programs"]);
    EXPECT_EQ(3, json["plugins"][0]["programCount"]) << "a name started twice is two programs";
    EXPECT_FALSE(json["plugins"][1].contains("programs")) << "an entry that started none has no such member";
    const nlohmann::json& check = json["plugins"][2]["check"];
    EXPECT_EQ("passed", check["status"]);
    EXPECT_EQ(-1, check["tail"]);
    EXPECT_EQ(true, check["stateRoundTrip"]);
    EXPECT_DOUBLE_EQ(-11.52, check["peakDb"].get<double>());
    EXPECT_EQ(nlohmann::json::array({640, 480}), check["editorSize"]);
    EXPECT_FALSE(check.contains("madeThisScan")) << "whether this scan made it is no member of the list";
    EXPECT_TRUE(json["plugins"][3]["check"]["stateRoundTrip"].is_null()) << "never compared";
    EXPECT_TRUE(json["plugins"][3]["check"]["peakDb"].is_null()) << "silent";
    EXPECT_EQ("process, block 3 (1 frame)", json["plugins"][3]["check"]["crash"]["place"]);

    std::vector<SPluginEntry> back;
    size_t skipped = 99;
    std::string problem;
    ASSERT_TRUE(heliodrum::ListFromJsonText(text, back, skipped, problem)) << problem;
    EXPECT_EQ(0u, skipped);
    ASSERT_EQ(4u, back.size());
    EXPECT_EQ(text, heliodrum::ListToJsonText(back)) << "nothing lost on the way back";
}

// A check that cannot be read costs the check, never the entry: the plug-in
// is checked again by the next scan that asks for checks.
TEST(PluginList, ACheckThatCannotBeReadIsDroppedAndItsEntryKept) {
    const std::vector<SPluginEntry> entries = SampleEntries();
    const nlohmann::json good = nlohmann::json::parse(heliodrum::ListToJsonText(entries));
    const auto put = [](const char* key, nlohmann::json value) {
        return [key, value](nlohmann::json& check) { check[key] = value; };
    };
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> change;
    } cases[] = {
        {"a status of its own", put("status", "fine")},
        {"a stage of its own", put("stage", "warm-up")},
        {"problems that are a text", put("problems", "none")},
        {"a latency with a fraction", put("latency", 1.5)},
        {"a sample rate that is a text", put("sampleRates", nlohmann::json::array({"48000"}))},
        {"a peak that is a text", put("peakDb", "loud")},
        {"a round trip that is a number", put("stateRoundTrip", 1)},
        {"no time", [](nlohmann::json& check) { check.erase("seconds"); }},
        {"a picture without its size", [](nlohmann::json& check) { check.erase("editorSize"); }},
        {"an editor size of one number", put("editorSize", nlohmann::json::array({640}))},
        {"a check that is a list", [](nlohmann::json& check) { check = nlohmann::json::array(); }},
    };
    for (const auto& test : cases) {
        nlohmann::json broken = good;
        test.change(broken["plugins"][2]["check"]);
        std::vector<SPluginEntry> back;
        size_t skipped = 99;
        std::string problem;
        ASSERT_TRUE(heliodrum::ListFromJsonText(broken.dump(), back, skipped, problem)) << test.what << ": " << problem;
        EXPECT_EQ(0u, skipped) << test.what;
        ASSERT_EQ(4u, back.size()) << test.what;
        EXPECT_FALSE(back[2].check.has_value()) << test.what;
        EXPECT_EQ(EScanStatus::kOk, back[2].status) << test.what;
        EXPECT_TRUE(back[3].check.has_value()) << test.what << ": another entry's check stays";
    }
}

// A kept check is owed its editor's picture when the editor was, or would
// have been, opened and shown: never again after the editor itself failed.
TEST(PluginList, AKeptCheckOwesAPictureOnlyWhenItsEditorDidNotFail) {
    using heliodrum::ECheckStatus;
    const struct {
        const char* what;
        ECheckStatus status;
        const char* stage;
        bool editor;
        const char* picture;
        bool owed;
    } cases[] = {
        {"passed, pictured", ECheckStatus::kPassed, "editor", true, "C:\\p.png", false},
        {"passed without pictures", ECheckStatus::kPassed, "facts", true, "", true},
        {"passed, its picture deleted since", ECheckStatus::kPassed, "editor", true, "", true},
        {"passed, no editor", ECheckStatus::kPassed, "facts", false, "", false},
        {"failed before its editor", ECheckStatus::kFailed, "process", true, "", true},
        {"its editor would not open", ECheckStatus::kFailed, "editor", true, "", false},
        {"its editor crashed", ECheckStatus::kCrashed, "editor", true, "", false},
        {"its editor hung", ECheckStatus::kTimeout, "editor", true, "", false},
        {"crashed before its editor", ECheckStatus::kCrashed, "process", true, "", false},
    };
    for (const auto& c : cases) {
        heliodrum::SPluginCheck check;
        check.status = c.status;
        check.stage = c.stage;
        check.editor = c.editor;
        check.picture = c.picture;
        EXPECT_EQ(c.owed, heliodrum::OwesPicture(check)) << c.what;
    }
}

TEST(PluginList, AModuleFileIsGoneWhenTheFileAServerLoadsIsNotThere) {
    CScratchFolder folder;
    const std::string root = heliodrum::ToUtf8(folder.Path());
    for (const char* made : {"\\Bundle.vst3", "\\Bundle.vst3\\Contents", "\\Bundle.vst3\\Contents\\x86_64-win",
                             "\\Empty.vst3"})
        ASSERT_TRUE(CreateDirectoryW(heliodrum::FromUtf8(root + made).c_str(), nullptr)) << made;
    WriteText(heliodrum::FromUtf8(root + "\\fx.dll"), "MZ");
    WriteText(heliodrum::FromUtf8(root + "\\Bundle.vst3\\Contents\\x86_64-win\\Bundle.vst3"), "MZ");
    const struct {
        const char* path;
        const char* binary;  // empty: none
        bool gone;
    } cases[] = {
        {"\\fx.dll", "", false},
        {"\\gone.dll", "", true},
        {"\\no-such-folder\\fx.dll", "", true},
        {"\\Bundle.vst3", "\\Bundle.vst3\\Contents\\x86_64-win\\Bundle.vst3", false},
        // the other architecture's binary taken out of a bundle that is still there
        {"\\Bundle.vst3", "\\Bundle.vst3\\Contents\\x86-win\\Bundle.vst3", true},
        {"\\Gone.vst3", "\\Gone.vst3\\Contents\\x86_64-win\\Gone.vst3", true},
        // a bundle without a binary for either server is its folder
        {"\\Empty.vst3", "", false},
    };
    for (const auto& c : cases) {
        SPluginEntry entry;
        entry.path = root + c.path;
        if (*c.binary) entry.binary = root + c.binary;
        EXPECT_EQ(c.gone, heliodrum::ModuleFileIsGone(entry)) << c.path << " " << c.binary;
    }
}

TEST(PluginList, AListOfTheFirstVersionStillLoadsAsVst2) {
    nlohmann::json json = nlohmann::json::parse(heliodrum::ListToJsonText(SampleEntries()));
    json["version"] = 1;
    json["plugins"].erase(3);
    json["plugins"].erase(2);
    for (auto& entry : json["plugins"]) {
        entry.erase("format");
        entry.erase("binary");
    }
    std::vector<SPluginEntry> entries;
    size_t skipped = 0;
    std::string problem;
    ASSERT_TRUE(heliodrum::ListFromJsonText(json.dump(), entries, skipped, problem)) << problem;
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(0u, skipped);
    EXPECT_EQ(heliodrum::EModuleFormat::kVst2, entries[1].format);
    EXPECT_EQ("00000022", entries[1].subId);
    // a VST 2 sub-plug-in id that is no eight-digit id is a broken entry
    json["plugins"][1]["subId"] = "22";
    ASSERT_TRUE(heliodrum::ListFromJsonText(json.dump(), entries, skipped, problem)) << problem;
    EXPECT_EQ(1u, skipped);
}

// The programs as a person may have left them in the file: the entry is kept,
// the programs within bounds, the count never below the names.
TEST(PluginList, ProgramsAreReadWithinBounds) {
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 40; ++i) many.push_back("p" + std::to_string(i) + ".exe");
    const struct {
        const char* what;
        nlohmann::json programs, count;
        size_t names, counted;
    } cases[] = {
        {"as written", {"a.exe", "b.exe"}, 5, 2, 5},
        {"a count below its names", {"a.exe", "b.exe"}, 1, 2, 2},
        {"a negative count", {"a.exe"}, -1, 1, 1},
        {"no count", {"a.exe"}, nullptr, 1, 1},
        {"more names than a list keeps", many, 40, 32, 40},
        {"not a list of names", {"a.exe", 7}, 2, 0, 0},
        {"no names", nlohmann::json::array(), 3, 0, 0},
    };
    for (const auto& c : cases) {
        nlohmann::json json = nlohmann::json::parse(heliodrum::ListToJsonText({SampleEntries()[0]}));
        json["plugins"][0]["programs"] = c.programs;
        if (c.count.is_null())
            json["plugins"][0].erase("programCount");
        else
            json["plugins"][0]["programCount"] = c.count;
        std::vector<SPluginEntry> entries;
        size_t skipped = 0;
        std::string problem;
        ASSERT_TRUE(heliodrum::ListFromJsonText(json.dump(), entries, skipped, problem)) << problem;
        ASSERT_EQ(1u, entries.size()) << c.what;
        EXPECT_EQ(c.names, entries[0].programs.size()) << c.what;
        EXPECT_EQ(c.counted, entries[0].programCount) << c.what;
    }
}

TEST(PluginList, TextThatIsNotUtf8IsMendedNotFatal) {
    std::vector<SPluginEntry> entries = SampleEntries();
    entries[0].info.push_back("broken \xC3 byte");
    const std::string text = heliodrum::ListToJsonText(entries);
    EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded());
}

TEST(PluginList, ReadingRejectsForeignFilesAndSkipsBrokenEntries) {
    std::vector<SPluginEntry> entries;
    size_t skipped = 0;
    std::string problem;
    EXPECT_FALSE(heliodrum::ListFromJsonText("{\"list\": ", entries, skipped, problem));
    EXPECT_FALSE(heliodrum::ListFromJsonText("[1,2]", entries, skipped, problem));
    EXPECT_FALSE(heliodrum::ListFromJsonText("{\"list\":\"Heliodrum plug-in list\",\"version\":3,\"plugins\":[]}",
                                             entries, skipped, problem));

    nlohmann::json json = nlohmann::json::parse(heliodrum::ListToJsonText(SampleEntries()));
    json["plugins"][0]["status"] = "splendid";
    json["plugins"].push_back(42);
    json["plugins"].push_back({{"path", 7}});
    ASSERT_TRUE(heliodrum::ListFromJsonText(json.dump(), entries, skipped, problem)) << problem;
    EXPECT_EQ(3u, entries.size());
    EXPECT_EQ(3u, skipped);
}

TEST(PluginList, SavingReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    CScratchFolder folder;
    const std::wstring path = folder.Path() + L"\\list.json";
    std::string problem;
    WriteText(path, "old");
    ASSERT_TRUE(heliodrum::SaveList(path, SampleEntries(), problem)) << problem;
    EXPECT_EQ(heliodrum::ListToJsonText(SampleEntries()), ReadFile(path));

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder.Path() + L"\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    int files = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(1, files);

    std::vector<SPluginEntry> loaded;
    size_t skipped = 0;
    ASSERT_TRUE(heliodrum::LoadList(path, loaded, skipped, problem)) << problem;
    EXPECT_EQ(4u, loaded.size());
    ASSERT_TRUE(heliodrum::LoadList(folder.Path() + L"\\none.json", loaded, skipped, problem));
    EXPECT_TRUE(loaded.empty()) << "no list yet is an empty list";
}

TEST(PluginList, AFailedSaveKeepsTheOldList) {
    CScratchFolder folder;
    // the list's name is taken by a folder: the rename must fail
    const std::wstring path = folder.Path() + L"\\list.json";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    std::string problem;
    EXPECT_FALSE(heliodrum::SaveList(path, SampleEntries(), problem));
    EXPECT_FALSE(problem.empty());
    const DWORD attributes = GetFileAttributesW((path + L".partial-" + std::to_wstring(GetCurrentProcessId())).c_str());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, attributes) << "the temporary file is removed";

    EXPECT_FALSE(heliodrum::SaveList(folder.Path() + L"\\missing\\list.json", SampleEntries(), problem));
}

TEST(PluginList, ASaveWaitsForAReaderOfTheOldListToLetGo) {
    CScratchFolder folder;
    const std::wstring path = folder.Path() + L"\\list.json";
    WriteText(path, "old");
    // a host loading the list as the scan ends (or a virus scanner looking
    // at it) holds it for moments; what the scan found must not be lost
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    std::thread letGo([reader] {
        Sleep(200);
        CloseHandle(reader);
    });
    std::string problem;
    const bool saved = heliodrum::SaveList(path, SampleEntries(), problem);
    letGo.join();
    EXPECT_TRUE(saved) << problem;
    EXPECT_EQ(heliodrum::ListToJsonText(SampleEntries()), ReadFile(path));
}

TEST(PluginList, SortingPutsEachShellBeforeItsSubPluginsByPathWithoutCase) {
    std::vector<SPluginEntry> entries(4);
    entries[0].path = "C:\\b.dll";
    entries[1].path = "C:\\A.dll";
    entries[1].isSubPlugin = true;
    entries[1].subId = "00000022";
    entries[2].path = "c:\\a.dll";
    entries[3].path = "C:\\A.dll";
    entries[3].isSubPlugin = true;
    entries[3].subId = "00000011";
    heliodrum::SortEntries(entries);
    EXPECT_EQ("c:\\a.dll", entries[0].path);
    EXPECT_EQ("00000011", entries[1].subId);
    EXPECT_EQ("00000022", entries[2].subId);
    EXPECT_EQ("C:\\b.dll", entries[3].path);
}

}  // namespace
}  // namespace heliodrum_test
