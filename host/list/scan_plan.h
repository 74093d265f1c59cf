#pragma once
// Decides, from the last list and what is on disk now, which modules a scan
// must ask a server about and which entries it keeps as they are.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/discovery/module_discovery.h"
#include "host/list/kept_checks.h"
#include "host/list/plugin_list.h"

namespace heliodrum {

struct SPlanOptions {
    bool rescanAll = false;    // scan unchanged modules too (not the blacklisted ones)
    bool retryFailed = false;  // scan modules whose last scan did not end well, timeouts and crashes included
    // Whether an entry's module file is gone (one entry of each module is
    // asked); empty: ModuleFileIsGone, which looks on disk.
    std::function<bool(const SPluginEntry&)> moduleIsGone;
    // Checks (kept_checks.h): with `check`, an unchanged module owed checks
    // is checked without being scanned again; with `recheck` every unchanged
    // module that has a plug-in to check is, and no check is kept.
    bool check = false;
    bool recheck = false;
    // Editors are pictured: a kept check without the picture it could have
    // is owed a new check.
    bool pictures = false;
};

// An unchanged module that is checked, not scanned: its entries as the last
// list holds them.
struct SModuleToCheck {
    SModuleFile module;
    std::vector<SPluginEntry> entries;
};

struct SScanPlan {
    std::vector<SModuleFile> toScan;   // modules for a server
    std::vector<SPluginEntry> entries;  // entries that go into the new list as they are
    size_t unchanged = 0;               // modules kept from the last list
    size_t blacklisted = 0;             // of those, kept because they crashed or hung before
    size_t dropped = 0;                 // modules of the last list that are gone from a scanned folder
    std::vector<std::wstring> droppedKeys;  // their ModuleKey
    std::vector<std::wstring> foundKeys;    // the ModuleKey of every module found on disk
    // Modules of the last list kept from folders this scan did not name, by
    // ModuleKey: whether their file is gone.
    std::map<std::wstring, bool> keptElsewhere;
    // Unchanged modules owed checks: counted among `unchanged`, their entries
    // not among `entries`; a scan stopped before it got to them keeps their
    // entries as the list has them.
    std::vector<SModuleToCheck> toCheck;
    // The checks the last list holds for modules to scan whose file is
    // unchanged, by ModuleKey; none when checks are asked for again.
    std::map<std::wstring, TKeptChecks> keptChecks;
};

// A module whose file changed, or that has an entry in error (the scanner
// could not get or read an answer: no verdict on the plug-in), is scanned
// again; --rescan and --retry-failed (`options`) add to these.
// `roots` are the scanned folders: an entry under one of them whose file is no
// longer there leaves the list; entries elsewhere stay, marked missing when
// their file is gone (and not when it is there). A missing module that is
// found again is scanned again, whatever its file's stamp says.
SScanPlan PlanScan(const std::vector<SPluginEntry>& previous, const std::vector<SModuleFile>& found,
                   const std::vector<std::wstring>& roots, const SPlanOptions& options);

// An entry for the module itself, as far as the file tells.
SPluginEntry ModuleEntry(const SModuleFile& module);

// The entry for a module that no server can scan.
SPluginEntry UnscannableEntry(const SModuleFile& module);

// Puts new results in place of the module's old entries and sorts the list.
std::vector<SPluginEntry> MergeResults(std::vector<SPluginEntry> kept, const std::vector<SPluginEntry>& results);

// The list to save: what is in the list file now (another scan may have
// written it since this one began), without the modules this scan found gone,
// with this scan's entries in place of their modules' old ones; entries kept
// from elsewhere carry the missing mark the plan gave their modules, and
// entries of modules found on disk none. Each VST 2 plug-in's replacedBy is
// found afresh over the whole of it (plugin_replacement.h).
std::vector<SPluginEntry> MergeIntoCurrentList(const std::vector<SPluginEntry>& current, const SScanPlan& plan,
                                              const std::vector<SPluginEntry>& results);

}  // namespace heliodrum
