#include "probe/vst3/vst3_check.h"

#include <atomic>
#include <cstring>
#include <new>

#include "probe/plugin_call.h"
#include "probe/vst3/module_object.h"
#include "probe/vst3/vst3_component_handler.h"
#include "probe/vst3/vst3_event_list.h"
#include "probe/vst3/vst3_factory.h"
#include "probe/vst3/vst3_host_context.h"
#include "probe/vst3/vst3_memory_stream.h"
#include "probe/vst3/vst3_parameter_changes.h"
#include "probe/vst3/vst3_plug_frame.h"
#include "probe/vst3/vst3_text.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

using namespace vst3;

namespace {

// More audio buses of one direction than any honest plug-in has; a component
// that counts more is not started (every bus gets buffers).
constexpr int32 kMostBuses = 256;
// A bus's channel count is taken no higher than this before the counts are
// added up, so that a wild count cannot overflow the sum.
constexpr int32 kMostBusChannels = 4096;
// The channels of one direction the course feeds at most (check_course.cpp
// refuses to start a plug-in with more).
constexpr int32 kMostChannels = 256;
// A state's two parts are each framed by their length; this length says the
// part was not saved at all (its getState is not implemented).
constexpr uint32_t kNoPart = 0xFFFFFFFFu;

// "0x00000001 (kResultFalse)": the code, and its name where it has one.
CWideString ResultWords(tresult result) {
    const wchar_t* name = nullptr;
    switch (result) {
        case kResultOk: name = L"kResultOk"; break;
        case kResultFalse: name = L"kResultFalse"; break;
        case kNoInterface: name = L"kNoInterface"; break;
        case kInvalidArgument: name = L"kInvalidArgument"; break;
        case kNotImplemented: name = L"kNotImplemented"; break;
        case kInternalError: name = L"kInternalError"; break;
        case kNotInitialized: name = L"kNotInitialized"; break;
        case kOutOfMemory: name = L"kOutOfMemory"; break;
        default: break;
    }
    return name ? Format(L"%s (%s)", Vst3ResultText(result), name) : Vst3ResultText(result);
}

// What a part of the plug-in answers to a call that may be left out: done,
// or not implemented at all.
bool Accepted(tresult result) { return result == kResultOk || result == kNotImplemented; }

// The host objects of one check: the context its components and controllers
// are initialised with (it makes the messages they send each other), the
// controllers' component handler and the frame of the editor view, all
// counting the calls they get. Made for the check and never destroyed: a
// plug-in may call them from a thread of its own at any time
// (vst3_host_context.h).
struct SCheckHost {
    std::atomic<int32_t> calls{0};
    CVst3HostContext context{&calls, true};
    CVst3ComponentHandler handler{calls};
    CVst3PlugFrame plugFrame{calls};
};

void AppendLength(CStateBytes& state, uint32_t length, bool& fits) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    fits = fits && state.Append(bytes, 4);
}

// One part of a saved state, as LoadState finds it.
struct SStatePart {
    bool present = false;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// Reads the part at `offset` and moves past it; false when the bytes are not
// a state SaveState made.
bool ReadPart(const CStateBytes& state, uint32_t& offset, SStatePart& part) {
    if (state.Size() - offset < 4) return false;
    const uint8_t* at = state.Bytes() + offset;
    const uint32_t length = at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
    offset += 4;
    if (length == kNoPart) return true;
    if (state.Size() - offset < length) return false;
    part.present = true;
    part.bytes = state.Bytes() + offset;
    part.size = length;
    offset += length;
    return true;
}

class CVst3Instance;

class CVst3CheckedPlugin final : public ICheckedPlugin {
public:
    CVst3CheckedPlugin(const TUID& classId, SCheckHost& host) : m_host(host) {
        std::memcpy(m_classId, classId, sizeof(m_classId));
    }

    // The factory, and the class in it; false with `error` when the module
    // has neither.
    bool Open(HMODULE module, CWideString& error) {
        if (!OpenVst3Factory(module, m_host.context.Unknown(), m_factory, error)) return false;
        const CWideString idText = Vst3ClassIdText(m_classId);
        CVst3Class* found = FindVst3Class(m_factory, m_classId, CWideString());
        if (!found) {
            error = Format(L"the module has no class %s", idText);
            return false;
        }
        const bool audio = IsVst3AudioClass(*found);
        if (!audio) error = Format(L"class %s is a '%s', not an audio module class", idText, found->category);
        delete found;
        return audio;
    }

    ICheckedInstance* CreateInstance(CWideString& problem) override;

    int32_t CallsAfterLastInstance() const override {
        if (m_alive > 0 || !m_anyGone) return 0;
        return m_host.calls.load() - m_callsWhenLastGone;
    }

    const SVst3Factory& Factory() const { return m_factory; }
    SCheckHost& Host() { return m_host; }
    const TUID& ClassId() const { return m_classId; }
    void InstanceMade() { ++m_alive; }
    // After an instance let go of everything it had of the plug-in.
    void InstanceGone() {
        if (--m_alive > 0) return;
        m_anyGone = true;
        m_callsWhenLastGone = m_host.calls.load();
    }

private:
    TUID m_classId;
    SCheckHost& m_host;
    SVst3Factory m_factory;
    int32_t m_alive = 0;
    bool m_anyGone = false;
    int32_t m_callsWhenLastGone = 0;
};

class CVst3Instance final : public ICheckedInstance {
public:
    explicit CVst3Instance(CVst3CheckedPlugin& plugin) : m_plugin(plugin) { m_plugin.InstanceMade(); }
    CVst3Instance(const CVst3Instance&) = delete;
    CVst3Instance& operator=(const CVst3Instance&) = delete;
    ~CVst3Instance() override;

    // The component with its processor and its controller, connected and in
    // step; false with `problem` when there is no component to check.
    bool Create(CWideString& problem);

    bool Start(const SCheckSetup& setup, CWideString& problem) override;
    int32_t InputChannels() const override { return m_inputChannels; }
    int32_t OutputChannels() const override { return m_outputChannels; }
    bool TakesNotes() const override { return m_eventInputs > 0; }
    bool Process(const SCheckBlock& block) override;
    void Stop() override;
    bool Offers64BitSamples() override;
    int32_t ParameterCount() override;
    bool DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) override;
    void MainThreadTurn(const SCheckTurn& turn) override;
    bool SaveState(CStateBytes& state, CWideString& problem) override;
    bool LoadState(const CStateBytes& state, CWideString& problem) override;
    void ReadFacts(SCheckFacts& facts, CCheckRecord& problems) override;
    bool OpenEditor(IEditorFrame& frame, CWideString& problem) override;
    void CloseEditor() override;

private:
    void MakeController();
    void Connect();
    void GiveControllerComponentState();
    void ActivateBuses();
    bool ReadBusLayout(CWideString& problem);
    bool ReadAudioBuses(BusDirection direction, int32 (&channels)[kMostBuses], int32& buses, int32& total,
                        CWideString& problem);
    void FillEvents(const SCheckBlock& block);
    void FillContext(const SCheckTransport& transport);
    template <typename TGetState>
    bool SavePart(const wchar_t* whose, TGetState getState, CStateBytes& state, CWideString& problem);
    template <typename TSetState>
    bool LoadPart(const wchar_t* what, const SStatePart& part, TSetState setState, CWideString& problem);

    CVst3CheckedPlugin& m_plugin;
    CModuleObject<IComponent> m_component;  // initialised while held
    CModuleObject<IAudioProcessor> m_processor;
    CModuleObject<IEditController> m_controller;
    bool m_singleComponent = false;  // the controller is the component: made and initialised with it
    bool m_controllerInitialized = false;
    CModuleObject<IConnectionPoint> m_componentPoint;
    CModuleObject<IConnectionPoint> m_controllerPoint;
    bool m_connected = false;
    CWideString m_controllerProblem;  // told with the facts
    bool m_viewMade = false;          // ReadFacts saw createView make an editor
    CModuleObject<IPlugView> m_view;  // the editor while open
    bool m_viewFramed = false;        // setFrame gave it our frame
    bool m_viewAttached = false;
    bool m_busesActivated = false;
    bool m_active = false;
    bool m_processing = false;
    SCheckSetup m_setup;

    int32 m_inputBusCount = 0;
    int32 m_outputBusCount = 0;
    int32 m_inputBusChannels[kMostBuses] = {};
    int32 m_outputBusChannels[kMostBuses] = {};
    int32 m_inputChannels = 0;
    int32 m_outputChannels = 0;
    int32 m_eventInputs = 0;
    AudioBusBuffers m_inputBuses[kMostBuses] = {};
    AudioBusBuffers m_outputBuses[kMostBuses] = {};
    // our own copies of the course's channel pointers, which the plug-in gets
    float* m_inputPointers[kMostChannels] = {};
    float* m_outputPointers[kMostChannels] = {};
    double* m_inputPointers64[kMostChannels] = {};
    double* m_outputPointers64[kMostChannels] = {};
    CVst3EventList m_inputEvents{false};
    CVst3EventList m_outputEvents{true};
    CVst3ParameterChanges m_inputChanges{false};
    CVst3ParameterChanges m_outputChanges{true};
    ProcessContext m_context = {};
    char16 m_displayText[256] = {};
};

ICheckedInstance* CVst3CheckedPlugin::CreateInstance(CWideString& problem) {
    auto* instance = new (std::nothrow) CVst3Instance(*this);
    if (!instance) {
        problem = CWideString::From(L"no memory for an instance");
        return nullptr;
    }
    if (!instance->Create(problem)) {
        delete instance;
        return nullptr;
    }
    return instance;
}

bool CVst3Instance::Create(CWideString& problem) {
    SCheckHost& host = m_plugin.Host();
    if (!CreateVst3Component(m_plugin.Factory(), m_plugin.ClassId(), host.context.Unknown(), m_component, problem))
        return false;
    QueryVst3Object(m_component.Get(), kIAudioProcessorIid, m_processor);
    if (!m_processor) {
        problem = CWideString::From(L"its component is no audio processor (it refuses IAudioProcessor)");
        return false;
    }
    MakeController();
    if (m_controller) {
        CallPluginCode([&] { m_controller->setComponentHandler(&host.handler); });
        Connect();
        GiveControllerComponentState();
    }
    return true;
}

// A single-component plug-in is its own controller; otherwise the component
// names the controller's class. A plug-in without one still processes: it has
// no parameters and no editor then.
void CVst3Instance::MakeController() {
    QueryVst3Object(m_component.Get(), kIEditControllerIid, m_controller);
    if (m_controller) {
        m_singleComponent = true;
        return;
    }
    TUID id;
    std::memset(id, 0, sizeof(id));
    const tresult named = CallPluginCode([&] { return m_component->getControllerClassId(id); });
    if (named != kResultOk || IsAllZeroTuid(id)) return;
    const CWideString idText = Vst3ClassIdText(id);
    LogInfo(L"Creating the edit controller of class %s...\n", idText);
    void* object = nullptr;
    const tresult created = CallPluginCode(
        [&] { return m_plugin.Factory().plain->createInstance(id, kIEditControllerIid.bytes, &object); });
    if (created == kResultOk) m_controller.Take(object);
    if (created != kResultOk || !m_controller) {
        m_controllerProblem = Format(L"its edit controller (class %s) could not be created: createInstance answered %s",
                                     idText, ResultWords(created));
        return;
    }
    LogInfo(L"Initializing the edit controller...\n");
    const tresult initialized =
        CallPluginCode([&] { return m_controller->initialize(m_plugin.Host().context.Unknown()); });
    if (initialized != kResultOk) {
        m_controllerProblem = Format(L"its edit controller (class %s) refused to initialize: it answered %s", idText,
                                     ResultWords(initialized));
        m_controller.Reset();
        return;
    }
    m_controllerInitialized = true;
}

// Each half connected to the other, when both can be: then they may message
// each other (through messages our context makes).
void CVst3Instance::Connect() {
    if (m_singleComponent) return;
    QueryVst3Object(m_component.Get(), kIConnectionPointIid, m_componentPoint);
    QueryVst3Object(m_controller.Get(), kIConnectionPointIid, m_controllerPoint);
    if (!m_componentPoint || !m_controllerPoint) {
        m_componentPoint.Reset();
        m_controllerPoint.Reset();
        return;
    }
    IConnectionPoint* component = m_componentPoint.Get();
    IConnectionPoint* controller = m_controllerPoint.Get();
    CallPluginCode([&] { component->connect(controller); });
    CallPluginCode([&] { controller->connect(component); });
    m_connected = true;
}

// The controller learns the component's settings from its state, as after
// loading a project.
void CVst3Instance::GiveControllerComponentState() {
    CVst3MemoryStream* written = CVst3MemoryStream::NewWritable();
    if (!written) return;
    const tresult saved = CallPluginCode([&] { return m_component->getState(written); });
    if (saved == kResultOk && !written->Overflowed()) {
        if (CVst3MemoryStream* reader = CVst3MemoryStream::NewReadable(written->Bytes(), written->Size())) {
            CallPluginCode([&] { m_controller->setComponentState(reader); });
            reader->release();
        }
    }
    written->release();
}

CVst3Instance::~CVst3Instance() {
    CloseEditor();
    Stop();
    if (m_connected) {
        IConnectionPoint* component = m_componentPoint.Get();
        IConnectionPoint* controller = m_controllerPoint.Get();
        CallPluginCode([&] { component->disconnect(controller); });
        CallPluginCode([&] { controller->disconnect(component); });
    }
    m_componentPoint.Reset();
    m_controllerPoint.Reset();
    if (m_controller) CallPluginCode([&] { m_controller->setComponentHandler(nullptr); });
    if (m_controllerInitialized) {
        LogInfo(L"Terminating the edit controller...\n");
        CallPluginCode([&] { m_controller->terminate(); });
    }
    if (m_component) {
        LogInfo(L"Terminating the component...\n");
        CallPluginCode([&] { m_component->terminate(); });
    }
    m_controller.Reset();
    m_processor.Reset();
    m_component.Reset();
    m_plugin.InstanceGone();
}

// The main buses (the first audio input and output) and every event input
// are switched on, with the arrangements the plug-in gave them; aux buses stay
// as the plug-in has them. Once per instance, before its first activation.
void CVst3Instance::ActivateBuses() {
    IComponent* component = m_component.Get();
    const auto activate = [component](MediaType type, BusDirection direction, int32 index) {
        const tresult result = CallPluginCode([&] { return component->activateBus(type, direction, index, 1); });
        if (!Accepted(result))
            LogWarning(L"activateBus of %s %s bus %i answered %s\n", type == kAudio ? L"audio" : L"event",
                       direction == kInput ? L"input" : L"output", static_cast<int>(index), ResultWords(result));
    };
    if (CallPluginCode([&] { return component->getBusCount(kAudio, kInput); }) > 0) activate(kAudio, kInput, 0);
    if (CallPluginCode([&] { return component->getBusCount(kAudio, kOutput); }) > 0) activate(kAudio, kOutput, 0);
    int32 events = CallPluginCode([&] { return component->getBusCount(kEvent, kInput); });
    if (events > kMostBuses) events = kMostBuses;
    for (int32 index = 0; index < events; ++index) activate(kEvent, kInput, index);
}

bool CVst3Instance::ReadAudioBuses(BusDirection direction, int32 (&channels)[kMostBuses], int32& buses,
                                   int32& total, CWideString& problem) {
    IComponent* component = m_component.Get();
    const wchar_t* name = direction == kInput ? L"input" : L"output";
    const int32 count = CallPluginCode([&] { return component->getBusCount(kAudio, direction); });
    if (count > kMostBuses) {
        problem = Format(L"it counts %i audio %s buses; more than %i are not fed", static_cast<int>(count), name,
                         static_cast<int>(kMostBuses));
        return false;
    }
    buses = count > 0 ? count : 0;
    total = 0;
    for (int32 index = 0; index < buses; ++index) {
        BusInfo info;
        std::memset(&info, 0, sizeof(info));
        const tresult result = CallPluginCode([&] { return component->getBusInfo(kAudio, direction, index, info); });
        int32 busChannels = result == kResultOk ? info.channelCount : 0;
        if (result != kResultOk)
            LogWarning(L"getBusInfo of audio %s bus %i answered %s; giving it no channels\n", name,
                       static_cast<int>(index), ResultWords(result));
        if (busChannels < 0) busChannels = 0;
        if (busChannels > kMostBusChannels) busChannels = kMostBusChannels;
        channels[index] = busChannels;
        total += busChannels;
    }
    return true;
}

bool CVst3Instance::ReadBusLayout(CWideString& problem) {
    if (!ReadAudioBuses(kInput, m_inputBusChannels, m_inputBusCount, m_inputChannels, problem)) return false;
    if (!ReadAudioBuses(kOutput, m_outputBusChannels, m_outputBusCount, m_outputChannels, problem)) return false;
    const int32 events = CallPluginCode([&] { return m_component->getBusCount(kEvent, kInput); });
    m_eventInputs = events > 0 ? events : 0;
    return true;
}

bool CVst3Instance::Start(const SCheckSetup& setup, CWideString& problem) {
    m_setup = setup;
    if (!m_busesActivated) {
        ActivateBuses();
        m_busesActivated = true;
    }
    if (!ReadBusLayout(problem)) return false;

    ProcessSetup processSetup;
    std::memset(&processSetup, 0, sizeof(processSetup));
    processSetup.processMode = setup.offline ? kOffline : kRealtime;
    processSetup.symbolicSampleSize = setup.samples64 ? kSample64 : kSample32;
    processSetup.maxSamplesPerBlock = setup.maxFrames;
    processSetup.sampleRate = setup.sampleRate;
    const tresult prepared = CallPluginCode([&] { return m_processor->setupProcessing(processSetup); });
    if (!Accepted(prepared)) {
        problem = Format(L"setupProcessing answered %s", ResultWords(prepared));
        return false;
    }
    const tresult activated = CallPluginCode([&] { return m_component->setActive(1); });
    if (!Accepted(activated)) {
        problem = Format(L"setActive answered %s", ResultWords(activated));
        return false;
    }
    m_active = true;
    // many plug-ins answer kNotImplemented, and one that answers otherwise
    // still gets its blocks: a host does not hold that against it
    const tresult processing = CallPluginCode([&] { return m_processor->setProcessing(1); });
    if (!Accepted(processing)) LogWarning(L"setProcessing answered %s\n", ResultWords(processing));
    m_processing = true;
    return true;
}

void CVst3Instance::FillEvents(const SCheckBlock& block) {
    m_inputEvents.Clear();
    m_outputEvents.Clear();
    if (m_eventInputs <= 0) return;
    const double quartersPerFrame = block.transport.tempo / 60.0 / m_setup.sampleRate;
    for (int32_t i = 0; i < block.noteCount; ++i) {
        const SCheckNote& note = block.notes[i];
        Event event;
        std::memset(&event, 0, sizeof(event));
        event.busIndex = 0;
        event.sampleOffset = note.offset;
        event.ppqPosition = block.transport.quarterPosition + note.offset * quartersPerFrame;
        if (note.on) {
            event.type = Event::kNoteOnEvent;
            event.noteOn.channel = note.channel;
            event.noteOn.pitch = note.key;
            event.noteOn.velocity = note.velocity;
            event.noteOn.noteId = -1;
        } else {
            event.type = Event::kNoteOffEvent;
            event.noteOff.channel = note.channel;
            event.noteOff.pitch = note.key;
            event.noteOff.velocity = note.velocity;
            event.noteOff.noteId = -1;
        }
        m_inputEvents.Add(event);
    }
}

void CVst3Instance::FillContext(const SCheckTransport& transport) {
    std::memset(&m_context, 0, sizeof(m_context));
    m_context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                      ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
                      ProcessContext::kContTimeValid;
    if (transport.playing) m_context.state |= ProcessContext::kPlaying;
    m_context.sampleRate = m_setup.sampleRate;
    m_context.projectTimeSamples = transport.samplePosition;
    m_context.continousTimeSamples = transport.samplePosition;
    m_context.projectTimeMusic = transport.quarterPosition;
    m_context.barPositionMusic = transport.barStartQuarters;
    m_context.tempo = transport.tempo;
    m_context.timeSigNumerator = transport.numerator;
    m_context.timeSigDenominator = transport.denominator;
}

bool CVst3Instance::Process(const SCheckBlock& block) {
    if (m_inputChannels > kMostChannels || m_outputChannels > kMostChannels) return false;
    const bool samples64 = m_setup.samples64;
    for (int32 c = 0; c < m_inputChannels; ++c) {
        if (samples64)
            m_inputPointers64[c] = block.inputs64[c];
        else
            m_inputPointers[c] = block.inputs[c];
    }
    for (int32 c = 0; c < m_outputChannels; ++c) {
        if (samples64)
            m_outputPointers64[c] = block.outputs64[c];
        else
            m_outputPointers[c] = block.outputs[c];
    }
    // the course's channels, split over the buses in their order
    for (int32 bus = 0, first = 0; bus < m_inputBusCount; first += m_inputBusChannels[bus++]) {
        m_inputBuses[bus].numChannels = m_inputBusChannels[bus];
        m_inputBuses[bus].silenceFlags = 0;
        if (samples64)
            m_inputBuses[bus].channelBuffers64 = m_inputPointers64 + first;
        else
            m_inputBuses[bus].channelBuffers32 = m_inputPointers + first;
    }
    for (int32 bus = 0, first = 0; bus < m_outputBusCount; first += m_outputBusChannels[bus++]) {
        m_outputBuses[bus].numChannels = m_outputBusChannels[bus];
        m_outputBuses[bus].silenceFlags = 0;
        if (samples64)
            m_outputBuses[bus].channelBuffers64 = m_outputPointers64 + first;
        else
            m_outputBuses[bus].channelBuffers32 = m_outputPointers + first;
    }
    FillEvents(block);
    m_inputChanges.Clear();
    m_outputChanges.Clear();
    for (int32_t i = 0; i < block.changeCount; ++i)
        m_inputChanges.AddPoint(block.changes[i].id, block.changes[i].offset, block.changes[i].value);
    FillContext(block.transport);

    ProcessData data;
    std::memset(&data, 0, sizeof(data));
    data.processMode = m_setup.offline ? kOffline : kRealtime;
    data.symbolicSampleSize = samples64 ? kSample64 : kSample32;
    data.numSamples = block.frames;
    data.numInputs = m_inputBusCount;
    data.numOutputs = m_outputBusCount;
    data.inputs = m_inputBusCount ? m_inputBuses : nullptr;
    data.outputs = m_outputBusCount ? m_outputBuses : nullptr;
    data.inputParameterChanges = &m_inputChanges;
    data.outputParameterChanges = &m_outputChanges;
    data.inputEvents = &m_inputEvents;
    data.outputEvents = &m_outputEvents;
    data.processContext = &m_context;
    const tresult result = CallPluginCode([&] { return m_processor->process(data); });
    return result == kResultOk;
}

bool CVst3Instance::Offers64BitSamples() {
    return CallPluginCode([&] { return m_processor->canProcessSampleSize(kSample64); }) == kResultTrue;
}

int32_t CVst3Instance::ParameterCount() {
    if (!m_controller) return 0;
    const int32 count = CallPluginCode([&] { return m_controller->getParameterCount(); });
    return count > 0 ? count : 0;
}

// A parameter a host may automate: one the plug-in says can be, that is not
// read-only, and that does not switch programs (a host leaves those to the
// user). Normalised from 0 to 1, like every VST3 parameter.
bool CVst3Instance::DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) {
    if (!m_controller) {
        problem = CWideString::From(L"it has no edit controller");
        return false;
    }
    ParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    const tresult result = CallPluginCode([&] { return m_controller->getParameterInfo(index, info); });
    if (result != kResultOk) {
        problem = Format(L"getParameterInfo answered %s", ResultWords(result));
        return false;
    }
    constexpr int32 kIsProgramChange = 1 << 15;
    parameter.id = info.id;
    parameter.name = ReadPluginText(info.title);
    parameter.minimum = 0;
    parameter.maximum = 1;
    parameter.defaultValue = info.defaultNormalizedValue;
    parameter.automatable = (info.flags & ParameterInfo::kCanAutomate) && !(info.flags & ParameterInfo::kIsReadOnly) &&
                            !(info.flags & kIsProgramChange);
    return true;
}

// As a host's UI beside the audio: the controller told of what the audio
// thread automated, then one parameter read with its text, and set to the
// value it had as a knob that was touched but not moved.
void CVst3Instance::MainThreadTurn(const SCheckTurn& turn) {
    IEditController* controller = m_controller.Get();
    if (!controller) return;
    if (turn.movedAny) {
        const SCheckChange moved = turn.moved;
        CallPluginCode([&] { return controller->setParamNormalized(moved.id, moved.value); });
    }
    if (turn.parameter < 0) return;
    const ParamID id = turn.parameterId;
    const ParamValue value = CallPluginCode([&] { return controller->getParamNormalized(id); });
    // a String128, with as much again behind it for a plug-in that writes on
    CallPluginCode([&] { return controller->getParamStringByValue(id, value, m_displayText); });
    if (!turn.automating) CallPluginCode([&] { return controller->setParamNormalized(id, value); });
}

void CVst3Instance::Stop() {
    if (m_processing) {
        m_processing = false;
        CallPluginCode([&] { m_processor->setProcessing(0); });
    }
    if (m_active) {
        m_active = false;
        CallPluginCode([&] { m_component->setActive(0); });
    }
}

// One half's state, framed by its length (kNoPart when that half keeps none).
template <typename TGetState>
bool CVst3Instance::SavePart(const wchar_t* whose, TGetState getState, CStateBytes& state, CWideString& problem) {
    CVst3MemoryStream* stream = CVst3MemoryStream::NewWritable();
    if (!stream) {
        problem = CWideString::From(L"there was no memory for a stream");
        return false;
    }
    const tresult result = CallPluginCode([&] { return getState(stream); });
    bool saved = false;
    if (stream->Overflowed()) {
        problem = Format(L"%s getState wrote more than %i MiB (the writes beyond were refused)", whose,
                         static_cast<int>(kLargestStateBytes / (1024 * 1024)));
    } else if (result == kNotImplemented && stream->Size() == 0) {
        bool fits = true;
        AppendLength(state, kNoPart, fits);
        saved = fits;
    } else if (result != kResultOk) {
        problem = Format(L"%s getState answered %s", whose, ResultWords(result));
    } else {
        bool fits = true;
        AppendLength(state, stream->Size(), fits);
        saved = fits && state.Append(stream->Bytes(), stream->Size());
    }
    if (!saved && problem.IsAbsent())
        problem = Format(L"its whole state is larger than %i MiB",
                         static_cast<int>(kLargestStateBytes / (1024 * 1024)));
    stream->release();
    return saved;
}

bool CVst3Instance::SaveState(CStateBytes& state, CWideString& problem) {
    state.Clear();
    IComponent* component = m_component.Get();
    if (!SavePart(L"the component's", [component](IBStream* stream) { return component->getState(stream); },
                  state, problem))
        return false;
    if (!m_controller) {
        bool fits = true;
        AppendLength(state, kNoPart, fits);
        return fits;
    }
    IEditController* controller = m_controller.Get();
    return SavePart(L"the edit controller's",
                    [controller](IBStream* stream) { return controller->getState(stream); }, state, problem);
}

// Gives one saved part to one call; a part saved empty may be refused as not
// implemented, anything else must be taken.
template <typename TSetState>
bool CVst3Instance::LoadPart(const wchar_t* what, const SStatePart& part, TSetState setState,
                             CWideString& problem) {
    CVst3MemoryStream* stream = CVst3MemoryStream::NewReadable(part.bytes, part.size);
    if (!stream) {
        problem = CWideString::From(L"there was no memory for a stream");
        return false;
    }
    const tresult result = CallPluginCode([&] { return setState(stream); });
    stream->release();
    if (result == kResultOk || (result == kNotImplemented && part.size == 0)) return true;
    problem = Format(L"%s answered %s", what, ResultWords(result));
    return false;
}

bool CVst3Instance::LoadState(const CStateBytes& state, CWideString& problem) {
    SStatePart componentPart, controllerPart;
    uint32_t offset = 0;
    if (!ReadPart(state, offset, componentPart) || !ReadPart(state, offset, controllerPart) ||
        offset != state.Size()) {
        problem = CWideString::From(L"the saved bytes are not a VST3 state of this check");
        return false;
    }
    IComponent* component = m_component.Get();
    IEditController* controller = m_controller.Get();
    if (componentPart.present) {
        if (!LoadPart(L"the component's setState", componentPart,
                      [component](IBStream* stream) { return component->setState(stream); }, problem))
            return false;
        // only news for the controller, which may mirror nothing (the SDK's
        // controllers answer kNotImplemented unless they do): a host goes on
        // whatever it answers
        if (controller) {
            CVst3MemoryStream* stream = CVst3MemoryStream::NewReadable(componentPart.bytes, componentPart.size);
            if (stream) {
                const tresult result = CallPluginCode([&] { return controller->setComponentState(stream); });
                stream->release();
                if (!Accepted(result))
                    LogWarning(L"The edit controller's setComponentState answered %s\n", ResultWords(result));
            }
        }
    }
    if (controllerPart.present && controller)
        return LoadPart(L"the edit controller's setState", controllerPart,
                        [controller](IBStream* stream) { return controller->setState(stream); }, problem);
    return true;
}

void CVst3Instance::ReadFacts(SCheckFacts& facts, CCheckRecord& problems) {
    // a latency whose top bit is set is a negative number the plug-in
    // computed, not four billion frames
    const uint32 latency = CallPluginCode([&] { return m_processor->getLatencySamples(); });
    facts.latency = static_cast<int32>(latency);
    const uint32 tail = CallPluginCode([&] { return m_processor->getTailSamples(); });
    facts.tail = tail == kInfiniteTail ? -1 : static_cast<int64_t>(tail);
    if (m_controller) {
        facts.parameters = CallPluginCode([&] { return m_controller->getParameterCount(); });
        IPlugView* view = CallPluginCode([&] { return m_controller->createView(kEditorViewType); });
        facts.editor = view != nullptr;
        m_viewMade = facts.editor;
        // made to see that it can be; OpenEditor makes the one it shows
        if (view) CallPluginCode([view] { view->release(); });
    }
    if (!m_controllerProblem.IsAbsent()) problems.AddProblem(m_controllerProblem);
}

// As a host opens an editor: a view of type "editor" that takes the HWND
// platform gets our frame, tells its size (the window takes it before the
// view shows), is attached to the window and asked its size once more, in
// case attaching changed it. Whatever the view answers wrongly on the way
// closes it again.
bool CVst3Instance::OpenEditor(IEditorFrame& frame, CWideString& problem) {
    CloseEditor();
    if (!m_controller) {
        problem = m_controllerProblem.IsAbsent() ? CWideString::From(L"it has no edit controller, so no editor")
                                                 : m_controllerProblem;
        return false;
    }
    LogInfo(L"Creating the editor view...\n");
    IPlugView* view = CallPluginCode([&] { return m_controller->createView(kEditorViewType); });
    if (!view) {
        problem = CWideString::From(m_viewMade ? L"it says it has an editor but made no view"
                                               : L"it has no editor: createView(\"editor\") answered null");
        return false;
    }
    m_view.Take(view);
    const tresult supported = CallPluginCode([&] { return view->isPlatformTypeSupported(kPlatformTypeHwnd); });
    if (supported != kResultTrue) {
        problem = Format(L"its editor cannot be embedded in a Win32 window: isPlatformTypeSupported(\"HWND\") "
                         L"answered %s",
                         ResultWords(supported));
        CloseEditor();
        return false;
    }
    CVst3PlugFrame& plugFrame = m_plugin.Host().plugFrame;
    plugFrame.Attach(frame, view);
    const tresult framed = CallPluginCode([&] { return view->setFrame(&plugFrame); });
    m_viewFramed = true;
    if (!Accepted(framed)) LogWarning(L"The editor's setFrame answered %s\n", ResultWords(framed));

    // a view may know its size only once attached: then it tells it after
    ViewRect before = {};
    const tresult sizedBefore = CallPluginCode([&] { return view->getSize(&before); });
    if (sizedBefore == kResultOk) {
        if (!plugFrame.Give(before)) {
            problem = Format(L"its editor's getSize gave %i x %i pixels, a size no screen shows",
                             static_cast<int64_t>(before.right) - before.left,
                             static_cast<int64_t>(before.bottom) - before.top);
            CloseEditor();
            return false;
        }
    } else {
        LogWarning(L"Before it was attached, the editor's getSize answered %s\n", ResultWords(sizedBefore));
    }

    LogInfo(L"Attaching the editor view to a window of %i x %i pixels...\n", plugFrame.Width(), plugFrame.Height());
    void* const window = frame.Window();
    const tresult attached = CallPluginCode([&] { return view->attached(window, kPlatformTypeHwnd); });
    if (attached != kResultOk) {
        problem = Format(L"its editor refused to be attached to a window: attached answered %s",
                         ResultWords(attached));
        CloseEditor();
        return false;
    }
    m_viewAttached = true;

    ViewRect after = {};
    const tresult sizedAfter = CallPluginCode([&] { return view->getSize(&after); });
    if (sizedAfter != kResultOk) {
        if (plugFrame.Width() > 0) return true;
        problem = Format(L"its editor told no size: getSize answered %s", ResultWords(sizedAfter));
        CloseEditor();
        return false;
    }
    const int64_t width = static_cast<int64_t>(after.right) - after.left;
    const int64_t height = static_cast<int64_t>(after.bottom) - after.top;
    if (width == plugFrame.Width() && height == plugFrame.Height()) return true;
    if (!plugFrame.Give(after)) {
        problem = Format(L"once attached, its editor's getSize gave %i x %i pixels, a size no screen shows", width,
                         height);
        CloseEditor();
        return false;
    }
    return true;
}

// removed, then the frame taken back, then the view released: the order of
// a host that closes the window.
void CVst3Instance::CloseEditor() {
    if (!m_view) return;
    IPlugView* view = m_view.Get();
    if (m_viewAttached) {
        m_viewAttached = false;
        LogInfo(L"Removing the editor view...\n");
        const tresult removed = CallPluginCode([&] { return view->removed(); });
        if (!Accepted(removed)) LogWarning(L"The editor's removed answered %s\n", ResultWords(removed));
    }
    if (m_viewFramed) {
        m_viewFramed = false;
        CallPluginCode([&] { view->setFrame(nullptr); });
    }
    m_plugin.Host().plugFrame.Detach();
    m_view.Reset();
}

}  // namespace

ICheckedPlugin* OpenVst3Check(HMODULE module, const TUID& classId, CWideString& error) {
    // never destroyed (SCheckHost), even when the check goes no further
    auto* host = new (std::nothrow) SCheckHost;
    auto* plugin = host ? new (std::nothrow) CVst3CheckedPlugin(classId, *host) : nullptr;
    if (!plugin) {
        error = CWideString::From(L"there was no memory for the check");
        return nullptr;
    }
    if (!plugin->Open(module, error)) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}
