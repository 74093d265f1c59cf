#pragma once
// The window a checked plug-in's editor is opened in: a top-level window of
// the server's own, shown without taking the focus from whatever the person
// at the desktop is doing, whose client area is the editor's. It pumps the
// thread's messages while the editor draws, and copies what the editor drew.
#include <windows.h>

#include <cstdint>

#include "probe/check/checked_plugin.h"
#include "toolkit/shared_text.h"

// 32-bit pixels, top row first, as the picture file takes them.
class CFramePixels {
public:
    CFramePixels() = default;
    ~CFramePixels();
    CFramePixels(const CFramePixels&) = delete;
    CFramePixels& operator=(const CFramePixels&) = delete;

    bool Reserve(int32_t width, int32_t height);
    uint32_t* Data() { return m_pixels; }
    const uint32_t* Data() const { return m_pixels; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

private:
    uint32_t* m_pixels = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class CEditorFrame final : public IEditorFrame {
public:
    CEditorFrame() = default;
    ~CEditorFrame();
    CEditorFrame(const CEditorFrame&) = delete;
    CEditorFrame& operator=(const CEditorFrame&) = delete;

    // Makes the window, hidden; false without a display to make it on.
    bool Create(CWideString& problem);
    void* Window() const override { return m_window; }
    bool Resize(int32_t width, int32_t height) override;
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Shows it where the whole of it lies on the screen.
    void Show();
    // Handles this thread's messages (an editor's paints and timers) for
    // `milliseconds`.
    void Pump(DWORD milliseconds);
    // What the client area holds now: the window's own surface, so a window
    // of another program over it does not spoil the picture.
    bool Copy(CFramePixels& pixels, CWideString& problem) const;
    // Destroys what the editor left behind on this thread: windows of ours
    // that were not there when the frame was made (a plug-in's own top-level
    // windows, the frame itself).
    void Destroy();

private:
    HWND m_window = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// Whether the pixels hold more than one colour: a picture of one colour is
// an editor that drew nothing (yet).
bool HasMoreThanOneColour(const CFramePixels& pixels);

// Destroys a window without hiding it first: DestroyWindow would hide a
// visible one, which under Wine's X11 driver waits for a window manager, up
// to 2 s on a display without one.
void DestroyUnseen(HWND window);
