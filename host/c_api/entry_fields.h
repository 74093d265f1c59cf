#pragma once
// The members of a list entry that the C interface's typed getters give, as
// texts: what a host shows of a plug-in without reading the entry's JSON.
#include <string>

#include "host/list/plugin_list.h"

namespace heliodrum {

enum class EEntryField {
    kPath,
    kFormat,
    kArchitecture,
    kStatus,
    kName,
    kVendor,
    kSubId,
    kReason,
    kCheckStatus,
    kCheckRealtime,
    // the ARA factory's texts, in the order of HELIODRUM_ARA_FACTORY_ID ...
    kAraFactoryId,
    kAraName,
    kAraVendor,
    kAraVersion,
    kAraUrl,
    kReplacedBy
};

// The lists of an entry whose texts the C interface hands out one by one.
enum class EEntryList {
    // each preset's texts, in the order of HELIODRUM_PRESET_NAME ...
    kPresetName,
    kPresetKind,
    kPresetGroup,
    kPresetLocation,
    kPresetLoadKey,
    kReplaces,
    kBrowseProblems,
    kPrograms
};

// Name and vendor come from the entry's report: a VST 2 report's, or the
// "name" and "vendor" of a VST3 or CLAP report that has them (a plug-in's or
// a class's; a module's own report names neither); "" without a report.
// The check's status is "" for an entry never checked; its real-time
// warning ("not real-time safe: allocates on the audio thread") "" for one
// never checked or whose check saw nothing of the kind.
// The ARA factory's texts are "" for an entry that is no ARA plug-in,
// replacedBy "" for one that nothing replaces.
std::string EntryField(const SPluginEntry& entry, EEntryField field);

// How many texts the list holds (a preset's texts: how many presets are
// listed), and the one at `at` (below that).
size_t EntryListSize(const SPluginEntry& entry, EEntryList list);
std::string EntryListText(const SPluginEntry& entry, EEntryList list, size_t at);

// Every preset the entry's plug-in has (more than are listed when there were
// too many to list); -1 when its answer told nothing of presets.
int64_t EntryPresetCount(const SPluginEntry& entry);

}  // namespace heliodrum
