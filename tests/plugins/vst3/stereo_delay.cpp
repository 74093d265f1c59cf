// One stereo effect class with every PClassInfo2 text filled in. Its InitDll and
// ExitDll are counted (TestVst3Counters), so a test can see they were paired.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Stereo In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Delay() {
    STestVst3Class delay;
    delay.cid = vst3::MakeTuid(0x48445354, 0x44656C61, 0x79000000, 0x00000001);
    delay.name = "Stereo Delay";
    delay.vendor = "Heliodrum Audio";
    delay.version = "1.4.2";
    delay.sdkVersion = "VST 3.7.9";
    delay.subCategories = "Fx|Delay";
    delay.classFlags = vst3::kDistributable;
    delay.buses = kBuses;
    delay.busCount = 2;
    return delay;
}

const STestVst3Class kClasses[] = {Delay()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.vendor = "Heliodrum Audio";
    plugin.classes = kClasses;
    plugin.classCount = 1;
}
