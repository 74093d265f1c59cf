/*
 * Builds the plain-text summary shown after a scan. SummaryText counts entries by status, both for
 * this scan and for the whole list, and then adds sections in a fixed order: kept and dropped
 * modules, facts for a plug-in browser, started programs, the status table, the slowest entries,
 * failures with their files, what was left behind, and last ChecksText's check tables. A section
 * is left out when it has nothing to show. Long sections stop at `failuresShown` rows and end with
 * a "... and N more" line. Each row names its plug-in through EntryLabel, and text that comes from
 * plug-ins goes through VisibleControls first.
 */
#include "host/scanner/scan_summary.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "host/answers/module_conduct.h"
#include "host/discovery/display_path.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/text_columns.h"
#include "host/files_and_texts/visible_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

// Prints two decimals, so 1.234 gives "1.23 s"; snprintf cuts anything longer than the buffer
// rather than overrunning it.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// The files that show a failure: its dump, a hung server's dump and the
// pictures of the windows it showed, one line each.
std::string FailureFiles(const std::string& dump, const nlohmann::json& hang, const nlohmann::json& windows) {
    // The 14 spaces of indent match a failure row's "  " plus an 11-wide status plus " ", so each
    // path lines up under the row's architecture column.
    std::string text;
    if (!dump.empty()) text += "              dump: " + PathForDisplay(dump) + "\n";
    // a hung plug-in's dump, taken before its server was ended, and the
    // windows it showed, to look at
    if (hang.is_object() && hang.value("dump", "") != "")
        text += "              dump: " + PathForDisplay(hang.value("dump", "")) + "\n";
    // Windows with no picture, and entries that are not objects, are skipped, so there is one line
    // per picture actually taken.
    if (windows.is_array())
        for (const auto& window : windows)
            if (window.is_object() && window.value("picture", "") != "")
                text += "              picture: " + PathForDisplay(window.value("picture", "")) + "\n";
    return text;
}

// The checks this scan made that warn of something (not real-time safe, a
// state that settles), passed or not, with their warnings.
std::string WarningsText(const std::vector<const SPluginEntry*>& warned, size_t shown) {
    // Every entry in `warned` has at least one warning, so the row header below always has a first
    // warning to end its line.
    if (warned.empty()) return std::string();
    std::string text = "\nChecks with warnings:\n";
    // `shown` limits rows (entries), not warning lines; an entry with three warnings still counts
    // as one row.
    for (size_t i = 0; i < warned.size() && i < shown; ++i) {
        const SPluginEntry& entry = *warned[i];
        const SPluginCheck& check = *entry.check;
        std::vector<std::string> warnings;
        // The real-time warning comes first, ahead of the check's own warnings.
        const std::string realtime = RealtimeWarning(check);
        if (!realtime.empty()) warnings.push_back(realtime);
        warnings.insert(warnings.end(), check.warnings.begin(), check.warnings.end());
        // The header has no newline of its own; the first warning ends it after ": ", and later
        // warnings follow on lines indented 6 spaces.
        text += "  " + Padded(entry.architecture, 3) + " " + EntryLabel(entry);
        for (size_t w = 0; w < warnings.size(); ++w)
            text += (w == 0 ? ": " : "      ") + VisibleControls(warnings[w]) + "\n";
    }
    if (warned.size() > shown)
        text += "  ... and " + std::to_string(warned.size() - shown) + " more (see the list)\n";
    return text;
}

// The checks by status, this scan's and the list's, and each check this scan
// made that did not pass with its problems; nothing when no entry has one.
std::string ChecksText(const std::vector<SPluginEntry>& scanned, const std::vector<SPluginEntry>& checkedOnly,
                       const std::vector<SPluginEntry>& list, size_t failuresShown) {
    // Both maps start at zero for any status through operator[], so a status never counted reads
    // as 0.
    std::map<ECheckStatus, size_t> thisRun, inList;
    std::vector<const SPluginEntry*> notPassed, warned;
    // Entries scanned now and entries only checked now count together; checks kept from an earlier
    // scan are left out of "this scan" and of both lists below.
    for (const std::vector<SPluginEntry>* entries : {&scanned, &checkedOnly}) {
        for (const SPluginEntry& entry : *entries) {
            if (!entry.check || !entry.check->madeThisScan) continue;
            ++thisRun[entry.check->status];
            if (entry.check->status != ECheckStatus::kPassed) notPassed.push_back(&entry);
            if (!entry.check->warnings.empty() || !RealtimeWarning(*entry.check).empty()) warned.push_back(&entry);
        }
    }
    size_t checked = 0;
    for (const SPluginEntry& entry : list)
        if (entry.check) ++inList[entry.check->status], ++checked;
    // With no check made now and none in the list, the whole checks section is empty, header
    // included.
    if (thisRun.empty() && !checked) return std::string();
    std::string text;
    if (!checkedOnly.empty())
        text += "\nChecked " + std::to_string(checkedOnly.size()) +
                " plug-in(s) of unchanged modules without scanning them again\n";
    text += "\n  check         this scan   in the list\n";
    // A status gets a row only when one of its two columns is non-zero.
    for (ECheckStatus status : kAllCheckStatuses) {
        if (!thisRun[status] && !inList[status]) continue;
        char line[80];
        std::snprintf(line, sizeof line, "  %-12s %10zu %13zu\n", CheckStatusName(status), thisRun[status],
                      inList[status]);
        text += line;
    }
    // Warnings share `failuresShown` with the failures, so each of the two sections has its own
    // limit of that size.
    text += WarningsText(warned, failuresShown);
    if (notPassed.empty()) return text;
    text += "\nChecks that did not pass:\n";
    for (size_t i = 0; i < notPassed.size() && i < failuresShown; ++i) {
        const SPluginEntry& entry = *notPassed[i];
        const SPluginCheck& check = *entry.check;
        // a crash or hang names its stage in its problem already
        const bool stageTold = check.status == ECheckStatus::kCrashed || check.status == ECheckStatus::kTimeout;
        text += "  " + Padded(CheckStatusName(check.status), 11) + " " + Padded(entry.architecture, 3) + " " +
                EntryLabel(entry) + (stageTold ? std::string() : " (in " + check.stage + ")");
        for (size_t p = 0; p < check.problems.size(); ++p)
            text += (p == 0 ? ": " : "              ") + VisibleControls(check.problems[p]) + "\n";
        // A check that failed without problems still needs a newline to end its row.
        if (check.problems.empty()) text += "\n";
        text += FailureFiles(check.dump, check.hang, check.windows);
    }
    if (notPassed.size() > failuresShown)
        text += "  ... and " + std::to_string(notPassed.size() - failuresShown) + " more (see the list)\n";
    return text;
}

// What a host's plug-in browser finds in the list beside the plug-ins: one
// line, nothing when there is nothing of the kind.
std::string BrowseText(const std::vector<SPluginEntry>& list) {
    // Only positive preset counts count; `presets` is int64_t so that the total over many plug-ins
    // can be large.
    size_t withPresets = 0, ara = 0, replaced = 0;
    int64_t presets = 0;
    for (const SPluginEntry& entry : list) {
        if (entry.presets && entry.presets->count > 0) {
            ++withPresets;
            presets += entry.presets->count;
        }
        // Only an `ara` value of exactly 1 counts as an ARA plug-in.
        ara += entry.ara == 1;
        replaced += entry.replacedBy.has_value();
    }
    std::vector<std::string> parts;
    if (withPresets)
        parts.push_back(std::to_string(withPresets) + " with presets (" + std::to_string(presets) + " presets)");
    if (ara) parts.push_back(std::to_string(ara) + " ARA plug-in" + (ara == 1 ? "" : "s"));
    if (replaced)
        parts.push_back(std::to_string(replaced) + " VST 2 plug-in" + (replaced == 1 ? "" : "s") +
                        " replaced by a VST3 one of the list");
    if (parts.empty()) return std::string();
    std::string text = "For a plug-in browser: ";
    // The parts are joined with ", ", so with two kinds found the line reads "For a plug-in
    // browser: A, B".
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text + "\n";
}

// The plug-ins of the list that started programs: one line, nothing when none
// did. The names are the plug-ins' and shown escaped.
std::string ProgramsText(const std::vector<SPluginEntry>& list) {
    // a handful of names tells what kind of programs; the list has them all
    constexpr size_t kMostNamesShown = 5;
    // `starters` counts plug-ins and `programs` counts launches, so one plug-in that started 3
    // programs gives 1 and 3.
    size_t starters = 0, programs = 0;
    std::vector<std::string> names;
    for (const SPluginEntry& entry : list) {
        if (entry.programCount == 0) continue;
        ++starters;
        programs += entry.programCount;
        // Names are kept once, in the order first seen, by a linear search; this is enough for the
        // few names expected.
        for (const std::string& name : entry.programs)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (starters == 0) return std::string();
    std::string shown;
    for (size_t i = 0; i < names.size() && i < kMostNamesShown; ++i)
        shown += (i ? ", " : "") + VisibleControls(names[i]);
    // With 7 distinct names, the first 5 are shown followed by ", ...".
    if (names.size() > kMostNamesShown) shown += ", ...";
    return "Started programs: " + std::to_string(starters) + (starters == 1 ? " plug-in" : " plug-ins") + " started " +
           std::to_string(programs) + (programs == 1 ? " program" : " programs") + " (" + shown +
           "), ended when their modules were let go\n";
}

}  // namespace

// Gives the same row label used in every section.
std::string EntryLabel(const SPluginEntry& entry) {
    std::string file = FileNameOf(entry.path);
    // A sub-plug-in gets the separator and its id after the file name, so the rows of one shell's
    // plug-ins can be told apart.
    if (entry.isSubPlugin) file += pipe_protocol::kSubIdSeparator + entry.subId;
    std::string name = entry.subName;
    // Choice of name: a VST 2 report's name, or for other formats a non-empty string "name" in the
    // format report; otherwise `subName`. If all of these are empty, the label is the file name
    // alone.
    if (entry.hasReport && entry.format == EModuleFormat::kVst2 && !entry.report.name.empty()) name = entry.report.name;
    if (entry.hasReport && entry.format != EModuleFormat::kVst2 && entry.formatReport.contains("name") &&
        entry.formatReport["name"].is_string() && !entry.formatReport["name"].get<std::string>().empty())
        name = entry.formatReport["name"];
    const size_t longest = 48;  // a plug-in's name is its own; a table row is not
    if (name.size() > longest) {
        size_t cut = longest;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
        name = name.substr(0, cut) + "...";
    }
    // Escaping happens after the label is built, so control characters in the file name are shown
    // escaped too.
    return VisibleControls(name.empty() ? file : name + " (" + file + ")");
}

// `slowest` limits the Slowest section only; `failuresShown` limits the failure, left-behind,
// warning and check sections.
std::string SummaryText(const std::vector<SPluginEntry>& scanned, const std::vector<SPluginEntry>& list,
                        const SSummaryFacts& facts, size_t slowest, size_t failuresShown) {
    std::string text;
    std::map<EScanStatus, size_t> thisRun, inList;
    // Statuses are counted separately for this scan and for the whole list, which also holds the
    // entries kept unchanged.
    for (const SPluginEntry& entry : scanned) ++thisRun[entry.status];
    for (const SPluginEntry& entry : list) ++inList[entry.status];

    text += "Scanned " + std::to_string(scanned.size()) + " plug-ins in " + Seconds(facts.seconds) + " with " +
            std::to_string(facts.servers) + " server start(s)";
    text += facts.stopped ? " (stopped before the end)\n" : "\n";
    text += "Kept " + std::to_string(facts.kept) + " unchanged module(s) from the last list";
    if (facts.blacklisted) text += ", " + std::to_string(facts.blacklisted) + " of them for an earlier crash or hang";
    if (facts.dropped) text += "; dropped " + std::to_string(facts.dropped) + " that are gone";
    text += "\n";
    // kept from folders this scan did not name, though their files are gone
    if (const size_t missing = MissingEntries(list))
        text += "Missing: " + std::to_string(missing) + " list " + (missing == 1 ? "entry" : "entries") +
                " whose module file is gone (kept, marked missing)\n";
    text += BrowseText(list);
    text += ProgramsText(list);
    text += "\n";

    text += "  status        this scan   in the list\n";
    for (EScanStatus status : kAllStatuses) {
        if (!thisRun[status] && !inList[status]) continue;
        char line[80];
        std::snprintf(line, sizeof line, "  %-12s %10zu %13zu\n", StatusName(status), thisRun[status], inList[status]);
        text += line;
    }

    // Unsupported, unreadable and skipped entries are left out of Slowest.
    std::vector<const SPluginEntry*> timed;
    for (const SPluginEntry& entry : scanned)
        if (entry.status != EScanStatus::kUnsupported && entry.status != EScanStatus::kUnreadable &&
            entry.status != EScanStatus::kSkipped)
            timed.push_back(&entry);
    // Sorted slowest first; stable_sort keeps entries with equal times in scan order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const SPluginEntry* a, const SPluginEntry* b) { return a->seconds > b->seconds; });
    if (!timed.empty()) {
        text += "\nSlowest:\n";
        for (size_t i = 0; i < timed.size() && i < slowest; ++i)
            text += "  " + Padded(Seconds(timed[i]->seconds), 9) + " " + Padded(timed[i]->architecture, 3) + " " +
                    EntryLabel(*timed[i]) + "\n";
    }

    // Every status other than ok counts here, and entries are listed in scan order.
    std::vector<const SPluginEntry*> failures;
    for (const SPluginEntry& entry : scanned)
        if (entry.status != EScanStatus::kOk) failures.push_back(&entry);
    if (!failures.empty()) {
        text += "\nNot scanned cleanly:\n";
        for (size_t i = 0; i < failures.size() && i < failuresShown; ++i) {
            const SPluginEntry& entry = *failures[i];
            text += "  " + Padded(StatusName(entry.status), 11) + " " + Padded(entry.architecture, 3) + " " +
                    EntryLabel(entry) + ": " + VisibleControls(entry.reason) + "\n";
            text += FailureFiles(entry.dump, entry.hang, entry.windows);
        }
        if (failures.size() > failuresShown)
            text += "  ... and " + std::to_string(failures.size() - failuresShown) + " more (see the list)\n";
    }
    // An entry is listed when it left something behind or started at least one program.
    std::vector<const SPluginEntry*> leaving;
    for (const SPluginEntry& entry : scanned)
        if (!entry.leftBehind.empty() || entry.programCount > 0) leaving.push_back(&entry);
    if (!leaving.empty()) {
        text += "\nLeft behind when they were done with:\n";
        for (size_t i = 0; i < leaving.size() && i < failuresShown; ++i) {
            std::vector<std::string> left = leaving[i]->leftBehind;
            // Started programs come first, as one more line among what the entry left behind; each
            // line repeats the entry's label.
            const std::string started = ProgramsInWords(leaving[i]->programs, leaving[i]->programCount);
            if (!started.empty()) left.insert(left.begin(), started);
            for (const std::string& what : left)
                text += "  " + Padded(leaving[i]->architecture, 3) + " " + EntryLabel(*leaving[i]) + ": " +
                        VisibleControls(what) + "\n";
        }
        if (leaving.size() > failuresShown)
            text += "  ... and " + std::to_string(leaving.size() - failuresShown) + " more (see the list)\n";
    }
    // The check tables always come last and add nothing when no check exists.
    return text + ChecksText(scanned, facts.checkedOnly, list, failuresShown);
}

}  // namespace heliodrum
