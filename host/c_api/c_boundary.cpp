/*
 * Copies texts into malloc blocks that the C caller then owns, and turns a failure into its result
 * code with an optional reason text. Fail and the header's Guarded both go through FailNoThrow,
 * which joins two C strings without throwing.
 */
#include "host/c_api/c_boundary.h"

#include <cstdlib>
#include <cstring>

namespace heliodrum {

char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

int32_t HandOut(const std::string& text, char** out) {
    // A null out means the caller wants no text, so this counts as success rather than an error.
    if (!out) return HELIODRUM_SCAN_OK;
    *out = CopyText(text);
    return *out ? HELIODRUM_SCAN_OK : HELIODRUM_SCAN_E_MEMORY;
}

int32_t Fail(int32_t code, const std::string& text, char** errorText) {
    return FailNoThrow(code, text.c_str(), "", errorText);
}

int32_t FailNoThrow(int32_t code, const char* first, const char* second, char** errorText) noexcept {
    if (!errorText) return code;
    const size_t firstLength = std::strlen(first), secondLength = std::strlen(second);
    // the reason is a courtesy: without memory for it the code still tells
    *errorText = static_cast<char*>(std::malloc(firstLength + secondLength + 1));
    if (*errorText) {
        std::memcpy(*errorText, first, firstLength);
        // Copying secondLength + 1 bytes brings second's NUL along as the terminator of the joined
        // text.
        std::memcpy(*errorText + firstLength, second, secondLength + 1);
    }
    return code;
}

}  // namespace heliodrum
