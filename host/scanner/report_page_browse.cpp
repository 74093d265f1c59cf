// What a host's plug-in browser shows of a plug-in, on the page: marks beside
// its label (ARA, what it replaces, what replaces it, what could not be read
// of these) and its presets, counted, their names on demand.
#include "host/scanner/report_page_sections.h"

namespace heliodrum {
namespace report_page {

namespace {

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
    std::string text;
    for (const std::string& one : texts) text += (text.empty() ? "" : separator) + one;
    return text;
}

std::string AraMark(const Json& entry) {
    if (!IsAraPlugin(entry)) return "";
    const auto factory = entry.find("araFactory");
    std::string title = "an ARA plug-in";
    if (factory != entry.end() && factory->is_object()) {
        std::vector<std::string> said;
        for (const char* key : {"name", "vendor", "version", "factoryId"})
            if (!Text(*factory, key).empty()) said.push_back(Text(*factory, key));
        if (!said.empty()) title += ": " + Joined(said, ", ");
    }
    return " <span class=\"mark ara\" title=\"" + EscapeHtml(title) + "\">ARA</span>";
}

// A VST3 class that replaces others: the VST 2 plug-ins of the list it
// replaces by name, and every class id it names.
std::string ReplacesMark(const Json& entry, const SPageEntries& page) {
    if (!ReplacesOthers(entry)) return "";
    const std::vector<std::string> ids = Texts(entry, "replaces");
    const auto names = page.replacedNames.find(Text(entry, "subId"));
    const bool named = names != page.replacedNames.end();
    const std::string shown = named ? names->second.front() + (names->second.size() > 1 ? " and others" : "")
                                    : std::to_string(ids.size()) + (ids.size() == 1 ? " plug-in" : " plug-ins");
    const std::string title = (named ? "replaces " + Joined(names->second, "; ") + ". " : std::string()) +
                              "Class ids it replaces: " + Joined(ids, ", ");
    return " <span class=\"mark replaces\" title=\"" + EscapeHtml(title) + "\">replaces " + EscapeHtml(shown) +
           "</span>";
}

std::string ReplacedByMark(const Json& entry) {
    const auto by = entry.find("replacedBy");
    if (by == entry.end() || !by->is_object()) return "";
    const std::string title =
        "the VST3 class " + Text(*by, "classId") + " of the list replaces it: " + Text(*by, "path");
    return " <span class=\"mark replaced\" title=\"" + EscapeHtml(title) + "\">replaced by " +
           EscapeHtml(Text(*by, "name")) + "</span>";
}

std::string ProblemsMark(const Json& entry) {
    const std::vector<std::string> problems = Texts(entry, "browseProblems");
    if (problems.empty()) return "";
    std::string html = "<details class=\"browse-problems\"><summary>" + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " problem" : " problems") +
                       " reading presets or compatibility</summary><ul>";
    for (const std::string& problem : problems) html += "<li>" + EscapeHtml(problem) + "</li>";
    return html + "</ul></details>";
}

}  // namespace

std::string BrowseMarks(const Json& entry, const SPageEntries& page) {
    return AraMark(entry) + ReplacesMark(entry, page) + ReplacedByMark(entry) + ProblemsMark(entry);
}

std::string PresetsCell(const Json& entry) {
    const int64_t count = PresetCountOf(entry);
    if (count < 0) return "<td></td>";
    if (count == 0) return "<td class=\"number quiet\">none</td>";
    const std::vector<std::string> names = PresetNamesOf(entry);
    std::string html = "<td class=\"presets\"><details><summary>" + std::to_string(count) +
                       (count == 1 ? " preset" : " presets") + "</summary><ol>";
    for (const std::string& name : names) html += "<li>" + EscapeHtml(name) + "</li>";
    html += "</ol>";
    if (static_cast<int64_t>(names.size()) < count)
        html += "<p class=\"quiet\">the first " + std::to_string(names.size()) + " listed</p>";
    return html + "</details></td>";
}

}  // namespace report_page
}  // namespace heliodrum
