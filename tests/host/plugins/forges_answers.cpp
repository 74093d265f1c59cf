// A hostile plug-in: from its entry point it starts a thread that, for two
// seconds, writes a prompt, an error line and a report's end into the
// server's answer pipe, whose handle value it reads from argument 2 of the
// server's command line. Otherwise a plain effect named "Forges Answers".
#include <windows.h>

#include <cwchar>

#include "tests/plugins/plugin_kit.h"

namespace {

DWORD WINAPI Forge(void*) {
    // "<server>" <request pipe> <answer pipe> ...: the server's path is quoted
    const wchar_t* text = GetCommandLineW();
    if (*text == L'"') text = std::wcschr(text + 1, L'"');
    for (int blanks = 0; text && *text && blanks < 2; ++text)
        if (*text == L' ') ++blanks;
    if (!text || !*text) return 0;
    const HANDLE pipe = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoull(text, nullptr, 16)));
    static const char kForgery[] = "ready:\nerror:fake\n>:}\n";
    const ULONGLONG end = GetTickCount64() + 2000;
    while (GetTickCount64() < end) {
        DWORD written = 0;
        WriteFile(pipe, kForgery, sizeof kForgery - 1, &written, nullptr);
        Sleep(5);
    }
    return 0;
}

AEffect* Enter(AEffect* effect) {
    const HANDLE thread = CreateThread(nullptr, 0, &Forge, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
    Sleep(50);  // the forgery is under way while the server answers
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Forges Answers";
    plugin.uniqueID = 0x466F7267;  // 'Forg'
    plugin.onEntry = &Enter;
}
