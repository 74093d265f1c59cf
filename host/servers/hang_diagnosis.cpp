#include "host/servers/hang_diagnosis.h"

#include <dbghelp.h>

#include <cstdio>
#include <mutex>

#include "badge/badge_window.h"
#include "badge/gdiplus_api.h"
#include "badge/gdiplus_session.h"
#include "host/utf8_text.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

namespace gdip = Gdiplus::DllExports;

// How long one control may take to answer WM_GETTEXT: a window whose thread is
// stuck must not stop the diagnosis.
constexpr UINT kTextTimeoutMs = 1000;
// A message longer than this is cut for the one-line text; the control texts
// themselves are kept whole.
constexpr size_t kMostMessageBytes = 300;
// Larger windows than this are not pictured (a damaged rectangle, not a dialog).
constexpr LONG kMostPictureSide = 8192;
// The most of a live thread's stack read when the dump does not hold it.
constexpr size_t kMostLiveStackBytes = 1u << 20;

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// GDI objects other than device contexts: deleted with DeleteObject.
struct SGdiObjectTraits {
    using Handle = HGDIOBJ;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { DeleteObject(handle); }
};
using CScopedGdiObject = CScopedHandle<SGdiObjectTraits>;

// A screen device context from GetDC, given back with ReleaseDC.
class CScreenContext {
public:
    CScreenContext() : m_dc(GetDC(nullptr)) {}
    ~CScreenContext() {
        if (m_dc) ReleaseDC(nullptr, m_dc);
    }
    CScreenContext(const CScreenContext&) = delete;
    CScreenContext& operator=(const CScreenContext&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

// GDI+ for the time of one picture. Workers of the pool may look at hung
// servers at the same time; startup and shutdown are kept apart from each other.
std::mutex g_gdiplusLock;
// dbghelp's functions are single-threaded: two workers must not write dumps at
// the same time.
std::mutex g_dbghelpLock;

bool PngEncoder(CLSID& encoder) {
    UINT count = 0, size = 0;
    if (gdip::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (gdip::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/png") {
            encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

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

// One line: line breaks and runs of blanks become one blank, cut at a length
// a list reader takes in.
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

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The length of an FF /2 call whose ModRM byte is `modrm` and whose SIB byte
// (when it has one) is `sib`.
size_t IndirectCallLength(uint8_t modrm, uint8_t sib) {
    const uint8_t mod = modrm >> 6, rm = modrm & 7;
    if (mod == 3) return 2;
    size_t length = 2;
    if (rm == 4) {
        ++length;
        if (mod == 0 && (sib & 7) == 5) length += 4;
    }
    if (mod == 1) length += 1;
    if (mod == 2 || (mod == 0 && rm == 5)) length += 4;
    return length;
}

// Without a window manager (Wine on a bare X server, as in the test session)
// nobody draws a window's frame and title bar: the screen shows black there.
// When the whole band above the client area is black, the frame is drawn the
// way the system draws a classic one, so that the picture shows the title as a
// person at a desktop sees it. Nothing is asked of the window itself.
void DrawMissingFrame(HWND window, HDC picture, const uint32_t* pixels, LONG left, LONG top, LONG width,
                      LONG height) {
    POINT client{0, 0};
    RECT inside;
    if (!ClientToScreen(window, &client) || !GetClientRect(window, &inside)) return;
    const LONG border = client.x - left, captionBottom = client.y - top;
    if (border < 0 || captionBottom <= border || captionBottom >= height) return;
    for (LONG row = 0; row < captionBottom; ++row)
        for (LONG column = 0; column < width; ++column)
            if ((pixels[row * width + column] & 0xFFFFFF) != 0) return;
    RECT whole{0, 0, width, height};
    // the sides and bottom of the frame, then the title bar over them
    const RECT clientPart{border, captionBottom, border + inside.right, captionBottom + inside.bottom};
    const HRGN frame = CreateRectRgnIndirect(&whole);
    const HRGN clientRegion = CreateRectRgnIndirect(&clientPart);
    if (frame && clientRegion && CombineRgn(frame, frame, clientRegion, RGN_DIFF) != ERROR)
        FillRgn(picture, frame, GetSysColorBrush(COLOR_BTNFACE));
    if (frame) DeleteObject(frame);
    if (clientRegion) DeleteObject(clientRegion);
    DrawEdge(picture, &whole, EDGE_RAISED, BF_RECT);
    RECT caption{border, border, width - border, captionBottom - 1};
    DrawCaption(window, picture, &caption, DC_ACTIVE | DC_TEXT | DC_GRADIENT);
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
        if (LowerAscii(ToUtf8(ClassOf(child))) == "static") said += (said.empty() ? "" : " ") + text;
    }
    seen.message = OneLine(said);
    return seen;
}

bool SaveWindowPicture(HWND window, const std::wstring& path, std::string& problem) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        problem = "the window has no rectangle (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // only what lies on the screen can be copied
    const LONG screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN), screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const LONG screenRight = screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const LONG screenBottom = screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const LONG left = rect.left > screenLeft ? rect.left : screenLeft;
    const LONG top = rect.top > screenTop ? rect.top : screenTop;
    const LONG width = (rect.right < screenRight ? rect.right : screenRight) - left;
    const LONG height = (rect.bottom < screenBottom ? rect.bottom : screenBottom) - top;
    if (width <= 0 || height <= 0 || width > kMostPictureSide || height > kMostPictureSide) {
        problem = "the window shows " + std::to_string(width > 0 ? width : 0) + " x " +
                  std::to_string(height > 0 ? height : 0) + " pixels on the screen";
        return false;
    }

    const CScreenContext screen;
    if (!screen.Get()) {
        problem = "no screen to copy from";
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first, as GDI+ takes it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    const CScopedGdiObject bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    const CScopedDeviceContext memory(CreateCompatibleDC(screen.Get()));
    if (!bitmap || !pixels || !memory) {
        problem = "no bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    // The screen, not PrintWindow: a hung window would not paint into our
    // context, and the screen shows what a person would see.
    const HGDIOBJ previous = SelectObject(memory.Get(), bitmap.Get());
    const BOOL copied = BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), left, top, SRCCOPY | CAPTUREBLT);
    if (copied) DrawMissingFrame(window, memory.Get(), static_cast<const uint32_t*>(pixels), left, top, width, height);
    SelectObject(memory.Get(), previous);
    GdiFlush();
    if (!copied) {
        problem = "copying from the screen failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }

    const std::lock_guard<std::mutex> hold(g_gdiplusLock);
    const CGdiplusSession gdiplus;
    CLSID encoder;
    if (!gdiplus.IsStarted() || !PngEncoder(encoder)) {
        problem = "GDI+ offers no PNG encoder";
        return false;
    }
    Gdiplus::GpBitmap* image = nullptr;
    Gdiplus::GpStatus status = gdip::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB,
                                                               static_cast<BYTE*>(pixels), &image);
    if (status == Gdiplus::Ok) status = gdip::GdipSaveImageToFile(image, path.c_str(), &encoder, nullptr);
    if (image) gdip::GdipDisposeImage(image);
    if (status != Gdiplus::Ok) {
        problem = "GDI+ could not write " + ToUtf8(path) + " (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

bool WriteProcessDump(DWORD processId, HANDLE process, const std::wstring& path, std::string& problem) {
    const CScopedModule dbghelp(LoadLibraryW(L"dbghelp.dll"));
    if (!dbghelp) {
        problem = "dbghelp.dll cannot be loaded (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    const auto writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void*>(GetProcAddress(dbghelp.Get(), "MiniDumpWriteDump")));
    if (!writeDump) {
        problem = "dbghelp.dll has no MiniDumpWriteDump";
        return false;
    }
    bool written = false;
    {
        const CScopedFileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            problem = "cannot create " + ToUtf8(path) + " (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        const std::lock_guard<std::mutex> hold(g_dbghelpLock);
        // Wine's writer sets the symbol handler up for the process first and
        // reads every module's symbols (seconds of DWARF parsing) that a
        // MiniDumpNormal dump does not keep; set up here without them, it is
        // found ready.
        using SymInitializeFunction = BOOL(WINAPI*)(HANDLE, PCWSTR, BOOL);
        using SymCleanupFunction = BOOL(WINAPI*)(HANDLE);
        const auto initialize = reinterpret_cast<SymInitializeFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbghelp.Get(), "SymInitializeW")));
        const auto cleanup =
            reinterpret_cast<SymCleanupFunction>(reinterpret_cast<void*>(GetProcAddress(dbghelp.Get(), "SymCleanup")));
        const bool ready = initialize && cleanup && initialize(process, nullptr, FALSE);
        written = writeDump(process, processId, file.Get(), MiniDumpNormal, nullptr, nullptr, nullptr) != FALSE;
        if (ready) cleanup(process);
        if (!written) {
            // its last error is an HRESULT, read in hexadecimal
            char error[16];
            std::snprintf(error, sizeof error, "0x%08lX", static_cast<unsigned long>(GetLastError()));
            problem = std::string("MiniDumpWriteDump failed (error ") + error + ")";
        }
    }
    if (!written) DeleteFileW(path.c_str());  // half a dump would pass for a whole one
    return written;
}

bool EndsWithCall(const uint8_t (&before)[7]) {
    if (before[2] == 0xE8) return true;  // call rel32: five bytes
    for (size_t length = 2; length <= 7; ++length) {
        const size_t at = 7 - length;
        if (before[at] != 0xFF) continue;
        const uint8_t modrm = before[at + 1];
        if ((modrm >> 3 & 7) != 2) continue;
        const uint8_t sib = length >= 3 ? before[at + 2] : 0;
        if (IndirectCallLength(modrm, sib) == length) return true;
    }
    return false;
}

IsReturnAddress ReturnAddressCheck(HANDLE process) {
    return [process](uint64_t address) {
        if (address < 7 || address > UINTPTR_MAX) return true;  // cannot tell: keep it
        uint8_t before[7];
        SIZE_T read = 0;
        const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(address - 7));
        if (!ReadProcessMemory(process, at, before, sizeof before, &read) || read != sizeof before) return true;
        return EndsWithCall(before);
    };
}

LiveStackReader LiveStackOf(HANDLE process) {
    return [process](uint64_t stackPointer) {
        std::vector<uint64_t> words;
        if (stackPointer > UINTPTR_MAX) return words;
        BOOL wow64 = FALSE;
        IsWow64Process(process, &wow64);
        const size_t width = sizeof(void*) == 4 || wow64 ? 4 : 8;
        const auto at = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(stackPointer));
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQueryEx(process, at, &region, sizeof region) || region.State != MEM_COMMIT) return words;
        const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        size_t size = end - static_cast<uintptr_t>(stackPointer);
        if (size > kMostLiveStackBytes) size = kMostLiveStackBytes;
        std::vector<uint8_t> memory(size);
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, at, memory.data(), size, &read)) return words;
        for (size_t offset = 0; offset + width <= read; offset += width) {
            uint64_t value = 0;
            for (size_t i = width; i-- > 0;) value = value << 8 | memory[offset + i];
            words.push_back(value);
        }
        return words;
    };
}

std::string WaitingPlace(const std::vector<uint8_t>& bytes, const SMinidump& dump, const std::string& windowsFolder,
                         const IsReturnAddress& isReturn, const LiveStackReader& liveStack, std::string& problem) {
    if (!dump.hasThreads || dump.threads.empty()) {
        problem = "the dump lists no threads";
        return "";
    }
    const SDumpThread& first = dump.threads.front();
    uint64_t instruction = 0, stack = 0;
    if (!ThreadRegisters(bytes, dump, first, instruction, stack, problem)) return "";
    // The writer lists the process's own executable first.
    const SDumpModule* executable = nullptr;
    if (!dump.modules.empty()) {
        const std::string path = LowerAscii(dump.modules.front().path);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0) executable = &dump.modules.front();
    }
    const std::string system = LowerAscii(windowsFolder) + "\\";
    const auto isSystem = [&](const SDumpModule* module) {
        return !module || LowerAscii(module->path).compare(0, system.size(), system) == 0;
    };
    if (!isSystem(ModuleAt(dump, instruction))) return CodePlace(dump, instruction);
    // A system function's frame can hold return addresses of calls that ended
    // long ago; the server's own are the likeliest of them, as its code ran on
    // this stack before the plug-in's. So a plug-in's module (or one it
    // loaded) wins over the executable, which is named only when nothing else
    // is found.
    std::vector<uint64_t> candidates;
    const bool kept = stack >= first.stackStart && stack - first.stackStart < first.stack.size;
    if (kept || !liveStack) {
        // a stack holds a few thousand slots at most in a minidump's kept range
        candidates = CodeAddressesOnStack(bytes, dump, first, stack, 1 << 16);
    } else {
        for (uint64_t value : liveStack(stack))
            if (ModuleAt(dump, value)) candidates.push_back(value);
    }
    std::string inExecutable;
    for (uint64_t address : candidates) {
        const SDumpModule* module = ModuleAt(dump, address);
        if (isSystem(module) || (isReturn && !isReturn(address))) continue;
        if (module != executable) return CodePlace(dump, address);
        if (inExecutable.empty()) inExecutable = CodePlace(dump, address);
    }
    if (!inExecutable.empty()) return inExecutable;
    problem = "no return address into a module outside " + windowsFolder + " on the first thread's stack (at " +
              CodePlace(dump, instruction) + ")";
    return "";
}

std::string HangText(const std::vector<SWindowSeen>& windows, const std::string& waitingIn,
                     const std::string& unknownWhy) {
    if (windows.empty()) {
        if (!waitingIn.empty()) return "the server waits in " + waitingIn;
        return "the server shows no window and where it waits is unknown" +
               (unknownWhy.empty() ? std::string() : ": " + unknownWhy);
    }
    std::string text = "the plug-in shows ";
    for (size_t i = 0; i < windows.size(); ++i) {
        const SWindowSeen& window = windows[i];
        if (i > 0) text += " and ";
        text += window.className == "#32770" ? "a dialog" : "a window";
        text += window.title.empty() ? " without a title" : " \"" + OneLine(window.title) + "\"";
        if (!window.message.empty()) text += " \xE2\x80\x94 \"" + window.message + "\"";
    }
    if (!waitingIn.empty()) text += " (the server waits in " + waitingIn + ")";
    return text;
}

SHangDiagnosis DiagnoseHungServer(DWORD processId, HANDLE process, const std::wstring& folder,
                                  const std::wstring& namePrefix) {
    SHangDiagnosis diagnosis;
    // the windows first: writing the dump holds the process's threads for seconds
    int number = 0;
    for (HWND window : VisibleWindowsOf(processId)) {
        SWindowSeen seen = DescribeWindow(window);
        const std::wstring path = folder + L"\\" + namePrefix + L"-window-" + std::to_wstring(++number) + L".png";
        if (SaveWindowPicture(window, path, seen.pictureProblem)) seen.picturePath = ToUtf8(path);
        diagnosis.windows.push_back(seen);
    }

    const std::wstring dumpPath = folder + L"\\" + namePrefix + L"-hang.mdmp";
    std::string unknownWhy;
    if (WriteProcessDump(processId, process, dumpPath, diagnosis.dumpProblem)) {
        diagnosis.dumpPath = ToUtf8(dumpPath);
        std::vector<uint8_t> bytes;
        SMinidump dump;
        wchar_t windowsFolder[MAX_PATH] = {};
        const UINT length = GetWindowsDirectoryW(windowsFolder, MAX_PATH);
        if (!LoadDumpFile(dumpPath, bytes, diagnosis.dumpProblem) ||
            !ReadMinidump(bytes, dump, diagnosis.dumpProblem)) {
            unknownWhy = "the dump cannot be read: " + diagnosis.dumpProblem;
        } else {
            diagnosis.waitingIn =
                WaitingPlace(bytes, dump, ToUtf8(std::wstring(windowsFolder, length < MAX_PATH ? length : 0)),
                             ReturnAddressCheck(process), LiveStackOf(process), unknownWhy);
        }
    } else {
        unknownWhy = "no dump: " + diagnosis.dumpProblem;
    }
    diagnosis.text = HangText(diagnosis.windows, diagnosis.waitingIn, unknownWhy);
    return diagnosis;
}

}  // namespace heliodrum
