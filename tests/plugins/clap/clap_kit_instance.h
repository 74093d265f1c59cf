#pragma once
// Inside the kit: one plug-in instance, shared by the part that describes and
// scans (clap_kit.cpp) and the part that plays for checks (clap_kit_check.cpp).
#include <cstdint>

#include "tests/plugins/clap/clap_kit.h"

// What an instance that plays keeps between calls.
struct STestClapPlayState {
    bool active = false;
    bool processing = false;
    double sampleRate = 0;
    uint32_t maxFrames = 0;
    int64_t nextSteadyTime = -1;  // -1: no block yet since start_processing
    int32_t heldKey = -1;
    double velocity = 0;
    double phase = 0;  // of the held note's sine, in cycles
    // Set by init, different for every instance: the state carries it, so a
    // state that did not arrive shows in the next save.
    uint64_t seed = 0;
    // Each activation asks the host for on_main_thread, which must come
    // before the deactivation, as it does in any host that runs its main
    // thread's work.
    bool callbackAsked = false;
    bool callbackCame = false;
    // The parameters' values, as the host's events set them.
    double values[kTestClapMaxParams] = {};
    // clap.render set it to offline.
    bool offline = false;
};

// What an instance's editor keeps, from gui create to destroy.
struct STestClapGuiState {
    bool created = false;
    void* window = nullptr;  // the HWND of its child window, from set_parent on
    bool shown = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct STestClapInstance {
    clap_plugin plugin;
    const clap_host* host;
    const STestClapPlugin* description;
    STestClapPlayState play;
    STestClapGuiState gui;
};

inline STestClapInstance& TestClapInstanceOf(const clap_plugin* plugin) {
    return *static_cast<STestClapInstance*>(plugin->plugin_data);
}

// The check part: fills in the functions of an instance that a host calls
// from activation on, answers the extensions of `id` it offers (null for the
// rest), runs at each instance's init and at the module's deinit.
void GiveTestClapPlayFunctions(clap_plugin& plugin);
const void* TestClapCheckExtension(const STestClapInstance& instance, const char* id);
void StartTestClapInstance(STestClapInstance& instance);
// Runs in the instance's destroy, before it is freed.
void EndTestClapInstance(STestClapInstance& instance);
void StopTestClapThreads();
