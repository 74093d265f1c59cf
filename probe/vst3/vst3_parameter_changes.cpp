/*
 * Holds parameter changes in fixed arrays, in one of two modes chosen by m_discards. Without it,
 * the host fills the object through AddPoint, one queue per parameter id, and a plug-in may only
 * read those queues. With it, the object takes what a plug-in adds: addParameterData hands out one
 * shared queue, whose addPoint answers kResultOk and keeps nothing, and getPoint on it fails.
 * queryInterface here adds no reference.
 */
#include "probe/vst3/vst3_parameter_changes.h"

using namespace vst3;

// Points are appended in call order, with no sorting by offset; once kMostPoints is reached, the
// point is dropped and false returned.
bool CVst3ParameterQueue::Add(int32 sampleOffset, ParamValue value) {
    if (m_discards || m_count == kMostPoints) return false;
    m_offsets[m_count] = sampleOffset;
    m_values[m_count++] = value;
    return true;
}

tresult VST3_API CVst3ParameterQueue::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (IsTuid(iid, kFUnknownIid) || IsTuid(iid, kIParamValueQueueIid)) {
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VST3_API CVst3ParameterQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (m_discards || index < 0 || index >= m_count) return kInvalidArgument;
    sampleOffset = m_offsets[index];
    value = m_values[index];
    return kResultOk;
}

tresult VST3_API CVst3ParameterQueue::addPoint(int32 /*sampleOffset*/, ParamValue /*value*/, int32& index) {
    index = 0;
    // what the host sends is not the plug-in's to add to
    return m_discards ? kResultOk : kResultFalse;
}

// A point for an id already present goes to that id's queue. A new id takes the next of the
// kMostQueues slots, reset with the id first.
bool CVst3ParameterChanges::AddPoint(ParamID id, int32 sampleOffset, ParamValue value) {
    if (m_discards) return false;
    for (int32 i = 0; i < m_count; ++i)
        if (m_queues[i].getParameterId() == id) return m_queues[i].Add(sampleOffset, value);
    if (m_count == kMostQueues) return false;
    CVst3ParameterQueue& queue = m_queues[m_count++];
    queue.Reset(id);
    return queue.Add(sampleOffset, value);
}

tresult VST3_API CVst3ParameterChanges::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (IsTuid(iid, kFUnknownIid) || IsTuid(iid, kIParameterChangesIid)) {
        *obj = static_cast<IParameterChanges*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 VST3_API CVst3ParameterChanges::getParameterCount() {
    // While discarding, the count is 1 once the plug-in has added anything, and 0 before that.
    if (m_discards) return m_added ? 1 : 0;
    return m_count;
}

IParamValueQueue* VST3_API CVst3ParameterChanges::getParameterData(int32 index) {
    if (m_discards) return m_added && index == 0 ? &m_discarding : nullptr;
    return index >= 0 && index < m_count ? &m_queues[index] : nullptr;
}

// Every id gets the same queue, reset with the latest id: adding 5 and then 7 leaves one queue,
// for 7, with index 0 both times.
IParamValueQueue* VST3_API CVst3ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    if (!m_discards) return nullptr;
    m_discarding.Reset(id);
    m_added = true;
    index = 0;
    return &m_discarding;
}
