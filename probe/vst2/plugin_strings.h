#pragma once
// Texts that plug-ins hand over as bytes. They are read as ISO-8859-1: each
// byte becomes the UTF-16 code unit of the same value, whatever the locale.
#include <cstdint>

#include "probe/vst2/vst_interface.h"
#include "toolkit/shared_text.h"

// The room a plug-in gets for a string answer.
constexpr int32_t kPluginStringBytes = 512;

// The buffer every text a plug-in writes for the probe goes into:
// kPluginStringBytes that end exactly where a page nobody may touch begins, so
// a plug-in that ignores the size faults on the first byte past it, straight
// into the crash filter. On the stack the same write would trample the frames
// above the buffer and run off the top of the stack before any exception could
// be handled, ending the process without a dump. Allocated at the first call
// and kept for the life of the process (one per query would cost a tenth of a
// millisecond or more each time under Wine); it still holds the last answer,
// so each user clears it first. Null when the memory could not be had (asked
// for again at the next call). For the thread that probes.
char* PluginAnswerBuffer();

// Asks the plug-in for one text (effGetEffectName, effGetVendorString, ...)
// through the cleared answer buffer. A plug-in that writes nothing gives the
// empty text; one that fills the whole buffer without a NUL gets its text cut
// at 512 bytes, never read past the buffer.
CWideString QueryPluginString(AEffect* effect, int32_t opcode, int32_t index = 0);

// The same, telling whether the plug-in answered: it returned non-zero or
// wrote a text (some plug-ins answer 0 after writing theirs).
bool QueryAnsweredPluginString(AEffect* effect, int32_t opcode, int32_t index, CWideString& text);

// The bytes up to the first NUL; null gives the absent text.
CWideString WidenPluginString(const char* text);
