/*
 * Builds the event lists a CLAP process call reads and writes. Each Add method gets a slot from
 * PlaceAt, which keeps the fixed array sorted by frame. It then zeroes the slot and fills one kind
 * of event in the union. The list's ctx points back at this object, so the static Size and Get
 * answer the plug-in from m_count and the array.
 */
#include "probe/clap/clap_event_lists.h"

#include <cstring>

namespace {

// Drops every event, and answers true so the plug-in sees each push succeed.
bool CLAP_ABI DiscardEvent(const clap_output_events*, const clap_event_header*) { return true; }

const clap_output_events kDiscarding = {nullptr, &DiscardEvent};

clap_event_header Header(uint32_t size, uint32_t time, uint16_t type) {
    clap_event_header header;
    header.size = size;
    header.time = time;
    header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    header.type = type;
    header.flags = 0;
    return header;
}

}  // namespace

// The list's ctx is this object, so the list is only valid while this object lives at this
// address.
CClapInputEvents::CClapInputEvents() : m_list{this, &Size, &Get} { std::memset(m_events, 0, sizeof m_events); }

CClapInputEvents::UEvent* CClapInputEvents::PlaceAt(uint32_t time) {
    if (m_count == kCapacity) return nullptr;
    uint32_t place = m_count;
    // Insertion step that shifts later events up one place. Events with an equal time stay ahead,
    // so events on the same frame keep the order they were added. For example, with times 0, 64,
    // 64, an event at 32 lands at index 1.
    while (place > 0 && m_events[place - 1].header.time > time) {
        m_events[place] = m_events[place - 1];
        --place;
    }
    ++m_count;
    return &m_events[place];
}

bool CClapInputEvents::AddNote(uint32_t time, bool on, int16_t port, int16_t channel, int16_t key,
                               double velocity) {
    UEvent* event = PlaceAt(time);
    if (!event) return false;
    // Zeroes the whole union so that nothing from an earlier, larger event is left in the slot.
    std::memset(event, 0, sizeof *event);
    clap_event_note& note = event->note;
    note.header = Header(sizeof note, time, on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF);
    note.note_id = -1;  // the check gives no note ids: notes are told apart by key
    note.port_index = port;
    note.channel = channel;
    note.key = key;
    note.velocity = velocity;
    return true;
}

bool CClapInputEvents::AddMidiNote(uint32_t time, bool on, uint16_t port, int16_t channel, int16_t key,
                                   double velocity) {
    UEvent* event = PlaceAt(time);
    if (!event) return false;
    std::memset(event, 0, sizeof *event);
    clap_event_midi& midi = event->midi;
    midi.header = Header(sizeof midi, time, CLAP_EVENT_MIDI);
    midi.port_index = port;
    // The channel is masked to 0–15 to fit the low nibble of the status byte.
    midi.data[0] = static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel & 0x0F));
    midi.data[1] = static_cast<uint8_t>(key & 0x7F);
    // a note on of velocity 0 is a note off in MIDI: an audible note on keeps 1 at least
    int velocity7 = static_cast<int>(velocity * 127.0 + 0.5);
    if (velocity7 > 127) velocity7 = 127;
    if (velocity7 < (on ? 1 : 0)) velocity7 = on ? 1 : 0;
    midi.data[2] = static_cast<uint8_t>(velocity7);
    return true;
}

bool CClapInputEvents::AddParamValue(uint32_t time, clap_id id, double value) {
    UEvent* event = PlaceAt(time);
    if (!event) return false;
    std::memset(event, 0, sizeof *event);
    clap_event_param_value& param = event->param;
    param.header = Header(sizeof param, time, CLAP_EVENT_PARAM_VALUE);
    param.param_id = id;
    param.cookie = nullptr;  // the plug-in finds the parameter by its id
    param.note_id = -1;
    param.port_index = -1;
    param.channel = -1;
    param.key = -1;
    param.value = value;
    return true;
}

uint32_t CLAP_ABI CClapInputEvents::Size(const clap_input_events* list) {
    // A null list or ctx counts as empty.
    if (!list || !list->ctx) return 0;
    return static_cast<const CClapInputEvents*>(list->ctx)->m_count;
}

const clap_event_header* CLAP_ABI CClapInputEvents::Get(const clap_input_events* list, uint32_t index) {
    if (!list || !list->ctx) return nullptr;
    const auto* events = static_cast<const CClapInputEvents*>(list->ctx);
    // An index at or past the count gives null.
    return index < events->m_count ? &events->m_events[index].header : nullptr;
}

const clap_output_events* ClapDiscardingOutputEvents() { return &kDiscarding; }
