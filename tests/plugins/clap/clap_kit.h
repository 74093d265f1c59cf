#pragma once
// The common part of every CLAP test plug-in: the entry's three functions, the
// plug-in factory, plug-in instances and their audio-ports and note-ports
// extensions, all answering from a description. Each module's own source says
// what sets it apart in DescribeTestClapModule; clap_entry.cpp, built into
// every module, exports the entry with the module's interface version.
#include <cstdint>

#include "probe/clap/clap_interface.h"
#include "tests/plugins/test_editor_look.h"

constexpr uint32_t kTestClapMaxPlugins = 24;
constexpr uint32_t kTestClapMaxPorts = 4;
// Parameters: ids from 100 on, the first named "Drive", the others "Param 2",
// "Param 3", ...; each from 0 to 1, default 0.5, automatable. The values of
// the first kTestClapMaxParams are kept; the rest always read 0.5.
constexpr uint32_t kTestClapMaxParams = 8;
constexpr uint32_t kTestClapFirstParamId = 100;

struct STestClapAudioPort {
    clap_id id;
    const char* name;
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    clap_id inPlacePair;
};

struct STestClapNotePort {
    clap_id id;
    const char* name;
    uint32_t supportedDialects;
    uint32_t preferredDialect;
};

// The ports of one direction, answered in this order.
template <typename TPort>
struct STestClapPorts {
    TPort ports[kTestClapMaxPorts] = {};
    uint32_t count = 0;

    void Add(const TPort& port) {
        if (count < kTestClapMaxPorts) ports[count++] = port;
    }
};

enum class ETestClapExtensionsFrom { kCreate, kInit, kNever };

// The one fault of a plug-in that otherwise plays as `plays` says, for checks.
enum class ETestClapFault {
    kNone,
    kNonFiniteOutput,     // a NaN at the start of every output block
    kAbsurdPeak,          // 2000 (+66 dBFS) at the start of every output block
    kWritesPastBuffers,   // writes on past the end of its first output channel
    kSaveFails,           // save writes nothing and answers false
    kSaveGigabytes,       // save writes 1 MiB 4096 times, whatever write answers
    kLoadFaults,          // load writes through a null pointer
    kParamsWithoutCount,  // its params extension has no count function
    kCallsHostAfterDestroy,  // a thread of its own calls the host until deinit
    kGuiCrashes,          // gui set_parent writes through a null pointer
    kGuiCreateRefuses,    // gui create answers false (is_api_supported says yes to win32)
    kNanAtMaximum,        // a NaN in every block while "Drive" is at its maximum
    kNanOffline,          // a NaN in every block while it renders offline (clap.render)
    // parameters that a host's automation must cope with:
    kSenselessRange,        // "Drive" goes from 1 down to 0
    kCountChangesWhenActive,  // one parameter more while active than before
    kOneInstanceOnly,       // create_plugin answers null while an instance of it lives
    kEmptyState,            // save writes nothing; load of nothing answers false
    kRescansOnAudioThread,  // process calls the host's params.rescan (main thread only) and request_restart (any thread)
};

// What the kit's editor paints: a green field, a light band, a purple square.
constexpr STestEditorLook kTestClapEditorColours{0x20A040, 0xF0F0F0, 0x8030C0, 200, 100};

// No features at all: just the terminating null.
extern const char* const kTestClapNoFeatures[];

struct STestClapPlugin {
    // the descriptor; the interface version is the entry's
    const char* id = "";
    const char* name = "";
    const char* vendor = "Heliodrum Test Plug-ins";
    const char* url = "https://example.com/heliodrum/test-plugins";
    const char* manualUrl = "https://example.com/heliodrum/test-plugins/manual";
    const char* supportUrl = "https://example.com/heliodrum/test-plugins/support";
    const char* version = "1.0.0";
    const char* description = "";
    const char* const* features = kTestClapNoFeatures;

    // Whether get_extension answers "clap.audio-ports" / "clap.note-ports";
    // an offered extension may still have no ports in one direction or both.
    bool offersAudioPorts = false;
    STestClapPorts<STestClapAudioPort> audioInputs;
    STestClapPorts<STestClapAudioPort> audioOutputs;
    bool offersNotePorts = false;
    STestClapPorts<STestClapNotePort> noteInputs;
    STestClapPorts<STestClapNotePort> noteOutputs;

    // create_plugin answers null for this plug-in's id.
    bool notCreated = false;
    // When the instance's get_extension is there: from create_plugin on (as
    // most plug-ins do), only once its init has run, or never.
    ETestClapExtensionsFrom extensionsFrom = ETestClapExtensionsFrom::kCreate;
    // Whether its instances' destroy is written to the event file
    // (clap_test_events.h).
    bool recordsDestroy = false;
    // Runs as the instance's init instead of the common one (which asks the
    // host for thread-check and log and logs one line); its answer is init's.
    bool (*onInit)(const clap_host* host, const clap_plugin_descriptor* descriptor) = nullptr;

    // For checks (clap_kit_check.cpp): activate and start_processing answer
    // true and process plays: every output channel gets a quarter of the
    // inputs' average plus a sine for the held note. Every call checks what
    // the host hands it and the thread it comes on; a host that gets anything
    // wrong is told in the host's log (CLAP_LOG_HOST_MISBEHAVING) and the
    // call fails. Without `plays` the plug-in refuses to be activated.
    bool plays = false;
    // Extensions offered beside the ports, each when set.
    bool offersLatency = false;
    uint32_t latency = 0;
    bool offersTail = false;
    uint32_t tail = 0;
    bool offersParams = false;
    uint32_t params = 0;
    bool offersState = false;
    // "clap.gui", embedded in a win32 window only: a child window of 256 x
    // 160 pixels that asks the host for 320 x 200 when first shown and
    // paints a green field with a white band and a violet square
    // (kTestClapEditorColours).
    bool offersGui = false;
    // Its editor asks for the larger size from a thread of its own, which
    // show waits for, as editors with a drawing thread do.
    bool guiResizesFromAThread = false;
    ETestClapFault fault = ETestClapFault::kNone;
};

struct STestClapModule {
    // What the entry's init answers.
    bool initSucceeds = true;
    // Whether get_factory answers "clap.plugin-factory" (while initialised).
    bool offersFactory = true;
    STestClapPlugin plugins[kTestClapMaxPlugins];
    uint32_t pluginCount = 0;
    // Runs first thing inside create_plugin, with the id asked for.
    void (*onCreate)(const char* pluginId) = nullptr;
    // What get_factory answers (while initialised) for any id but the
    // plug-in factory's; null: nothing.
    const void* (*otherFactory)(const char* factoryId) = nullptr;

    // Adds a plug-in to the factory's list (no more than kTestClapMaxPlugins).
    STestClapPlugin& AddPlugin(const char* pluginId, const char* pluginName);
};

// The ports of a plain stereo effect: audio-ports offered, one main stereo
// input (id 10, "Main In") and one main stereo output (id 20, "Main Out"),
// both 64-bit capable and each the other's in-place pair.
void GiveStereoEffectPorts(STestClapPlugin& plugin);

// Defined by each module's source; called by the entry's first init, on a
// description in its default state.
void DescribeTestClapModule(STestClapModule& module);

// A plug-in that plays with all the trimmings: stereo effect ports plus a
// mono side-chain input (id 11, "Side-chain"), a note input (id 0, "Notes",
// CLAP | MIDI, preferring CLAP), latency 64, tail 4800, 3 parameters, a state
// that round-trips and an editor.
void GiveCheckTrimmings(STestClapPlugin& plugin);

// A real access violation: a write through a null pointer the compiler cannot see.
void TestClapWriteThroughNull();

// The path the entry's init was given, UTF-8; empty before it.
const char* TestClapModulePath();

// The entry's functions, for clap_entry.cpp.
bool CLAP_ABI TestClapInit(const char* pluginPath);
void CLAP_ABI TestClapDeinit();
const void* CLAP_ABI TestClapGetFactory(const char* factoryId);

// Defined in clap_entry.cpp; the kit gives its version to every descriptor.
extern "C" const clap_plugin_entry clap_entry;
