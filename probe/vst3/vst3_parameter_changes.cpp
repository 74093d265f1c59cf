#include "probe/vst3/vst3_parameter_changes.h"

using namespace vst3;

tresult VST3_API CVst3DiscardingQueue::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (IsTuid(iid, kFUnknownIid) || IsTuid(iid, kIParamValueQueueIid)) {
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VST3_API CVst3DiscardingQueue::getPoint(int32 /*index*/, int32& /*sampleOffset*/, ParamValue& /*value*/) {
    return kInvalidArgument;  // it holds none
}

tresult VST3_API CVst3DiscardingQueue::addPoint(int32 /*sampleOffset*/, ParamValue /*value*/, int32& index) {
    index = 0;
    return kResultOk;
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

IParamValueQueue* VST3_API CVst3ParameterChanges::getParameterData(int32 index) {
    return m_added && index == 0 ? &m_queue : nullptr;
}

IParamValueQueue* VST3_API CVst3ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    if (!m_discards) return nullptr;
    m_queue.SetParameterId(id);
    m_added = true;
    index = 0;
    return &m_queue;
}
