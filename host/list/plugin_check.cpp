#include "host/list/plugin_check.h"

#include <cstdint>

#include "host/list/json_members.h"
#include "host/list/plugin_list.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using Json = nlohmann::json;

const char* const kCheckStatusNames[] = {"passed", "failed", "crashed", "timeout", "error"};

const char* const kCheckStages[] = {pipe_protocol::kStageSetup,     pipe_protocol::kStageProcess,
                                    pipe_protocol::kStageAutomation, pipe_protocol::kStageRestart,
                                    pipe_protocol::kStagePrecision,  pipe_protocol::kStageOffline,
                                    pipe_protocol::kStageInstances,  pipe_protocol::kStageState,
                                    pipe_protocol::kStageFacts,      pipe_protocol::kStageEditor};

bool GetWholeNumbers(const Json& object, const char* key, std::vector<int64_t>& numbers) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return false;
    for (const Json& number : *found) {
        if (!number.is_number_integer()) return false;
        numbers.push_back(number.get<int64_t>());
    }
    return true;
}

Json RealtimeToJson(const SRealtimeUse& realtime) {
    if (!realtime.watched) return Json(nullptr);
    return Json{{"allocations", realtime.allocations}, {"waits", realtime.waits}, {"sleeps", realtime.sleeps},
                {"files", realtime.files}, {"first", realtime.first}};
}

// true, false or null as 1, 0 or -1; absent (a list from before the member)
// is null.
bool MaybeBooleanFromJson(const Json& json, const char* key, int& value) {
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) return true;
    if (!found->is_boolean()) return false;
    value = found->get<bool>() ? 1 : 0;
    return true;
}

// Absent in lists from before the check watched the audio thread: not watched.
bool RealtimeFromJson(const Json& json, SRealtimeUse& realtime) {
    realtime = SRealtimeUse();
    const auto found = json.find("realtime");
    if (found == json.end() || found->is_null()) return true;
    if (!found->is_object()) return false;
    realtime.watched = true;
    return GetWholeNumber(*found, "allocations", realtime.allocations) &&
           GetWholeNumber(*found, "waits", realtime.waits) && GetWholeNumber(*found, "sleeps", realtime.sleeps) &&
           GetWholeNumber(*found, "files", realtime.files) && GetLines(*found, "first", realtime.first);
}

}  // namespace

std::string RealtimeWarning(const SPluginCheck& check) {
    const SRealtimeUse& use = check.realtime;
    std::vector<const char*> doings;
    if (use.allocations > 0) doings.push_back("allocates");
    if (use.waits > 0) doings.push_back("waits");
    if (use.sleeps > 0) doings.push_back("sleeps");
    if (use.files > 0) doings.push_back("opens files or the registry");
    if (doings.empty()) return std::string();
    std::string text = "not real-time safe: ";
    for (size_t i = 0; i < doings.size(); ++i) {
        if (i > 0) text += i + 1 == doings.size() ? " and " : ", ";
        text += doings[i];
    }
    return text + " on the audio thread";
}

const char* CheckStatusName(ECheckStatus status) { return kCheckStatusNames[static_cast<int>(status)]; }

bool CheckStatusFromName(const std::string& name, ECheckStatus& status) {
    for (size_t i = 0; i < sizeof kCheckStatusNames / sizeof kCheckStatusNames[0]; ++i) {
        if (name == kCheckStatusNames[i]) {
            status = static_cast<ECheckStatus>(i);
            return true;
        }
    }
    return false;
}

bool IsCheckStage(const std::string& stage) {
    for (const char* known : kCheckStages)
        if (stage == known) return true;
    return false;
}

Json CheckToJson(const SPluginCheck& check) {
    Json json = {
        {"status", CheckStatusName(check.status)},
        {"stage", check.stage},
        {"problems", check.problems},
        {"warnings", check.warnings},
        {"sampleRates", check.sampleRates},
        {"latency", check.latency},
        {"tail", check.tail},
        {"parameters", check.parameters},
        {"editor", check.editor},
        {"stateRoundTrip", check.stateCompared ? Json(check.stateRoundTrip) : Json(nullptr)},
        {"nonFinite", check.nonFinite},
        {"peakDb", check.silent ? Json(nullptr) : Json(check.peakDb)},
        {"realtimeFactor", check.realtimeFactor},
        {"precision64", check.precision64 < 0 ? Json(nullptr) : Json(check.precision64 > 0)},
        {"parametersAutomated", check.parametersAutomated},
        {"realtime", RealtimeToJson(check.realtime)},
        {"editorGpu", check.editorGpu < 0 ? Json(nullptr) : Json(check.editorGpu > 0)},
        {"seconds", check.seconds},
    };
    if (!check.picture.empty()) {
        json["picture"] = check.picture;
        json["editorSize"] = {check.editorWidth, check.editorHeight};
    }
    if (!check.dump.empty()) json["dump"] = check.dump;
    if (check.crash.is_object()) json["crash"] = check.crash;
    if (check.windows.is_array()) json["windows"] = check.windows;
    if (check.hang.is_object()) json["hang"] = check.hang;
    return json;
}

bool CheckFromJson(const Json& json, SPluginCheck& check) {
    check = SPluginCheck();
    std::string status;
    if (!json.is_object() || !GetText(json, "status", status) || !CheckStatusFromName(status, check.status) ||
        !GetText(json, "stage", check.stage) || !IsCheckStage(check.stage) ||
        !GetLines(json, "problems", check.problems) || !GetWholeNumbers(json, "sampleRates", check.sampleRates) ||
        !GetWholeNumber(json, "latency", check.latency) || !GetWholeNumber(json, "tail", check.tail) ||
        !GetWholeNumber(json, "parameters", check.parameters) || !GetBoolean(json, "editor", check.editor) ||
        !GetBoolean(json, "nonFinite", check.nonFinite) || !GetNumber(json, "realtimeFactor", check.realtimeFactor) ||
        !GetNumber(json, "seconds", check.seconds))
        return false;
    const auto roundTrip = json.find("stateRoundTrip");
    if (roundTrip == json.end() || !(roundTrip->is_null() || roundTrip->is_boolean())) return false;
    check.stateCompared = roundTrip->is_boolean();
    check.stateRoundTrip = check.stateCompared && roundTrip->get<bool>();
    const auto peak = json.find("peakDb");
    if (peak == json.end() || !(peak->is_null() || peak->is_number())) return false;
    check.silent = peak->is_null();
    check.peakDb = check.silent ? 0 : peak->get<double>();
    // absent from lists of checks that ran before these stages and facts
    if (json.contains("warnings") && !GetLines(json, "warnings", check.warnings)) return false;
    if (!MaybeBooleanFromJson(json, "precision64", check.precision64) ||
        !MaybeBooleanFromJson(json, "editorGpu", check.editorGpu))
        return false;
    if (json.contains("parametersAutomated") && !GetWholeNumber(json, "parametersAutomated", check.parametersAutomated))
        return false;
    if (!RealtimeFromJson(json, check.realtime)) return false;
    GetText(json, "dump", check.dump);  // only crashes have one
    // only checks that pictured the editor have these
    if (GetText(json, "picture", check.picture)) {
        std::vector<int64_t> size;
        if (!GetWholeNumbers(json, "editorSize", size) || size.size() != 2 || size[0] < 0 || size[1] < 0 ||
            size[0] > INT32_MAX || size[1] > INT32_MAX)
            return false;
        check.editorWidth = static_cast<int32_t>(size[0]);
        check.editorHeight = static_cast<int32_t>(size[1]);
    }
    // only failures have these; kept as they are, whatever they hold
    if (json.contains("crash") && json["crash"].is_object()) check.crash = json["crash"];
    if (json.contains("windows") && json["windows"].is_array()) check.windows = json["windows"];
    if (json.contains("hang") && json["hang"].is_object()) check.hang = json["hang"];
    return true;
}

bool OwesPicture(const SPluginCheck& check) {
    // a passed check got past its editor: its picture may have been deleted
    // since; an editor that draws with the GPU gives none under Wine, however
    // often it is asked
    return check.editor && check.picture.empty() && check.editorGpu != 1 &&
           (check.status == ECheckStatus::kPassed ||
            (check.status == ECheckStatus::kFailed && check.stage != pipe_protocol::kStageEditor));
}

bool IsCheckable(const SPluginEntry& entry) {
    if (entry.status != EScanStatus::kOk) return false;
    switch (entry.format) {
        case EModuleFormat::kVst2:
            // a shell is no plug-in of its own: its sub-plug-ins are
            return entry.isSubPlugin || (entry.hasReport && entry.report.category != kShellCategory);
        case EModuleFormat::kVst3:  // a module's classes are asked for one by one
        case EModuleFormat::kClap: return entry.isSubPlugin;
    }
    return false;
}

}  // namespace heliodrum
