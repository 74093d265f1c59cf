// Which plug-ins to show, by their checks and by what a plug-in browser shows
// of them: radio buttons before the page's content, their labels in a bar at
// its top, and a rule per choice that hides what does not match. Choices that
// are no check status name what has none, or a mark any status may carry.
#include "host/scanner/report_page_sections.h"

#include <map>
#include <set>

namespace heliodrum {
namespace report_page {

namespace {

bool IsNotRealtimeSafe(const Json& entry) { return !RealtimeWarningOf(entry).empty(); }
bool HasPresets(const Json& entry) { return PresetCountOf(entry) > 0; }

// A choice that is a mark of its own beside the check status: the attribute
// that says an element carries it.
struct SMarkChoice {
    const char* choice;
    const char* words;
    const char* attribute;
    const char* value;
    bool (*carries)(const Json& entry);
};

const SMarkChoice kMarks[] = {
    {kNotRealtimeSafe, "not real-time safe", "data-realtime", "unsafe", IsNotRealtimeSafe},
    {kHasPresets, "with presets", "data-presets", "yes", HasPresets},
    {kAraPlugins, "ARA", "data-ara", "yes", IsAraPlugin},
    {kReplacesOthers, "replacing others", "data-replaces", "yes", ReplacesOthers},
    {kStartedPrograms, "started programs", "data-programs", "yes", StartedPrograms},
};

const SMarkChoice* MarkOf(const std::string& choice) {
    for (const SMarkChoice& mark : kMarks)
        if (choice == mark.choice) return &mark;
    return nullptr;
}

std::string ChoiceName(const std::string& choice) {
    if (choice == kUnchecked) return "not checked";
    const SMarkChoice* mark = MarkOf(choice);
    return mark ? mark->words : choice;
}

// Whether the entry is shown under `choice`: a check status, or a mark that
// any status may carry.
bool Matches(const Json& entry, const std::string& choice) {
    const SMarkChoice* mark = MarkOf(choice);
    return mark ? mark->carries(entry) : CheckStatusOf(entry) == choice;
}

// The choices a plug-in browser's marks give.
std::vector<std::string> BrowseChoices() { return {kHasPresets, kAraPlugins, kReplacesOthers}; }
// The choices of what a plug-in did beyond its scan.
std::vector<std::string> ConductChoices() { return {kStartedPrograms}; }

}  // namespace

std::vector<std::string> CheckChoices() {
    std::vector<std::string> choices;
    for (ECheckStatus status : kAllCheckStatuses) choices.push_back(CheckStatusName(status));
    choices.push_back(kUnchecked);
    choices.push_back(kNotRealtimeSafe);
    return choices;
}

std::vector<std::string> FilterChoices(const SPageEntries& page) {
    std::vector<std::string> choices;
    if (page.checks) choices = CheckChoices();
    if (page.browse)
        for (const std::string& choice : BrowseChoices()) choices.push_back(choice);
    if (page.programs)
        for (const std::string& choice : ConductChoices()) choices.push_back(choice);
    return choices;
}

std::string FilterInputs(const SPageEntries& page) {
    std::string html = "<input type=\"radio\" class=\"filter\" name=\"check-filter\" id=\"filter-all\" checked>\n";
    for (const std::string& choice : FilterChoices(page))
        html += "<input type=\"radio\" class=\"filter\" name=\"check-filter\" id=\"filter-" + choice + "\">\n";
    return html;
}

std::string FilterStyle(const SPageEntries& page) {
    const std::string chosen = "{ background: #1d1f23; border-color: #1d1f23; color: #fff; }\n";
    std::string style = "#filter-all:checked ~ .page label[for=\"filter-all\"] " + chosen +
                        "#filter-all:focus-visible ~ .page label[for=\"filter-all\"] { outline: 2px solid #2b6cb0; }\n";
    for (const std::string& choice : FilterChoices(page)) {
        const std::string input = "#filter-" + choice;
        // a mark is an attribute of its own beside the status
        const SMarkChoice* mark = MarkOf(choice);
        const std::string match =
            mark ? "[" + std::string(mark->attribute) + "]" : "[data-check=\"" + choice + "\"]";
        style += input + ":checked ~ .page [data-check]:not(" + match + "), " + input +
                 ":checked ~ .page [data-checks]:not([data-checks~=\"" + choice + "\"]) { display: none; }\n" + input +
                 ":checked ~ .page label[for=\"filter-" + choice + "\"] " + chosen + input +
                 ":focus-visible ~ .page label[for=\"filter-" + choice + "\"] { outline: 2px solid #2b6cb0; }\n";
    }
    return style;
}

void FilterBar(std::string& html, const std::vector<const Json*>& entries, const SPageEntries& page) {
    const auto labels = [&](const std::vector<std::string>& choices) {
        std::string text;
        for (const std::string& choice : choices) {
            size_t count = 0;
            for (const Json* entry : entries) count += Matches(*entry, choice);
            text += "<label for=\"filter-" + choice + "\"" + (count ? "" : " class=\"none\"") + ">" +
                    ChoiceName(choice) + " (" + std::to_string(count) + ")</label>";
        }
        return text;
    };
    html += "<nav class=\"filter\" aria-label=\"filter\">Show plug-ins: <label for=\"filter-all\">all (" +
            std::to_string(entries.size()) + ")</label>";
    if (page.checks) html += " <span class=\"filter-group\">by their check:</span> " + labels(CheckChoices());
    if (page.browse) html += " <span class=\"filter-group\">for a browser:</span> " + labels(BrowseChoices());
    if (page.programs) html += " <span class=\"filter-group\">what they did:</span> " + labels(ConductChoices());
    html += "</nav>\n";
}

std::string MarkAttributes(const Json& entry) {
    std::string attributes;
    for (const SMarkChoice& mark : kMarks)
        if (mark.carries(entry)) attributes += " " + std::string(mark.attribute) + "=\"" + mark.value + "\"";
    return attributes;
}

std::string CheckAttribute(const Json& entry, const SPageEntries& page) {
    if (!page.Filtered()) return "";
    return " data-check=\"" + EscapeHtml(CheckStatusOf(entry)) + "\"" + MarkAttributes(entry);
}

// The space-separated check statuses and marks of the entries a group shows,
// for the filter to hide a group with none it shows.
std::string GroupChecks(const std::vector<const Json*>& entries) {
    std::set<std::string> statuses;
    for (const Json* entry : entries) {
        statuses.insert(CheckStatusOf(*entry));
        for (const SMarkChoice& mark : kMarks)
            if (mark.carries(*entry)) statuses.insert(mark.choice);
    }
    std::string text;
    for (const std::string& status : statuses) text += (text.empty() ? "" : " ") + status;
    return " data-checks=\"" + EscapeHtml(text) + "\"";
}

}  // namespace report_page
}  // namespace heliodrum
