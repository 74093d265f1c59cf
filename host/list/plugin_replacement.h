#pragma once
// Which plug-ins a VST3 plug-in replaces, so that a host can load it in place
// of a VST 2 plug-in (or an older VST3 class) a project names. A VST3 module
// says so in its "Compatibility": an array of {"New": "<class id>", "Old":
// ["<class id>", ...]}, from its bundle's moduleinfo.json or its factory's
// IPluginCompatibility. A VST 2 plug-in's class id is made from its unique id
// and name (Vst2ClassId); a VST3 class that kept that id replaces it too.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace heliodrum {

struct SPluginEntry;

// One element of a Compatibility array: the class `newId` replaces the
// classes `oldIds`; every id 32 upper-case hexadecimal digits.
struct SReplacement {
    std::string newId;
    std::vector<std::string> oldIds;
};

// The replacements a VST3 module answer's compatibility text gives: `source`
// pipe_protocol::kCompatibilityModuleInfo (the whole file, whose
// "Compatibility" member is read) or kCompatibilityInterface (the array
// itself); nothing for an empty source. The text is read as plug-ins write
// it: comments and trailing commas are allowed. What cannot be read is a
// problem in words (a text that is no JSON, a Compatibility that is no array,
// an element whose New or Old is no class id or Old no array); the elements
// and ids that can still count.
std::vector<SReplacement> ReadCompatibility(const std::string& source, const std::string& text,
                                            std::vector<std::string>& problems);
// The same from a bundle's moduleinfo.json already parsed (an object; none
// without its "Compatibility").
std::vector<SReplacement> ModuleInfoReplacements(const nlohmann::json& info, std::vector<std::string>& problems);

// Adds to `replaces` the old ids of every replacement whose new id is
// `classId`, each once, at most 1000 in all.
void AddReplaced(const std::vector<SReplacement>& replacements, const std::string& classId,
                 std::vector<std::string>& replaces);

// Whether `text` is a class id: 32 hexadecimal digits, in either case.
bool IsClassId(const std::string& text);
// A class id as the list writes it: its hexadecimal letters in upper case
// (moduleinfo.json files are written by many tools, not all in upper case).
std::string UpperClassId(std::string id);

// The class id a VST3 plug-in gives the VST 2 plug-in it replaces: "565354"
// ("VST"), the unique id as eight upper-case hexadecimal digits, then the
// first nine bytes of the name lower-cased (A-Z only), "00" past its end,
// each as two upper-case digits. The name is ISO-8859-1 on the VST 2 side and
// UTF-8 in the list: empty when one of its first nine characters lies beyond
// U+00FF (or it is no UTF-8), which no VST 2 name holds.
std::string Vst2ClassId(uint32_t uniqueId, const std::string& name);

// Gives each VST 2 plug-in of the list (a module that is no shell, a shell's
// sub-plug-in) its `replacedBy`: the VST3 class of the list that names its
// class id among its `replaces`, or whose own class id it is. One of the same
// architecture is preferred; one whose file is gone never replaces. Every
// earlier `replacedBy` is made afresh, so a VST3 plug-in removed since
// replaces nothing any more.
void LinkReplacements(std::vector<SPluginEntry>& entries);

}  // namespace heliodrum
