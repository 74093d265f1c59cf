#include "host/list/scan_plan.h"

#include <map>
#include <set>

#include "host/files_and_texts/utf8_text.h"
#include "host/list/plugin_replacement.h"

namespace heliodrum {

namespace {

bool IsUnder(const std::wstring& moduleKey, const std::vector<std::wstring>& foldedRoots) {
    // the key's path, without the architecture a bundle's key adds
    const std::wstring foldedPath = moduleKey.substr(0, moduleKey.find(L'|'));
    for (const std::wstring& root : foldedRoots) {
        if (foldedPath == root) return true;
        const std::wstring prefix = root.back() == L'\\' ? root : root + L"\\";
        if (foldedPath.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

std::wstring ModuleFileKey(const SModuleFile& module) {
    return ModuleKey(module.path, module.format, ArchitectureName(module.kind));
}

}  // namespace

SPluginEntry ModuleEntry(const SModuleFile& module) {
    SPluginEntry entry;
    entry.format = module.format;
    entry.path = ToUtf8(module.path);
    if (module.LoadPath() != module.path) entry.binary = ToUtf8(module.binary);
    entry.architecture = ArchitectureName(module.kind);
    entry.size = module.stamp.size;
    entry.modified = module.stamp.modified;
    return entry;
}

SPluginEntry UnscannableEntry(const SModuleFile& module) {
    SPluginEntry entry = ModuleEntry(module);
    entry.status = module.kind == EModuleKind::kUnreadable ? EScanStatus::kUnreadable : EScanStatus::kUnsupported;
    entry.reason = module.reason;
    return entry;
}

SScanPlan PlanScan(const std::vector<SPluginEntry>& previous, const std::vector<SModuleFile>& found,
                   const std::vector<std::wstring>& roots, const SPlanOptions& options) {
    SScanPlan plan;
    std::map<std::wstring, std::vector<const SPluginEntry*>> byModule;
    for (const SPluginEntry& entry : previous) byModule[ModuleKey(entry)].push_back(&entry);

    std::set<std::wstring> present;
    for (const SModuleFile& module : found) {
        const std::wstring key = ModuleFileKey(module);
        present.insert(key);
        plan.foundKeys.push_back(key);
        if (module.kind != EModuleKind::kX86 && module.kind != EModuleKind::kX64) {
            plan.entries.push_back(UnscannableEntry(module));
            continue;
        }
        const auto last = byModule.find(key);
        if (last == byModule.end()) {
            plan.toScan.push_back(module);
            continue;
        }
        bool changed = false, blacklisted = false, allOk = true, unanswered = false;
        for (const SPluginEntry* entry : last->second) {
            // a file that was gone and is back may be any build of the plug-in;
            // a file that could not be read, or was no module for a server,
            // got that status from discovery, which now finds a module: a
            // lock or permission lifted does not touch the file's size or time
            changed |= entry->size != module.stamp.size || entry->modified != module.stamp.modified || entry->missing ||
                       entry->status == EScanStatus::kUnreadable || entry->status == EScanStatus::kUnsupported;
            blacklisted |= IsBlacklisting(entry->status);
            allOk &= entry->status == EScanStatus::kOk;
            unanswered |= entry->status == EScanStatus::kError;
        }
        // a changed file is another build of the plug-in: its old crash says
        // nothing about it, so it is scanned like a new one; an error is the
        // scanner's (no server started, no answer it could read), no verdict
        // on the plug-in, so it is asked again
        const bool scan = changed || unanswered || (options.retryFailed && !allOk) || (options.rescanAll && !blacklisted);
        std::vector<SPluginEntry> entries;
        for (const SPluginEntry* entry : last->second) entries.push_back(*entry);
        if (scan) {
            plan.toScan.push_back(module);
            // the same file: what it was found to do when checked still holds
            TKeptChecks kept = changed || options.recheck ? TKeptChecks() : KeptChecksOf(entries, options.pictures);
            if (!kept.empty()) plan.keptChecks[key] = std::move(kept);
            continue;
        }
        ++plan.unchanged;
        if (blacklisted) ++plan.blacklisted;
        if ((options.check || options.recheck) && OwesChecks(entries, options.recheck, options.pictures)) {
            plan.toCheck.push_back({module, std::move(entries)});
            continue;
        }
        plan.entries.insert(plan.entries.end(), entries.begin(), entries.end());
    }

    std::vector<std::wstring> foldedRoots;
    for (const std::wstring& root : roots) foldedRoots.push_back(FoldCase(FullPath(root)));
    const auto isGone = options.moduleIsGone ? options.moduleIsGone : ModuleFileIsGone;
    for (const auto& module : byModule) {
        if (present.count(module.first)) continue;
        if (IsUnder(module.first, foldedRoots)) {
            ++plan.dropped;
            plan.droppedKeys.push_back(module.first);
            continue;
        }
        const bool gone = isGone(*module.second.front());
        plan.keptElsewhere[module.first] = gone;
        for (const SPluginEntry* entry : module.second) {
            plan.entries.push_back(*entry);
            plan.entries.back().missing = gone;
        }
    }
    return plan;
}

std::vector<SPluginEntry> MergeResults(std::vector<SPluginEntry> kept, const std::vector<SPluginEntry>& results) {
    std::set<std::wstring> rescanned;
    for (const SPluginEntry& result : results) rescanned.insert(ModuleKey(result));
    std::vector<SPluginEntry> merged;
    for (SPluginEntry& entry : kept)
        if (!rescanned.count(ModuleKey(entry))) merged.push_back(std::move(entry));
    merged.insert(merged.end(), results.begin(), results.end());
    SortEntries(merged);
    return merged;
}

std::vector<SPluginEntry> MergeIntoCurrentList(const std::vector<SPluginEntry>& current, const SScanPlan& plan,
                                              const std::vector<SPluginEntry>& results) {
    const std::set<std::wstring> dropped(plan.droppedKeys.begin(), plan.droppedKeys.end());
    const std::set<std::wstring> found(plan.foundKeys.begin(), plan.foundKeys.end());
    std::vector<SPluginEntry> kept;
    for (const SPluginEntry& entry : current) {
        const std::wstring key = ModuleKey(entry);
        if (dropped.count(key)) continue;
        kept.push_back(entry);
        // a found module's file is there, even when a stop left its old
        // entries in place; a module this scan did not look at keeps the mark
        // the current file gives it
        const auto elsewhere = plan.keptElsewhere.find(key);
        if (found.count(key))
            kept.back().missing = false;
        else if (elsewhere != plan.keptElsewhere.end())
            kept.back().missing = elsewhere->second;
    }
    // what this scan decided about the modules it found without asking a
    // server (unchanged ones, unscannable files) is as new as what it
    // scanned; entries of modules elsewhere are the current file's business
    std::vector<SPluginEntry> fresh;
    for (const SPluginEntry& entry : plan.entries)
        if (found.count(ModuleKey(entry))) fresh.push_back(entry);
    fresh.insert(fresh.end(), results.begin(), results.end());
    std::vector<SPluginEntry> merged = MergeResults(std::move(kept), fresh);
    // a VST3 plug-in scanned now may replace a VST 2 one listed long ago, and
    // one gone since replaces nothing
    LinkReplacements(merged);
    return merged;
}

}  // namespace heliodrum
