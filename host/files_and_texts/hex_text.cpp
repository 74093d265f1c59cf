#include "host/files_and_texts/hex_text.h"

#include <cstdio>

namespace heliodrum {

std::string HexText(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string AddressText(uint64_t address) { return HexText(address, address > 0xFFFFFFFFull ? 16 : 8); }

}  // namespace heliodrum
