#pragma once
// Texts a VST3 plug-in hands over in fixed arrays of its records. Each is read
// up to its first terminator or the end of its array, whichever comes first,
// so a plug-in that fills an array to the brim never makes us read past it.
#include <cstddef>

#include "toolkit/shared_text.h"

// 8-bit texts are UTF-8. Bytes that are not (a module written for a code page)
// are taken one for one as ISO-8859-1, the way VST 2 texts are read, rather
// than lost. Never absent: nothing gives the empty text.
CWideString ReadPluginBytes(const char* bytes, size_t capacity);
// UTF-16 texts, unit for unit. Never absent.
CWideString ReadPluginUnits(const char16_t* units, size_t capacity);

template <size_t N>
CWideString ReadPluginText(const char (&bytes)[N]) {
    return ReadPluginBytes(bytes, N);
}

template <size_t N>
CWideString ReadPluginText(const char16_t (&units)[N]) {
    return ReadPluginUnits(units, N);
}
