#include "probe/vst2/plugin_strings.h"

#include <windows.h>

#include <cstring>

#include "probe/vst2/effect_call.h"
#include "toolkit/text_conversion.h"

namespace {

// `bytes` usable bytes (at most a page) that end exactly where a page nobody
// may touch begins, never freed; null when the memory could not be had.
char* AllocateGuardedBytes(int32_t bytes) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const SIZE_T page = system.dwPageSize;
    // the second page is reserved but never committed: any access to it faults
    char* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE, PAGE_NOACCESS));
    if (!pages) return nullptr;
    if (!VirtualAlloc(pages, page, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(pages, 0, MEM_RELEASE);
        return nullptr;
    }
    return pages + page - bytes;
}

CWideString WidenBoundedBytes(const char* bytes, int32_t limit) {
    int32_t length = 0;
    while (length < limit && bytes[length] != 0) ++length;
    CWideString text;
    wchar_t* out = text.Reserve(length);
    if (!out) return text;
    for (int32_t i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    out[length] = 0;
    return text;
}

}  // namespace

char* PluginAnswerBuffer() {
    static char* buffer = nullptr;
    if (!buffer) buffer = AllocateGuardedBytes(kPluginStringBytes);
    return buffer;
}

bool QueryAnsweredPluginString(AEffect* effect, int32_t opcode, int32_t index, CWideString& text) {
    char* buffer = PluginAnswerBuffer();
    // without the memory for a buffer the plug-in cannot be asked
    if (!buffer) {
        text = CWideString::From(L"");
        return false;
    }
    std::memset(buffer, 0, kPluginStringBytes);
    const VstIntPtr answer = CallDispatcher(effect, opcode, index, 0, buffer, 0.0f);
    // never past the 512 bytes: the guard page follows them
    text = WidenBoundedBytes(buffer, kPluginStringBytes);
    return answer != 0 || !text.IsEmpty();
}

CWideString QueryPluginString(AEffect* effect, int32_t opcode, int32_t index) {
    // the answer carries nothing: some plug-ins answer 0 after writing their text
    CWideString text;
    QueryAnsweredPluginString(effect, opcode, index, text);
    return text;
}

CWideString WidenPluginString(const char* text) { return WidenBytes(text); }
