#include "host/scanner/report_page.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "host/files_and_texts/file_text.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/files_and_texts/visible_text.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

using Json = nlohmann::json;

std::vector<std::string> StatusOrder() {
    std::vector<std::string> names;
    for (EScanStatus status : kAllStatuses) names.push_back(StatusName(status));
    return names;
}

std::vector<std::string> FormatOrder() {
    return {FormatName(EModuleFormat::kVst2), FormatName(EModuleFormat::kVst3), FormatName(EModuleFormat::kClap)};
}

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
)";

std::string Text(const Json& object, const char* key) {
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return "";
    return found->get<std::string>();
}

double Number(const Json& object, const char* key) {
    if (!object.is_object()) return 0;
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

// A hexadecimal member that may also be a plain JSON number.
std::string HexMember(const Json& object, const char* key, int digits) {
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    if (found == object.end()) return "";
    if (found->is_number_unsigned() || found->is_number_integer()) return HexText(found->get<uint64_t>(), digits);
    return found->is_string() ? found->get<std::string>() : "";
}

std::string Folded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

const Json& Report(const Json& entry) {
    static const Json none;
    const auto found = entry.find("report");
    return found != entry.end() && found->is_object() ? *found : none;
}

std::string NameOf(const Json& entry) {
    std::string name = Text(Report(entry), "name");
    if (name.empty()) name = Text(entry, "subName");
    return name;
}

std::string FileOf(const Json& entry) {
    std::string file = FileNameOf(Text(entry, "path"));
    if (entry.contains("subId") && entry["subId"].is_string()) file += ">" + entry["subId"].get<std::string>();
    return file;
}

// "Name (file.dll)", or the file alone
std::string LabelOf(const Json& entry) {
    const std::string name = NameOf(entry), file = FileOf(entry);
    return name.empty() ? file : name + " (" + file + ")";
}

// A VST 2 report and a VST3 or CLAP plug-in report name the vendor at the top;
// a VST3 or CLAP module report lists its plug-ins, each with its own.
std::string VendorOf(const Json& entry) {
    const Json& report = Report(entry);
    std::string vendor = Text(report, "vendor");
    if (vendor.empty() && report.contains("plugins") && report["plugins"].is_array() && !report["plugins"].empty())
        vendor = Text(report["plugins"][0], "vendor");
    return vendor;
}

// An entry kept from a folder the scan did not name whose module file is gone.
bool IsMissing(const Json& entry) {
    const auto found = entry.find("missing");
    return found != entry.end() && found->is_boolean() && found->get<bool>();
}

std::string MissingMark(const Json& entry) {
    return IsMissing(entry) ? " <span class=\"mark-missing\" title=\"its module file is gone\">missing</span>" : "";
}

// A table row's start tag; a missing entry's row is greyed. On a page with
// checks the row says its entry's check for the filter, and the rows of
// every plug-in carry the entry's number, which a check's detail links to.
std::string RowClass(const Json& entry, const std::string& attributes = "") {
    return std::string(IsMissing(entry) ? "<tr class=\"missing\"" : "<tr") + attributes + ">";
}

std::string StatusBadge(const std::string& status) {
    return "<span class=\"status status-" + EscapeHtml(status) + "\">" + EscapeHtml(status) + "</span>";
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// A file's path as the person reading the page knows it.
std::string Shown(const std::string& path, const SReportPageInputs& extra) {
    return extra.shownPath && !path.empty() ? extra.shownPath(path) : path;
}

void Row(std::string& html, const char* term, const std::string& value, bool mono = false) {
    if (value.empty()) return;
    html += "<dt>" + std::string(term) + "</dt><dd" + (mono ? " class=\"mono\"" : "") + ">" + EscapeHtml(value) +
            "</dd>\n";
}

// The bytes of a picture file the page can embed; else false with a line that
// says why it is not there.
bool PictureBytes(const std::string& path, size_t largest, std::string& bytes, std::string& problemLine) {
    unsigned long error = 0;
    if (!ReadFileText(FromUtf8(path), bytes, error)) {
        problemLine = "<p class=\"picture-problem\">picture not found: <span class=\"path\">" + EscapeHtml(path) +
                      "</span></p>\n";
        return false;
    }
    if (bytes.size() > largest) {
        problemLine = "<p class=\"picture-problem\">picture of " + std::to_string(bytes.size()) +
                      " bytes left out: <span class=\"path\">" + EscapeHtml(path) + "</span></p>\n";
        return false;
    }
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) != 0) {
        problemLine = "<p class=\"picture-problem\">not a PNG picture: <span class=\"path\">" + EscapeHtml(path) +
                      "</span></p>\n";
        return false;
    }
    return true;
}

// The picture as an <img>, or a line that says why it is not there.
std::string Picture(const std::string& path, const std::string& title, size_t largest) {
    if (path.empty()) return "";
    std::string bytes, problem;
    if (!PictureBytes(path, largest, bytes, problem)) return problem;
    return "<img alt=\"" + EscapeHtml("the window " + title) + "\" src=\"data:image/png;base64," + Base64(bytes) +
           "\">\n";
}

void CrashPart(std::string& html, const Json& crash) {
    if (!crash.is_object()) return;
    html += "<h4>Crash</h4>\n<dl>\n";
    Row(html, "dump unread", Text(crash, "problem"));
    Row(html, "what", Text(crash, "kind"));
    const std::string module = Text(crash, "module");
    const std::string offset = HexMember(crash, "offset", 1);
    const std::string address = HexMember(crash, "address", 8);
    if (!module.empty())
        Row(html, "where", module + (offset.empty() ? "" : "+" + offset) +
                               (address.empty() ? "" : " (" + address + ")"), true);
    else if (!address.empty())
        Row(html, "where", address + " outside any module", true);
    const std::string thread = Text(crash, "thread");
    Row(html, "thread", thread == "main" ? "the server's own thread"
                        : thread == "plug-in" ? "a thread the plug-in started"
                                              : thread);
    Row(html, "code", HexMember(crash, "code", 8), true);
    Row(html, "in words", Text(crash, "text"));
    Row(html, "during", Text(crash, "place"));  // a check's: its stage and block
    html += "</dl>\n";
}

void HangPart(std::string& html, const Json& hang, const SReportPageInputs& extra) {
    if (!hang.is_object()) return;
    html += "<h4>Hang</h4>\n<dl>\n";
    Row(html, "seen", Text(hang, "text"));
    Row(html, "waits in", Text(hang, "waitingIn"), true);
    Row(html, "hang dump", Shown(Text(hang, "dump"), extra), true);
    html += "</dl>\n";
}

void WindowsPart(std::string& html, const Json& windows, size_t largest) {
    if (!windows.is_array() || windows.empty()) return;
    html += "<h4>Windows it showed</h4>\n";
    for (const Json& window : windows) {
        const std::string title = Text(window, "title");
        html += "<div class=\"window\">\n<dl>\n";
        Row(html, "title", title.empty() ? "(no title)" : title);
        Row(html, "class", Text(window, "className"), true);
        std::string texts;
        if (window.contains("texts") && window["texts"].is_array())
            for (const Json& text : window["texts"])
                if (text.is_string()) texts += (texts.empty() ? "" : " | ") + text.get<std::string>();
        Row(html, "texts", texts);
        html += "</dl>\n" + Picture(Text(window, "picture"), title, largest) + "</div>\n";
    }
}

// What the page knows of its entries beyond each one's JSON: whether any was
// checked (a page of a plain scan shows no checks at all) and each entry's
// number, which names its row and its check's detail.
struct SPageEntries {
    std::vector<const Json*> all;
    std::map<const Json*, size_t> number;
    bool checks = false;
};

// The check filter's value of an entry that has no check.
const char kUnchecked[] = "unchecked";
// The value of a module's own entry when its plug-ins have entries of their
// own, which are what is checked: no check is owed to it, so it is counted
// under no check status and shown only when every plug-in is.
const char kModuleOfPlugins[] = "module";

// A VST3 or CLAP module's own entry, or a VST 2 shell's (category 10).
bool IsModuleOfPlugins(const Json& entry) {
    const auto subId = entry.find("subId");
    if (subId != entry.end() && subId->is_string()) return false;
    const std::string format = Text(entry, "format");
    if (format == "vst3" || format == "clap") return true;
    const auto report = entry.find("report");
    if (report == entry.end() || !report->is_object()) return false;
    const auto category = report->find("category");
    return category != report->end() && category->is_number_integer() && category->get<int64_t>() == 10;
}

const Json& CheckOf(const Json& entry) {
    static const Json none;
    const auto found = entry.find("check");
    return found != entry.end() && found->is_object() ? *found : none;
}

// "passed", "failed", ..., or kUnchecked: the value the check filter matches.
std::string CheckStatusOf(const Json& entry) {
    const Json& check = CheckOf(entry);
    if (!check.is_object()) return IsModuleOfPlugins(entry) ? kModuleOfPlugins : kUnchecked;
    const std::string status = Text(check, "status");
    return status.empty() ? "unknown" : status;
}

// The filter's attribute for an element that shows one entry; none on a page without checks.
std::string CheckAttribute(const Json& entry, const SPageEntries& page) {
    return page.checks ? " data-check=\"" + EscapeHtml(CheckStatusOf(entry)) + "\"" : "";
}

std::vector<std::string> Problems(const Json& check) {
    std::vector<std::string> problems;
    const auto found = check.find("problems");
    if (found != check.end() && found->is_array())
        for (const Json& problem : *found)
            if (problem.is_string()) problems.push_back(problem.get<std::string>());
    return problems;
}

std::string Whole(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? std::to_string(found->get<int64_t>()) : "";
}

// Facts the check never reached are 0 and false in the list, which would read
// as facts: they are shown only for a check that went on to read them. A
// failed check runs its course unless no instance could be set up; a check
// that crashed or hung never sent its report, even in the editor stage that
// comes after the facts.
bool FactsKnown(const Json& check) {
    const std::string status = Text(check, "status"), stage = Text(check, "stage");
    return status == "passed" || (status == "failed" && stage != "setup");
}

std::string TailText(const Json& check) {
    const std::string tail = Whole(check, "tail");
    return tail == "-1" ? "endless" : tail;
}

// "640 × 400", or empty when the check did not say.
std::string EditorSize(const Json& check) {
    const auto found = check.find("editorSize");
    if (found == check.end() || !found->is_array() || found->size() != 2 || !(*found)[0].is_number_integer() ||
        !(*found)[1].is_number_integer())
        return "";
    return std::to_string((*found)[0].get<int64_t>()) + " \xC3\x97 " + std::to_string((*found)[1].get<int64_t>());
}

std::string EditorText(const Json& check) {
    const auto found = check.find("editor");
    if (found == check.end() || !found->is_boolean()) return "";
    if (!found->get<bool>()) return "no";
    const std::string size = EditorSize(check);
    return size.empty() ? "yes" : "yes, " + size;
}

// The editor's picture as a thumbnail that opens full size and closes again
// with a click (or the space key): a checkbox before its label, styled, so
// the page needs no script and holds the picture's bytes once. Else a line
// that says why the picture is not there.
std::string Thumbnail(const Json& entry, size_t number, const SReportPageInputs& extra) {
    const std::string path = Text(CheckOf(entry), "picture");
    if (path.empty()) return "";
    std::string bytes, problem;
    if (!PictureBytes(path, extra.largestPicture, bytes, problem)) return problem;
    const std::string id = "editor-" + std::to_string(number);
    return "<input type=\"checkbox\" class=\"zoom\" id=\"" + id + "\"><label class=\"zoom\" for=\"" + id +
           "\" title=\"the editor full size: click again to close\"><img alt=\"" +
           EscapeHtml("the editor of " + LabelOf(entry)) + "\" src=\"data:image/png;base64," + Base64(bytes) +
           "\"></label>\n";
}

// The check column: passed; or the status, the stage and the first problem,
// with a link to the check's detail; or a quiet "not checked".
std::string CheckCell(const Json& entry, size_t number) {
    const Json& check = CheckOf(entry);
    if (!check.is_object())
        return IsModuleOfPlugins(entry)
                   ? "<td class=\"check quiet\" title=\"its plug-ins are checked one by one\">its plug-ins are</td>"
                   : "<td class=\"check quiet\">not checked</td>";
    const std::string status = CheckStatusOf(entry);
    std::string cell = "<td class=\"check\">" + StatusBadge(status);
    if (status != "passed") {
        const std::vector<std::string> problems = Problems(check);
        cell += " in " + EscapeHtml(Text(check, "stage"));
        if (!problems.empty()) cell += "<div class=\"problem\">" + EscapeHtml(problems[0]) + "</div>";
        cell += "<a href=\"#check-" + std::to_string(number) + "\">" +
                (problems.size() > 1 ? "all " + std::to_string(problems.size()) + " problems" : std::string("details")) +
                "</a>";
    }
    return cell + "</td>";
}

// The facts a host shows: latency, tail, parameters, editor (with its picture).
std::string FactCells(const Json& entry, size_t number, const SReportPageInputs& extra) {
    const Json& check = CheckOf(entry);
    if (!check.is_object()) return "<td></td><td></td><td></td><td></td>";
    if (!FactsKnown(check))
        return "<td class=\"number quiet\" colspan=\"4\" title=\"the check ended before it read them\">"
               "not reached</td>";
    return "<td class=\"number\">" + EscapeHtml(Whole(check, "latency")) + "</td><td class=\"number\">" +
           EscapeHtml(TailText(check)) + "</td><td class=\"number\">" + EscapeHtml(Whole(check, "parameters")) +
           "</td><td class=\"editor\">" + EscapeHtml(EditorText(check)) + Thumbnail(entry, number, extra) + "</td>";
}

std::string FixedText(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Everything the check found out, for its detail; nothing when it found out nothing.
void CheckFactsPart(std::string& html, const Json& check) {
    std::string rates;
    if (check.contains("sampleRates") && check["sampleRates"].is_array())
        for (const Json& rate : check["sampleRates"])
            if (rate.is_number_integer()) rates += (rates.empty() ? "" : ", ") + std::to_string(rate.get<int64_t>());
    std::string rows;
    Row(rows, "processed at", rates.empty() ? "" : rates + " Hz");
    if (FactsKnown(check)) {
        Row(rows, "latency", Whole(check, "latency") + " samples");
        const std::string tail = TailText(check);
        Row(rows, "tail", tail == "endless" ? tail : tail + " samples");
        Row(rows, "parameters", Whole(check, "parameters"));
        Row(rows, "editor", EditorText(check) + (Text(check, "picture").empty() ? "" : ", pictured"));
    }
    const auto roundTrip = check.find("stateRoundTrip");
    if (roundTrip != check.end() && roundTrip->is_boolean())
        Row(rows, "state", roundTrip->get<bool>() ? "came back the same" : "came back different");
    const auto nonFinite = check.find("nonFinite");
    const auto peak = check.find("peakDb");
    if (nonFinite != check.end() && nonFinite->is_boolean() && nonFinite->get<bool>())
        Row(rows, "output", "held samples that are not finite (NaN or infinity)");
    else if (peak != check.end() && peak->is_number())
        Row(rows, "output", "peak " + FixedText(peak->get<double>(), 1) + " dBFS");
    else if (!rates.empty())
        Row(rows, "output", "silent");
    if (Number(check, "realtimeFactor") > 0)
        Row(rows, "processing", FixedText(Number(check, "realtimeFactor"), 4) + " s per second of audio");
    if (!rows.empty()) html += "<h4>Facts</h4>\n<dl>\n" + rows + "</dl>\n";
}

// A check that did not pass, in full: every problem, the facts, and a crash's
// or hang's details as a scan failure has them.
void CheckFailurePart(std::string& html, const Json& entry, size_t number, const SReportPageInputs& extra) {
    const Json& check = CheckOf(entry);
    const std::string status = CheckStatusOf(entry), id = std::to_string(number);
    html += "<div class=\"failure " + EscapeHtml(status) + (IsMissing(entry) ? " missing" : "") + "\" id=\"check-" +
            id + "\" data-check=\"" + EscapeHtml(status) + "\">\n<h3>" + StatusBadge(status) + " " +
            EscapeHtml(LabelOf(entry)) + MissingMark(entry) + "</h3>\n<dl>\n";
    Row(html, "path", Shown(Text(entry, "path"), extra), true);
    Row(html, "format", Text(entry, "format") + " " + Text(entry, "architecture"));
    Row(html, "stage", Text(check, "stage"));
    Row(html, "check took", Seconds(Number(check, "seconds")));
    Row(html, "crash dump", Shown(Text(check, "dump"), extra), true);
    html += "</dl>\n";
    const std::vector<std::string> problems = Problems(check);
    if (!problems.empty()) {
        html += "<h4>Problems</h4>\n<ol class=\"problems\">\n";
        for (const std::string& problem : problems) html += "<li>" + EscapeHtml(problem) + "</li>\n";
        html += "</ol>\n";
    }
    if (check.contains("crash")) CrashPart(html, check["crash"]);
    if (check.contains("hang")) HangPart(html, check["hang"], extra);
    if (check.contains("windows")) WindowsPart(html, check["windows"], extra.largestPicture);
    CheckFactsPart(html, check);
    html += "<p><a href=\"#plugin-" + id + "\">its row among every plug-in</a></p>\n</div>\n";
}

// Which plug-ins to show by their checks: radio buttons before the page's
// content, their labels in a bar at its top, and a rule per choice that hides
// what does not match. Choices that are no check status name what has none.
std::vector<std::string> FilterChoices() {
    std::vector<std::string> choices;
    for (ECheckStatus status : kAllCheckStatuses) choices.push_back(CheckStatusName(status));
    choices.push_back(kUnchecked);
    return choices;
}

std::string ChoiceName(const std::string& choice) { return choice == kUnchecked ? "not checked" : choice; }

std::string FilterInputs() {
    std::string html = "<input type=\"radio\" class=\"filter\" name=\"check-filter\" id=\"filter-all\" checked>\n";
    for (const std::string& choice : FilterChoices())
        html += "<input type=\"radio\" class=\"filter\" name=\"check-filter\" id=\"filter-" + choice + "\">\n";
    return html;
}

std::string FilterStyle() {
    const std::string chosen = "{ background: #1d1f23; border-color: #1d1f23; color: #fff; }\n";
    std::string style = "#filter-all:checked ~ .page label[for=\"filter-all\"] " + chosen +
                        "#filter-all:focus-visible ~ .page label[for=\"filter-all\"] { outline: 2px solid #2b6cb0; }\n";
    for (const std::string& choice : FilterChoices()) {
        const std::string input = "#filter-" + choice;
        style += input + ":checked ~ .page [data-check]:not([data-check=\"" + choice + "\"]), " + input +
                 ":checked ~ .page [data-checks]:not([data-checks~=\"" + choice + "\"]) { display: none; }\n" + input +
                 ":checked ~ .page label[for=\"filter-" + choice + "\"] " + chosen + input +
                 ":focus-visible ~ .page label[for=\"filter-" + choice + "\"] { outline: 2px solid #2b6cb0; }\n";
    }
    return style;
}

void FilterBar(std::string& html, const std::vector<const Json*>& entries) {
    std::map<std::string, size_t> counts;
    for (const Json* entry : entries) ++counts[CheckStatusOf(*entry)];
    html += "<nav class=\"filter\" aria-label=\"filter by check\">Show plug-ins by their check: <label for=\"filter-all\">all (" +
            std::to_string(entries.size()) + ")</label>";
    for (const std::string& choice : FilterChoices())
        html += "<label for=\"filter-" + choice + "\"" + (counts[choice] ? "" : " class=\"none\"") + ">" +
                ChoiceName(choice) + " (" + std::to_string(counts[choice]) + ")</label>";
    html += "</nav>\n";
}

// The space-separated check statuses of the entries a group shows, for the
// filter to hide a group with none it shows.
std::string GroupChecks(const std::vector<const Json*>& entries) {
    std::set<std::string> statuses;
    for (const Json* entry : entries) statuses.insert(CheckStatusOf(*entry));
    std::string text;
    for (const std::string& status : statuses) text += (text.empty() ? "" : " ") + status;
    return " data-checks=\"" + EscapeHtml(text) + "\"";
}

// What a module left running when the server was done with it.
void LeftBehindPart(std::string& html, const std::vector<const Json*>& entries, const SReportPageInputs& extra) {
    std::vector<const Json*> leaving;
    for (const Json* entry : entries)
        if (entry->contains("leftBehind") && (*entry)["leftBehind"].is_array() && !(*entry)["leftBehind"].empty())
            leaving.push_back(entry);
    if (leaving.empty()) return;
    html += "<h2 id=\"left-behind\">Left running (" + std::to_string(leaving.size()) +
            ")</h2>\n<p>These left something running once they were done with. A host that unloads them may "
            "crash later, in some other plug-in's time.</p>\n";
    for (const Json* entry : leaving) {
        html += "<div class=\"failure left-behind\">\n<h3>" + EscapeHtml(LabelOf(*entry)) + "</h3>\n<dl>\n";
        Row(html, "path", Shown(Text(*entry, "path"), extra), true);
        Row(html, "format", Text(*entry, "format") + " " + Text(*entry, "architecture"));
        for (const Json& what : (*entry)["leftBehind"])
            if (what.is_string()) Row(html, "left", what.get<std::string>());
        html += "</dl>\n</div>\n";
    }
}

void FailurePart(std::string& html, const Json& entry, const SPageEntries& page, const SReportPageInputs& extra) {
    const std::string status = Text(entry, "status");
    html += "<div class=\"failure " + EscapeHtml(status) + (IsMissing(entry) ? " missing" : "") + "\"" +
            CheckAttribute(entry, page) + ">\n<h3>" +
            StatusBadge(status) + " " + EscapeHtml(LabelOf(entry)) + MissingMark(entry) + "</h3>\n<dl>\n";
    Row(html, "path", Shown(Text(entry, "path"), extra), true);
    Row(html, "format", Text(entry, "format") + " " + Text(entry, "architecture"));
    Row(html, "reason", Text(entry, "reason"));
    Row(html, "crash dump", Shown(Text(entry, "dump"), extra), true);
    html += "</dl>\n";
    if (entry.contains("crash")) CrashPart(html, entry["crash"]);
    if (entry.contains("hang")) HangPart(html, entry["hang"], extra);
    if (entry.contains("windows")) WindowsPart(html, entry["windows"], extra.largestPicture);
    html += "</div>\n";
}

// Known names first in their order, then any others alphabetically.
std::vector<std::string> Ordered(const std::set<std::string>& present, const std::vector<std::string>& known) {
    std::vector<std::string> order;
    for (const std::string& name : known)
        if (present.count(name)) order.push_back(name);
    for (const std::string& name : present)
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    return order;
}

void SummaryPart(std::string& html, const std::vector<const Json*>& entries) {
    std::set<std::string> statuses, formats;
    std::map<std::pair<std::string, std::string>, size_t> counts;
    std::map<std::string, size_t> missing;  // by format
    size_t allMissing = 0;
    for (const Json* entry : entries) {
        const std::string status = Text(*entry, "status"), format = Text(*entry, "format");
        statuses.insert(status);
        formats.insert(format);
        ++counts[{status, format}];
        if (IsMissing(*entry)) {
            ++missing[format];
            ++allMissing;
        }
    }
    const auto statusOrder = Ordered(statuses, StatusOrder());
    const auto formatOrder = Ordered(formats, FormatOrder());
    html += "<h2 id=\"summary\">Summary</h2>\n<table class=\"counts\">\n<tr><th>status</th>";
    for (const std::string& format : formatOrder) html += "<th class=\"number\">" + EscapeHtml(format) + "</th>";
    html += "<th class=\"number\">all</th></tr>\n";
    for (const std::string& status : statusOrder) {
        size_t total = 0;
        html += "<tr><td>" + StatusBadge(status) + "</td>";
        for (const std::string& format : formatOrder) {
            const size_t count = counts[{status, format}];
            total += count;
            html += "<td class=\"number\">" + std::to_string(count) + "</td>";
        }
        html += "<td class=\"number\" data-status=\"" + EscapeHtml(status) + "\">" + std::to_string(total) +
                "</td></tr>\n";
    }
    html += "<tr><th>all</th>";
    for (const std::string& format : formatOrder) {
        size_t total = 0;
        for (const std::string& status : statusOrder) total += counts[{status, format}];
        html += "<th class=\"number\">" + std::to_string(total) + "</th>";
    }
    html += "<th class=\"number\">" + std::to_string(entries.size()) + "</th></tr>\n";
    if (allMissing) {
        // among the counts above: kept in the list, their module files gone
        html += "<tr class=\"missing\"><td>of them <span class=\"mark-missing\">missing</span></td>";
        for (const std::string& format : formatOrder)
            html += "<td class=\"number\">" + std::to_string(missing[format]) + "</td>";
        html += "<td class=\"number\" data-missing=\"all\">" + std::to_string(allMissing) + "</td></tr>\n";
    }
    html += "</table>\n";
}

// The checks by status and format, not checked last.
void CheckSummaryPart(std::string& html, const std::vector<const Json*>& entries) {
    std::set<std::string> statuses, formats;
    std::map<std::pair<std::string, std::string>, size_t> counts;
    for (const Json* entry : entries) {
        const std::string status = CheckStatusOf(*entry), format = Text(*entry, "format");
        if (status == kModuleOfPlugins) continue;
        statuses.insert(status);
        formats.insert(format);
        ++counts[{status, format}];
    }
    const auto formatOrder = Ordered(formats, FormatOrder());
    html += "<table class=\"counts checks\">\n<tr><th>check</th>";
    for (const std::string& format : formatOrder) html += "<th class=\"number\">" + EscapeHtml(format) + "</th>";
    html += "<th class=\"number\">all</th></tr>\n";
    for (const std::string& status : Ordered(statuses, FilterChoices())) {
        size_t total = 0;
        html += "<tr><td>" + (status == kUnchecked ? "<span class=\"quiet\">not checked</span>" : StatusBadge(status)) +
                "</td>";
        for (const std::string& format : formatOrder) {
            total += counts[{status, format}];
            html += "<td class=\"number\">" + std::to_string(counts[{status, format}]) + "</td>";
        }
        html += "<td class=\"number\" data-check-count=\"" + EscapeHtml(status) + "\">" + std::to_string(total) +
                "</td></tr>\n";
    }
    html += "</table>\n";
}

void SlowestPart(std::string& html, std::vector<const Json*> entries, const SPageEntries& page, size_t slowest) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Json* a, const Json* b) { return Number(*a, "seconds") > Number(*b, "seconds"); });
    html += "<h2 id=\"slowest\">Slowest</h2>\n<table class=\"slowest\">\n"
            "<tr><th class=\"number\">time</th><th>plug-in</th><th>format</th><th>status</th>" +
            std::string(page.checks ? "<th>check</th>" : "") + "</tr>\n";
    for (size_t i = 0; i < entries.size() && i < slowest; ++i) {
        const Json& entry = *entries[i];
        if (Number(entry, "seconds") <= 0) break;  // never scanned: nothing to compare
        html += RowClass(entry, CheckAttribute(entry, page)) + "<td class=\"number\">" +
                Seconds(Number(entry, "seconds")) + "</td><td>" + EscapeHtml(LabelOf(entry)) + MissingMark(entry) +
                "</td><td>" + EscapeHtml(Text(entry, "format") + " " + Text(entry, "architecture")) + "</td><td>" +
                StatusBadge(Text(entry, "status")) + "</td>" +
                (!page.checks                 ? ""
                 : CheckOf(entry).is_object()  ? "<td>" + StatusBadge(CheckStatusOf(entry)) + "</td>"
                 : IsModuleOfPlugins(entry) ? "<td class=\"quiet\">its plug-ins are</td>"
                                            : "<td class=\"quiet\">not checked</td>") +
                "</tr>\n";
    }
    html += "</table>\n";
}

void EveryPluginPart(std::string& html, const SPageEntries& page, const SReportPageInputs& extra) {
    const std::vector<const Json*>& entries = page.all;
    html += "<h2 id=\"all\">Every plug-in</h2>\n";
    std::set<std::string> formats;
    for (const Json* entry : entries) formats.insert(Text(*entry, "format"));
    for (const std::string& format : Ordered(formats, FormatOrder())) {
        // vendors without case, the entries of each by their label
        std::map<std::string, std::vector<const Json*>> byVendor;
        std::map<std::string, std::string> vendorName;
        for (const Json* entry : entries) {
            if (Text(*entry, "format") != format) continue;
            const std::string vendor = VendorOf(*entry);
            byVendor[Folded(vendor)].push_back(entry);
            vendorName.emplace(Folded(vendor), vendor);
        }
        std::vector<const Json*> ofFormat;
        for (const auto& group : byVendor) ofFormat.insert(ofFormat.end(), group.second.begin(), group.second.end());
        html += std::string(page.checks ? "<div" + GroupChecks(ofFormat) + ">\n" : "") + "<h3>" +
                EscapeHtml(format.empty() ? "(no format)" : format) + "</h3>\n";
        for (auto& group : byVendor) {
            std::stable_sort(group.second.begin(), group.second.end(), [](const Json* a, const Json* b) {
                return Folded(LabelOf(*a)) < Folded(LabelOf(*b));
            });
            const std::string& vendor = vendorName[group.first];
            html += std::string(page.checks ? "<div" + GroupChecks(group.second) + ">\n" : "") + "<h4>" +
                    EscapeHtml(vendor.empty() ? "(no vendor named)" : vendor) + "</h4>\n<table>\n"
                    "<tr><th>plug-in</th><th>arch</th><th>status</th>" +
                    (page.checks ? "<th>check</th><th class=\"number\" title=\"samples\">latency</th>"
                                   "<th class=\"number\" title=\"samples\">tail</th>"
                                   "<th class=\"number\">parameters</th><th>editor</th>"
                                 : "") +
                    "<th>version</th><th class=\"number\">time</th><th>path</th></tr>\n";
            for (const Json* entry : group.second) {
                const size_t number = page.number.at(entry);
                html += RowClass(*entry, page.checks ? " id=\"plugin-" + std::to_string(number) + "\"" +
                                                           CheckAttribute(*entry, page)
                                                     : "") +
                        "<td class=\"label\">" + EscapeHtml(LabelOf(*entry)) + MissingMark(*entry) + "</td><td>" +
                        EscapeHtml(Text(*entry, "architecture")) + "</td><td>" + StatusBadge(Text(*entry, "status")) +
                        "</td>" + (page.checks ? CheckCell(*entry, number) + FactCells(*entry, number, extra) : "") +
                        "<td>" + EscapeHtml(Text(Report(*entry), "version")) + "</td><td class=\"number\">" +
                        Seconds(Number(*entry, "seconds")) + "</td><td class=\"path\">" +
                        EscapeHtml(Shown(Text(*entry, "path"), extra)) + "</td></tr>\n";
            }
            html += std::string("</table>\n") + (page.checks ? "</div>\n" : "");
        }
        if (page.checks) html += "</div>\n";
    }
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // every text on the page is a plug-in's or a path: what would act on the
    // reader (a right-to-left override) is shown as an escape instead
    for (char c : VisibleControls(text, true)) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        text += left > 1 ? kDigits[group >> 6 & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

std::string ReportPageHtmlFromJson(const Json& plugins, const SReportPageInputs& extra) {
    if (!plugins.is_array()) return ReportPageHtmlFromJson(Json::array(), extra);
    SPageEntries page;
    std::vector<const Json*> failures, checkFailures;
    for (const Json& entry : plugins) {
        if (!entry.is_object()) continue;
        page.number[&entry] = page.all.size();
        page.all.push_back(&entry);
        if (Text(entry, "status") != "ok") failures.push_back(&entry);
        if (CheckOf(entry).is_object()) {
            page.checks = true;
            if (CheckStatusOf(entry) != "passed") checkFailures.push_back(&entry);
        }
    }
    const std::vector<const Json*>& entries = page.all;

    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       EscapeHtml(extra.title) + "</title>\n<style>" + kStyle +
                       (page.checks ? FilterStyle() : std::string()) + "</style>\n</head>\n<body>\n";
    // the filter's inputs come before everything they filter: the rules reach what follows them
    if (page.checks) html += FilterInputs() + "<div class=\"page\">\n";
    html += "<h1>" + EscapeHtml(extra.title) + "</h1>\n";
    if (!extra.subtitle.empty()) html += "<p class=\"subtitle\">" + EscapeHtml(extra.subtitle) + "</p>\n";
    SummaryPart(html, entries);
    if (page.checks) {
        CheckSummaryPart(html, entries);
        FilterBar(html, entries);
        // first the plug-ins a host would load and should not
        html += "<h2 id=\"check-failures\">Checks that did not pass (" + std::to_string(checkFailures.size()) +
                ")</h2>\n";
        if (checkFailures.empty())
            html += "<p>Every checked plug-in passed.</p>\n";
        else
            html += "<p>Each of these misbehaved when it was run as a host runs a plug-in: it may crash, hang or "
                    "disturb the host it is inserted in.</p>\n";
        for (const Json* entry : checkFailures) CheckFailurePart(html, *entry, page.number.at(entry), extra);
    }
    html += "<h2 id=\"failures\">Not scanned cleanly (" + std::to_string(failures.size()) + ")</h2>\n";
    if (failures.empty()) html += "<p>Every plug-in scanned cleanly.</p>\n";
    for (const Json* entry : failures) FailurePart(html, *entry, page, extra);
    LeftBehindPart(html, entries, extra);
    SlowestPart(html, entries, page, extra.slowest);
    EveryPluginPart(html, page, extra);
    if (page.checks) html += "</div>\n";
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
