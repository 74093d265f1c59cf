#pragma once
// What one check found, as far as it got: the stage it reached, the problems
// in words, and the facts a host shows. The check course fills it, the
// server's check report sends it.
#include <cstdint>

#include "toolkit/owned_vector.h"
#include "toolkit/shared_text.h"

enum class ECheckStage { kSetup, kProcess, kRestart, kState, kFacts, kEditor };

// The stage's name as the protocol spells it (pipe_protocol::kStage...).
const char* CheckStageName(ECheckStage stage);

enum class ERoundTrip { kNotCompared, kEqual, kDifferent };

using CCheckTextList = CVector<CWideString*, SOwnedPtr, CWideString*>;

// A sample rate the plug-in processed at, with how many it may hold.
constexpr int32_t kCheckedRatesMax = 3;

struct CCheckRecord {
    CWideString error;  // absent while the check could be run
    ECheckStage stage = ECheckStage::kSetup;
    bool stageFailed = false;  // `stage` is where the first problem was found
    CCheckTextList problems;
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
    // Calls into our host after the last instance was destroyed: a thread of
    // the plug-in still runs in its module, which must then stay loaded (a
    // thread that returns into a freed module crashes the server).
    int32_t callsAfterLastInstance = 0;

    // Adds a problem found in the current stage; the first one fixes `stage`.
    void AddProblem(const CWideString& text);
};
