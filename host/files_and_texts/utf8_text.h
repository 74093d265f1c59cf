#pragma once
// Conversions between the UTF-16 paths of the file system and the UTF-8 text
// of the request pipe, the plug-in list and the console.
#include <cstddef>
#include <cstdint>
#include <string>

namespace heliodrum {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// The length of the UTF-8 sequence at `at` and its code point in `code`; 0
// when the bytes there are no valid sequence (a stray continuation byte, a
// cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
size_t DecodeUtf8At(const std::string& text, size_t at, uint32_t& code);
// Whether the whole text is valid UTF-8.
bool IsValidUtf8(const std::string& text);

// The longest start of `text` of at most `most` bytes that does not cut a
// UTF-8 sequence: for texts a plug-in hands us, kept within bounds.
std::string Utf8Prefix(const std::string& text, size_t most);

// ASCII letters folded to lower case: Windows paths compare without case.
std::wstring FoldCase(const std::wstring& text);

}  // namespace heliodrum
