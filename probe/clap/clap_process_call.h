#pragma once
// What one CLAP process call hands the plug-in, made from a block of the check
// course (probe/check/checked_plugin.h): a buffer for every audio port of
// both directions, the course's channels split over the ports in their order;
// the transport at the block's first frame; the block's notes on the first
// note input port; a steady time that only goes forward; and an output event
// list that takes everything.
#include <cstdint>

#include "probe/check/checked_plugin.h"
#include "probe/clap/clap_event_lists.h"
#include "probe/clap/clap_interface.h"
#include "probe/clap/clap_record.h"

class CClapProcessCall {
public:
    CClapProcessCall();
    CClapProcessCall(const CClapProcessCall&) = delete;
    CClapProcessCall& operator=(const CClapProcessCall&) = delete;
    ~CClapProcessCall();

    // Lays the buffers out for `ports` (audio ports, inputs first) and takes
    // the notes' port from `notePorts`: the first note input port, as CLAP
    // notes unless it speaks only MIDI. False when there was no memory for
    // the layout. Channels by the thousand are counted but not laid out: the
    // course feeds no such plug-in.
    bool Configure(const CClapAudioPortList& ports, const CClapNotePortList& notePorts, double sampleRate);

    // The channels of all ports of one direction (at most INT32_MAX).
    int32_t InputChannels() const { return m_inputs.channels; }
    int32_t OutputChannels() const { return m_outputs.channels; }
    bool TakesNotes() const { return m_noteOn; }
    // Whether every port (at least one) takes 64-bit samples.
    bool Offers64BitSamples() const { return m_all64; }

    // The call for `block`, whose channel pointers must be as many as the
    // ports' channels (64-bit ones when `samples64`); null when they are not
    // or the layout had no memory.
    const clap_process* Prepare(const SCheckBlock& block, bool samples64);

private:
    struct SDirection {
        clap_audio_buffer* buffers = nullptr;
        uint32_t ports = 0;
        uint32_t* portChannels = nullptr;
        float** channelPointers = nullptr;  // the plug-in's copy: it may not touch the course's
        double** channelPointers64 = nullptr;
        int32_t channels = 0;
        bool laidOut = false;

        // False only when there was no memory.
        bool LayOut(const CClapAudioPortList& all, bool inputs);
        void Release();
        // Points the ports' buffers at `channels` of the course's pointers
        // (one of the two pairs, the other null).
        void Point(float* const* pointers, double* const* pointers64);
    };

    void AddEvents(const SCheckBlock& block);

    SDirection m_inputs;
    SDirection m_outputs;
    bool m_noteOn = false;  // there is a note input port
    bool m_midiNotes = false;
    bool m_all64 = false;
    double m_sampleRate = 48000;
    int64_t m_steadyTime = 0;
    clap_event_transport m_transport;
    CClapInputEvents m_events;
    clap_process m_process;
};
