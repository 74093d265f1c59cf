#pragma once
// Console tables: texts padded into columns.
#include <string>

namespace heliodrum {

// `text` with blanks after it up to `width` characters; a longer text as it is.
inline std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace heliodrum
