#pragma once
// The VST 2.4 plug-in interface as far as the scan server (and its test
// plug-ins) rely on it: the AEffect block a plug-in hands back, the callback
// and dispatcher shape, and the opcodes and constants used. Declared here from
// the published binary interface; no SDK header is involved.
#include <cstddef>
#include <cstdint>

// Entry point, dispatcher and host callback all use the C calling convention
// (the caller pops the arguments); on x64 there is only one convention.
#if defined(_MSC_VER) || defined(__MINGW32__)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Pointer-sized integer of the interface: the value argument and every answer.
using VstIntPtr = intptr_t;

struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                      VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              int32_t sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    int32_t sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, int32_t index);

// What "VSTPluginMain" and "main" are.
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

// Natural alignment gives the layout plug-ins are built with on both
// architectures: 32-bit fields stay 32 bits wide, pointers and the two reserved
// words follow the pointer size.
struct AEffect {
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

#if defined(_M_IX86) || defined(__i386__)
static_assert(offsetof(AEffect, magic) == 0, "x86 AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 4, "x86 AEffect layout");
static_assert(offsetof(AEffect, numInputs) == 28, "x86 AEffect layout");
static_assert(offsetof(AEffect, numOutputs) == 32, "x86 AEffect layout");
static_assert(offsetof(AEffect, flags) == 36, "x86 AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 72, "x86 AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 84, "x86 AEffect layout");
static_assert(sizeof(AEffect) == 144, "x86 AEffect layout");
#elif defined(_M_X64) || defined(__x86_64__)
static_assert(offsetof(AEffect, magic) == 0, "x64 AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 8, "x64 AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "x64 AEffect layout");
static_assert(offsetof(AEffect, numInputs) == 48, "x64 AEffect layout");
static_assert(offsetof(AEffect, numOutputs) == 52, "x64 AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "x64 AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 64, "x64 AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "x64 AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "x64 AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "x64 AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "x64 AEffect layout");
static_assert(offsetof(AEffect, future) == 136, "x64 AEffect layout");
static_assert(sizeof(AEffect) == 192, "x64 AEffect layout");
#endif

// 'VstP' as a multi-character constant.
constexpr int32_t kEffectMagic = 0x56737450;

// AEffect::flags bits
constexpr int32_t effFlagsHasEditor = 1 << 0;
constexpr int32_t effFlagsCanReplacing = 1 << 4;
constexpr int32_t effFlagsProgramChunks = 1 << 5;
constexpr int32_t effFlagsIsSynth = 1 << 8;
constexpr int32_t effFlagsCanDoubleReplacing = 1 << 12;

// Dispatcher opcodes the server sends.
constexpr int32_t effOpen = 0;
constexpr int32_t effClose = 1;
constexpr int32_t effGetParamDisplay = 7;  // `index` the parameter; `ptr` receives its value as text
constexpr int32_t effGetParamName = 8;     // `index` the parameter; `ptr` receives its name
constexpr int32_t effSetSampleRate = 10;  // the rate in `opt`
constexpr int32_t effSetBlockSize = 11;   // the largest block in `value`
constexpr int32_t effMainsChanged = 12;   // `value` 1 resumes, 0 suspends
constexpr int32_t effGetChunk = 23;       // index 0: the whole bank; `ptr` receives the data's address
constexpr int32_t effSetChunk = 24;       // `value` the size, `ptr` the data
constexpr int32_t effProcessEvents = 25;  // `ptr` a VstEvents
constexpr int32_t effGetProgramNameIndexed = 29;  // `index` the program; `ptr` receives its name; 1: answered
constexpr int32_t effGetTailSize = 52;    // 0: not known, 1: no tail
constexpr int32_t effEditGetRect = 13;    // `ptr` receives the address of the editor's ERect
constexpr int32_t effEditOpen = 14;       // `ptr` the parent window (HWND)
constexpr int32_t effEditClose = 15;
constexpr int32_t effEditIdle = 19;       // sent while the editor is open, for plug-ins that draw on it
constexpr int32_t effStartProcess = 71;
constexpr int32_t effStopProcess = 72;
constexpr int32_t effSetProcessPrecision = 77;  // `value` 0: 32-bit samples
constexpr int32_t effGetPlugCategory = 35;
constexpr int32_t effGetEffectName = 45;
constexpr int32_t effGetVendorString = 47;
constexpr int32_t effGetProductString = 48;
constexpr int32_t effGetVendorVersion = 49;
constexpr int32_t effCanDo = 51;
constexpr int32_t effShellGetNextPlugin = 70;

// The editor's rectangle, in pixels, as effEditGetRect hands it.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8, "ERect layout");

// Host-callback opcodes the host answers other than with 0.
constexpr int32_t audioMasterAutomate = 0;
constexpr int32_t audioMasterVersion = 1;
constexpr int32_t audioMasterCurrentId = 2;
constexpr int32_t audioMasterWantMidi = 6;
constexpr int32_t audioMasterGetTime = 7;
constexpr int32_t audioMasterNeedIdle = 14;
constexpr int32_t audioMasterSizeWindow = 15;  // `index` the width, `value` the height the editor asks for
constexpr int32_t audioMasterGetSampleRate = 16;
constexpr int32_t audioMasterGetBlockSize = 17;
constexpr int32_t audioMasterGetCurrentProcessLevel = 23;
constexpr int32_t audioMasterGetVendorString = 32;
constexpr int32_t audioMasterGetProductString = 33;
constexpr int32_t audioMasterGetVendorVersion = 34;
constexpr int32_t audioMasterCanDo = 37;
constexpr int32_t audioMasterGetLanguage = 38;

constexpr int32_t kVstProcessLevelUser = 1;
constexpr int32_t kVstProcessLevelRealtime = 2;
constexpr int32_t kVstProcessLevelOffline = 4;

constexpr int32_t kVstProcessPrecision32 = 0;
constexpr int32_t kVstProcessPrecision64 = 1;

// A MIDI event for effProcessEvents (type 1, 32 bytes on both architectures).
struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;  // the frame within the block
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
constexpr int32_t kVstMidiType = 1;

// The events of one block: a count, a reserved word and as many event
// pointers as the count says (declared with two, as the interface does).
struct VstEvents {
    int32_t numEvents;
    VstIntPtr reserved;
    VstMidiEvent* events[2];
};

// What audioMasterGetTime answers: the transport at the block's first frame.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
constexpr int32_t kVstTransportChanged = 1;
constexpr int32_t kVstTransportPlaying = 1 << 1;
constexpr int32_t kVstPpqPosValid = 1 << 9;
constexpr int32_t kVstTempoValid = 1 << 10;
constexpr int32_t kVstBarsValid = 1 << 11;
constexpr int32_t kVstTimeSigValid = 1 << 13;
// The effGetPlugCategory answers the server tells apart (kPlugCategUnknown,
// kPlugCategEffect, kPlugCategSynth, kPlugCategShell) are declared with the
// record, probe/vst2/plugin_info.h, which the server reports.
