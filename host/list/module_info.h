#pragma once
// A VST3 bundle's moduleinfo.json: what the bundle says about its module
// without loading it. By default it is compared with what the module itself
// says; a scan may also trust it and list the bundle from it alone.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/discovery/module_discovery.h"
#include "host/list/plugin_list.h"

namespace heliodrum {

// The file's path in a bundle (Contents\Resources, in older bundles
// Contents), or empty when the bundle has none.
std::wstring ModuleInfoPath(const std::wstring& bundle);

// Reads the JSON5-like text such files hold (comments and trailing commas
// occur) into plain JSON; false with `problem` set when it is no JSON even so.
bool ParseModuleInfoText(const std::string& text, nlohmann::json& info, std::string& problem);

// The module's classes as the list's VST3 module report names them, from the
// file's "Classes" (id, category, name, vendor (the factory's when empty),
// version, sdkVersion, subCategories, classFlags, cardinality).
nlohmann::json ModuleInfoClasses(const nlohmann::json& info);

// The differences between the file and a module report, one text each.
std::vector<std::string> ModuleInfoMismatches(const nlohmann::json& info, const nlohmann::json& moduleReport);

// Adds a warning to the module's entry for every difference between the
// bundle's moduleinfo.json and what the module said; nothing without a file.
void CompareWithModuleInfo(const SModuleFile& module, SPluginEntry& moduleEntry);

// The entries of a bundle listed from its moduleinfo.json: the module and
// each audio module class, saying where they come from and carrying no bus
// figures. False (and nothing added) when the bundle has no readable file.
bool ListFromModuleInfo(const SModuleFile& module, std::vector<SPluginEntry>& entries);

}  // namespace heliodrum
