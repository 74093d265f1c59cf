#include "host/c_api/entry_fields.h"

namespace heliodrum {

namespace {

std::string ReportText(const SPluginEntry& entry, const char* member) {
    if (entry.format == EModuleFormat::kVst2) {
        if (!entry.hasReport) return std::string();
        return std::string(member) == "name" ? entry.report.name : entry.report.vendor;
    }
    if (!entry.formatReport.is_object()) return std::string();
    const auto found = entry.formatReport.find(member);
    return found != entry.formatReport.end() && found->is_string() ? found->get<std::string>() : std::string();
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
        case EEntryField::kSubId: return entry.isSubPlugin ? entry.subId : std::string();
        case EEntryField::kReason: return entry.reason;
        case EEntryField::kCheckStatus: return entry.check ? CheckStatusName(entry.check->status) : std::string();
        case EEntryField::kCheckRealtime: return entry.check ? RealtimeWarning(*entry.check) : std::string();
    }
    return std::string();
}

}  // namespace heliodrum
