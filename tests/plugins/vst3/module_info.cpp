// One reverb class in a bundle with a moduleinfo.json. Built twice: as
// vst3_module_info, whose moduleinfo.json agrees with the module, and with
// TEST_VST3_INFO_LIES as vst3_module_info_lies, whose moduleinfo.json names the
// class differently and gives another version and other subcategories. The two
// differ in class id and name so that both can sit in one plug-in list.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

#ifdef TEST_VST3_INFO_LIES
constexpr vst3::STuid kReverbId = vst3::MakeTuid(0x48444C49, 0x52657662, 0x00000000, 0x00000005);
constexpr const char* kReverbName = "Honest Reverb";
#else
constexpr vst3::STuid kReverbId = vst3::MakeTuid(0x48444D49, 0x52657662, 0x00000000, 0x00000004);
constexpr const char* kReverbName = "Info Reverb";
#endif

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Stereo In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Reverb() {
    STestVst3Class reverb;
    reverb.cid = kReverbId;
    reverb.name = kReverbName;
    reverb.vendor = "Heliodrum Audio";
    reverb.version = "3.1.0";
    reverb.sdkVersion = "VST 3.7.9";
    reverb.subCategories = "Fx|Reverb";
    reverb.buses = kBuses;
    reverb.busCount = 2;
    return reverb;
}

const STestVst3Class kClasses[] = {Reverb()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.vendor = "Heliodrum Audio";
    plugin.classes = kClasses;
    plugin.classCount = 1;
}
