/*
 * Builds the clap_process the plug-in's process function receives for one block of the check
 * course. Configure comes first: it stores the sample rate, picks the note input port and its
 * dialect, and lays out each direction's arrays once. Prepare then fills in those arrays for each
 * block. It points every port's buffer at a slice of the block's channel pointers, rebuilds the
 * events and the transport, and advances the steady time. Everything the returned pointer reaches
 * is a member, so its contents change on the next Prepare.
 */
#include "probe/clap/clap_process_call.h"

#include <cstring>

#include "toolkit/heap.h"

namespace {

// A plug-in with more channels than this is refused by the course long before
// it would process; its layout is not even made.
constexpr uint64_t kMostLaidOutChannels = 4096;
constexpr uint32_t kMostLaidOutPorts = 4096;

clap_beattime BeatTime(double quarters) {
    return static_cast<clap_beattime>(quarters * static_cast<double>(CLAP_BEATTIME_FACTOR) + 0.5);
}

// Same rounding as BeatTime, in CLAP_SECTIME_FACTOR steps per second.
clap_sectime SecTime(double seconds) {
    return static_cast<clap_sectime>(seconds * static_cast<double>(CLAP_SECTIME_FACTOR) + 0.5);
}

}  // namespace

// Counts this direction's ports and channels, then allocates. With inputs of 2 and 1 channels this
// gives total 3 and count 2. That means 3 buffers, portChannels {2, 1}, and 4 entries per pointer
// array. Returning true past the limits leaves laidOut false, so Prepare refuses every block.
bool CClapProcessCall::SDirection::LayOut(const CClapAudioPortList& all, bool inputs) {
    // Frees the arrays of an earlier Configure and starts with laidOut false.
    Release();
    // Kept 64-bit so that summing uint32_t channel counts cannot wrap.
    uint64_t total = 0;
    uint32_t count = 0;
    for (int32_t i = 0; i < all.GetCount(); ++i) {
        if (all[i]->isInput != inputs) continue;
        total += all[i]->channelCount;
        ++count;
    }
    // Clamped only for reporting. Past the limit nothing is laid out, so the clamped value never
    // indexes an array.
    channels = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    // nothing to lay out for a plug-in the course will not feed
    if (total > kMostLaidOutChannels || count > kMostLaidOutPorts) return true;
    // one more of each than needed: a direction without ports or channels
    // still gets real (unused) arrays, never a null pointer
    buffers = static_cast<clap_audio_buffer*>(HeapAllocate(sizeof(clap_audio_buffer) * (count + 1)));
    portChannels = static_cast<uint32_t*>(HeapAllocate(sizeof(uint32_t) * (count + 1)));
    // The extra entry holds the null that Point writes at index `channels`.
    channelPointers = static_cast<float**>(HeapAllocate(sizeof(float*) * (total + 1)));
    channelPointers64 = static_cast<double**>(HeapAllocate(sizeof(double*) * (total + 1)));
    // Any failed allocation frees all four arrays, so the direction is either wholly laid out or
    // not at all.
    if (!buffers || !portChannels || !channelPointers || !channelPointers64) {
        Release();
        return false;
    }
    // Same filter as the counting pass, so `ports` ends equal to `count`, and portChannels follows
    // the list's order.
    ports = 0;
    for (int32_t i = 0; i < all.GetCount(); ++i)
        if (all[i]->isInput == inputs) portChannels[ports++] = all[i]->channelCount;
    laidOut = true;
    return true;
}

// Pointers are nulled after each HeapRelease, so calling Release again in the destructor after a
// failed LayOut frees nothing twice.
void CClapProcessCall::SDirection::Release() {
    HeapRelease(buffers);
    HeapRelease(portChannels);
    HeapRelease(channelPointers);
    HeapRelease(channelPointers64);
    buffers = nullptr;
    portChannels = nullptr;
    channelPointers = nullptr;
    channelPointers64 = nullptr;
    ports = 0;
    laidOut = false;
}

// Reads pointers[c] for every channel. The caller must hand at least `channels` entries of
// whichever pair it passes.
void CClapProcessCall::SDirection::Point(float* const* pointers, double* const* pointers64) {
    for (int32_t c = 0; c < channels; ++c) {
        channelPointers[c] = pointers ? pointers[c] : nullptr;
        channelPointers64[c] = pointers64 ? pointers64[c] : nullptr;
    }
    channelPointers[channels] = nullptr;
    channelPointers64[channels] = nullptr;
    // the plug-in may have written to the buffers of the last call (an
    // output's constant mask): each call starts from what the host says
    uint32_t first = 0;
    for (uint32_t p = 0; p < ports; ++p) {
        clap_audio_buffer& buffer = buffers[p];
        // Port p gets the slice starting after the channels of the ports before it. With ports of
        // 2 and 1 channels, port 1 starts at channelPointers + 2.
        buffer.data32 = pointers ? channelPointers + first : nullptr;
        buffer.data64 = pointers64 ? channelPointers64 + first : nullptr;
        buffer.channel_count = portChannels[p];
        buffer.latency = 0;
        buffer.constant_mask = 0;
        first += portChannels[p];
    }
}

// The CLAP structs have no initialisers of their own, so they start zeroed.
CClapProcessCall::CClapProcessCall() {
    std::memset(&m_transport, 0, sizeof m_transport);
    std::memset(&m_process, 0, sizeof m_process);
}

CClapProcessCall::~CClapProcessCall() {
    m_inputs.Release();
    m_outputs.Release();
}

// The note loop stops at the first note input port, because its condition tests m_noteOn.
bool CClapProcessCall::Configure(const CClapAudioPortList& ports, const CClapNotePortList& notePorts,
                                 double sampleRate) {
    m_sampleRate = sampleRate;
    m_noteOn = false;
    for (int32_t i = 0; i < notePorts.GetCount() && !m_noteOn; ++i) {
        if (!notePorts[i]->isInput) continue;
        m_noteOn = true;
        // CLAP's own notes where the port takes them, MIDI (or MPE, which is
        // MIDI too) where it takes only that
        const uint32_t dialects = notePorts[i]->supportedDialects;
        // For example, MIDI alone gives MIDI notes, while CLAP together with MIDI gives CLAP
        // notes.
        m_midiNotes = (dialects & CLAP_NOTE_DIALECT_CLAP) == 0 &&
                      (dialects & (CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE)) != 0;
    }
    // With no audio ports at all, m_all64 stays false.
    m_all64 = ports.GetCount() > 0;
    for (int32_t i = 0; i < ports.GetCount(); ++i)
        if (!(ports[i]->flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS)) m_all64 = false;
    // Both directions are laid out even when the first fails, and either failure makes the result
    // false.
    const bool inputs = m_inputs.LayOut(ports, true);
    const bool outputs = m_outputs.LayOut(ports, false);
    return inputs && outputs;
}

// Starts a fresh event list for each block and adds parameter changes before notes.
void CClapProcessCall::AddEvents(const SCheckBlock& block) {
    m_events.Clear();
    for (int32_t i = 0; i < block.changeCount; ++i) {
        const SCheckChange& change = block.changes[i];
        // Drops events outside the block. With 64 frames, offset 64 or −1 is skipped.
        if (change.offset < 0 || change.offset >= block.frames) continue;
        m_events.AddParamValue(static_cast<uint32_t>(change.offset), change.id, change.value);
    }
    if (!m_noteOn || !block.notes) return;
    for (int32_t i = 0; i < block.noteCount; ++i) {
        const SCheckNote& note = block.notes[i];
        if (note.offset < 0 || note.offset >= block.frames) continue;
        const uint32_t time = static_cast<uint32_t>(note.offset);
        // the first note input port is index 0 among the note input ports
        if (m_midiNotes)
            m_events.AddMidiNote(time, note.on, 0, note.channel, note.key, note.velocity);
        else
            m_events.AddNote(time, note.on, 0, note.channel, note.key, note.velocity);
    }
}

// Returns null when either direction is not laid out, for lack of memory or because of too many
// channels, and also for an empty block.
const clap_process* CClapProcessCall::Prepare(const SCheckBlock& block, bool samples64) {
    if (!m_inputs.laidOut || !m_outputs.laidOut || block.frames < 1) return nullptr;
    // Only one sample width is passed on, and the other pair stays null in every buffer.
    float* const* inputs = samples64 ? nullptr : block.inputs;
    float* const* outputs = samples64 ? nullptr : block.outputs;
    double* const* inputs64 = samples64 ? block.inputs64 : nullptr;
    double* const* outputs64 = samples64 ? block.outputs64 : nullptr;
    // This checks only that a direction with channels has pointers, not how many there are.
    if ((m_inputs.channels > 0 && !inputs && !inputs64) || (m_outputs.channels > 0 && !outputs && !outputs64))
        return nullptr;
    m_inputs.Point(inputs, inputs64);
    m_outputs.Point(outputs, outputs64);
    AddEvents(block);

    const SCheckTransport& song = block.transport;
    // Zeroed again each block, so no field from the previous block survives.
    std::memset(&m_transport, 0, sizeof m_transport);
    m_transport.header.size = sizeof m_transport;
    m_transport.header.time = 0;
    m_transport.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    m_transport.header.type = CLAP_EVENT_TRANSPORT;
    m_transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                        CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                        (song.playing ? CLAP_TRANSPORT_IS_PLAYING : 0u);
    m_transport.song_pos_beats = BeatTime(song.quarterPosition);
    // The sample position is turned into seconds first. For example, 96000 samples at 48000 Hz
    // becomes 2 × CLAP_SECTIME_FACTOR.
    m_transport.song_pos_seconds = SecTime(static_cast<double>(song.samplePosition) / m_sampleRate);
    m_transport.tempo = song.tempo;
    m_transport.tempo_inc = 0;
    m_transport.bar_start = BeatTime(song.barStartQuarters);
    m_transport.bar_number = song.barNumber;
    m_transport.tsig_num = static_cast<uint16_t>(song.numerator);
    m_transport.tsig_denom = static_cast<uint16_t>(song.denominator);

    // The frames of all earlier blocks, so blocks of 64 frames get 0, 64, 128 and so on.
    m_process.steady_time = m_steadyTime;
    m_steadyTime += block.frames;
    m_process.frames_count = static_cast<uint32_t>(block.frames);
    m_process.transport = &m_transport;
    m_process.audio_inputs = m_inputs.buffers;
    m_process.audio_outputs = m_outputs.buffers;
    m_process.audio_inputs_count = m_inputs.ports;
    m_process.audio_outputs_count = m_outputs.ports;
    m_process.in_events = m_events.List();
    // Whatever the plug-in emits is taken and dropped.
    m_process.out_events = ClapDiscardingOutputEvents();
    return &m_process;
}
