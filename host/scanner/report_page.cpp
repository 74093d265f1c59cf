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
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
.status { display: inline-block; border-radius: 3px; padding: 0 6px; font-size: 12px; font-weight: 600; color: #fff; background: #6b7280; }
.status-ok { background: #2f855a; }
.status-failed, .status-error { background: #b7791f; }
.status-timeout { background: #6b46c1; }
.status-crashed { background: #c53030; }
.failure { background: #fff; border: 1px solid #d8dbe0; border-left: 5px solid #c53030; padding: 8px 14px; margin: 10px 0; }
.failure.timeout { border-left-color: #6b46c1; }
.failure.failed, .failure.error { border-left-color: #b7791f; }
.failure.unsupported, .failure.unreadable { border-left-color: #6b7280; }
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

// A table row's start tag; a missing entry's row is greyed.
std::string RowClass(const Json& entry) { return IsMissing(entry) ? "<tr class=\"missing\">" : "<tr>"; }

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

// The picture as an <img>, or a line that says why it is not there.
std::string Picture(const std::string& path, const std::string& title, size_t largest) {
    if (path.empty()) return "";
    std::string bytes;
    unsigned long error = 0;
    if (!ReadFileText(FromUtf8(path), bytes, error))
        return "<p class=\"picture-problem\">picture not found: <span class=\"path\">" + EscapeHtml(path) + "</span></p>\n";
    if (bytes.size() > largest)
        return "<p class=\"picture-problem\">picture of " + std::to_string(bytes.size()) +
               " bytes left out: <span class=\"path\">" + EscapeHtml(path) + "</span></p>\n";
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) != 0)
        return "<p class=\"picture-problem\">not a PNG picture: <span class=\"path\">" + EscapeHtml(path) + "</span></p>\n";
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

void FailurePart(std::string& html, const Json& entry, const SReportPageInputs& extra) {
    const std::string status = Text(entry, "status");
    html += "<div class=\"failure " + EscapeHtml(status) + (IsMissing(entry) ? " missing" : "") + "\">\n<h3>" +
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

void SlowestPart(std::string& html, std::vector<const Json*> entries, size_t slowest) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Json* a, const Json* b) { return Number(*a, "seconds") > Number(*b, "seconds"); });
    html += "<h2 id=\"slowest\">Slowest</h2>\n<table class=\"slowest\">\n"
            "<tr><th class=\"number\">time</th><th>plug-in</th><th>format</th><th>status</th></tr>\n";
    for (size_t i = 0; i < entries.size() && i < slowest; ++i) {
        const Json& entry = *entries[i];
        if (Number(entry, "seconds") <= 0) break;  // never scanned: nothing to compare
        html += RowClass(entry) + "<td class=\"number\">" + Seconds(Number(entry, "seconds")) + "</td><td>" +
                EscapeHtml(LabelOf(entry)) + MissingMark(entry) + "</td><td>" + EscapeHtml(Text(entry, "format") + " " +
                Text(entry, "architecture")) + "</td><td>" + StatusBadge(Text(entry, "status")) + "</td></tr>\n";
    }
    html += "</table>\n";
}

void EveryPluginPart(std::string& html, const std::vector<const Json*>& entries, const SReportPageInputs& extra) {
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
        html += "<h3>" + EscapeHtml(format.empty() ? "(no format)" : format) + "</h3>\n";
        for (auto& group : byVendor) {
            std::stable_sort(group.second.begin(), group.second.end(), [](const Json* a, const Json* b) {
                return Folded(LabelOf(*a)) < Folded(LabelOf(*b));
            });
            const std::string& vendor = vendorName[group.first];
            html += "<h4>" + EscapeHtml(vendor.empty() ? "(no vendor named)" : vendor) + "</h4>\n<table>\n"
                    "<tr><th>plug-in</th><th>arch</th><th>status</th><th>version</th><th class=\"number\">time</th>"
                    "<th>path</th></tr>\n";
            for (const Json* entry : group.second) {
                html += RowClass(*entry) + "<td>" + EscapeHtml(LabelOf(*entry)) + MissingMark(*entry) + "</td><td>" +
                        EscapeHtml(Text(*entry, "architecture")) + "</td><td>" + StatusBadge(Text(*entry, "status")) +
                        "</td><td>" + EscapeHtml(Text(Report(*entry), "version")) + "</td><td class=\"number\">" +
                        Seconds(Number(*entry, "seconds")) + "</td><td class=\"path\">" +
                        EscapeHtml(Shown(Text(*entry, "path"), extra)) + "</td></tr>\n";
            }
            html += "</table>\n";
        }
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
    std::vector<const Json*> entries, failures;
    if (!plugins.is_array()) return ReportPageHtmlFromJson(Json::array(), extra);
    for (const Json& entry : plugins) {
        if (!entry.is_object()) continue;
        entries.push_back(&entry);
        if (Text(entry, "status") != "ok") failures.push_back(&entry);
    }

    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       EscapeHtml(extra.title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
                       EscapeHtml(extra.title) + "</h1>\n";
    if (!extra.subtitle.empty()) html += "<p class=\"subtitle\">" + EscapeHtml(extra.subtitle) + "</p>\n";
    SummaryPart(html, entries);
    html += "<h2 id=\"failures\">Not scanned cleanly (" + std::to_string(failures.size()) + ")</h2>\n";
    if (failures.empty()) html += "<p>Every plug-in scanned cleanly.</p>\n";
    for (const Json* entry : failures) FailurePart(html, *entry, extra);
    SlowestPart(html, entries, extra.slowest);
    EveryPluginPart(html, entries, extra);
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
