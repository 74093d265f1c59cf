#pragma once
// What one check found, as far as it got: the stage it reached, the problems
// in words, and the facts a host shows. The check course fills it, the
// server's check report sends it.
#include <cstdint>

#include "toolkit/owned_vector.h"
#include "toolkit/shared_text.h"

enum class ECheckStage {
    kSetup,
    kProcess,
    kAutomation,
    kRestart,
    kPrecision,
    kOffline,
    kInstances,
    kState,
    kFacts,
    kEditor
};

// The stage's name as the protocol spells it (pipe_protocol::kStage...).
const char* CheckStageName(ECheckStage stage);

enum class ERoundTrip { kNotCompared, kEqual, kDifferent };

using CCheckTextList = CVector<CWideString*, SOwnedPtr, CWideString*>;

// A sample rate the plug-in processed at, with how many it may hold.
constexpr int32_t kCheckedRatesMax = 3;

// What a real-time thread must not do, as the audio thread saw the plug-in
// do it inside its process calls.
enum class ERealtimeKind { kAllocation, kWait, kSleep, kFile };
constexpr int32_t kRealtimeKinds = 4;

struct SRealtimeFact {
    bool watched = false;  // false: the calls could not be watched (no fact)
    int64_t counts[kRealtimeKinds] = {};
    // The first call of each kind seen, in words ("allocation: HeapAlloc
    // from synth.dll+0x1A2B in process, block 3"); absent while none.
    CWideString first[kRealtimeKinds];
};

struct CCheckRecord {
    CWideString error;  // absent while the check could be run
    ECheckStage stage = ECheckStage::kSetup;
    bool stageFailed = false;  // `stage` is where the first problem was found
    CCheckTextList problems;
    // What a host would want to know but that loses nothing (a state that
    // settles after one load, real-time calls): the status stays passed.
    CCheckTextList warnings;
    int32_t sampleRates[kCheckedRatesMax] = {};
    int32_t sampleRateCount = 0;
    int64_t latency = 0;
    int64_t tail = 0;  // -1: the plug-in rings on for ever
    int64_t parameters = 0;
    bool editor = false;
    // The PNG file the editor's picture was saved to; absent when none was
    // asked for or none could be taken.
    CWideString picture;
    int32_t editorWidth = 0;  // the size the editor was shown at, in pixels
    int32_t editorHeight = 0;
    ERoundTrip stateRoundTrip = ERoundTrip::kNotCompared;
    bool nonFinite = false;
    bool silent = true;    // no output sample but zeros: no peak to speak of
    double peakDb = 0;     // of the loudest output sample, when not silent
    double realtimeFactor = 0;
    // -1: never asked (the check did not get that far)
    int32_t precision64 = -1;
    // Its editor draws with the GPU (1: one colour while OpenGL or Direct3D
    // was loaded) or was pictured (0); -1: no picture was tried.
    int32_t editorGpu = -1;
    // Parameters the automation stage moved, of how many the plug-in has.
    int64_t parametersAutomated = 0;
    SRealtimeFact realtime;
    // Calls into our host after the last instance was destroyed: a thread of
    // the plug-in still runs in its module, which must then stay loaded (a
    // thread that returns into a freed module crashes the server).
    int32_t callsAfterLastInstance = 0;

    // Adds a problem found in the current stage; the first one fixes `stage`.
    // Safe from the audio thread while the main thread only waits for it.
    void AddProblem(const CWideString& text);
    void AddWarning(const CWideString& text);
};
