#include "host/list/module_info.h"

#include <windows.h>

#include "host/files_and_texts/file_presence.h"
#include "host/files_and_texts/file_text.h"
#include "host/list/plugin_replacement.h"
#include "host/list/scan_plan.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using Json = nlohmann::json;

// Drops comments and the commas that close an object or array early, the two
// JSON5 liberties such files take, leaving strings untouched.
std::string PlainJson(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = i++;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            out.append(text, start, i - start + 1);
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
            continue;
        }
        if (c == ']' || c == '}') {
            size_t last = out.find_last_not_of(" \t\r\n");
            if (last != std::string::npos && out[last] == ',') out.erase(last, 1);
        }
        out += c;
    }
    return out;
}

std::string TextOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Json NumberOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? *found : Json(0);
}

bool ReadModuleInfo(const std::wstring& bundle, Json& info) {
    const std::wstring path = ModuleInfoPath(bundle);
    std::string text, problem;
    unsigned long error = 0;
    return !path.empty() && ReadFileText(path, text, error) && ParseModuleInfoText(text, info, problem) &&
           info.is_object();
}

Json FactoryOf(const Json& info) {
    const auto found = info.find("Factory Info");
    const Json factory = found != info.end() && found->is_object() ? *found : Json::object();
    return {{"vendor", TextOf(factory, "Vendor")},
            {"url", TextOf(factory, "URL")},
            {"email", TextOf(factory, "E-Mail")},
            {"flags", NumberOf(factory, "Flags")}};
}

// The class ids are compared without case: the file and the module write the
// same digits, but not every tool writes them in upper case.
std::string FoldId(std::string id) {
    for (char& c : id)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return id;
}

}  // namespace

std::wstring ModuleInfoPath(const std::wstring& bundle) {
    for (const wchar_t* place : {L"\\Contents\\Resources\\moduleinfo.json", L"\\Contents\\moduleinfo.json"}) {
        const std::wstring path = bundle + place;
        if (IsExistingFile(path)) return path;
    }
    return std::wstring();
}

bool ParseModuleInfoText(const std::string& text, Json& info, std::string& problem) {
    info = Json::parse(PlainJson(text), nullptr, false);
    if (info.is_discarded()) {
        problem = "moduleinfo.json is not readable JSON";
        return false;
    }
    return true;
}

Json ModuleInfoClasses(const Json& info) {
    const std::string factoryVendor = FactoryOf(info)["vendor"];
    Json classes = Json::array();
    const auto found = info.find("Classes");
    if (found == info.end() || !found->is_array()) return classes;
    for (const Json& item : *found) {
        if (!item.is_object()) continue;
        Json subCategories = Json::array();
        const auto subs = item.find("Sub Categories");
        if (subs != item.end() && subs->is_array())
            for (const Json& sub : *subs)
                if (sub.is_string()) subCategories.push_back(sub);
        const std::string vendor = TextOf(item, "Vendor");
        classes.push_back({{"id", FoldId(TextOf(item, "CID"))},
                           {"category", TextOf(item, "Category")},
                           {"name", TextOf(item, "Name")},
                           {"vendor", vendor.empty() ? factoryVendor : vendor},
                           {"version", TextOf(item, "Version")},
                           {"sdkVersion", TextOf(item, "SDKVersion")},
                           {"subCategories", subCategories},
                           {"classFlags", NumberOf(item, "Class Flags")},
                           {"cardinality", NumberOf(item, "Cardinality")}});
    }
    return classes;
}

std::vector<std::string> ModuleInfoMismatches(const Json& info, const Json& moduleReport) {
    std::vector<std::string> mismatches;
    const auto reported = moduleReport.find("classes");
    if (reported == moduleReport.end() || !reported->is_array()) return mismatches;
    const Json listed = ModuleInfoClasses(info);
    for (const Json& fromFile : listed) {
        const std::string id = fromFile["id"];
        const Json* fromModule = nullptr;
        for (const Json& item : *reported)
            if (item.is_object() && FoldId(TextOf(item, "id")) == id) fromModule = &item;
        if (!fromModule) {
            mismatches.push_back("moduleinfo.json lists class " + id + " (\"" + fromFile["name"].get<std::string>() +
                                 "\"), which the module does not have");
            continue;
        }
        for (const char* key : {"category", "name", "vendor", "version", "sdkVersion", "subCategories"}) {
            const auto said = fromModule->find(key);
            if (said == fromModule->end() || *said == fromFile[key]) continue;
            mismatches.push_back("moduleinfo.json says " + std::string(key) + " " + fromFile[key].dump() + " for class " +
                                 id + "; the module says " + said->dump());
        }
    }
    for (const Json& item : *reported) {
        const std::string id = FoldId(TextOf(item, "id"));
        bool inFile = false;
        for (const Json& fromFile : listed) inFile |= fromFile["id"] == id;
        if (!inFile) mismatches.push_back("the module has class " + id + ", which moduleinfo.json does not list");
    }
    return mismatches;
}

void CompareWithModuleInfo(const SModuleFile& module, SPluginEntry& moduleEntry) {
    Json info;
    if (module.path == module.binary || !moduleEntry.hasReport || moduleEntry.status != EScanStatus::kOk) return;
    if (ModuleInfoPath(module.path).empty()) return;
    if (!ReadModuleInfo(module.path, info)) {
        moduleEntry.warn.push_back("the bundle's moduleinfo.json cannot be read");
        return;
    }
    for (const std::string& mismatch : ModuleInfoMismatches(info, moduleEntry.formatReport))
        moduleEntry.warn.push_back(mismatch);
}

bool ListFromModuleInfo(const SModuleFile& module, std::vector<SPluginEntry>& entries) {
    Json info;
    if (module.format != EModuleFormat::kVst3 || module.path == module.binary || !ReadModuleInfo(module.path, info))
        return false;
    const Json classes = ModuleInfoClasses(info);
    SPluginEntry moduleEntry = ModuleEntry(module);
    moduleEntry.status = EScanStatus::kOk;
    moduleEntry.hasReport = true;
    moduleEntry.formatReport = {{"format", pipe_protocol::kFormatVst3},
                                {"fromModuleInfo", true},
                                {"error", ""},
                                {"factory", FactoryOf(info)},
                                {"classes", classes}};
    moduleEntry.info.push_back("listed from the bundle's moduleinfo.json; the module was not loaded");
    // what the bundle says its classes replace, as a module answer's
    // compatibility says it; what cannot be read of it is the module's
    const std::vector<SReplacement> replacements = ModuleInfoReplacements(info, moduleEntry.browseProblems);
    entries.push_back(moduleEntry);
    for (const Json& item : classes) {
        if (item["category"] != pipe_protocol::kVst3AudioModuleClass) continue;
        SPluginEntry entry = ModuleEntry(module);
        entry.isSubPlugin = true;
        entry.subId = item["id"];
        entry.subName = item["name"];
        entry.status = EScanStatus::kOk;
        entry.hasReport = true;
        entry.formatReport = item;
        entry.formatReport["format"] = pipe_protocol::kFormatVst3;
        entry.formatReport["fromModuleInfo"] = true;
        entry.formatReport["error"] = "";
        entry.info.push_back("listed from the bundle's moduleinfo.json; no bus figures without loading the module");
        AddReplaced(replacements, entry.subId, entry.replaces);
        entries.push_back(entry);
    }
    return true;
}

}  // namespace heliodrum
