#pragma once
// The checks of one module's entries that the last list holds, by the entry
// they belong to, for a module scanned again whose file is unchanged: each
// entry that scans ok again keeps its check instead of being checked anew.
#include <map>
#include <string>
#include <vector>

#include "host/list/plugin_check.h"
#include "host/list/plugin_list.h"

namespace heliodrum {

using TKeptChecks = std::map<std::string, SPluginCheck>;

// An entry's place among its module's entries: "" for the module's own
// entry, ">" and the id for a sub-plug-in's.
std::string CheckKey(const SPluginEntry& entry);

// The checks `entries` (one module's) hold; with `pictures`, not those that
// owe the editor a picture (OwesPicture).
TKeptChecks KeptChecksOf(const std::vector<SPluginEntry>& entries, bool pictures);

// The kept check of `entry`; null when there is none.
const SPluginCheck* KeptCheckOf(const TKeptChecks& kept, const SPluginEntry& entry);

// Whether a scan that asks for checks owes one of `entries` (one module's) a
// check: one that can be checked has none (or, with `pictures`, one that owes
// its editor a picture), or any has one and `recheck` asks for them again.
bool OwesChecks(const std::vector<SPluginEntry>& entries, bool recheck, bool pictures);

}  // namespace heliodrum
