#include "probe/vst3/vst3_plug_frame.h"

#include "probe/plugin_call.h"
#include "toolkit/log_channel.h"

using namespace vst3;

void CVst3PlugFrame::Attach(IEditorFrame& window, IPlugView* view) {
    m_window = &window;
    m_view = view;
    m_width = 0;
    m_height = 0;
    m_inOnSize = false;
    m_thread.store(GetCurrentThreadId());
}

void CVst3PlugFrame::Detach() {
    m_thread.store(0);
    m_window = nullptr;
    m_view = nullptr;
}

bool CVst3PlugFrame::Give(const ViewRect& rect) {
    if (!m_window) return false;
    // the rect is the plug-in's: its corners may be anything
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
        !m_window->Resize(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
        LogWarning(L"The editor asked for %i x %i pixels, a size no screen shows\n", width, height);
        return false;
    }
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    return true;
}

tresult VST3_API CVst3PlugFrame::queryInterface(const TUID iid, void** obj) {
    Count();
    return AnswerVst3Query(iid, obj, {{kFUnknownIid, this}, {kIPlugFrameIid, this}});
}

tresult VST3_API CVst3PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    Count();
    if (m_thread.load() != GetCurrentThreadId()) return kResultFalse;
    if (!view || view != m_view || !newSize) return kInvalidArgument;
    const ViewRect asked = *newSize;
    LogInfo(L"The editor asks for %i x %i pixels\n", static_cast<int64_t>(asked.right) - asked.left,
            static_cast<int64_t>(asked.bottom) - asked.top);
    if (!Give(asked)) return kResultFalse;
    if (!m_inOnSize) {
        ViewRect given = {0, 0, m_width, m_height};
        m_inOnSize = true;
        const tresult result = CallPluginCode([&] { return view->onSize(&given); });
        m_inOnSize = false;
        if (result != kResultOk && result != kNotImplemented)
            LogWarning(L"The editor's onSize answered 0x%.8X\n", static_cast<uint32_t>(result));
    }
    return kResultOk;
}
