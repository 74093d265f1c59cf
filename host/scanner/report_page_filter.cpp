// Which plug-ins to show by their checks: radio buttons before the page's
// content, their labels in a bar at its top, and a rule per choice that hides
// what does not match. Choices that are no check status name what has none.
#include "host/scanner/report_page_sections.h"

#include <map>
#include <set>

namespace heliodrum {
namespace report_page {

namespace {

std::string ChoiceName(const std::string& choice) {
    if (choice == kUnchecked) return "not checked";
    if (choice == kNotRealtimeSafe) return "not real-time safe";
    return choice;
}

// Whether the entry is shown under `choice`: a check status, or a warning
// that any status may carry.
bool Matches(const Json& entry, const std::string& choice) {
    if (choice == kNotRealtimeSafe) return !RealtimeWarningOf(entry).empty();
    return CheckStatusOf(entry) == choice;
}

}  // namespace

std::vector<std::string> FilterChoices() {
    std::vector<std::string> choices;
    for (ECheckStatus status : kAllCheckStatuses) choices.push_back(CheckStatusName(status));
    choices.push_back(kUnchecked);
    choices.push_back(kNotRealtimeSafe);
    return choices;
}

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
        // a warning is an attribute of its own beside the status
        const std::string match =
            choice == kNotRealtimeSafe ? "[data-realtime]" : "[data-check=\"" + choice + "\"]";
        style += input + ":checked ~ .page [data-check]:not(" + match + "), " + input +
                 ":checked ~ .page [data-checks]:not([data-checks~=\"" + choice + "\"]) { display: none; }\n" + input +
                 ":checked ~ .page label[for=\"filter-" + choice + "\"] " + chosen + input +
                 ":focus-visible ~ .page label[for=\"filter-" + choice + "\"] { outline: 2px solid #2b6cb0; }\n";
    }
    return style;
}

void FilterBar(std::string& html, const std::vector<const Json*>& entries) {
    std::map<std::string, size_t> counts;
    for (const Json* entry : entries)
        for (const std::string& choice : FilterChoices())
            if (Matches(*entry, choice)) ++counts[choice];
    html += "<nav class=\"filter\" aria-label=\"filter by check\">Show plug-ins by their check: <label for=\"filter-all\">all (" +
            std::to_string(entries.size()) + ")</label>";
    for (const std::string& choice : FilterChoices())
        html += "<label for=\"filter-" + choice + "\"" + (counts[choice] ? "" : " class=\"none\"") + ">" +
                ChoiceName(choice) + " (" + std::to_string(counts[choice]) + ")</label>";
    html += "</nav>\n";
}

std::string CheckAttribute(const Json& entry, const SPageEntries& page) {
    if (!page.checks) return "";
    return " data-check=\"" + EscapeHtml(CheckStatusOf(entry)) + "\"" +
           (RealtimeWarningOf(entry).empty() ? "" : " data-realtime=\"unsafe\"");
}

// The space-separated check statuses of the entries a group shows, for the
// filter to hide a group with none it shows.
std::string GroupChecks(const std::vector<const Json*>& entries) {
    std::set<std::string> statuses;
    for (const Json* entry : entries) {
        statuses.insert(CheckStatusOf(*entry));
        if (!RealtimeWarningOf(*entry).empty()) statuses.insert(kNotRealtimeSafe);
    }
    std::string text;
    for (const std::string& status : statuses) text += (text.empty() ? "" : " ") + status;
    return " data-checks=\"" + EscapeHtml(text) + "\"";
}

}  // namespace report_page
}  // namespace heliodrum
