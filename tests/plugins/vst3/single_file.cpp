// An old-style module: a plain file rather than a bundle, a factory that admits
// only to IPluginFactory (no class records beyond PClassInfo), and no InitDll or
// ExitDll exports.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Gain() {
    STestVst3Class gain;
    gain.cid = vst3::MakeTuid(0x48445346, 0x4761696E, 0x00000000, 0x00000006);
    gain.name = "Single File Gain";
    gain.buses = kBuses;
    gain.busCount = 2;
    return gain;
}

const STestVst3Class kClasses[] = {Gain()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.vendor = "Heliodrum Old Style";
    plugin.factoryLevel = 1;
    plugin.factoryFlags = vst3::PFactoryInfo::kNoFlags;
    plugin.classes = kClasses;
    plugin.classCount = 1;
}
