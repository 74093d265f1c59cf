/*
 * Turns a plug-in list entry's members into the texts, counts and preset total that the C getters
 * hand out, giving "" where the entry lacks a member. EntryField picks one text by field.
 * EntryListSize and EntryListText give a list's length and its item at an index, and all five
 * preset members read the same presets' items.
 */
#include "host/c_api/entry_fields.h"

namespace heliodrum {

namespace {

// A VST 2 entry carries a typed report, read only when hasReport is set; there any member other
// than "name" gives the vendor. Other formats carry a JSON report, read only when it is an object
// with a string under member, so {"name": 5} gives "".
std::string ReportText(const SPluginEntry& entry, const char* member) {
    if (entry.format == EModuleFormat::kVst2) {
        if (!entry.hasReport) return std::string();
        return std::string(member) == "name" ? entry.report.name : entry.report.vendor;
    }
    if (!entry.formatReport.is_object()) return std::string();
    const auto found = entry.formatReport.find(member);
    return found != entry.formatReport.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string AraText(const SPluginEntry& entry, std::string SAraFactory::*text) {
    // The member pointer picks which factory text to read; ara of 0 or -1, or no factory, gives
    // "".
    return entry.ara == 1 && entry.araFactory ? (*entry.araFactory).*text : std::string();
}

}  // namespace

std::string EntryField(const SPluginEntry& entry, EEntryField field) {
    switch (field) {
        case EEntryField::kPath: return entry.path;
        case EEntryField::kFormat: return FormatName(entry.format);
        case EEntryField::kArchitecture: return entry.architecture;
        case EEntryField::kStatus: return StatusName(entry.status);
        case EEntryField::kName: return ReportText(entry, "name");
        case EEntryField::kVendor: return ReportText(entry, "vendor");
        // The module's own entry gives "" whatever subId holds.
        case EEntryField::kSubId: return entry.isSubPlugin ? entry.subId : std::string();
        case EEntryField::kReason: return entry.reason;
        case EEntryField::kCheckStatus: return entry.check ? CheckStatusName(entry.check->status) : std::string();
        case EEntryField::kCheckRealtime: return entry.check ? RealtimeWarning(*entry.check) : std::string();
        case EEntryField::kAraFactoryId: return AraText(entry, &SAraFactory::factoryId);
        case EEntryField::kAraName: return AraText(entry, &SAraFactory::name);
        case EEntryField::kAraVendor: return AraText(entry, &SAraFactory::vendor);
        case EEntryField::kAraVersion: return AraText(entry, &SAraFactory::version);
        case EEntryField::kAraUrl: return AraText(entry, &SAraFactory::url);
        case EEntryField::kReplacedBy: return entry.replacedBy ? entry.replacedBy->classId : std::string();
    }
    // Reached only for a value outside the enum.
    return std::string();
}

size_t EntryListSize(const SPluginEntry& entry, EEntryList list) {
    switch (list) {
        case EEntryList::kReplaces: return entry.replaces.size();
        case EEntryList::kBrowseProblems: return entry.browseProblems.size();
        case EEntryList::kPrograms: return entry.programs.size();
        // The default covers all five preset members, and each counts the listed presets: three
        // items give 3 for kPresetKind.
        default: return entry.presets ? entry.presets->items.size() : 0;
    }
}

std::string EntryListText(const SPluginEntry& entry, EEntryList list, size_t at) {
    // With no presets the reference binds to an empty static list, so at() throws
    // std::out_of_range for any index, as it does past the end of every list here.
    static const SPresets kNone;
    const std::vector<SPresetItem>& presets = (entry.presets ? *entry.presets : kNone).items;
    switch (list) {
        case EEntryList::kReplaces: return entry.replaces.at(at);
        case EEntryList::kBrowseProblems: return entry.browseProblems.at(at);
        case EEntryList::kPrograms: return entry.programs.at(at);
        case EEntryList::kPresetName: return presets.at(at).name;
        case EEntryList::kPresetKind: return presets.at(at).kind;
        case EEntryList::kPresetGroup: return presets.at(at).group;
        case EEntryList::kPresetLocation: return presets.at(at).location;
        case EEntryList::kPresetLoadKey: return presets.at(at).loadKey;
    }
    return std::string();
}

// count may exceed the listed items; -1 when the entry holds no presets at all.
int64_t EntryPresetCount(const SPluginEntry& entry) { return entry.presets ? entry.presets->count : -1; }

}  // namespace heliodrum
