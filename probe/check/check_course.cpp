#include "probe/check/check_course.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "crash/crash_dump.h"
#include "probe/check/editor_frame.h"
#include "probe/check/editor_picture.h"
#include "probe/check/guarded_buffers.h"
#include "probe/check/test_signal.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

namespace {

// More channels than any honest plug-in has; a plug-in that claims more is
// not fed (its buffers alone would be hundreds of megabytes at a wild count).
constexpr int32_t kMostChannels = 256;
// Louder than this no honest plug-in plays noise at -12 dBFS; it would deafen.
constexpr double kAbsurdPeakDb = 60;
// A latency a host could compensate: up to 10 s at 48 kHz.
constexpr int64_t kLargestLatency = 480000;
// How long the course listens for a plug-in's threads after its last
// instance is gone.
constexpr DWORD kStragglerWaitMs = 60;

const SCheckSetup kFirstSetup = {48000, 512};
const SCheckSetup kRestartSetups[] = {{96000, 1024}, {44100, 256}};
constexpr double kProcessSeconds = 2.0;
constexpr double kRestartSeconds = 0.5;
constexpr double kFactsSeconds = 0.1;
// An editor draws for this long before it is pictured (many draw on a timer
// of their own), and for up to the longer time while it shows one colour
// only (a blank editor that is still starting up).
constexpr DWORD kEditorDrawMs = 500;
constexpr DWORD kEditorBlankPatienceMs = 3000;
constexpr DWORD kEditorLookAgainMs = 250;
// Messages its close posted are handled before the frame goes.
constexpr DWORD kEditorCloseMs = 50;
// How often an open editor is given the host's idle call, as hosts give it.
constexpr DWORD kEditorIdleMs = 30;

int64_t FramesOf(double seconds, const SCheckSetup& setup) {
    return static_cast<int64_t>(seconds * setup.sampleRate + 0.5);
}

CWideString SetupText(const SCheckSetup& setup) {
    return Format(L"%i Hz with blocks of up to %i frames", static_cast<int>(setup.sampleRate),
                  static_cast<int>(setup.maxFrames));
}

// "process, block 3 (1 frame)", "restart at 96000 Hz, block 5 (128 frames)":
// where the course is, in words, for the crash place and for problems.
void FormatPlace(wchar_t (&out)[96], const wchar_t* run, int32_t block, int32_t frames) {
    const SFormatArg args[] = {SFormatArg(run), SFormatArg(block + 1), SFormatArg(frames),
                               SFormatArg(frames == 1 ? L"" : L"s")};
    FormatInto(out, 96, L"%s, block %i (%i frame%s)", args, 4);
}

bool IsFinite(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

CWideString Decibels(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", db);
    return Format(L"%S", text);
}

class CCourse {
public:
    CCourse(ICheckedPlugin& plugin, const CWideString& picturePath, CCheckRecord& record)
        : m_plugin(plugin), m_picturePath(picturePath), m_record(record) {}

    void Run();

private:
    void Enter(ECheckStage stage);
    ICheckedInstance* Create();
    bool Start(ICheckedInstance& instance, const SCheckSetup& setup);
    // Plays `seconds` of the test signal; `run` names it in problems.
    void Play(ICheckedInstance& instance, const SCheckSetup& setup, double seconds, const wchar_t* run,
              bool timed);
    void Listen(const float* const* outputs, int32_t channels, int32_t frames, const wchar_t* place);
    void CompareState(ICheckedInstance& instance);
    void ReadFacts(ICheckedInstance& instance);
    void ShowEditor(ICheckedInstance& instance);
    void PictureEditor(ICheckedInstance& instance, CEditorFrame& frame);

    ICheckedPlugin& m_plugin;
    const CWideString& m_picturePath;
    CCheckRecord& m_record;
    CGuardedBuffers m_inputs;
    CGuardedBuffers m_outputs;
    CTestNoise m_noise;
    float m_peak = 0;
    double m_peakDbReported = 0;
    bool m_toldNonFinite = false;
    bool m_toldError = false;
    bool m_toldPeak = false;
    int64_t m_processTicks = 0;
    bool m_running = false;
    wchar_t m_stageName[16] = {};
};

void CCourse::Enter(ECheckStage stage) {
    if (!m_record.stageFailed) m_record.stage = stage;
    const char* name = CheckStageName(stage);
    LogInfo(L"" PIPE_PROTOCOL_CHECK_STAGE "%S\n", name);
    int i = 0;
    for (; name[i] && i < 15; ++i) m_stageName[i] = static_cast<wchar_t>(name[i]);
    m_stageName[i] = 0;
    SetCrashPlace(m_stageName);
}

ICheckedInstance* CCourse::Create() {
    CWideString problem;
    ICheckedInstance* instance = m_plugin.CreateInstance(problem);
    if (!instance) m_record.AddProblem(Format(L"it made no instance: %s", problem));
    return instance;
}

bool CCourse::Start(ICheckedInstance& instance, const SCheckSetup& setup) {
    // a crash while it starts says which set-up it was given
    wchar_t place[96];
    const CWideString setupText = SetupText(setup);
    const SFormatArg args[] = {SFormatArg(m_stageName), SFormatArg(setupText)};
    FormatInto(place, 96, L"%s, starting at %s", args, 2);
    SetCrashPlace(place);
    CWideString problem;
    if (!instance.Start(setup, problem)) {
        m_record.AddProblem(Format(L"it refused to start at %s: %s", SetupText(setup), problem));
        instance.Stop();
        return false;
    }
    const int32_t inputs = instance.InputChannels(), outputs = instance.OutputChannels();
    if (inputs < 0 || outputs < 0 || inputs > kMostChannels || outputs > kMostChannels) {
        m_record.AddProblem(Format(L"it declares %i input and %i output channels; more than %i are not fed",
                                   inputs, outputs, kMostChannels));
        instance.Stop();
        return false;
    }
    if (!m_inputs.Reserve(inputs, setup.maxFrames) || !m_outputs.Reserve(outputs, setup.maxFrames)) {
        m_record.error = Format(L"no memory for %i channels of %i frames", inputs + outputs, setup.maxFrames);
        instance.Stop();
        return false;
    }
    return true;
}

void CCourse::Listen(const float* const* outputs, int32_t channels, int32_t frames, const wchar_t* place) {
    float blockPeak = 0;
    bool nonFinite = false;
    for (int32_t c = 0; c < channels; ++c) {
        const float* samples = outputs[c];
        for (int32_t i = 0; i < frames; ++i) {
            const float value = samples[i];
            if (!IsFinite(value)) {
                nonFinite = true;
                continue;
            }
            const float magnitude = value < 0 ? -value : value;
            if (magnitude > blockPeak) blockPeak = magnitude;
        }
    }
    if (nonFinite && !m_toldNonFinite) {
        m_toldNonFinite = true;
        m_record.nonFinite = true;
        m_record.AddProblem(Format(L"its output held samples that are not finite (NaN or infinity), first in %s",
                                   place));
    }
    if (blockPeak > m_peak) m_peak = blockPeak;
    if (blockPeak > 0 && !m_toldPeak && 20.0 * std::log10(blockPeak) > kAbsurdPeakDb) {
        m_toldPeak = true;
        m_record.AddProblem(Format(L"its output peaked at %s dBFS in %s, far beyond any sane level",
                                   Decibels(20.0 * std::log10(blockPeak)), place));
    }
}

void CCourse::Play(ICheckedInstance& instance, const SCheckSetup& setup, double seconds, const wchar_t* run,
                   bool timed) {
    const int64_t runFrames = FramesOf(seconds, setup);
    const int64_t noiseEnds = runFrames / 2;
    const bool notes = instance.TakesNotes();
    SCheckBlock block;
    int64_t done = 0;
    for (int32_t index = 0; done < runFrames; ++index) {
        int32_t frames = CheckBlockFrames(index, setup.maxFrames);
        if (frames > runFrames - done) frames = static_cast<int32_t>(runFrames - done);
        wchar_t place[96];
        FormatPlace(place, run, index, frames);
        SetCrashPlace(place);

        float* const* in = m_inputs.Place(frames);
        float* const* out = m_outputs.Place(frames);
        for (int32_t c = 0; c < m_inputs.Channels(); ++c) {
            CTestNoise channelNoise = m_noise;  // every channel hears the same noise
            FillTestInput(in[c], frames, done, noiseEnds, channelNoise);
            if (c + 1 == m_inputs.Channels()) m_noise = channelNoise;
        }
        // a plug-in that leaves its outputs alone leaves silence, not our last block
        for (int32_t c = 0; c < m_outputs.Channels(); ++c) std::memset(out[c], 0, sizeof(float) * frames);

        SCheckNote blockNotes[2];
        int32_t noteCount = 0;
        if (notes) {
            const int64_t on = NoteOnFrame(runFrames), off = NoteOffFrame(runFrames);
            if (on >= done && on < done + frames) {
                blockNotes[noteCount].offset = static_cast<int32_t>(on - done);
                blockNotes[noteCount++].on = true;
            }
            if (off >= done && off < done + frames) {
                blockNotes[noteCount].offset = static_cast<int32_t>(off - done);
                blockNotes[noteCount].on = false;
                blockNotes[noteCount++].velocity = 0;
            }
        }
        block.index = index;
        block.frames = frames;
        block.inputs = in;
        block.outputs = out;
        block.notes = blockNotes;
        block.noteCount = noteCount;
        block.transport.samplePosition = done;
        block.transport.quarterPosition = static_cast<double>(done) / setup.sampleRate * block.transport.tempo / 60.0;
        block.transport.barNumber = static_cast<int32_t>(block.transport.quarterPosition / 4.0);
        block.transport.barStartQuarters = block.transport.barNumber * 4.0;

        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        const bool processed = instance.Process(block);
        QueryPerformanceCounter(&after);
        if (timed) m_processTicks += after.QuadPart - before.QuadPart;
        if (!processed && !m_toldError) {
            m_toldError = true;
            m_record.AddProblem(Format(L"its process call reported an error in %s", place));
        }
        Listen(out, m_outputs.Channels(), frames, place);
        done += frames;
    }
}

void CCourse::CompareState(ICheckedInstance& instance) {
    if (!instance.HasState()) {
        LogInfo(L"It keeps no state; there is none to compare\n");
        return;
    }
    CStateBytes saved;
    CWideString problem;
    if (!instance.SaveState(saved, problem)) {
        m_record.AddProblem(Format(L"its state could not be saved: %s", problem));
        return;
    }
    ICheckedInstance* fresh = Create();
    if (!fresh) return;
    CStateBytes again;
    if (!fresh->LoadState(saved, problem)) {
        m_record.AddProblem(Format(L"a fresh instance refused the state of %i bytes saved from another: %s",
                                   static_cast<int>(saved.Size()), problem));
    } else if (!fresh->SaveState(again, problem)) {
        m_record.AddProblem(Format(L"its state could not be saved after it was restored: %s", problem));
    } else {
        const int64_t difference = saved.FirstDifference(again);
        m_record.stateRoundTrip = difference < 0 ? ERoundTrip::kEqual : ERoundTrip::kDifferent;
        if (difference >= 0)
            m_record.AddProblem(Format(L"the state a fresh instance gave back differs from the state it was given, "
                                       L"first at byte %i (%i bytes given, %i given back)",
                                       static_cast<long long>(difference), static_cast<int>(saved.Size()),
                                       static_cast<int>(again.Size())));
    }
    delete fresh;
}

void CCourse::ReadFacts(ICheckedInstance& instance) {
    SCheckFacts facts;
    instance.ReadFacts(facts, m_record);
    m_record.latency = facts.latency;
    m_record.tail = facts.tail;
    m_record.parameters = facts.parameters;
    m_record.editor = facts.editor;
    if (facts.latency < 0)
        m_record.AddProblem(Format(L"it reports a latency of %i samples, less than none",
                                   static_cast<long long>(facts.latency)));
    else if (facts.latency > kLargestLatency)
        m_record.AddProblem(Format(L"it reports a latency of %i samples, more than 10 s at 48000 Hz",
                                   static_cast<long long>(facts.latency)));
    if (facts.tail < -1) m_record.AddProblem(Format(L"it reports a tail of %i samples, less than none",
                                                    static_cast<long long>(facts.tail)));
    if (facts.parameters < 0)
        m_record.AddProblem(Format(L"it reports %i parameters", static_cast<long long>(facts.parameters)));
}

// Lets an open editor draw for `milliseconds`: its messages handled, its
// idle calls given.
void LetEditorDraw(ICheckedInstance& instance, CEditorFrame& frame, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += kEditorIdleMs) {
        frame.Pump(kEditorIdleMs);
        instance.IdleEditor();
    }
}

void CCourse::PictureEditor(ICheckedInstance& instance, CEditorFrame& frame) {
    SetCrashPlace(L"editor, drawing");
    LetEditorDraw(instance, frame, kEditorDrawMs);
    CFramePixels pixels;
    CWideString problem;
    bool copied = frame.Copy(pixels, problem);
    for (DWORD waited = 0; copied && !HasMoreThanOneColour(pixels) && waited < kEditorBlankPatienceMs;
         waited += kEditorLookAgainMs) {
        LetEditorDraw(instance, frame, kEditorLookAgainMs);
        copied = frame.Copy(pixels, problem);
    }
    if (copied && !HasMoreThanOneColour(pixels)) LogInfo(L"Its editor showed one colour only\n");
    // a picture that cannot be taken or kept is ours to explain, not the plug-in's fault
    if (!copied || !SavePixelsAsPng(pixels, m_picturePath.Text(), problem)) {
        LogWarning(L"The editor is not pictured: %s\n", problem);
        return;
    }
    m_record.picture = m_picturePath;
    // the size it drew at, which an editor may have asked for after it opened
    m_record.editorWidth = pixels.Width();
    m_record.editorHeight = pixels.Height();
}

void CCourse::ShowEditor(ICheckedInstance& instance) {
    CEditorFrame frame;
    CWideString problem;
    if (!frame.Create(problem)) {
        LogWarning(L"The editor is not opened: %s\n", problem);
        return;
    }
    SetCrashPlace(L"editor, opening");
    if (!instance.OpenEditor(frame, problem)) {
        m_record.AddProblem(Format(L"its editor did not open: %s", problem));
        return;
    }
    if (frame.Width() > 0 && frame.Height() > 0) {
        m_record.editorWidth = frame.Width();
        m_record.editorHeight = frame.Height();
        frame.Show();
        PictureEditor(instance, frame);
    } else {
        m_record.AddProblem(CWideString::From(L"its editor opened without a size a window could show"));
    }
    SetCrashPlace(L"editor, closing");
    instance.CloseEditor();
    frame.Pump(kEditorCloseMs);
    frame.Destroy();
}

void CCourse::Run() {
    Enter(ECheckStage::kSetup);
    ICheckedInstance* instance = Create();
    if (instance && Start(*instance, kFirstSetup)) {
        Enter(ECheckStage::kProcess);
        Play(*instance, kFirstSetup, kProcessSeconds, L"process", true);
        m_record.sampleRates[m_record.sampleRateCount++] = static_cast<int32_t>(kFirstSetup.sampleRate);
        m_record.realtimeFactor = 0;
        LARGE_INTEGER frequency;
        if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
            m_record.realtimeFactor = static_cast<double>(m_processTicks) / frequency.QuadPart / kProcessSeconds;

        Enter(ECheckStage::kRestart);
        instance->Stop();
        for (const SCheckSetup& setup : kRestartSetups) {
            if (!m_record.error.IsAbsent()) break;
            if (!Start(*instance, setup)) continue;
            const CWideString run = Format(L"restart at %i Hz", static_cast<int>(setup.sampleRate));
            Play(*instance, setup, kRestartSeconds, run.Text(), false);
            instance->Stop();
            if (m_record.sampleRateCount < kCheckedRatesMax)
                m_record.sampleRates[m_record.sampleRateCount++] = static_cast<int32_t>(setup.sampleRate);
        }

        if (m_record.error.IsAbsent()) {
            Enter(ECheckStage::kState);
            CompareState(*instance);
        }
        if (m_record.error.IsAbsent()) {
            Enter(ECheckStage::kFacts);
            if (Start(*instance, kFirstSetup)) {
                Play(*instance, kFirstSetup, kFactsSeconds, L"facts", false);
                ReadFacts(*instance);
                // opened as a user opens it: on an instance that is set up
                // and started
                if (m_record.editor && !m_picturePath.IsAbsent() && m_record.error.IsAbsent()) {
                    Enter(ECheckStage::kEditor);
                    ShowEditor(*instance);
                }
                SetCrashPlace(m_stageName);
                instance->Stop();
            }
        }
    }
    delete instance;
    SetCrashPlace(nullptr);
    m_record.silent = m_peak <= 0;
    m_record.peakDb = m_peak > 0 ? 20.0 * std::log10(static_cast<double>(m_peak)) : 0;

    Sleep(kStragglerWaitMs);
    m_record.callsAfterLastInstance = m_plugin.CallsAfterLastInstance();
    if (const int32_t calls = m_record.callsAfterLastInstance)
        m_record.AddProblem(Format(L"a thread of the plug-in went on calling the host after its last instance "
                                   L"was destroyed (%i calls)", calls));
}

}  // namespace

void RunCheck(ICheckedPlugin& plugin, const CWideString& picturePath, CCheckRecord& record) {
    CCourse course(plugin, picturePath, record);
    course.Run();
}
