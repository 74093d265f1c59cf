#pragma once
// The CLAP plug-in interface as far as the scan server (and its test plug-ins)
// rely on it: the exported entry, the plug-in factory and its descriptors, the
// host and plug-in objects, the audio-ports and note-ports extensions a scan
// reads, and the host extensions a plug-in may ask for while it initialises.
// Declared here from the published binary interface; no CLAP header is
// involved. The names are the interface's own, so that a reader who knows CLAP
// finds them where they expect.
//
// Everything declared here exists, unchanged, since CLAP 1.0: from 1.0 on the
// interface only grows (new extensions, new structures), so these layouts hold
// for every 1.x module.
#include <cstddef>
#include <cstdint>

// Every function of the interface uses the C calling convention: the caller
// pops the arguments on 32-bit Windows, and x64 has a single convention. That
// is what both MinGW GCC and MSVC give a function without an explicit
// convention, so the macro is empty; it marks where the convention matters.
#define CLAP_ABI

// Texts are NUL-terminated UTF-8 throughout, including the module path the
// host hands to clap_plugin_entry::init.

struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
// The structures below have a member called clap_version; inside them the
// bare name would stop naming the type, which C++ forbids.
using clap_version_t = clap_version;

// The interface version this code is written against. Hosts fill
// clap_host::clap_version with it and the test plug-ins their entry and
// descriptors.
constexpr clap_version kClapVersion = {1, 2, 0};

// Modules of the 0.x development series are not binary compatible with 1.0;
// from 1.0 on every minor and revision is, so the major number alone decides.
constexpr bool ClapVersionIsCompatible(const clap_version& version) { return version.major >= 1; }

// Identifies ports (and other objects) inside one plug-in.
using clap_id = uint32_t;
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Fixed sizes of the text buffers a plug-in fills in, NUL included.
constexpr size_t CLAP_NAME_SIZE = 256;

// ---------------------------------------------------------------------------
// The module entry

// The one symbol a CLAP module exports, "clap_entry": a data object of this
// type, not a function. The host calls init once before anything else (with
// the module's own path), asks get_factory for the factories it knows, and
// calls deinit once when it is done. When init answers false the module stays
// uninitialised and the host calls nothing more, not even deinit. A module may
// count init calls: init answers true again while it is already initialised.
// get_factory answers null for a factory the module does not provide.
struct clap_plugin_entry {
    clap_version_t clap_version;
    bool(CLAP_ABI* init)(const char* plugin_path);
    void(CLAP_ABI* deinit)();
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
};

constexpr const char kClapEntrySymbol[] = "clap_entry";

// ---------------------------------------------------------------------------
// Descriptors, host and plug-in

// What a plug-in says about itself before it exists. id and name are always
// given; every other text may be null. features is a null-terminated array of
// keywords (CLAP_PLUGIN_FEATURE_*, or the vendor's own); it may hold nothing
// but the terminating null.
struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id;           // unique, reverse-domain style ("com.vendor.product")
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;      // free text, e.g. "1.4.4" or "1.1-beta"
    const char* description;
    const char* const* features;
};

struct clap_host;
struct clap_plugin;

// The host object the host hands to create_plugin. A plug-in may call
// get_extension (from its init on, never inside create_plugin); the answer is
// the host's extension structure for that id, or null.
struct clap_host {
    clap_version_t clap_version;
    void* host_data;          // the host's own; the plug-in leaves it alone
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void*(CLAP_ABI* get_extension)(const clap_host* host, const char* extension_id);
    // The plug-in asks to be deactivated and activated again.
    void(CLAP_ABI* request_restart)(const clap_host* host);
    // The plug-in asks to be activated and to have process called.
    void(CLAP_ABI* request_process)(const clap_host* host);
    // The plug-in asks for on_main_thread to be called on the main thread.
    void(CLAP_ABI* request_callback)(const clap_host* host);
};

// What process hands the plug-in; a scan never processes, so it stays opaque.
struct clap_process;

// Answers of clap_plugin::process.
using clap_process_status = int32_t;
constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

// One plug-in instance, made by the factory. The host calls init once right
// after creation; when init answers false it only calls destroy. A new
// instance is deactivated; the host reads extensions (get_extension) and, for
// a scan, destroys it without ever activating it.
struct clap_plugin {
    const clap_plugin_descriptor* desc;
    void* plugin_data;        // the plug-in's own; the host leaves it alone
    bool(CLAP_ABI* init)(const clap_plugin* plugin);
    void(CLAP_ABI* destroy)(const clap_plugin* plugin);
    bool(CLAP_ABI* activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                             uint32_t max_frames_count);
    void(CLAP_ABI* deactivate)(const clap_plugin* plugin);
    bool(CLAP_ABI* start_processing)(const clap_plugin* plugin);
    void(CLAP_ABI* stop_processing)(const clap_plugin* plugin);
    void(CLAP_ABI* reset)(const clap_plugin* plugin);
    clap_process_status(CLAP_ABI* process)(const clap_plugin* plugin, const clap_process* process);
    const void*(CLAP_ABI* get_extension)(const clap_plugin* plugin, const char* id);
    void(CLAP_ABI* on_main_thread)(const clap_plugin* plugin);
};

// ---------------------------------------------------------------------------
// The plug-in factory

constexpr const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

// Lists the module's plug-ins and makes instances of them. create_plugin
// answers null for an id it does not know (or a host it will not work with).
struct clap_plugin_factory {
    uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory* factory);
    const clap_plugin_descriptor*(CLAP_ABI* get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                                   uint32_t index);
    const clap_plugin*(CLAP_ABI* create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                                const char* plugin_id);
};

// Common features keywords. The first group names what the plug-in is; the
// rest refine it.
constexpr const char CLAP_PLUGIN_FEATURE_INSTRUMENT[] = "instrument";
constexpr const char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
constexpr const char CLAP_PLUGIN_FEATURE_NOTE_EFFECT[] = "note-effect";
constexpr const char CLAP_PLUGIN_FEATURE_NOTE_DETECTOR[] = "note-detector";
constexpr const char CLAP_PLUGIN_FEATURE_ANALYZER[] = "analyzer";
constexpr const char CLAP_PLUGIN_FEATURE_SYNTHESIZER[] = "synthesizer";
constexpr const char CLAP_PLUGIN_FEATURE_DELAY[] = "delay";
constexpr const char CLAP_PLUGIN_FEATURE_UTILITY[] = "utility";
constexpr const char CLAP_PLUGIN_FEATURE_MONO[] = "mono";
constexpr const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";
constexpr const char CLAP_PLUGIN_FEATURE_SURROUND[] = "surround";

// ---------------------------------------------------------------------------
// Plug-in extensions a scan reads

constexpr const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";

// clap_audio_port_info::flags
constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;
constexpr uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
constexpr uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2;
constexpr uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

// clap_audio_port_info::port_type for the usual layouts; null means a layout
// the plug-in does not name.
constexpr const char CLAP_PORT_MONO[] = "mono";
constexpr const char CLAP_PORT_STEREO[] = "stereo";

struct clap_audio_port_info {
    clap_id id;                 // stable; inputs and outputs may use the same ids
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // The port of the other direction that may share this port's buffer, or
    // CLAP_INVALID_ID.
    clap_id in_place_pair;
};

// A plug-in without this extension has no audio ports.
struct clap_plugin_audio_ports {
    uint32_t(CLAP_ABI* count)(const clap_plugin* plugin, bool is_input);
    bool(CLAP_ABI* get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

constexpr const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

// Bits of clap_note_port_info::supported_dialects and preferred_dialect (the
// latter holds exactly one), and of clap_host_note_ports::supported_dialects.
constexpr uint32_t CLAP_NOTE_DIALECT_CLAP = 1u << 0;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI = 1u << 1;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI2 = 1u << 3;

struct clap_note_port_info {
    clap_id id;                 // stable; inputs and outputs may use the same ids
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

// A plug-in without this extension has no note ports.
struct clap_plugin_note_ports {
    uint32_t(CLAP_ABI* count)(const clap_plugin* plugin, bool is_input);
    bool(CLAP_ABI* get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

// ---------------------------------------------------------------------------
// Host extensions a plug-in may ask for (clap_host::get_extension)

constexpr const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check {
    bool(CLAP_ABI* is_main_thread)(const clap_host* host);
    bool(CLAP_ABI* is_audio_thread)(const clap_host* host);
};

constexpr const char CLAP_EXT_LOG[] = "clap.log";

using clap_log_severity = int32_t;
constexpr clap_log_severity CLAP_LOG_DEBUG = 0;
constexpr clap_log_severity CLAP_LOG_INFO = 1;
constexpr clap_log_severity CLAP_LOG_WARNING = 2;
constexpr clap_log_severity CLAP_LOG_ERROR = 3;
constexpr clap_log_severity CLAP_LOG_FATAL = 4;
// The plug-in reports that the host broke the rules, or the host that the
// plug-in did.
constexpr clap_log_severity CLAP_LOG_HOST_MISBEHAVING = 5;
constexpr clap_log_severity CLAP_LOG_PLUGIN_MISBEHAVING = 6;

// May be called from any thread, so a host's log must be thread-safe.
struct clap_host_log {
    void(CLAP_ABI* log)(const clap_host* host, clap_log_severity severity, const char* msg);
};

constexpr const char CLAP_EXT_PARAMS[] = "clap.params";

// clap_host_params::rescan flags
constexpr uint32_t CLAP_PARAM_RESCAN_VALUES = 1u << 0;
constexpr uint32_t CLAP_PARAM_RESCAN_TEXT = 1u << 1;
constexpr uint32_t CLAP_PARAM_RESCAN_INFO = 1u << 2;
constexpr uint32_t CLAP_PARAM_RESCAN_ALL = 1u << 3;
// clap_host_params::clear flags
constexpr uint32_t CLAP_PARAM_CLEAR_ALL = 1u << 0;
constexpr uint32_t CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1;
constexpr uint32_t CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2;

struct clap_host_params {
    void(CLAP_ABI* rescan)(const clap_host* host, uint32_t flags);
    void(CLAP_ABI* clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    void(CLAP_ABI* request_flush)(const clap_host* host);
};

constexpr const char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_host_latency {
    void(CLAP_ABI* changed)(const clap_host* host);
};

constexpr const char CLAP_EXT_STATE[] = "clap.state";

struct clap_host_state {
    void(CLAP_ABI* mark_dirty)(const clap_host* host);
};

// The host side of the port extensions shares their ids (CLAP_EXT_AUDIO_PORTS,
// CLAP_EXT_NOTE_PORTS): the id names the extension, and each side asks the
// other for its half.

// clap_host_audio_ports flags
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_NAMES = 1u << 0;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1u << 1;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1u << 2;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1u << 3;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1u << 4;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_LIST = 1u << 5;

struct clap_host_audio_ports {
    bool(CLAP_ABI* is_rescan_flag_supported)(const clap_host* host, uint32_t flag);
    void(CLAP_ABI* rescan)(const clap_host* host, uint32_t flags);
};

// clap_host_note_ports::rescan flags
constexpr uint32_t CLAP_NOTE_PORTS_RESCAN_ALL = 1u << 0;
constexpr uint32_t CLAP_NOTE_PORTS_RESCAN_NAMES = 1u << 1;

struct clap_host_note_ports {
    uint32_t(CLAP_ABI* supported_dialects)(const clap_host* host);
    void(CLAP_ABI* rescan)(const clap_host* host, uint32_t flags);
};

// ---------------------------------------------------------------------------
// Layouts: natural alignment, 32-bit fields stay 32 bits wide, pointers follow
// the pointer size, and bool is one byte on both compilers.

static_assert(sizeof(bool) == 1, "CLAP passes bool as one byte");
static_assert(sizeof(clap_version) == 12, "clap_version layout");
static_assert(sizeof(clap_note_port_info) == 268, "clap_note_port_info layout");
static_assert(offsetof(clap_note_port_info, preferred_dialect) == 8, "clap_note_port_info layout");
static_assert(offsetof(clap_note_port_info, name) == 12, "clap_note_port_info layout");
static_assert(offsetof(clap_audio_port_info, name) == 4, "clap_audio_port_info layout");
static_assert(offsetof(clap_audio_port_info, flags) == 260, "clap_audio_port_info layout");
static_assert(offsetof(clap_audio_port_info, channel_count) == 264, "clap_audio_port_info layout");

#if defined(_M_IX86) || defined(__i386__)
static_assert(offsetof(clap_plugin_entry, init) == 12, "x86 clap_plugin_entry layout");
static_assert(offsetof(clap_plugin_entry, get_factory) == 20, "x86 clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_entry) == 24, "x86 clap_plugin_entry layout");
static_assert(offsetof(clap_plugin_descriptor, id) == 12, "x86 clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, features) == 44, "x86 clap_plugin_descriptor layout");
static_assert(sizeof(clap_plugin_descriptor) == 48, "x86 clap_plugin_descriptor layout");
static_assert(offsetof(clap_host, host_data) == 12, "x86 clap_host layout");
static_assert(offsetof(clap_host, get_extension) == 32, "x86 clap_host layout");
static_assert(sizeof(clap_host) == 48, "x86 clap_host layout");
static_assert(offsetof(clap_plugin, init) == 8, "x86 clap_plugin layout");
static_assert(offsetof(clap_plugin, get_extension) == 40, "x86 clap_plugin layout");
static_assert(sizeof(clap_plugin) == 48, "x86 clap_plugin layout");
static_assert(sizeof(clap_plugin_factory) == 12, "x86 clap_plugin_factory layout");
static_assert(offsetof(clap_audio_port_info, port_type) == 268, "x86 clap_audio_port_info layout");
static_assert(offsetof(clap_audio_port_info, in_place_pair) == 272, "x86 clap_audio_port_info layout");
static_assert(sizeof(clap_audio_port_info) == 276, "x86 clap_audio_port_info layout");
static_assert(sizeof(clap_plugin_audio_ports) == 8, "x86 clap_plugin_audio_ports layout");
static_assert(sizeof(clap_plugin_note_ports) == 8, "x86 clap_plugin_note_ports layout");
static_assert(sizeof(clap_host_thread_check) == 8, "x86 clap_host_thread_check layout");
static_assert(sizeof(clap_host_log) == 4, "x86 clap_host_log layout");
static_assert(sizeof(clap_host_params) == 12, "x86 clap_host_params layout");
static_assert(sizeof(clap_host_latency) == 4, "x86 clap_host_latency layout");
static_assert(sizeof(clap_host_state) == 4, "x86 clap_host_state layout");
static_assert(sizeof(clap_host_audio_ports) == 8, "x86 clap_host_audio_ports layout");
static_assert(sizeof(clap_host_note_ports) == 8, "x86 clap_host_note_ports layout");
#elif defined(_M_X64) || defined(__x86_64__)
static_assert(offsetof(clap_plugin_entry, init) == 16, "x64 clap_plugin_entry layout");
static_assert(offsetof(clap_plugin_entry, get_factory) == 32, "x64 clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_entry) == 40, "x64 clap_plugin_entry layout");
static_assert(offsetof(clap_plugin_descriptor, id) == 16, "x64 clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, features) == 80, "x64 clap_plugin_descriptor layout");
static_assert(sizeof(clap_plugin_descriptor) == 88, "x64 clap_plugin_descriptor layout");
static_assert(offsetof(clap_host, host_data) == 16, "x64 clap_host layout");
static_assert(offsetof(clap_host, get_extension) == 56, "x64 clap_host layout");
static_assert(sizeof(clap_host) == 88, "x64 clap_host layout");
static_assert(offsetof(clap_plugin, init) == 16, "x64 clap_plugin layout");
static_assert(offsetof(clap_plugin, get_extension) == 80, "x64 clap_plugin layout");
static_assert(sizeof(clap_plugin) == 96, "x64 clap_plugin layout");
static_assert(sizeof(clap_plugin_factory) == 24, "x64 clap_plugin_factory layout");
static_assert(offsetof(clap_audio_port_info, port_type) == 272, "x64 clap_audio_port_info layout");
static_assert(offsetof(clap_audio_port_info, in_place_pair) == 280, "x64 clap_audio_port_info layout");
static_assert(sizeof(clap_audio_port_info) == 288, "x64 clap_audio_port_info layout");
static_assert(sizeof(clap_plugin_audio_ports) == 16, "x64 clap_plugin_audio_ports layout");
static_assert(sizeof(clap_plugin_note_ports) == 16, "x64 clap_plugin_note_ports layout");
static_assert(sizeof(clap_host_thread_check) == 16, "x64 clap_host_thread_check layout");
static_assert(sizeof(clap_host_log) == 8, "x64 clap_host_log layout");
static_assert(sizeof(clap_host_params) == 24, "x64 clap_host_params layout");
static_assert(sizeof(clap_host_latency) == 8, "x64 clap_host_latency layout");
static_assert(sizeof(clap_host_state) == 8, "x64 clap_host_state layout");
static_assert(sizeof(clap_host_audio_ports) == 16, "x64 clap_host_audio_ports layout");
static_assert(sizeof(clap_host_note_ports) == 16, "x64 clap_host_note_ports layout");
#endif
