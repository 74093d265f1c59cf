#include "host/scanner/scan_events.h"

#include <map>

namespace heliodrum {

namespace {

using Json = nlohmann::json;

Json SubIdOf(const SPluginEntry& entry) { return entry.isSubPlugin ? Json(entry.subId) : Json(nullptr); }

}  // namespace

void CScanEvents::Send(Json event) {
    if (!m_sink) return;
    std::lock_guard<std::mutex> hold(m_lock);
    event["seq"] = ++m_sequence;
    m_sink(event);
}

void CScanEvents::ScanStarted(const std::string& listPath) {
    Send({{"type", "scan-started"}, {"eventsVersion", kScanEventsVersion}, {"listVersion", kListVersion},
          {"listPath", listPath}});
}

void CScanEvents::ModulesFound(const std::vector<SModuleFile>& found, size_t toScan, size_t unchanged,
                               size_t notForAServer, size_t toCheck) {
    std::map<std::string, size_t> byFormat, byArchitecture;
    for (const SModuleFile& module : found) {
        ++byFormat[FormatName(module.format)];
        const std::string architecture = ArchitectureName(module.kind);
        ++byArchitecture[architecture.empty() ? "none" : architecture];
    }
    Send({{"type", "modules-found"},
          {"count", found.size()},
          {"byFormat", byFormat},
          {"byArchitecture", byArchitecture},
          {"toScan", toScan},
          {"unchanged", unchanged},
          {"toCheck", toCheck},
          {"notForAServer", notForAServer}});
}

void CScanEvents::PoolEvent(const SPoolEvent& event) {
    Json json = {{"worker", event.worker + 1}, {"serverProcessId", event.serverProcessId},
                 {"architecture", event.architecture}};
    switch (event.kind) {
        case SPoolEvent::EKind::kRequestStarted:
            json["type"] = "request-started";
            json["path"] = event.entry->path;
            json["format"] = FormatName(event.entry->format);
            json["subId"] = SubIdOf(*event.entry);
            if (event.entry->isSubPlugin) json["subName"] = event.entry->subName;
            break;
        case SPoolEvent::EKind::kCheckStarted:
        case SPoolEvent::EKind::kCheckFinished:
            json["type"] = event.kind == SPoolEvent::EKind::kCheckStarted ? "check-started" : "check-finished";
            json["path"] = event.entry->path;
            json["format"] = FormatName(event.entry->format);
            json["subId"] = SubIdOf(*event.entry);
            if (event.entry->isSubPlugin) json["subName"] = event.entry->subName;
            // a check that could not be run for want of a server names none
            if (!event.serverProcessId) json.erase("serverProcessId");
            if (event.kind == SPoolEvent::EKind::kCheckFinished && event.entry->check)
                json["check"] = CheckToJson(*event.entry->check);
            break;
        case SPoolEvent::EKind::kServerStarted: json["type"] = "server-started"; break;
        case SPoolEvent::EKind::kServerRetired:
            json["type"] = "server-retired";
            json["why"] = event.why;
            break;
    }
    Send(std::move(json));
}

void CScanEvents::EntryFinished(const SPluginEntry& entry) {
    if (entry.status != EScanStatus::kOk) {
        Json failure = {{"type", "failure"},         {"path", entry.path},
                        {"format", FormatName(entry.format)}, {"subId", SubIdOf(entry)},
                        {"architecture", entry.architecture}, {"status", StatusName(entry.status)},
                        {"reason", entry.reason}};
        if (!entry.dump.empty()) failure["dump"] = entry.dump;
        if (entry.crash.is_object()) failure["crash"] = entry.crash;
        if (entry.hang.is_object()) failure["hang"] = entry.hang;
        if (entry.windows.is_array()) failure["windows"] = entry.windows;
        Send(std::move(failure));
    }
    Send({{"type", "entry-finished"}, {"entry", EntryToJson(entry)}});
}

void CScanEvents::Warning(const std::string& text) { Send({{"type", "warning"}, {"text", text}}); }

void CScanEvents::ScanEnded(const SScanEnd& end) {
    std::map<std::string, size_t> byStatus;
    for (EScanStatus status : kAllStatuses) byStatus[StatusName(status)] = 0;
    for (const SPluginEntry& entry : end.scanned) ++byStatus[StatusName(entry.status)];
    std::map<std::string, size_t> byCheckStatus;
    for (ECheckStatus status : kAllCheckStatuses) byCheckStatus[CheckStatusName(status)] = 0;
    for (const std::vector<SPluginEntry>* entries : {&end.scanned, &end.checkedOnly})
        for (const SPluginEntry& entry : *entries)
            if (entry.check && entry.check->madeThisScan) ++byCheckStatus[CheckStatusName(entry.check->status)];
    Send({{"type", "scan-ended"},
          {"entries", end.scanned.size()},
          {"byStatus", byStatus},
          {"byCheckStatus", byCheckStatus},
          {"listEntries", end.listEntries},
          {"missing", end.missing},
          {"seconds", end.seconds},
          {"listPath", end.listPath},
          {"listSaved", end.listSaved},
          {"stopped", end.stopped},
          {"modulesSaved", end.modulesSaved},
          {"modulesCutShort", end.modulesCutShort},
          {"serversStarted", end.servers}});
}

}  // namespace heliodrum
