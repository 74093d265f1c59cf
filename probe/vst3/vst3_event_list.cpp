/*
 * A fixed array filled by Add and read back by index through getEvent.
 */
#include "probe/vst3/vst3_event_list.h"

using namespace vst3;

bool CVst3EventList::Add(const Event& event) {
    // A full list refuses the event, so m_count never passes kCapacity and getEvent stays inside
    // m_events.
    if (m_count >= kCapacity) return false;
    m_events[m_count++] = event;
    return true;
}

tresult VST3_API CVst3EventList::queryInterface(const TUID iid, void** obj) {
    return AnswerVst3Query(iid, obj, {{kFUnknownIid, this}, {kIEventListIid, this}});
}

tresult VST3_API CVst3EventList::getEvent(int32 index, Event& e) {
    if (index < 0 || index >= m_count) return kInvalidArgument;
    e = m_events[index];
    return kResultOk;
}

// Nothing is stored either way; only the answer differs, kResultOk for the output list and
// kResultFalse otherwise.
tresult VST3_API CVst3EventList::addEvent(Event& /*e*/) { return m_discards ? kResultOk : kResultFalse; }
