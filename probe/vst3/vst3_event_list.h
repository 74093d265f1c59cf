#pragma once
// The event lists of one process call (IEventList). The input list holds the
// notes the check sends, which the plug-in reads; the output list takes
// whatever the plug-in sends and keeps none of it. Both belong to an instance
// and are handed to the plug-in only for the length of its process call, so
// their reference counting does nothing.
#include <cstdint>

#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_object_base.h"

class CVst3EventList final : public CVst3Uncounted<vst3::IEventList> {
public:
    // More events than one block of the check ever sends.
    static constexpr int32_t kCapacity = 64;

    // `discards`: the output list, which accepts every addEvent and keeps
    // nothing; otherwise a list the plug-in may only read.
    explicit CVst3EventList(bool discards) : m_discards(discards) {}

    void Clear() { m_count = 0; }
    // Ours to fill, in the order of their sample offsets; false when full.
    bool Add(const vst3::Event& event);

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;

    vst3::int32 VST3_API getEventCount() override { return m_count; }
    vst3::tresult VST3_API getEvent(vst3::int32 index, vst3::Event& e) override;
    vst3::tresult VST3_API addEvent(vst3::Event& e) override;

private:
    const bool m_discards;
    vst3::Event m_events[kCapacity] = {};
    int32_t m_count = 0;
};
