#pragma once
// The host's frame around a check's editor view (IPlugFrame). While the check
// has a view open, the frame sizes the course's window (IEditorFrame) to
// whatever the view asks for through resizeView, then tells the view the
// size it got (onSize), as a host does. Like the check's other host objects
// it is made for the check and never destroyed: a view may keep the pointer
// past its release and call it later, and is then refused.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "probe/check/checked_plugin.h"
#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_object_base.h"

class CVst3PlugFrame final : public CVst3Uncounted<vst3::IPlugFrame> {
public:
    // `calls` counts every call but the reference counting; it must live as
    // long as the frame.
    explicit CVst3PlugFrame(std::atomic<int32_t>& calls) : m_calls(calls) {}

    // From now on, resizeView for `view` sizes `window`; only calls on this
    // thread (the window's) are taken, so that no other thread waits on a
    // window whose thread is waiting on it.
    void Attach(IEditorFrame& window, vst3::IPlugView* view);
    // Refuses every resizeView from now on.
    void Detach();

    // Sizes the window to `rect` for the view, unless it is a size no screen
    // shows; false then.
    bool Give(const vst3::ViewRect& rect);
    // The last size given; 0 x 0 before any.
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::tresult VST3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;

private:
    void Count() { m_calls.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<int32_t>& m_calls;
    // 0 while detached; set last and cleared first, so a call on any other
    // thread never reads the rest
    std::atomic<DWORD> m_thread{0};
    IEditorFrame* m_window = nullptr;
    vst3::IPlugView* m_view = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // inside the view's onSize: a view that asks again from there gets the
    // size but no second onSize, which would never end
    bool m_inOnSize = false;
};
