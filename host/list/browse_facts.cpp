#include "host/list/browse_facts.h"

#include <algorithm>
#include <utility>

#include "host/list/json_members.h"
#include "host/list/plugin_list.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using Json = nlohmann::json;

// Every preset the block counts: a VST 2 plug-in may claim fewer than none.
int64_t CountOf(const SBrowseBlock& block) {
    return std::max<int64_t>(block.presetCount, static_cast<int64_t>(block.presets.size()));
}

bool Names(const SPresetItem& item, const std::string& plugin) {
    return std::find(item.plugins.begin(), item.plugins.end(), plugin) != item.plugins.end();
}

bool SamePreset(const SPresetItem& a, const SPresetItem& b) {
    return a.name == b.name && a.kind == b.kind && a.group == b.group && a.location == b.location &&
           a.loadKey == b.loadKey;
}

const SAraFactory* FactoryOf(const std::vector<SAraFactory>& factories, const std::string& plugin) {
    for (const SAraFactory& factory : factories)
        if (factory.plugin == plugin) return &factory;
    return nullptr;
}

void MarkAra(const SAraFactory* factory, SPluginEntry& entry) {
    if (!factory) return;
    entry.ara = 1;
    entry.araFactory = *factory;
}

Json PresetToJson(const SPresetItem& item) {
    Json json = {{"name", item.name}, {"kind", item.kind}};
    if (!item.group.empty()) json["group"] = item.group;
    if (!item.location.empty()) json["location"] = item.location;
    if (!item.loadKey.empty()) json["loadKey"] = item.loadKey;
    if (!item.plugins.empty()) json["plugins"] = item.plugins;
    return json;
}

bool PresetFromJson(const Json& json, SPresetItem& item) {
    if (!json.is_object() || !GetText(json, "name", item.name) || !GetText(json, "kind", item.kind)) return false;
    // absent when empty
    for (const auto& text : {std::make_pair("group", &item.group), std::make_pair("location", &item.location),
                             std::make_pair("loadKey", &item.loadKey)})
        if (json.contains(text.first) && !GetText(json, text.first, *text.second)) return false;
    return !json.contains("plugins") || GetLines(json, "plugins", item.plugins);
}

bool PresetsFromJson(const Json& json, SPresets& presets) {
    const auto items = json.find("items");
    if (!json.is_object() || !GetWholeNumber(json, "count", presets.count) || presets.count < 0 ||
        items == json.end() || !items->is_array())
        return false;
    for (const Json& found : *items) {
        SPresetItem item;
        if (!PresetFromJson(found, item)) return false;
        presets.items.push_back(std::move(item));
    }
    return presets.count >= static_cast<int64_t>(presets.items.size());
}

bool AraFactoryFromJson(const Json& json, SAraFactory& factory) {
    const auto generations = json.find("generations");
    if (!json.is_object() || !GetText(json, "factoryId", factory.factoryId) || !GetText(json, "name", factory.name) ||
        !GetText(json, "vendor", factory.vendor) || !GetText(json, "version", factory.version) ||
        !GetText(json, "url", factory.url) || generations == json.end() || !generations->is_array() ||
        generations->size() != 2)
        return false;
    for (const Json& generation : *generations)
        if (!generation.is_number_unsigned() || generation.get<uint64_t>() > UINT32_MAX) return false;
    factory.lowestGeneration = (*generations)[0].get<uint32_t>();
    factory.highestGeneration = (*generations)[1].get<uint32_t>();
    return true;
}

bool ClassIdsFromJson(const Json& json, const char* key, std::vector<std::string>& ids) {
    if (!GetLines(json, key, ids)) return false;
    for (std::string& id : ids) {
        if (!IsClassId(id)) return false;
        id = UpperClassId(id);
    }
    return true;
}

bool ReplacedByFromJson(const Json& json, SReplacedBy& by) {
    if (!json.is_object() || !GetText(json, "classId", by.classId) || !IsClassId(by.classId) ||
        !GetText(json, "name", by.name) || !GetText(json, "path", by.path))
        return false;
    by.classId = UpperClassId(by.classId);
    return true;
}

// A module answer's presets: those naming one of its plug-ins go to them, the
// rest stay with the module, which also counts the presets left out of the
// answer (they name no one).
void SharePresets(const SBrowseBlock& block, const std::vector<SSubPluginRef>& subPlugins, SModuleBrowse& shared,
                  SPluginEntry& module) {
    SPresets own;
    own.count = std::max<int64_t>(0, block.presetCount - static_cast<int64_t>(block.presets.size()));
    for (const SPresetItem& item : block.presets) {
        const bool named = std::any_of(subPlugins.begin(), subPlugins.end(),
                                       [&](const SSubPluginRef& plugin) { return Names(item, plugin.id); });
        if (named) {
            shared.presets.push_back(item);
        } else {
            own.items.push_back(item);
            ++own.count;
        }
    }
    if (own.count > 0) module.presets = std::move(own);
}

}  // namespace

std::string ClassNameOf(const SPluginEntry& entry) {
    const Json& report = entry.formatReport;
    const auto name = report.is_object() ? report.find("name") : report.end();
    if (report.is_object() && name != report.end() && name->is_string() && !name->get<std::string>().empty())
        return name->get<std::string>();
    return entry.subName;
}

void ForgetBrowse(SPluginEntry& entry) {
    entry.presets.reset();
    entry.ara = -1;
    entry.araFactory.reset();
    entry.replaces.clear();
    entry.replacedBy.reset();
    entry.browseProblems.clear();
    entry.moduleBrowse.reset();
}

void TakeBrowse(const SBrowseBlock& block, const std::vector<SSubPluginRef>& subPlugins, SPluginEntry& entry) {
    ForgetBrowse(entry);
    entry.browseProblems = block.problems;
    const SPresets listed{CountOf(block), block.presets};
    if (entry.format == EModuleFormat::kVst2) {
        entry.presets = listed;
        return;
    }
    if (entry.isSubPlugin) {
        // the module's factories come later; one of its own answer names it already
        entry.presets = listed;
        entry.ara = 0;
        MarkAra(FactoryOf(block.araFactories,
                          entry.format == EModuleFormat::kVst3 ? ClassNameOf(entry) : entry.subId),
                entry);
        return;
    }
    auto shared = std::make_shared<SModuleBrowse>();
    shared->araFactories = block.araFactories;
    if (entry.format == EModuleFormat::kVst3) {
        shared->audioClasses = subPlugins.size();
        // a module's compatibility is its own: what cannot be read of it is told on the module's entry
        shared->replacements = ReadCompatibility(block.compatibilitySource, block.compatibilityJson,
                                                 entry.browseProblems);
        // presets of no class
        if (listed.count > 0) entry.presets = listed;
    } else {
        SharePresets(block, subPlugins, *shared, entry);
    }
    entry.moduleBrowse = std::move(shared);
}

void GiveModuleBrowse(const SModuleBrowse& module, SPluginEntry& plugin) {
    if (plugin.ara < 0 || !plugin.isSubPlugin) return;
    if (plugin.format == EModuleFormat::kVst3) {
        if (plugin.ara != 1) {
            const SAraFactory* factory = FactoryOf(module.araFactories, ClassNameOf(plugin));
            // an ARA plug-in names its main factory class as it names its
            // audio class; a module with one of each needs no name to match
            if (!factory && module.araFactories.size() == 1 && module.audioClasses == 1)
                factory = &module.araFactories[0];
            MarkAra(factory, plugin);
        }
        AddReplaced(module.replacements, plugin.subId, plugin.replaces);
    } else if (plugin.format == EModuleFormat::kClap) {
        if (plugin.ara != 1) MarkAra(FactoryOf(module.araFactories, plugin.subId), plugin);
        if (!plugin.presets) plugin.presets = SPresets();
        SPresets& presets = *plugin.presets;
        // a preset its own answer listed too is counted once
        for (const SPresetItem& item : module.presets) {
            if (!Names(item, plugin.subId) ||
                std::any_of(presets.items.begin(), presets.items.end(),
                            [&](const SPresetItem& kept) { return SamePreset(kept, item); }))
                continue;
            ++presets.count;
            if (presets.items.size() < static_cast<size_t>(pipe_protocol::kMostPresetItems))
                presets.items.push_back(item);
        }
    }
}

void BrowseToJson(const SPluginEntry& entry, Json& json) {
    if (entry.presets) {
        Json items = Json::array();
        for (const SPresetItem& item : entry.presets->items) items.push_back(PresetToJson(item));
        json["presets"] = {{"count", entry.presets->count}, {"items", std::move(items)}};
    }
    if (entry.ara >= 0) json["ara"] = entry.ara == 1;
    if (entry.ara == 1 && entry.araFactory) {
        const SAraFactory& factory = *entry.araFactory;
        json["araFactory"] = {{"factoryId", factory.factoryId},
                              {"name", factory.name},
                              {"vendor", factory.vendor},
                              {"version", factory.version},
                              {"url", factory.url},
                              {"generations", {factory.lowestGeneration, factory.highestGeneration}}};
    }
    if (!entry.replaces.empty()) json["replaces"] = entry.replaces;
    if (entry.replacedBy)
        json["replacedBy"] = {
            {"classId", entry.replacedBy->classId}, {"name", entry.replacedBy->name}, {"path", entry.replacedBy->path}};
    if (!entry.browseProblems.empty()) json["browseProblems"] = entry.browseProblems;
}

void BrowseFromJson(const Json& json, SPluginEntry& entry) {
    SPresets presets;
    if (json.contains("presets") && PresetsFromJson(json["presets"], presets)) entry.presets = std::move(presets);
    bool ara = false;
    if (GetBoolean(json, "ara", ara)) entry.ara = ara ? 1 : 0;
    SAraFactory factory;
    if (entry.ara == 1 && json.contains("araFactory") && AraFactoryFromJson(json["araFactory"], factory))
        entry.araFactory = std::move(factory);
    if (!ClassIdsFromJson(json, "replaces", entry.replaces)) entry.replaces.clear();
    SReplacedBy by;
    if (json.contains("replacedBy") && ReplacedByFromJson(json["replacedBy"], by)) entry.replacedBy = std::move(by);
    if (!GetLines(json, "browseProblems", entry.browseProblems)) entry.browseProblems.clear();
}

}  // namespace heliodrum
