#pragma once
// The plug-in list a host loads: one entry per module and per sub-plug-in of a
// shell, read from and written to one JSON file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/answers/format_answer.h"
#include "host/answers/plugin_report.h"
#include "host/discovery/module_format.h"
#include "host/list/browse_facts.h"
#include "host/list/plugin_check.h"

namespace heliodrum {

enum class EScanStatus {
    kOk,           // the server described the plug-in
    kFailed,       // the server answered with an error (load failure, refusal)
    kTimeout,      // no answer in time: the server was ended
    kCrashed,      // the server ended while scanning it
    kError,        // the scanner could not get or read an answer
    kUnsupported,  // not a module for either server
    kUnreadable,   // the file could not be read
    kSkipped,      // not asked for: the sub-plug-ins of its shell asked before it failed alike
};

// Every status, in the order summaries list them.
constexpr EScanStatus kAllStatuses[] = {EScanStatus::kOk,    EScanStatus::kFailed,      EScanStatus::kTimeout,
                                        EScanStatus::kCrashed, EScanStatus::kError,     EScanStatus::kUnsupported,
                                        EScanStatus::kUnreadable, EScanStatus::kSkipped};

// The list file's version. 2: entries name their format, sub-plug-in ids are
// texts of any format, and VST3 and CLAP entries carry their own reports.
// Version 1 lists (VST 2 only) still load. Members added since (an entry's
// check) leave the version as it is: a reader passes over members it does
// not know.
constexpr int kListVersion = 2;

const char* StatusName(EScanStatus status);
bool StatusFromName(const std::string& name, EScanStatus& status);
// Timeouts and crashes are remembered: such modules are not scanned again
// unless asked.
bool IsBlacklisting(EScanStatus status);

struct SPluginEntry {
    EModuleFormat format = EModuleFormat::kVst2;
    std::string path;             // UTF-8; a VST3 bundle's folder
    std::string binary;           // the file the server loaded, when it is not `path`
    bool isSubPlugin = false;
    // The sub-plug-in id as a request names it: eight upper-case hexadecimal
    // digits for a VST 2 shell's sub-plug-in, a class id for VST3, a plug-in
    // id for CLAP.
    std::string subId;
    std::string subName;       // the name the module gave the sub-plug-in
    std::string architecture;  // "x86", "x64" or empty
    EScanStatus status = EScanStatus::kError;
    std::string reason;  // why the status is not ok
    std::string dump;    // the crash dump of a crashed server, when one was written
    // What explains a failure beyond its reason, as the list keeps it
    // (servers/failure_details.h); null when there is nothing to say: what the
    // crash dump says, the windows a hung plug-in showed, where a hung server
    // waited.
    nlohmann::json crash;
    nlohmann::json windows;
    nlohmann::json hang;
    bool hasReport = false;
    SPluginReport report;        // VST 2
    nlohmann::json formatReport;  // VST3 and CLAP: the report as the list keeps it
    // What a module answer names to ask for one by one; not kept in the list.
    std::vector<SSubPluginRef> subPlugins;
    std::vector<std::string> info;
    std::vector<std::string> warn;
    // What the module left running when the server was done with it, each in
    // words ("left a thread running after it was closed (started at
    // plug.dll+0x1A2B)"); the entry's status is its scan's all the same.
    std::vector<std::string> leftBehind;
    // The programs its scan's answer saw it start (module_conduct.h:
    // ProgramsStarted): their file names, each once, at most 32 of them, and
    // how many programs it started in all. The server ends them when it lets
    // the module go.
    std::vector<std::string> programs;
    size_t programCount = 0;
    // Its answer said the server keeps a module loaded under threads that
    // still run: that server scans nothing more. Not kept in the list.
    bool serverSpent = false;
    double seconds = 0;
    uint64_t size = 0;
    std::string modified;  // the file's last write time, UTC, to 100 ns
    // The module's file is gone: the entry is kept as it was, from a folder
    // the last scan did not name, so a host knows not to offer it.
    bool missing = false;
    // What a check of the plug-in found (plugin_check.h); none until one was
    // made. Kept with the module's size and time: a module whose file is
    // unchanged keeps it when scanned again.
    std::optional<SPluginCheck> check;
    // What a plug-in browser shows of it (browse_facts.h): its presets, ARA,
    // what it replaces or is replaced by, and what could not be read of these.
    std::optional<SPresets> presets;
    int ara = -1;  // 1, 0; -1: not known
    std::optional<SAraFactory> araFactory;
    std::vector<std::string> replaces;  // VST3 class ids, upper case
    std::optional<SReplacedBy> replacedBy;
    std::vector<std::string> browseProblems;
    // A VST3 or CLAP module answer's part for its plug-ins' entries; not kept
    // in the list.
    std::shared_ptr<const SModuleBrowse> moduleBrowse;
};

// One entry as the list file holds it.
nlohmann::json EntryToJson(const SPluginEntry& entry);
std::string ListToJsonText(const std::vector<SPluginEntry>& entries);
// False with `problem` set when the text is not a plug-in list; entries that
// cannot be read are left out and counted in `skipped`.
bool ListFromJsonText(const std::string& text, std::vector<SPluginEntry>& entries, size_t& skipped,
                      std::string& problem);

// Writes the list next to its final place and renames it over the old one, so
// a reader never sees half a list and an interrupted scan keeps the last one.
bool SaveList(const std::wstring& path, const std::vector<SPluginEntry>& entries, std::string& problem);
// A missing file is an empty list, not a failure.
bool LoadList(const std::wstring& path, std::vector<SPluginEntry>& entries, size_t& skipped, std::string& problem);

// Whether the module file an entry describes is no longer on disk: the file
// the server loaded (a VST3 bundle's binary) or else the path. A file that
// cannot be looked at for another reason (access denied) is not gone.
bool ModuleFileIsGone(const SPluginEntry& entry);
// How many entries are marked missing.
size_t MissingEntries(const std::vector<SPluginEntry>& entries);

// Modules first by path (without case) and architecture, each followed by its
// sub-plug-ins by id.
void SortEntries(std::vector<SPluginEntry>& entries);

// What tells one module's entries from another's: the path without case and,
// for a VST3 bundle that carries both, the architecture.
std::wstring ModuleKey(const SPluginEntry& entry);
std::wstring ModuleKey(const std::wstring& path, EModuleFormat format, const std::string& architecture);

}  // namespace heliodrum
