#pragma once
// What the stages of one check share (probe/check/check_stages.h): the
// plug-in and the record, the audio thread, the buffers and test signal, and
// the one way blocks are played: on the audio thread, each judged as it comes
// back (samples that are not finite, an absurd peak, an error), while the main
// thread takes its turns beside it as a host's UI does.
#include <atomic>
#include <cstdint>

#include "probe/check/audio_thread.h"
#include "probe/check/check_record.h"
#include "probe/check/checked_plugin.h"
#include "probe/check/guarded_buffers.h"
#include "probe/check/test_signal.h"

// Longest place text: the stage, the block, and a parameter with its value.
constexpr int32_t kPlaceUnits = 256;

// The parameter changes of a run, block by block (the automation stage).
class IBlockChanges {
public:
    // The changes of block `index` of `frames` frames, at most `capacity`,
    // in the order of their offsets; how many were written.
    virtual int32_t ChangesFor(int32_t index, int32_t frames, SCheckChange* out, int32_t capacity) = 0;
    // The last change made so far in words, for problems and the crash
    // place ("\"Drive\" (id 3) was set to 1 (its maximum)"); empty before any.
    virtual const wchar_t* LastChangeWords() const = 0;

protected:
    ~IBlockChanges() = default;
};

// How one run of blocks is played.
struct SRunPlan {
    const wchar_t* name = L"";  // names the run in problems: "process", "restart at 96000 Hz"
    int64_t frames = 0;         // the run's length
    int32_t fixedFrames = 0;    // every block this long; 0: sizes that change (CheckBlockFrames)
    bool timed = false;         // counts towards the real-time factor
    IBlockChanges* changes = nullptr;
};

class CCheckRun {
public:
    CCheckRun(ICheckedPlugin& plugin, CCheckRecord& record, CAudioThread& audio)
        : m_plugin(plugin), m_record(record), m_audio(audio) {}

    ICheckedPlugin& Plugin() { return m_plugin; }
    CCheckRecord& Record() { return m_record; }
    // Whether the check can go on: no error of ours stopped it.
    bool CanGoOn() const { return m_record.error.IsAbsent(); }

    // Begins a stage: its progress line and the crash place.
    void Enter(ECheckStage stage);
    const wchar_t* StageName() const { return m_stageName; }
    // Puts the crash place back on the stage alone.
    void PlaceAtStage() const;

    // A new instance; null with a problem when it made none.
    ICheckedInstance* Create();
    // Starts `instance` at `setup` and lays out buffers for its channels;
    // false with a problem (or an error of ours) when it did not start.
    bool Start(ICheckedInstance& instance, const SCheckSetup& setup);
    // Plays the run on the audio thread, the main thread taking turns.
    void Play(ICheckedInstance& instance, const SCheckSetup& setup, const SRunPlan& plan);
    // Starts `instance` at `setup`, plays `seconds` of it as the run `name`
    // (blocks of `fixedFrames` each, 0: of changing size) and stops it; false
    // when it did not start.
    bool StartPlayStop(ICheckedInstance& instance, const SCheckSetup& setup, const wchar_t* name, double seconds,
                       int32_t fixedFrames = 0);
    // Several instances in turn, block by block (the instances stage).
    void PlayInTurn(ICheckedInstance* const* instances, int32_t count, const SCheckSetup& setup,
                    const SRunPlan& plan);

    // Frames of `seconds` at the set-up's rate.
    static int64_t FramesOf(double seconds, const SCheckSetup& setup) {
        return static_cast<int64_t>(seconds * setup.sampleRate + 0.5);
    }

    // The parameters the main thread's turns read in turn (the first
    // kMostTurnParameters), made known once an instance is started.
    void LearnParameters(ICheckedInstance& instance);

    // How many parameters the instance had before it was first started.
    void NoteParametersWhenInactive(int32_t count) { m_parametersWhenInactive = count; }
    int32_t ParametersWhenInactive() const { return m_parametersWhenInactive; }

    int64_t ProcessTicks() const { return m_processTicks; }
    // The loudest output sample so far (0: silence only).
    float Peak() const { return m_peak; }

    // The parameters the main thread touches at most.
    static constexpr int32_t kMostTurnParameters = 512;

private:
    class CTurns;
    struct SPlayedRun;

    void PlayOnAudioThread(SPlayedRun& run);
    void PrepareInputs(int32_t frames, int64_t done, int64_t noiseEnds, bool samples64);
    template <typename TSample>
    void Listen(const TSample* const* outputs, int32_t channels, int32_t frames, const wchar_t* place);

    ICheckedPlugin& m_plugin;
    CCheckRecord& m_record;
    CAudioThread& m_audio;
    CGuardedBuffers m_inputs;
    CGuardedBuffers m_outputs;
    CGuardedBuffers m_inputs64;
    CGuardedBuffers m_outputs64;
    CTestNoise m_noise;
    float m_peak = 0;
    bool m_toldNonFinite = false;
    bool m_toldError = false;
    bool m_toldPeak = false;
    int64_t m_processTicks = 0;
    wchar_t m_stageName[16] = {};
    uint32_t m_turnIds[kMostTurnParameters] = {};
    int32_t m_turnParameters = 0;
    int32_t m_parametersWhenInactive = 0;
};
