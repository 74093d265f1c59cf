// A check on the page: its cell and the facts a host shows in a plug-in's
// row, with the editor's picture, and a check that did not pass in full.
#include "host/scanner/report_page_sections.h"

#include <cstdio>

namespace heliodrum {
namespace report_page {

namespace {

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
        Row(rows, "editor",
            EditorText(check) + (!Text(check, "picture").empty() ? ", pictured"
                                 : EditorDrawsWithGpu(check)     ? std::string(", ") + kGpuEditorWords
                                                                 : ""));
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
    const std::string automated = Whole(check, "parametersAutomated");
    if (!automated.empty() && automated != "0")
        Row(rows, "automation", automated + (automated == "1" ? " parameter moved" : " parameters moved"));
    const auto precision = check.find("precision64");
    if (precision != check.end() && precision->is_boolean())
        Row(rows, "64-bit samples", precision->get<bool>() ? "offered, and processed" : "not offered");
    const auto realtime = check.find("realtime");
    if (realtime != check.end() && realtime->is_object()) {
        std::string calls = "allocations " + Whole(*realtime, "allocations") + ", waits " + Whole(*realtime, "waits") +
                            ", sleeps " + Whole(*realtime, "sleeps") + ", file and registry calls " +
                            Whole(*realtime, "files");
        Row(rows, "on the audio thread", calls);
        for (const std::string& first : Texts(*realtime, "first")) Row(rows, "first", first, true);
    }
    if (!rows.empty()) html += "<h4>Facts</h4>\n<dl>\n" + rows + "</dl>\n";
}

}  // namespace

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
    const std::vector<std::string> warnings = Texts(check, "warnings");
    if (status == "passed" && !warnings.empty())
        cell += "<div class=\"warning\">" + EscapeHtml(warnings[0]) + "</div><a href=\"#check-" +
                std::to_string(number) + "\">details</a>";
    if (status != "passed") {
        const std::vector<std::string> problems = Texts(check, "problems");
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
    if (!check.is_object()) return "<td></td><td></td><td></td><td></td><td></td>";
    // what it did on the audio thread, as far as the check watched it
    const std::string warning = RealtimeWarningOf(entry);
    const auto realtime = check.find("realtime");
    // the column says what it does; the whole warning is its title
    std::string doings = warning;
    const std::string prefix = "not real-time safe: ", suffix = " on the audio thread";
    if (doings.compare(0, prefix.size(), prefix) == 0) doings.erase(0, prefix.size());
    if (doings.size() > suffix.size() && doings.compare(doings.size() - suffix.size(), suffix.size(), suffix) == 0)
        doings.erase(doings.size() - suffix.size());
    const std::string realtimeCell =
        !warning.empty() ? "<td class=\"realtime warning\" title=\"" + EscapeHtml(warning) + "\">not safe: " +
                               EscapeHtml(doings) + "</td>"
        : realtime != check.end() && realtime->is_object() ? "<td class=\"realtime quiet\">none seen</td>"
                                                          : "<td></td>";
    if (!FactsKnown(check))
        return "<td class=\"number quiet\" colspan=\"4\" title=\"the check ended before it read them\">"
               "not reached</td>" + realtimeCell;
    return "<td class=\"number\">" + EscapeHtml(Whole(check, "latency")) + "</td><td class=\"number\">" +
           EscapeHtml(TailText(check)) + "</td><td class=\"number\">" + EscapeHtml(Whole(check, "parameters")) +
           "</td><td class=\"editor\">" + EscapeHtml(EditorText(check)) + Thumbnail(entry, number, extra) +
           (EditorDrawsWithGpu(check) ? "<div class=\"gpu\">" + std::string(kGpuEditorWords) + "</div>" : "") +
           "</td>" +
           realtimeCell;
}

// A check that did not pass, or passed with warnings, in full: every problem
// and warning, the facts, and a crash's or hang's details as a scan failure
// has them.
void CheckFailurePart(std::string& html, const Json& entry, size_t number, const SReportPageInputs& extra) {
    const Json& check = CheckOf(entry);
    const std::string status = CheckStatusOf(entry), id = std::to_string(number);
    html += "<div class=\"failure " + EscapeHtml(status) + (IsMissing(entry) ? " missing" : "") + "\" id=\"check-" +
            id + "\" data-check=\"" + EscapeHtml(status) + "\"" + MarkAttributes(entry) + ">\n<h3>" +
            StatusBadge(status) + " " + EscapeHtml(LabelOf(entry)) + MissingMark(entry) + "</h3>\n<dl>\n";
    Row(html, "path", Shown(Text(entry, "path"), extra), true);
    Row(html, "format", Text(entry, "format") + " " + Text(entry, "architecture"));
    Row(html, "stage", Text(check, "stage"));
    Row(html, "check took", Seconds(Number(check, "seconds")));
    Row(html, "crash dump", Shown(Text(check, "dump"), extra), true);
    html += "</dl>\n";
    const std::vector<std::string> problems = Texts(check, "problems");
    if (!problems.empty()) {
        html += "<h4>Problems</h4>\n<ol class=\"problems\">\n";
        for (const std::string& problem : problems) html += "<li>" + EscapeHtml(problem) + "</li>\n";
        html += "</ol>\n";
    }
    std::vector<std::string> warnings = Texts(check, "warnings");
    const std::string realtime = RealtimeWarningOf(entry);
    if (!realtime.empty()) warnings.insert(warnings.begin(), realtime);
    if (!warnings.empty()) {
        html += "<h4>Warnings</h4>\n<ul class=\"warnings\">\n";
        for (const std::string& warning : warnings) html += "<li>" + EscapeHtml(warning) + "</li>\n";
        html += "</ul>\n";
    }
    if (check.contains("crash")) CrashPart(html, check["crash"]);
    if (check.contains("hang")) HangPart(html, check["hang"], extra);
    if (check.contains("windows")) WindowsPart(html, check["windows"], extra.largestPicture);
    CheckFactsPart(html, check);
    html += "<p><a href=\"#plugin-" + id + "\">its row among every plug-in</a></p>\n</div>\n";
}

}  // namespace report_page
}  // namespace heliodrum
