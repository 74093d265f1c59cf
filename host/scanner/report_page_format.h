#pragma once
// What every section of the report page reads of an entry and how it writes
// the small pieces they all show: an entry's label and check status, a status
// badge, a term and its value, a time, a path as the reader knows it, a
// picture's bytes. The sections (report_page_sections.h) share these, so the
// same entry reads the same wherever the page names it.
//
// Every value read from an entry's JSON may be missing or of another type
// (the list is a file a person may have edited): each reader then answers
// empty, 0 or false rather than throwing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/scanner/report_page.h"

namespace heliodrum {
namespace report_page {

using Json = nlohmann::json;

std::string Text(const Json& object, const char* key);
double Number(const Json& object, const char* key);
// The texts of an array member; what is no text is passed over.
std::vector<std::string> Texts(const Json& object, const char* key);

// The entry's report; an empty value when it has none.
const Json& Report(const Json& entry);
// "Name (file.dll)", or the file alone
std::string LabelOf(const Json& entry);
// An entry kept from a folder the scan did not name whose module file is gone.
bool IsMissing(const Json& entry);
std::string MissingMark(const Json& entry);

// The check filter's value of an entry that has no check.
extern const char kUnchecked[];
// The value of a module's own entry when its plug-ins have entries of their
// own, which are what is checked: no check is owed to it, so it is counted
// under no check status and shown only when every plug-in is.
extern const char kModuleOfPlugins[];
// A VST3 or CLAP module's own entry, or a VST 2 shell's (category 10).
bool IsModuleOfPlugins(const Json& entry);
// The entry's check; an empty value when it was not checked.
const Json& CheckOf(const Json& entry);
// "passed", "failed", ..., or kUnchecked: the value the check filter matches.
std::string CheckStatusOf(const Json& entry);
// "not real-time safe: allocates on the audio thread", or empty: what the
// entry's check saw its plug-in do on the audio thread (plugin_check.h).
std::string RealtimeWarningOf(const Json& entry);
// The filter's choice of the checks that warn the plug-in is not real-time safe.
extern const char kNotRealtimeSafe[];

// What a host's plug-in browser shows of an entry (browse_facts.h): how many
// presets it has (-1: its answer told nothing of presets) and their names as
// listed; whether it is an ARA plug-in; whether it replaces other plug-ins.
int64_t PresetCountOf(const Json& entry);
std::vector<std::string> PresetNamesOf(const Json& entry);
bool IsAraPlugin(const Json& entry);
bool ReplacesOthers(const Json& entry);
// Whether the page has anything of the kind to show for the entry.
bool HasBrowseFacts(const Json& entry);
// The filter's choices of the plug-ins with presets, ARA plug-ins and
// plug-ins that replace others.
extern const char kHasPresets[];
extern const char kAraPlugins[];
extern const char kReplacesOthers[];
// The programs an entry's module started (their names as the list keeps them,
// how many in all: 0 when none), and the filter's choice of those that did.
std::vector<std::string> ProgramsOf(const Json& entry);
size_t ProgramCountOf(const Json& entry);
bool StartedPrograms(const Json& entry);
extern const char kStartedPrograms[];
// The words a check's editor gets in place of a picture when it draws with the GPU.
extern const char kGpuEditorWords[];
bool EditorDrawsWithGpu(const Json& check);

// What the page knows of its entries beyond each one's JSON: whether any was
// checked (a page of a plain scan shows no checks at all), whether any has
// something for a plug-in browser, and each entry's number, which names its
// row and its check's detail.
struct SPageEntries {
    std::vector<const Json*> all;
    std::map<const Json*, size_t> number;
    bool checks = false;
    bool browse = false;
    // any module started programs
    bool programs = false;
    // The names of the VST 2 plug-ins each VST3 class id replaces, as their
    // entries' replacedBy say.
    std::map<std::string, std::vector<std::string>> replacedNames;
    // The filter is there for any of them.
    bool Filtered() const { return checks || browse || programs; }
};

std::string StatusBadge(const std::string& status);
std::string Seconds(double seconds);
// A file's path as the person reading the page knows it.
std::string Shown(const std::string& path, const SReportPageInputs& extra);
// A term and its value in a <dl>; nothing for an empty value.
void Row(std::string& html, const char* term, const std::string& value, bool mono = false);
// The bytes of a picture file the page can embed; else false with a line that
// says why it is not there.
bool PictureBytes(const std::string& path, size_t largest, std::string& bytes, std::string& problemLine);

}  // namespace report_page
}  // namespace heliodrum
