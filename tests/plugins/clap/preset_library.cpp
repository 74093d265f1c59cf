// A module whose presets a host's browser finds through its preset-discovery
// factory, with an ARA factory beside. One plug-in, "Preset Synth". The
// factory has three providers:
// - "Library": file type "hdpreset"; locations: the folder "preset_library
//   presets" beside the module (a file's first line is its preset's name; a
//   file that says "broken" is reported as an error and not read), and the
//   presets inside the plug-in ("Built-in Bass", "Built-in Lead", load keys
//   "bass" and "lead");
// - "Missing": a folder location that does not exist;
// - "Refuses": init returns false.
// Built with TEST_PRESET_PROVIDER_CRASHES as preset_provider_crashes, whose
// "Library" provider writes through a null pointer in its init.
#include <windows.h>

#include <cstring>
#include <string>

#include "probe/clap/clap_factories.h"
#include "tests/plugins/clap/clap_kit.h"
#include "tests/plugins/test_ara_factory.h"

namespace {

constexpr const char kSynthId[] = "com.heliodrum.test.preset-synth";
const clap_universal_plugin_id kSynth = {"clap", kSynthId};

const clap_preset_discovery_provider_descriptor kProviders[] = {
    {{1, 2, 0}, "com.heliodrum.test.library", "Library", "Heliodrum"},
    {{1, 2, 0}, "com.heliodrum.test.missing", "Missing", nullptr},
    {{1, 2, 0}, "com.heliodrum.test.refuses", "Refuses", nullptr},
};

// The folder beside the module, as the provider declares it.
std::string PresetFolder() {
    std::string path = TestClapModulePath();
    const size_t slash = path.find_last_of("\\/");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "preset_library presets";
}

struct SProvider {
    clap_preset_discovery_provider provider;
    const clap_preset_discovery_indexer* indexer;
    int index;
    std::string folder;
};

bool CLAP_ABI Init(const clap_preset_discovery_provider* provider) {
    SProvider& self = *static_cast<SProvider*>(provider->provider_data);
    const clap_preset_discovery_indexer* indexer = self.indexer;
    if (self.index == 2) return false;
    if (self.index == 1) {
        const clap_preset_discovery_location nowhere = {0, "Nowhere", CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                        "C:\\no such folder\\presets"};
        return indexer->declare_location(indexer, &nowhere);
    }
#ifdef TEST_PRESET_PROVIDER_CRASHES
    TestClapWriteThroughNull();
#endif
    const clap_preset_discovery_filetype type = {"Heliodrum preset", nullptr, "hdpreset"};
    indexer->declare_filetype(indexer, &type);
    self.folder = PresetFolder();
    const clap_preset_discovery_location files = {0, "Factory", CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                  self.folder.c_str()};
    const clap_preset_discovery_location inside = {0, "Built in", CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    return indexer->declare_location(indexer, &files) && indexer->declare_location(indexer, &inside);
}

void CLAP_ABI Destroy(const clap_preset_discovery_provider* provider) {
    delete static_cast<SProvider*>(provider->provider_data);
}

bool ReportFile(const char* path, const clap_preset_discovery_metadata_receiver* receiver) {
    char name[256] = {};
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD read = 0;
    ReadFile(file, name, sizeof(name) - 1, &read, nullptr);
    CloseHandle(file);
    if (std::strcmp(name, "broken") == 0) {
        receiver->on_error(receiver, 0, "not a preset of ours");
        return false;
    }
    if (!receiver->begin_preset(receiver, name, nullptr)) return true;
    receiver->add_plugin_id(receiver, &kSynth);
    return true;
}

bool CLAP_ABI GetMetadata(const clap_preset_discovery_provider*, uint32_t kind, const char* location,
                          const clap_preset_discovery_metadata_receiver* receiver) {
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE) return location && ReportFile(location, receiver);
    for (const char* const* preset : {(const char* const[]){"Built-in Bass", "bass"},
                                      (const char* const[]){"Built-in Lead", "lead"}}) {
        if (!receiver->begin_preset(receiver, preset[0], preset[1])) break;
        receiver->add_plugin_id(receiver, &kSynth);
    }
    return true;
}

const void* CLAP_ABI ProviderExtension(const clap_preset_discovery_provider*, const char*) { return nullptr; }

uint32_t CLAP_ABI Count(const clap_preset_discovery_factory*) { return 3; }

const clap_preset_discovery_provider_descriptor* CLAP_ABI Descriptor(const clap_preset_discovery_factory*,
                                                                      uint32_t index) {
    return index < 3 ? &kProviders[index] : nullptr;
}

const clap_preset_discovery_provider* CLAP_ABI Create(const clap_preset_discovery_factory*,
                                                       const clap_preset_discovery_indexer* indexer,
                                                       const char* providerId) {
    for (int index = 0; index < 3; ++index) {
        if (!providerId || std::strcmp(providerId, kProviders[index].id) != 0) continue;
        auto* made = new SProvider{{&kProviders[index], nullptr, &Init, &Destroy, &GetMetadata, &ProviderExtension},
                                   indexer, index, std::string()};
        made->provider.provider_data = made;
        return &made->provider;
    }
    return nullptr;
}

const clap_preset_discovery_factory kPresetFactory = {&Count, &Descriptor, &Create};

uint32_t CLAP_ABI AraCount(const clap_ara_factory*) { return 1; }
const void* CLAP_ABI AraFactory(const clap_ara_factory*, uint32_t index) {
    return index == 0 ? &kTestAraFactory : nullptr;
}
const char* CLAP_ABI AraPluginId(const clap_ara_factory*, uint32_t index) { return index == 0 ? kSynthId : nullptr; }

const clap_ara_factory kAraFactory = {&AraCount, &AraFactory, &AraPluginId};

const void* OtherFactory(const char* factoryId) {
    if (std::strcmp(factoryId, kClapPresetDiscoveryFactoryId) == 0) return &kPresetFactory;
    if (std::strcmp(factoryId, kClapAraFactoryId) == 0) return &kAraFactory;
    return nullptr;
}

}  // namespace

void DescribeTestClapModule(STestClapModule& module) {
    GiveStereoEffectPorts(module.AddPlugin(kSynthId, "Preset Synth"));
    module.otherFactory = &OtherFactory;
}
