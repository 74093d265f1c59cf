// What a re-run scans again and what it keeps: changed files, blacklisted
// crashes and hangs, --rescan and --retry-failed, modules that went away from
// a scanned folder or from elsewhere (kept, marked missing) and came back.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "host/list/list_lock.h"
#include "host/list/scan_plan.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::EModuleKind;
using heliodrum::EScanStatus;
using heliodrum::SModuleFile;
using heliodrum::SPluginEntry;

// Builds the side of a plan that discovery found on disk: a module file with a stamp of size and
// modification text, and an architecture kind. The defaults (size 100, "T1", x64) match the stamp
// that Entry gives, so a default Module and an Entry of the same path describe an unchanged file.
// Passing 101 or "T2" makes it a changed one.
SModuleFile Module(const wchar_t* path, uint64_t size = 100, const char* modified = "T1",
                   EModuleKind kind = EModuleKind::kX64) {
    SModuleFile module;
    module.path = path;
    module.stamp.size = size;
    module.stamp.modified = modified;
    module.kind = kind;
    return module;
}

// Builds the side of a plan that the last list holds: one entry with the same stamp as Module's
// defaults. `sub` makes it a sub-plug-in entry, so a module and its sub-plug-in are two entries
// that share one path.
SPluginEntry Entry(const char* path, EScanStatus status, bool sub = false) {
    SPluginEntry entry;
    entry.path = path;
    entry.status = status;
    entry.isSubPlugin = sub;
    entry.size = 100;
    entry.modified = "T1";
    return entry;
}

// Says a module's file is gone when its path is in `gone`, and notes what it
// was asked about.
heliodrum::SPlanOptions GoneOptions(std::vector<std::string> gone, std::vector<std::string>* asked = nullptr) {
    // The lambda captures `gone` by value, so the list stays alive after this returns. It captures
    // `asked` as a raw pointer, so the caller's vector must outlive every call of the planner's
    // callback; a null pointer skips the recording.
    heliodrum::SPlanOptions options;
    options.moduleIsGone = [gone, asked](const SPluginEntry& entry) {
        if (asked) asked->push_back(entry.path);
        // Matching is exact, case-sensitive string equality against each listed path, so a test
        // must spell a gone path exactly as its entry does.
        return std::find(gone.begin(), gone.end(), entry.path) != gone.end();
    };
    return options;
}

// Exact wide-string equality, so only a module whose path is spelled exactly this way counts as
// scanned.
bool Scans(const heliodrum::SScanPlan& plan, const wchar_t* path) {
    for (const SModuleFile& module : plan.toScan)
        if (module.path == path) return true;
    return false;
}

// One case per row: the last list's statuses for a module and its sub-plug-in, the file's current
// stamp, and the --rescan and --retry-failed flags, against whether the module goes to toScan.
TEST(ScanPlan, DecidesPerModuleFromTheLastListAndTheOptions) {
    struct SCase {
        const char* what;
        EScanStatus moduleStatus;
        EScanStatus subStatus;  // kOk: no sub-plug-in trouble
        uint64_t size;
        const char* modified;
        bool rescan, retry;
        // Expected outcome: true when the module is in toScan, which also means neither old entry
        // is kept.
        bool scanned;
    };
    const SCase cases[] = {
        {"unchanged ok", EScanStatus::kOk, EScanStatus::kOk, 100, "T1", false, false, false},
        {"size changed", EScanStatus::kOk, EScanStatus::kOk, 101, "T1", false, false, true},
        {"time changed", EScanStatus::kOk, EScanStatus::kOk, 100, "T2", false, false, true},
        {"--rescan", EScanStatus::kOk, EScanStatus::kOk, 100, "T1", true, false, true},
        {"--retry-failed on an ok module", EScanStatus::kOk, EScanStatus::kOk, 100, "T1", false, true, false},
        {"failed, unchanged", EScanStatus::kFailed, EScanStatus::kOk, 100, "T1", false, false, false},
        {"failed, --retry-failed", EScanStatus::kFailed, EScanStatus::kOk, 100, "T1", false, true, true},
        {"failed, --rescan", EScanStatus::kFailed, EScanStatus::kOk, 100, "T1", true, false, true},
        {"timed out, unchanged", EScanStatus::kTimeout, EScanStatus::kOk, 100, "T1", false, false, false},
        {"timed out, --retry-failed", EScanStatus::kTimeout, EScanStatus::kOk, 100, "T1", false, true, true},
        {"crashed, unchanged", EScanStatus::kCrashed, EScanStatus::kOk, 100, "T1", false, false, false},
        {"crashed, --rescan", EScanStatus::kCrashed, EScanStatus::kOk, 100, "T1", true, false, false},
        {"crashed, --retry-failed", EScanStatus::kCrashed, EScanStatus::kOk, 100, "T1", false, true, true},
        {"timed out, --rescan", EScanStatus::kTimeout, EScanStatus::kOk, 100, "T1", true, false, false},
        {"crashed, file replaced", EScanStatus::kCrashed, EScanStatus::kOk, 200, "T1", false, false, true},
        // the scanner's own failure (no server started): asked again, as no plug-in's fault is
        {"an error, unchanged", EScanStatus::kError, EScanStatus::kOk, 100, "T1", false, false, true},
        {"a sub-plug-in's error, unchanged", EScanStatus::kOk, EScanStatus::kError, 100, "T1", false, false, true},
        {"a sub-plug-in hung, --rescan", EScanStatus::kOk, EScanStatus::kTimeout, 100, "T1", true, false, false},
        {"a sub-plug-in hung, --retry-failed", EScanStatus::kOk, EScanStatus::kTimeout, 100, "T1", false, true, true},
        // discovery's own verdict of last time, which its verdict of now replaces
        {"unreadable then, a module now", EScanStatus::kUnreadable, EScanStatus::kOk, 100, "T1", false, false, true},
        {"unsupported then, a module now", EScanStatus::kUnsupported, EScanStatus::kOk, 100, "T1", false, false, true},
    };
    // The sub-plug-in entry's path differs from the module's only in case, so the kept-entry
    // counts below hold only if the planner groups both entries under one module.
    for (const SCase& c : cases) {
        const std::vector<SPluginEntry> previous = {Entry("C:\\p\\fx.dll", c.moduleStatus),
                                                    Entry("C:\\P\\FX.DLL", c.subStatus, true)};
        heliodrum::SPlanOptions options;
        options.rescanAll = c.rescan;
        options.retryFailed = c.retry;
        const heliodrum::SScanPlan plan =
            heliodrum::PlanScan(previous, {Module(L"C:\\p\\fx.dll", c.size, c.modified)}, {L"C:\\p"}, options);
        EXPECT_EQ(c.scanned, Scans(plan, L"C:\\p\\fx.dll")) << c.what;
        // A scanned module gives up both old entries and a kept one keeps both, so the count is 0
        // or 2 and never 1.
        EXPECT_EQ(c.scanned ? 0u : 2u, plan.entries.size()) << c.what << ": kept entries (module and sub)";
        // Blacklisted counts modules: a kept module counts once when either its own or its
        // sub-plug-in's status blacklists it. A module scanned again counts zero whatever its
        // statuses were, as in "crashed, file replaced".
        const bool blacklisted = heliodrum::IsBlacklisting(c.moduleStatus) || heliodrum::IsBlacklisting(c.subStatus);
        EXPECT_EQ(!c.scanned && blacklisted ? 1u : 0u, plan.blacklisted) << c.what;
    }
}

TEST(ScanPlan, AFolderNamedInAnotherCaseIsTheSameFolderBeyondAToZ) {
    // its first letter (E with an acute accent) upper case in the list, lower case as typed now
    const std::vector<SPluginEntry> previous = {Entry("C:\\\xC3\x89" "ffets\\fx.dll", EScanStatus::kCrashed)};
    // The list's path and the typed folder differ only in the case of a non-ASCII letter. The plan
    // must treat them as one path and one folder, or the crashed module would look new and be
    // scanned.
    const heliodrum::SScanPlan plan = heliodrum::PlanScan(previous, {Module(L"C:\\\u00e9ffets\\fx.dll", 100, "T1")},
                                                          {L"C:\\\u00e9ffets"}, heliodrum::SPlanOptions());
    EXPECT_TRUE(plan.toScan.empty()) << "the crash it had is still known";
    EXPECT_EQ(1u, plan.entries.size());
    EXPECT_EQ(1u, plan.blacklisted);
}

TEST(ScanPlan, NewModulesUnscannableFilesAndModulesThatWentAway) {
    // gone.dll (module and sub-plug-in) lies in the scanned folder but is not found. kept.dll lies
    // on another drive. sibling.dll lies in a folder whose name only starts with the scanned
    // one's. text.dll was unsupported last time.
    const std::vector<SPluginEntry> previous = {
        Entry("C:\\p\\gone.dll", EScanStatus::kOk),
        Entry("C:\\p\\gone.dll", EScanStatus::kOk, true),
        Entry("D:\\other\\kept.dll", EScanStatus::kOk),
        Entry("C:\\pp\\sibling.dll", EScanStatus::kOk),
        Entry("C:\\p\\text.dll", EScanStatus::kUnsupported),
    };
    // The kNotPe kind and its reason come from discovery. The plan is expected to keep the file as
    // an unsupported entry carrying this reason, not to scan it.
    SModuleFile text = Module(L"C:\\p\\text.dll", 100, "T1", EModuleKind::kNotPe);
    text.reason = "not a Windows module (no MZ header)";
    const heliodrum::SScanPlan plan = heliodrum::PlanScan(
        previous, {Module(L"C:\\p\\new.dll", 1, "T1", EModuleKind::kX86), text}, {L"C:\\p\\"}, GoneOptions({}));
    ASSERT_EQ(1u, plan.toScan.size());
    EXPECT_EQ(L"C:\\p\\new.dll", plan.toScan[0].path);
    // Dropped counts modules: gone.dll's two entries make one.
    EXPECT_EQ(1u, plan.dropped) << "gone.dll left the scanned folder";
    std::vector<std::string> kept;
    // Builds "path status" strings and sorts them, so the check does not depend on the order of
    // the plan's entries.
    for (const SPluginEntry& entry : plan.entries) kept.push_back(entry.path + " " + heliodrum::StatusName(entry.status));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ((std::vector<std::string>{"C:\\p\\text.dll unsupported", "C:\\pp\\sibling.dll ok",
                                        "D:\\other\\kept.dll ok"}),
              kept)
        << "a folder that merely starts with the same letters is not inside it";
    // Only text.dll is unsupported among the kept entries, so this checks that its reason is
    // today's reason from discovery.
    for (const SPluginEntry& entry : plan.entries) {
        if (entry.status == EScanStatus::kUnsupported) {
            EXPECT_EQ(text.reason, entry.reason);
        }
    }
}

TEST(ScanPlan, KeptEntriesAreMarkedMissingWhileTheirFileIsGoneAndScannedWhenItIsBack) {
    // kKept: the old entries stay in plan.entries. kDropped: they leave and are counted. kScanned:
    // the module goes to toScan.
    enum class EOutcome { kKept, kDropped, kScanned };
    struct SCase {
        const char* what;
        const char* path;
        bool wasMissing;
        EScanStatus status;
        bool goneNow;  // what the look on disk says
        bool found;    // discovery found it in a scanned folder
        EOutcome outcome;
        bool missing;  // the kept entries' mark
    };
    const SCase cases[] = {
        {"elsewhere, its file there", "D:\\other\\a.dll", false, EScanStatus::kOk, false, false, EOutcome::kKept, false},
        {"elsewhere, its file gone", "D:\\other\\a.dll", false, EScanStatus::kOk, true, false, EOutcome::kKept, true},
        {"elsewhere, still gone", "D:\\other\\a.dll", true, EScanStatus::kOk, true, false, EOutcome::kKept, true},
        {"elsewhere, back", "D:\\other\\a.dll", true, EScanStatus::kOk, false, false, EOutcome::kKept, false},
        {"elsewhere, a crash whose file is gone", "D:\\other\\a.dll", false, EScanStatus::kCrashed, true, false,
         EOutcome::kKept, true},
        {"in a scanned folder, gone", "C:\\p\\a.dll", false, EScanStatus::kOk, true, false, EOutcome::kDropped, false},
        {"in a scanned folder, missing and gone", "C:\\p\\a.dll", true, EScanStatus::kOk, true, false,
         EOutcome::kDropped, false},
        {"found again with its old stamp", "C:\\p\\a.dll", true, EScanStatus::kOk, false, true, EOutcome::kScanned,
         false},
        {"found again, crashed before", "C:\\p\\a.dll", true, EScanStatus::kCrashed, false, true, EOutcome::kScanned,
         false},
        {"found, never missing", "C:\\p\\a.dll", false, EScanStatus::kOk, false, true, EOutcome::kKept, false},
    };
    // Each row builds a module entry and its sub-plug-in entry at one path. Only C:\p is scanned,
    // so the D: rows are modules kept from elsewhere.
    for (const SCase& c : cases) {
        std::vector<SPluginEntry> previous = {Entry(c.path, c.status), Entry(c.path, EScanStatus::kOk, true)};
        // Both entries carry the same missing mark, as the list saved them.
        for (SPluginEntry& entry : previous) entry.missing = c.wasMissing;
        std::vector<SModuleFile> found;
        // FromUtf8 turns the list's narrow path into the wide path that SModuleFile holds; the
        // stamp is Module's default, equal to Entry's.
        if (c.found) found.push_back(Module(heliodrum::FromUtf8(c.path).c_str()));
        std::vector<std::string> gone, asked;
        if (c.goneNow) gone.push_back(c.path);
        // `gone` is what the look on disk reports, and `asked` records each path the planner asked
        // about.
        const heliodrum::SScanPlan plan = heliodrum::PlanScan(previous, found, {L"C:\\p"}, GoneOptions(gone, &asked));
        EXPECT_EQ(c.outcome == EOutcome::kScanned, !plan.toScan.empty()) << c.what;
        EXPECT_EQ(c.outcome == EOutcome::kDropped ? 1u : 0u, plan.dropped) << c.what;
        // ASSERT, not EXPECT: the loop below indexes nothing, but a wrong count makes its
        // per-entry checks meaningless.
        ASSERT_EQ(c.outcome == EOutcome::kKept ? 2u : 0u, plan.entries.size()) << c.what;
        for (const SPluginEntry& entry : plan.entries) EXPECT_EQ(c.missing, entry.missing) << c.what;
        // only modules kept from elsewhere are looked for on disk, once each
        const bool elsewhere = c.outcome == EOutcome::kKept && !c.found;
        EXPECT_EQ(elsewhere ? 1u : 0u, asked.size()) << c.what;
        // keptElsewhere lists modules, so a module whose two entries stayed counts once, matching
        // its single question.
        EXPECT_EQ(elsewhere ? 1u : 0u, plan.keptElsewhere.size()) << c.what;
    }
}

TEST(ScanPlan, MergingMarksWhatThePlanFoundGoneAndUnmarksWhatItFound) {
    // back.dll was missing and is found again in C:\a. gone.dll lies elsewhere and is reported
    // gone. there.dll lies elsewhere, was missing, and is reported present now.
    std::vector<SPluginEntry> before = {Entry("C:\\a\\back.dll", EScanStatus::kOk),
                                        Entry("D:\\b\\gone.dll", EScanStatus::kOk),
                                        Entry("D:\\b\\there.dll", EScanStatus::kOk)};
    before[0].missing = true;
    before[2].missing = true;
    const heliodrum::SScanPlan plan =
        heliodrum::PlanScan(before, {Module(L"C:\\a\\back.dll")}, {L"C:\\a"}, GoneOptions({"D:\\b\\gone.dll"}));
    ASSERT_EQ(1u, plan.toScan.size()) << "the module that is back";
    // a stop left back.dll unscanned, and another scan saved the list since,
    // with an entry of its own that this scan did not look at
    std::vector<SPluginEntry> current = before;
    // An entry that this plan never saw, with a mark of its own; the merge must leave it as it is.
    current.push_back(Entry("E:\\theirs\\new.dll", EScanStatus::kOk));
    current.back().missing = true;
    // No fresh results, as when a stop comes before back.dll's scan. Expected: back.dll unmarked
    // because the plan found it, gone.dll marked, there.dll unmarked, and new.dll still marked
    // from the current list.
    const std::vector<SPluginEntry> merged = heliodrum::MergeIntoCurrentList(current, plan, {});
    std::vector<std::string> marks;
    for (const SPluginEntry& entry : merged) marks.push_back(entry.path + (entry.missing ? " missing" : ""));
    EXPECT_EQ((std::vector<std::string>{"C:\\a\\back.dll", "D:\\b\\gone.dll missing", "D:\\b\\there.dll",
                                        "E:\\theirs\\new.dll missing"}),
              marks);
}

TEST(ScanPlan, MergingReplacesAllOfARescannedModulesEntries) {
    std::vector<SPluginEntry> kept = {Entry("C:\\p\\shell.dll", EScanStatus::kOk),
                                      Entry("C:\\p\\shell.dll", EScanStatus::kCrashed, true),
                                      Entry("C:\\p\\a.dll", EScanStatus::kOk)};
    // Its path differs only in case from the kept shell.dll. The merge must replace both old shell
    // entries (module and crashed sub-plug-in) with this one, keeping the fresh spelling. The
    // untouched entry comes first and the fresh one after it.
    SPluginEntry fresh = Entry("c:\\P\\Shell.dll", EScanStatus::kOk);
    const std::vector<SPluginEntry> merged = heliodrum::MergeResults(kept, {fresh});
    ASSERT_EQ(2u, merged.size());
    EXPECT_EQ("C:\\p\\a.dll", merged[0].path);
    EXPECT_EQ("c:\\P\\Shell.dll", merged[1].path);
}

TEST(ScanPlan, TwoScansOfOneListKeepEachOthersEntries) {
    // both began with the same list; the other scan saved its folder's modules first
    const std::vector<SPluginEntry> before = {Entry("C:\\a\\gone.dll", EScanStatus::kOk),
                                              Entry("D:\\b\\old.dll", EScanStatus::kOk)};
    // The plan drops gone.dll, which lies in C:\a and was not found, and finds new.dll there.
    const heliodrum::SScanPlan plan =
        heliodrum::PlanScan(before, {Module(L"C:\\a\\new.dll")}, {L"C:\\a"}, GoneOptions({}));
    ASSERT_EQ(1u, plan.dropped);
    // The list as the other scan saved it: gone.dll still listed, old.dll now crashed, and
    // theirs.dll added.
    const std::vector<SPluginEntry> current = {Entry("C:\\a\\gone.dll", EScanStatus::kOk),
                                               Entry("D:\\b\\old.dll", EScanStatus::kCrashed),
                                               Entry("D:\\b\\theirs.dll", EScanStatus::kOk)};
    // The merge must take old.dll's newer status from the current list rather than from this
    // scan's starting list. It removes gone.dll only because this plan dropped it, and adds this
    // scan's new.dll.
    const std::vector<SPluginEntry> merged =
        heliodrum::MergeIntoCurrentList(current, plan, {Entry("C:\\a\\new.dll", EScanStatus::kOk)});
    std::vector<std::string> paths;
    for (const SPluginEntry& entry : merged) paths.push_back(entry.path + " " + heliodrum::StatusName(entry.status));
    EXPECT_EQ((std::vector<std::string>{"C:\\a\\new.dll ok", "D:\\b\\old.dll crashed", "D:\\b\\theirs.dll ok"}), paths)
        << "the other scan's newer entries stay; the module this scan found gone leaves";
}

TEST(ScanPlan, OneScanAtATimeHoldsAListsLock) {
    CScratchFolder folder;
    const std::wstring list = folder.Path() + L"\\list.json";
    {
        // The second argument is the patience for taking the lock; the short one on the second
        // lock keeps this expected failure quick.
        const heliodrum::CListLock first(list, 1000);
        ASSERT_TRUE(first.IsHeld());
        const heliodrum::CListLock second(list, 200);
        EXPECT_FALSE(second.IsHeld()) << "a second scan waits while the first holds the lock";
        // Problem() tells a lock held elsewhere apart from other failures, such as the missing
        // folder in the next test.
        EXPECT_EQ("another scan holds its lock", second.Problem());
    }
    // The block above ended, so both earlier locks were destroyed and released it.
    const heliodrum::CListLock after(list, 1000);
    EXPECT_TRUE(after.IsHeld()) << "the lock is free once its holder lets go";
}

TEST(ScanPlan, AListLockInAFolderThatIsNotThereIsRefusedAtOnce) {
    CScratchFolder folder;
    // no other scan can ever let go of it: waiting out a long patience would
    // only keep the person waiting for a failure (a wide margin either way)
    const ULONGLONG start = GetTickCount64();
    // The list's folder does not exist, and a long patience is given on purpose to show that the
    // planner returns without waiting it out.
    const heliodrum::CListLock lock(folder.Path() + L"\\missing\\list.json", 60000);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_LT(GetTickCount64() - start, 30000u);
    EXPECT_EQ("its folder does not exist", lock.Problem()) << "not another scan's doing";
}

}  // namespace
}  // namespace heliodrum_test

namespace heliodrum_test {
namespace {

// One plug-in of a VST 2 module that is no shell, ok, checked or not.
SPluginEntry Effect(EScanStatus status, bool checked) {
    // hasReport with category 1 is a VST 2 effect's report, as the checkability table below rates
    // it. The failed check carries a distinctive problem text so a kept check can be told apart
    // later.
    SPluginEntry entry = Entry("C:\\p\\fx.dll", status);
    entry.hasReport = true;
    entry.report.category = 1;
    if (checked) {
        entry.check = heliodrum::SPluginCheck();
        entry.check->status = heliodrum::ECheckStatus::kFailed;
        entry.check->problems = {"the check the last list holds"};
    }
    return entry;
}

// A module whose file is unchanged keeps its check and is not checked again
// unless checks are asked for again; one owed a check gets it without a new
// scan; a changed file is another plug-in, whose old check says nothing.
TEST(ScanPlan, ChecksStayWithAnUnchangedFileAndOwedOnesAreMadeWithoutANewScan) {
    // checkedOnly: the module goes to toCheck without a new scan. keptForTheScan: its old check is
    // held in keptChecks for the new scan to reuse. A --recheck or a changed file keeps no old
    // check.
    const struct {
        const char* what;
        EScanStatus status;
        bool checked;
        uint64_t size;
        bool check, recheck, rescan;
        bool scanned, checkedOnly, keptForTheScan;
    } cases[] = {
        {"no checks asked", EScanStatus::kOk, false, 100, false, false, false, false, false, false},
        {"--check, never checked", EScanStatus::kOk, false, 100, true, false, false, false, true, false},
        {"--check, checked", EScanStatus::kOk, true, 100, true, false, false, false, false, false},
        {"--recheck, checked", EScanStatus::kOk, true, 100, true, true, false, false, true, false},
        {"--rescan, checked", EScanStatus::kOk, true, 100, false, false, true, true, false, true},
        {"--rescan --check, checked", EScanStatus::kOk, true, 100, true, false, true, true, false, true},
        {"--rescan --recheck, checked", EScanStatus::kOk, true, 100, true, true, true, true, false, false},
        {"file changed, checked", EScanStatus::kOk, true, 101, true, false, false, true, false, false},
        {"--check, its scan failed", EScanStatus::kFailed, false, 100, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        heliodrum::SPlanOptions options;
        options.check = c.check;
        options.recheck = c.recheck;
        options.rescanAll = c.rescan;
        // The module is found with size `size`, so 101 is a changed file and 100 an unchanged one.
        const heliodrum::SScanPlan plan = heliodrum::PlanScan({Effect(c.status, c.checked)},
                                                              {Module(L"C:\\p\\fx.dll", c.size)}, {L"C:\\p"}, options);
        EXPECT_EQ(c.scanned, Scans(plan, L"C:\\p\\fx.dll")) << c.what;
        ASSERT_EQ(c.checkedOnly ? 1u : 0u, plan.toCheck.size()) << c.what;
        // A module only checked also leaves plan.entries, because it comes back through toCheck
        // with its entries.
        EXPECT_EQ(c.scanned || c.checkedOnly ? 0u : 1u, plan.entries.size()) << c.what << ": kept as they are";
        // Unchanged counts modules not scanned, check-only ones included.
        EXPECT_EQ(c.scanned ? 0u : 1u, plan.unchanged) << c.what;
        if (c.checkedOnly) {
            ASSERT_EQ(1u, plan.toCheck[0].entries.size()) << c.what;
            EXPECT_EQ(c.checked, plan.toCheck[0].entries[0].check.has_value()) << c.what << ": as the list holds it";
        }
        if (!c.scanned && !c.checkedOnly) {
            EXPECT_EQ(c.checked, plan.entries[0].check.has_value()) << c.what << ": the check stays";
        }
        // The key is built from the path, the VST 2 format and "x64". It must match the one the
        // plan built from the effect's entry and Module's default x64 kind.
        const auto kept = plan.keptChecks.find(heliodrum::ModuleKey(L"C:\\p\\fx.dll", heliodrum::EModuleFormat::kVst2, "x64"));
        ASSERT_EQ(c.keptForTheScan, kept != plan.keptChecks.end()) << c.what;
        if (c.keptForTheScan) {
            // Asks for the kept check that matches a fresh, unchecked scan result of the same
            // plug-in; the old problem text must come back.
            const heliodrum::SPluginCheck* check = heliodrum::KeptCheckOf(kept->second, Effect(EScanStatus::kOk, false));
            ASSERT_NE(nullptr, check) << c.what;
            EXPECT_EQ(std::vector<std::string>{"the check the last list holds"}, check->problems) << c.what;
        }
    }
}

// Only one plug-in whose scan is ok is checked: a shell is no plug-in of its
// own, a VST3 or CLAP module's plug-ins are its classes and descriptors.
TEST(ScanPlan, OnlyOnePlugInThatScannedOkIsCheckable) {
    using heliodrum::EModuleFormat;
    const struct {
        const char* what;
        EModuleFormat format;
        bool sub;
        EScanStatus status;
        // From 0 upward, the value sets report.category and hasReport; the table marks category 10
        // as a VST 2 shell, which is not checkable on its own.
        int32_t category;  // of a VST 2 report; -1: none
        bool checkable;
    } cases[] = {
        {"a VST 2 effect", EModuleFormat::kVst2, false, EScanStatus::kOk, 1, true},
        {"a VST 2 synth", EModuleFormat::kVst2, false, EScanStatus::kOk, 2, true},
        {"a VST 2 shell", EModuleFormat::kVst2, false, EScanStatus::kOk, 10, false},
        {"a VST 2 shell's sub-plug-in", EModuleFormat::kVst2, true, EScanStatus::kOk, 1, true},
        {"a VST 2 effect that failed", EModuleFormat::kVst2, false, EScanStatus::kFailed, 1, false},
        {"a VST 2 sub-plug-in that crashed", EModuleFormat::kVst2, true, EScanStatus::kCrashed, -1, false},
        {"a VST3 module", EModuleFormat::kVst3, false, EScanStatus::kOk, -1, false},
        {"a VST3 audio class", EModuleFormat::kVst3, true, EScanStatus::kOk, -1, true},
        {"a CLAP module", EModuleFormat::kClap, false, EScanStatus::kOk, -1, false},
        {"a CLAP plug-in", EModuleFormat::kClap, true, EScanStatus::kOk, -1, true},
        {"a CLAP plug-in that timed out", EModuleFormat::kClap, true, EScanStatus::kTimeout, -1, false},
    };
    for (const auto& c : cases) {
        // The path does not matter here: checkability is judged from format, sub-plug-in flag,
        // status and report alone.
        SPluginEntry entry = Entry("C:\\p\\m", c.status, c.sub);
        entry.format = c.format;
        // A category of -1 means no report at all, which is how the VST3, CLAP and crashed rows
        // are given.
        entry.hasReport = c.category >= 0;
        entry.report.category = c.category;
        EXPECT_EQ(c.checkable, heliodrum::IsCheckable(entry)) << c.what;
    }
}

}  // namespace
}  // namespace heliodrum_test
