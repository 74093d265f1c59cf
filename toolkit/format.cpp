/*
 * A formatter that never allocates. FormatInto walks the format once and sends every output unit
 * to a CFormatSink, which stores what fits and counts everything. FormatArgs runs it twice: once
 * with no buffer to measure, then into a buffer reserved for that length plus a terminator.
 * Arguments are consumed in order, and %% and unknown conversions consume none.
 */
#include "toolkit/format.h"

namespace {

// Collects output while counting every unit, written or not.
class CFormatSink {
public:
    CFormatSink(wchar_t* out, int32_t capacity) : m_out(out), m_capacity(capacity) {}
    void Put(wchar_t unit) {
        // The +1 keeps the last slot for the terminator: with capacity 6, only indices 0 to 4
        // receive units, yet every unit is counted.
        if (m_out && m_count + 1 < m_capacity) m_out[m_count] = unit;
        ++m_count;
    }
    void Finish() {
        if (!m_out || m_capacity <= 0) return;
        // Truncated output is terminated at capacity - 1. A null buffer or a capacity of zero gets
        // no terminator.
        m_out[m_count < m_capacity ? m_count : m_capacity - 1] = 0;
    }
    int32_t Count() const { return m_count; }

private:
    wchar_t* m_out;
    int32_t m_capacity;
    int32_t m_count = 0;
};

void PutText(CFormatSink& sink, const wchar_t* text) {
    if (!text) text = L"(null)";
    while (*text) sink.Put(*text++);
}

void PutBytes(CFormatSink& sink, const char* text) {
    if (!text) {
        PutText(sink, nullptr);
        return;
    }
    // each byte becomes the code unit of the same value
    while (*text) sink.Put(static_cast<wchar_t>(static_cast<unsigned char>(*text++)));
}

void PutDigits(CFormatSink& sink, uint64_t value, unsigned base, bool upper, int32_t minDigits,
               bool negative) {
    // 24 units are enough, since a 64-bit value has at most 20 decimal or 16 hexadecimal digits.
    wchar_t digits[24];
    int32_t count = 0;
    const wchar_t* alphabet = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    do {
        digits[count++] = alphabet[value % base];
        value /= base;
    } while (value != 0);
    if (negative) sink.Put(L'-');
    // The sign precedes the zero padding, so -7 with precision 3 prints "-007". A precision of -1
    // or less than the digit count pads nothing.
    for (int32_t pad = count; pad < minDigits; ++pad) sink.Put(L'0');
    while (count > 0) sink.Put(digits[--count]);
}

}  // namespace

int32_t FormatInto(wchar_t* out, int32_t capacity, const wchar_t* format, const SFormatArg* args,
                   int32_t argCount) {
    CFormatSink sink(out, capacity);
    int32_t next = 0;
    const SFormatArg none;
    // A null format produces empty output and a count of 0.
    for (const wchar_t* p = format; p && *p; ++p) {
        if (*p != L'%') {
            sink.Put(*p);
            continue;
        }
        const wchar_t* start = p++;
        int32_t precision = -1;
        if (*p == L'.') {
            precision = 0;
            // "%." with no digits gives precision 0.
            for (++p; *p >= L'0' && *p <= L'9'; ++p) precision = precision * 10 + (*p - L'0');
        }
        // Past the last argument, the default kNone argument applies, so %s prints "(null)" and %i
        // prints 0.
        const SFormatArg& arg = next < argCount ? args[next] : none;
        switch (*p) {
            case L'%':
                sink.Put(L'%');
                // continue skips the ++next below, so %% consumes no argument.
                continue;
            case L's':
                PutText(sink, arg.kind == SFormatArg::kWide ? arg.wide : nullptr);
                break;
            case L'S':
                PutBytes(sink, arg.kind == SFormatArg::kNarrow ? arg.narrow : nullptr);
                break;
            case L'i':
            case L'd': {
                const int64_t value =
                    arg.kind == SFormatArg::kInteger64 ? arg.integer : static_cast<int32_t>(arg.integer);
                // Subtracting in unsigned arithmetic gives the magnitude of the most negative
                // 64-bit value, 9223372036854775808, without signed overflow.
                const uint64_t magnitude = value < 0 ? 0ull - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
                PutDigits(sink, magnitude, 10, false, precision, value < 0);
                break;
            }
            case L'x':
            case L'X':
                PutDigits(sink, static_cast<uint32_t>(arg.integer), 16, *p == L'X', precision, false);
                break;
            case L'p':
                // a pointer is always written with all its digits: 8 on x86, 16 on x64
                PutDigits(sink, reinterpret_cast<uintptr_t>(arg.kind == SFormatArg::kPointer ? arg.pointer : nullptr),
                          16, true, static_cast<int32_t>(2 * sizeof(void*)), false);
                break;
            default:
                // not a conversion this formatter knows: copy it as it stands
                for (const wchar_t* q = start; q <= p && *q; ++q) sink.Put(*q);
                // At the terminator, p steps back so the loop's ++p lands on the terminator
                // instead of past it.
                if (!*p) --p;
                continue;
        }
        ++next;
    }
    sink.Finish();
    return sink.Count();
}

CWideString FormatArgs(const wchar_t* format, const SFormatArg* args, int32_t argCount) {
    int32_t measured = FormatInto(nullptr, 0, format, args, argCount);
    // A negative count is clamped to -1, so the reservation asked for is 0.
    if (measured < 0) measured = -1;
    CWideString text;
    wchar_t* buffer = text.Reserve(measured + 1);
    // A failed reservation yields the absent text, not an empty one.
    if (!buffer) return CWideString();
    // The capacity is the measured length plus one, so the whole text and its terminator fit.
    FormatInto(buffer, measured + 1, format, args, argCount);
    return text;
}
