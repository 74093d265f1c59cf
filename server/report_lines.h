#pragma once
// The pieces every report is made of, written as result lines: a member per
// line ("<label><value>,") and items that hold a whole object on one line.
// Texts are escaped here, so no plug-in text can break a line.
#include <cstdint>

#include "toolkit/shared_text.h"

void WriteReportLine(const char* text);
void WriteTextMember(const char* label, const CWideString& value);
void WriteNumberMember(const char* label, int64_t value);
void WriteBooleanMember(const char* label, bool value);

// One item line: starts with the item indent, then pieces in order.
class CReportItem {
public:
    CReportItem();
    // A fixed piece of the line, as it stands.
    CReportItem& Piece(const char* text);
    // A piece, then the value as a quoted, escaped text.
    CReportItem& Text(const char* label, const CWideString& value);
    CReportItem& Number(const char* label, int64_t value);
    void Write() const;

private:
    CWideString m_line;
};
