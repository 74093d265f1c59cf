// The kit's editor view (STestVst3Controller): a child window of the host's
// window that paints known colours, and that holds the host to the order a
// view is opened and closed in.
#include <windows.h>

#include <cstring>
#include <new>

#include "tests/plugins/test_editor_window.h"
#include "tests/plugins/vst3/vst3_kit_parts.h"

using namespace vst3;

namespace {

constexpr int32 kFirstWidth = 256;
constexpr int32 kFirstHeight = 160;
constexpr int32 kFullWidth = 320;
constexpr int32 kFullHeight = 200;
constexpr wchar_t kWindowClass[] = L"HeliodrumTestVst3Editor";

HWND OpenEditorWindow(HWND parent, int32 width, int32 height) {
    return OpenTestEditorWindow(parent, kWindowClass, L"Checked Gate Editor", width, height, true,
                                &kTestVst3EditorColours);
}

void CloseEditorWindow(HWND window) { CloseTestEditorWindow(window, kWindowClass); }

tresult HostFault() {
    ++KitCounters().hostFaults;
    return kResultFalse;
}

class CEditorView final : public CVst3Counted<CEditorView, IPlugView> {
public:
    explicit CEditorView(ETestVst3Fault fault) : m_fault(fault) { ++KitCounters().viewsAlive; }
    ~CEditorView() {
        if (m_window) {
            HostFault();  // released while attached
            Close();
        }
        --KitCounters().viewsAlive;
    }

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        return AnswerVst3Query(iid, obj, {{kFUnknownIid, this}, {kIPlugViewIid, this}});
    }

    tresult VST3_API isPlatformTypeSupported(FIDString type) override {
        if (m_fault == ETestVst3Fault::kEditorRefusesHwnd) return kResultFalse;
        const bool hwnd = type && std::strcmp(type, kPlatformTypeHwnd) == 0;
        m_hwndAsked = m_hwndAsked || hwnd;
        return hwnd ? kResultTrue : kResultFalse;
    }

    tresult VST3_API attached(void* parent, FIDString type) override {
        if (m_fault == ETestVst3Fault::kEditorCrashes) WriteThroughNullVst3();
        if (m_window || !m_hwndAsked || !m_frame || !type || std::strcmp(type, kPlatformTypeHwnd) != 0 || !parent ||
            !IsWindow(static_cast<HWND>(parent)))
            return HostFault();
        m_window = OpenEditorWindow(static_cast<HWND>(parent), m_width, m_height);
        if (!m_window) return kResultFalse;
        ++KitCounters().editorsOpen;
        ++KitCounters().editorsOpened;
        // its full size only now, as editors that lay themselves out once
        // they have a window do: the frame sizes the host's window, then
        // tells the view through onSize
        ViewRect full = {0, 0, kFullWidth, kFullHeight};
        if (m_frame->resizeView(this, &full) != kResultOk || m_width != kFullWidth || m_height != kFullHeight) {
            Close();
            return HostFault();
        }
        return kResultOk;
    }

    tresult VST3_API removed() override {
        if (!m_window) return HostFault();
        Close();
        return kResultOk;
    }

    tresult VST3_API onWheel(float /*distance*/) override { return kResultFalse; }
    tresult VST3_API onKeyDown(char16 /*key*/, int16 /*keyCode*/, int16 /*modifiers*/) override {
        return kResultFalse;
    }
    tresult VST3_API onKeyUp(char16 /*key*/, int16 /*keyCode*/, int16 /*modifiers*/) override { return kResultFalse; }

    tresult VST3_API getSize(ViewRect* size) override {
        if (!size) return kInvalidArgument;
        *size = ViewRect{0, 0, m_width, m_height};
        return kResultOk;
    }

    tresult VST3_API onSize(ViewRect* newSize) override {
        if (!newSize) return kInvalidArgument;
        const int32 width = newSize->right - newSize->left;
        const int32 height = newSize->bottom - newSize->top;
        if (width <= 0 || height <= 0) return HostFault();
        m_width = width;
        m_height = height;
        if (m_window) MoveWindow(m_window, 0, 0, width, height, TRUE);
        return kResultOk;
    }

    tresult VST3_API onFocus(TBool /*state*/) override { return kResultOk; }
    tresult VST3_API setFrame(IPlugFrame* frame) override {
        m_frame = frame;
        return kResultOk;
    }
    tresult VST3_API canResize() override { return kResultFalse; }
    tresult VST3_API checkSizeConstraint(ViewRect* /*rect*/) override { return kResultOk; }

private:
    void Close() {
        CloseEditorWindow(m_window);
        m_window = nullptr;
        --KitCounters().editorsOpen;
    }

    const ETestVst3Fault m_fault;
    bool m_hwndAsked = false;
    IPlugFrame* m_frame = nullptr;  // as views keep it: without a reference
    HWND m_window = nullptr;
    int32 m_width = kFirstWidth;
    int32 m_height = kFirstHeight;
};

}  // namespace

IPlugView* NewKitEditorView(ETestVst3Fault fault) { return new (std::nothrow) CEditorView(fault); }
