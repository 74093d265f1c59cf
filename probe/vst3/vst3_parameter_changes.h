#pragma once
// The parameter changes of one process call (IParameterChanges): the input
// side carries the points the check's automation sets (a queue per parameter,
// points in the order of their offsets), the output side accepts whatever the
// plug-in reports and keeps none of it. Both belong to an instance and are
// handed over only for the length of a process call, so their reference
// counting does nothing.
#include "probe/vst3/vst3_interface.h"

// One parameter's points. The output side's queue takes any point and keeps
// none; an input queue holds up to kMostPoints and refuses additions from the
// plug-in.
class CVst3ParameterQueue final : public vst3::IParamValueQueue {
public:
    static constexpr vst3::int32 kMostPoints = 8;

    explicit CVst3ParameterQueue(bool discards = false) : m_discards(discards) {}
    CVst3ParameterQueue(const CVst3ParameterQueue&) = delete;
    CVst3ParameterQueue& operator=(const CVst3ParameterQueue&) = delete;

    void Reset(vst3::ParamID id) {
        m_id = id;
        m_count = 0;
    }
    // A point of the input side; false when the queue is full.
    bool Add(vst3::int32 sampleOffset, vst3::ParamValue value);

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override { return 1; }
    vst3::uint32 VST3_API release() override { return 1; }

    vst3::ParamID VST3_API getParameterId() override { return m_id; }
    vst3::int32 VST3_API getPointCount() override { return m_discards ? 0 : m_count; }
    vst3::tresult VST3_API getPoint(vst3::int32 index, vst3::int32& sampleOffset, vst3::ParamValue& value) override;
    vst3::tresult VST3_API addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index) override;

private:
    const bool m_discards;
    vst3::ParamID m_id = 0;
    vst3::int32 m_count = 0;
    vst3::int32 m_offsets[kMostPoints] = {};
    vst3::ParamValue m_values[kMostPoints] = {};
};

class CVst3ParameterChanges final : public vst3::IParameterChanges {
public:
    static constexpr vst3::int32 kMostQueues = 16;

    // `discards`: the output side; otherwise the input side.
    explicit CVst3ParameterChanges(bool discards) : m_discards(discards), m_discarding(true) {}
    CVst3ParameterChanges(const CVst3ParameterChanges&) = delete;
    CVst3ParameterChanges& operator=(const CVst3ParameterChanges&) = delete;

    // Before each process call: what the last one carried is gone.
    void Clear() {
        m_added = false;
        m_count = 0;
    }
    // A point for parameter `id` on the input side, its queue made at its
    // first point; false when there is no room.
    bool AddPoint(vst3::ParamID id, vst3::int32 sampleOffset, vst3::ParamValue value);

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override { return 1; }
    vst3::uint32 VST3_API release() override { return 1; }

    // On the output side, once the plug-in added a parameter, it finds that
    // one queue at index 0 (every parameter it adds shares it).
    vst3::int32 VST3_API getParameterCount() override;
    vst3::IParamValueQueue* VST3_API getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* VST3_API addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

private:
    const bool m_discards;
    CVst3ParameterQueue m_discarding;
    bool m_added = false;
    CVst3ParameterQueue m_queues[kMostQueues];
    vst3::int32 m_count = 0;
};
