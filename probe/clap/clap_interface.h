#pragma once
// The CLAP plug-in interface as far as the scan server (and its test plug-ins)
// rely on it: the exported entry, the plug-in factory and its descriptors, the
// host and plug-in objects, the audio-ports and note-ports extensions a scan
// reads, the host extensions a plug-in may ask for, and what a check needs
// besides: the process call with its events and buffers, the streams a state
// travels through, and the state, latency, tail, params and gui extensions
// with the host's side of the gui.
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

struct clap_process;  // below, with the events and buffers it carries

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
// a scan, destroys it without ever activating it. A check activates it
// (activate, then start_processing on the audio thread), processes, and
// undoes both in reverse order before destroy.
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
// Processing: events, audio buffers and the process call

// Every event begins with this header; `size` covers the whole event, header
// included, so that a list can hold events of any type.
struct clap_event_header {
    uint32_t size;
    uint32_t time;      // the frame within the block
    uint16_t space_id;  // CLAP_CORE_EVENT_SPACE_ID for the events below
    uint16_t type;
    uint32_t flags;
};

constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// clap_event_header::flags
constexpr uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
constexpr uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// clap_event_header::type in the core space
constexpr uint16_t CLAP_EVENT_NOTE_ON = 0;
constexpr uint16_t CLAP_EVENT_NOTE_OFF = 1;
constexpr uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
constexpr uint16_t CLAP_EVENT_NOTE_END = 3;
constexpr uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
constexpr uint16_t CLAP_EVENT_PARAM_VALUE = 5;
constexpr uint16_t CLAP_EVENT_PARAM_MOD = 6;
constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
constexpr uint16_t CLAP_EVENT_TRANSPORT = 9;
constexpr uint16_t CLAP_EVENT_MIDI = 10;
constexpr uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
constexpr uint16_t CLAP_EVENT_MIDI2 = 12;

// A key pressed or released. Port, channel and key of a note on are never
// wildcards (-1); note_id -1 is a host that gives no note ids.
struct clap_event_note {
    clap_event_header header;
    int32_t note_id;
    int16_t port_index;  // the index among the plug-in's note input ports
    int16_t channel;     // 0 to 15
    int16_t key;         // 0 to 127, 60 middle C
    double velocity;     // 0 to 1
};

// Raw MIDI 1 bytes, for a note port that speaks MIDI and not CLAP's own notes.
struct clap_event_midi {
    clap_event_header header;
    uint16_t port_index;
    uint8_t data[3];
};

// Positions on the song's timelines, in fixed point: the value times the factor.
using clap_beattime = int64_t;  // quarter notes
using clap_sectime = int64_t;   // seconds
constexpr int64_t CLAP_BEATTIME_FACTOR = int64_t(1) << 31;
constexpr int64_t CLAP_SECTIME_FACTOR = int64_t(1) << 31;

// clap_event_transport::flags: which fields hold something, and the state
constexpr uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1u << 0;
constexpr uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
constexpr uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
constexpr uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
constexpr uint32_t CLAP_TRANSPORT_IS_PLAYING = 1u << 4;
constexpr uint32_t CLAP_TRANSPORT_IS_RECORDING = 1u << 5;
constexpr uint32_t CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6;
constexpr uint32_t CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7;

// Where the song is at the block's first frame (clap_process::transport), or
// a change within the block (as an event).
struct clap_event_transport {
    clap_event_header header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;      // quarter notes per minute
    double tempo_inc;  // per frame, until the next transport event
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;  // where the current bar began
    int32_t bar_number;       // the bar at song position 0 is bar 0
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// The events the host hands a process call, sorted by time. get answers null
// for an index past the end.
struct clap_input_events {
    void* ctx;  // the host's own
    uint32_t(CLAP_ABI* size)(const clap_input_events* list);
    const clap_event_header*(CLAP_ABI* get)(const clap_input_events* list, uint32_t index);
};

// Where a process call puts the events it sends; the host copies each one.
// try_push answers false when it could not take the event.
struct clap_output_events {
    void* ctx;  // the host's own
    bool(CLAP_ABI* try_push)(const clap_output_events* list, const clap_event_header* event);
};

// One audio port's channels for a block: data32 (or data64, for a port that
// asked for 64-bit samples) points to channel_count channel pointers.
struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;        // of the input, in frames
    uint64_t constant_mask;  // bit i: channel i holds one value throughout
};

// One process call: a buffer for every audio port, in the order of the
// audio-ports extension, inputs and outputs apart.
struct clap_process {
    int64_t steady_time;  // frames since some start, never going back; -1 unknown
    uint32_t frames_count;
    const clap_event_transport* transport;  // null: the host has no transport
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// ---------------------------------------------------------------------------
// Streams: a plug-in's state travels through them

// read answers the number of bytes read (fewer than asked is allowed), 0 at the
// end of the stream, -1 on an error.
struct clap_istream {
    void* ctx;  // the host's own
    int64_t(CLAP_ABI* read)(const clap_istream* stream, void* buffer, uint64_t size);
};

// write answers the number of bytes taken (fewer than offered is allowed), -1
// on an error.
struct clap_ostream {
    void* ctx;  // the host's own
    int64_t(CLAP_ABI* write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};

// ---------------------------------------------------------------------------
// Plug-in extensions a check reads (beside the ports above). The ids of state,
// latency and params are those of the host halves declared above.

// The plug-in's whole state, as a host saves it with a project. Each answers
// false when it failed.
struct clap_plugin_state {
    bool(CLAP_ABI* save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool(CLAP_ABI* load)(const clap_plugin* plugin, const clap_istream* stream);
};

// The plug-in's latency in frames, asked while it is active or being activated.
struct clap_plugin_latency {
    uint32_t(CLAP_ABI* get)(const clap_plugin* plugin);
};

constexpr const char CLAP_EXT_TAIL[] = "clap.tail";

// How long the output rings on after the input fell silent, in frames; from
// INT32_MAX on, for ever.
struct clap_plugin_tail {
    uint32_t(CLAP_ABI* get)(const clap_plugin* plugin);
};

// clap_param_info::flags (those a host's automation looks at)
constexpr uint32_t CLAP_PARAM_IS_STEPPED = 1u << 0;
constexpr uint32_t CLAP_PARAM_IS_READONLY = 1u << 3;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;

// One parameter as the plug-in describes it; values are in its own range.
struct clap_param_info {
    clap_id id;
    uint32_t flags;
    void* cookie;  // the plug-in's own, handed back with the parameter's events
    char name[CLAP_NAME_SIZE];
    char module[1024];  // where it sits in the plug-in's tree, "/"-separated
    double min_value;
    double max_value;
    double default_value;
};

// A parameter set to `value` at the event's frame; -1 in note_id, port_index,
// channel and key: for every note (the host's automation).
struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

// A host that renders offline tells a plug-in so (clap.render), before it
// activates it.
constexpr const char CLAP_EXT_RENDER[] = "clap.render";
using clap_plugin_render_mode = int32_t;
constexpr clap_plugin_render_mode CLAP_RENDER_REALTIME = 0;
constexpr clap_plugin_render_mode CLAP_RENDER_OFFLINE = 1;
struct clap_plugin_render {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin* plugin);
    bool(CLAP_ABI* set)(const clap_plugin* plugin, clap_plugin_render_mode mode);
};

// The table is declared whole so that a missing function is seen where the
// published layout has it.
struct clap_plugin_params {
    uint32_t(CLAP_ABI* count)(const clap_plugin* plugin);
    bool(CLAP_ABI* get_info)(const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool(CLAP_ABI* get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool(CLAP_ABI* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                                  uint32_t out_buffer_capacity);
    bool(CLAP_ABI* text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* param_value_text,
                                  double* out_value);
    void(CLAP_ABI* flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

constexpr const char CLAP_EXT_GUI[] = "clap.gui";
// The window system of an editor embedded in a Win32 window.
constexpr const char CLAP_WINDOW_API_WIN32[] = "win32";

// A window of the host's an editor is embedded in: the window system's name
// and its handle, of which Windows uses win32 (an HWND).
struct clap_window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;  // the published type: 32 bits on Windows
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// The editor, all on the main thread. A host embeds it so: is_api_supported,
// create (not floating), set_scale, get_size (the host sizes its window to
// it), set_parent with its window, show; and closes it with hide and destroy.
// Sizes are in pixels for the win32 api.
struct clap_plugin_gui {
    bool(CLAP_ABI* is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool(CLAP_ABI* get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    bool(CLAP_ABI* create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void(CLAP_ABI* destroy)(const clap_plugin* plugin);
    bool(CLAP_ABI* set_scale)(const clap_plugin* plugin, double scale);
    bool(CLAP_ABI* get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_ABI* can_resize)(const clap_plugin* plugin);
    bool(CLAP_ABI* get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool(CLAP_ABI* adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_ABI* set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool(CLAP_ABI* set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool(CLAP_ABI* set_transient)(const clap_plugin* plugin, const clap_window* window);
    void(CLAP_ABI* suggest_title)(const clap_plugin* plugin, const char* title);
    bool(CLAP_ABI* show)(const clap_plugin* plugin);
    bool(CLAP_ABI* hide)(const clap_plugin* plugin);
};

// The host side of the gui extension: the plug-in asks for a new size (the
// host sizes its window, and need not call set_size), to be shown or hidden,
// or says that its window closed (and, when destroyed, waits for destroy).
// All may come from any thread.
struct clap_host_gui {
    void(CLAP_ABI* resize_hints_changed)(const clap_host* host);
    bool(CLAP_ABI* request_resize)(const clap_host* host, uint32_t width, uint32_t height);
    bool(CLAP_ABI* request_show)(const clap_host* host);
    bool(CLAP_ABI* request_hide)(const clap_host* host);
    void(CLAP_ABI* closed)(const clap_host* host, bool was_destroyed);
};

// The host side of the tail extension: the plug-in's tail changed.
struct clap_host_tail {
    void(CLAP_ABI* changed)(const clap_host* host);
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
static_assert(sizeof(clap_event_header) == 16, "clap_event_header layout");
static_assert(offsetof(clap_event_header, space_id) == 8, "clap_event_header layout");
static_assert(offsetof(clap_event_header, flags) == 12, "clap_event_header layout");
// double and int64_t members sit on 8-byte boundaries on both architectures
// (the Windows x86 rule, unlike 32-bit Linux)
static_assert(offsetof(clap_event_note, note_id) == 16, "clap_event_note layout");
static_assert(offsetof(clap_event_note, port_index) == 20, "clap_event_note layout");
static_assert(offsetof(clap_event_note, key) == 24, "clap_event_note layout");
static_assert(offsetof(clap_event_note, velocity) == 32, "clap_event_note layout");
static_assert(sizeof(clap_event_note) == 40, "clap_event_note layout");
static_assert(offsetof(clap_event_midi, data) == 18, "clap_event_midi layout");
static_assert(sizeof(clap_event_midi) == 24, "clap_event_midi layout");
static_assert(offsetof(clap_event_transport, flags) == 16, "clap_event_transport layout");
static_assert(offsetof(clap_event_transport, song_pos_beats) == 24, "clap_event_transport layout");
static_assert(offsetof(clap_event_transport, tempo) == 40, "clap_event_transport layout");
static_assert(offsetof(clap_event_transport, bar_start) == 88, "clap_event_transport layout");
static_assert(offsetof(clap_event_transport, bar_number) == 96, "clap_event_transport layout");
static_assert(offsetof(clap_event_transport, tsig_num) == 100, "clap_event_transport layout");
static_assert(offsetof(clap_event_transport, tsig_denom) == 102, "clap_event_transport layout");
static_assert(sizeof(clap_event_transport) == 104, "clap_event_transport layout");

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
static_assert(offsetof(clap_audio_buffer, channel_count) == 8, "x86 clap_audio_buffer layout");
static_assert(offsetof(clap_audio_buffer, constant_mask) == 16, "x86 clap_audio_buffer layout");
static_assert(sizeof(clap_audio_buffer) == 24, "x86 clap_audio_buffer layout");
static_assert(offsetof(clap_process, frames_count) == 8, "x86 clap_process layout");
static_assert(offsetof(clap_process, transport) == 12, "x86 clap_process layout");
static_assert(offsetof(clap_process, audio_inputs_count) == 24, "x86 clap_process layout");
static_assert(offsetof(clap_process, in_events) == 32, "x86 clap_process layout");
static_assert(offsetof(clap_process, out_events) == 36, "x86 clap_process layout");
static_assert(sizeof(clap_process) == 40, "x86 clap_process layout");
static_assert(sizeof(clap_input_events) == 12, "x86 clap_input_events layout");
static_assert(sizeof(clap_output_events) == 8, "x86 clap_output_events layout");
static_assert(sizeof(clap_istream) == 8, "x86 clap_istream layout");
static_assert(sizeof(clap_ostream) == 8, "x86 clap_ostream layout");
static_assert(sizeof(clap_plugin_state) == 8, "x86 clap_plugin_state layout");
static_assert(sizeof(clap_plugin_latency) == 4, "x86 clap_plugin_latency layout");
static_assert(sizeof(clap_plugin_tail) == 4, "x86 clap_plugin_tail layout");
static_assert(sizeof(clap_plugin_params) == 24, "x86 clap_plugin_params layout");
static_assert(offsetof(clap_param_info, name) == 12, "x86 clap_param_info layout");
static_assert(offsetof(clap_param_info, min_value) == 1296, "x86 clap_param_info layout");
static_assert(sizeof(clap_param_info) == 1320, "x86 clap_param_info layout");
static_assert(offsetof(clap_event_param_value, cookie) == 20, "x86 clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, value) == 40, "x86 clap_event_param_value layout");
static_assert(sizeof(clap_event_param_value) == 48, "x86 clap_event_param_value layout");
static_assert(sizeof(clap_plugin_render) == 8, "x86 clap_plugin_render layout");
static_assert(offsetof(clap_plugin_gui, create) == 8, "x86 clap_plugin_gui layout");
static_assert(offsetof(clap_plugin_gui, set_parent) == 40, "x86 clap_plugin_gui layout");
static_assert(sizeof(clap_plugin_gui) == 60, "x86 clap_plugin_gui layout");
static_assert(sizeof(clap_host_gui) == 20, "x86 clap_host_gui layout");
static_assert(offsetof(clap_window, win32) == 4, "x86 clap_window layout");
static_assert(sizeof(clap_window) == 8, "x86 clap_window layout");
static_assert(sizeof(clap_host_tail) == 4, "x86 clap_host_tail layout");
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
static_assert(offsetof(clap_audio_buffer, channel_count) == 16, "x64 clap_audio_buffer layout");
static_assert(offsetof(clap_audio_buffer, constant_mask) == 24, "x64 clap_audio_buffer layout");
static_assert(sizeof(clap_audio_buffer) == 32, "x64 clap_audio_buffer layout");
static_assert(offsetof(clap_process, frames_count) == 8, "x64 clap_process layout");
static_assert(offsetof(clap_process, transport) == 16, "x64 clap_process layout");
static_assert(offsetof(clap_process, audio_inputs_count) == 40, "x64 clap_process layout");
static_assert(offsetof(clap_process, in_events) == 48, "x64 clap_process layout");
static_assert(offsetof(clap_process, out_events) == 56, "x64 clap_process layout");
static_assert(sizeof(clap_process) == 64, "x64 clap_process layout");
static_assert(sizeof(clap_input_events) == 24, "x64 clap_input_events layout");
static_assert(sizeof(clap_output_events) == 16, "x64 clap_output_events layout");
static_assert(sizeof(clap_istream) == 16, "x64 clap_istream layout");
static_assert(sizeof(clap_ostream) == 16, "x64 clap_ostream layout");
static_assert(sizeof(clap_plugin_state) == 16, "x64 clap_plugin_state layout");
static_assert(sizeof(clap_plugin_latency) == 8, "x64 clap_plugin_latency layout");
static_assert(sizeof(clap_plugin_tail) == 8, "x64 clap_plugin_tail layout");
static_assert(sizeof(clap_plugin_params) == 48, "x64 clap_plugin_params layout");
static_assert(offsetof(clap_param_info, name) == 16, "x64 clap_param_info layout");
static_assert(offsetof(clap_param_info, min_value) == 1296, "x64 clap_param_info layout");
static_assert(sizeof(clap_param_info) == 1320, "x64 clap_param_info layout");
static_assert(offsetof(clap_event_param_value, cookie) == 24, "x64 clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, value) == 48, "x64 clap_event_param_value layout");
static_assert(sizeof(clap_event_param_value) == 56, "x64 clap_event_param_value layout");
static_assert(sizeof(clap_plugin_render) == 16, "x64 clap_plugin_render layout");
static_assert(offsetof(clap_plugin_gui, create) == 16, "x64 clap_plugin_gui layout");
static_assert(offsetof(clap_plugin_gui, set_parent) == 80, "x64 clap_plugin_gui layout");
static_assert(sizeof(clap_plugin_gui) == 120, "x64 clap_plugin_gui layout");
static_assert(sizeof(clap_host_gui) == 40, "x64 clap_host_gui layout");
static_assert(offsetof(clap_window, win32) == 8, "x64 clap_window layout");
static_assert(sizeof(clap_window) == 16, "x64 clap_window layout");
static_assert(sizeof(clap_host_tail) == 8, "x64 clap_host_tail layout");
#endif
