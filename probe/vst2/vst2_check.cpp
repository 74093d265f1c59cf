#include "probe/vst2/vst2_check.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "probe/vst2/effect_call.h"
#include "probe/vst2/host_callback.h"
#include "probe/vst2/plugin_strings.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

namespace {

// More parameters than any honest plug-in has; their values would make a
// state of megabytes, so a plug-in that claims more keeps its state unread.
constexpr int32_t kMostParameters = 1 << 20;

VstPluginMainProc LookUpEntryPoint(HMODULE module) {
    for (const char* name : {"VSTPluginMain", "main"})
        if (FARPROC entry = GetProcAddress(module, name))
            return reinterpret_cast<VstPluginMainProc>(reinterpret_cast<void*>(entry));
    return nullptr;
}

VstIntPtr Dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f) {
    return CallDispatcher(effect, opcode, index, value, ptr, opt);
}

// Whether `bytes` bytes from `address` can be read: a chunk's address is the
// plug-in's word, and a wrong one must not fault in our copy.
bool IsReadable(const void* address, size_t bytes) {
    const uint8_t* at = static_cast<const uint8_t*>(address);
    const uint8_t* end = at + bytes;
    if (end < at) return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(at, &region, sizeof region) || region.State != MEM_COMMIT) return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(region.Protect & readable) || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
        at = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

class CVst2Plugin;

class CVst2Instance final : public ICheckedInstance {
public:
    CVst2Instance(CVst2Plugin& plugin, AEffect* effect) : m_plugin(plugin), m_effect(effect) {}
    ~CVst2Instance() override;

    bool Start(const SCheckSetup& setup, CWideString& problem) override;
    int32_t InputChannels() const override { return m_effect->numInputs; }
    int32_t OutputChannels() const override { return m_effect->numOutputs; }
    bool TakesNotes() const override { return m_takesNotes; }
    bool Process(const SCheckBlock& block) override;
    void Stop() override;
    bool Offers64BitSamples() override {
        return (m_effect->flags & effFlagsCanDoubleReplacing) && m_effect->processDoubleReplacing;
    }
    int32_t ParameterCount() override;
    bool DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) override;
    void MainThreadTurn(const SCheckTurn& turn) override;
    bool SaveState(CStateBytes& state, CWideString& problem) override;
    bool LoadState(const CStateBytes& state, CWideString& problem) override;
    void ReadFacts(SCheckFacts& facts, CCheckRecord& problems) override;
    bool OpenEditor(IEditorFrame& frame, CWideString& problem) override;
    void IdleEditor() override;
    void CloseEditor() override;

private:
    // Sizes `frame` as the editor's rectangle asks, when it gives a sane one.
    void SizeFrameFromRect(IEditorFrame& frame);

    CVst2Plugin& m_plugin;
    AEffect* m_effect;
    bool m_editorOpen = false;
    bool m_running = false;
    bool m_askedNotes = false;
    bool m_takesNotes = false;
    bool m_samples64 = false;
};

class CVst2Plugin final : public ICheckedPlugin {
public:
    CVst2Plugin(VstPluginMainProc entry, int32_t shellId) : m_entry(entry), m_shellId(shellId) {
        g_checkHost = &m_host;
    }
    ~CVst2Plugin() override { g_checkHost = nullptr; }

    ICheckedInstance* CreateInstance(CWideString& problem) override {
        InterlockedIncrement(&m_host.creating);
        g_currentShellId = m_shellId;
        AEffect* effect = CallEntryPoint(m_entry, &HostCallback);
        g_currentShellId = 0;
        InterlockedDecrement(&m_host.creating);
        if (!effect) {
            problem = Format(L"its entry point returned no plug-in");
            return nullptr;
        }
        if (effect->magic != kEffectMagic) {
            problem = Format(L"its entry point returned a plug-in without the VST 2 magic number");
            return nullptr;
        }
        InterlockedIncrement(&m_host.liveInstances);
        Dispatch(effect, effOpen);
        auto* instance = new (std::nothrow) CVst2Instance(*this, effect);
        if (!instance) {
            Dispatch(effect, effClose);
            InterlockedDecrement(&m_host.liveInstances);
            problem = Format(L"no memory for an instance");
        }
        return instance;
    }

    int32_t CallsAfterLastInstance() const override { return static_cast<int32_t>(m_host.callsWithoutInstance); }

    SCheckHost& Host() { return m_host; }

private:
    VstPluginMainProc m_entry;
    int32_t m_shellId;
    SCheckHost m_host;
};

CVst2Instance::~CVst2Instance() {
    Stop();
    Dispatch(m_effect, effClose);
    InterlockedDecrement(&m_plugin.Host().liveInstances);
}

bool CVst2Instance::Start(const SCheckSetup& setup, CWideString&) {
    SCheckHost& host = m_plugin.Host();
    host.sampleRate = setup.sampleRate;
    host.blockSize = setup.maxFrames;
    host.offline = setup.offline;
    m_samples64 = setup.samples64;
    Dispatch(m_effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(setup.sampleRate));
    Dispatch(m_effect, effSetBlockSize, 0, setup.maxFrames);
    Dispatch(m_effect, effSetProcessPrecision, 0, setup.samples64 ? kVstProcessPrecision64 : kVstProcessPrecision32);
    Dispatch(m_effect, effMainsChanged, 0, 1);
    Dispatch(m_effect, effStartProcess);
    m_running = true;
    if (!m_askedNotes) {
        // only once the plug-in is open: some frameworks answer every canDo with 0 before
        m_askedNotes = true;
        g_wantsMidiRequested = false;
        for (const char* capability : {"receiveVstMidiEvent", "receiveVstEvents"})
            if (Dispatch(m_effect, effCanDo, 0, 0, const_cast<char*>(capability)) > 0) m_takesNotes = true;
        m_takesNotes = m_takesNotes || g_wantsMidiRequested || (m_effect->flags & effFlagsIsSynth) != 0;
    }
    // a plug-in that supports neither process call cannot be fed at all
    return true;
}

bool CVst2Instance::Process(const SCheckBlock& block) {
    SCheckHost& host = m_plugin.Host();
    VstTimeInfo& time = host.time;
    time = VstTimeInfo{};
    time.samplePos = static_cast<double>(block.transport.samplePosition);
    time.sampleRate = host.sampleRate;
    time.ppqPos = block.transport.quarterPosition;
    time.tempo = block.transport.tempo;
    time.barStartPos = block.transport.barStartQuarters;
    time.timeSigNumerator = block.transport.numerator;
    time.timeSigDenominator = block.transport.denominator;
    time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
                 (block.transport.playing ? kVstTransportPlaying : 0) |
                 (block.transport.samplePosition == 0 ? kVstTransportChanged : 0);

    VstMidiEvent midi[2] = {};
    VstEvents events = {};
    events.numEvents = block.noteCount < 2 ? block.noteCount : 2;
    for (int32_t i = 0; i < events.numEvents; ++i) {
        const SCheckNote& note = block.notes[i];
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = note.offset;
        midi[i].midiData[0] = static_cast<char>((note.on ? 0x90 : 0x80) | (note.channel & 0x0F));
        midi[i].midiData[1] = static_cast<char>(note.key & 0x7F);
        midi[i].midiData[2] = static_cast<char>(static_cast<int>(note.velocity * 127.0f + 0.5f) & 0x7F);
        events.events[i] = &midi[i];
    }
    host.audioThread = GetCurrentThreadId();
    if (events.numEvents > 0) Dispatch(m_effect, effProcessEvents, 0, 0, &events);
    AEffect* effect = m_effect;
    // automation between blocks, on the audio thread, as VST 2 hosts send it
    if (effect->setParameter)
        for (int32_t i = 0; i < block.changeCount; ++i) {
            const SCheckChange& change = block.changes[i];
            const float value = static_cast<float>(change.value);
            CallPluginCode([&] { effect->setParameter(effect, change.parameter, value); });
        }
    if (m_samples64) {
        double** inputs = const_cast<double**>(block.inputs64);
        double** outputs = const_cast<double**>(block.outputs64);
        if (effect->processDoubleReplacing)
            CallPluginCode([&] { effect->processDoubleReplacing(effect, inputs, outputs, block.frames); });
        return true;
    }
    // the pointers are the course's: the plug-in may not change them
    float** inputs = const_cast<float**>(block.inputs);
    float** outputs = const_cast<float**>(block.outputs);
    if ((effect->flags & effFlagsCanReplacing) && effect->processReplacing)
        CallPluginCode([&] { effect->processReplacing(effect, inputs, outputs, block.frames); });
    else if (effect->process)
        CallPluginCode([&] { effect->process(effect, inputs, outputs, block.frames); });
    return true;
}

int32_t CVst2Instance::ParameterCount() {
    const int32_t count = m_effect->numParams;
    return count < 0 ? 0 : count > kMostParameters ? kMostParameters : count;
}

// Every VST 2 parameter is automatable, normalised from 0 to 1; its default
// is the value a fresh instance has, which this one may no longer have, so
// the value it has now stands in for it.
bool CVst2Instance::DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) {
    AEffect* effect = m_effect;
    if (!effect->getParameter || !effect->setParameter) {
        problem = CWideString::From(L"it has no way to read or set its parameters");
        return false;
    }
    parameter.id = static_cast<uint32_t>(index);
    parameter.name = QueryPluginString(effect, effGetParamName, index);
    parameter.minimum = 0;
    parameter.maximum = 1;
    const float now = CallPluginCode([&] { return effect->getParameter(effect, index); });
    parameter.defaultValue = now;
    parameter.automatable = true;
    return true;
}

// As an editor: the value read, shown as text, and set again as a knob that
// was touched but not moved.
void CVst2Instance::MainThreadTurn(const SCheckTurn& turn) {
    AEffect* effect = m_effect;
    if (turn.parameter < 0 || turn.parameter >= ParameterCount() || !effect->getParameter || !effect->setParameter)
        return;
    const int32_t index = turn.parameter;
    const float value = CallPluginCode([&] { return effect->getParameter(effect, index); });
    QueryPluginString(effect, effGetParamDisplay, index);
    if (!turn.automating) CallPluginCode([&] { effect->setParameter(effect, index, value); });
}

void CVst2Instance::Stop() {
    if (!m_running) return;
    m_running = false;
    Dispatch(m_effect, effStopProcess);
    Dispatch(m_effect, effMainsChanged, 0, 0);
}

bool CVst2Instance::SaveState(CStateBytes& state, CWideString& problem) {
    state.Clear();
    if (m_effect->flags & effFlagsProgramChunks) {
        void* data = nullptr;
        const VstIntPtr size = Dispatch(m_effect, effGetChunk, 0, 0, &data);
        if (size <= 0 || !data) {
            problem = Format(L"it keeps its programs as a chunk but gave none (size %i)", static_cast<long long>(size));
            return false;
        }
        if (static_cast<unsigned long long>(size) > kLargestStateBytes) {
            problem = Format(L"it gave a chunk of %i bytes; more than %i MiB is not read", static_cast<long long>(size),
                             static_cast<int>(kLargestStateBytes >> 20));
            return false;
        }
        if (!IsReadable(data, static_cast<size_t>(size))) {
            problem = Format(L"it gave a chunk of %i bytes at an address that cannot be read",
                             static_cast<long long>(size));
            return false;
        }
        if (!state.Append(data, static_cast<uint32_t>(size))) {
            problem = Format(L"no memory for its chunk of %i bytes", static_cast<long long>(size));
            return false;
        }
        return true;
    }
    const int32_t count = m_effect->numParams;
    if (count < 0 || count > kMostParameters) {
        problem = Format(L"it claims %i parameters", count);
        return false;
    }
    AEffect* effect = m_effect;
    if (count > 0 && !effect->getParameter) {
        problem = Format(L"it has %i parameters but no way to read them", count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const float value = CallPluginCode([&] { return effect->getParameter(effect, i); });
        if (!state.Append(&value, sizeof value)) {
            problem = Format(L"no memory for its parameter values");
            return false;
        }
    }
    return true;
}

bool CVst2Instance::LoadState(const CStateBytes& state, CWideString& problem) {
    AEffect* effect = m_effect;
    if (effect->flags & effFlagsProgramChunks) {
        Dispatch(effect, effSetChunk, 0, static_cast<VstIntPtr>(state.Size()), const_cast<uint8_t*>(state.Bytes()));
        return true;
    }
    const uint32_t count = state.Size() / sizeof(float);
    if (effect->numParams < 0 || static_cast<uint32_t>(effect->numParams) != count) {
        problem = Format(L"a fresh instance has %i parameters where the first had %i", effect->numParams,
                         static_cast<int>(count));
        return false;
    }
    if (count > 0 && !effect->setParameter) {
        problem = Format(L"it has %i parameters but no way to set them", static_cast<int>(count));
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        float value;
        std::memcpy(&value, state.Bytes() + i * sizeof value, sizeof value);
        CallPluginCode([&] { effect->setParameter(effect, static_cast<int32_t>(i), value); });
    }
    return true;
}

void CVst2Instance::ReadFacts(SCheckFacts& facts, CCheckRecord&) {
    facts.latency = m_effect->initialDelay;
    const VstIntPtr tail = Dispatch(m_effect, effGetTailSize);
    facts.tail = tail == 1 ? 0 : tail;  // 1 says "no tail", 0 "not known"
    facts.parameters = m_effect->numParams;
    facts.editor = (m_effect->flags & effFlagsHasEditor) != 0;
}

void CVst2Instance::SizeFrameFromRect(IEditorFrame& frame) {
    ERect* rect = nullptr;
    Dispatch(m_effect, effEditGetRect, 0, 0, &rect);
    if (!rect || !IsReadable(rect, sizeof *rect)) return;
    const ERect given = *rect;  // read once: the plug-in's memory may change under us
    const int32_t width = given.right - given.left, height = given.bottom - given.top;
    if (width > 0 && height > 0) frame.Resize(width, height);
}

bool CVst2Instance::OpenEditor(IEditorFrame& frame, CWideString& problem) {
    if (!(m_effect->flags & effFlagsHasEditor)) {
        problem = CWideString::From(L"it has no editor");
        return false;
    }
    SCheckHost& host = m_plugin.Host();
    host.editorFrame = &frame;
    host.editorThread = GetCurrentThreadId();
    // the size before the editor opens, as hosts size their window first;
    // many editors know it only once open, so it is asked again after
    SizeFrameFromRect(frame);
    // what effEditOpen answers differs between frameworks (many answer 0
    // for an editor that opened): it is no verdict
    Dispatch(m_effect, effEditOpen, 0, 0, frame.Window());
    m_editorOpen = true;
    SizeFrameFromRect(frame);
    return true;
}

void CVst2Instance::IdleEditor() {
    if (m_editorOpen) Dispatch(m_effect, effEditIdle);
}

void CVst2Instance::CloseEditor() {
    if (!m_editorOpen) return;
    Dispatch(m_effect, effEditClose);
    m_editorOpen = false;
    m_plugin.Host().editorFrame = nullptr;
}

}  // namespace

ICheckedPlugin* OpenVst2Check(HMODULE module, int32_t shellId, CWideString& error) {
    const VstPluginMainProc entry = LookUpEntryPoint(module);
    if (!entry) {
        error = Format(L"the module has no VST 2 entry point (VSTPluginMain or main)");
        return nullptr;
    }
    auto* plugin = new (std::nothrow) CVst2Plugin(entry, shellId);
    if (!plugin) error = Format(L"no memory for the check");
    return plugin;
}
