// One effect with a stereo audio input, a one-channel control-voltage input
// (an audio bus flagged as control voltage) and a stereo output: the CV
// channel is no sound and must not be counted as an audio input.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

constexpr uint32_t kControlVoltage = vst3::BusInfo::kDefaultActive | vst3::BusInfo::kIsControlVoltage;

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Stereo In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kInput, 1, u"Cutoff CV", vst3::kAux, kControlVoltage},
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Filter() {
    STestVst3Class filter;
    filter.cid = vst3::MakeTuid(0x48444356, 0x46696C74, 0x65720000, 0x00000001);
    filter.name = "CV Filter";
    filter.subCategories = "Fx|Filter";
    filter.buses = kBuses;
    filter.busCount = 3;
    return filter;
}

const STestVst3Class kClasses[] = {Filter()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.classes = kClasses;
    plugin.classCount = 1;
}
