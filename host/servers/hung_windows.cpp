#include "host/servers/hung_windows.h"

#include "badge/badge_window.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

namespace {

// How long one control may take to answer WM_GETTEXT: a window whose thread is
// stuck must not stop the diagnosis.
constexpr UINT kTextTimeoutMs = 1000;
// A message longer than this is cut for the one-line text; the control texts
// themselves are kept whole.
constexpr size_t kMostMessageBytes = 300;

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

// The text the system keeps for a window, read without a message to its thread.
std::wstring KeptText(HWND window) {
    wchar_t text[1024] = {};
    const int length = InternalGetWindowText(window, text, 1024);
    return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// A control's text as the control itself gives it (an edit control keeps its
// own), asked with a timeout; the kept text when the control does not answer.
std::wstring ControlText(HWND control) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kTextTimeoutMs, &length))
        return KeptText(control);
    if (length == 0 || length > 65536) return length == 0 ? std::wstring() : KeptText(control);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, kTextTimeoutMs, &copied))
        return KeptText(control);
    text.resize(copied <= length ? copied : length);
    return text;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

struct SWindowSearch {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM search) {
    auto* wanted = reinterpret_cast<SWindowSearch*>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == wanted->processId && IsWindowVisible(window) && ClassOf(window) != kBadgeClassName)
        wanted->windows.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
    SWindowSearch search{processId, {}};
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

SWindowSeen DescribeWindow(HWND window) {
    SWindowSeen seen;
    seen.title = ToUtf8(KeptText(window));
    seen.className = ToUtf8(ClassOf(window));
    std::vector<HWND> children;
    EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
    std::string said;
    for (HWND child : children) {
        if (!IsWindowVisible(child)) continue;
        const std::string text = ToUtf8(ControlText(child));
        if (text.empty()) continue;
        seen.texts.push_back(text);
        if (FoldCase(ClassOf(child)) == L"static") said += (said.empty() ? "" : " ") + text;
    }
    seen.message = OneLine(said);
    return seen;
}

std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.size() > kMostMessageBytes) {
        size_t cut = kMostMessageBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        line = line.substr(0, cut) + "...";
    }
    return line;
}

}  // namespace heliodrum
