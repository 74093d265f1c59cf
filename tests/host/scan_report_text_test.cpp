// What a person reads: the live line, the plain lines, the summary table and
// the command line.
#include <gtest/gtest.h>

#include "host/scanner/progress_display.h"
#include "host/scanner/scan_options.h"
#include "host/scanner/scan_summary.h"

namespace heliodrum_test {
namespace {

using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;

// Builds an x64 entry for the expected texts below. Only a non-empty `name` gives it a report, so
// such an entry prints as "Name (file.dll)". Any status but ok gets the reason "why <path>", which
// the failure lines quote word for word. An unsupported entry loses its architecture.
SPluginEntry Entry(const char* path, EScanStatus status, double seconds, const char* name = "") {
    SPluginEntry entry;
    entry.path = path;
    entry.status = status;
    entry.seconds = seconds;
    entry.architecture = "x64";
    // Testing the first character treats the default "" as no report, leaving `hasReport` and
    // `report` as `SPluginEntry` makes them.
    if (*name) {
        entry.hasReport = true;
        entry.report.name = name;
    }
    if (status != EScanStatus::kOk) entry.reason = std::string("why ") + path;
    // With the architecture cleared, the expected unsupported line has blanks where the other
    // failure lines show "x64".
    if (status == EScanStatus::kUnsupported) entry.architecture.clear();
    return entry;
}

// Checks are counted apart from the scans (those this scan made and the
// list's), and each check this scan made that did not pass is named with all
// its problems and its dump; a check kept from an earlier scan is not.
TEST(ScanSummary, CountsChecksAndNamesEachThatDidNotPassWithItsProblems) {
    // Makes an ok entry that carries a check. `now` sets whether the check was made in this scan,
    // which decides the column it counts in. Every check gets the stage "state", yet only the
    // failed line below expects "(in state)"; the crashed one does not.
    const auto checked = [](const char* path, heliodrum::ECheckStatus status, std::vector<std::string> problems,
                            bool now) {
        SPluginEntry entry = Entry(path, EScanStatus::kOk, 0.1);
        entry.check = heliodrum::SPluginCheck();
        entry.check->status = status;
        entry.check->stage = "state";
        entry.check->problems = std::move(problems);
        entry.check->madeThisScan = now;
        return entry;
    };
    // Checks made this scan: good passed, noisy failed, crash crashed. kept.dll failed in an
    // earlier scan, and unchecked.dll has no check. That gives a failed count of 1 in "this scan"
    // but 2 in the list, where kept.dll counts as well.
    std::vector<SPluginEntry> scanned = {
        checked("C:\\p\\good.dll", heliodrum::ECheckStatus::kPassed, {}, true),
        checked("C:\\p\\noisy.dll", heliodrum::ECheckStatus::kFailed, {"its output held NaN", "its state differs"}, true),
        checked("C:\\p\\crash.dll", heliodrum::ECheckStatus::kCrashed, {"crashed in process, block 3 (1 frame): x"}, true),
        checked("C:\\p\\kept.dll", heliodrum::ECheckStatus::kFailed, {"an old problem"}, false),
        Entry("C:\\p\\unchecked.dll", EScanStatus::kOk, 0.1),
    };
    // Gives the crashed check a dump, expected as its own indented "dump:" line under that check.
    scanned[2].check->dump = "C:\\dumps\\c.mdmp";
    std::vector<SPluginEntry> list = scanned;
    // old.dll's timeout is in the list only and was not made this scan, so the timeout row reads 0
    // and 1.
    list.push_back(checked("C:\\p\\old.dll", heliodrum::ECheckStatus::kTimeout, {"timed out"}, false));
    heliodrum::SSummaryFacts facts;
    // an unchanged module's plug-in checked without a new scan: its check counts, it is no scan
    facts.checkedOnly = {checked("C:\\p\\unchanged.dll", heliodrum::ECheckStatus::kPassed, {}, true)};
    // The checked-only entry goes into the list too, so passed reads 2 in both columns: good.dll
    // plus unchanged.dll.
    list.push_back(facts.checkedOnly[0]);
    const std::string text = heliodrum::SummaryText(scanned, list, facts);

    // Only the five `scanned` entries count as scans; the checked-only one gets its own line
    // instead.
    EXPECT_NE(std::string::npos, text.find("Scanned 5 plug-ins in")) << text;
    EXPECT_NE(std::string::npos, text.find("Checked 1 plug-in(s) of unchanged modules without scanning them again\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("  check         this scan   in the list\n")) << text;
    EXPECT_NE(std::string::npos, text.find("  passed                2             2\n")) << text;
    EXPECT_NE(std::string::npos, text.find("  failed                1             2\n")) << text;
    EXPECT_NE(std::string::npos, text.find("  timeout               0             1\n")) << text;
    // No check has the error status, so its row must not appear at all.
    EXPECT_EQ(std::string::npos, text.find("  error   ")) << "statuses no check has are left out";
    // A check's second problem sits under its first, indented to the text column, and a dump
    // follows on its own line. kept.dll's earlier failure is not listed.
    EXPECT_NE(std::string::npos, text.find("Checks that did not pass:\n"
                                           "  failed      x64 noisy.dll (in state): its output held NaN\n"
                                           "              its state differs\n"
                                           "  crashed     x64 crash.dll: crashed in process, block 3 (1 frame): x\n"
                                           "              dump: C:\\dumps\\c.mdmp\n"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("an old problem")) << "kept from an earlier scan";

    // A summary whose entries carry no check at all must not contain the word "check" anywhere.
    const std::string unchecked = heliodrum::SummaryText({Entry("C:\\p\\a.dll", EScanStatus::kOk, 0.1)},
                                                         {Entry("C:\\p\\a.dll", EScanStatus::kOk, 0.1)},
                                                         heliodrum::SSummaryFacts());
    EXPECT_EQ(std::string::npos, unchecked.find("check")) << "no check, no word of checks: " << unchecked;
}

// Five scans: a ok 0.5 s with report "Alpha", b ok 2.25 s, hang timeout 5 s, crash crashed 0.75 s,
// and text unsupported. The list adds an older crash, so the crashed row reads 1 and 2.
TEST(ScanSummary, CountsByStatusSlowestAndFailuresWithReasons) {
    std::vector<SPluginEntry> scanned = {
        Entry("C:\\p\\a.dll", EScanStatus::kOk, 0.5, "Alpha"),
        Entry("C:\\p\\b.dll", EScanStatus::kOk, 2.25),
        Entry("C:\\p\\hang.dll", EScanStatus::kTimeout, 5.0),
        Entry("C:\\p\\crash.dll", EScanStatus::kCrashed, 0.75),
        Entry("C:\\p\\text.dll", EScanStatus::kUnsupported, 0),
    };
    scanned[3].dump = "C:\\dumps\\d.mdmp";
    // Two windows: one has a picture path, the other an empty picture. Only the first is expected
    // as a "picture:" line under the hang.
    scanned[2].windows = {{{"title", "Licence"}, {"picture", "C:\\dumps\\w.png"}}, {{"title", "gone"}, {"picture", ""}}};
    scanned[2].hang = {{"text", "the server waits in hang.dll+0x10"}, {"dump", "C:\\dumps\\h.mdmp"}};
    std::vector<SPluginEntry> list = scanned;
    list.push_back(Entry("C:\\p\\old.dll", EScanStatus::kCrashed, 1));
    heliodrum::SSummaryFacts facts;
    // One kept module, blacklisted for an earlier reason, gives "Kept 1 ... 1 of them for an
    // earlier". 9.5 seconds print as "9.50 s" and 3 servers as "3 server start(s)".
    facts.kept = 1;
    facts.blacklisted = 1;
    facts.seconds = 9.5;
    facts.servers = 3;
    // The last argument 2 keeps the slowest list to hang (5.00 s) and b (2.25 s). crash (0.75 s)
    // and a (0.5 s) drop out, so "Alpha (a.dll)" must not follow the "Slowest:" heading.
    const std::string text = heliodrum::SummaryText(scanned, list, facts, 2);

    EXPECT_NE(std::string::npos, text.find("Scanned 5 plug-ins in 9.50 s with 3 server start(s)\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Kept 1 unchanged module(s) from the last list, 1 of them for an earlier"))
        << text;
    EXPECT_NE(std::string::npos, text.find("  ok                    2             2\n")) << text;
    EXPECT_NE(std::string::npos, text.find("  crashed               1             2\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("  error ")) << "statuses nobody has are left out";
    const size_t slowest = text.find("Slowest:\n  5.00 s    x64 hang.dll\n  2.25 s    x64 b.dll\n");
    EXPECT_NE(std::string::npos, slowest) << text;
    EXPECT_EQ(std::string::npos, text.find("Alpha (a.dll)", slowest)) << "only the two slowest";
    EXPECT_NE(std::string::npos, text.find("  crashed     x64 crash.dll: why C:\\p\\crash.dll\n              dump: C:\\dumps\\d.mdmp\n"))
        << text;
    // The hang's block is its reason, its hang dump, then its one picture, followed directly by
    // the "  crashed" line. So the window with an empty picture adds no line.
    EXPECT_NE(std::string::npos, text.find("  timeout     x64 hang.dll: why C:\\p\\hang.dll\n              dump: C:\\dumps\\h.mdmp\n"
                                           "              picture: C:\\dumps\\w.png\n  crashed"))
        << "a hang's dump and pictures, not the window without one: " << text;
    // The cleared architecture leaves blank padding between the status and the file name.
    EXPECT_NE(std::string::npos, text.find("  unsupported     text.dll: why C:\\p\\text.dll\n")) << text;
}

// Zero missing entries gives no "Missing" line. One gives the singular "entry", and three give the
// plural "entries", always of a four-entry list with nothing scanned.
TEST(ScanSummary, CountsTheListEntriesWhoseModuleFileIsGone) {
    const struct {
        size_t missing;
        const char* line;  // empty: no such line
    } cases[] = {{0, ""},
                 {1, "Missing: 1 list entry whose module file is gone (kept, marked missing)\n"},
                 {3, "Missing: 3 list entries whose module file is gone (kept, marked missing)\n"}};
    for (const auto& c : cases) {
        std::vector<SPluginEntry> list(4, Entry("D:\\elsewhere\\a.dll", EScanStatus::kOk, 0.1));
        // Marks the first `missing` entries as missing; the rest stay present.
        for (size_t i = 0; i < c.missing; ++i) list[i].missing = true;
        const std::string text = heliodrum::SummaryText({}, list, heliodrum::SSummaryFacts());
        if (*c.line)
            EXPECT_NE(std::string::npos, text.find(c.line)) << text;
        else
            EXPECT_EQ(std::string::npos, text.find("Missing")) << text;
    }
}

// What a plug-in browser finds in the list, in one line; none without any.
TEST(ScanSummary, SaysWhatAPluginBrowserFindsInTheList) {
    // Four plain entries with no presets, ARA or replacement give no browser line.
    std::vector<SPluginEntry> list(4, Entry("D:\\p\\a.dll", EScanStatus::kOk, 0.1));
    EXPECT_EQ(std::string::npos, heliodrum::SummaryText({}, list, heliodrum::SSummaryFacts()).find("browser"));
    // Two entries hold presets, 3 and 1200, giving "2 with presets (1203 presets)". The third was
    // asked and had none, so it is not counted among those with presets.
    list[0].presets = heliodrum::SPresets{3, {}};
    list[1].presets = heliodrum::SPresets{1200, {}};
    list[2].presets = heliodrum::SPresets();  // asked, none
    // Only `ara` = 1 counts as an ARA plug-in; list[3]'s 0 does not.
    list[2].ara = 1;
    list[3].ara = 0;
    // A replacement found for list[3] is expected as "1 VST 2 plug-in replaced by a VST3 one of
    // the list".
    list[3].replacedBy = heliodrum::SReplacedBy{"ABCDEF0123456789ABCDEF0123456789", "A3", "D:\\p\\A.vst3"};
    EXPECT_NE(std::string::npos,
              heliodrum::SummaryText({}, list, heliodrum::SSummaryFacts())
                  .find("For a plug-in browser: 2 with presets (1203 presets), 1 ARA plug-in, 1 VST 2 plug-in "
                        "replaced by a VST3 one of the list\n"));
}

// The programs plug-ins started: a line for the list when any did, its names
// escaped, and each plug-in of this scan that did among what it left.
TEST(ScanSummary, SaysWhichPluginsStartedProgramsOnlyWhenAnyDid) {
    // Three entries with report "A" print as "A (a.dll)". While none started a program, the
    // summary must not contain "program".
    std::vector<SPluginEntry> list(3, Entry("D:\\p\\a.dll", EScanStatus::kOk, 0.1, "A"));
    EXPECT_EQ(std::string::npos, heliodrum::SummaryText(list, list, heliodrum::SSummaryFacts()).find("program"));
    list[0].programs = {"updater.exe"};
    list[0].programCount = 1;
    // Two plug-ins started 1 + 4 = 5 programs. Their names are listed once each, with updater.exe
    // not repeated. The ESC and BEL bytes in the second name are expected written out as the text
    // "\x1b" and "\x07".
    list[1].programs = {"updater.exe", "\x1b]0;evil\x07.exe"};
    list[1].programCount = 4;
    // The expected line stops at "closed", so the parenthesised rest of this text is not checked.
    list[1].leftBehind = {"left a window open after it was closed (destroyed before its module was freed)"};
    // Only list[1] is scanned, so only it appears under "Left behind". list[0]'s program still
    // counts in the list-wide line.
    const std::string text = heliodrum::SummaryText({list[1]}, list, heliodrum::SSummaryFacts());
    EXPECT_NE(std::string::npos, text.find("Started programs: 2 plug-ins started 5 programs (updater.exe, "
                                           "\\x1b]0;evil\\x07.exe), ended when their modules were let go\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("Left behind when they were done with:\n"
                        "  x64 A (a.dll): started 4 programs: updater.exe, \\x1b]0;evil\\x07.exe\n"
                        "  x64 A (a.dll): left a window open after it was closed"))
        << text;
}

TEST(ProgressDisplay, TheLiveLineShowsCountsTimeFailuresAndWorkAndFitsTheWidth) {
    heliodrum::SPoolProgress progress;
    progress.done = 12;
    progress.total = 40;
    progress.failures = 2;
    // The empty middle entry is left out of the comma-joined work at the end of the line.
    progress.current = {"shell.dll>0000002A", "", "fx.dll"};
    // 65.4 seconds show as "1:05", whole minutes and seconds. At width 79 the whole line fits
    // unchanged.
    EXPECT_EQ("[12/40] 1:05 2 failed | shell.dll>0000002A, fx.dll",
              heliodrum::CProgressDisplay::LiveLine(progress, 65.4, 79));
    // At width 30 the line is cut to exactly 30 characters, the last three, from index 27, being
    // "...".
    const std::string cut = heliodrum::CProgressDisplay::LiveLine(progress, 65.4, 30);
    EXPECT_EQ(30u, cut.size());
    EXPECT_EQ("...", cut.substr(27));

    SPluginEntry entry = Entry("C:\\p\\hang.dll", EScanStatus::kTimeout, 5);
    // The plain line takes its "[12/40]" from the progress and prints the entry's seconds with two
    // decimals, then its reason.
    EXPECT_EQ("[12/40] timeout x64 hang.dll (5.00 s): why C:\\p\\hang.dll\n",
              heliodrum::CProgressDisplay::PlainLine(entry, progress));

    // a check this scan made follows its scan, with its first problem when it did not pass
    SPluginEntry checked = Entry("C:\\p\\fx.dll", EScanStatus::kOk, 0.5);
    checked.check = heliodrum::SPluginCheck();
    checked.check->status = heliodrum::ECheckStatus::kCrashed;
    checked.check->problems = {"crashed in process: x", "y"};
    checked.check->madeThisScan = true;
    // A check made this scan follows its scan after ";". When it did not pass, only its first
    // problem is shown, so "y" is dropped.
    EXPECT_EQ("[12/40] ok x64 fx.dll (0.50 s); check crashed: crashed in process: x\n",
              heliodrum::CProgressDisplay::PlainLine(checked, progress));
    checked.check->status = heliodrum::ECheckStatus::kPassed;
    checked.check->problems.clear();
    EXPECT_EQ("[12/40] ok x64 fx.dll (0.50 s); check passed\n", heliodrum::CProgressDisplay::PlainLine(checked, progress));
    // A check from an earlier scan adds nothing to the plain line.
    checked.check->madeThisScan = false;
    EXPECT_EQ("[12/40] ok x64 fx.dll (0.50 s)\n", heliodrum::CProgressDisplay::PlainLine(checked, progress))
        << "a check kept from an earlier scan is not this scan's news";
}

TEST(ScanOptions, ReadsEveryOptionAndRejectsBadValues) {
    heliodrum::SScanOptions options;
    std::string problem;
    // Options and folders are mixed. The two folders, one before and one after other options, are
    // expected gathered in their given order.
    ASSERT_TRUE(heliodrum::ParseScanOptions({L"--jobs", L"3", L"--timeout", L"2.5", L"D:\\a", L"--rescan",
                                             L"--retry-failed", L"--list", L"l.json", L"--server-x86", L"s86.exe",
                                             L"--server-x64", L"s64.exe", L"--progress", L"plain", L"E:\\b",
                                             L"--check-timeout", L"12"},
                                            options, problem))
        << problem;
    EXPECT_EQ(3u, options.jobs);
    EXPECT_EQ(2.5, options.timeoutSeconds);
    EXPECT_EQ((std::vector<std::wstring>{L"D:\\a", L"E:\\b"}), options.folders);
    EXPECT_TRUE(options.rescan);
    EXPECT_TRUE(options.retryFailed);
    EXPECT_EQ(L"l.json", options.listPath);
    EXPECT_EQ(L"s86.exe", options.serverX86);
    EXPECT_EQ(L"s64.exe", options.serverX64);
    EXPECT_EQ(heliodrum::EProgressStyle::kPlain, options.progress);
    EXPECT_EQ(12.0, options.checkTimeoutSeconds);
    // Setting a check's time alone leaves `check` false.
    EXPECT_FALSE(options.check) << "a check's time alone asks for no checks";

    // --recheck asks for checks too
    for (const wchar_t* asked : {L"--check", L"--recheck"}) {
        heliodrum::SScanOptions checking;
        ASSERT_TRUE(heliodrum::ParseScanOptions({asked, L"D:\\a"}, checking, problem)) << problem;
        EXPECT_TRUE(checking.check);
        EXPECT_EQ(std::wstring(asked) == L"--recheck", checking.recheck);
        EXPECT_EQ(30.0, checking.checkTimeoutSeconds);
    }

    // Rejected: an empty argument list, non-positive, fractional or non-numeric jobs, a zero or
    // negative timeout, an option missing its value, an unknown option, an unknown progress style,
    // and a zero or non-numeric check time.
    const std::vector<std::vector<std::wstring>> bad = {
        {}, {L"--jobs", L"0", L"d"}, {L"--jobs", L"2x", L"d"}, {L"--jobs", L"1.5", L"d"}, {L"--timeout", L"0", L"d"},
        {L"--timeout", L"-1", L"d"}, {L"--timeout"}, {L"--bogus", L"d"}, {L"--progress", L"loud", L"d"},
        {L"--check-timeout", L"0", L"d"}, {L"--check-timeout", L"soon", L"d"}, {L"--check", L"--check-timeout"},
    };
    for (const auto& arguments : bad) {
        heliodrum::SScanOptions ignored;
        // Clearing `problem` makes each rejected case prove that it writes its own problem text.
        problem.clear();
        // The argument count is printed to tell which bad case failed.
        EXPECT_FALSE(heliodrum::ParseScanOptions(arguments, ignored, problem)) << arguments.size();
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace
}  // namespace heliodrum_test
