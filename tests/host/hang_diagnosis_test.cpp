// A hung server looked at before it is ended: a plug-in that waits in a
// message box, one that sleeps in its entry point. Needs the test session's X
// display: without one the message box returns at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "badge/badge_window.h"
#include "badge/gdiplus_api.h"
#include "host/files_and_texts/file_text.h"
#include "host/servers/hang_diagnosis.h"
#include "tests/host/started_server.h"

namespace heliodrum_test {
namespace {

const char kDialogTitle[] = "Dialog Test Licence";
const char kDialogMessage[] = "Enter your serial number to unlock Dialog Test.";

std::string FileStart(const std::string& path, size_t count) {
    std::string bytes;
    unsigned long error = 0;
    if (!heliodrum::ReadFileText(heliodrum::FromUtf8(path), bytes, error)) return "";
    return bytes.substr(0, count);
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

struct SClassSearch {
    DWORD processId;
    const wchar_t* className;
    bool found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM data) {
    auto* wanted = reinterpret_cast<SClassSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (owner == wanted->processId && IsWindowVisible(window) && wcscmp(name, wanted->className) == 0)
        wanted->found = true;
    return TRUE;
}

bool HasWindowOfClass(DWORD processId, const wchar_t* className) {
    SClassSearch search{processId, className, false};
    EnumWindows(&MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits until the process shows a window of the class: a 32-bit server under
// qemu takes seconds to get there.
bool WaitForWindowOfClass(DWORD processId, const wchar_t* className) {
    for (DWORD waited = 0; waited < kServerWaitMs; waited += 200) {
        if (HasWindowOfClass(processId, className)) return true;
        Sleep(200);
    }
    return false;
}

// How many pixels of the picture's top rows (where the title bar is) are not
// black; -1 when the picture cannot be read.
int LitPixelsOnTop(const std::string& path, UINT rows) {
    namespace gdip = Gdiplus::DllExports;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return -1;
    int lit = -1;
    Gdiplus::GpBitmap* picture = nullptr;
    if (gdip::GdipCreateBitmapFromFile(heliodrum::FromUtf8(path).c_str(), &picture) == Gdiplus::Ok) {
        UINT width = 0;
        gdip::GdipGetImageWidth(picture, &width);
        lit = 0;
        for (UINT y = 0; y < rows; ++y) {
            for (UINT x = 0; x < width; ++x) {
                Gdiplus::ARGB colour = 0;
                gdip::GdipBitmapGetPixel(picture, static_cast<INT>(x), static_cast<INT>(y), &colour);
                if ((colour & 0xFFFFFF) != 0) ++lit;
            }
        }
        gdip::GdipDisposeImage(picture);
    }
    Gdiplus::GdiplusShutdown(token);
    return lit;
}

void ExpectHangDump(const heliodrum::SHangDiagnosis& seen, const std::wstring& folder, const std::wstring& prefix) {
    EXPECT_EQ(heliodrum::ToUtf8(folder + L"\\" + prefix + L"-hang.mdmp"), seen.dumpPath) << seen.dumpProblem;
    EXPECT_EQ("MDMP", FileStart(seen.dumpPath, 4));
}

TEST(HangDiagnosis, AMessageBoxIsReadPicturedAndPlaced) {
    CScratchFolder folder;
    auto server = StartWithRequest("entry_shows_dialog", L"");
    ASSERT_TRUE(server);
    ASSERT_TRUE(WaitForWindowOfClass(server->ProcessId(), L"#32770")) << "no message box appeared";
    Sleep(1000);  // the X server maps and paints it a moment later

    const heliodrum::SHangDiagnosis seen =
        heliodrum::DiagnoseHungServer(server->ProcessId(), server->ProcessHandle(), folder.Path(), L"w1");
    server->Retire();

    ASSERT_EQ(1u, seen.windows.size()) << "the badge is the server's own and is left out";
    const heliodrum::SWindowSeen& box = seen.windows[0];
    EXPECT_EQ(kDialogTitle, box.title);
    EXPECT_EQ("#32770", box.className);
    EXPECT_EQ(kDialogMessage, box.message);
    EXPECT_NE(box.texts.end(), std::find(box.texts.begin(), box.texts.end(), kDialogMessage));
    EXPECT_NE(box.texts.end(), std::find(box.texts.begin(), box.texts.end(), "OK")) << "its button";

    EXPECT_EQ(heliodrum::ToUtf8(folder.Path() + L"\\w1-window-1.png"), box.picturePath) << box.pictureProblem;
    const std::string png = FileStart(box.picturePath, 24);
    ASSERT_EQ(24u, png.size());
    EXPECT_EQ(0, png.compare(0, 8, "\x89PNG\r\n\x1A\n", 8));
    EXPECT_GE(BigEndian32(png, 16), 150u) << "width of a message box";
    EXPECT_GE(BigEndian32(png, 20), 80u) << "height of a message box";
    // a bare X server draws no title bar: the picture gets one drawn instead
    EXPECT_GT(LitPixelsOnTop(box.picturePath, 16), static_cast<int>(BigEndian32(png, 16)) * 8);
    // kept in the build tree for a person to look at
    CopyFileW(heliodrum::FromUtf8(box.picturePath).c_str(),
              (heliodrum::ExecutableFolder() + L"hang-dialog.png").c_str(), FALSE);

    ExpectHangDump(seen, folder.Path(), L"w1");
    EXPECT_EQ(0u, seen.waitingIn.find("entry_shows_dialog.dll+0x")) << seen.waitingIn;
    EXPECT_EQ(std::string("the plug-in shows a dialog \"") + kDialogTitle + "\" \xE2\x80\x94 \"" + kDialogMessage +
                  "\" (the server waits in " + seen.waitingIn + ")",
              seen.text);
    std::printf("dialog (%s): %s\n", BuildArch().c_str(), seen.text.c_str());
}

TEST(HangDiagnosis, AHangWithoutAWindowIsPlacedByItsDump) {
    CScratchFolder folder;
    auto server = StartWithRequest("entry_hangs", L"");
    ASSERT_TRUE(server);
    std::vector<std::string> lines;
    ASSERT_TRUE(WaitForLine(*server, "info:Calling entry point...", lines));
    ASSERT_TRUE(WaitForWindowOfClass(server->ProcessId(), kBadgeClassName)) << "the badge shows while it works";
    Sleep(500);  // into the plug-in's Sleep

    const heliodrum::SHangDiagnosis seen =
        heliodrum::DiagnoseHungServer(server->ProcessId(), server->ProcessHandle(), folder.Path(), L"w2");
    server->Retire();

    EXPECT_TRUE(seen.windows.empty()) << seen.windows.front().className;
    ExpectHangDump(seen, folder.Path(), L"w2");
    EXPECT_EQ(0u, seen.waitingIn.find("entry_hangs.dll+0x")) << seen.waitingIn << " / " << seen.text;
    EXPECT_EQ("the server waits in " + seen.waitingIn, seen.text);
    std::printf("sleep (%s): %s\n", BuildArch().c_str(), seen.text.c_str());
}

// The scanner runs as x64 and ends hung x86 servers too. Under Wine the x64
// dbghelp keeps another range than the 32-bit thread's stack in such a dump,
// so the stack is read from the running server.
TEST(HangDiagnosis, AnX64ScannerPlacesTheHangOfAnX86Server) {
    if (BuildArch() != "x64") GTEST_SKIP() << "an x86 scanner starts x86 servers only";
    // the x86 tree lies next to this one: <build root>\x86\bin
    std::wstring bin = heliodrum::ExecutableFolder();  // ...\x64\bin\ with its last backslash
    bin = bin.substr(0, bin.find_last_of(L'\\', bin.size() - 2));
    bin = bin.substr(0, bin.find_last_of(L'\\')) + L"\\x86\\bin\\";
    const std::wstring executable = bin + L"ScanServer-x86.exe", plugin = bin + L"plugins\\entry_hangs.dll";
    if (GetFileAttributesW(executable.c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesW(plugin.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the x86 tree is not built: " << heliodrum::ToUtf8(executable);

    CScratchFolder folder;
    auto server = StartWithRequest(executable, plugin, L"");
    ASSERT_TRUE(server);
    std::vector<std::string> lines;
    ASSERT_TRUE(WaitForLine(*server, "info:Calling entry point...", lines));
    Sleep(1000);  // into the plug-in's Sleep, under qemu

    const heliodrum::SHangDiagnosis seen =
        heliodrum::DiagnoseHungServer(server->ProcessId(), server->ProcessHandle(), folder.Path(), L"w3");
    server->Retire();

    EXPECT_TRUE(seen.windows.empty());
    ExpectHangDump(seen, folder.Path(), L"w3");
    EXPECT_EQ(0u, seen.waitingIn.find("entry_hangs.dll+0x")) << seen.waitingIn << " / " << seen.text;
    std::printf("sleep (x86 server, x64 scanner): %s\n", seen.text.c_str());
}

TEST(HangDiagnosis, TheSentenceNamesWhatAPersonWouldSee) {
    heliodrum::SWindowSeen dialog;
    dialog.title = "Licence";
    dialog.className = "#32770";
    dialog.message = "Enter your serial number.";
    heliodrum::SWindowSeen plain;
    plain.className = "PlugEditor";
    const struct {
        std::vector<heliodrum::SWindowSeen> windows;
        const char* waitingIn;
        const char* text;
    } cases[] = {
        {{dialog}, "", "the plug-in shows a dialog \"Licence\" \xE2\x80\x94 \"Enter your serial number.\""},
        {{dialog, plain}, "plug.dll+0x1234",
         "the plug-in shows a dialog \"Licence\" \xE2\x80\x94 \"Enter your serial number.\" and a window without a "
         "title (the server waits in plug.dll+0x1234)"},
        {{}, "plug.dll+0x1234", "the server waits in plug.dll+0x1234"},
        {{}, "", "the server shows no window and where it waits is unknown: no dump"},
    };
    for (const auto& test : cases) EXPECT_EQ(test.text, heliodrum::HangText(test.windows, test.waitingIn, "no dump"));
}

}  // namespace
}  // namespace heliodrum_test
