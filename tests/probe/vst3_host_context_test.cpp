// The host context a VST3 component gets: what it admits to, what it answers,
// and that nothing a plug-in does to its references ends it.
#include <gtest/gtest.h>

#include <string>

#include "probe/vst3/vst3_host_context.h"

namespace {

using namespace vst3;

void* Query(FUnknown* object, const STuid& iid, tresult& result) {
    void* answer = reinterpret_cast<void*>(0x1);  // must be overwritten either way
    result = object->queryInterface(iid.bytes, &answer);
    return answer;
}

template <typename TInterface>
TInterface* Expect(FUnknown* object, const STuid& iid) {
    tresult result = kInternalError;
    void* answer = Query(object, iid, result);
    EXPECT_EQ(kResultOk, result);
    EXPECT_NE(nullptr, answer);
    return static_cast<TInterface*>(answer);
}

TEST(Vst3HostContext, AdmitsToItsThreeInterfacesFromEitherSide) {
    FUnknown* context = Vst3HostContext();
    auto* host = Expect<IHostApplication>(context, kIHostApplicationIid);
    auto* support = Expect<IPlugInterfaceSupport>(context, kIPlugInterfaceSupportIid);
    ASSERT_TRUE(host && support);
    // one identity: FUnknown is the same object whichever interface is asked
    EXPECT_EQ(static_cast<FUnknown*>(host), Expect<FUnknown>(context, kFUnknownIid));
    EXPECT_EQ(static_cast<FUnknown*>(host), Expect<FUnknown>(support, kFUnknownIid));
    EXPECT_EQ(host, Expect<IHostApplication>(support, kIHostApplicationIid));
    EXPECT_EQ(support, Expect<IPlugInterfaceSupport>(host, kIPlugInterfaceSupportIid));
}

TEST(Vst3HostContext, RefusesEveryOtherInterfaceWithNull) {
    const STuid refused[] = {kIComponentIid, kIPluginBaseIid, kIPluginFactoryIid, kIEditControllerIid,
                             kIMessageIid, kIAttributeListIid, MakeTuid(0, 0, 0, 1)};
    for (FUnknown* side : {Vst3HostContext(), static_cast<FUnknown*>(Expect<IPlugInterfaceSupport>(
                                                   Vst3HostContext(), kIPlugInterfaceSupportIid))}) {
        for (const STuid& iid : refused) {
            tresult result = kResultOk;
            EXPECT_EQ(nullptr, Query(side, iid, result));
            EXPECT_EQ(kNoInterface, result);
        }
        EXPECT_EQ(kInvalidArgument, side->queryInterface(kFUnknownIid.bytes, nullptr));
    }
}

TEST(Vst3HostContext, NamesItselfTerminatedInAString128) {
    auto* host = Expect<IHostApplication>(Vst3HostContext(), kIHostApplicationIid);
    ASSERT_NE(nullptr, host);
    String128 name;
    for (char16& unit : name) unit = u'#';
    EXPECT_EQ(kResultOk, host->getName(name));
    EXPECT_EQ(std::u16string(u"Heliodrum Plugin Scan Server"), std::u16string(name));
    EXPECT_EQ(kInvalidArgument, host->getName(nullptr));
}

TEST(Vst3HostContext, CreatesNothing) {
    auto* host = Expect<IHostApplication>(Vst3HostContext(), kIHostApplicationIid);
    ASSERT_NE(nullptr, host);
    TUID cid;
    TUID iid;
    CopyTuid(cid, kIMessageIid);
    CopyTuid(iid, kIMessageIid);
    void* created = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(kNoInterface, host->createInstance(cid, iid, &created));
    EXPECT_EQ(nullptr, created);
    EXPECT_EQ(kNoInterface, host->createInstance(cid, iid, nullptr));
}

TEST(Vst3HostContext, SupportsTheInterfacesOfARealHostOnly) {
    auto* support = Expect<IPlugInterfaceSupport>(Vst3HostContext(), kIPlugInterfaceSupportIid);
    ASSERT_NE(nullptr, support);
    const struct {
        const char* what;
        STuid iid;
        tresult answer;
    } cases[] = {
        {"IComponent", kIComponentIid, kResultTrue},
        {"IAudioProcessor", kIAudioProcessorIid, kResultTrue},
        {"IEditController", kIEditControllerIid, kResultTrue},
        {"IConnectionPoint", kIConnectionPointIid, kResultTrue},
        {"IComponentHandler", kIComponentHandlerIid, kResultTrue},
        {"FUnknown", kFUnknownIid, kResultFalse},
        {"IPluginBase", kIPluginBaseIid, kResultFalse},
        {"IPluginFactory3", kIPluginFactory3Iid, kResultFalse},
        {"IHostApplication", kIHostApplicationIid, kResultFalse},
        {"IMessage", kIMessageIid, kResultFalse},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer, support->isPlugInterfaceSupported(c.iid.bytes)) << c.what;
    EXPECT_EQ(kResultFalse, support->isPlugInterfaceSupported(nullptr));
}

TEST(Vst3HostContext, ReleasesTooManyDoNotEndIt) {
    FUnknown* context = Vst3HostContext();
    for (int i = 0; i < 5; ++i) context->release();
    auto* host = Expect<IHostApplication>(context, kIHostApplicationIid);
    ASSERT_NE(nullptr, host);
    for (int i = 0; i < 5; ++i) host->release();
    String128 name = {};
    EXPECT_EQ(kResultOk, host->getName(name));
    EXPECT_EQ(u'H', name[0]);
}

}  // namespace
