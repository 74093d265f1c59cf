// The places plug-ins are installed to, from what the platform says; the
// identity that tells a file reached by two paths from two files; and the
// options that ask for the places.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "host/discovery/standard_locations.h"
#include "host/scanner/scan_locations.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::ERegistryRoot;
using heliodrum::ERegistryView;
using heliodrum::SLocationSources;
using heliodrum::SPluginLocation;

// One entry the place list must hold, compared field by field and in order; origin is the exact
// text, and a folder named by several sources has them joined with "; " in the order they were
// met.
struct SExpectedPlace {
    const wchar_t* folder;
    const char* format;
    const char* origin;
};

// Origin texts for a place that one registry value names alone; the other origins are written out
// in full where they are joined.
const char kHklm32[] = "registry HKLM\\Software\\VST VSTPluginsPath (32-bit view)";
const char kHkcu64[] = "registry HKCU\\Software\\VST VSTPluginsPath (64-bit view)";

// A 64-bit Windows as a 64-bit process sees it.
SLocationSources Windows64() {
    // The x86 and 64-bit variables differ and the plain ones equal the 64-bit ones; there is no
    // registry value and no CLAP_PATH, so a case adds those it needs.
    SLocationSources sources;
    sources.programFiles64 = L"C:\\Program Files";
    sources.programFiles32 = L"C:\\Program Files (x86)";
    sources.programFiles = L"C:\\Program Files";
    sources.commonFiles64 = L"C:\\Program Files\\Common Files";
    sources.commonFiles32 = L"C:\\Program Files (x86)\\Common Files";
    sources.commonFiles = L"C:\\Program Files\\Common Files";
    sources.localAppData = L"C:\\Users\\u\\AppData\\Local";
    return sources;
}

// name only labels failures; places lists the result in exactly the order StandardLocations must
// return it.
struct SSourcesCase {
    const char* name;
    SLocationSources sources;
    std::vector<SExpectedPlace> places;
};

// The order the cases expect: registry places first, then each Program Files and Common Files rule
// for vst2, then vst3, then clap with CLAP_PATH's own folders last; a folder named again only
// gains an origin and keeps its first position and spelling.
std::vector<SSourcesCase> SourcesCases() {
    std::vector<SSourcesCase> cases;

    // Registry values in both views: HKLM's 64-bit one names a folder the
    // Program Files rule names too (one place, both origins); HKCU is not
    // redirected, so both its views hold the same value, written with '/'
    // and a trailing separator. CLAP_PATH has empty and blank parts, a
    // folder named twice and one the Common Files rule names.
    SSourcesCase full{"64-bit Windows, every source", Windows64(), {}};
    // HKCU's "D:/Audio/VST/" comes out as D:\Audio\VST, and its 32-bit "d:\audio\vst" folds into
    // that place rather than adding one, so folders match with slashes turned, trailing separators
    // dropped and case ignored.
    full.sources.registry = {
        {ERegistryRoot::kLocalMachine, ERegistryView::k64Bit, L"C:\\Program Files\\VSTPlugins"},
        {ERegistryRoot::kLocalMachine, ERegistryView::k32Bit, L"C:\\Program Files (x86)\\Vst\\"},
        {ERegistryRoot::kCurrentUser, ERegistryView::k64Bit, L"D:/Audio/VST/"},
        {ERegistryRoot::kCurrentUser, ERegistryView::k32Bit, L"d:\\audio\\vst"},
    };
    // Of the six parts, the empty and blank ones name nothing, the second D:\Clap repeats the
    // first, and the Common Files one only adds CLAP_PATH to the place that rule already made.
    full.sources.clapPath = L";D:\\Clap;;  ;c:\\program files\\common files\\clap\\;D:\\Clap";
    full.places = {
        {L"C:\\Program Files\\VSTPlugins", "vst2", "registry HKLM\\Software\\VST VSTPluginsPath (64-bit view); Program Files"},
        {L"C:\\Program Files (x86)\\Vst", "vst2", kHklm32},
        {L"D:\\Audio\\VST", "vst2", "registry HKCU\\Software\\VST VSTPluginsPath (64-bit view); "
                                    "registry HKCU\\Software\\VST VSTPluginsPath (32-bit view)"},
        {L"C:\\Program Files\\Steinberg\\VSTPlugins", "vst2", "Program Files"},
        {L"C:\\Program Files\\Common Files\\VST2", "vst2", "Common Files"},
        {L"C:\\Program Files\\Common Files\\Steinberg\\VST2", "vst2", "Common Files"},
        {L"C:\\Program Files (x86)\\VSTPlugins", "vst2", "Program Files (x86)"},
        {L"C:\\Program Files (x86)\\Steinberg\\VSTPlugins", "vst2", "Program Files (x86)"},
        {L"C:\\Program Files (x86)\\Common Files\\VST2", "vst2", "Common Files (x86)"},
        {L"C:\\Program Files (x86)\\Common Files\\Steinberg\\VST2", "vst2", "Common Files (x86)"},
        {L"C:\\Program Files\\Common Files\\VST3", "vst3", "Common Files"},
        {L"C:\\Program Files (x86)\\Common Files\\VST3", "vst3", "Common Files (x86)"},
        {L"C:\\Users\\u\\AppData\\Local\\Programs\\Common\\VST3", "vst3", "LOCALAPPDATA"},
        {L"C:\\Program Files\\Common Files\\CLAP", "clap", "Common Files; CLAP_PATH"},
        {L"C:\\Program Files (x86)\\Common Files\\CLAP", "clap", "Common Files (x86)"},
        {L"C:\\Users\\u\\AppData\\Local\\Programs\\Common\\CLAP", "clap", "LOCALAPPDATA"},
        {L"D:\\Clap", "clap", "CLAP_PATH"},
    };
    // Copied into the list, so later edits to full would not reach it.
    cases.push_back(full);

    // A 64-bit process without ProgramW6432 and the Common Files variables:
    // ProgramFiles stands in, Common Files is found under each Program Files;
    // one registry value, in the 32-bit view only; no LOCALAPPDATA.
    SSourcesCase sparse{"missing variables and values", {}, {}};
    // With no 64-bit and no Common Files variables, the plain ProgramFiles gives the "Program
    // Files" places and each Common Files folder is built under its Program Files folder; the
    // 32-bit registry value equals the x86 VSTPlugins rule, so that place comes first with both
    // origins.
    sparse.sources.programFiles = L"E:\\Apps";
    sparse.sources.programFiles32 = L"E:\\Apps32";
    sparse.sources.registry = {{ERegistryRoot::kLocalMachine, ERegistryView::k32Bit, L"E:\\Apps32\\VSTPlugins"}};
    sparse.places = {
        {L"E:\\Apps32\\VSTPlugins", "vst2", "registry HKLM\\Software\\VST VSTPluginsPath (32-bit view); Program Files (x86)"},
        {L"E:\\Apps\\VSTPlugins", "vst2", "Program Files"},
        {L"E:\\Apps\\Steinberg\\VSTPlugins", "vst2", "Program Files"},
        {L"E:\\Apps\\Common Files\\VST2", "vst2", "Common Files"},
        {L"E:\\Apps\\Common Files\\Steinberg\\VST2", "vst2", "Common Files"},
        {L"E:\\Apps32\\Steinberg\\VSTPlugins", "vst2", "Program Files (x86)"},
        {L"E:\\Apps32\\Common Files\\VST2", "vst2", "Common Files (x86)"},
        {L"E:\\Apps32\\Common Files\\Steinberg\\VST2", "vst2", "Common Files (x86)"},
        {L"E:\\Apps\\Common Files\\VST3", "vst3", "Common Files"},
        {L"E:\\Apps32\\Common Files\\VST3", "vst3", "Common Files (x86)"},
        {L"E:\\Apps\\Common Files\\CLAP", "clap", "Common Files"},
        {L"E:\\Apps32\\Common Files\\CLAP", "clap", "Common Files (x86)"},
    };
    cases.push_back(sparse);

    // 32-bit Windows: one Program Files, no x86 twins; an empty registry
    // value names nothing; CLAP_PATH of separators only names nothing.
    SSourcesCase windows32{"32-bit Windows", {}, {}};
    // No x86 variables, so no "(x86)" places; the blank registry value and the CLAP_PATH of
    // separators add nothing.
    windows32.sources.programFiles = L"C:\\Program Files";
    windows32.sources.commonFiles = L"C:\\Program Files\\Common Files";
    windows32.sources.localAppData = L"C:\\Users\\u\\AppData\\Local";
    windows32.sources.registry = {{ERegistryRoot::kCurrentUser, ERegistryView::k64Bit, L"  "}};
    windows32.sources.clapPath = L";;";
    windows32.places = {
        {L"C:\\Program Files\\VSTPlugins", "vst2", "Program Files"},
        {L"C:\\Program Files\\Steinberg\\VSTPlugins", "vst2", "Program Files"},
        {L"C:\\Program Files\\Common Files\\VST2", "vst2", "Common Files"},
        {L"C:\\Program Files\\Common Files\\Steinberg\\VST2", "vst2", "Common Files"},
        {L"C:\\Program Files\\Common Files\\VST3", "vst3", "Common Files"},
        {L"C:\\Users\\u\\AppData\\Local\\Programs\\Common\\VST3", "vst3", "LOCALAPPDATA"},
        {L"C:\\Program Files\\Common Files\\CLAP", "clap", "Common Files"},
        {L"C:\\Users\\u\\AppData\\Local\\Programs\\Common\\CLAP", "clap", "LOCALAPPDATA"},
    };
    cases.push_back(windows32);

    // A folder CLAP_PATH names that is also a VST 2 place stays one place per
    // format: the list names formats, the scan walks the folder once.
    SSourcesCase shared{"one folder for two formats", {}, {}};
    // The quotes around the registry value are removed, so it meets CLAP_PATH's folder; the two
    // stay separate places because their formats differ.
    shared.sources.registry = {{ERegistryRoot::kCurrentUser, ERegistryView::k64Bit, L"\"F:\\Plugins\""}};
    shared.sources.clapPath = L"F:\\Plugins";
    shared.places = {{L"F:\\Plugins", "vst2", kHkcu64}, {L"F:\\Plugins", "clap", "CLAP_PATH"}};
    cases.push_back(shared);

    // No source at all gives an empty list.
    cases.push_back({"nothing known", {}, {}});
    return cases;
}

// ASSERT_EQ on the count leaves the whole test, so a wrong count in one case keeps the cases after
// it from running.
TEST(StandardLocations, EveryPlaceTheSourcesNameOncePerFormatWithItsOrigins) {
    for (const SSourcesCase& test : SourcesCases()) {
        const std::vector<SPluginLocation> places = heliodrum::StandardLocations(test.sources);
        ASSERT_EQ(test.places.size(), places.size()) << test.name;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(test.places[i].folder, places[i].folder) << test.name << " #" << i;
            EXPECT_EQ(test.places[i].format, places[i].format) << test.name << " #" << i;
            EXPECT_EQ(test.places[i].origin, places[i].origin) << test.name << " #" << i;
        }
    }
}

// This process's own sources: Wine and Windows set the Program Files
// variables; the registry views are read whether or not values are there.
TEST(StandardLocations, ReadsThisProcessesSources) {
    // Set just before the read and removed after it (a null value deletes the variable), so no
    // other test sees it.
    SetEnvironmentVariableW(L"CLAP_PATH", L"Q:\\one;Q:\\two");
    const SLocationSources sources = heliodrum::ReadLocationSources();
    SetEnvironmentVariableW(L"CLAP_PATH", nullptr);
    EXPECT_EQ(L"Q:\\one;Q:\\two", sources.clapPath);
    EXPECT_FALSE(sources.programFiles.empty());
    EXPECT_FALSE(sources.commonFiles.empty());
    EXPECT_FALSE(sources.localAppData.empty());
    // Only a 64-bit process has distinct 64-bit and x86 Program Files; comparing case-folded keeps
    // a difference in case alone from passing.
    if (sizeof(void*) == 8) {
        EXPECT_FALSE(sources.programFiles64.empty());
        EXPECT_FALSE(sources.programFiles32.empty());
        EXPECT_NE(heliodrum::FoldCase(sources.programFiles64), heliodrum::FoldCase(sources.programFiles32));
    }
    // the place list made of them holds the three formats
    const std::vector<SPluginLocation> places = heliodrum::StandardLocations(sources);
    // Each format needs at least one place, which holds as long as the Program Files and Common
    // Files variables are set.
    for (const char* format : {"vst2", "vst3", "clap"}) {
        size_t count = 0;
        for (const SPluginLocation& place : places) count += place.format == format;
        EXPECT_GT(count, 0u) << format;
    }
}

// Writes in binary so the bytes are kept exactly; there is no error check, and a file not written
// shows up as a failed identity later.
void Write(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(heliodrum::ToUtf8(path), std::ios::binary);
    out << bytes;
}

// Changes ASCII letters only, enough to show that a path's case does not change its identity.
std::wstring UpperCase(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// The identity is the file's, not its content's: a hard link shares it, a copy with the same bytes
// does not, and a path that names nothing gives an empty identity.
TEST(FileIdentity, OneFileByTwoPathsIsOneIdentityTwoFilesAreTwo) {
    CScratchFolder scratch(L"Identity");
    const std::wstring root = scratch.Path();
    const std::wstring file = root + L"\\module.dll", link = root + L"\\hard link.dll", other = root + L"\\other.dll";
    Write(file, "same bytes");
    Write(other, "same bytes");
    // Hard links need a file system that has them; the error code is reported if it does not.
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), file.c_str(), nullptr)) << GetLastError();
    CreateDirectoryW((root + L"\\Folder").c_str(), nullptr);

    const std::wstring identity = heliodrum::FileIdentity(file);
    ASSERT_FALSE(identity.empty());
    EXPECT_EQ(identity, heliodrum::FileIdentity(link));
    EXPECT_EQ(identity, heliodrum::FileIdentity(UpperCase(file)));
    EXPECT_NE(identity, heliodrum::FileIdentity(other));

    const std::wstring folder = heliodrum::FileIdentity(root + L"\\Folder");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, heliodrum::FileIdentity(UpperCase(root) + L"\\FOLDER"));
    // The ".." step and the trailing separator must resolve to the same folder.
    EXPECT_EQ(folder, heliodrum::FileIdentity(root + L"\\Folder\\..\\Folder\\"));
    EXPECT_NE(folder, heliodrum::FileIdentity(root));
    EXPECT_NE(folder, identity);
    EXPECT_EQ(L"", heliodrum::FileIdentity(root + L"\\missing.dll"));
}

// DropRepeatedModules edits the list in place and returns one note for each module it leaves out.
TEST(FileIdentity, ModulesReachedTwiceStayOnceByTheirFirstPath) {
    CScratchFolder scratch;
    const std::wstring root = scratch.Path();
    Write(root + L"\\a.dll", "one");
    Write(root + L"\\c.dll", "two");
    ASSERT_TRUE(CreateHardLinkW((root + L"\\b.dll").c_str(), (root + L"\\a.dll").c_str(), nullptr));
    // binary is set only for a bundle; its identity is taken from that file while path is what
    // stays in the list.
    auto module = [&](const wchar_t* leaf, const wchar_t* binary) {
        heliodrum::SModuleFile file;
        file.path = root + leaf;
        if (binary) file.binary = root + binary;
        return file;
    };
    // a bundle's module is known by its binary; modules that cannot be
    // opened all stay, whatever their name
    std::vector<heliodrum::SModuleFile> modules = {
        module(L"\\a.dll", nullptr),       module(L"\\b.dll", nullptr),     module(L"\\c.dll", nullptr),
        module(L"\\gone.dll", nullptr),    module(L"\\gone.dll", nullptr),  module(L"\\x.vst3", L"\\b.dll"),
        module(L"\\y.vst3", L"\\c.dll"),   module(L"\\C.DLL", nullptr),
    };
    // Dropped: b.dll (a.dll's file), x.vst3 (its binary is b.dll, so a.dll again), y.vst3 (c.dll)
    // and C.DLL (c.dll by another case), four in all; both gone.dll stay, having no identity to
    // compare.
    const std::vector<std::string> notes = heliodrum::DropRepeatedModules(modules);
    std::vector<std::wstring> kept;
    // Cuts off the scratch root so the expectation does not depend on where the folder was made.
    for (const auto& file : modules) kept.push_back(file.path.substr(root.size()));
    EXPECT_EQ((std::vector<std::wstring>{L"\\a.dll", L"\\c.dll", L"\\gone.dll", L"\\gone.dll"}), kept);
    ASSERT_EQ(4u, notes.size());
    EXPECT_EQ("left out " + heliodrum::ToUtf8(root) + "\\b.dll: the same file as " + heliodrum::ToUtf8(root) +
                  "\\a.dll",
              notes[0]);
}

// CheckLocations fills exists and sameAs in place; FoldersToScan then walks each existing folder
// once.
TEST(StandardLocations, CheckingFindsThePlacesThatExistAndOneFolderByTwoNames) {
    CScratchFolder scratch;
    const std::wstring root = scratch.Path();
    CreateDirectoryW((root + L"\\VST2").c_str(), nullptr);
    CreateDirectoryW((root + L"\\CLAP").c_str(), nullptr);
    Write(root + L"\\file", "not a folder");
    auto place = [](const std::wstring& folder, const char* format) {
        SPluginLocation location;
        location.folder = folder;
        location.format = format;
        return location;
    };
    // A file, a missing path and a relative path all count as not existing.
    std::vector<SPluginLocation> places = {
        place(root + L"\\VST2", "vst2"),
        place(root + L"\\missing", "vst2"),
        place(root + L"\\file", "vst2"),
        place(L"VST2", "vst2"),  // relative: never looked for where the scanner runs
        place(root + L"\\CLAP\\..\\VST2", "vst2"),
        place(root + L"\\CLAP", "clap"),
        place(root + L"\\vst2", "clap"),  // the first place's folder for another format
    };
    heliodrum::CheckLocations(places);
    // Index 4 reaches the first place's folder through "..", so it exists and sameAs names that
    // first place's folder as written.
    const bool exists[] = {true, false, false, false, true, true, true};
    for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(exists[i], places[i].exists) << i;
    EXPECT_EQ(root + L"\\VST2", places[4].sameAs);
    // Index 6 is the same folder for another format, yet it is not marked; FoldersToScan still
    // lists root\VST2 only once.
    for (size_t i : {0u, 5u, 6u}) EXPECT_EQ(L"", places[i].sameAs) << i;
    EXPECT_EQ((std::vector<std::wstring>{root + L"\\VST2", root + L"\\CLAP"}), heliodrum::FoldersToScan(places));
}

// The state word is "scanned" for an existing place, "repeat" when sameAs is set and "missing"
// when it does not exist; only the first place counts as a folder to scan.
TEST(StandardLocations, TheListForAPersonNamesStateLinuxPathAndOrigin) {
    std::vector<SPluginLocation> places(3);
    // Fields in order: folder, format, origin, exists, sameAs.
    places[0] = {L"C:\\Program Files\\Common Files\\VST3", "vst3", "Common Files", true, L""};
    places[1] = {L"D:\\Link", "clap", "CLAP_PATH", true, L"C:\\Program Files\\Common Files\\VST3"};
    places[2] = {L"C:\\Program Files\\VSTPlugins", "vst2", "registry HKLM\\Software\\VST VSTPluginsPath (64-bit view); Program Files", false, L""};
    // Only drive c is mapped, so the C: places get a Linux path line with '/' separators, while
    // the D: place gets none.
    const heliodrum::SWinePathMap map = heliodrum::WinePathMapFromText("c:=/home/u/.wine/drive_c");
    EXPECT_EQ("3 plug-in location(s), 1 folder(s) to scan:\n"
              "  vst3  scanned  C:\\Program Files\\Common Files\\VST3\n"
              "                 /home/u/.wine/drive_c/Program Files/Common Files/VST3\n"
              "                 from Common Files\n"
              "  clap  repeat   D:\\Link\n"
              "                 the same folder as C:\\Program Files\\Common Files\\VST3\n"
              "                 from CLAP_PATH\n"
              "  vst2  missing  C:\\Program Files\\VSTPlugins\n"
              "                 /home/u/.wine/drive_c/Program Files/VSTPlugins\n"
              "                 from registry HKLM\\Software\\VST VSTPluginsPath (64-bit view); Program Files\n",
              heliodrum::LocationsText(places, map));
}

// --list-locations does not ask for the standard locations; --wine-prefix does, but only when no
// folder is named; --standard-locations keeps them alongside a named folder.
TEST(ScanOptions, LocationOptions) {
    struct SCase {
        std::vector<std::wstring> arguments;
        bool standard;
        bool list;
        const wchar_t* prefix;
        size_t folders;
    };
    const SCase cases[] = {
        {{L"--standard-locations"}, true, false, L"", 0},
        {{L"--list-locations"}, false, true, L"", 0},
        {{L"--list-locations", L"D:\\a"}, false, true, L"", 1},
        // the prefix asks for the standard locations only when no folder is named
        {{L"--wine-prefix", L"/home/u/.wine"}, true, false, L"/home/u/.wine", 0},
        {{L"--wine-prefix", L"/p", L"D:\\a"}, false, false, L"/p", 1},
        {{L"--standard-locations", L"D:\\a"}, true, false, L"", 1},
    };
    for (const SCase& test : cases) {
        heliodrum::SScanOptions options;
        std::string problem;
        ASSERT_TRUE(heliodrum::ParseScanOptions(test.arguments, options, problem)) << problem;
        EXPECT_EQ(test.standard, options.standardLocations) << heliodrum::ToUtf8(test.arguments[0]);
        EXPECT_EQ(test.list, options.listLocations) << heliodrum::ToUtf8(test.arguments[0]);
        EXPECT_EQ(test.prefix, options.winePrefix);
        EXPECT_EQ(test.folders, options.folders.size());
    }
    heliodrum::SScanOptions options;
    std::string problem;
    // A --wine-prefix without its value and an unknown option both fail; options is reused since
    // only the result is checked.
    EXPECT_FALSE(heliodrum::ParseScanOptions({L"--wine-prefix"}, options, problem));
    EXPECT_FALSE(heliodrum::ParseScanOptions({L"--rescan"}, options, problem));
}

// With only CLAP_PATH set, the standard list is that one existing folder.
TEST(ScanOptions, NamedFoldersReplaceTheStandardLocations) {
    CScratchFolder scratch;
    SLocationSources sources;
    sources.clapPath = scratch.Path();
    heliodrum::SScanOptions options;
    options.standardLocations = true;
    const std::vector<SPluginLocation> standard = heliodrum::ScanLocations(options, sources);
    ASSERT_EQ(1u, standard.size());
    EXPECT_EQ("CLAP_PATH", standard[0].origin);
    EXPECT_TRUE(standard[0].exists);

    // Named folders replace the standard list: the trailing separator is dropped, the origin is
    // "command line", the format is left empty and a missing folder is kept but marked.
    options.folders = {scratch.Path() + L"\\", scratch.Path() + L"\\missing"};
    const std::vector<SPluginLocation> named = heliodrum::ScanLocations(options, sources);
    ASSERT_EQ(2u, named.size());
    EXPECT_EQ(scratch.Path(), named[0].folder);
    EXPECT_EQ("command line", named[0].origin);
    EXPECT_EQ("", named[0].format);
    EXPECT_TRUE(named[0].exists);
    EXPECT_FALSE(named[1].exists);
    // and scanning them leaves the folders as named
    EXPECT_EQ("", heliodrum::UseStandardLocations(options));
    EXPECT_EQ(2u, options.folders.size());
}

}  // namespace
}  // namespace heliodrum_test
