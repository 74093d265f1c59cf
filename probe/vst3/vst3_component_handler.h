#pragma once
// The host side of an edit controller (IComponentHandler): it takes edits and
// restart requests and answers that all is well; a check moves no parameter
// and reads latency and the like again when it needs them. Like the host
// context, a controller may keep it and call it from a thread of its own
// after it was let go, so it is never destroyed and its reference counting
// does nothing.
#include <atomic>
#include <cstdint>

#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_object_base.h"

class CVst3ComponentHandler final : public CVst3Uncounted<vst3::IComponentHandler> {
public:
    // `calls` counts every call but the reference counting; it must live as
    // long as the handler.
    explicit CVst3ComponentHandler(std::atomic<int32_t>& calls) : m_calls(calls) {}

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;

    vst3::tresult VST3_API beginEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API performEdit(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::tresult VST3_API endEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API restartComponent(vst3::int32 flags) override;

private:
    void Count() { m_calls.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<int32_t>& m_calls;
};
