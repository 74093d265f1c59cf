// What a host's browser reads of each format, through the server's request
// handler: the browse block of every report, exactly (VST 2 programs asked
// with the presets prefix, VST3 program lists, preset files, ARA factories and
// compatibility texts, CLAP discovered presets and ARA factories), and every
// bad input a problem in words while the report stays whole.
#include <gtest/gtest.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/files_and_texts/utf8_text.h"
#include "tests/end_to_end/plugin_names.h"
#include "tests/end_to_end/server_session.h"
#include "tests/end_to_end/vst3_plugins.h"

namespace heliodrum_test {
namespace {

// The start of each item line inside a list of the report: the ">:" marker and eight spaces of
// indentation.
const std::string kItem = ">:        ";

// The lines of a report's browse block, from its preset count to the close
// of its problems.
std::vector<std::string> BrowseBlockOf(const std::vector<std::string>& answer) {
    // Collects the lines from the presetCount line through the first ">:}" after it; when no
    // presetCount line exists the result is empty.
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : answer) {
        // rfind at position 0 tests for a prefix.
        if (line.rfind(">:  \"presetCount\":", 0) == 0) in = true;
        if (in) block.push_back(line);
        if (in && line == ">:}") break;
    }
    // Removes the last line collected, which is the ">:}" that ended the loop.
    if (!block.empty()) block.pop_back();  // the report's own close
    return block;
}

// Builds the expected block for a report with the given presets and problems, no ARA factories and
// empty compatibility. With count "3" and three programs it has 2 header lines, 3 items, 5 fixed
// lines and 1 closing line: 11 in all.
std::vector<std::string> EmptyBlockAfter(const std::string& count, const std::vector<std::string>& presets,
                                         const std::vector<std::string>& problems) {
    std::vector<std::string> block = {">:  \"presetCount\":" + count + ",", ">:  \"presets\": ["};
    for (const std::string& preset : presets) block.push_back(kItem + preset);
    block.insert(block.end(), {">:  ],", ">:  \"araFactories\": [", ">:  ],",
                               ">:  \"compatibility\": {\"source\": \"\", \"json\": \"\"},", ">:  \"browseProblems\": ["});
    // Each problem is quoted and followed by a comma.
    for (const std::string& problem : problems) block.push_back(kItem + "\"" + problem + "\",");
    block.push_back(">:  ],");
    return block;
}

// The item for a program: only the name is filled in, and the group, location and load key stay
// empty.
std::string Program(const std::string& name) {
    return "{\"name\": \"" + name +
           "\", \"kind\": \"program\", \"group\": \"\", \"location\": \"\", \"loadKey\": \"\", \"plugins\": []},";
}

TEST(BrowseRequest, Vst2ProgramsComeOnlyWithThePresetsPrefix) {
    const std::string path = heliodrum::ToUtf8(TestPluginPath("programs"));
    // Without the prefix the report has no presetCount line, so the block comes back empty.
    EXPECT_TRUE(BrowseBlockOf(HandleHere(path)).empty()) << "a plain request keeps the report it always had";
    const std::vector<std::string> answer = HandleHere("presets|" + path);
    EXPECT_EQ("info:Scanning plugin: 'presets|" + path + "'", answer.front());
    EXPECT_EQ(EmptyBlockAfter("3", {Program("Init"), Program("Bright Pad"), Program("Caf\\u00e9 Noir")}, {}),
              BrowseBlockOf(answer));
    EXPECT_EQ("Programs", Field(answer, "name"));
}

TEST(BrowseRequest, Vst2ProgramsThatCannotBeListedAreProblemsInWords) {
    // Five programs that cannot be named: the count stays 5 while the list is empty and one
    // problem explains why.
    EXPECT_EQ(EmptyBlockAfter("5", {},
                              {"it does not name its programs by index (effGetProgramNameIndexed): 5 programs, "
                               "names left out"}),
              BrowseBlockOf(HandleHere("presets|" + heliodrum::ToUtf8(TestPluginPath("programs_unnamed")))));

    // two billion programs, every name 512 letters without a terminator
    const std::vector<std::string> block =
        BrowseBlockOf(HandleHere("presets|" + heliodrum::ToUtf8(TestPluginPath("programs_hostile"))));
    // 1009 lines are 2 header lines, 1000 items, 5 fixed lines, 1 problem and 1 close.
    ASSERT_EQ(1000u + 9u, block.size());
    // The count is reported exactly as claimed, even though only 1000 names are read.
    EXPECT_EQ(">:  \"presetCount\":2147483647,", block[0]);
    std::string letters;
    // The expected name runs through the alphabet for all 512 letters, so each name is kept whole
    // at 512 letters even without a terminator.
    for (int i = 0; i < 512; ++i) letters += static_cast<char>('A' + i % 26);
    // The 1000 items sit at indices 2 to 1001, after the count and the opening of the list.
    for (size_t i = 2; i < 1002; ++i) ASSERT_EQ(kItem + Program(letters), block[i]) << i;
    // The one problem is the second-to-last line, just before the list's close.
    EXPECT_EQ(kItem + "\"it claims 2147483647 programs, more than any plug-in holds; the names of the first 1000 "
                      "were read\",",
              block[block.size() - 2]);
}

// Preset files in the machine's program data for the class of
// vst3_browse_synth while it lives: one at the top, one in a folder, one of
// another class, one cut short and one naming no class.
class CBrowseSynthPresets {
public:
    // Builds the layout ProgramData\VST3 Presets\vendor\plug-in; the destructor removes the vendor
    // folder and everything under it.
    CBrowseSynthPresets() {
        PWSTR data = nullptr;
        SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &data);
        m_vendor = std::wstring(data) + L"\\VST3 Presets\\Heliodrum Browse Tests";
        // The path from SHGetKnownFolderPath is allocated by the shell and freed with
        // CoTaskMemFree.
        CoTaskMemFree(data);
        m_folder = m_vendor + L"\\Browse Synth";
        std::filesystem::create_directories(m_folder + L"\\Pads");
        Write(L"Init.vstpreset", Preset("484442726F77736553796E7400000001"));
        // The same class id in lower case; the test expects this file listed too, so class ids
        // match regardless of case.
        Write(L"Pads\\Lush.vstpreset", Preset("484442726f77736553796e7400000001"));
        // A file of another class, which the test expects to be neither listed nor a problem.
        Write(L"Other.vstpreset", Preset("00000000000000000000000000000009"));
        // Cut to 20 bytes, short of the 48-byte header, and reported as truncated with that size.
        Write(L"Cut.vstpreset", Preset("484442726F77736553796E7400000001").substr(0, 20));
        // The class id starts with characters that are not hex digits, and the file is reported as
        // naming no class.
        Write(L"Nameless.vstpreset", Preset("ZZ4442726F77736553796E7400000001"));
    }
    ~CBrowseSynthPresets() {
        std::error_code ignored;
        std::filesystem::remove_all(m_vendor, ignored);
    }
    // Doubles each backslash, as the report's JSON does, so C:\a becomes C:\\a.
    std::string Path(const wchar_t* file) const {
        std::string path = heliodrum::ToUtf8(m_folder + L"\\" + file);
        std::string escaped;
        for (char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return escaped;
    }

private:
    // The header is "VST3", a 4-byte version of 1, the 32-character class id and an 8-byte offset
    // to the chunk list. These come to 4 + 4 + 32 + 8 = 48 bytes, so the offset 48 points right at
    // "List", which is followed by four zero bytes.
    static std::string Preset(const std::string& classId) {
        std::string bytes = "VST3";
        const int32_t version = 1;
        const int64_t list = 48;
        bytes.append(reinterpret_cast<const char*>(&version), 4);
        bytes += classId;
        bytes.append(reinterpret_cast<const char*>(&list), 8);
        bytes += "List";
        bytes.append(4, '\0');
        return bytes;
    }
    void Write(const wchar_t* file, const std::string& bytes) const {
        // The temporary stream is flushed and closed at the end of the statement.
        std::ofstream(std::filesystem::path(m_folder + L"\\" + file), std::ios::binary) << bytes;
    }

    std::wstring m_vendor;
    std::wstring m_folder;
};

// Lines in [from, to) as a set, so files found in any order compare equal.
std::set<std::string> AsSet(const std::vector<std::string>& lines, size_t from, size_t to) {
    return std::set<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                 lines.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(BrowseRequest, Vst3ClassesBringProgramListsAndPresetFiles) {
    // The files must exist while the request runs; they are removed when this object goes out of
    // scope.
    CBrowseSynthPresets files;
    const std::vector<std::string> block =
        BrowseBlockOf(HandleHere(Vst3("vst3_browse_synth") + ">484442726F77736553796E7400000001"));
    // 15 lines: 2 header lines, 3 program-list items and 2 files, 3 lines closing the presets and
    // holding the empty ARA list, compatibility at 10, the problems opening, 2 problems at 12 and
    // 13, and 1 close.
    ASSERT_EQ(15u, block.size()) << ::testing::PrintToString(block);
    EXPECT_EQ(">:  \"presetCount\":5,", block[0]);
    const std::string list = "\"kind\": \"program-list\", \"group\": \"Factory\", \"location\": \"Browse Synth\", ";
    // The number after the colon in loadKey rises by one for each program, in list order.
    EXPECT_EQ(kItem + "{\"name\": \"Warm Hall\", " + list + "\"loadKey\": \"7:0\", \"plugins\": []},", block[2]);
    EXPECT_EQ(kItem + "{\"name\": \"Bright Room\", " + list + "\"loadKey\": \"7:1\", \"plugins\": []},", block[3]);
    EXPECT_EQ(kItem + "{\"name\": \"Plate\", " + list + "\"loadKey\": \"7:2\", \"plugins\": []},", block[4]);
    const std::set<std::string> presetFiles = {
        kItem + "{\"name\": \"Init\", \"kind\": \"file\", \"group\": \"\", \"location\": \"" + files.Path(L"Init.vstpreset") +
            "\", \"loadKey\": \"\", \"plugins\": []},",
        kItem + "{\"name\": \"Lush\", \"kind\": \"file\", \"group\": \"Pads\", \"location\": \"" +
            files.Path(L"Pads\\Lush.vstpreset") + "\", \"loadKey\": \"\", \"plugins\": []},"};
    EXPECT_EQ(presetFiles, AsSet(block, 5, 7));
    EXPECT_EQ(">:  \"compatibility\": {\"source\": \"\", \"json\": \"\"},", block[10]);
    const std::set<std::string> problems = {
        kItem + "\"the preset file '" + files.Path(L"Cut.vstpreset") + "' is truncated (20 bytes)\",",
        kItem + "\"the preset file '" + files.Path(L"Nameless.vstpreset") + "' names no class\","};
    EXPECT_EQ(problems, AsSet(block, 12, 14)) << ::testing::PrintToString(block);
}

TEST(BrowseRequest, Vst3ModulesBringTheirAraFactoriesAndCompatibility) {
    // Without a class id the report has no presets, but the module's ARA factory and compatibility
    // text still appear.
    const std::vector<std::string> block = BrowseBlockOf(HandleHere(Vst3("vst3_browse_synth")));
    const std::vector<std::string> expected = {
        ">:  \"presetCount\":0,",
        ">:  \"presets\": [",
        ">:  ],",
        ">:  \"araFactories\": [",
        kItem + "{\"plugin\": \"Browse Synth\", \"factoryId\": \"org.heliodrum.test.arafactory\", \"name\": \"Browse "
                "Synth\", \"vendor\": \"Heliodrum Browse Tests\", \"version\": \"2.1.0\", \"url\": "
                "\"https:\\/\\/heliodrum.example\\/ara\", \"generations\": [3, 4]},",
        ">:  ],",
        ">:  \"compatibility\": {\"source\": \"IPluginCompatibility\", \"json\": \"[{\\\"New\\\": \\\"48444272 "
        "6F777365 53796E74 00000001\\\", \\\"Old\\\": []}, {\\\"New\\\": \\\"484442726F77736553796E7400000001\\\", "
        "\\\"Old\\\": [\\\"5653545072676D70726F6772616D7300\\\"]}]\"},",
        ">:  \"browseProblems\": [",
        ">:  ],"};
    EXPECT_EQ(expected, block);

    // a bundle with moduleinfo.json sends the file, whatever classes it has
    const std::vector<std::string> info = BrowseBlockOf(HandleHere(Vst3("vst3_module_info")));
    // 8 lines with no presets or factories, which puts compatibility at index 5.
    ASSERT_EQ(8u, info.size());
    // Only the start is compared; the file's text arrives with its newlines and slashes
    // JSON-escaped.
    const std::string start = ">:  \"compatibility\": {\"source\": \"moduleinfo.json\", \"json\": \"{\\n  \\/\\/ Agrees";
    EXPECT_EQ(start, info[5].substr(0, start.size()));
}

TEST(BrowseRequest, ClapModulesBringDiscoveredPresetsAndAraFactories) {
    const std::wstring module = TestPluginPath("preset_library");
    // Swaps the 4-character ".dll" for ".clap".
    const std::string path = heliodrum::ToUtf8(module.substr(0, module.size() - 4) + L".clap");
    const std::vector<std::string> block = BrowseBlockOf(HandleHere(path));
    // The provider's preset folder lies beside the module and is named after it plus " presets".
    std::string folder = heliodrum::ToUtf8(module.substr(0, module.find_last_of(L'\\'))) + "\\preset_library presets";
    std::string escaped;
    for (char c : folder) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string synth = "\"plugins\": [\"com.heliodrum.test.preset-synth\"]},";
    // 17 lines: 4 presets at 2 to 5, the factory at 8, compatibility at 10 and 4 problems at 12 to
    // 15.
    ASSERT_EQ(17u, block.size()) << ::testing::PrintToString(block);
    EXPECT_EQ(">:  \"presetCount\":4,", block[0]);
    const std::set<std::string> files = {
        kItem + "{\"name\": \"Soft Pad\", \"kind\": \"discovered\", \"group\": \"Library\", \"location\": \"" + escaped +
            "\\\\Pads\\\\Soft Pad.hdpreset\", \"loadKey\": \"\", " + synth,
        kItem + "{\"name\": \"Warm Keys\", \"kind\": \"discovered\", \"group\": \"Library\", \"location\": \"" +
            escaped + "\\\\Warm Keys.hdpreset\", \"loadKey\": \"\", " + synth};
    // The two files may come in any order, so they are compared as a set; the built-in presets
    // with load keys follow at fixed places.
    EXPECT_EQ(files, AsSet(block, 2, 4));
    EXPECT_EQ(kItem + "{\"name\": \"Built-in Bass\", \"kind\": \"discovered\", \"group\": \"Library\", \"location\": "
                      "\"\", \"loadKey\": \"bass\", " + synth,
              block[4]);
    EXPECT_EQ(kItem + "{\"name\": \"Built-in Lead\", \"kind\": \"discovered\", \"group\": \"Library\", \"location\": "
                      "\"\", \"loadKey\": \"lead\", " + synth,
              block[5]);
    EXPECT_EQ(kItem + "{\"plugin\": \"com.heliodrum.test.preset-synth\", \"factoryId\": "
                      "\"org.heliodrum.test.arafactory\", \"name\": \"Browse Synth\", \"vendor\": \"Heliodrum Browse "
                      "Tests\", \"version\": \"2.1.0\", \"url\": \"https:\\/\\/heliodrum.example\\/ara\", "
                      "\"generations\": [3, 4]},",
              block[8]);
    // One broken file gives two problems in this order: the error the provider reported, then the
    // failed read.
    const std::vector<std::string> problems = {
        kItem + "\"its preset provider 'Library' reported an error reading '" + escaped +
            "\\\\Broken.hdpreset': not a preset of ours (error 0)\",",
        kItem + "\"its preset provider 'Library' could not read '" + escaped + "\\\\Broken.hdpreset'\",",
        kItem + "\"its preset provider 'Missing' declares location 'Nowhere' at 'C:\\\\no such folder\\\\presets', "
                "which does not exist\",",
        kItem + "\"its preset provider 'Refuses' refused to start (init returned false)\","};
    EXPECT_EQ(problems, std::vector<std::string>(block.begin() + 12, block.begin() + 16));
}

TEST(BrowseRequest, AProviderThatCrashesEndsTheServerAsAnyCrashDoes) {
    CScratchFolder dumps;
    // The scratch folder is handed to the server as the place for its dumps.
    CServerSession server(dumps.Path());
    const std::wstring module = TestPluginPath("preset_provider_crashes");
    server.Send(heliodrum::ToUtf8(module.substr(0, module.size() - 4) + L".clap") + "\n");
    std::vector<std::string> answer;
    // The crash closes the answer pipe before a report is written.
    EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer));
    // The server ends with exit code 9, the same code the CLAP check tests expect when a plug-in
    // crashes.
    EXPECT_EQ(9u, server.WaitForEnd());
}

}  // namespace
}  // namespace heliodrum_test
