// What did not go well in the scan: each plug-in that did not scan cleanly
// with its crash, its hang and the windows it showed (a check that did not
// pass shows the same), and what modules left running.
#include "host/scanner/report_page_sections.h"

#include "host/answers/module_conduct.h"
#include "host/files_and_texts/hex_text.h"

namespace heliodrum {
namespace report_page {

namespace {

// A hexadecimal member that may also be a plain JSON number.
std::string HexMember(const Json& object, const char* key, int digits) {
    // Empty comes back for a non-object, a missing key or a value that is neither a number nor a
    // string, and Row then drops that line.
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    if (found == object.end()) return "";
    // A JSON number is written through HexText with the given digit count; a string is taken as
    // already written.
    if (found->is_number_unsigned() || found->is_number_integer()) return HexText(found->get<uint64_t>(), digits);
    return found->is_string() ? found->get<std::string>() : "";
}

// The picture as an <img>, or a line that says why it is not there.
std::string Picture(const std::string& path, const std::string& title, size_t largest) {
    if (path.empty()) return "";
    std::string bytes, problem;
    // On failure PictureBytes fills problem with a ready HTML paragraph naming the path, which
    // stands in for the image so the reader sees why it is absent.
    if (!PictureBytes(path, largest, bytes, problem)) return problem;
    // The PNG is embedded as a base64 data URI, so the page needs no picture file beside it.
    return "<img alt=\"" + EscapeHtml("the window " + title) + "\" src=\"data:image/png;base64," + Base64(bytes) +
           "\">\n";
}

}  // namespace

void CrashPart(std::string& html, const Json& crash) {
    if (!crash.is_object()) return;
    html += "<h4>Crash</h4>\n<dl>\n";
    Row(html, "dump unread", Text(crash, "problem"));
    Row(html, "what", Text(crash, "kind"));
    const std::string module = Text(crash, "module");
    const std::string offset = HexMember(crash, "offset", 1);
    const std::string address = HexMember(crash, "address", 8);
    // With a module, e.g. module synth.dll with offset text X and address text Y, the row reads
    // synth.dll+X (Y); with only an address it says the address is outside any module; with
    // neither there is no row.
    if (!module.empty())
        Row(html, "where", module + (offset.empty() ? "" : "+" + offset) +
                               (address.empty() ? "" : " (" + address + ")"), true);
    else if (!address.empty())
        Row(html, "where", address + " outside any module", true);
    const std::string thread = Text(crash, "thread");
    // Only main and plug-in are put into words; any other thread text is shown as it came, and an
    // empty one gives no row.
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
    // The dump path goes through Shown, so it reads as extra.shownPath presents it when that is
    // set.
    Row(html, "hang dump", Shown(Text(hang, "dump"), extra), true);
    html += "</dl>\n";
}

void WindowsPart(std::string& html, const Json& windows, size_t largest) {
    // A missing, non-array or empty list writes nothing, not even the heading.
    if (!windows.is_array() || windows.empty()) return;
    html += "<h4>Windows it showed</h4>\n";
    for (const Json& window : windows) {
        const std::string title = Text(window, "title");
        html += "<div class=\"window\">\n<dl>\n";
        // The placeholder is only for the row; Picture still gets the raw title for its alt text.
        Row(html, "title", title.empty() ? "(no title)" : title);
        Row(html, "class", Text(window, "className"), true);
        std::string texts;
        // Non-string items are skipped and the rest joined with a bar, e.g. ["OK", 3, "Cancel"]
        // gives OK | Cancel.
        if (window.contains("texts") && window["texts"].is_array())
            for (const Json& text : window["texts"])
                if (text.is_string()) texts += (texts.empty() ? "" : " | ") + text.get<std::string>();
        Row(html, "texts", texts);
        // Picture gives empty text when the window has no picture path, so the div then holds only
        // the list.
        html += "</dl>\n" + Picture(Text(window, "picture"), title, largest) + "</div>\n";
    }
}

std::string ProgramsMark(const Json& entry) {
    const size_t count = ProgramCountOf(entry);
    if (count == 0) return "";
    const std::vector<std::string> names = ProgramsOf(entry);
    // One name with a count of one shows that name; no names with a count of 3 shows 3 programs;
    // several names, or one name with a larger count, show the first name and others.
    const std::string shown = names.size() == 1 && count == 1 ? names.front()
                              : names.empty()                 ? std::to_string(count) + " programs"
                                                              : names.front() + " and others";
    // The short text is what the badge shows; the full wording from ProgramsInWords is its hover
    // title, both escaped.
    return " <span class=\"mark programs\" title=\"" + EscapeHtml(ProgramsInWords(names, count)) + "\">started " +
           EscapeHtml(shown) + "</span>";
}

void LeftBehindPart(std::string& html, const std::vector<const Json*>& entries, const SReportPageInputs& extra) {
    std::vector<const Json*> leaving;
    // An entry qualifies by any string in leftBehind or by a program count above zero.
    for (const Json* entry : entries)
        if (!Texts(*entry, "leftBehind").empty() || StartedPrograms(*entry)) leaving.push_back(entry);
    if (leaving.empty()) return;
    html += "<h2 id=\"left-behind\">Left behind (" + std::to_string(leaving.size()) +
            ")</h2>\n<p>These left something behind once the server was done with them, or started programs of their own. "
            "A host that unloads them may crash later, in some other plug-in's time; the programs were ended "
            "when their modules were let go.</p>\n";
    for (const Json* entry : leaving) {
        html += "<div class=\"failure left-behind\">\n<h3>" + EscapeHtml(LabelOf(*entry)) + "</h3>\n<dl>\n";
        Row(html, "path", Shown(Text(*entry, "path"), extra), true);
        Row(html, "format", Text(*entry, "format") + " " + Text(*entry, "architecture"));
        Row(html, "started", ProgramsInWords(ProgramsOf(*entry), ProgramCountOf(*entry)));
        for (const std::string& what : Texts(*entry, "leftBehind")) Row(html, "left", what);
        html += "</dl>\n</div>\n";
    }
}

void FailurePart(std::string& html, const Json& entry, const SPageEntries& page, const SReportPageInputs& extra) {
    const std::string status = Text(entry, "status");
    // The classes carry the status and a missing mark for styling; CheckAttribute adds the
    // data-check and mark attributes the filter rules hide by, and only on a filtered page.
    html += "<div class=\"failure " + EscapeHtml(status) + (IsMissing(entry) ? " missing" : "") + "\"" +
            CheckAttribute(entry, page) + ">\n<h3>" +
            StatusBadge(status) + " " + EscapeHtml(LabelOf(entry)) + MissingMark(entry) + "</h3>\n<dl>\n";
    Row(html, "path", Shown(Text(entry, "path"), extra), true);
    Row(html, "format", Text(entry, "format") + " " + Text(entry, "architecture"));
    Row(html, "reason", Text(entry, "reason"));
    Row(html, "crash dump", Shown(Text(entry, "dump"), extra), true);
    html += "</dl>\n";
    // Each part checks its own member's type as well, so a member that is present but not of the
    // expected type adds nothing.
    if (entry.contains("crash")) CrashPart(html, entry["crash"]);
    if (entry.contains("hang")) HangPart(html, entry["hang"], extra);
    if (entry.contains("windows")) WindowsPart(html, entry["windows"], extra.largestPicture);
    html += "</div>\n";
}

}  // namespace report_page
}  // namespace heliodrum
