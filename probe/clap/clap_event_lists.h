#pragma once
// The event lists of a check's process calls: the block's notes for the
// plug-in, in time order, as CLAP's own note events or as MIDI bytes (for a
// note port that only speaks MIDI), and an output list that takes every event
// the plug-in sends and keeps none (a check has nowhere to send them).
#include <cstdint>

#include "probe/clap/clap_interface.h"

class CClapInputEvents {
public:
    CClapInputEvents();
    CClapInputEvents(const CClapInputEvents&) = delete;
    CClapInputEvents& operator=(const CClapInputEvents&) = delete;

    void Clear() { m_count = 0; }
    // A key pressed (`on`) or released at frame `time` of the block, on note
    // input port `port` (its index); false when the list is full.
    bool AddNote(uint32_t time, bool on, int16_t port, int16_t channel, int16_t key, double velocity);
    bool AddMidiNote(uint32_t time, bool on, uint16_t port, int16_t channel, int16_t key, double velocity);
    // Parameter `id` set to `value` at frame `time`, for every note.
    bool AddParamValue(uint32_t time, clap_id id, double value);

    const clap_input_events* List() const { return &m_list; }

private:
    // The events a block carries: a note on and its note off, or the points
    // of an automated parameter, with room to spare.
    static constexpr uint32_t kCapacity = 24;

    union UEvent {
        clap_event_header header;
        clap_event_note note;
        clap_event_midi midi;
        clap_event_param_value param;
    };

    // A free place for an event at `time`, after every event already there at
    // or before it; null when full.
    UEvent* PlaceAt(uint32_t time);

    static uint32_t CLAP_ABI Size(const clap_input_events* list);
    static const clap_event_header* CLAP_ABI Get(const clap_input_events* list, uint32_t index);

    UEvent m_events[kCapacity];
    uint32_t m_count = 0;
    clap_input_events m_list;
};

// The list every process call sends its events to; it answers true to each.
const clap_output_events* ClapDiscardingOutputEvents();
