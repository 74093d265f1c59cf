#include "probe/vst3/class_id.h"

#include <cstring>

namespace {

// Where each byte of the id goes in the text, two digits per byte: the GUID's
// two leading fields are little-endian numbers printed most significant first.
constexpr int kByteAtDigitPair[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int DigitValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

}  // namespace

void FormatClassId(const vst3::TUID& id, char (&text)[kClassIdTextLength + 1]) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int pair = 0; pair < 16; ++pair) {
        const unsigned byte = static_cast<unsigned char>(id[kByteAtDigitPair[pair]]);
        text[2 * pair] = kDigits[byte >> 4];
        text[2 * pair + 1] = kDigits[byte & 0x0F];
    }
    text[kClassIdTextLength] = 0;
}

bool ParseClassId(const char* text, size_t length, vst3::TUID& id) {
    if (!text || length != kClassIdTextLength) return false;
    vst3::TUID parsed;
    for (int pair = 0; pair < 16; ++pair) {
        const int high = DigitValue(text[2 * pair]);
        const int low = DigitValue(text[2 * pair + 1]);
        if (high < 0 || low < 0) return false;
        parsed[kByteAtDigitPair[pair]] = static_cast<char>(high << 4 | low);
    }
    std::memcpy(id, parsed, sizeof(parsed));
    return true;
}

bool ParseClassId(const char* text, vst3::TUID& id) {
    if (!text) return false;
    return ParseClassId(text, std::strlen(text), id);
}
