#include "probe/vst2/plugin_strings.h"

#include "probe/vst2/guarded_buffer.h"
#include "probe/vst2/plugin_call.h"
#include "toolkit/text_conversion.h"

namespace {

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

CWideString QueryPluginString(AEffect* effect, int32_t opcode) {
    const CGuardedBuffer buffer(kPluginStringBytes);
    char* bytes = buffer.Data();
    // without the memory for a buffer the plug-in cannot be asked
    if (!bytes) return CWideString::From(L"");
    // the answer carries nothing: some plug-ins answer 0 after writing their text
    CallDispatcher(effect, opcode, 0, 0, bytes, 0.0f);
    // never past the 512 bytes: the guard page follows them
    return WidenBoundedBytes(bytes, kPluginStringBytes);
}

CWideString WidenPluginString(const char* text) { return WidenBytes(text); }
