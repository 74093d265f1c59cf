#pragma once
// The scan as one HTML page a person opens in a browser: the counts by status
// and format, every plug-in that did not scan cleanly with its reason, its
// crash and the pictures of the windows it showed, the slowest plug-ins, then
// every plug-in by format and vendor. Entries whose module file is gone
// (`missing`) are greyed and marked, and counted under the summary's table.
//
// When any entry was checked (plugin_check.h), the page also shows the
// checks: their counts by status and format; every check that did not pass
// in full, before the scan's failures (each problem, the facts, a crash's or
// hang's details as a scan failure has them); in the rows of every plug-in
// a check column (passed, or the status, stage and first problem with a link
// to that detail; "not checked" for the others) and the facts a host shows
// (latency, tail, parameters, editor), with the editor's picture as a
// thumbnail that opens full size on a click. A filter by check status (all,
// passed, failed, crashed, timeout, error, not checked) hides the plug-ins it
// does not name wherever the page lists them. A page without checks looks as
// before.
//
// The page stands alone: its style is inline, it runs no script, and pictures
// are embedded as data: addresses, once each. What a reader does happens in
// the style: the filter is a set of radio buttons before the page's content
// (rules of the form `#filter-failed:checked ~ .page [data-check]:not(...)`),
// a thumbnail a checkbox before its label. Every text a plug-in or the disk
// gave goes through EscapeHtml, which also makes control characters and
// bidirectional overrides visible.
//
// The page reads each entry in its JSON form, the one the list file holds
// (ListToJsonText), so whatever the list keeps the page can show, the crash,
// windows and hang members (servers/failure_details.h) and the check among it.
// Pictures (a window's, an editor's) are read from the paths the list holds;
// a missing file, one larger than `largestPicture` or one that is no PNG is
// named with the reason instead.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/list/plugin_list.h"
#include "host/servers/failure_details.h"

namespace heliodrum {

struct SReportPageInputs {
    std::string title = "Heliodrum plug-in scan";
    std::string subtitle;  // e.g. when the scan ran and which list it wrote; shown as it is
    size_t slowest = 10;   // how many of the slowest plug-ins are listed
    // A picture file larger than this is named, not embedded.
    size_t largestPicture = 4u << 20;
    // How the files the page names (modules, dumps) are shown, e.g. as Linux
    // paths under Wine; empty: as the list holds them. Pictures are read by
    // the paths the list holds.
    std::function<std::string(const std::string&)> shownPath;
};

std::string ReportPageHtml(const std::vector<SPluginEntry>& list, const SReportPageInputs& extra);
// The same from the list's "plugins" array as the list file holds it.
std::string ReportPageHtmlFromJson(const nlohmann::json& plugins, const SReportPageInputs& extra);

// Text made safe for HTML element content and attribute values.
std::string EscapeHtml(const std::string& text);
// Bytes as base64, for data: addresses.
std::string Base64(const std::string& bytes);

// Writes the page (or any text) to a file; false with the reason.
bool SaveReportPage(const std::wstring& path, const std::string& html, std::string& problem);

}  // namespace heliodrum
