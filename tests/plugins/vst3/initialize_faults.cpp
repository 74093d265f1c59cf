// Writes through a null pointer at the start of its component's initialize (a
// real access violation, not handled by the plug-in). For the end-to-end tests
// only.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Stereo In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Faulty() {
    STestVst3Class faulty;
    faulty.cid = vst3::MakeTuid(0x48444946, 0x61756C74, 0x00000000, 0x00000007);
    faulty.name = "Faults In Initialize";
    faulty.buses = kBuses;
    faulty.busCount = 2;
    return faulty;
}

const STestVst3Class kClasses[] = {Faulty()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.classes = kClasses;
    plugin.classCount = 1;
    plugin.onInitialize = &WriteThroughNullVst3;
}
