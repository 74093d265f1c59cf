#pragma once
// Numbers in hexadecimal as the host writes them in lists, reasons and pages:
// "0x" and upper-case digits.
#include <cstdint>
#include <string>

namespace heliodrum {

// At least `digits` digits, zero-padded: HexText(5, 8) is "0x00000005".
std::string HexText(uint64_t value, int digits);

// An address as wide as it needs: eight digits for one that fits in 32 bits,
// sixteen beyond.
std::string AddressText(uint64_t address);

}  // namespace heliodrum
