#pragma once
// The ARA factory record the test plug-ins of both companion formats hand
// out: the members a host reads without the host side of ARA, in ARA's
// one-byte packing, with a struct size that reaches the version and no
// further (so a reader that reads past it reads what is not there).
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct STestAraFactory {
    size_t structSize;
    int32_t lowestSupportedApiGeneration;
    int32_t highestSupportedApiGeneration;
    const char* factoryID;
    void (*initializeARAWithConfiguration)(const void* configuration);
    void (*uninitializeARA)();
    const char* plugInName;
    const char* manufacturerName;
    const char* informationURL;
    const char* version;
};
#pragma pack(pop)

inline const STestAraFactory kTestAraFactory = {
    sizeof(STestAraFactory), 3, 4, "org.heliodrum.test.arafactory", nullptr, nullptr,
    "Browse Synth", "Heliodrum Browse Tests", "https://heliodrum.example/ara", "2.1.0",
};
