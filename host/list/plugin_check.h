#pragma once
// What a check of one plug-in found, as the plug-in list keeps it beside the
// entry's scan: the server made instances of the plug-in and ran it as a host
// would (toolkit/pipe_protocol.h: the check's stages and report). The check
// carries its own failure: whatever became of it, the entry's scan status
// stays what the scan said.
//
//   "check": {"status": "passed" | "failed" | "crashed" | "timeout" | "error",
//             "stage": "setup" | "process" | "automation" | "restart" | "precision" |
//                      "offline" | "instances" | "state" | "facts" | "editor",
//             "problems": ["<a problem in words>", ...],
//             "warnings": ["<something a host may want to know, nothing lost>", ...],
//             "sampleRates": [48000, 96000, 44100], "latency": 0, "tail": 0,
//             "parameters": 12, "editor": true, "stateRoundTrip": true | false | null,
//             "nonFinite": false, "peakDb": -11.5 | null, "realtimeFactor": 0.004,
//             "precision64": true | false | null, "parametersAutomated": 12,
//             "realtime": {"allocations": 12, "waits": 0, "sleeps": 0, "files": 0,
//                          "first": ["allocation: HeapAlloc from synth.dll+0x1A2B in process, block 3 (...)"]}
//                         | null (not watched),
//             "editorGpu": true | false | null (no picture tried),
//             "seconds": 2.31,
//             "picture": "<PNG file of the editor>", "editorSize": [640, 480]
//                        (only when the editor was pictured: the file lies beside the list),
//             "dump", "crash" (a crashed check), "hang", "windows" (a hung one):
//             as an entry's own (servers/failure_details.h)}
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace heliodrum {

struct SPluginEntry;

enum class ECheckStatus {
    kPassed,   // no problem at all
    kFailed,   // problems, without a crash or hang
    kCrashed,  // the server ended during the check
    kTimeout,  // no answer within the check's time: the server was ended
    kError,    // the check could not be run (its reason is the first problem)
};

// Every check status, in the order summaries list them.
constexpr ECheckStatus kAllCheckStatuses[] = {ECheckStatus::kPassed, ECheckStatus::kFailed, ECheckStatus::kCrashed,
                                              ECheckStatus::kTimeout, ECheckStatus::kError};

const char* CheckStatusName(ECheckStatus status);
bool CheckStatusFromName(const std::string& name, ECheckStatus& status);

// The stages of a check, in the order they run (pipe_protocol::kStage...).
bool IsCheckStage(const std::string& stage);

// What the plug-in's module did on the check's audio thread inside process
// calls that a real-time thread must not do: a warning, never a failure.
struct SRealtimeUse {
    bool watched = false;  // false: nothing is known
    int64_t allocations = 0;
    int64_t waits = 0;
    int64_t sleeps = 0;
    int64_t files = 0;  // file and registry calls
    std::vector<std::string> first;  // the first call of each kind, in words
};

struct SPluginCheck {
    ECheckStatus status = ECheckStatus::kError;
    std::string stage = "setup";  // where the first problem was found, else the last stage run
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
    std::vector<int64_t> sampleRates;  // the rates the plug-in processed at
    int64_t latency = 0;               // samples
    int64_t tail = 0;                  // samples; -1: the plug-in rings on for ever
    int64_t parameters = 0;
    bool editor = false;
    // The PNG picture of the editor, as it showed in a window of its own;
    // empty when none was taken. Its size in pixels beside it.
    std::string picture;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    // The state saved, loaded into a fresh instance and saved again came back
    // the same; unknown when the check never compared it.
    bool stateCompared = false;
    bool stateRoundTrip = false;
    bool nonFinite = false;
    bool silent = true;  // no peak to speak of: the output was all zeros
    double peakDb = 0;
    double realtimeFactor = 0;  // seconds of processing per second of audio at 48 kHz / 512
    int precision64 = -1;       // whether it offers 64-bit samples; -1: never asked
    int64_t parametersAutomated = 0;
    SRealtimeUse realtime;
    // The editor showed one colour only while an OpenGL or Direct3D library
    // was loaded: it draws with the GPU, which gives no picture under Wine, so
    // none was kept. -1: no picture was tried.
    int editorGpu = -1;
    double seconds = 0;         // the check's own time, from its request to its end
    std::string dump;           // a crashed check's dump
    nlohmann::json crash;       // null when there is nothing to say
    nlohmann::json windows;
    nlohmann::json hang;
    // Made by this scan, not kept from an earlier one; not kept in the list.
    bool madeThisScan = false;
};

// "not real-time safe: allocates and sleeps on the audio thread", or empty
// when the check saw nothing of the kind (or could not watch).
std::string RealtimeWarning(const SPluginCheck& check);

nlohmann::json CheckToJson(const SPluginCheck& check);
// False when `json` is not a check as the list keeps it.
bool CheckFromJson(const nlohmann::json& json, SPluginCheck& check);

// Whether a check kept from an earlier scan lacks the editor picture a scan
// that pictures editors would take: the plug-in has an editor, its check got
// as far as opening it, and no picture is there (checked without pictures or
// without a display, or the picture deleted since). An editor that would not
// open, crashed or hung is not asked again, nor one that draws with the GPU.
bool OwesPicture(const SPluginCheck& check);

// Whether an entry is one plug-in a server can check: its scan is ok and it
// is a VST 2 module that is no shell, a VST 2 shell's sub-plug-in, a VST3
// audio class or a CLAP plug-in.
bool IsCheckable(const SPluginEntry& entry);

}  // namespace heliodrum
