// The kit's editor view (STestVst3Controller): a child window of the host's
// window that paints known colours, and that holds the host to the order a
// view is opened and closed in.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <new>

#include "tests/plugins/vst3/vst3_kit_parts.h"

using namespace vst3;

namespace {

constexpr int32 kFirstWidth = 256;
constexpr int32 kFirstHeight = 160;
constexpr int32 kFullWidth = 320;
constexpr int32 kFullHeight = 200;
constexpr wchar_t kWindowClass[] = L"HeliodrumTestVst3Editor";

COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void Fill(HDC dc, const RECT& rect, uint32_t rgb) {
    if (HBRUSH brush = CreateSolidBrush(Colour(rgb))) {
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            Fill(dc, client, kTestVst3EditorColours.field);
            RECT band = client;
            band.bottom = 40;
            Fill(dc, band, kTestVst3EditorColours.band);
            const RECT square = {40, 80, 100, 140};
            Fill(dc, square, kTestVst3EditorColours.square);
            EndPaint(window, &paint);
            return 0;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&EditorWindowProc), &module);
    return module;
}

// A class of this module's own while a window of it lives: registered at
// each opening and unregistered at each closing, so that nothing of it is
// left behind when the host frees the module.
HWND OpenEditorWindow(HWND parent, int32 width, int32 height) {
    WNDCLASSW windowClass;
    std::memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = &EditorWindowProc;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // may be registered already by another view that is open
    return CreateWindowExW(0, kWindowClass, L"Checked Gate Editor", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                           width, height, parent, nullptr, ThisModule(), nullptr);
}

void CloseEditorWindow(HWND window) {
    DestroyWindow(window);
    UnregisterClassW(kWindowClass, ThisModule());  // refused while another view's window lives
}

tresult HostFault() {
    ++KitCounters().hostFaults;
    return kResultFalse;
}

class CEditorView final : public IPlugView {
public:
    explicit CEditorView(ETestVst3Fault fault) : m_fault(fault) { ++KitCounters().viewsAlive; }
    CEditorView(const CEditorView&) = delete;
    CEditorView& operator=(const CEditorView&) = delete;
    ~CEditorView() {
        if (m_window) {
            HostFault();  // released while attached
            Close();
        }
        --KitCounters().viewsAlive;
    }

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (IsTuid(iid, kFUnknownIid) || IsTuid(iid, kIPlugViewIid)) {
            addRef();
            *obj = static_cast<IPlugView*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 VST3_API addRef() override { return ++m_references; }
    uint32 VST3_API release() override {
        const uint32 left = --m_references;
        if (left == 0) delete this;
        return left;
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
    std::atomic<uint32> m_references{1};
    bool m_hwndAsked = false;
    IPlugFrame* m_frame = nullptr;  // as views keep it: without a reference
    HWND m_window = nullptr;
    int32 m_width = kFirstWidth;
    int32 m_height = kFirstHeight;
};

}  // namespace

IPlugView* NewKitEditorView(ETestVst3Fault fault) { return new (std::nothrow) CEditorView(fault); }
