#include "host/servers/failure_details.h"

namespace heliodrum {

using Json = nlohmann::json;

Json CrashToJson(const SCrashDescription& crash) {
    if (!crash.readable) return {{"problem", crash.problem}};
    Json json;
    json["code"] = HexText(crash.code, 8);
    json["kind"] = crash.kind;
    json["address"] = AddressText(crash.address);
    json["module"] = crash.module;
    json["offset"] = HexText(crash.offset, 1);
    json["thread"] = crash.onMainThread ? "main" : crash.onAudioThread ? "audio" : "plug-in";
    json["text"] = crash.text;
    if (!crash.raisedFromModule.empty())
        json["raisedFrom"] = {{"module", crash.raisedFromModule}, {"offset", HexText(crash.raisedFromOffset, 1)}};
    if (!crash.place.empty()) json["place"] = crash.place;
    return json;
}

Json WindowsToJson(const std::vector<SWindowSeen>& windows) {
    Json json = Json::array();
    for (const SWindowSeen& window : windows) {
        json.push_back({{"title", window.title},
                        {"className", window.className},
                        {"texts", window.texts},
                        {"message", window.message},
                        {"picture", window.picturePath}});
    }
    return json;
}

Json HangToJson(const SHangDiagnosis& hang) {
    return {{"text", hang.text}, {"waitingIn", hang.waitingIn}, {"dump", hang.dumpPath}};
}

}  // namespace heliodrum
