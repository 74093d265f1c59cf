// The page's tables: the counts of the scan and of the checks by status and
// format, the slowest plug-ins, and every plug-in by format and vendor.
#include "host/scanner/report_page_sections.h"

#include <algorithm>
#include <map>
#include <set>

namespace heliodrum {
namespace report_page {

namespace {

// Row order for the Summary table: the names of kAllStatuses in that array's order, given to
// Ordered as its known list.
std::vector<std::string> StatusOrder() {
    std::vector<std::string> names;
    for (EScanStatus status : kAllStatuses) names.push_back(StatusName(status));
    return names;
}

// Column order for every table split by format: VST2, VST3, CLAP. A format string outside these,
// including an empty one, still gets a column, placed after them by Ordered.
std::vector<std::string> FormatOrder() {
    return {FormatName(EModuleFormat::kVst2), FormatName(EModuleFormat::kVst3), FormatName(EModuleFormat::kClap)};
}

// Known names first in their order, then any others alphabetically.
std::vector<std::string> Ordered(const std::set<std::string>& present, const std::vector<std::string>& known) {
    // Known names that are not present are left out entirely. For example, present {"B", "X", "A"}
    // with known {"A", "B", "C"} gives A, B, X. The std::set supplies the byte-wise alphabetical
    // order of the rest, and the find keeps a known name from being added twice.
    std::vector<std::string> order;
    for (const std::string& name : known)
        if (present.count(name)) order.push_back(name);
    for (const std::string& name : present)
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    return order;
}

// Lowercases ASCII A to Z only. Any other byte, including each byte of a UTF-8 letter, passes
// through unchanged, so "Über" and "über" fold to different keys. Used both as the vendor grouping
// key and as the label sort key.
std::string Folded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A VST 2 report and a VST3 or CLAP plug-in report name the vendor at the top;
// a VST3 or CLAP module report lists its plug-ins, each with its own.
std::string VendorOf(const Json& entry) {
    // Only the first listed plug-in's vendor is used as a fallback. The result is empty when
    // neither place names one, and that empty vendor becomes a group of its own.
    const Json& report = Report(entry);
    std::string vendor = Text(report, "vendor");
    if (vendor.empty() && report.contains("plugins") && report["plugins"].is_array() && !report["plugins"].empty())
        vendor = Text(report["plugins"][0], "vendor");
    return vendor;
}

// A table row's start tag; a missing entry's row is greyed. On a page with
// checks the row says its entry's check for the filter, and the rows of
// every plug-in carry the entry's number, which a check's detail links to.
std::string RowClass(const Json& entry, const std::string& attributes = "") {
    // `attributes` must start with a space, as the id and CheckAttribute strings passed in do. The
    // default gives a bare "<tr".
    return std::string(IsMissing(entry) ? "<tr class=\"missing\"" : "<tr") + attributes + ">";
}

}  // namespace

void SummaryPart(std::string& html, const std::vector<const Json*>& entries) {
    // Each entry is counted in exactly one (status, format) cell. The bottom-right total is
    // therefore entries.size(), and missing entries are counted there as well as in their own row.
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
            // counts[] inserts a zero for a pair that never occurred, so every cell prints a
            // number, "0" when empty.
            const size_t count = counts[{status, format}];
            total += count;
            html += "<td class=\"number\">" + std::to_string(count) + "</td>";
        }
        // The row total carries data-status, and the missing total below carries data-missing, to
        // mark those cells in the HTML.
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
    // The missing row appears only when at least one entry is missing. It gives a per-format
    // breakdown that is already included in the rows above, not extra entries.
    if (allMissing) {
        // among the counts above: kept in the list, their module files gone
        html += "<tr class=\"missing\"><td>of them <span class=\"mark-missing\">missing</span></td>";
        for (const std::string& format : formatOrder)
            html += "<td class=\"number\">" + std::to_string(missing[format]) + "</td>";
        html += "<td class=\"number\" data-missing=\"all\">" + std::to_string(allMissing) + "</td></tr>\n";
    }
    html += "</table>\n";
}

void CheckSummaryPart(std::string& html, const std::vector<const Json*>& entries) {
    std::set<std::string> statuses, formats;
    std::map<std::pair<std::string, std::string>, size_t> counts;
    for (const Json* entry : entries) {
        const std::string status = CheckStatusOf(*entry), format = Text(*entry, "format");
        // A module whose plug-ins have their own entries owes no check, so it is kept out of every
        // row here.
        if (status == kModuleOfPlugins) continue;
        statuses.insert(status);
        formats.insert(format);
        ++counts[{status, format}];
    }
    const auto formatOrder = Ordered(formats, FormatOrder());
    html += "<table class=\"counts checks\">\n<tr><th>check</th>";
    for (const std::string& format : formatOrder) html += "<th class=\"number\">" + EscapeHtml(format) + "</th>";
    html += "<th class=\"number\">all</th></tr>\n";
    // Statuses not among CheckChoices, if the list holds any, follow alphabetically after the
    // known ones.
    for (const std::string& status : Ordered(statuses, CheckChoices())) {
        size_t total = 0;
        // kUnchecked is not a real status, so it gets quiet text instead of a badge.
        html += "<tr><td>" + (status == kUnchecked ? "<span class=\"quiet\">not checked</span>" : StatusBadge(status)) +
                "</td>";
        for (const std::string& format : formatOrder) {
            total += counts[{status, format}];
            html += "<td class=\"number\">" + std::to_string(counts[{status, format}]) + "</td>";
        }
        html += "<td class=\"number\" data-check-count=\"" + EscapeHtml(status) + "\">" + std::to_string(total) +
                "</td></tr>\n";
    }
    // a warning beside the statuses: these passed too, or did not
    std::map<std::string, size_t> unsafe;
    size_t allUnsafe = 0;
    // This row does not exclude module-of-plugins entries. An entry with a warning is also counted
    // in its status row above, which is why no grand total combines the two.
    for (const Json* entry : entries)
        if (!RealtimeWarningOf(*entry).empty()) ++unsafe[Text(*entry, "format")], ++allUnsafe;
    if (allUnsafe > 0) {
        html += "<tr><td><span class=\"warning\">not real-time safe</span></td>";
        for (const std::string& format : formatOrder)
            html += "<td class=\"number\">" + std::to_string(unsafe[format]) + "</td>";
        // The cell is keyed by kNotRealtimeSafe, the same value the filter uses for this choice.
        html += "<td class=\"number\" data-check-count=\"" + std::string(kNotRealtimeSafe) + "\">" +
                std::to_string(allUnsafe) + "</td></tr>\n";
    }
    html += "</table>\n";
}

void SlowestPart(std::string& html, std::vector<const Json*> entries, const SPageEntries& page, size_t slowest) {
    // `entries` is a copy, so sorting leaves the caller's order alone. The stable sort puts the
    // longest times first and keeps list order among equal times. An entry without "seconds" reads
    // as 0 and sinks to the end.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Json* a, const Json* b) { return Number(*a, "seconds") > Number(*b, "seconds"); });
    html += "<h2 id=\"slowest\">Slowest</h2>\n<table class=\"slowest\">\n"
            "<tr><th class=\"number\">time</th><th>plug-in</th><th>format</th><th>status</th>" +
            std::string(page.checks ? "<th>check</th>" : "") + "</tr>\n";
    // There can be fewer than `slowest` rows, because the break stops at the first unscanned
    // entry. With slowest 0 only the header row is written.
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
    // One section per format present, in FormatOrder, with an empty format headed "(no format)".
    for (const std::string& format : Ordered(formats, FormatOrder())) {
        // vendors without case, the entries of each by their label
        std::map<std::string, std::vector<const Json*>> byVendor;
        std::map<std::string, std::string> vendorName;
        for (const Json* entry : entries) {
            if (Text(*entry, "format") != format) continue;
            const std::string vendor = VendorOf(*entry);
            byVendor[Folded(vendor)].push_back(entry);
            // emplace keeps the first spelling met. With "Acme" listed before "ACME", both fall
            // into one group headed "Acme".
            vendorName.emplace(Folded(vendor), vendor);
        }
        std::vector<const Json*> ofFormat;
        // Every entry of the format, gathered only to build the format wrapper's filter attribute.
        for (const auto& group : byVendor) ofFormat.insert(ofFormat.end(), group.second.begin(), group.second.end());
        // The wrapper div exists only on a filtered page. It carries the statuses and marks of
        // everything beneath it, for the filter rules to match the whole group.
        html += std::string(page.Filtered() ? "<div" + GroupChecks(ofFormat) + ">\n" : "") + "<h3>" +
                EscapeHtml(format.empty() ? "(no format)" : format) + "</h3>\n";
        for (auto& group : byVendor) {
            // The stable sort orders by folded label, and entries with equal labels keep their
            // list order.
            std::stable_sort(group.second.begin(), group.second.end(), [](const Json* a, const Json* b) {
                return Folded(LabelOf(*a)) < Folded(LabelOf(*b));
            });
            const std::string& vendor = vendorName[group.first];
            html += std::string(page.Filtered() ? "<div" + GroupChecks(group.second) + ">\n" : "") + "<h4>" +
                    EscapeHtml(vendor.empty() ? "(no vendor named)" : vendor) + "</h4>\n<table>\n"
                    "<tr><th>plug-in</th><th>arch</th><th>status</th>" +
                    (page.checks ? "<th>check</th><th class=\"number\" title=\"samples\">latency</th>"
                                   "<th class=\"number\" title=\"samples\">tail</th>"
                                   "<th class=\"number\">parameters</th><th>editor</th>"
                                   "<th title=\"what it did on the check's audio thread\">real-time</th>"
                                 : "") +
                    (page.browse ? "<th class=\"number\">presets</th>" : "") + "<th>version</th><th class=\"number\">time</th><th>path</th></tr>\n";
            for (const Json* entry : group.second) {
                // at() throws if an entry of page.all has no number, so every entry must have been
                // numbered before this runs.
                const size_t number = page.number.at(entry);
                // The plugin-N id is written only when the page is filtered. Without a filter the
                // row carries no id and no check attribute.
                html += RowClass(*entry, page.Filtered() ? " id=\"plugin-" + std::to_string(number) + "\"" +
                                                               CheckAttribute(*entry, page)
                                                         : "") +
                        "<td class=\"label\">" + EscapeHtml(LabelOf(*entry)) + MissingMark(*entry) +
                        BrowseMarks(*entry, page) + ProgramsMark(*entry) + "</td><td>" + EscapeHtml(Text(*entry, "architecture")) +
                        "</td><td>" + StatusBadge(Text(*entry, "status")) + "</td>" +
                        (page.checks ? CheckCell(*entry, number) + FactCells(*entry, number, extra) : "") +
                        (page.browse ? PresetsCell(*entry) : "") + "<td>" + EscapeHtml(Text(Report(*entry), "version")) + "</td><td class=\"number\">" +
                        Seconds(Number(*entry, "seconds")) + "</td><td class=\"path\">" +
                        EscapeHtml(Shown(Text(*entry, "path"), extra)) + "</td></tr>\n";
            }
            // Closes the vendor wrapper opened above, under the same condition.
            html += std::string("</table>\n") + (page.Filtered() ? "</div>\n" : "");
        }
        // Closes the format wrapper. The opening and closing divs must stay paired for the HTML to
        // nest correctly.
        if (page.Filtered()) html += "</div>\n";
    }
}

}  // namespace report_page
}  // namespace heliodrum
