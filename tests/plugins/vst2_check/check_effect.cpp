// A VST 2 effect that a host can really run, one instance per entry-point
// call: it mixes its input (scaled by its first parameter) with a tone while a
// MIDI note is held, in 32-bit or 64-bit samples, reports a latency once it
// processes, a tail, three parameters ("Gain", "Tone", "Mix") kept as a
// chunk, and an editor (check_effect_editor.h). Built
// once well-behaved and once per fault a check must name or survive
// (CHECK_EFFECT_FAULT, check_effect_faults.h).
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "probe/vst2/vst_interface.h"

#include "tests/plugins/vst2_check/check_effect_faults.h"
#include "tests/plugins/vst2_check/check_effect_editor.h"

namespace {

constexpr int32_t kParameters = 3;
constexpr int32_t kLatency = 64;
constexpr VstIntPtr kTail = 4800;
constexpr uint32_t kChunkMagic = 0x43686B31;  // 'Chk1'

struct SChunk {
    uint32_t magic;
    float values[kParameters];
#if CHECK_EFFECT_FAULT == FAULT_STATE_UNSET_BYTES
    uint32_t neverSet;  // what the instance's memory held: no two instances agree
#endif
};

// The taps of the filter a real-work build runs over its input.
constexpr int32_t kTaps = 64;

struct SInstance {
    AEffect effect;
    float history[2][kTaps];
    int32_t historyAt;
    audioMasterCallback host;
    SChunk chunk;
    double sampleRate;
    double phase;
    int32_t heldNotes;
    int32_t blocks;
    SCheckEditor editor;
    DWORD creatingThread;
    bool madeBesideAnother;  // another instance lived when this one was made
    SChunk pending;          // a chunk set but not yet taken (FAULT_STATE_LATE)
    bool hasPending;
};

// Instances alive in the module.
volatile LONG g_liveInstances = 0;

const char* const kParameterNames[kParameters] = {"Gain", "Tone", "Mix"};

[[maybe_unused]] void WriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

SInstance* InstanceOf(AEffect* effect) { return static_cast<SInstance*>(effect->object); }

// (Each of these serves only some of the faults.)
// Calls the host from a thread of its own, with the effect it was given,
// long after the effect is gone: a plug-in that forgets to stop its timer.
[[maybe_unused]] DWORD WINAPI CallHostForEver(void* parameter) {
    auto host = reinterpret_cast<audioMasterCallback>(parameter);
    for (;;) {
        host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
        Sleep(5);
    }
}

VstIntPtr VSTCALLBACK Dispatch(AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, void* ptr,
                               float opt) {
    SInstance* self = InstanceOf(effect);
    switch (opcode) {
        case effClose:
#if CHECK_EFFECT_FAULT == FAULT_THREAD_AFTER_CLOSE
            if (HANDLE thread = CreateThread(nullptr, 0, &CallHostForEver, reinterpret_cast<void*>(self->host), 0,
                                             nullptr))
                CloseHandle(thread);
#endif
            delete self;
            InterlockedDecrement(&g_liveInstances);
            return 1;
        case effSetSampleRate:
            self->sampleRate = opt;
#if CHECK_EFFECT_FAULT == FAULT_CRASHES_IN_RESTART
            if (opt > 90000) WriteThroughNull();
#endif
            return 1;
        case effMainsChanged:
#if CHECK_EFFECT_FAULT == FAULT_CRASHES_IN_SETUP
            if (value) WriteThroughNull();
#endif
            if (value) self->heldNotes = 0;
            return 1;
        case effGetChunk:
#if CHECK_EFFECT_FAULT == FAULT_EMPTY_CHUNK
            *static_cast<void**>(ptr) = nullptr;
            return 0;
#elif CHECK_EFFECT_FAULT == FAULT_HUGE_CHUNK
            *static_cast<void**>(ptr) = &self->chunk;
            return 0x7FFFFFF0;
#else
            *static_cast<void**>(ptr) = &self->chunk;
            return sizeof self->chunk;
#endif
        case effSetChunk:
#if CHECK_EFFECT_FAULT == FAULT_SET_CHUNK_CRASHES
            WriteThroughNull();
#endif
            if (value == sizeof(SChunk) && ptr && static_cast<const SChunk*>(ptr)->magic == kChunkMagic) {
#if CHECK_EFFECT_FAULT == FAULT_STATE_LATE
                std::memcpy(&self->pending, ptr, sizeof(SChunk));
                self->hasPending = true;
#else
                std::memcpy(self->chunk.values, static_cast<const SChunk*>(ptr)->values, sizeof self->chunk.values);
#endif
#if CHECK_EFFECT_FAULT == FAULT_STATE_SNAPS
                for (float& kept : self->chunk.values) kept = std::floor(kept * 4.0f + 0.5f) / 4.0f;
#endif
            }
            return 1;
        case effProcessEvents: {
            const auto* events = static_cast<const VstEvents*>(ptr);
            for (int32_t i = 0; events && i < events->numEvents; ++i) {
                const VstMidiEvent* event = events->events[i];
                if (!event || event->type != kVstMidiType) continue;
                const int status = event->midiData[0] & 0xF0;
                if (status == 0x90 && event->midiData[2] != 0) ++self->heldNotes;
                else if ((status == 0x80 || status == 0x90) && self->heldNotes > 0) --self->heldNotes;
            }
            return 1;
        }
        case effGetTailSize:
            return kTail;
        case effEditGetRect:
            return EditorGetRect(self->editor, ptr);
        case effEditOpen:
            return EditorOpen(self->editor, effect, self->host, ptr);
        case effEditClose:
            return EditorClose(self->editor);
        case effGetPlugCategory:
            return 1;
        case effCanDo:
            return ptr && (std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ||
                           std::strcmp(static_cast<const char*>(ptr), "receiveVstEvents") == 0)
                       ? 1
                       : 0;
        case effGetEffectName:
            if (ptr) std::strcpy(static_cast<char*>(ptr), "Check Effect");
            return 1;
        case 8:  // effGetParamName
            if (ptr && index >= 0 && index < kParameters) std::strcpy(static_cast<char*>(ptr), kParameterNames[index]);
            return 0;
        case 7:  // effGetParamDisplay
            if (ptr && index >= 0 && index < kParameters)
                std::snprintf(static_cast<char*>(ptr), 8, "%d%%", static_cast<int>(self->chunk.values[index] * 100));
            return 0;
        default:
            return 0;
    }
}

template <typename TSample>
void Process(AEffect* effect, TSample** inputs, TSample** outputs, int32_t frames) {
    SInstance* self = InstanceOf(effect);
    ++self->blocks;
#if CHECK_EFFECT_FAULT == FAULT_STATE_LATE
    // its start-up preset, taken at the first block, as some plug-ins load
    // theirs: what a host saves then is no fresh instance's default
    if (self->blocks == 1) self->chunk.values[1] = 0.75f;
#endif
    if (self->hasPending) {
        std::memcpy(self->chunk.values, self->pending.values, sizeof self->chunk.values);
        self->hasPending = false;
    }
    // a plug-in that settles its latency only once it runs, as some do
#if CHECK_EFFECT_FAULT == FAULT_NEGATIVE_LATENCY
    effect->initialDelay = -5;
#elif CHECK_EFFECT_FAULT == FAULT_ENORMOUS_LATENCY
    effect->initialDelay = 100000000;
#else
    effect->initialDelay = kLatency;
#endif
#if CHECK_EFFECT_FAULT == FAULT_HANGS_IN_PROCESS
    if (self->blocks == 3) Sleep(INFINITE);
#elif CHECK_EFFECT_FAULT == FAULT_CRASHES_IN_SECOND_INSTANCE
    if (self->madeBesideAnother && g_liveInstances == 1) WriteThroughNull();
#elif CHECK_EFFECT_FAULT == FAULT_NEEDS_AUDIO_THREAD
    if (GetCurrentThreadId() == self->creatingThread) WriteThroughNull();
#elif CHECK_EFFECT_FAULT == FAULT_ALLOCATES_AND_SLEEPS
    {
        // what a careless plug-in does for a scratch buffer, and to yield
        void* volatile scratch = std::malloc(256);
        std::free(scratch);
        Sleep(0);
    }
#endif
    const auto* time = reinterpret_cast<const VstTimeInfo*>(
        self->host(effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f));
    [[maybe_unused]] const bool offline =
        self->host(effect, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f) == kVstProcessLevelOffline;
    const double tempoScale = time && time->tempo > 0 ? 1.0 : 0.0;
    const float gain = self->chunk.values[0];
    const double step = 2.0 * 3.14159265358979 * 440.0 / (self->sampleRate > 0 ? self->sampleRate : 48000.0);
    for (int32_t i = 0; i < frames; ++i) {
        TSample tone = 0;
        if (self->heldNotes > 0) {
            tone = static_cast<TSample>(0.25 * std::sin(self->phase) * tempoScale);
            self->phase += step;
        }
        for (int32_t c = 0; c < 2; ++c) {
            float sample = static_cast<float>(inputs[c][i] * gain + tone);
#if CHECK_EFFECT_REAL_WORK
            // a moving average over the last taps: the work a small FIR does
            self->history[c][self->historyAt] = sample;
            float sum = 0;
            for (int32_t t = 0; t < kTaps; ++t) sum += self->history[c][t];
            sample = sum / kTaps;
#endif
#if CHECK_EFFECT_FAULT == FAULT_NAN_OUTPUT
            if (self->blocks == 3) sample = std::numeric_limits<float>::quiet_NaN();
#elif CHECK_EFFECT_FAULT == FAULT_ABSURD_PEAK
            sample *= 100000.0f;
#elif CHECK_EFFECT_FAULT == FAULT_NAN_AT_MAXIMUM
            if (self->chunk.values[2] >= 1.0f) sample = std::numeric_limits<float>::quiet_NaN();
#elif CHECK_EFFECT_FAULT == FAULT_NAN_OFFLINE
            if (offline) sample = std::numeric_limits<float>::quiet_NaN();
#endif
            outputs[c][i] = sample;
        }
#if CHECK_EFFECT_REAL_WORK
        self->historyAt = (self->historyAt + 1) % kTaps;
#endif
    }
#if CHECK_EFFECT_FAULT == FAULT_WRITES_PAST_BUFFERS
    // a stale block size: writes a whole large block whatever it was given
    for (int32_t i = 0; i < 8192; ++i) outputs[0][i] = 0.0f;
#endif
}

void VSTCALLBACK ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    Process(effect, inputs, outputs, frames);
}

void VSTCALLBACK ProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t frames) {
#if CHECK_EFFECT_FAULT == FAULT_CRASHES_IN_64_BIT
    WriteThroughNull();
#endif
    Process(effect, inputs, outputs, frames);
}

void VSTCALLBACK SetParameter(AEffect* effect, int32_t index, float value) {
    if (index >= 0 && index < kParameters) InstanceOf(effect)->chunk.values[index] = value;
}

float VSTCALLBACK GetParameter(AEffect* effect, int32_t index) {
    return index >= 0 && index < kParameters ? InstanceOf(effect)->chunk.values[index] : 0.0f;
}

}  // namespace

extern "C" __declspec(dllexport) AEffect* __cdecl VSTPluginMain(audioMasterCallback host) {
    auto* self = new (std::nothrow) SInstance();
    if (!self) return nullptr;
    self->host = host;
    self->creatingThread = GetCurrentThreadId();
    self->madeBesideAnother = InterlockedIncrement(&g_liveInstances) > 1;
    self->chunk.magic = kChunkMagic;
    self->chunk.values[0] = 1.0f;
    self->chunk.values[1] = CHECK_EFFECT_FAULT == FAULT_STATE_SNAPS ? 0.3f : 0.5f;
    self->chunk.values[2] = 0.25f;
#if CHECK_EFFECT_FAULT == FAULT_STATE_UNSET_BYTES
    static volatile LONG made = 0;
    self->chunk.neverSet = static_cast<uint32_t>(InterlockedIncrement(&made)) * 0x01010101u;
#endif
    self->sampleRate = 48000;
    AEffect& effect = self->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = &Dispatch;
    effect.setParameter = &SetParameter;
    effect.getParameter = &GetParameter;
    effect.processReplacing = &ProcessReplacing;
    effect.processDoubleReplacing = &ProcessDoubleReplacing;
    effect.numPrograms = 1;
    effect.numParams = kParameters;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks;
    effect.object = self;
    effect.uniqueID = 0x43686B46;  // 'ChkF'
    effect.version = 1;
    return &effect;
}
