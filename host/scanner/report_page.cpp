// The page as a whole: its head and style, and its sections in their order
// (report_page_sections.h draws them).
#include "host/scanner/report_page.h"

#include <windows.h>

#include "host/files_and_texts/utf8_text.h"
#include "host/scanner/report_page_sections.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

// The page's look; what the filter adds is made from its choices (FilterStyle).
const char kStyle[] = R"(
body { font: 14px/1.45 system-ui, sans-serif; margin: 24px auto; max-width: 1200px; color: #1d1f23; background: #fafafa; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 32px 0 10px; border-bottom: 2px solid #d8dbe0; padding-bottom: 4px; }
h3 { font-size: 16px; margin: 22px 0 6px; }
h4 { font-size: 14px; margin: 14px 0 4px; color: #4a4f57; }
.subtitle { color: #5a6069; margin: 0 0 16px; }
table { border-collapse: collapse; background: #fff; margin: 6px 0 12px; }
th, td { border: 1px solid #d8dbe0; padding: 4px 10px; text-align: left; vertical-align: top; }
th { background: #eef0f3; font-weight: 600; }
td.label { overflow-wrap: anywhere; min-width: 10em; }
td.path { min-width: 12em; }
td.check { max-width: 18em; overflow-wrap: anywhere; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.status { display: inline-block; border-radius: 3px; padding: 0 6px; font-size: 12px; font-weight: 600; color: #fff; background: #6b7280; }
.status-ok { background: #2f855a; }
.status-failed, .status-error { background: #b7791f; }
.status-timeout { background: #6b46c1; }
.status-crashed { background: #c53030; }
.failure { background: #fff; border: 1px solid #d8dbe0; border-left: 5px solid #c53030; padding: 8px 14px; margin: 10px 0; }
.failure.timeout { border-left-color: #6b46c1; }
.failure.failed, .failure.error { border-left-color: #b7791f; }
.failure.passed { border-left-color: #d69e2e; }
.failure.unsupported, .failure.unreadable, .failure.skipped, .failure.left-behind { border-left-color: #6b7280; }
.failure h3 { margin: 4px 0; }
.path, .mono { font-family: ui-monospace, monospace; font-size: 12.5px; word-break: break-all; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px; margin: 6px 0; }
dt { color: #5a6069; }
dd { margin: 0; }
.window { border: 1px dashed #b9bec6; padding: 6px 10px; margin: 8px 0; display: inline-block; vertical-align: top; }
.window img { display: block; border: 1px solid #9aa0a8; margin-top: 6px; max-width: 100%; }
.picture-problem { color: #c53030; }
tr.missing td, .failure.missing, .failure.missing dd { color: #8a8f98; }
.missing .status { opacity: 0.5; }
.failure.missing { border-left-color: #b9bec6; background: #f4f5f7; }
.mark-missing { display: inline-block; border: 1px solid #8a8f98; border-radius: 3px; padding: 0 5px; font-size: 11px; font-weight: 600; color: #5a6069; background: #fff; }
.status-passed { background: #2f855a; }
.quiet { color: #8a8f98; }
td.check { min-width: 9em; }
td.check .problem { font-size: 12.5px; max-width: 30em; margin-top: 2px; }
td.check .warning, td.realtime.warning, span.warning { color: #975a16; }
td.check .warning { font-size: 12.5px; max-width: 30em; margin-top: 2px; }
td.realtime { font-size: 12.5px; max-width: 16em; }
ul.warnings li { color: #975a16; }
td.check a, .failure a { font-size: 12.5px; }
ol.problems { margin: 4px 0 8px; padding-left: 24px; }
[id] { scroll-margin-top: 56px; }
nav.filter { position: sticky; top: 0; z-index: 5; background: #fafafa; padding: 8px 0; margin: 16px 0 0; border-bottom: 1px solid #d8dbe0; }
nav.filter label { display: inline-block; border: 1px solid #b9bec6; border-radius: 14px; padding: 1px 10px; margin: 2px 3px; cursor: pointer; background: #fff; }
nav.filter label.none { color: #8a8f98; }
input.filter, input.zoom { position: fixed; top: 0; left: 0; opacity: 0; pointer-events: none; }
label.zoom { display: inline-block; margin-top: 4px; cursor: zoom-in; }
label.zoom img { display: block; width: auto; height: auto; max-width: 160px; max-height: 100px; border: 1px solid #9aa0a8; }
input.zoom:checked + label.zoom { position: fixed; top: 0; left: 0; right: 0; bottom: 0; z-index: 10; margin: 0; display: flex; overflow: auto; background: rgba(20, 22, 26, 0.85); cursor: zoom-out; }
input.zoom:checked + label.zoom img { max-width: none; max-height: none; margin: auto; border: 0; box-shadow: 0 4px 24px #000; }
input.zoom:focus-visible + label.zoom img { outline: 2px solid #2b6cb0; }
nav.filter .filter-group { color: #5a6069; margin-left: 8px; }
.mark { display: inline-block; border-radius: 3px; padding: 0 5px; font-size: 11px; font-weight: 600; border: 1px solid; cursor: help; }
.mark.ara { color: #2c5282; border-color: #2c5282; background: #ebf4ff; }
.mark.replaces { color: #276749; border-color: #276749; background: #f0fff4; }
.mark.replaced { color: #744210; border-color: #975a16; background: #fffaf0; }
.mark.programs { color: #9b2c2c; border-color: #c53030; background: #fff5f5; }
details.browse-problems { font-size: 12.5px; color: #975a16; }
td.presets details summary { cursor: pointer; white-space: nowrap; }
td.presets ol { margin: 4px 0; padding-left: 22px; font-size: 12.5px; max-height: 20em; overflow-y: auto; }
.gpu { display: inline-block; max-width: 160px; margin-top: 4px; padding: 6px 8px; font-size: 12px; color: #4a4f57; background: #eef0f3; border: 1px dashed #9aa0a8; }
)";

}  // namespace

using namespace report_page;

std::string ReportPageHtmlFromJson(const Json& plugins, const SReportPageInputs& extra) {
    if (!plugins.is_array()) return ReportPageHtmlFromJson(Json::array(), extra);
    SPageEntries page;
    std::vector<const Json*> failures, checkFailures, checkWarnings;
    for (const Json& entry : plugins) {
        if (!entry.is_object()) continue;
        page.number[&entry] = page.all.size();
        page.all.push_back(&entry);
        if (Text(entry, "status") != "ok") failures.push_back(&entry);
        page.browse = page.browse || HasBrowseFacts(entry);
        page.programs = page.programs || StartedPrograms(entry);
        const auto replacedBy = entry.find("replacedBy");
        if (replacedBy != entry.end() && replacedBy->is_object())
            page.replacedNames[Text(*replacedBy, "classId")].push_back(LabelOf(entry));
        if (CheckOf(entry).is_object()) {
            page.checks = true;
            if (CheckStatusOf(entry) != "passed")
                checkFailures.push_back(&entry);
            else if (!RealtimeWarningOf(entry).empty() || !CheckOf(entry).value("warnings", Json::array()).empty())
                checkWarnings.push_back(&entry);
        }
    }
    const std::vector<const Json*>& entries = page.all;

    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       EscapeHtml(extra.title) + "</title>\n<style>" + kStyle +
                       (page.Filtered() ? FilterStyle(page) : std::string()) + "</style>\n</head>\n<body>\n";
    // the filter's inputs come before everything they filter: the rules reach what follows them
    if (page.Filtered()) html += FilterInputs(page) + "<div class=\"page\">\n";
    html += "<h1>" + EscapeHtml(extra.title) + "</h1>\n";
    if (!extra.subtitle.empty()) html += "<p class=\"subtitle\">" + EscapeHtml(extra.subtitle) + "</p>\n";
    SummaryPart(html, entries);
    if (page.checks) CheckSummaryPart(html, entries);
    if (page.Filtered()) FilterBar(html, entries, page);
    if (page.checks) {
        // first the plug-ins a host would load and should not
        html += "<h2 id=\"check-failures\">Checks that did not pass (" + std::to_string(checkFailures.size()) +
                ")</h2>\n";
        if (checkFailures.empty())
            html += "<p>Every checked plug-in passed.</p>\n";
        else
            html += "<p>Each of these misbehaved when it was run as a host runs a plug-in: it may crash, hang or "
                    "disturb the host it is inserted in.</p>\n";
        for (const Json* entry : checkFailures) CheckFailurePart(html, *entry, page.number.at(entry), extra);
        if (!checkWarnings.empty()) {
            html += "<h2 id=\"check-warnings\">Checks that passed with warnings (" +
                    std::to_string(checkWarnings.size()) +
                    ")</h2>\n<p>Each of these works, but a host may want to know: a plug-in that allocates, waits, "
                    "sleeps or opens files on the audio thread may drop out under load.</p>\n";
            for (const Json* entry : checkWarnings) CheckFailurePart(html, *entry, page.number.at(entry), extra);
        }
    }
    html += "<h2 id=\"failures\">Not scanned cleanly (" + std::to_string(failures.size()) + ")</h2>\n";
    if (failures.empty()) html += "<p>Every plug-in scanned cleanly.</p>\n";
    for (const Json* entry : failures) FailurePart(html, *entry, page, extra);
    LeftBehindPart(html, entries, extra);
    SlowestPart(html, entries, page, extra.slowest);
    EveryPluginPart(html, page, extra);
    if (page.Filtered()) html += "</div>\n";
    html += "</body>\n</html>\n";
    return html;
}

std::string ReportPageHtml(const std::vector<SPluginEntry>& list, const SReportPageInputs& extra) {
    const Json file = Json::parse(ListToJsonText(list), nullptr, false);
    return ReportPageHtmlFromJson(file.is_object() && file.contains("plugins") ? file["plugins"] : Json::array(), extra);
}

bool SaveReportPage(const std::wstring& path, const std::string& html, std::string& problem) {
    const CScopedFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        problem = "cannot create " + ToUtf8(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(file.Get(), html.data(), static_cast<DWORD>(html.size()), &written, nullptr) ||
        written != html.size()) {
        problem = "cannot write " + ToUtf8(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

}  // namespace heliodrum
