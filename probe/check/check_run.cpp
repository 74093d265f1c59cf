/*
 * Drives the audio side of the check. Start readies the instance and the channel buffers. Play and
 * PlayInTurn hand a run to the audio thread, where PlayOnAudioThread builds each block's size,
 * changes, inputs, transport and notes, names it as the crash place, processes every instance and
 * has Listen measure the output. Meanwhile CTurns lets the main thread read the parameters
 * LearnParameters found and see the latest automated change. Enter must open each stage, since its
 * copied name heads every place. The m_told flags keep each kind of problem to its first
 * occurrence.
 */
#include "probe/check/check_run.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "crash/crash_dump.h"
#include "probe/check/realtime_watch.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

namespace {

// More channels than any honest plug-in has; a plug-in that claims more is
// not fed (its buffers alone would be hundreds of megabytes at a wild count).
constexpr int32_t kMostChannels = 256;
// Louder than this no honest plug-in plays noise at -12 dBFS; it would deafen.
constexpr double kAbsurdPeakDb = 60;
// Parameter changes one block carries at most.
constexpr int32_t kMostBlockChanges = 16;

// "48000 Hz with blocks of up to 512 frames", with ", 64-bit samples" and ", offline" appended
// when those are set.
CWideString SetupText(const SCheckSetup& setup) {
    return Format(L"%i Hz with blocks of up to %i frames%s%s", static_cast<int>(setup.sampleRate),
                  static_cast<int>(setup.maxFrames), setup.samples64 ? L", 64-bit samples" : L"",
                  setup.offline ? L", offline" : L"");
}

// "process, block 3 (1 frame)", "automation, block 12 (64 frames), after
// \"Drive\" (id 3) was set to 1 (its maximum)": where the course is, in
// words, for the crash place and for problems.
void FormatPlace(wchar_t (&out)[kPlaceUnits], const wchar_t* run, int32_t block, int32_t frames,
                 const wchar_t* change) {
    // The block is shown from 1, "frame" takes an s unless it is one, and ", after " appears only
    // when the change words are not empty.
    const SFormatArg args[] = {SFormatArg(run),
                               SFormatArg(block + 1),
                               SFormatArg(frames),
                               SFormatArg(frames == 1 ? L"" : L"s"),
                               SFormatArg(change && change[0] ? L", after " : L""),
                               SFormatArg(change ? change : L"")};
    FormatInto(out, kPlaceUnits, L"%s, block %i (%i frame%s)%s%s", args, 6);
}

// Widening float to double keeps NaN and infinities, so one test serves both sample types.
template <typename TSample>
bool IsFinite(TSample value) {
    return std::isfinite(static_cast<double>(value));
}

// Always signed, one decimal: 66.02 becomes "+66.0".
CWideString Decibels(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", db);
    return Format(L"%S", text);
}

}  // namespace

// The main thread's turns while a run plays: a host's UI that reads one
// parameter after another with its display text, and tells the controller
// of what the audio thread automated.
class CCheckRun::CTurns final : public IMainThreadTurns {
public:
    // `ids` and `count` are the ones LearnParameters kept, and `stage` is the run's m_stageName,
    // so both must outlive the run.
    CTurns(ICheckedInstance& instance, const uint32_t* ids, int32_t count, const wchar_t* stage, bool automating)
        : m_instance(instance), m_ids(ids), m_count(count), m_stage(stage), m_automating(automating) {}

    // From the audio thread: the change it made last. Never waits: when
    // the main thread is reading the last one, this one is left out.
    void Moved(const SCheckChange& change) {
        // m_busy works as a try-lock, 0 free and 1 taken, and the Interlocked calls act as full
        // barriers. The audio thread never blocks: a change that arrives while Turn holds the lock
        // is lost, and only the newest one is kept.
        if (InterlockedCompareExchange(&m_busy, 1, 0) != 0) return;
        m_moved = change;
        m_hasMoved = true;
        InterlockedExchange(&m_busy, 0);
    }

    void Turn() override {
        SCheckTurn turn;
        turn.automating = m_automating;
        // Round robin, one parameter per turn: with 3 ids the turns read 0, 1, 2, 0 and so on.
        // With none, the turn's parameter stays as SCheckTurn made it.
        if (m_count > 0) {
            turn.parameter = m_next;
            turn.parameterId = m_ids[m_next];
            m_next = (m_next + 1) % m_count;
        }
        // When the audio thread holds the lock, this turn reports no change and m_hasMoved stays
        // set for the next turn.
        if (InterlockedCompareExchange(&m_busy, 1, 0) == 0) {
            turn.movedAny = m_hasMoved;
            turn.moved = m_moved;
            m_hasMoved = false;
            InterlockedExchange(&m_busy, 0);
        }
        wchar_t place[kPlaceUnits];
        const SFormatArg args[] = {SFormatArg(m_stage), SFormatArg(static_cast<long long>(turn.parameterId))};
        if (turn.parameter >= 0)
            FormatInto(place, kPlaceUnits, L"%s, on the main thread beside the audio thread, reading parameter id %i",
                       args, 2);
        else
            FormatInto(place, kPlaceUnits, L"%s, on the main thread beside the audio thread", args, 1);
        // Set before calling into the plug-in, so a crash during the turn names the main thread
        // and the parameter.
        SetCrashPlace(place);
        m_instance.MainThreadTurn(turn);
    }

private:
    ICheckedInstance& m_instance;
    const uint32_t* m_ids;
    int32_t m_count;
    const wchar_t* m_stage;
    const bool m_automating;
    int32_t m_next = 0;
    volatile LONG m_busy = 0;
    SCheckChange m_moved;
    bool m_hasMoved = false;
};

struct CCheckRun::SPlayedRun {
    ICheckedInstance* const* instances = nullptr;
    int32_t count = 1;
    const SCheckSetup* setup = nullptr;
    const SRunPlan* plan = nullptr;
    CTurns* turns = nullptr;
};

void CCheckRun::Enter(ECheckStage stage) {
    // Stops following stages after the first problem, so `stage` keeps where it was found.
    if (!m_record.stageFailed) m_record.stage = stage;
    const char* name = CheckStageName(stage);
    LogInfo(L"" PIPE_PROTOCOL_CHECK_STAGE "%S\n", name);
    int i = 0;
    // At most 15 characters are copied; the crash place keeps pointing at this member until the
    // next place is set.
    for (; name[i] && i < 15; ++i) m_stageName[i] = static_cast<wchar_t>(name[i]);
    m_stageName[i] = 0;
    SetCrashPlace(m_stageName);
}

void CCheckRun::PlaceAtStage() const { SetCrashPlace(m_stageName); }

ICheckedInstance* CCheckRun::Create() {
    CWideString problem;
    ICheckedInstance* instance = m_plugin.CreateInstance(problem);
    if (!instance) m_record.AddProblem(Format(L"it made no instance: %s", problem));
    return instance;
}

bool CCheckRun::Start(ICheckedInstance& instance, const SCheckSetup& setup) {
    // a crash while it starts says which set-up it was given
    wchar_t place[kPlaceUnits];
    const CWideString setupText = SetupText(setup);
    const SFormatArg args[] = {SFormatArg(m_stageName), SFormatArg(setupText)};
    FormatInto(place, kPlaceUnits, L"%s, starting at %s", args, 2);
    SetCrashPlace(place);
    CWideString problem;
    // Each failure path stops the instance, so a false return always leaves it stopped.
    if (!instance.Start(setup, problem)) {
        m_record.AddProblem(Format(L"it refused to start at %s: %s", setupText, problem));
        instance.Stop();
        return false;
    }
    // Read once it is started, and checked before any buffer is reserved, so a wild count
    // allocates nothing.
    const int32_t inputs = instance.InputChannels(), outputs = instance.OutputChannels();
    if (inputs < 0 || outputs < 0 || inputs > kMostChannels || outputs > kMostChannels) {
        m_record.AddProblem(Format(L"it declares %i input and %i output channels; more than %i are not fed",
                                   inputs, outputs, kMostChannels));
        instance.Stop();
        return false;
    }
    // Each channel gets room for maxFrames. The 64-bit buffers are reserved only when the set-up
    // asks for 64-bit samples, and then with the same channel counts.
    bool reserved = m_inputs.Reserve(inputs, setup.maxFrames) && m_outputs.Reserve(outputs, setup.maxFrames);
    if (reserved && setup.samples64)
        reserved = m_inputs64.Reserve(inputs, setup.maxFrames, sizeof(double)) &&
                   m_outputs64.Reserve(outputs, setup.maxFrames, sizeof(double));
    if (!reserved) {
        // A lack of memory is ours, not the plug-in's, so it ends the check as an error rather
        // than a problem.
        m_record.error = Format(L"no memory for %i channels of %i frames", inputs + outputs, setup.maxFrames);
        instance.Stop();
        return false;
    }
    // The start is over, so the crash place returns to the bare stage name.
    PlaceAtStage();
    return true;
}

void CCheckRun::LearnParameters(ICheckedInstance& instance) {
    m_turnParameters = 0;
    int32_t count = instance.ParameterCount();
    // Only ids are kept, and those of parameters that cannot be described are skipped, so
    // m_turnIds may hold fewer than `count`.
    if (count > kMostTurnParameters) count = kMostTurnParameters;
    for (int32_t i = 0; i < count; ++i) {
        SCheckParameter parameter;
        CWideString problem;
        if (instance.DescribeParameter(i, parameter, problem)) m_turnIds[m_turnParameters++] = parameter.id;
    }
}

template <typename TSample>
void CCheckRun::Listen(const TSample* const* outputs, int32_t channels, int32_t frames, const wchar_t* place) {
    // Non-finite samples are flagged but left out of the peak, so one NaN does not hide the real
    // level.
    double blockPeak = 0;
    bool nonFinite = false;
    for (int32_t c = 0; c < channels; ++c) {
        const TSample* samples = outputs[c];
        for (int32_t i = 0; i < frames; ++i) {
            const TSample value = samples[i];
            if (!IsFinite(value)) {
                nonFinite = true;
                continue;
            }
            const double magnitude = value < 0 ? -static_cast<double>(value) : static_cast<double>(value);
            if (magnitude > blockPeak) blockPeak = magnitude;
        }
    }
    if (nonFinite && !m_toldNonFinite) {
        m_toldNonFinite = true;
        m_record.nonFinite = true;
        m_record.AddProblem(Format(L"its output held samples that are not finite (NaN or infinity), first in %s",
                                   place));
    }
    // m_peak is the loudest sample over every run and instance, and it decides the record's
    // silence and peakDb.
    if (blockPeak > m_peak) m_peak = static_cast<float>(blockPeak);
    // 60 dB means a magnitude of 1000: a sample of 2000 is reported once as "+66.0 dBFS".
    if (blockPeak > 0 && !m_toldPeak && 20.0 * std::log10(blockPeak) > kAbsurdPeakDb) {
        m_toldPeak = true;
        m_record.AddProblem(Format(L"its output peaked at %s dBFS in %s, far beyond any sane level",
                                   Decibels(20.0 * std::log10(blockPeak)), place));
    }
}

void CCheckRun::PrepareInputs(int32_t frames, int64_t done, int64_t noiseEnds, bool samples64) {
    float* const* in = m_inputs.Place(frames);
    for (int32_t c = 0; c < m_inputs.Channels(); ++c) {
        // Every channel starts from the same state, so all channels get identical noise. Only the
        // state after the last channel is kept, for the next block; with no channels m_noise stays
        // as it was.
        CTestNoise channelNoise = m_noise;  // every channel hears the same noise
        FillTestInput(in[c], frames, done, noiseEnds, channelNoise);
        if (c + 1 == m_inputs.Channels()) m_noise = channelNoise;
    }
    if (samples64) {
        // The 64-bit inputs are the float noise widened, so both precisions hear the same signal.
        double* const* in64 = m_inputs64.Place64(frames);
        for (int32_t c = 0; c < m_inputs64.Channels(); ++c)
            for (int32_t i = 0; i < frames; ++i) in64[c][i] = in[c][i];
    }
}

bool CCheckRun::StartPlayStop(ICheckedInstance& instance, const SCheckSetup& setup, const wchar_t* name,
                              double seconds, int32_t fixedFrames) {
    // False only when Start failed and has already stopped the instance; a run that found problems
    // still returns true.
    if (!Start(instance, setup)) return false;
    SRunPlan plan;
    plan.name = name;
    plan.frames = FramesOf(seconds, setup);
    plan.fixedFrames = fixedFrames;
    Play(instance, setup, plan);
    instance.Stop();
    return true;
}

void CCheckRun::Play(ICheckedInstance& instance, const SCheckSetup& setup, const SRunPlan& plan) {
    ICheckedInstance* const instances[] = {&instance};
    PlayInTurn(instances, 1, setup, plan);
}

void CCheckRun::PlayInTurn(ICheckedInstance* const* instances, int32_t count, const SCheckSetup& setup,
                           const SRunPlan& plan) {
    // Turns go to the last instance given. `automating` is set only for plans that carry parameter
    // changes.
    CTurns turns(*instances[count - 1], m_turnIds, m_turnParameters, m_stageName, plan.changes != nullptr);
    SPlayedRun run;
    run.instances = instances;
    run.count = count;
    run.setup = &setup;
    run.plan = &plan;
    run.turns = &turns;
    auto work = [&] { PlayOnAudioThread(run); };
    // Returns once the audio thread has finished every block; afterwards the crash place goes back
    // from the last block to the stage.
    m_audio.Run(work, &turns);
    PlaceAtStage();
}

// On the audio thread, from the first block to the last; the main thread
// only waits and takes its turns meanwhile, so the record is this thread's.
void CCheckRun::PlayOnAudioThread(SPlayedRun& run) {
    const SRunPlan& plan = *run.plan;
    const SCheckSetup& setup = *run.setup;
    // Noise for the first half of the plan, silence after it: a plan of 96000 frames has noise up
    // to frame 48000.
    const int64_t noiseEnds = plan.frames / 2;
    for (int32_t i = 0; i < run.count; ++i) {
        CWideString problem;
        if (run.instances[i]->BeginAudio(problem)) continue;
        m_record.AddProblem(Format(L"it refused to start processing on the audio thread in %s: %s", plan.name,
                                   problem));
        while (i-- > 0) run.instances[i]->EndAudio();
        return;
    }
    SCheckBlock block;
    SCheckChange changes[kMostBlockChanges];
    int64_t done = 0;
    for (int32_t index = 0; done < plan.frames; ++index) {
        // Either the fixed size or CheckBlockFrames, then capped at maxFrames and at what is left.
        // 100 frames with a fixed 64 gives blocks of 64 and 36.
        int32_t frames = plan.fixedFrames > 0 ? plan.fixedFrames : CheckBlockFrames(index, setup.maxFrames);
        if (frames > setup.maxFrames) frames = setup.maxFrames;
        if (frames > plan.frames - done) frames = static_cast<int32_t>(plan.frames - done);
        block = SCheckBlock();
        block.index = index;
        block.frames = frames;
        // The change source maps the block index to what it changes, and it may fill at most 16
        // changes.
        block.changeCount = plan.changes ? plan.changes->ChangesFor(index, frames, changes, kMostBlockChanges) : 0;
        block.changes = changes;
        wchar_t place[kPlaceUnits];
        FormatPlace(place, plan.name, index, frames, plan.changes ? plan.changes->LastChangeWords() : nullptr);
        SetCrashPlace(place);
        // Only the block's last change goes to the main thread's turns.
        if (block.changeCount > 0) run.turns->Moved(changes[block.changeCount - 1]);

        PrepareInputs(frames, done, noiseEnds, setup.samples64);
        block.transport.samplePosition = done;
        // Quarters are seconds × tempo / 60: 48000 frames at 48000 Hz and tempo 120 give 2
        // quarters, bar 0. Bars are counted as 4 quarters.
        block.transport.quarterPosition = static_cast<double>(done) / setup.sampleRate * block.transport.tempo / 60.0;
        block.transport.barNumber = static_cast<int32_t>(block.transport.quarterPosition / 4.0);
        block.transport.barStartQuarters = block.transport.barNumber * 4.0;
        SCheckNote notes[2];
        // the automation stage plays no notes: its changes are what it hears
        const int32_t noteCount = plan.changes ? 0 : TestNotesOfBlock(done, plan.frames, frames, notes);
        block.notes = notes;

        for (int32_t i = 0; i < run.count; ++i) {
            ICheckedInstance& instance = *run.instances[i];
            // Every instance that takes notes gets the same notes; the others get none.
            block.noteCount = instance.TakesNotes() ? noteCount : 0;
            if (setup.samples64) {
                block.inputs64 = m_inputs64.Place64(frames);
                block.outputs64 = m_outputs64.Place64(frames);
                // a plug-in that leaves its outputs alone leaves silence, not our last block
                for (int32_t c = 0; c < m_outputs64.Channels(); ++c)
                    std::memset(block.outputs64[c], 0, sizeof(double) * frames);
            } else {
                block.inputs = m_inputs.Place(frames);
                block.outputs = m_outputs.Place(frames);
                for (int32_t c = 0; c < m_outputs.Channels(); ++c)
                    std::memset(block.outputs[c], 0, sizeof(float) * frames);
            }
            LARGE_INTEGER before, after;
            // Only the process call and its watch are timed, and ticks are summed only for timed
            // plans.
            QueryPerformanceCounter(&before);
            RealtimeWatchEnter(place);
            const bool processed = instance.Process(block);
            RealtimeWatchLeave();
            QueryPerformanceCounter(&after);
            if (plan.timed) m_processTicks += after.QuadPart - before.QuadPart;
            // Reported once per run object, at the first block that failed.
            if (!processed && !m_toldError) {
                m_toldError = true;
                m_record.AddProblem(Format(L"its process call reported an error in %s", place));
            }
            if (setup.samples64)
                Listen(block.outputs64, m_outputs64.Channels(), frames, place);
            else
                Listen(block.outputs, m_outputs.Channels(), frames, place);
        }
        // Loops until `done` reaches plan.frames; a plan of 0 frames plays no block but still
        // begins and ends audio.
        done += frames;
    }
    // Every instance that began audio ends it, in the order they were given.
    for (int32_t i = 0; i < run.count; ++i) run.instances[i]->EndAudio();
}
