/*
 * Runs one check from end to end. RunCheck starts the audio thread, announces its id, begins
 * watching the module's real-time calls, then lets a CCheckRun drive RunStages. Afterwards it
 * copies the run's peak into the record, ends the watch, gathers host-call problems and counts
 * calls made after the last instance. RunStages takes one instance from setup through instances,
 * entering each later stage only while run.CanGoOn(). It then makes a second instance, plays it
 * and stops it before the state and facts stages.
 */
#include "probe/check/check_course.h"

#include <windows.h>

#include <cmath>

#include "crash/crash_dump.h"
#include "probe/check/check_stages.h"
#include "probe/check/realtime_watch.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

namespace {

// A latency a host could compensate: up to 10 s at 48 kHz.
constexpr int64_t kLargestLatency = 480000;
// How long the course listens for a plug-in's threads after its last
// instance is gone.
constexpr DWORD kStragglerWaitMs = 60;

// The set-up the checked instance is started with and that the process, facts and state runs play
// at.
const SCheckSetup kFirstSetup = {48000, 512};
// Played in this order after the first set-up, each for kRestartSeconds; with kFirstSetup they
// make three rates, as many as the record holds.
const SCheckSetup kRestartSetups[] = {{96000, 1024}, {44100, 256}};
// Seconds of audio per run, turned into frames at each set-up's rate by FramesOf; kProcessSeconds
// also divides the timed ticks into the real-time factor.
constexpr double kProcessSeconds = 2.0;
constexpr double kRestartSeconds = 0.5;
constexpr double kFactsSeconds = 0.1;

// Rates past kCheckedRatesMax (3) are dropped without a problem.
void NoteRate(CCheckRecord& record, const SCheckSetup& setup) {
    if (record.sampleRateCount < kCheckedRatesMax)
        record.sampleRates[record.sampleRateCount++] = static_cast<int32_t>(setup.sampleRate);
}

void RunProcessStage(CCheckRun& run, ICheckedInstance& instance) {
    run.Enter(ECheckStage::kProcess);
    SRunPlan plan;
    plan.name = L"process";
    plan.frames = CCheckRun::FramesOf(kProcessSeconds, kFirstSetup);
    plan.timed = true;
    run.Play(instance, kFirstSetup, plan);
    CCheckRecord& record = run.Record();
    NoteRate(record, kFirstSetup);
    // Process ticks over the frequency give the seconds spent inside timed process calls, divided
    // by 2 s of audio: 0.5 s of ticks gives 0.25. The factor stays 0 when no frequency is
    // available.
    record.realtimeFactor = 0;
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        record.realtimeFactor = static_cast<double>(run.ProcessTicks()) / frequency.QuadPart / kProcessSeconds;
}

void RunRestartStage(CCheckRun& run, ICheckedInstance& instance) {
    run.Enter(ECheckStage::kRestart);
    // Stopped first because StartPlayStop starts the instance again with each new set-up.
    instance.Stop();
    for (const SCheckSetup& setup : kRestartSetups) {
        if (!run.CanGoOn()) break;
        const CWideString name = Format(L"restart at %i Hz", static_cast<int>(setup.sampleRate));
        if (run.StartPlayStop(instance, setup, name.Text(), kRestartSeconds)) NoteRate(run.Record(), setup);
    }
}

// Tail may be -1, which means it rings on for ever, so only values below -1 count as a problem.
// Latency is bounded by 480000, which is 10 s × 48000 Hz.
void ReadFacts(CCheckRecord& record, ICheckedInstance& instance) {
    SCheckFacts facts;
    instance.ReadFacts(facts, record);
    record.latency = facts.latency;
    record.tail = facts.tail;
    record.parameters = facts.parameters;
    record.editor = facts.editor;
    if (facts.latency < 0)
        record.AddProblem(Format(L"it reports a latency of %i samples, less than none",
                                 static_cast<long long>(facts.latency)));
    else if (facts.latency > kLargestLatency)
        record.AddProblem(Format(L"it reports a latency of %i samples, more than 10 s at 48000 Hz",
                                 static_cast<long long>(facts.latency)));
    if (facts.tail < -1)
        record.AddProblem(Format(L"it reports a tail of %i samples, less than none", static_cast<long long>(facts.tail)));
    if (facts.parameters < 0)
        record.AddProblem(Format(L"it reports %i parameters", static_cast<long long>(facts.parameters)));
}

// The facts stage on a fresh instance (the checked one is gone with the
// instances stage), then the editor on that instance while it is started.
void RunFactsStage(CCheckRun& run, ICheckedInstance& instance, const CWideString& picturePath) {
    run.Enter(ECheckStage::kFacts);
    // A failed Start has already added its problem and stopped the instance, so there is nothing
    // to stop here.
    if (!run.Start(instance, kFirstSetup)) return;
    SRunPlan plan;
    plan.name = L"facts";
    plan.frames = CCheckRun::FramesOf(kFactsSeconds, kFirstSetup);
    run.Play(instance, kFirstSetup, plan);
    CCheckRecord& record = run.Record();
    ReadFacts(record, instance);
    // opened as a user opens it: on an instance that is set up and started
    if (record.editor && !picturePath.IsAbsent() && run.CanGoOn()) RunEditorStage(run, instance, picturePath);
    instance.Stop();
}

void RunStages(CCheckRun& run, const CWideString& picturePath) {
    run.Enter(ECheckStage::kSetup);
    ICheckedInstance* instance = run.Create();
    if (!instance) return;
    // Counted before Start, so that the automation stage can compare it with the count once
    // active.
    run.NoteParametersWhenInactive(instance->ParameterCount());
    if (!run.Start(*instance, kFirstSetup)) {
        // No stage has taken this instance yet, so it is deleted here.
        delete instance;
        return;
    }
    run.LearnParameters(*instance);
    RunProcessStage(run, *instance);
    if (run.CanGoOn()) RunAutomationStage(run, *instance, kFirstSetup);
    if (run.CanGoOn()) RunRestartStage(run, *instance);
    // Restart leaves it stopped, but when restart was skipped the instance is still started from
    // the first set-up.
    instance->Stop();
    if (run.CanGoOn()) RunPrecisionStage(run, *instance);
    if (run.CanGoOn()) RunOfflineStage(run, *instance);
    if (run.CanGoOn()) RunInstancesStage(run, instance);
    delete instance;  // gone with the instances stage unless it was skipped
    if (!run.CanGoOn()) return;

    // the later stages on an instance that has played, as a project's
    // instance has when it is saved
    run.Enter(ECheckStage::kState);
    instance = run.Create();
    if (!instance) return;
    // The state and facts stages run only when this start succeeded; otherwise the instance is
    // deleted unplayed.
    if (run.StartPlayStop(*instance, kFirstSetup, L"state, before saving", kFactsSeconds)) {
        RunStateStage(run, *instance);
        if (run.CanGoOn()) RunFactsStage(run, *instance, picturePath);
    }
    delete instance;
}

}  // namespace

void RunCheck(ICheckedPlugin& plugin, HMODULE module, const CWideString& picturePath, CCheckRecord& record) {
    CAudioThread audio;
    CWideString problem;
    if (!audio.Start(problem)) {
        // Without an audio thread no stage can run: the reason goes into `error` and nothing else
        // is done.
        record.error = problem;
        return;
    }
    LogInfo(L"" PIPE_PROTOCOL_CHECK_AUDIO_THREAD "%i\n", static_cast<long long>(audio.Id()));
    BeginRealtimeWatch(module, audio.Id());
    {
        // The run is scoped so that it is gone before the crash place is cleared and the watch
        // ends.
        CCheckRun run(plugin, record, audio);
        RunStages(run, picturePath);
        record.silent = run.Peak() <= 0;
        // 20·log10 of the linear peak: 0.25 gives about -12.0 dB.
        record.peakDb = run.Peak() > 0 ? 20.0 * std::log10(static_cast<double>(run.Peak())) : 0;
    }
    SetCrashPlace(nullptr);
    EndRealtimeWatch(record.realtime);
    plugin.AddHostCallProblems(record);

    // Gives plug-in threads still running 60 ms to call the host before the calls are counted.
    Sleep(kStragglerWaitMs);
    record.callsAfterLastInstance = plugin.CallsAfterLastInstance();
    if (const int32_t calls = record.callsAfterLastInstance)
        record.AddProblem(Format(L"a thread of the plug-in went on calling the host after its last instance "
                                 L"was destroyed (%i calls)", calls));
}
