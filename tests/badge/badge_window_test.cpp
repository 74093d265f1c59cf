/*
 * Tests the badge window that CreateBadgeWindow makes for an owner window: where it stands on the
 * owner's monitor, its styles and class, the one layered update that puts its picture on screen,
 * its hit testing, the owner chosen when none is given, its destruction, and a module that holds
 * no picture. Before each test the fixture clears g_ownerWindow, g_badgeBitmap and g_badgeWindow,
 * which CreateBadgeWindow fills in. It also points g_updateLayeredWindow at RecordLayeredUpdate,
 * which copies the arguments into g_seen and then calls UpdateLayeredWindow. After each test the
 * fixture destroys what was made, puts the real function back and drains the message queue.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "badge/badge_window.h"
#include "badge/gdiplus_session.h"

namespace {

// What the badge handed to the layered-window update, kept by a stand-in that
// then passes the call on to the platform.
struct SLayeredUpdate {
    // The number of layered updates made; the picture test expects exactly one.
    int calls = 0;
    HWND window = nullptr;
    HDC target = nullptr;
    // Only whether a position was passed; the picture test expects none, so the window keeps the
    // place it was created at.
    bool movedWindow = false;
    bool hasSize = false;
    SIZE size{};
    bool hasSource = false;
    // The bitmap selected into the source context at the moment of the call, read then because the
    // badge may select it out afterwards.
    HGDIOBJ sourceBitmap = nullptr;
    bool hasSourcePoint = false;
    // Starts at -1,-1 so that the 0,0 the test expects can only come from a recorded point.
    POINT sourcePoint{-1, -1};
    // Starts nonzero so that the 0 the test expects proves the key was really passed as 0.
    COLORREF key = 1;
    bool hasBlend = false;
    BLENDFUNCTION blend{};
    DWORD flags = 0;
    BOOL result = FALSE;
};
// Global because the recorder is reached through a plain function pointer with no context of its
// own; SetUp resets it for each test.
SLayeredUpdate g_seen;

// Has UpdateLayeredWindow's exact signature so it can be assigned to g_updateLayeredWindow.
BOOL WINAPI RecordLayeredUpdate(HWND window, HDC target, POINT* position, SIZE* size, HDC source,
                                POINT* sourcePoint, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    ++g_seen.calls;
    g_seen.window = window;
    g_seen.target = target;
    g_seen.movedWindow = position != nullptr;
    // The assignment inside the condition sets the flag and copies only when a pointer was given,
    // so a null argument stays distinct from a zeroed value.
    if ((g_seen.hasSize = size != nullptr)) g_seen.size = *size;
    if ((g_seen.hasSource = source != nullptr)) g_seen.sourceBitmap = GetCurrentObject(source, OBJ_BITMAP);
    if ((g_seen.hasSourcePoint = sourcePoint != nullptr)) g_seen.sourcePoint = *sourcePoint;
    g_seen.key = key;
    if ((g_seen.hasBlend = blend != nullptr)) g_seen.blend = *blend;
    g_seen.flags = flags;
    // Passed on so the badge really gets its picture and the test can check that the platform
    // accepted the update.
    g_seen.result = UpdateLayeredWindow(window, target, position, size, source, sourcePoint, key, blend, flags);
    return g_seen.result;
}

// A plain window standing for the host's, and a clean slate of badge state.
class BadgeWindow : public testing::Test {
protected:
    // Wine takes a while to destroy a window under X, so the host's stand-in
    // lives for the whole suite.
    static void SetUpTestSuite() {
        // GDI+ is started once for the whole suite; SetUp checks that it did start before any test
        // runs.
        s_gdiplus = new CGdiplusSession;
        // A visible popup at 100,80 and 300 by 200 pixels; its monitor's work area is what the
        // badge's position is measured against.
        s_owner = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    }
    static void TearDownTestSuite() {
        if (s_owner) DestroyWindow(s_owner);
        s_owner = nullptr;
        delete s_gdiplus;
        s_gdiplus = nullptr;
    }

    void SetUp() override {
        // ASSERT in SetUp ends the test before its body runs when the session or the owner is
        // missing.
        ASSERT_TRUE(s_gdiplus->IsStarted());
        ASSERT_NE(nullptr, s_owner);
        m_owner = s_owner;
        g_ownerWindow = nullptr;
        g_badgeBitmap = nullptr;
        g_badgeWindow = nullptr;
        g_seen = SLayeredUpdate{};
        // Every CreateBadgeWindow call in a test goes through the recorder from here on.
        g_updateLayeredWindow = &RecordLayeredUpdate;
    }

    void TearDown() override {
        if (g_badgeWindow) DestroyWindow(g_badgeWindow);
        // Deleted here because the test run creates one bitmap per test.
        if (g_badgeBitmap) DeleteObject(g_badgeBitmap);  // the server never does; a test run makes many
        g_badgeWindow = nullptr;
        g_badgeBitmap = nullptr;
        // Restores the real function, so nothing outside the fixture keeps calling the recorder.
        g_updateLayeredWindow = &UpdateLayeredWindow;
        // Destruction posts messages; dispatching them here keeps them out of the next test.
        Pump();
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    static RECT WorkAreaOf(HWND window) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // MONITOR_DEFAULTTONEAREST still yields a monitor for a window off screen; rcWork leaves
        // out the taskbar.
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
        return info.rcWork;
    }

    static CGdiplusSession* s_gdiplus;
    static HWND s_owner;
    HWND m_owner = nullptr;
};
CGdiplusSession* BadgeWindow::s_gdiplus = nullptr;
HWND BadgeWindow::s_owner = nullptr;

TEST_F(BadgeWindow, StandsTenPixelsFromTheWorkAreasBottomRightCorner) {
    CreateBadgeWindow(GetModuleHandleW(nullptr), m_owner);
    EXPECT_EQ(m_owner, g_ownerWindow);
    ASSERT_NE(nullptr, g_badgeBitmap);
    ASSERT_NE(nullptr, g_badgeWindow);

    const RECT work = WorkAreaOf(m_owner);
    RECT badge{};
    ASSERT_TRUE(GetWindowRect(g_badgeWindow, &badge));
    // 130 is the 120-pixel badge plus a 10-pixel margin: a work area ending at 1920 gives a left
    // edge at 1790 and a right edge at 1910.
    EXPECT_EQ(work.right - 130, badge.left);
    EXPECT_EQ(work.bottom - 130, badge.top);
    EXPECT_EQ(work.right - 10, badge.right);
    EXPECT_EQ(work.bottom - 10, badge.bottom);
}

TEST_F(BadgeWindow, IsAVisibleTopmostLayeredToolWindowWithoutFrame) {
    CreateBadgeWindow(GetModuleHandleW(nullptr), m_owner);
    ASSERT_NE(nullptr, g_badgeWindow);
    const LONG_PTR extended = GetWindowLongPtrW(g_badgeWindow, GWL_EXSTYLE);
    // WS_EX_APPWINDOW is in the mask, so the check also proves it is absent.
    EXPECT_EQ(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
              extended & (WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_APPWINDOW));
    const LONG_PTR style = GetWindowLongPtrW(g_badgeWindow, GWL_STYLE);
    // WS_CAPTION and WS_SYSMENU are in the mask so the check proves the window has no frame.
    EXPECT_EQ(static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE), style & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
    EXPECT_TRUE(IsWindowVisible(g_badgeWindow));

    wchar_t text[64] = {};
    GetClassNameW(g_badgeWindow, text, 64);
    EXPECT_STREQ(L"HeliodrumScanServer", text);
    GetWindowTextW(g_badgeWindow, text, 64);
    EXPECT_STREQ(L"Heliodrum Scan Server", text);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&BadgeWindowProc), GetClassLongPtrW(g_badgeWindow, GCLP_WNDPROC));
    EXPECT_EQ(static_cast<LONG_PTR>(COLOR_WINDOW + 1), GetClassLongPtrW(g_badgeWindow, GCLP_HBRBACKGROUND));
    // The badge takes activation when it is created.
    EXPECT_EQ(g_badgeWindow, GetActiveWindow());
}

TEST_F(BadgeWindow, HandsThePictureOverInOneAlphaBlendedLayeredUpdate) {
    CreateBadgeWindow(GetModuleHandleW(nullptr), m_owner);
    ASSERT_NE(nullptr, g_badgeWindow);
    EXPECT_EQ(1, g_seen.calls);
    EXPECT_EQ(g_badgeWindow, g_seen.window);
    EXPECT_EQ(nullptr, g_seen.target);
    // No position is passed, so the update leaves the window where it was created.
    EXPECT_FALSE(g_seen.movedWindow);
    ASSERT_TRUE(g_seen.hasSize);
    EXPECT_EQ(120, g_seen.size.cx);
    EXPECT_EQ(120, g_seen.size.cy);
    ASSERT_TRUE(g_seen.hasSource);
    EXPECT_EQ(g_badgeBitmap, g_seen.sourceBitmap) << "the premultiplied picture is selected into the source";
    ASSERT_TRUE(g_seen.hasSourcePoint);
    EXPECT_EQ(0, g_seen.sourcePoint.x);
    EXPECT_EQ(0, g_seen.sourcePoint.y);
    EXPECT_EQ(0u, g_seen.key);
    ASSERT_TRUE(g_seen.hasBlend);
    EXPECT_EQ(AC_SRC_OVER, g_seen.blend.BlendOp);
    EXPECT_EQ(0, g_seen.blend.BlendFlags);
    // A constant alpha of 255 together with AC_SRC_ALPHA leaves every pixel's own alpha in charge,
    // which needs premultiplied colours.
    EXPECT_EQ(255, g_seen.blend.SourceConstantAlpha);
    EXPECT_EQ(AC_SRC_ALPHA, g_seen.blend.AlphaFormat);
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), g_seen.flags);
    EXPECT_TRUE(g_seen.result) << "the platform took the update";
    // the picture is released from the memory context afterwards: a bitmap can be
    // selected into one context at a time
    HDC context = CreateCompatibleDC(nullptr);
    // SelectObject fails while the bitmap is still selected into another context, so success shows
    // the badge released it.
    HGDIOBJ previous = SelectObject(context, g_badgeBitmap);
    EXPECT_NE(nullptr, previous);
    // Selects the original object back before DeleteDC so the bitmap is not left inside a deleted
    // context.
    if (previous) SelectObject(context, previous);
    DeleteDC(context);
}

TEST_F(BadgeWindow, AnswersEveryHitTestAsTitleBarAndLeavesTheRestToTheDefault) {
    CreateBadgeWindow(GetModuleHandleW(nullptr), m_owner);
    ASSERT_NE(nullptr, g_badgeWindow);
    RECT badge{};
    GetWindowRect(g_badgeWindow, &badge);
    // {0,0} lies outside the badge, which shows the answer does not depend on the point.
    const POINT points[] = {{badge.left, badge.top}, {badge.left + 60, badge.top + 60},
                            {badge.right - 1, badge.bottom - 1}, {0, 0}};
    for (const POINT& p : points)
        EXPECT_EQ(HTCAPTION, SendMessageW(g_badgeWindow, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)))
            << p.x << "," << p.y;
    wchar_t title[64] = {};
    // 21 is the length of the title without its terminator.
    EXPECT_EQ(21, SendMessageW(g_badgeWindow, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title)));
    EXPECT_STREQ(L"Heliodrum Scan Server", title);
}

TEST_F(BadgeWindow, WithoutAnOwnerTheForegroundWindowChoosesTheMonitor) {
    // Makes the owner the foreground window, then pumps so activation settles before the badge
    // looks for a window.
    SetForegroundWindow(m_owner);
    Pump();
    const HWND foreground = GetForegroundWindow();
    ASSERT_NE(nullptr, foreground);
    // With a null owner the badge takes the foreground window as its owner and places itself on
    // that window's monitor.
    CreateBadgeWindow(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(foreground, g_ownerWindow);
    ASSERT_NE(nullptr, g_badgeWindow);
    const RECT work = WorkAreaOf(foreground);
    RECT badge{};
    GetWindowRect(g_badgeWindow, &badge);
    EXPECT_EQ(work.right - 130, badge.left);
    EXPECT_EQ(work.bottom - 130, badge.top);
}

TEST_F(BadgeWindow, DestroyingTheBadgeEndsNothingElse) {
    CreateBadgeWindow(GetModuleHandleW(nullptr), m_owner);
    ASSERT_NE(nullptr, g_badgeWindow);
    EXPECT_TRUE(DestroyWindow(g_badgeWindow));
    g_badgeWindow = nullptr;
    MSG message;
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Any WM_QUIT posted while the destruction's messages are handled is noted.
        quit = quit || message.message == WM_QUIT;
        DispatchMessageW(&message);
    }
    EXPECT_FALSE(quit);
    EXPECT_TRUE(IsWindow(m_owner));
}

TEST_F(BadgeWindow, WithoutAPictureNoWindowIsMade) {
    // kernel32 carries no badge picture
    CreateBadgeWindow(GetModuleHandleW(L"kernel32.dll"), m_owner);
    EXPECT_EQ(m_owner, g_ownerWindow);
    EXPECT_EQ(nullptr, g_badgeBitmap);
    EXPECT_EQ(nullptr, g_badgeWindow);
    EXPECT_EQ(0, g_seen.calls);
}

}  // namespace
