#include "host/list/plugin_replacement.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "host/answers/report_line_reader.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/list/module_info.h"
#include "host/list/plugin_list.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using Json = nlohmann::json;

constexpr size_t kClassIdDigits = 32;
// The most problems one Compatibility text tells.
constexpr size_t kMostProblems = 10;
// The most elements, and Old ids of one element, read of a Compatibility
// array: the plug-in's text is of any length, the list's entries are not.
constexpr size_t kMostIds = 1000;
// How much of a value that is no class id a problem quotes.
constexpr size_t kQuotedBytes = 40;

// A value as JSON, all ASCII, cut to a few dozen bytes: the file's own text
// is the plug-in's, of any length.
std::string Quoted(const Json& value) {
    std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
    if (text.size() > kQuotedBytes) text = text.substr(0, kQuotedBytes) + "...";
    return text;
}

// Problems past the first few are counted, not told: a file that is wrong
// throughout says so once more with the count.
void KeepProblems(const std::string& where, const std::vector<std::string>& found, std::vector<std::string>& problems) {
    for (size_t i = 0; i < found.size() && i < kMostProblems; ++i) problems.push_back(where + ": " + found[i]);
    if (found.size() > kMostProblems) {
        const size_t more = found.size() - kMostProblems;
        problems.push_back(where + ": " + std::to_string(more) + " more problem" + (more == 1 ? "" : "s"));
    }
}

// The VST 2 plug-in an entry describes, as its class id; empty for a shell's
// own entry, an entry without the id and name it needs, or a name no VST 2
// plug-in can have.
std::string Vst2ClassIdOf(const SPluginEntry& entry) {
    if (entry.format != EModuleFormat::kVst2) return std::string();
    if (!entry.isSubPlugin) {
        if (!entry.hasReport || entry.report.category == kShellCategory) return std::string();
        return Vst2ClassId(entry.report.id, entry.report.name);
    }
    // the shell's id of its sub-plug-in; its own report's name when it answered
    CReportLineReader reader(entry.subId);
    uint32_t id = 0;
    if (!reader.HexId(id) || !reader.End()) return std::string();
    return Vst2ClassId(id, entry.hasReport ? entry.report.name : entry.subName);
}

}  // namespace

std::string UpperClassId(std::string id) {
    for (char& c : id)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return id;
}

bool IsClassId(const std::string& text) {
    if (text.size() != kClassIdDigits) return false;
    for (char c : text)
        if (HexDigit(c, false, false) < 0) return false;
    return true;
}

namespace {

std::vector<SReplacement> ReplacementsOf(const Json& compatibility, const std::string& where,
                                         std::vector<std::string>& problems) {
    std::vector<SReplacement> replacements;
    if (!compatibility.is_array()) {
        problems.push_back(where + ": not an array");
        return replacements;
    }
    std::vector<std::string> found;
    const std::string notAnId = " is not a class id (32 hexadecimal digits): ";
    if (compatibility.size() > kMostIds)
        found.push_back("only the first " + std::to_string(kMostIds) + " of its " +
                        std::to_string(compatibility.size()) + " elements were read");
    for (size_t i = 0; i < compatibility.size() && i < kMostIds; ++i) {
        const Json& element = compatibility[i];
        const std::string named = "element " + std::to_string(i + 1);
        if (!element.is_object()) {
            found.push_back(named + " is not an object");
            continue;
        }
        const auto newId = element.find("New");
        const auto oldIds = element.find("Old");
        if (newId == element.end() || !newId->is_string() || !IsClassId(newId->get<std::string>())) {
            found.push_back(named + ": New" + notAnId + (newId == element.end() ? "none" : Quoted(*newId)));
            continue;
        }
        if (oldIds == element.end() || !oldIds->is_array()) {
            found.push_back(named + ": Old is not an array");
            continue;
        }
        SReplacement replacement;
        replacement.newId = UpperClassId(newId->get<std::string>());
        if (oldIds->size() > kMostIds)
            found.push_back(named + ": only the first " + std::to_string(kMostIds) + " of its " +
                            std::to_string(oldIds->size()) + " Old ids were read");
        for (size_t o = 0; o < oldIds->size() && o < kMostIds; ++o) {
            const Json& old = (*oldIds)[o];
            if (old.is_string() && IsClassId(old.get<std::string>()))
                replacement.oldIds.push_back(UpperClassId(old.get<std::string>()));
            else
                found.push_back(named + ": Old id " + std::to_string(o + 1) + notAnId + Quoted(old));
        }
        replacements.push_back(std::move(replacement));
    }
    KeepProblems(where, found, problems);
    return replacements;
}

const std::string kModuleInfoWhere = std::string("the Compatibility of ") + pipe_protocol::kCompatibilityModuleInfo;

}  // namespace

std::vector<SReplacement> ModuleInfoReplacements(const Json& info, std::vector<std::string>& problems) {
    if (!info.is_object()) {
        problems.push_back(kModuleInfoWhere + ": the file is not a JSON object");
        return {};
    }
    // a module that replaces nothing need not say so
    const auto found = info.find("Compatibility");
    if (found == info.end()) return {};
    return ReplacementsOf(*found, kModuleInfoWhere, problems);
}

std::vector<SReplacement> ReadCompatibility(const std::string& source, const std::string& text,
                                            std::vector<std::string>& problems) {
    if (source.empty()) return {};
    const bool file = source == pipe_protocol::kCompatibilityModuleInfo;
    const std::string where = file ? kModuleInfoWhere : "the Compatibility of " + source;
    Json parsed;
    std::string unused;
    if (!ParseModuleInfoText(text, parsed, unused)) {
        problems.push_back(where + ": " + (file ? "the file" : "its text") + " is not JSON");
        return {};
    }
    return file ? ModuleInfoReplacements(parsed, problems) : ReplacementsOf(parsed, where, problems);
}

void AddReplaced(const std::vector<SReplacement>& replacements, const std::string& classId,
                 std::vector<std::string>& replaces) {
    for (const SReplacement& replacement : replacements) {
        if (replacement.newId != classId) continue;
        for (const std::string& old : replacement.oldIds)
            if (replaces.size() < kMostIds && std::find(replaces.begin(), replaces.end(), old) == replaces.end())
                replaces.push_back(old);
    }
}

std::string Vst2ClassId(uint32_t uniqueId, const std::string& name) {
    char text[kClassIdDigits + 1];
    std::snprintf(text, sizeof text, "565354%08X", static_cast<unsigned>(uniqueId));
    std::string id = text;
    size_t at = 0;
    for (int i = 0; i < 9; ++i) {
        uint32_t code = 0;
        if (at < name.size()) {
            const size_t length = DecodeUtf8At(name, at, code);
            if (length == 0 || code > 0xFF) return std::string();
            at += length;
        }
        if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(code));
        id += text;
    }
    return id;
}

void LinkReplacements(std::vector<SPluginEntry>& entries) {
    // every class id a VST3 class of the list stands for: its own and those it replaces
    std::multimap<std::string, const SPluginEntry*> standsFor;
    for (const SPluginEntry& entry : entries) {
        if (entry.format != EModuleFormat::kVst3 || !entry.isSubPlugin || entry.missing) continue;
        const std::string own = UpperClassId(entry.subId);
        standsFor.emplace(own, &entry);
        for (const std::string& replaced : entry.replaces)
            if (replaced != own) standsFor.emplace(replaced, &entry);
    }
    for (SPluginEntry& entry : entries) {
        if (entry.format != EModuleFormat::kVst2) continue;
        entry.replacedBy.reset();
        const std::string id = Vst2ClassIdOf(entry);
        if (id.empty()) continue;
        const SPluginEntry* chosen = nullptr;
        const auto found = standsFor.equal_range(id);
        for (auto candidate = found.first; candidate != found.second; ++candidate)
            if (!chosen || (chosen->architecture != entry.architecture &&
                            candidate->second->architecture == entry.architecture))
                chosen = candidate->second;
        if (chosen) entry.replacedBy = SReplacedBy{chosen->subId, ClassNameOf(*chosen), chosen->path};
    }
}

}  // namespace heliodrum
