#pragma once
// What a host's plug-in browser shows of a plug-in beside its scan, as the
// list keeps it on the plug-in's entry: its presets, whether it is an ARA
// plug-in, the plug-ins it replaces or is replaced by, and what could not be
// read of these. Every member is optional; an entry whose answer carried no
// browse block (a list of an earlier version, a failed request) has none.
//
//   "presets": {"count": <every preset it has>,
//               "items": [{"name": "...", "kind": "program" | "program-list" | "file" | "discovered",
//                          "group": "...", "location": "...", "loadKey": "...",
//                          "plugins": ["<CLAP plug-in id>", ...]}, ...]},
//       (group, location, loadKey and plugins only when not empty; at most
//       pipe_protocol::kMostPresetItems items, the count may be more)
//   "ara": true | false,                     (VST3 classes, CLAP plug-ins)
//   "araFactory": {"factoryId", "name", "vendor", "version", "url",
//                  "generations": [<lowest>, <highest>]},     (ara true only)
//   "replaces": ["<class id>", ...],         (VST3 classes)
//   "replacedBy": {"classId", "name", "path"},   (VST 2 plug-ins; the list's, see plugin_replacement.h)
//   "browseProblems": ["<a problem in words>", ...]
//
// Which entry gets what:
// - VST 2: a module or a shell's sub-plug-in gets the presets and problems of
//   its own answer.
// - VST3: a class gets the presets and problems of its own answer; whether it
//   is ARA and what it replaces come from its module's answer (an ARA
//   factory whose plug-in is the class's name, or the module's only factory
//   when it has only one audio class; the Old ids of each Compatibility
//   element whose New is the class's id). The module's own entry keeps what
//   its Compatibility text could not give as problems, beside the server's.
// - CLAP: a module answer lists the presets of all its plug-ins; each
//   plug-in gets those naming its id, counted (presets past the listed ones
//   name no plug-in: the module's own entry counts them, with the listed
//   presets that name none of its plug-ins). An ARA factory is a plug-in's
//   when it names the plug-in's id.
// A module's own entry has presets only when some belong to none of its
// plug-ins.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/answers/browse_answer.h"
#include "host/answers/format_answer.h"
#include "host/list/plugin_replacement.h"

namespace heliodrum {

struct SPluginEntry;

struct SPresets {
    int64_t count = 0;  // at least the items listed
    std::vector<SPresetItem> items;
};

// The VST3 class that replaces a VST 2 plug-in of the list.
struct SReplacedBy {
    std::string classId;
    std::string name;
    std::string path;  // its module's
};

// What a VST3 or CLAP module's answer says of its plug-ins, read once for
// them all; each plug-in's entry takes its part (GiveModuleBrowse).
struct SModuleBrowse {
    std::vector<SAraFactory> araFactories;
    size_t audioClasses = 0;                 // VST3
    std::vector<SReplacement> replacements;  // VST3
    std::vector<SPresetItem> presets;        // CLAP: those naming one of its plug-ins
};

// Puts an answer's block on the entry that asked (its format and whether it
// is a sub-plug-in's tell what it keeps); a module answer of VST3 or CLAP
// also leaves what its plug-ins take in `moduleBrowse`. `subPlugins` are
// the module answer's plug-ins.
void TakeBrowse(const SBrowseBlock& block, const std::vector<SSubPluginRef>& subPlugins, SPluginEntry& entry);
// A VST3 class's or CLAP plug-in's part of its module's answer; nothing for
// an entry whose own answer carried no block.
void GiveModuleBrowse(const SModuleBrowse& module, SPluginEntry& plugin);
// A VST3 class's name as its report gives it, else as its module named it.
std::string ClassNameOf(const SPluginEntry& entry);
// Drops what an answer gave: one that is not to be trusted gives nothing.
void ForgetBrowse(SPluginEntry& entry);

// The members as the list keeps them, added to the entry's JSON.
void BrowseToJson(const SPluginEntry& entry, nlohmann::json& json);
// Reads them back; a member that cannot be read is left out, never the entry.
void BrowseFromJson(const nlohmann::json& json, SPluginEntry& entry);

}  // namespace heliodrum
