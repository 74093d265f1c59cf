#pragma once
// The host as a VST3 component sees it through the context handed to
// initialize (and to a factory's setHostContext): an IHostApplication named
// "Heliodrum Plugin Scan Server" and an IPlugInterfaceSupport that admits to
// the interfaces a real host would use.
//
// Plug-ins may keep the context and call it from threads of their own at any
// time, after terminate and after their module was told goodbye included. So
// a context is never destroyed, its reference counting does nothing, and any
// thread may call it: the scan's is one static object, and a check's is made
// for the check and then left in place for good (a few dozen bytes a check).
#include <atomic>
#include <cstdint>

#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_object_base.h"

class CVst3HostContext final {
public:
    // `calls`, when given, counts every call into the context but the
    // reference counting (which a plug-in may well do late, as it lets go);
    // it must live as long as the context. `makesMessages`: createInstance
    // makes messages and attribute lists, which a component and a controller
    // connected to each other send; otherwise it makes nothing.
    CVst3HostContext(std::atomic<int32_t>* calls, bool makesMessages);
    CVst3HostContext(const CVst3HostContext&) = delete;
    CVst3HostContext& operator=(const CVst3HostContext&) = delete;

    // The context as handed to a plug-in: its IHostApplication.
    vst3::FUnknown* Unknown();

private:
    class CApplication final : public CVst3Uncounted<vst3::IHostApplication> {
    public:
        explicit CApplication(CVst3HostContext& owner) : m_owner(owner) {}
        vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
        vst3::tresult VST3_API getName(vst3::String128 name) override;
        vst3::tresult VST3_API createInstance(vst3::TUID cid, vst3::TUID iid, void** obj) override;

    private:
        CVst3HostContext& m_owner;
    };

    class CInterfaceSupport final : public CVst3Uncounted<vst3::IPlugInterfaceSupport> {
    public:
        explicit CInterfaceSupport(CVst3HostContext& owner) : m_owner(owner) {}
        vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
        vst3::tresult VST3_API isPlugInterfaceSupported(const vst3::TUID iid) override;

    private:
        CVst3HostContext& m_owner;
    };

    vst3::tresult Answer(const vst3::TUID iid, void** obj);
    void Count() {
        if (m_calls) m_calls->fetch_add(1, std::memory_order_relaxed);
    }

    CApplication m_application;
    CInterfaceSupport m_support;
    std::atomic<int32_t>* const m_calls;
    const bool m_makesMessages;
};

// The scan's context, borrowed for the life of the process: counts nothing,
// makes nothing.
vst3::FUnknown* Vst3HostContext();

// What getName writes.
constexpr char16_t kVst3HostName[] = u"Heliodrum Plugin Scan Server";
