#include "probe/vst3/vst3_host_context.h"

using namespace vst3;

namespace {

// The plug-in interfaces a real host would talk to; a component may choose
// its behaviour by what the host admits to.
const STuid* const kSupportedPluginInterfaces[] = {
    &kIComponentIid, &kIAudioProcessorIid, &kIEditControllerIid, &kIConnectionPointIid, &kIComponentHandlerIid,
};

tresult AnswerQuery(const TUID iid, void** obj);

class CHostApplication final : public IHostApplication {
public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override { return AnswerQuery(iid, obj); }
    // static: there is nothing to count
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }

    tresult VST3_API getName(String128 name) override {
        if (!name) return kInvalidArgument;
        static_assert(sizeof(kVst3HostName) / sizeof(kVst3HostName[0]) <= 128, "the name fits a String128");
        for (size_t i = 0; i < sizeof(kVst3HostName) / sizeof(kVst3HostName[0]); ++i) name[i] = kVst3HostName[i];
        return kResultOk;
    }

    // Messages and attribute lists serve a component talking to its
    // controller, which a scan never creates.
    tresult VST3_API createInstance(TUID /*cid*/, TUID /*iid*/, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
};

class CInterfaceSupport final : public IPlugInterfaceSupport {
public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override { return AnswerQuery(iid, obj); }
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }

    tresult VST3_API isPlugInterfaceSupported(const TUID iid) override {
        for (const STuid* supported : kSupportedPluginInterfaces)
            if (IsTuid(iid, *supported)) return kResultTrue;
        return kResultFalse;
    }
};

CHostApplication g_hostApplication;
CInterfaceSupport g_interfaceSupport;

// One identity for both objects: FUnknown is always the host application.
tresult AnswerQuery(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (IsTuid(iid, kFUnknownIid) || IsTuid(iid, kIHostApplicationIid)) {
        *obj = static_cast<IHostApplication*>(&g_hostApplication);
        return kResultOk;
    }
    if (IsTuid(iid, kIPlugInterfaceSupportIid)) {
        *obj = static_cast<IPlugInterfaceSupport*>(&g_interfaceSupport);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace

FUnknown* Vst3HostContext() { return &g_hostApplication; }
