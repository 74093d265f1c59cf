#pragma once
// The common part of every VST 3 test plug-in: the module exports, one factory
// and one component implementation that answer from a description, and the
// counters. Each plug-in's own source describes what sets it apart in
// DescribeVst3TestPlugin.
#include <cstdint>

#include "probe/vst3/vst3_interface.h"
#include "tests/plugins/test_editor_look.h"
#include "tests/plugins/vst3/vst3_test_counters.h"

struct STestVst3Bus {
    vst3::MediaType mediaType;
    vst3::BusDirection direction;
    int32_t channelCount;
    const char16_t* name;
    vst3::BusType busType;
    uint32_t flags;
};

// One fault of a hostile plug-in of the check, in its audio class.
enum class ETestVst3Fault : int32_t {
    kNone = 0,
    kNonFiniteOutput = 1,   // a NaN in the first sample of every output block
    kAbsurdPeak = 2,        // its output 80 dB louder than it should be
    kNegativeLatency = 3,   // getLatencySamples: -64 as a 32-bit number (0xFFFFFFC0)
    kEnormousLatency = 4,   // getLatencySamples: 100000000 frames (over half an hour)
    kWritesPastBuffers = 5,  // process writes 64 Ki samples on past the end of its first output
    kEmptyState = 6,        // getState writes nothing (and says all is well); setState wants its bytes
    kHugeState = 7,         // getState claims 3 GiB and writes 1 MiB at a time until a write fails
    kSetStateFaults = 8,    // setState writes through a null pointer
    kCallsHostAfterTerminate = 9,  // a thread per component calls the host every 2 ms once it is terminated
    // of its controller's editor view:
    kEditorCrashes = 10,      // attached writes through a null pointer
    kEditorRefusesHwnd = 11,  // isPlatformTypeSupported("HWND") answers kResultFalse
    // of its processing as a host runs it:
    kNanAtMaximum = 12,  // a NaN in every block after parameter 0 was set to 1 (its maximum)
    kNanOffline = 13,    // a NaN in every block processed in kOffline mode
    kRefuses64BitSetup = 14,  // canProcessSampleSize(kSample64) says yes, setupProcessing refuses it
};

// What an audio class does once a host runs it: a component that is also an
// audio processor and a connection point, with a state. It passes its main
// input and half of its aux input (a side chain) on to its main output, at its
// gain; with `gatedByNotes` only while a note is held (silence otherwise). It
// is strict about the host: a process call that breaks the rules (not active
// or not processing, buses or channels that do not match, a missing buffer or
// context, too many frames, a note on an inactive or missing event bus) gets
// kInvalidArgument and counts in `hostFaults`. Its state: a header, its
// gain, the last note it heard and the blocks it processed.
struct STestVst3Audio {
    uint32_t latency = 0;
    uint32_t tail = 0;
    bool gatedByNotes = false;
    // Sent to the controller, in a message made by the host, once the two
    // are connected.
    int32_t parameters = 0;
    ETestVst3Fault fault = ETestVst3Fault::kNone;
};

// The edit controller class of such a component (its category "Component
// Controller Class"): it learns its parameters from the component's message,
// mirrors the component's settings from setComponentState and keeps them in
// a state of its own; createView("editor") makes a view when `editor`: a
// child window of 256 x 160 pixels that, once attached, asks its frame for
// 320 x 200 and paints a blue field with an amber band and a red square
// (kTestVst3EditorColours). The view is strict about its host: attached
// without isPlatformTypeSupported("HWND") and setFrame before it, with
// another platform or no window, or twice; removed without attached; a
// resize it asked for that the frame refused or never told it through
// onSize; and a view released while attached: each counts in `hostFaults`
// and the call answers kResultFalse.
struct STestVst3Controller {
    bool editor = true;
    ETestVst3Fault fault = ETestVst3Fault::kNone;
    // Offered as the controller's IUnitInfo when set: one unit using one
    // program list.
    const struct STestVst3ProgramList* programList = nullptr;
};

// A program list as IUnitInfo describes it.
struct STestVst3ProgramList {
    int32_t id = 0;
    const char16_t* name = u"";
    const char16_t* unitName = u"";
    const char16_t* const* programs = nullptr;
    int32_t programCount = 0;
};

// What the kit's editor paints: a blue field, an amber band, a red square.
constexpr STestEditorLook kTestVst3EditorColours{0x2060B0, 0xF0B020, 0xC02030, 40, 80};

struct STestVst3Class {
    vst3::STuid cid{};
    const char* category = vst3::kVstAudioEffectClass;
    // For PClassInfo and PClassInfo2; the unicode record widens it unless
    // unicodeName is given.
    const char* name = "";
    const char16_t* unicodeName = nullptr;
    const char* vendor = "Heliodrum Test Plug-ins";
    const char* version = "1.0.0";
    const char* sdkVersion = "VST 3.7.9";
    const char* subCategories = "Fx";
    uint32_t classFlags = 0;
    int32_t cardinality = vst3::PClassInfo::kManyInstances;
    // getClassInfo and getClassInfo2 answer kResultFalse (and an all-zero
    // record) for it; only getClassInfoUnicode describes it.
    bool unicodeOnly = false;
    // createInstance answers kNoInterface and stores null.
    bool createFails = false;
    const STestVst3Bus* buses = nullptr;
    int32_t busCount = 0;
    // The answer of getControllerClassId; null: kResultFalse.
    const vst3::STuid* controller = nullptr;
    // An audio class that processes (null: a plain IComponent, no processor,
    // no state).
    const STestVst3Audio* audio = nullptr;
    // A controller class with parameters and an editor (null: a plain
    // IPluginBase).
    const STestVst3Controller* editController = nullptr;
    // A class of category vst3::kPluginCompatibilityClass writes this text
    // from getCompatibilityJSON; one of vst3::kAraMainFactoryClass hands out
    // this record from getFactory.
    const char* compatibilityJson = nullptr;
    const void* araFactory = nullptr;
};

struct STestVst3Plugin {
    const char* vendor = "Heliodrum Test Plug-ins";
    const char* url = "https://heliodrum.example/test-plugins";
    const char* email = "mailto:test-plugins@heliodrum.example";
    int32_t factoryFlags = vst3::PFactoryInfo::kUnicode;
    // The richest factory interface queryInterface admits to: 1, 2 or 3.
    int32_t factoryLevel = 3;
    const STestVst3Class* classes = nullptr;
    int32_t classCount = 0;
    // What InitDll answers.
    bool initDllResult = true;
    // The class records are reached through a table that only InitDll sets up,
    // so reading one without InitDll faults.
    bool classesNeedInitDll = false;
    // Each component starts a thread in initialize that, once terminate came
    // (or the component went away without it), waits lateHostDelayMs and calls
    // the host context's IHostApplication::getName through a reference of its
    // own: lateHostCalls times (-1: for as long as the process lives),
    // lateHostIntervalMs apart.
    bool lateHostThread = false;
    int32_t lateHostDelayMs = 200;
    int32_t lateHostCalls = 1;
    int32_t lateHostIntervalMs = 0;
    // Runs inside GetPluginFactory; what it returns is what GetPluginFactory
    // returns (the factory comes with the caller's reference already added).
    vst3::IPluginFactory* (*onGetPluginFactory)(vst3::IPluginFactory* factory) = nullptr;
    // Runs at the start of every component's initialize.
    void (*onInitialize)() = nullptr;
};

// Defined by each plug-in's source; called once, at the module's first export
// call, on a description in its default state.
void DescribeVst3TestPlugin(STestVst3Plugin& plugin);

// A real access violation: a write through a null pointer the compiler cannot see.
void WriteThroughNullVst3();
