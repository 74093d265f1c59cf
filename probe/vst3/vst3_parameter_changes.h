#pragma once
// The parameter changes of one process call (IParameterChanges): the input
// side carries none (the check moves no parameter), the output side accepts
// whatever the plug-in reports and keeps none of it. Both belong to an
// instance and are handed over only for the length of a process call, so their
// reference counting does nothing.
#include "probe/vst3/vst3_interface.h"

// The queue the output side hands out for every parameter: it takes any point
// and keeps none.
class CVst3DiscardingQueue final : public vst3::IParamValueQueue {
public:
    CVst3DiscardingQueue() = default;
    CVst3DiscardingQueue(const CVst3DiscardingQueue&) = delete;
    CVst3DiscardingQueue& operator=(const CVst3DiscardingQueue&) = delete;

    void SetParameterId(vst3::ParamID id) { m_id = id; }

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override { return 1; }
    vst3::uint32 VST3_API release() override { return 1; }

    vst3::ParamID VST3_API getParameterId() override { return m_id; }
    vst3::int32 VST3_API getPointCount() override { return 0; }
    vst3::tresult VST3_API getPoint(vst3::int32 index, vst3::int32& sampleOffset, vst3::ParamValue& value) override;
    vst3::tresult VST3_API addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index) override;

private:
    vst3::ParamID m_id = 0;
};

class CVst3ParameterChanges final : public vst3::IParameterChanges {
public:
    // `discards`: the output side; otherwise the empty input side, which
    // refuses additions.
    explicit CVst3ParameterChanges(bool discards) : m_discards(discards) {}
    CVst3ParameterChanges(const CVst3ParameterChanges&) = delete;
    CVst3ParameterChanges& operator=(const CVst3ParameterChanges&) = delete;

    // Before each process call: what the last one added is gone.
    void Clear() { m_added = false; }

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override { return 1; }
    vst3::uint32 VST3_API release() override { return 1; }

    // Once the plug-in added a parameter, it finds that one queue at index 0
    // (every parameter it adds shares it).
    vst3::int32 VST3_API getParameterCount() override { return m_added ? 1 : 0; }
    vst3::IParamValueQueue* VST3_API getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* VST3_API addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

private:
    const bool m_discards;
    CVst3DiscardingQueue m_queue;
    bool m_added = false;
};
