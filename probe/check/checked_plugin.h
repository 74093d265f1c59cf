#pragma once
// What the check course asks of a plug-in, whatever its format: each format
// (probe/<format>/<format>_check.h) wraps one plug-in of a loaded module as an
// ICheckedPlugin, which makes instances, and each instance as an
// ICheckedInstance, which the course sets up, feeds blocks, stops, and asks
// for its state and facts. The course owns the audio buffers, the test signal,
// the notes and the transport; an instance only translates them into its
// format's calls, each through CallPluginCode (probe/plugin_call.h).
//
// Problems are texts in words about the plug-in ("refused to activate at
// 96000 Hz with blocks of up to 1024 frames"), never about our code.
//
// Threads, as a host's: the instance is made, set up, started, stopped, saved
// and destroyed on the main thread (the one that calls CreateInstance); every
// Process call, and BeginAudio and EndAudio around each run of blocks, comes
// on the check's audio thread. While that thread processes, the main thread
// takes turns (MainThreadTurn) as a host's UI does beside the audio.
#include <cstdint>

#include "probe/check/check_record.h"
#include "probe/check/state_bytes.h"
#include "toolkit/shared_text.h"

struct SCheckSetup {
    double sampleRate = 48000;
    int32_t maxFrames = 512;
    bool samples64 = false;  // 64-bit samples, for a plug-in that offers them
    bool offline = false;    // rendered as a host bounces a project, not live
};

// A parameter cut to this many characters in problems: its name is the
// plug-in's word, of any length.
constexpr int32_t kLongestParameterName = 64;

// One parameter as the check moves it. Values are in the unit the format sets
// them in: VST 2 and VST3 normalised from 0 to 1, CLAP the plug-in's own range.
struct SCheckParameter {
    uint32_t id = 0;  // VST 2 index, VST3 ParamID, CLAP clap_id
    CWideString name;
    double minimum = 0;
    double maximum = 1;
    double defaultValue = 0;
    bool automatable = true;
};

// A parameter moved at a frame of a block (the automation stage).
struct SCheckChange {
    int32_t parameter = 0;  // its index in the plug-in's list
    uint32_t id = 0;
    int32_t offset = 0;
    double value = 0;
};

// What the main thread does in one turn beside the audio thread, as a host's
// UI: `parameter` (an index, or -1) is read with its display text, and given
// back the value it had; `moved` tells the controller of a value the audio
// thread automated (VST3 setParamNormalized), when `movedAny`.
struct SCheckTurn {
    int32_t parameter = -1;
    uint32_t parameterId = 0;
    // The audio thread automates: the parameter is only read, never set, so
    // that what it hears is the automation's alone.
    bool automating = false;
    bool movedAny = false;
    SCheckChange moved;
};

// A note the course sends to a plug-in that takes notes or MIDI.
struct SCheckNote {
    int32_t offset = 0;  // the frame within its block
    bool on = true;
    int16_t channel = 0;
    int16_t key = 60;
    float velocity = 0.8f;  // 0 to 1
};

// Where the song is at a block's first frame: playing at a steady tempo in 4/4
// from the start of the stage.
struct SCheckTransport {
    double tempo = 120;          // quarter notes per minute
    int64_t samplePosition = 0;  // frames since the stage began
    double quarterPosition = 0;  // the same in quarter notes
    double barStartQuarters = 0;
    int32_t barNumber = 0;  // from 0
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = true;
};

struct SCheckBlock {
    int32_t index = 0;  // from 0 within the stage's run, for the problems
    int32_t frames = 0;
    // InputChannels() and OutputChannels() channels of `frames` samples each;
    // the inputs hold the test signal, the outputs are the plug-in's to fill.
    // 32-bit samples, or with SCheckSetup::samples64 the 64-bit pair (the
    // other pair is null then).
    float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    double* const* inputs64 = nullptr;
    double* const* outputs64 = nullptr;
    // Parameters moved within this block, in the order of their offsets.
    const SCheckChange* changes = nullptr;
    int32_t changeCount = 0;
    const SCheckNote* notes = nullptr;
    int32_t noteCount = 0;
    SCheckTransport transport;
};

// What the facts stage asks; each format fills what it has.
struct SCheckFacts {
    int64_t latency = 0;
    int64_t tail = 0;  // -1: endless
    int64_t parameters = 0;
    bool editor = false;
};

// Larger than this a side, no editor is shown: a damaged size, not a screen.
constexpr int32_t kLargestEditorSide = 8192;
// Whether an editor of `width` x `height` pixels can be shown: neither side
// empty nor larger than kLargestEditorSide. Wide enough for any format's
// numbers, signed or not.
constexpr bool IsShowableEditorSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kLargestEditorSide && height <= kLargestEditorSide;
}

// The window a plug-in's editor is opened in, as a host gives it: a
// top-level window of the course's own whose client area is the editor's.
class IEditorFrame {
public:
    // The HWND the editor attaches to, as the formats pass it.
    virtual void* Window() const = 0;
    // Gives the client area `width` x `height` pixels, when the editor tells
    // its size or asks for another (VST 2 audioMasterSizeWindow, VST3
    // IPlugFrame::resizeView, CLAP request_resize). False for a size no
    // screen shows (none, negative, or larger than 8192 pixels a side).
    virtual bool Resize(int32_t width, int32_t height) = 0;

protected:
    ~IEditorFrame() = default;
};

class ICheckedInstance {
public:
    // Stops what is still running and destroys the plug-in instance in the
    // order its format asks.
    virtual ~ICheckedInstance() = default;

    // Prepares processing at `setup` and starts it (VST 2 resume, VST3
    // setActive and setProcessing, CLAP activate and start_processing). False
    // when the plug-in refused, what it refused in `problem`.
    virtual bool Start(const SCheckSetup& setup, CWideString& problem) = 0;
    // The audio channels of all its buses together, as Start set them up;
    // the block's pointers come in this order.
    virtual int32_t InputChannels() const = 0;
    virtual int32_t OutputChannels() const = 0;
    // Whether the plug-in takes notes or MIDI: the course sends it some.
    virtual bool TakesNotes() const = 0;
    // One process call, on the audio thread. False when the plug-in reported
    // an error.
    virtual bool Process(const SCheckBlock& block) = 0;
    // Around each run of blocks, on the audio thread (CLAP start_processing
    // and stop_processing); nothing for formats that start on the main
    // thread. BeginAudio is false with `problem` when the plug-in refused:
    // the run is not played then, and EndAudio not called.
    virtual bool BeginAudio(CWideString& problem) {
        (void)problem;
        return true;
    }
    virtual void EndAudio() {}
    // Whether it offers 64-bit samples (VST 2 double replacing, VST3
    // canProcessSampleSize(kSample64), CLAP ports that support 64 bits);
    // asked once it is started.
    virtual bool Offers64BitSamples() { return false; }

    // Its parameters, on the main thread: how many, and one described.
    // DescribeParameter is false with `problem` when the plug-in gave nothing
    // usable for `index`.
    virtual int32_t ParameterCount() { return 0; }
    virtual bool DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) {
        (void)index;
        (void)parameter;
        problem = CWideString::From(L"its format has no parameters");
        return false;
    }
    // The main thread's turn while the audio thread processes: it serves
    // what the plug-in asked of the main thread, and reads and sets a
    // parameter as an editor does (SCheckTurn).
    virtual void MainThreadTurn(const SCheckTurn& turn) { (void)turn; }
    // Stops processing and deactivates; nothing when not started.
    virtual void Stop() = 0;

    // Whether the plug-in keeps a state a host would save with a project at
    // all (a CLAP plug-in without the state extension keeps none): without
    // one there is nothing to round-trip, and that is no problem.
    virtual bool HasState() { return true; }
    // The whole state as a host saves it with a project (VST 2 chunk or
    // parameter values, VST3 component then controller state, CLAP state
    // extension). False with `problem` when it gave none or too much.
    virtual bool SaveState(CStateBytes& state, CWideString& problem) = 0;
    // Gives a state saved from another instance to this one, before Start.
    virtual bool LoadState(const CStateBytes& state, CWideString& problem) = 0;

    // Latency, tail, parameters, editor, without opening the editor. A fact the
    // plug-in cannot give (an extension missing a function) is a problem
    // added to `problems`, never a call through a null pointer.
    virtual void ReadFacts(SCheckFacts& facts, CCheckRecord& problems) = 0;

    // Opens the plug-in's editor in `frame` as a host does (VST 2
    // effEditGetRect and effEditOpen; VST3 createView("editor"), the HWND
    // platform, getSize and attached; CLAP gui create, get_size, set_parent
    // and show), telling the frame its size before the editor shows. False
    // with `problem` when it refused; whatever it opened is closed again.
    virtual bool OpenEditor(IEditorFrame& frame, CWideString& problem) {
        (void)frame;
        problem = CWideString::From(L"its format opens no editor");
        return false;
    }
    // Called every few tens of milliseconds while the editor is open, for
    // formats whose editors draw on the host's idle calls (VST 2 effEditIdle).
    virtual void IdleEditor() {}
    // Closes the editor OpenEditor opened, in the order its format asks
    // (effEditClose; removed and release; hide and destroy).
    virtual void CloseEditor() {}
};

class ICheckedPlugin {
public:
    virtual ~ICheckedPlugin() = default;
    // A new instance, initialised as a host does before any set-up; null when
    // the plug-in made none, why in `problem`.
    virtual ICheckedInstance* CreateInstance(CWideString& problem) = 0;
    // Adds what the plug-in did wrong in its calls into our host over the
    // whole check (a call from a thread its format forbids it on).
    virtual void AddHostCallProblems(CCheckRecord& record) { (void)record; }
    // Calls the plug-in made into our host after its last instance was
    // destroyed (a thread of its own that goes on); 0 when it made none or the
    // format cannot tell.
    virtual int32_t CallsAfterLastInstance() const { return 0; }
};
