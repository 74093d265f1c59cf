#include "server/report_lines.h"

#include "server/json_escape.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

void WriteReportLine(const char* text) { LogResult(L"%S\n", text); }

void WriteTextMember(const char* label, const CWideString& value) {
    LogResult(L"%S\"%s\",\n", label, JsonEscape(value));
}

void WriteNumberMember(const char* label, int64_t value) {
    LogResult(L"%S%i,\n", label, static_cast<long long>(value));
}

void WriteBooleanMember(const char* label, bool value) { LogResult(L"%S%s,\n", label, value ? L"true" : L"false"); }

CReportItem::CReportItem() : m_line(Format(L"%S", pipe_protocol::kItemIndent)) {}

CReportItem& CReportItem::Piece(const char* text) {
    const CWideString piece = Format(L"%S", text);
    m_line.Insert(-1, piece.Text(), -1);
    return *this;
}

CReportItem& CReportItem::Text(const char* label, const CWideString& value) {
    const CWideString piece = Format(L"%S\"%s\"", label, JsonEscape(value));
    m_line.Insert(-1, piece.Text(), -1);
    return *this;
}

CReportItem& CReportItem::Number(const char* label, int64_t value) {
    const CWideString piece = Format(L"%S%i", label, static_cast<long long>(value));
    m_line.Insert(-1, piece.Text(), -1);
    return *this;
}

void CReportItem::Write() const { LogResult(L"%s\n", m_line); }
