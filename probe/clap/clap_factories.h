#pragma once
// The factories a CLAP module may hold beside its plug-in factory that a
// host's browser reads: preset discovery (CLAP 1.2) and ARA's companion
// factory. Declared from their published binary interfaces, as
// clap_interface.h declares the rest; the scan server and its test plug-ins
// share these declarations.
#include <cstdint>

#include "probe/clap/clap_interface.h"

// ---------------------------------------------------------------------------
// Preset discovery

constexpr const char kClapPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
// The draft's id, which modules built before 1.2 still export.
constexpr const char kClapPresetDiscoveryFactoryDraftId[] = "clap.preset-discovery-factory/draft-2";

enum : uint32_t {
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,    // `location` is a file or a folder
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,  // inside the plug-in; `location` is null
};

struct clap_universal_plugin_id {
    const char* abi;  // "clap", "vst3", ...
    const char* id;
};

typedef uint64_t clap_timestamp;

struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void(CLAP_ABI* on_error)(const clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                             const char* error_message);
    // false: the provider must stop calling the receiver
    bool(CLAP_ABI* begin_preset)(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                                 const char* load_key);
    void(CLAP_ABI* add_plugin_id)(const clap_preset_discovery_metadata_receiver* receiver,
                                  const clap_universal_plugin_id* plugin_id);
    void(CLAP_ABI* set_soundpack_id)(const clap_preset_discovery_metadata_receiver* receiver,
                                     const char* soundpack_id);
    void(CLAP_ABI* set_flags)(const clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void(CLAP_ABI* add_creator)(const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void(CLAP_ABI* set_description)(const clap_preset_discovery_metadata_receiver* receiver,
                                    const char* description);
    void(CLAP_ABI* set_timestamps)(const clap_preset_discovery_metadata_receiver* receiver,
                                   clap_timestamp creation_time, clap_timestamp modification_time);
    void(CLAP_ABI* add_feature)(const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void(CLAP_ABI* add_extra_info)(const clap_preset_discovery_metadata_receiver* receiver, const char* key,
                                   const char* value);
};

struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;     // may be null
    const char* file_extension;  // without the dot; null or empty: every file
};

struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    uint32_t kind;  // CLAP_PRESET_DISCOVERY_LOCATION_*
    const char* location;
};

struct clap_preset_discovery_soundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;  // may be null
};

struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor* desc;
    void* provider_data;
    // declares the provider's file types, locations and sound packs to the indexer
    bool(CLAP_ABI* init)(const clap_preset_discovery_provider* provider);
    void(CLAP_ABI* destroy)(const clap_preset_discovery_provider* provider);
    bool(CLAP_ABI* get_metadata)(const clap_preset_discovery_provider* provider, uint32_t location_kind,
                                 const char* location, const clap_preset_discovery_metadata_receiver* receiver);
    const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_provider* provider, const char* extension_id);
};

struct clap_preset_discovery_indexer {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool(CLAP_ABI* declare_filetype)(const clap_preset_discovery_indexer* indexer,
                                     const clap_preset_discovery_filetype* filetype);
    bool(CLAP_ABI* declare_location)(const clap_preset_discovery_indexer* indexer,
                                     const clap_preset_discovery_location* location);
    bool(CLAP_ABI* declare_soundpack)(const clap_preset_discovery_indexer* indexer,
                                      const clap_preset_discovery_soundpack* soundpack);
    const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_indexer* indexer, const char* extension_id);
};

struct clap_preset_discovery_factory {
    uint32_t(CLAP_ABI* count)(const clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor*(CLAP_ABI* get_descriptor)(
        const clap_preset_discovery_factory* factory, uint32_t index);
    // null on failure; the provider is given back with its destroy
    const clap_preset_discovery_provider*(CLAP_ABI* create)(const clap_preset_discovery_factory* factory,
                                                             const clap_preset_discovery_indexer* indexer,
                                                             const char* provider_id);
};

// ---------------------------------------------------------------------------
// ARA

constexpr const char kClapAraFactoryId[] = "org.ara-audio.ara.factory/2";
constexpr const char kClapAraFactoryDraftId[] = "org.ara-audio.ara.factory.draft/2";

struct clap_ara_factory {
    uint32_t(CLAP_ABI* get_factory_count)(const clap_ara_factory* factory);
    // an ARA factory record (probe/browse/ara_factory.h)
    const void*(CLAP_ABI* get_ara_factory)(const clap_ara_factory* factory, uint32_t index);
    // the id of the CLAP plug-in of the same module that ARA factory belongs to
    const char*(CLAP_ABI* get_plugin_id)(const clap_ara_factory* factory, uint32_t index);
};
