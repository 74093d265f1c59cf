#pragma once
// The edge between the C interface and the C++ inside: every exported
// function runs its body through Guarded, so no exception crosses, and hands
// texts out through HandOut, as blocks the library's own free releases.
#include <exception>
#include <new>
#include <string>

#include "host/c_api/heliodrum_scan.h"

namespace heliodrum {

// A copy of `text` in a block for heliodrum_scan_free; null when out of memory.
char* CopyText(const std::string& text);

// Sets `*out` (when `out` is not null) to a copy of `text`.
int32_t HandOut(const std::string& text, char** out);

// Sets `*errorText` (when not null) to `text`; returns `code`.
int32_t Fail(int32_t code, const std::string& text, char** errorText);
// The same with `first` and `second` joined, allocating nothing but the
// text itself: for the failures of the boundary, where nothing may throw.
int32_t FailNoThrow(int32_t code, const char* first, const char* second, char** errorText) noexcept;

// Clears an out parameter the caller gave, so a failure leaves no stale pointer.
inline void ClearOut(char** out) {
    if (out) *out = nullptr;
}

// Runs `body` (returning a result code) and turns whatever it throws into
// one, with what it said as `errorText`.
template <typename TBody>
int32_t Guarded(char** errorText, TBody&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return FailNoThrow(HELIODRUM_SCAN_E_MEMORY, "out of memory", "", errorText);
    } catch (const std::exception& error) {
        return FailNoThrow(HELIODRUM_SCAN_E_INTERNAL, "heliodrum_scan: ", error.what(), errorText);
    } catch (...) {
        return FailNoThrow(HELIODRUM_SCAN_E_INTERNAL, "heliodrum_scan: an unknown failure", "", errorText);
    }
}

// The same for a body that returns nothing to report but its failure.
template <typename TBody>
void GuardedQuietly(TBody&& body) noexcept {
    Guarded(nullptr, [&] {
        body();
        return HELIODRUM_SCAN_OK;
    });
}

}  // namespace heliodrum
