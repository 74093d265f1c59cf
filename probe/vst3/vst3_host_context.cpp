/*
 * Gives a plug-in one host context made of two objects, an application and an interface-support
 * answer, which share their owner's call counter and query routing. Each object's queryInterface
 * goes to Answer, so asking either one for FUnknown yields the application, and each can reach the
 * other. createInstance passes to CreateVst3HostObject only when the context was built to make
 * messages. The scan's shared context, returned by Vst3HostContext, counts nothing and makes
 * nothing.
 */
#include "probe/vst3/vst3_host_context.h"

#include "probe/vst3/vst3_host_message.h"

using namespace vst3;

namespace {

// The plug-in interfaces a real host would talk to; a component may choose
// its behaviour by what the host admits to.
const STuid* const kSupportedPluginInterfaces[] = {
    &kIComponentIid, &kIAudioProcessorIid, &kIEditControllerIid, &kIConnectionPointIid, &kIComponentHandlerIid,
};

}  // namespace

CVst3HostContext::CVst3HostContext(std::atomic<int32_t>* calls, bool makesMessages)
    : m_application(*this), m_support(*this), m_calls(calls), m_makesMessages(makesMessages) {}

FUnknown* CVst3HostContext::Unknown() { return &m_application; }

// One identity for both objects: FUnknown is always the host application.
tresult CVst3HostContext::Answer(const TUID iid, void** obj) {
    // Counted before the query is answered, so refused queries count too.
    Count();
    return AnswerVst3Query(iid, obj,
                           {{kFUnknownIid, &m_application},
                            {kIHostApplicationIid, &m_application},
                            {kIPlugInterfaceSupportIid, &m_support}});
}

tresult VST3_API CVst3HostContext::CApplication::queryInterface(const TUID iid, void** obj) {
    return m_owner.Answer(iid, obj);
}

tresult VST3_API CVst3HostContext::CApplication::getName(String128 name) {
    m_owner.Count();
    if (!name) return kInvalidArgument;
    static_assert(sizeof(kVst3HostName) / sizeof(kVst3HostName[0]) <= 128, "the name fits a String128");
    // The array's size includes its terminator, so the name arrives terminated; the static_assert
    // keeps the copy within the 128 units.
    for (size_t i = 0; i < sizeof(kVst3HostName) / sizeof(kVst3HostName[0]); ++i) name[i] = kVst3HostName[i];
    return kResultOk;
}

tresult VST3_API CVst3HostContext::CApplication::createInstance(TUID cid, TUID iid, void** obj) {
    m_owner.Count();
    if (!m_owner.m_makesMessages) {
        // A refusal still clears *obj, as a failed query does.
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    return CreateVst3HostObject(cid, iid, obj);
}

tresult VST3_API CVst3HostContext::CInterfaceSupport::queryInterface(const TUID iid, void** obj) {
    return m_owner.Answer(iid, obj);
}

tresult VST3_API CVst3HostContext::CInterfaceSupport::isPlugInterfaceSupported(const TUID iid) {
    m_owner.Count();
    for (const STuid* supported : kSupportedPluginInterfaces)
        if (IsTuid(iid, *supported)) return kResultTrue;
    return kResultFalse;
}

FUnknown* Vst3HostContext() {
    // Made on first call. A null counter makes Count do nothing.
    static CVst3HostContext s_scanContext(nullptr, false);
    return s_scanContext.Unknown();
}
