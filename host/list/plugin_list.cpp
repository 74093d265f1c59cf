/*
 * Converts the plug-in list between SPluginEntry values and JSON text, and loads and saves that
 * text as a file. On the way out, EntryToJson turns each entry into an object; VST 2 reports are
 * built field by field, and other formats' reports are kept as JSON. ListToJsonText wraps the
 * objects with the list kind and version, and SaveList writes them to a temporary file that is
 * then renamed over the old one. On the way in, LoadList treats a missing file as an empty list,
 * and ListFromJsonText checks the kind and version before reading each entry; entries it cannot
 * read are counted, not kept. The status names, module keys and sorting give the rest of the host
 * one order and one identity for a module's entries.
 */
#include "host/list/plugin_list.h"

#include <windows.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/answers/module_conduct.h"
#include "host/discovery/module_discovery.h"
#include "host/files_and_texts/file_text.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/list/json_members.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

using Json = nlohmann::json;

// The "list" member must equal this text exactly, or ListFromJsonText rejects the file as not a
// plug-in list.
const char kListKind[] = "Heliodrum plug-in list";
// Only lists from this version through kListVersion load.
const int kOldestListVersion = 1;

// Indexed by the EScanStatus value, so this order must match the enum's, from kOk at 0 to kSkipped
// at 7. StatusName and StatusFromName both depend on it.
const char* const kStatusNames[] = {"ok",          "failed",     "timeout", "crashed", "error",
                                     "unsupported", "unreadable", "skipped"};

Json ReportToJson(const SPluginReport& report) {
    Json json = {
        {"id", HexId(report.id)},
        {"name", report.name},
        {"vendor", report.vendor},
        {"product", report.product},
        {"version", report.version},
        {"error", report.error},
        {"numInputs", report.numInputs},
        {"numOutputs", report.numOutputs},
        {"wantsMidi", report.wantsMidi},
        {"sendsMidi", report.sendsMidi},
        {"platform", report.platform},
        {"audio64", report.audio64},
        {"category", report.category},
        {"synthEdit", report.synthEdit},
    };
    // The "shells" member is written only for a shell. ReportFromJson accepts its absence.
    if (report.category == kShellCategory) {
        // an array keeps the order the shell named them in
        Json shells = Json::array();
        for (const auto& shell : report.shells) shells.push_back({{"id", HexId(shell.first)}, {"name", shell.second}});
        json["shells"] = shells;
    }
    return json;
}

// Needs exactly eight upper-case hexadecimal digits. Each digit shifts the value four bits left,
// so "1A2B3C4D" gives 0x1A2B3C4D, while "1a2b3c4d" or a seven-digit text fails. On failure,
// `value` may hold a partial result.
bool GetHexId(const Json& object, const char* key, uint32_t& value) {
    std::string text;
    if (!GetText(object, key, text) || text.size() != 8) return false;
    value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// Every member is required, so one that is missing or of the wrong type fails the report and the
// whole entry is skipped. Shells are appended, not assigned, which relies on the report starting
// empty, as a fresh SPluginEntry gives.
bool ReportFromJson(const Json& json, SPluginReport& report) {
    if (!json.is_object()) return false;
    bool read = GetHexId(json, "id", report.id) && GetText(json, "name", report.name) &&
                GetText(json, "vendor", report.vendor) && GetText(json, "product", report.product) &&
                GetText(json, "version", report.version) && GetText(json, "error", report.error) &&
                GetNumber(json, "numInputs", report.numInputs) && GetNumber(json, "numOutputs", report.numOutputs) &&
                GetBoolean(json, "wantsMidi", report.wantsMidi) && GetBoolean(json, "sendsMidi", report.sendsMidi) &&
                GetText(json, "platform", report.platform) && GetBoolean(json, "audio64", report.audio64) &&
                GetNumber(json, "category", report.category) && GetBoolean(json, "synthEdit", report.synthEdit);
    if (!read) return false;
    const auto shells = json.find("shells");
    if (shells == json.end()) return true;
    // A "shells" member that is present but not an array fails, unlike an absent one.
    if (!shells->is_array()) return false;
    for (const Json& shell : *shells) {
        uint32_t id = 0;
        std::string name;
        // One unreadable shell fails the whole report.
        if (!shell.is_object() || !GetHexId(shell, "id", id) || !GetText(shell, "name", name)) return false;
        report.shells.emplace_back(id, name);
    }
    return true;
}

}  // namespace

Json EntryToJson(const SPluginEntry& entry) {
    Json json;
    json["format"] = FormatName(entry.format);
    json["path"] = entry.path;
    if (!entry.binary.empty()) json["binary"] = entry.binary;
    // Written as null rather than left out, because EntryFromJson rejects an entry that has no
    // "subId" member.
    json["subId"] = entry.isSubPlugin ? Json(entry.subId) : Json(nullptr);
    if (entry.isSubPlugin) json["subName"] = entry.subName;
    json["architecture"] = entry.architecture;
    json["status"] = StatusName(entry.status);
    json["reason"] = entry.reason;
    if (!entry.dump.empty()) json["dump"] = entry.dump;
    if (entry.crash.is_object()) json["crash"] = entry.crash;
    if (entry.windows.is_array()) json["windows"] = entry.windows;
    if (entry.hang.is_object()) json["hang"] = entry.hang;
    // Likewise, "report" is always present: null when there is none, built fields for VST 2, and
    // the kept JSON for other formats.
    if (!entry.hasReport)
        json["report"] = nullptr;
    else if (entry.format == EModuleFormat::kVst2)
        json["report"] = ReportToJson(entry.report);
    else
        json["report"] = entry.formatReport;
    json["info"] = entry.info;
    json["warn"] = entry.warn;
    if (!entry.leftBehind.empty()) json["leftBehind"] = entry.leftBehind;
    // Programs are written only when some were started; ProgramsFromJson bounds them again on
    // reading.
    if (entry.programCount > 0) {
        json["programs"] = entry.programs;
        json["programCount"] = entry.programCount;
    }
    json["seconds"] = entry.seconds;
    json["size"] = entry.size;
    json["modified"] = entry.modified;
    if (entry.missing) json["missing"] = true;
    if (entry.check) json["check"] = CheckToJson(*entry.check);
    // BrowseToJson writes its members into the same object, and BrowseFromJson reads them back.
    BrowseToJson(entry, json);
    return json;
}

namespace {

// The programs as a person may have left them in the file: names beyond the
// bound, or a count below the names, are not taken as they stand.
void ProgramsFromJson(const Json& json, SPluginEntry& entry) {
    // Cleared first, so every early return leaves no programs and a count of zero.
    entry.programs.clear();
    entry.programCount = 0;
    int64_t count = 0;
    if (!GetLines(json, "programs", entry.programs) || entry.programs.empty()) {
        entry.programs.clear();
        return;
    }
    if (entry.programs.size() > kMostProgramNames) entry.programs.resize(kMostProgramNames);
    // A count below the names kept is replaced by the number of names. With 5 names,
    // "programCount": 3 becomes 5, while 9 stays 9, and a missing or fractional count also becomes
    // 5.
    entry.programCount = GetWholeNumber(json, "programCount", count) &&
                                 count >= static_cast<int64_t>(entry.programs.size())
                             ? static_cast<size_t>(count)
                             : entry.programs.size();
}

// Members that are missing or of the wrong type fail the entry. Later optional members are read
// with their results ignored, so absence keeps the defaults.
bool EntryFromJson(const Json& json, SPluginEntry& entry) {
    if (!json.is_object()) return false;
    std::string status;
    if (!GetText(json, "path", entry.path) || !GetText(json, "architecture", entry.architecture) ||
        !GetText(json, "status", status) || !StatusFromName(status, entry.status) ||
        !GetText(json, "reason", entry.reason) || !GetLines(json, "info", entry.info) ||
        !GetLines(json, "warn", entry.warn) || !GetNumber(json, "seconds", entry.seconds) ||
        !GetNumber(json, "size", entry.size) || !GetText(json, "modified", entry.modified))
        return false;
    // a version 1 entry is a VST 2 one
    entry.format = EModuleFormat::kVst2;
    std::string format;
    // When "format" is present, it must name a known format; when it is absent, the entry stays
    // VST 2, as version 1 lists were.
    if (json.contains("format") && (!GetText(json, "format", format) || !FormatFromName(format, entry.format)))
        return false;
    GetText(json, "binary", entry.binary);  // only bundles have one
    const auto subId = json.find("subId");
    // "subId" must exist, even when it is null.
    if (subId == json.end()) return false;
    entry.isSubPlugin = !subId->is_null();
    if (entry.isSubPlugin && (!GetText(json, "subId", entry.subId) || !GetText(json, "subName", entry.subName)))
        return false;
    uint32_t vst2Id = 0;
    // A VST 2 sub-plug-in's id must also parse as eight upper-case hexadecimal digits, although it
    // is kept as text.
    if (entry.isSubPlugin && entry.format == EModuleFormat::kVst2 && !GetHexId(json, "subId", vst2Id)) return false;
    GetText(json, "dump", entry.dump);  // only crashes have one
    GetBoolean(json, "missing", entry.missing);  // only entries whose file is gone have it
    // only modules that left something have it
    if (!GetLines(json, "leftBehind", entry.leftBehind)) entry.leftBehind.clear();
    // only modules that started programs have these, and lists since they were kept
    ProgramsFromJson(json, entry);
    // only failures have these; kept as they are, whatever they hold
    if (json.contains("crash") && json["crash"].is_object()) entry.crash = json["crash"];
    // The failure details are copied only with the expected JSON type; any other type leaves them
    // null.
    if (json.contains("windows") && json["windows"].is_array()) entry.windows = json["windows"];
    if (json.contains("hang") && json["hang"].is_object()) entry.hang = json["hang"];
    // a check that cannot be read costs the check, never the entry: the
    // plug-in is checked again when a scan asks for checks
    SPluginCheck check;
    // Read into a local, so a failed CheckFromJson leaves entry.check empty rather than half
    // filled.
    if (json.contains("check") && CheckFromJson(json["check"], check)) entry.check = std::move(check);
    // absent from lists written before plug-in browsers were served, and
    // from entries whose answer carried no browse block
    BrowseFromJson(json, entry);
    const auto report = json.find("report");
    // "report" must exist; null means the entry has no report.
    if (report == json.end()) return false;
    entry.hasReport = !report->is_null();
    if (!entry.hasReport) return true;
    // For other formats, the report is kept whole and must be an object, though it is stored
    // before that is checked.
    if (entry.format != EModuleFormat::kVst2) {
        entry.formatReport = *report;
        return report->is_object();
    }
    return ReportFromJson(*report, entry.report);
}

// Reads GetLastError, so it must be called right after the failing call, before any other system
// call can change the error.
std::string SystemErrorText(const char* what) { return std::string(what) + " failed, error " + std::to_string(GetLastError()); }

// A reader of the old list (a host loading it, a scan starting, a virus
// scanner) keeps it from being replaced for as long as it has it open, which
// is moments: the rename is tried again for a while before the save fails.
// A folder or a read-only file in the list's place stays, so it fails at once.
const ULONGLONG kReplaceWaitMs = 5000;

// Tries again every 50 ms only while the failure is access denied or a sharing violation and the
// target exists as a plain, writable file; 5000 ms gives about a hundred tries. Any other failure
// returns at once.
bool ReplaceWithin(const std::wstring& from, const std::wstring& to) {
    const ULONGLONG deadline = GetTickCount64() + kReplaceWaitMs;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        // GetFileAttributesW can overwrite the last error, which is why the rename's error is
        // restored before returning.
        const DWORD target = GetFileAttributesW(to.c_str());
        const bool held = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
                          target != INVALID_FILE_ATTRIBUTES &&
                          !(target & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
        if (!held || GetTickCount64() >= deadline) {
            SetLastError(error);  // the rename's error is the one to report
            return false;
        }
        Sleep(50);
    }
}

}  // namespace

// Does no range check: the status must be one of the enum's values.
const char* StatusName(EScanStatus status) { return kStatusNames[static_cast<int>(status)]; }

// An exact, case-sensitive match. An unknown name leaves `status` untouched and fails the entry.
bool StatusFromName(const std::string& name, EScanStatus& status) {
    for (size_t i = 0; i < sizeof kStatusNames / sizeof kStatusNames[0]; ++i) {
        if (name == kStatusNames[i]) {
            status = static_cast<EScanStatus>(i);
            return true;
        }
    }
    return false;
}

bool IsBlacklisting(EScanStatus status) { return status == EScanStatus::kTimeout || status == EScanStatus::kCrashed; }

// Writes one tab per indent level and a final newline.
std::string ListToJsonText(const std::vector<SPluginEntry>& entries) {
    Json plugins = Json::array();
    for (const SPluginEntry& entry : entries) plugins.push_back(EntryToJson(entry));
    const Json list = {{"list", kListKind}, {"version", kListVersion}, {"plugins", plugins}};
    // a plug-in's progress lines are the one text the scanner does not make
    // itself: should one not be UTF-8, it is mended, never a reason to fail
    return list.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

// Still returns true when every entry was skipped; the caller learns of this only from `skipped`.
bool ListFromJsonText(const std::string& text, std::vector<SPluginEntry>& entries, size_t& skipped,
                      std::string& problem) {
    entries.clear();
    skipped = 0;
    // Parsing without exceptions returns a discarded value on bad text instead of throwing.
    const Json list = Json::parse(text, nullptr, false);
    if (list.is_discarded()) {
        problem = "not valid JSON";
        return false;
    }
    std::string kind;
    int version = 0;
    if (!list.is_object() || !GetText(list, "list", kind) || kind != kListKind) {
        problem = "not a plug-in list";
        return false;
    }
    if (!GetNumber(list, "version", version) || version < kOldestListVersion || version > kListVersion) {
        problem = "a plug-in list of another version";
        return false;
    }
    const auto plugins = list.find("plugins");
    if (plugins == list.end() || !plugins->is_array()) {
        problem = "the list has no plug-ins array";
        return false;
    }
    for (const Json& item : *plugins) {
        SPluginEntry entry;
        if (EntryFromJson(item, entry))
            entries.push_back(std::move(entry));
        else
            ++skipped;
    }
    return true;
}

bool SaveList(const std::wstring& path, const std::vector<SPluginEntry>& entries, std::string& problem) {
    const std::string text = ListToJsonText(entries);
    // The process id in the name keeps two processes saving the same list from writing one
    // temporary file.
    const std::wstring temporary = path + L".partial-" + std::to_wstring(GetCurrentProcessId());
    CScopedFileHandle file(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        problem = SystemErrorText("creating the list file");
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure, as does a failed flush, so the rename happens only with
    // the whole text on disk.
    const bool complete = WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size() && FlushFileBuffers(file.Get());
    if (!complete) problem = SystemErrorText("writing the list file");
    // The handle was opened with no sharing, so it must be closed or the move could not take it.
    file.Close();  // before the rename
    if (complete && ReplaceWithin(temporary, path)) return true;
    // ReplaceWithin restores the rename's own error, so this text reports that error.
    if (complete) problem = SystemErrorText("renaming the list file");
    // On any failure the temporary file is removed, and the old list stays as it was.
    DeleteFileW(temporary.c_str());
    return false;
}

bool LoadList(const std::wstring& path, std::vector<SPluginEntry>& entries, size_t& skipped, std::string& problem) {
    entries.clear();
    skipped = 0;
    std::string text;
    unsigned long error = 0;
    if (!ReadFileText(path, text, error)) {
        // Only a missing file or folder counts as an empty list; any other read error fails.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        problem = "reading the list failed, error " + std::to_string(error);
        return false;
    }
    return ListFromJsonText(text, entries, skipped, problem);
}

bool ModuleFileIsGone(const SPluginEntry& entry) {
    // The path is converted from UTF-8 for the wide-character call.
    const std::wstring file = FromUtf8(entry.binary.empty() ? entry.path : entry.binary);
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:  // a removable drive taken out
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return true;
        default: return false;
    }
}

size_t MissingEntries(const std::vector<SPluginEntry>& entries) {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const SPluginEntry& entry) { return entry.missing; }));
}

// The path is case-folded, and for VST3 "|" and the architecture are added, so one bundle's x86
// and x64 entries get different keys.
std::wstring ModuleKey(const std::wstring& path, EModuleFormat format, const std::string& architecture) {
    std::wstring key = FoldCase(path);
    if (format == EModuleFormat::kVst3) key += L"|" + FromUtf8(architecture);
    return key;
}

std::wstring ModuleKey(const SPluginEntry& entry) { return ModuleKey(FromUtf8(entry.path), entry.format, entry.architecture); }

void SortEntries(std::vector<SPluginEntry>& entries) {
    // A stable sort, so entries that compare equal keep their order. Within a key, the module's
    // own entry comes first and its sub-plug-ins follow, ordered by comparing their id texts.
    std::stable_sort(entries.begin(), entries.end(), [](const SPluginEntry& a, const SPluginEntry& b) {
        // Both keys are rebuilt on every comparison.
        const std::wstring left = ModuleKey(a), right = ModuleKey(b);
        if (left != right) return left < right;
        if (a.isSubPlugin != b.isSubPlugin) return !a.isSubPlugin;
        return a.subId < b.subId;
    });
}

}  // namespace heliodrum
