#include "host/servers/failure_details.h"

#include <cstdio>

namespace heliodrum {

using Json = nlohmann::json;

std::string HexText(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

Json CrashToJson(const SCrashDescription& crash) {
    if (!crash.readable) return {{"problem", crash.problem}};
    Json json;
    json["code"] = HexText(crash.code, 8);
    json["kind"] = crash.kind;
    json["address"] = HexText(crash.address, crash.address > 0xFFFFFFFFull ? 16 : 8);
    json["module"] = crash.module;
    json["offset"] = HexText(crash.offset, 1);
    json["thread"] = crash.onMainThread ? "main" : "plug-in";
    json["text"] = crash.text;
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
