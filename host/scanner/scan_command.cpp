#include "host/scanner/scan_command.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <set>

#include "host/discovery/display_path.h"
#include "host/discovery/module_discovery.h"
#include "host/discovery/standard_locations.h"
#include "host/scanner/progress_display.h"
#include "host/list/list_lock.h"
#include "host/list/scan_plan.h"
#include "host/scanner/report_page.h"
#include "host/servers/display_presence.h"
#include "host/scanner/scan_events.h"
#include "host/scanner/list_checkpoint.h"
#include "host/scanner/editor_picture_files.h"
#include "host/scanner/scan_pool.h"
#include "host/servers/server_process.h"
#include "host/files_and_texts/file_presence.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

namespace {

std::atomic<CScanPool*> g_runningPool{nullptr};
std::atomic<bool> g_stopAsked{false};

CProgressDisplay::EStyle DisplayStyle(EProgressStyle style) {
    switch (style) {
        case EProgressStyle::kLive: return CProgressDisplay::EStyle::kLive;
        case EProgressStyle::kPlain: return CProgressDisplay::EStyle::kPlain;
        case EProgressStyle::kQuiet:
        case EProgressStyle::kJson: return CProgressDisplay::EStyle::kQuiet;
        case EProgressStyle::kAuto: break;
    }
    return OutputIsConsole() ? CProgressDisplay::EStyle::kLive : CProgressDisplay::EStyle::kPlain;
}

// A path as the person running the scan knows it: under Wine, the Linux path
// (the `scan` script names the drives); elsewhere as it is.
std::string Shown(const std::wstring& path) { return PathForDisplay(ToUtf8(path)); }

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// How long a scan waits for another one to finish writing the same list.
const unsigned long kListLockWaitMs = 120000;

// Loads the list; an unreadable one is moved aside (never overwritten, never
// replacing an earlier one moved aside) and false returned.
template <typename TSay>
bool LoadListOrSetAside(const std::wstring& listPath, std::vector<SPluginEntry>& entries, TSay& say) {
    size_t unreadableEntries = 0;
    std::string problem;
    if (LoadList(listPath, entries, unreadableEntries, problem)) {
        if (unreadableEntries)
            say("warning: " + std::to_string(unreadableEntries) + " entries of the old list could not be read\n");
        return true;
    }
    std::wstring aside = listPath + L".unreadable";
    for (int number = 2; IsExistingFile(aside) && number < 1000; ++number)
        aside = listPath + L".unreadable." + std::to_wstring(number);
    if (MoveFileExW(listPath.c_str(), aside.c_str(), 0)) {
        say("warning: the old list could not be read (" + problem + "); it was moved to " + Shown(aside) +
            " and the scan starts afresh\n");
    } else {
        // another program holds it: it stays where it is, and the save says
        // whether this scan's list could take its place
        say("warning: the old list could not be read (" + problem + ") nor moved aside (error " +
            std::to_string(GetLastError()) + "); the scan starts afresh\n");
    }
    return false;
}

// The pool's work: the modules to scan, each with the checks its unchanged
// file keeps, then the unchanged ones only to check.
std::vector<SModuleWork> PoolWorkOf(const SScanPlan& plan, const SPlanOptions& options) {
    std::vector<SModuleWork> work;
    for (const SModuleFile& module : plan.toScan) {
        SModuleWork piece;
        piece.module = module;
        const auto kept = plan.keptChecks.find(ModuleKey(module.path, module.format, ArchitectureName(module.kind)));
        if (kept != plan.keptChecks.end()) piece.keptChecks = kept->second;
        work.push_back(std::move(piece));
    }
    for (const SModuleToCheck& module : plan.toCheck) {
        SModuleWork piece;
        piece.module = module.module;
        piece.checkOnly = true;
        piece.listed = module.entries;
        if (!options.recheck) piece.keptChecks = KeptChecksOf(module.entries, options.pictures);
        work.push_back(std::move(piece));
    }
    return work;
}

}  // namespace

void UseServersIn(const std::wstring& folder, SScanOptions& options) {
    if (options.serverX86.empty() && IsExistingFile(folder + L"ScanServer-x86.exe"))
        options.serverX86 = folder + L"ScanServer-x86.exe";
    if (options.serverX64.empty() && IsExistingFile(folder + L"ScanServer-x64.exe"))
        options.serverX64 = folder + L"ScanServer-x64.exe";
}

void CompleteScanOptions(SScanOptions& options) {
    UseServersIn(ExecutableFolder(), options);
    if (options.jobs == 0) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        options.jobs = system.dwNumberOfProcessors ? system.dwNumberOfProcessors : 1;
    }
    if (options.listPath.empty()) options.listPath = L"plugin-list.json";
    options.listPath = FullPath(options.listPath);
    if (options.dumpFolder.empty()) options.dumpFolder = FolderOf(options.listPath) + L"\\plugin-scan-dumps";
    options.dumpFolder = FullPath(options.dumpFolder);
    if (!options.reportPath.empty()) options.reportPath = FullPath(options.reportPath);
}

void StopRunningScan() {
    g_stopAsked = true;
    if (CScanPool* pool = g_runningPool.load()) pool->Stop();
}

SScanRun RunScan(const SScanOptions& options, const SScanHooks& hooks) {
    SScanRun run;
    const ULONGLONG start = GetTickCount64();
    const bool json = options.progress == EProgressStyle::kJson;
    const bool talk = options.progress != EProgressStyle::kQuiet && !json;
    // with --progress json the output carries events only
    CScanEvents events(json || hooks.event ? [&hooks, json](const nlohmann::json& event) {
        if (json) WriteOut(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
        if (hooks.event) hooks.event(event);
    } : std::function<void(const nlohmann::json&)>());
    auto say = [&](const std::string& text) {
        if (talk) WriteOut(text);
    };
    // what a person is warned of, a host is told as an event
    auto warn = [&](const std::string& text) {
        say(text);
        std::string line = text;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        events.Warning(line);
    };
    auto stopAsked = [&] { return g_stopAsked || (hooks.stop && hooks.stop->load()); };
    events.ScanStarted(ToUtf8(options.listPath));

    // a list that cannot be saved where it is asked for would cost the whole
    // scan's work: refused before any module is looked at (the trailing
    // backslash lets a share's root count as a folder)
    if (!IsExistingFolder(FolderOf(options.listPath) + L"\\")) {
        warn("error: the list cannot be written to " + Shown(options.listPath) +
             ": its folder does not exist; nothing was scanned\n");
        run.exitCode = 1;
        SScanEnd end;
        end.listPath = ToUtf8(options.listPath);
        end.listSaved = false;
        events.ScanEnded(end);
        g_stopAsked = false;
        return run;
    }

    std::vector<SPluginEntry> previous;
    std::string problem;
    if (!LoadListOrSetAside(options.listPath, previous, warn)) previous.clear();
    // a picture deleted since is named no more, and owed again by a scan that takes them
    ForgetMissingPictures(previous);

    std::vector<std::string> problems;
    std::vector<SModuleFile> found = DiscoverModules(options.folders, problems);
    for (const std::string& text : problems) warn("warning: " + text + "\n");
    // two places that overlap, a linked folder: one module, scanned and listed once
    for (const std::string& text : DropRepeatedModules(found)) warn("note: " + text + "\n");

    SPlanOptions planOptions;
    planOptions.rescanAll = options.rescan;
    planOptions.retryFailed = options.retryFailed;
    planOptions.check = options.check || options.recheck;
    planOptions.recheck = options.recheck;
    // editors are opened on a display only; without one they are left alone,
    // said once, and no check is owed a picture
    const bool pictures = options.checkEditor && HasDisplay();
    if (options.checkEditor && !pictures)
        warn("no display: plug-ins' editors are not opened, and no pictures of them are taken\n");
    planOptions.pictures = pictures;
    SScanPlan plan = PlanScan(previous, found, options.folders, planOptions);
    run.facts.kept = plan.unchanged;
    run.facts.blacklisted = plan.blacklisted;
    run.facts.dropped = plan.dropped;
    // the files no server reads that this scan found, described afresh; such
    // entries kept from folders this scan did not name were not looked at
    const std::set<std::wstring> foundKeys(plan.foundKeys.begin(), plan.foundKeys.end());
    for (const SPluginEntry& entry : plan.entries)
        if ((entry.status == EScanStatus::kUnsupported || entry.status == EScanStatus::kUnreadable) &&
            foundKeys.count(ModuleKey(entry)))
            run.scanned.push_back(entry);
    say("Found " + std::to_string(found.size()) + " module(s): " + std::to_string(plan.toScan.size()) + " to scan, " +
        std::to_string(plan.unchanged) + " unchanged" +
        (plan.toCheck.empty() ? std::string() : " (" + std::to_string(plan.toCheck.size()) + " of them to check)") +
        ", " + std::to_string(run.scanned.size()) + " not for a server; " + std::to_string(options.jobs) +
        " server(s) at once, " + std::to_string(static_cast<int>(options.timeoutSeconds)) + " s per request" +
        (planOptions.check ? ", " + std::to_string(static_cast<int>(options.checkTimeoutSeconds)) + " s per check"
                           : std::string()) +
        "\n");
    events.ModulesFound(found, plan.toScan.size(), plan.unchanged, run.scanned.size(), plan.toCheck.size());
    for (const SPluginEntry& entry : run.scanned) events.EntryFinished(entry);

    SPoolOptions poolOptions;
    poolOptions.serverX86 = options.serverX86;
    poolOptions.serverX64 = options.serverX64;
    poolOptions.jobs = options.jobs;
    poolOptions.timeoutSeconds = options.timeoutSeconds;
    if (options.memoryLimitMiB < 0) {
        poolOptions.memoryLimitX64Bytes = kDefaultMemoryLimitBytes;
    } else {
        poolOptions.memoryLimitX86Bytes = poolOptions.memoryLimitX64Bytes =
            static_cast<uint64_t>(options.memoryLimitMiB) << 20;
    }
    poolOptions.trustModuleInfo = options.trustModuleInfo;
    poolOptions.dumpFolder = options.dumpFolder;
    poolOptions.check = planOptions.check;
    poolOptions.checkTimeoutSeconds = options.checkTimeoutSeconds;
    poolOptions.startServer = hooks.startServer;
    if (pictures) {
        poolOptions.pictureFolder = EditorPictureFolder(options.listPath);
        poolOptions.editorTimeoutSeconds = options.editorTimeoutSeconds;
    }
    CScanPool pool(poolOptions);
    CProgressDisplay display(DisplayStyle(options.progress));
    g_runningPool = &pool;
    if (stopAsked()) pool.Stop();
    SPoolWatch watch;
    CListCheckpoint checkpoint(options.listPath, plan);
    watch.tick = [&] {
        if (stopAsked()) pool.Stop();
        display.Tick(pool.Progress());
        checkpoint.Tick(pool);
    };
    if (hooks.stop) watch.tickMs = 50;  // a host's cancel is seen at once
    watch.finished = [&](const SPluginEntry& entry, const SPoolProgress& progress) {
        display.Finished(entry, progress);
        events.EntryFinished(entry);
    };
    if (events.Wanted()) watch.event = [&](const SPoolEvent& event) { events.PoolEvent(event); };
    std::vector<SPluginEntry> results = pool.Run(PoolWorkOf(plan, planOptions), watch);
    g_runningPool = nullptr;
    display.Close();
    const SPoolProgress progress = pool.Progress();
    run.facts.stopped = pool.Stopped();
    run.facts.servers = progress.serversStarted;
    // the entries of modules only checked are no scan's: kept apart, for their checks
    std::set<std::wstring> onlyChecked;
    for (const SModuleToCheck& module : plan.toCheck)
        onlyChecked.insert(ModuleKey(module.module.path, module.module.format, ArchitectureName(module.module.kind)));
    for (const SPluginEntry& entry : results)
        (onlyChecked.count(ModuleKey(entry)) ? run.facts.checkedOnly : run.scanned).push_back(entry);
    SortEntries(run.scanned);

    {
        // another scan may have saved the list since this one read it: merge
        // into what is there now, under the list's lock
        const CListLock lock(options.listPath, kListLockWaitMs);
        std::vector<SPluginEntry> current;
        if (!lock.IsHeld()) {
            problem = lock.Problem();
        } else {
            if (!LoadListOrSetAside(options.listPath, current, warn)) current = plan.entries;
            run.list = MergeIntoCurrentList(current, plan, results);
        }
        if (!lock.IsHeld() || !SaveList(options.listPath, run.list, problem)) {
            warn("error: the list could not be written to " + Shown(options.listPath) + ": " + problem +
                "; this scan's results are not saved\n");
            run.exitCode = 1;
        } else {
            // the list as this scan found it, and as another scan or this
            // one's checkpoints left it
            RemoveUnlistedPictures(previous, run.list, options.listPath);
            RemoveUnlistedPictures(current, run.list, options.listPath);
        }
    }
    run.facts.seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    SScanEnd end;
    end.scanned = run.scanned;
    end.checkedOnly = run.facts.checkedOnly;
    end.listEntries = run.list.size();
    end.missing = MissingEntries(run.list);
    end.seconds = run.facts.seconds;
    end.listPath = ToUtf8(options.listPath);
    end.listSaved = run.exitCode == 0;
    end.stopped = run.facts.stopped;
    end.modulesSaved = progress.modulesSaved;
    end.modulesCutShort = progress.modulesCutShort;
    end.servers = progress.serversStarted;
    say("\n" + SummaryText(run.scanned, run.list, run.facts));
    if (run.exitCode == 0)
        say("\nPlug-in list (" + std::to_string(run.list.size()) + " entries): " + Shown(options.listPath) + "\n");
    size_t pictured = 0;
    for (const SPluginEntry& entry : run.list) pictured += entry.check && !entry.check->picture.empty();
    if (pictured && !poolOptions.pictureFolder.empty())
        say("Editor pictures (" + std::to_string(pictured) + "): " + Shown(poolOptions.pictureFolder) + "\n");
    if (!options.reportPath.empty()) {
        // the whole list as it now stands, or this scan's entries when it could not be saved
        SReportPageInputs page;
        page.shownPath = &PathForDisplay;
        page.subtitle = "List " + Shown(options.listPath) + ", " + std::to_string(run.list.size()) +
                        " entries; this scan looked at " + std::to_string(run.scanned.size()) + " of them in " +
                        SecondsText(run.facts.seconds) + ".";
        const std::vector<SPluginEntry>& shown = run.exitCode == 0 ? run.list : run.scanned;
        if (SaveReportPage(options.reportPath, ReportPageHtml(shown, page), problem)) {
            say("Report page: " + Shown(options.reportPath) + "\n");
        } else {
            warn("error: the report page could not be written: " + problem + "\n");
            run.exitCode = 1;
        }
    }
    events.ScanEnded(end);
    // a Ctrl+C ends this scan, not the next one a host runs in this process
    g_stopAsked = false;
    return run;
}

}  // namespace heliodrum
