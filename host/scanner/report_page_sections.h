#pragma once
// The sections the report page is made of, each drawn by a file of its own and
// put in order by report_page.cpp, which also writes the page's head and
// style:
//   report_page_filter.cpp    the filter: its inputs, rules and bar, and the
//                             attributes it matches on
//   report_page_browse.cpp    what a plug-in browser shows: presets, ARA,
//                             replacements
//   report_page_tables.cpp    the tables: counts by status and format, the
//                             checks' counts, the slowest, every plug-in
//   report_page_checks.cpp    a check in detail: its cell and facts in a
//                             plug-in's row with the editor's picture, and a
//                             check that did not pass in full
//   report_page_failures.cpp  what did not scan cleanly (a crash, a hang, the
//                             windows shown) and what was left running
// Each appends its HTML to `html`.
#include <cstddef>
#include <string>
#include <vector>

#include "host/scanner/report_page_format.h"

namespace heliodrum {
namespace report_page {

// The filter (report_page_filter.cpp). Its choices are the check statuses,
// kUnchecked and the real-time mark on a page with checks, then the marks a
// plug-in browser shows (presets, ARA, replacing others) on a page with any,
// then the plug-ins that started programs on a page with any.
std::vector<std::string> CheckChoices();
std::vector<std::string> FilterChoices(const SPageEntries& page);
// The radio buttons, which come before everything they filter.
std::string FilterInputs(const SPageEntries& page);
// The rules that hide what a choice does not name.
std::string FilterStyle(const SPageEntries& page);
void FilterBar(std::string& html, const std::vector<const Json*>& entries, const SPageEntries& page);
// The filter's attributes for an element that shows one entry; none on a page without a filter.
std::string CheckAttribute(const Json& entry, const SPageEntries& page);
// The attributes of the marks an entry carries (not real-time safe, presets, ...).
std::string MarkAttributes(const Json& entry);
// The attribute of a group of entries: the statuses and marks of those it shows.
std::string GroupChecks(const std::vector<const Json*>& entries);

// The tables (report_page_tables.cpp).
void SummaryPart(std::string& html, const std::vector<const Json*>& entries);
// The checks by status and format, not checked last.
void CheckSummaryPart(std::string& html, const std::vector<const Json*>& entries);
void SlowestPart(std::string& html, std::vector<const Json*> entries, const SPageEntries& page, size_t slowest);
void EveryPluginPart(std::string& html, const SPageEntries& page, const SReportPageInputs& extra);

// What a plug-in browser shows (report_page_browse.cpp).
// The marks beside a plug-in's label: ARA, what it replaces or is replaced
// by, what could not be read of these.
std::string BrowseMarks(const Json& entry, const SPageEntries& page);
// The presets column of a plug-in's row: the count, the names on demand.
std::string PresetsCell(const Json& entry);

// A check (report_page_checks.cpp).
// The check column of a plug-in's row.
std::string CheckCell(const Json& entry, size_t number);
// The facts a host shows, in the columns after it.
std::string FactCells(const Json& entry, size_t number, const SReportPageInputs& extra);
// A check that did not pass, in full.
void CheckFailurePart(std::string& html, const Json& entry, size_t number, const SReportPageInputs& extra);

// What did not go well in the scan (report_page_failures.cpp).
void CrashPart(std::string& html, const Json& crash);
void HangPart(std::string& html, const Json& hang, const SReportPageInputs& extra);
void WindowsPart(std::string& html, const Json& windows, size_t largest);
// The mark beside a plug-in's label of the programs its module started.
std::string ProgramsMark(const Json& entry);
// A plug-in that did not scan cleanly.
void FailurePart(std::string& html, const Json& entry, const SPageEntries& page, const SReportPageInputs& extra);
// What a module left running when the server was done with it, and the
// programs it started.
void LeftBehindPart(std::string& html, const std::vector<const Json*>& entries, const SReportPageInputs& extra);

}  // namespace report_page
}  // namespace heliodrum
