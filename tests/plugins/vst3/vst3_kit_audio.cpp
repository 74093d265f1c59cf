// The kit's processing component (STestVst3Audio): IComponent,
// IAudioProcessor and IConnectionPoint in one object, strict about the host's
// calls, with the one fault its description names.
#include <windows.h>

#include <cstring>
#include <limits>
#include <new>

#include "tests/plugins/vst3/vst3_kit_parts.h"

using namespace vst3;

namespace {

// Four bytes that open every settings block WriteKitSettings writes and ReadKitSettings demands;
// WriteHugeState begins with them too.
constexpr char kSettingsMagic[4] = {'H', 'D', 'c', 'k'};
// The buses whose activation a component keeps; the kit's classes have a few.
constexpr int32 kMostKitBuses = 64;
// Goes into the length slot after the magic and must match exactly on read, so a full settings
// block is 4 + 4 + 12 = 20 bytes.
constexpr uint32_t kSettingsPayload = 12;  // gain, last note, blocks
// What kHugeState claims, and how much it tries to write a time.
constexpr uint64_t kHugeStateBytes = 3ull * 1024 * 1024 * 1024;
// Each write in WriteHugeState is this big, so the loop there runs at most 3 GiB / 1 MiB = 3072
// times.
constexpr int32 kHugeStateChunk = 1024 * 1024;
// The one buffer WriteHugeState writes again and again; nothing in this file stores into it.
char g_hugeChunk[kHugeStateChunk];

// True only when the stream answers kResultOk and took every byte, so a short write counts as
// failure and callers can chain these with || to stop at the first miss.
bool WriteAll(IBStream* stream, const void* bytes, int32 count) {
    int32 written = 0;
    return stream->write(const_cast<void*>(bytes), count, &written) == kResultOk && written == count;
}

// Same rule as WriteAll for reads: a short read is a failure even when the stream answers
// kResultOk.
bool ReadAll(IBStream* stream, void* bytes, int32 count) {
    int32 read = 0;
    return stream->read(bytes, count, &read) == kResultOk && read == count;
}

// Writes a header that claims gigabytes, then its data a megabyte at a time
// until the stream refuses one; then says all went well.
tresult WriteHugeState(IBStream* stream) {
    // 3 GiB / 4 = 805306368 words, which still fits in 32 bits.
    const uint32_t claimed = static_cast<uint32_t>(kHugeStateBytes / 4);  // as a count of 32-bit words
    // A refused header ends early but still reports kResultOk to getState.
    if (!WriteAll(stream, kSettingsMagic, 4) || !WriteAll(stream, &claimed, 4)) return kResultOk;
    // Stops at the first chunk the stream refuses, so a small or bounded stream ends the loop long
    // before 3 GiB.
    for (uint64_t written = 0; written < kHugeStateBytes; written += kHugeStateChunk)
        if (!WriteAll(stream, g_hugeChunk, kHugeStateChunk)) break;
    return kResultOk;
}

// One bit per channel from bit 0 up, e.g. 2 channels give 3 and 6 give 0x3F; one channel uses the
// mono constant and zero or fewer give the empty arrangement.
SpeakerArrangement ArrangementOf(int32_t channels) {
    if (channels == 1) return kSpeakerArrMono;
    if (channels <= 0) return kSpeakerArrEmpty;
    // A shift by 64 or more is undefined for a 64-bit value, so that range is answered with all
    // bits set before any shift happens.
    return channels >= 64 ? ~0ull : (1ull << channels) - 1;
}

// The order it enforces: setupProcessing while inactive, then setActive(true), then
// setProcessing(true), and process only while both are on and the main buses are activated;
// activateBus only takes effect while inactive.
class CAudioComponent final
    : public CVst3Counted<CAudioComponent, IComponent, IAudioProcessor, IConnectionPoint> {
public:
    // Keeps references to the description and to the record description.audio points at, so both
    // must outlive the component and audio must not be null.
    explicit CAudioComponent(const STestVst3Class& description)
        : m_class(description), m_audio(*description.audio) {
        ++KitCounters().instancesCreated;
        ++KitCounters().instancesAlive;
    }
    // Releases the peer still held since connect, and takes this instance out of activeInstances
    // if the host never called setActive(false).
    ~CAudioComponent() {
        if (m_peer) m_peer->release();
        if (m_active) --KitCounters().activeInstances;
        --KitCounters().instancesAlive;
    }

    // FUnknown and IPluginBase resolve through the IComponent base, so they hand out the same
    // pointer as IComponent.
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        IComponent* const component = this;
        IAudioProcessor* const processor = this;
        IConnectionPoint* const point = this;
        return AnswerVst3Query(iid, obj,
                               {{kFUnknownIid, component},
                                {kIPluginBaseIid, component},
                                {kIComponentIid, component},
                                {kIAudioProcessorIid, processor},
                                {kIConnectionPointIid, point}});
    }

    // The context given here is kept in m_host; SendParameters reads it back when connect runs.
    tresult VST3_API initialize(FUnknown* context) override {
        ++KitCounters().initializeCalls;
        if (KitPlugin().onInitialize) KitPlugin().onInitialize();
        return m_host.Initialize(context, KitPlugin().lateHostThread);
    }
    tresult VST3_API terminate() override {
        ++KitCounters().terminateCalls;
        m_host.Terminate();
        return kResultOk;
    }

    // kResultFalse tells the host this class names no controller; only a null buffer is an
    // argument error.
    tresult VST3_API getControllerClassId(TUID classId) override {
        if (!classId) return kInvalidArgument;
        if (!m_class.controller) return kResultFalse;
        CopyTuid(classId, *m_class.controller);
        return kResultTrue;
    }
    tresult VST3_API setIoMode(IoMode /*mode*/) override { return kNotImplemented; }
    int32 VST3_API getBusCount(MediaType type, BusDirection dir) override { return CountKitBuses(m_class, type, dir); }
    tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
        return FillKitBusInfo(m_class, type, dir, index, bus);
    }
    tresult VST3_API getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/) override {
        return kNotImplemented;
    }
    // The bus's position in m_class.buses indexes m_busActive; every bus starts inactive, so a
    // host that never activates the main buses gets every process call refused.
    tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override {
        const STestVst3Bus* bus = FindKitBus(m_class, type, dir, index);
        if (!bus) return kInvalidArgument;
        // Buses at position 64 or beyond can never be switched, and MainBusActive treats them as
        // off.
        if (m_active || bus - m_class.buses >= kMostKitBuses) return kResultFalse;  // only while inactive
        m_busActive[bus - m_class.buses] = state != 0;
        return kResultTrue;
    }
    // Both directions can be repeated; the m_active checks keep activeInstances counting this
    // instance at most once.
    tresult VST3_API setActive(TBool state) override {
        if (state) {
            if (!m_setUp) return kResultFalse;  // setupProcessing comes first
            if (!m_active) ++KitCounters().activeInstances;
            m_active = true;
        } else {
            if (m_active) --KitCounters().activeInstances;
            m_active = false;
        }
        return kResultOk;
    }
    tresult VST3_API setState(IBStream* state) override {
        if (m_audio.fault == ETestVst3Fault::kSetStateFaults) WriteThroughNullVst3();
        if (!state) return kInvalidArgument;
        // Loaded into a local so a short or malformed stream leaves m_settings untouched.
        SKitSettings loaded;
        if (ReadKitSettings(state, loaded) != kResultOk) return kResultFalse;
        m_settings = loaded;
        return kResultOk;
    }
    tresult VST3_API getState(IBStream* state) override {
        if (!state) return kInvalidArgument;
        // With kEmptyState nothing is written yet success is reported; with kHugeState the stream
        // gets WriteHugeState's output instead of the settings.
        if (m_audio.fault == ETestVst3Fault::kEmptyState) return kResultOk;
        if (m_audio.fault == ETestVst3Fault::kHugeState) return WriteHugeState(state);
        return WriteKitSettings(state, m_settings);
    }

    // One fixed layout.
    tresult VST3_API setBusArrangements(SpeakerArrangement* /*inputs*/, int32 /*numIns*/,
                                        SpeakerArrangement* /*outputs*/, int32 /*numOuts*/) override {
        // Every arrangement the host proposes is refused; the only layout is the one
        // getBusArrangement derives from the channel counts.
        return kResultFalse;
    }
    tresult VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override {
        const STestVst3Bus* bus = FindKitBus(m_class, kAudio, dir, index);
        if (!bus) return kInvalidArgument;
        arr = ArrangementOf(bus->channelCount);
        return kResultTrue;
    }
    tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) override {
        // Only 32-bit is normally accepted; with kRefuses64BitSetup a 64-bit query is answered yes
        // as well, though setupProcessing still rejects anything but kSample32.
        if (m_audio.fault == ETestVst3Fault::kRefuses64BitSetup && symbolicSampleSize == kSample64) return kResultTrue;
        return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
    }
    uint32 VST3_API getLatencySamples() override {
        switch (m_audio.fault) {
            // -64 wraps to 4294967232 when cast to uint32.
            case ETestVst3Fault::kNegativeLatency: return static_cast<uint32>(-64);
            case ETestVst3Fault::kEnormousLatency: return 100000000u;
            default: return m_audio.latency;
        }
    }
    tresult VST3_API setupProcessing(ProcessSetup& setup) override {
        // Rejected while active, for any sample size but 32-bit, for blocks under one sample, and
        // for a rate that is not above zero, which NaN also fails; each rejection is counted as a
        // host fault.
        if (m_active || setup.symbolicSampleSize != kSample32 || setup.maxSamplesPerBlock < 1 ||
            !(setup.sampleRate > 0)) {
            ++KitCounters().hostFaults;
            return kResultFalse;
        }
        m_setup = setup;
        m_setUp = true;
        return kResultOk;
    }
    tresult VST3_API setProcessing(TBool state) override {
        // Turning processing on needs an active component; turning it off is always accepted.
        if (state && !m_active) return kResultFalse;
        m_processing = state != 0;
        return kResultOk;
    }
    tresult VST3_API process(ProcessData& data) override {
        ++KitCounters().processCalls;
        // A call that breaks any rule in Valid is counted as a host fault and produces no output
        // at all.
        if (!Valid(data)) {
            ++KitCounters().hostFaults;
            return kInvalidArgument;
        }
        ExchangeParameters(data);
        Play(data);
        // Empty blocks pass validation and run through, but only blocks with samples add to the
        // stored count.
        if (data.numSamples > 0) ++m_settings.blocks;
        return kResultOk;
    }
    uint32 VST3_API getTailSamples() override { return m_audio.tail; }

    // Only one peer at a time; the reference taken here is dropped by disconnect or the
    // destructor.
    tresult VST3_API connect(IConnectionPoint* other) override {
        ++KitCounters().connects;
        if (!other) return kInvalidArgument;
        if (m_peer) return kResultFalse;
        m_peer = other;
        m_peer->addRef();
        // Runs after m_peer is set, because SendParameters sends to it.
        SendParameters();
        return kResultOk;
    }
    tresult VST3_API disconnect(IConnectionPoint* other) override {
        ++KitCounters().disconnects;
        // Only the peer given to connect can be disconnected; anything else leaves the link in
        // place.
        if (!other || other != m_peer) return kInvalidArgument;
        m_peer->release();
        m_peer = nullptr;
        return kResultOk;
    }
    // Messages from the controller are accepted and ignored.
    tresult VST3_API notify(IMessage* message) override { return message ? kResultOk : kInvalidArgument; }

private:
    // Tells the controller how many parameters there are, in a message the
    // host makes.
    void SendParameters() {
        // No context from initialize, or a context without IHostApplication, means no message is
        // sent and connect still succeeds.
        FUnknown* context = m_host.Context();
        if (!context) return;
        void* answer = nullptr;
        // The reference queryInterface adds here is released after the message goes out.
        if (context->queryInterface(kIHostApplicationIid.bytes, &answer) != kResultOk || !answer) return;
        auto* host = static_cast<IHostApplication*>(answer);
        TUID cid, iid;
        // The host is asked for an IMessage by passing the IMessage id as both class and
        // interface.
        CopyTuid(cid, kIMessageIid);
        CopyTuid(iid, kIMessageIid);
        void* made = nullptr;
        if (host->createInstance(cid, iid, &made) == kResultOk && made) {
            auto* message = static_cast<IMessage*>(made);
            message->setMessageID("parameters");
            if (IAttributeList* attributes = message->getAttributes())
                attributes->setInt("count", m_audio.parameters);
            m_peer->notify(message);
            message->release();
        }
        host->release();
    }

    bool BusesMatch(AudioBusBuffers* buses, int32 count, BusDirection dir) const {
        // The host's bus count must equal the description's exactly, and a non-zero count needs a
        // non-null array.
        if (count != CountKitBuses(m_class, kAudio, dir)) return false;
        if (count > 0 && !buses) return false;
        for (int32 index = 0; index < count; ++index) {
            const STestVst3Bus* bus = FindKitBus(m_class, kAudio, dir, index);
            if (buses[index].numChannels != bus->channelCount) return false;
            // Only channelBuffers32 is checked, which matches Valid demanding kSample32 first.
            if (bus->channelCount > 0 && !buses[index].channelBuffers32) return false;
            for (int32 c = 0; c < bus->channelCount; ++c)
                if (!buses[index].channelBuffers32[c]) return false;
        }
        return true;
    }

    bool MainBusActive(MediaType type, BusDirection dir) const {
        // True when there is no bus at index 0, since there is then nothing to activate.
        const STestVst3Bus* bus = FindKitBus(m_class, type, dir, 0);
        return !bus || (bus - m_class.buses < kMostKitBuses && m_busActive[bus - m_class.buses]);
    }

    bool Valid(ProcessData& data) const {
        if (!m_active || !m_processing || data.symbolicSampleSize != kSample32) return false;
        // numSamples may be 0 but never above the maxSamplesPerBlock that setupProcessing stored.
        if (data.numSamples < 0 || data.numSamples > m_setup.maxSamplesPerBlock) return false;
        if (!BusesMatch(data.inputs, data.numInputs, kInput) || !BusesMatch(data.outputs, data.numOutputs, kOutput))
            return false;
        if (!MainBusActive(kAudio, kInput) || !MainBusActive(kAudio, kOutput)) return false;
        const ProcessContext* context = data.processContext;
        // The context's rate must equal the setup rate exactly, and the tempo must be flagged
        // valid and above zero.
        if (!context || context->sampleRate != m_setup.sampleRate || !(context->state & ProcessContext::kTempoValid) ||
            !(context->tempo > 0))
            return false;
        if (data.inputEvents) {
            const int32 count = data.inputEvents->getEventCount();
            for (int32 i = 0; i < count; ++i) {
                Event event;
                if (data.inputEvents->getEvent(i, event) != kResultOk) return false;
                // Any event needs an event input bus that is activated, and must address bus 0.
                if (event.busIndex != 0 || !FindKitBus(m_class, kEvent, kInput, 0) || !MainBusActive(kEvent, kInput))
                    return false;
                // Offsets must fall inside the block, so a zero-sample block with any event is
                // rejected.
                if (event.sampleOffset < 0 || event.sampleOffset >= data.numSamples) return false;
            }
        }
        return true;
    }

    // Reads what comes in and reports a change of parameter 0 going out, as a
    // plug-in with automation does.
    void ExchangeParameters(ProcessData& data) {
        if (IParameterChanges* in = data.inputParameterChanges) {
            const int32 count = in->getParameterCount();
            for (int32 i = 0; i < count; ++i) {
                IParamValueQueue* queue = in->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                const int32 points = queue ? queue->getPointCount() : 0;
                for (int32 p = 0; p < points; ++p) {
                    // A point with a failed read, an offset outside the block or a value outside 0
                    // to 1 (NaN included) is counted as a host fault and skipped; the other points
                    // still count.
                    if (queue->getPoint(p, offset, value) != kResultOk || offset < 0 || offset >= data.numSamples ||
                        !(value >= 0 && value <= 1))
                        ++KitCounters().hostFaults;
                    else if (queue->getParameterId() == 0)
                        m_firstParameter = value;
                }
            }
        }
        if (IParameterChanges* out = data.outputParameterChanges) {
            int32 index = 0;
            // Every block reports parameter 0 at 0.5 on its first frame; index is only an
            // out-parameter both calls fill.
            if (IParamValueQueue* queue = out->addParameterData(0, index)) queue->addPoint(0, 0.5, index);
        }
    }

    void Play(ProcessData& data) {
        const int32 frames = data.numSamples;
        // Buses Valid has already checked; index 1 is treated as a side input mixed in at half
        // level.
        AudioBusBuffers* mainIn = data.numInputs > 0 ? &data.inputs[0] : nullptr;
        AudioBusBuffers* sideIn = data.numInputs > 1 ? &data.inputs[1] : nullptr;
        Event event;
        int32 nextEvent = 0;
        const int32 events = data.inputEvents ? data.inputEvents->getEventCount() : 0;
        for (int32 bus = 0; bus < data.numOutputs; ++bus) {
            AudioBusBuffers& out = data.outputs[bus];
            for (int32 c = 0; c < out.numChannels; ++c) {
                float* samples = out.channelBuffers32[c];
                // Each channel replays the block's notes from the gate left by the previous block,
                // so all channels see the same note timing.
                bool gate = m_gate;
                int32 eventIndex = 0;
                // Events are taken in their given order; one with a later offset holds back those
                // after it until its frame comes.
                for (int32 i = 0; i < frames; ++i) {
                    // the gate follows the notes, each at its frame
                    while (bus == 0 && eventIndex < events && data.inputEvents->getEvent(eventIndex, event) == kResultOk &&
                           event.sampleOffset <= i) {
                        if (event.type == Event::kNoteOnEvent) gate = true;
                        if (event.type == Event::kNoteOffEvent) gate = false;
                        ++eventIndex;
                    }
                    float value = 0;
                    // Only output bus 0 carries sound; every other output bus is filled with
                    // zeros.
                    if (bus == 0) {
                        // Channels wrap onto the input's channels, e.g. a stereo output over a
                        // mono main input reads input channel 0 for both.
                        if (mainIn && mainIn->numChannels > 0) value += mainIn->channelBuffers32[c % mainIn->numChannels][i];
                        if (sideIn && sideIn->numChannels > 0)
                            value += 0.5f * sideIn->channelBuffers32[c % sideIn->numChannels][i];
                        value *= m_settings.gain;
                        if (m_audio.gatedByNotes && !gate) value = 0;
                        if (m_audio.fault == ETestVst3Fault::kAbsurdPeak) value *= 10000.0f;
                    }
                    samples[i] = value;
                }
            }
        }
        // the notes change what is kept, once per block
        for (; nextEvent < events; ++nextEvent) {
            // m_gate, lastNote and notesOn end as this block's note events leave them, for the
            // next block to start from.
            if (data.inputEvents->getEvent(nextEvent, event) != kResultOk) continue;
            if (event.type == Event::kNoteOnEvent) {
                ++KitCounters().notesOn;
                m_gate = true;
                m_settings.lastNote = event.noteOn.pitch;
            } else if (event.type == Event::kNoteOffEvent) {
                m_gate = false;
            }
        }
        // Touches only the first sample of the first channel of bus 0, and only when there is one.
        if (frames > 0 && data.numOutputs > 0 && data.outputs[0].numChannels > 0) {
            float* first = data.outputs[0].channelBuffers32[0];
            if (m_audio.fault == ETestVst3Fault::kNonFiniteOutput ||
                (m_audio.fault == ETestVst3Fault::kNanAtMaximum && m_firstParameter >= 1) ||
                (m_audio.fault == ETestVst3Fault::kNanOffline && data.processMode == kOffline))
                first[0] = std::numeric_limits<float>::quiet_NaN();
            if (m_audio.fault == ETestVst3Fault::kWritesPastBuffers) {
                volatile float* past = first;
                for (int32 i = frames; i < frames + 65536; ++i) past[i] = 0.5f;
            }
        }
    }

    const STestVst3Class& m_class;
    const STestVst3Audio& m_audio;
    CKitHostLink m_host;
    IConnectionPoint* m_peer = nullptr;
    // Indexed by a bus's position in m_class.buses, as activateBus computes it.
    bool m_busActive[kMostKitBuses] = {};
    // Set by the first accepted setupProcessing and never cleared, so one setup allows any later
    // activation.
    bool m_setUp = false;
    bool m_active = false;
    bool m_processing = false;
    ParamValue m_firstParameter = 0.5;  // as the automation last set parameter 0
    // The gate carried from one block's last note event to the next block's start.
    bool m_gate = false;
    // The last accepted setup; Valid checks the block size and sample rate against it.
    ProcessSetup m_setup = {};
    // gain, lastNote and blocks as getState writes them and setState replaces them.
    SKitSettings m_settings;
};

}  // namespace

// Writes magic, a zero placeholder, then gain, note and block count, then seeks back to patch the
// length and returns to the end, so the stream must support tell and seek.
tresult WriteKitSettings(IBStream* stream, const SKitSettings& settings) {
    int64 lengthAt = 0, end = 0;
    const uint32_t placeholder = 0;
    if (!WriteAll(stream, kSettingsMagic, 4) || stream->tell(&lengthAt) != kResultOk ||
        !WriteAll(stream, &placeholder, 4))
        return kResultFalse;
    if (!WriteAll(stream, &settings.gain, 4) || !WriteAll(stream, &settings.lastNote, 4) ||
        !WriteAll(stream, &settings.blocks, 4) || stream->tell(&end) != kResultOk)
        return kResultFalse;
    // The seek must land exactly at the length slot; a stream that reports another position fails
    // the write.
    int64 at = -1;
    if (stream->seek(lengthAt, IBStream::kIBSeekSet, &at) != kResultOk || at != lengthAt ||
        !WriteAll(stream, &kSettingsPayload, 4) || stream->seek(end, IBStream::kIBSeekSet, nullptr) != kResultOk)
        return kResultFalse;
    return kResultOk;
}

// Accepts only the 20-byte layout WriteKitSettings produces: magic, a length of exactly 12, then
// three 4-byte fields.
tresult ReadKitSettings(IBStream* stream, SKitSettings& settings) {
    // a stream that knows its size must know it right
    void* sizeable = nullptr;
    if (stream->queryInterface(kISizeableStreamIid.bytes, &sizeable) == kResultOk && sizeable) {
        int64 size = 0;
        const bool known = static_cast<ISizeableStream*>(sizeable)->getStreamSize(size) == kResultOk;
        static_cast<ISizeableStream*>(sizeable)->release();
        // A sizeable stream must report its size and hold at least 8 + 12 = 20 bytes before
        // anything is read.
        if (!known || size < 8 + kSettingsPayload) return kResultFalse;
    }
    char magic[4];
    uint32_t length = 0;
    if (!ReadAll(stream, magic, 4) || std::memcmp(magic, kSettingsMagic, 4) != 0 || !ReadAll(stream, &length, 4) ||
        length != kSettingsPayload)
        return kResultFalse;
    // Filled locally so the caller's settings change only after all three fields arrive.
    SKitSettings read;
    if (!ReadAll(stream, &read.gain, 4) || !ReadAll(stream, &read.lastNote, 4) || !ReadAll(stream, &read.blocks, 4))
        return kResultFalse;
    settings = read;
    return kResultOk;
}

// A failed nothrow new gives null; the cast names the IComponent base because each interface
// brings its own FUnknown.
FUnknown* NewKitAudioComponent(const STestVst3Class& description) {
    return static_cast<IComponent*>(new (std::nothrow) CAudioComponent(description));
}
