#pragma once
// Reads one line of a server's report from left to right, for the answer
// parsers of every format: each step either matches exactly or fails, leaving
// a problem that names the column.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/pipe_protocol.h"

namespace heliodrum {

// The value of a hexadecimal digit, or -1; either case may be refused.
int HexDigit(char c, bool upperOnly, bool lowerOnly);

// Turns the escaped code units into UTF-8. The server escapes code units, not
// characters, so a pair of surrogates arrives as two escapes; one without its
// partner cannot be UTF-8 and becomes U+FFFD.
std::string Utf16ToUtf8(const std::vector<uint16_t>& units);

// Walks one report line from left to right; every step either matches exactly
// or fails, leaving `problem` set.
class CReportLineReader {
public:
    explicit CReportLineReader(const std::string& line) : m_line(line) {}

    bool Literal(const char* text) {
        const size_t length = std::strlen(text);
        if (m_line.compare(m_position, length, text) != 0) return Fail(std::string("expected '") + text + "'");
        m_position += length;
        return true;
    }

    bool HexId(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 8; ++i) {
            const int digit = m_position < m_line.size() ? HexDigit(m_line[m_position], true, false) : -1;
            if (digit < 0) return Fail("expected eight upper-case hexadecimal digits");
            value = value << 4 | static_cast<uint32_t>(digit);
            ++m_position;
        }
        return true;
    }

    // Exactly `count` upper-case hexadecimal digits, kept as text (a VST3
    // class id has 32).
    bool UpperHexDigits(size_t count, std::string& digits) {
        digits.clear();
        for (size_t i = 0; i < count; ++i) {
            if (m_position >= m_line.size() || HexDigit(m_line[m_position], true, false) < 0)
                return Fail("expected " + std::to_string(count) + " upper-case hexadecimal digits");
            digits += m_line[m_position++];
        }
        return true;
    }

    // True, and past it, when the line goes on with `text`; otherwise false
    // without a problem, for what may or may not come next.
    bool Optional(const char* text) {
        const size_t length = std::strlen(text);
        if (m_line.compare(m_position, length, text) != 0) return false;
        m_position += length;
        return true;
    }

    // A quoted text as the server escapes it: printable ASCII as it is, the
    // eight short escapes, and \u with four lower-case digits for the rest.
    bool Text(std::string& value) { return Literal("\"") && TextBody(value) && Literal("\""); }

    // The inside of a quoted text, up to (not past) its closing quote, for a
    // text whose closing quote begins the literal after it.
    bool TextBody(std::string& value) {
        std::vector<uint16_t> units;
        for (;;) {
            if (m_position >= m_line.size()) return Fail("unterminated text");
            const char c = m_line[m_position];
            if (c == '"') break;
            ++m_position;
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte > 0x7E) return Fail("unescaped character in a text");
            if (c != '\\') {
                units.push_back(byte);
                continue;
            }
            if (m_position >= m_line.size()) return Fail("unterminated escape");
            const char escape = m_line[m_position++];
            switch (escape) {
                case '"': units.push_back('"'); break;
                case '\\': units.push_back('\\'); break;
                case '/': units.push_back('/'); break;
                case 'b': units.push_back('\b'); break;
                case 'f': units.push_back('\f'); break;
                case 'n': units.push_back('\n'); break;
                case 'r': units.push_back('\r'); break;
                case 't': units.push_back('\t'); break;
                case 'u': {
                    uint16_t unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = m_position < m_line.size() ? HexDigit(m_line[m_position], false, true) : -1;
                        if (digit < 0) return Fail("\\u needs four lower-case hexadecimal digits");
                        unit = static_cast<uint16_t>(unit << 4 | digit);
                        ++m_position;
                    }
                    units.push_back(unit);
                    break;
                }
                default: return Fail(std::string("unknown escape \\") + escape);
            }
        }
        value = Utf16ToUtf8(units);
        return true;
    }

    // A signed 32-bit decimal number: an optional minus sign and digits.
    bool Integer(int32_t& value) {
        const size_t start = m_position;
        if (m_position < m_line.size() && m_line[m_position] == '-') ++m_position;
        int64_t magnitude = 0;
        size_t digits = 0;
        while (m_position < m_line.size() && m_line[m_position] >= '0' && m_line[m_position] <= '9') {
            magnitude = magnitude * 10 + (m_line[m_position++] - '0');
            if (++digits > 10) return Fail("number out of range");
        }
        if (digits == 0) return Fail("expected a number");
        const bool negative = m_line[start] == '-';
        const int64_t signedValue = negative ? -magnitude : magnitude;
        if (signedValue < INT32_MIN || signedValue > INT32_MAX) return Fail("number out of range");
        value = static_cast<int32_t>(signedValue);
        return true;
    }

    // A signed 64-bit decimal number: an optional minus sign and digits.
    bool Integer64(int64_t& value) {
        const bool negative = m_position < m_line.size() && m_line[m_position] == '-';
        if (negative) ++m_position;
        uint64_t magnitude = 0;
        size_t digits = 0;
        while (m_position < m_line.size() && m_line[m_position] >= '0' && m_line[m_position] <= '9') {
            if (++digits > 19) return Fail("number out of range");
            magnitude = magnitude * 10 + static_cast<uint64_t>(m_line[m_position++] - '0');
        }
        if (digits == 0) return Fail("expected a number");
        if (magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) return Fail("number out of range");
        value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }

    // A real number as the server writes one: an optional minus sign, digits,
    // and optionally a point and more digits; never an exponent. Read digit
    // by digit, not by strtod, whose decimal point is the locale's (a host
    // that loads the library may have set one with a comma).
    bool Real(double& value) {
        const bool negative = m_position < m_line.size() && m_line[m_position] == '-';
        if (negative) ++m_position;
        double number = 0;
        size_t digits = 0;
        while (m_position < m_line.size() && m_line[m_position] >= '0' && m_line[m_position] <= '9') {
            if (++digits > 40) return Fail("number out of range");
            number = number * 10 + (m_line[m_position++] - '0');
        }
        if (digits == 0) return Fail("expected a number");
        if (m_position < m_line.size() && m_line[m_position] == '.') {
            ++m_position;
            // the fraction's first 17 digits as one whole number, divided once
            uint64_t fraction = 0;
            double scale = 1;
            size_t fractionDigits = 0;
            while (m_position < m_line.size() && m_line[m_position] >= '0' && m_line[m_position] <= '9') {
                if (++fractionDigits <= 17) {
                    fraction = fraction * 10 + static_cast<uint64_t>(m_line[m_position] - '0');
                    scale *= 10;
                }
                ++m_position;
            }
            if (fractionDigits == 0) return Fail("expected digits after the point");
            number += static_cast<double>(fraction) / scale;
        }
        value = negative ? -number : number;
        return true;
    }

    // An unsigned 32-bit decimal number: digits only.
    bool Unsigned(uint32_t& value) {
        uint64_t number = 0;
        size_t digits = 0;
        while (m_position < m_line.size() && m_line[m_position] >= '0' && m_line[m_position] <= '9') {
            number = number * 10 + static_cast<uint64_t>(m_line[m_position++] - '0');
            if (++digits > 10 || number > UINT32_MAX) return Fail("number out of range");
        }
        if (digits == 0) return Fail("expected a number");
        value = static_cast<uint32_t>(number);
        return true;
    }

    bool Boolean(bool& value) {
        if (m_line.compare(m_position, 4, "true") == 0) {
            m_position += 4;
            value = true;
            return true;
        }
        if (m_line.compare(m_position, 5, "false") == 0) {
            m_position += 5;
            value = false;
            return true;
        }
        return Fail("expected true or false");
    }

    bool End() { return m_position == m_line.size() || Fail("unexpected text at the end"); }

    const std::string& Problem() const { return m_problem; }

private:
    bool Fail(const std::string& problem) {
        if (m_problem.empty()) m_problem = problem + " at column " + std::to_string(m_position + 1);
        return false;
    }

    const std::string& m_line;
    size_t m_position = 0;
    std::string m_problem;
};

// Walks a report's lines from top to bottom for the parsers of the formats
// whose answers are read line by line with CReportLineReader (VST3, CLAP):
// each step reads the line at the cursor and moves past it when it matched;
// the first problem is kept with the line it was found on.
class CReportCursor {
public:

    explicit CReportCursor(const std::vector<std::string>& lines) : m_lines(lines) {}

    const std::string& Problem() const { return m_problem; }

protected:
    bool Fail(const std::string& what) {
        if (m_problem.empty()) {
            const std::string line = m_index < m_lines.size() ? m_lines[m_index] : "";
            m_problem = "report line " + std::to_string(m_index + 1) + " '" + line + "': " + what;
        }
        return false;
    }

    // A problem found on a line the cursor already left.
    bool FailAt(size_t index, const std::string& what) {
        m_index = index;
        return Fail(what);
    }

    // The line at the cursor, read by `read` with a reader of its own; the
    // cursor moves on when it matched.
    template <typename TRead>
    bool Line(TRead read) {
        if (m_index >= m_lines.size()) return Fail("the report ends early");
        CReportLineReader reader(m_lines[m_index]);
        std::string problem;
        if (!read(reader, problem)) return Fail(problem.empty() ? reader.Problem() : problem);
        ++m_index;
        return true;
    }

    bool Exactly(const char* text) {
        return Line([&](CReportLineReader& reader, std::string&) { return reader.Literal(text) && reader.End(); });
    }

    // A line that is `text` exactly, taken when it is there.
    bool Optional(const char* text) {
        if (m_index >= m_lines.size() || m_lines[m_index] != text) return false;
        ++m_index;
        return true;
    }

    bool StartsWith(const char* text) const {
        return m_index < m_lines.size() && m_lines[m_index].compare(0, std::strlen(text), text) == 0;
    }

    // `label`, a quoted text and a comma: a text member of the report.
    bool TextMember(const char* label, std::string& value) {
        return Line([&](CReportLineReader& reader, std::string&) {
            return reader.Literal(label) && reader.Text(value) && reader.Literal(",") && reader.End();
        });
    }

    // A list's opening line, one item a line (read whole by `read` from a
    // reader of its own), and `close`; a server that sends more than `most`
    // items is not believed.
    template <typename TItem, typename TRead>
    bool ItemList(const char* open, const char* close, size_t most, std::vector<TItem>& items, TRead read) {
        if (!Exactly(open)) return false;
        while (!Optional(close)) {
            if (items.size() == most) return Fail("more than " + std::to_string(most) + " items in a list");
            TItem item;
            if (!Line([&](CReportLineReader& reader, std::string& problem) {
                    return read(reader, item, problem) && reader.End();
                }))
                return false;
            items.push_back(std::move(item));
        }
        return true;
    }

    // A list of texts, one a line, each followed by a comma.
    bool TextList(const char* open, const char* close, size_t most, std::vector<std::string>& texts) {
        return ItemList(open, close, most, texts, [](CReportLineReader& reader, std::string& text, std::string&) {
            return reader.Literal(pipe_protocol::kItemIndent) && reader.Text(text) && reader.Literal(",");
        });
    }

    // Nothing after the report's closing line.
    bool AtEnd() { return m_index == m_lines.size() || Fail("a line after the report's end"); }

    const std::vector<std::string>& m_lines;
    size_t m_index = 0;
    std::string m_problem;
};

}  // namespace heliodrum
