// Windows paths shown as the Linux paths they are under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/discovery/display_path.h"

namespace heliodrum_test {
namespace {

using heliodrum::LinuxPathForDisplay;
using heliodrum::SWinePathMap;
using heliodrum::WinePathMapFromText;

TEST(DisplayPath, DrivesBecomeTheirLinuxFoldersAndAnythingElseStays) {
    const SWinePathMap map = WinePathMapFromText("c:=/home/u/.wine/drive_c;z:=/;E:=/media/cd//");
    const struct {
        const char* windows;
        const char* linuxPath;
    } cases[] = {
        {"C:\\Program Files\\VST3\\x.vst3", "/home/u/.wine/drive_c/Program Files/VST3/x.vst3"},
        {"Z:\\home\\u\\x.dll", "/home/u/x.dll"},
        {"z:\\", "/"},
        {"Z:", "/"},
        {"c:\\", "/home/u/.wine/drive_c"},
        {"C:/mixed\\separators/x.clap", "/home/u/.wine/drive_c/mixed/separators/x.clap"},
        {"e:\\Plug-ins\\é.dll", "/media/cd/Plug-ins/é.dll"},
        {"\\\\?\\C:\\long\\x.dll", "/home/u/.wine/drive_c/long/x.dll"},
        // a drive the map does not know, a path relative to a drive's current
        // folder or to the working folder, a network path, nothing at all
        {"D:\\x.dll", "D:\\x.dll"},
        {"C:x.dll", "C:x.dll"},
        {"plugins\\x.dll", "plugins\\x.dll"},
        {"\\\\server\\share\\x.dll", "\\\\server\\share\\x.dll"},
        {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share"},
        {"/already/linux", "/already/linux"},
        {"", ""},
    };
    for (const auto& test : cases) EXPECT_EQ(test.linuxPath, LinuxPathForDisplay(test.windows, map)) << test.windows;
}

TEST(DisplayPath, TheDriveTextKeepsTheFirstWordOfEachLetterAndPassesOverTheRest) {
    const SWinePathMap map = WinePathMapFromText(";c:=/a/;;bad;x=/no;d:=relative;C:=/second;f:=;q:/x;G:=/g:=/h");
    ASSERT_EQ(2u, map.drives.size());
    EXPECT_EQ('c', map.drives[0].letter);
    EXPECT_EQ("/a", map.drives[0].folder);
    EXPECT_EQ('g', map.drives[1].letter);
    EXPECT_EQ("/g:=/h", map.drives[1].folder);
    EXPECT_TRUE(WinePathMapFromText("").drives.empty());
}

TEST(DisplayPath, TheMapComesFromTheEnvironmentTheScanScriptSets) {
    SetEnvironmentVariableW(heliodrum::kLinuxDrivesVariable, L"z:=/;c:=/home/ü/.wine/drive_c");
    const SWinePathMap map = heliodrum::WinePathMapFromEnvironment();
    SetEnvironmentVariableW(heliodrum::kLinuxDrivesVariable, nullptr);
    EXPECT_EQ("/home/ü/.wine/drive_c/x.dll", LinuxPathForDisplay("C:\\x.dll", map));
    EXPECT_EQ("/tmp/x.dll", LinuxPathForDisplay("Z:\\tmp\\x.dll", map));
    EXPECT_TRUE(heliodrum::WinePathMapFromEnvironment().drives.empty());
}

}  // namespace
}  // namespace heliodrum_test
