// Two effect classes: createInstance of the first answers kNoInterface (and
// stores null); the second is created normally.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Stereo In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Refuses() {
    STestVst3Class refuses;
    refuses.cid = vst3::MakeTuid(0x48444346, 0x52656675, 0x73650000, 0x00000009);
    refuses.name = "Refuses Creation";
    refuses.createFails = true;
    refuses.buses = kBuses;
    refuses.busCount = 2;
    return refuses;
}

STestVst3Class Created() {
    STestVst3Class created;
    created.cid = vst3::MakeTuid(0x48444346, 0x43726561, 0x74656400, 0x0000000A);
    created.name = "Created Anyway";
    created.buses = kBuses;
    created.busCount = 2;
    return created;
}

const STestVst3Class kClasses[] = {Refuses(), Created()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.classes = kClasses;
    plugin.classCount = 2;
}
