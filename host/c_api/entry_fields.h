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
    kCheckRealtime
};

// Name and vendor come from the entry's report: a VST 2 report's, or the
// "name" and "vendor" of a VST3 or CLAP report that has them (a plug-in's or
// a class's; a module's own report names neither); "" without a report.
// The check's status is "" for an entry never checked; its real-time
// warning ("not real-time safe: allocates on the audio thread") "" for one
// never checked or whose check saw nothing of the kind.
std::string EntryField(const SPluginEntry& entry, EEntryField field);

}  // namespace heliodrum
