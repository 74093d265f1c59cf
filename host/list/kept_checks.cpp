#include "host/list/kept_checks.h"

#include "toolkit/pipe_protocol.h"

namespace heliodrum {

std::string CheckKey(const SPluginEntry& entry) {
    return entry.isSubPlugin ? pipe_protocol::kSubIdSeparator + entry.subId : std::string();
}

TKeptChecks KeptChecksOf(const std::vector<SPluginEntry>& entries, bool pictures) {
    TKeptChecks kept;
    for (const SPluginEntry& entry : entries) {
        if (!entry.check || (pictures && OwesPicture(*entry.check))) continue;
        SPluginCheck check = *entry.check;
        check.madeThisScan = false;
        kept[CheckKey(entry)] = std::move(check);
    }
    return kept;
}

const SPluginCheck* KeptCheckOf(const TKeptChecks& kept, const SPluginEntry& entry) {
    const auto found = kept.find(CheckKey(entry));
    return found == kept.end() ? nullptr : &found->second;
}

bool OwesChecks(const std::vector<SPluginEntry>& entries, bool recheck, bool pictures) {
    for (const SPluginEntry& entry : entries)
        if (IsCheckable(entry) && (recheck || !entry.check || (pictures && OwesPicture(*entry.check)))) return true;
    return false;
}

}  // namespace heliodrum
