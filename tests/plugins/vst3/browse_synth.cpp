// What a host's browser reads of a VST3 module: an audio class whose
// controller offers one program list, an ARA main factory class of the same
// name, and a compatibility class (the bundle has no moduleinfo.json) that
// names the VST 2 plug-in "Programs" (id 'Prgm') as one the audio class
// replaces. Its preset folder is "VST3 Presets\Heliodrum Browse Tests\Browse
// Synth"; the end-to-end test puts files there.
#include "tests/plugins/test_ara_factory.h"
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

constexpr vst3::STuid kSynthId = vst3::MakeTuid(0x48444272, 0x6F777365, 0x53796E74, 0x00000001);
constexpr vst3::STuid kControllerId = vst3::MakeTuid(0x48444272, 0x6F777365, 0x53796E74, 0x00000002);
constexpr vst3::STuid kAraId = vst3::MakeTuid(0x48444272, 0x6F777365, 0x53796E74, 0x00000003);
constexpr vst3::STuid kCompatibilityId = vst3::MakeTuid(0x48444272, 0x6F777365, 0x53796E74, 0x00000004);

const char16_t* const kPrograms[] = {u"Warm Hall", u"Bright Room", u"Plate"};
const STestVst3ProgramList kProgramList = {7, u"Factory", u"Browse Synth", kPrograms, 3};
const STestVst3Controller kController = {true, ETestVst3Fault::kNone, &kProgramList};

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

constexpr const char kCompatibility[] =
    "[{\"New\": \"48444272 6F777365 53796E74 00000001\", \"Old\": []},"
    " {\"New\": \"484442726F77736553796E7400000001\", \"Old\": [\"5653545072676D70726F6772616D7300\"]}]";

STestVst3Class Synth() {
    STestVst3Class synth;
    synth.cid = kSynthId;
    synth.name = "Browse Synth";
    synth.vendor = "Heliodrum Browse Tests";
    synth.subCategories = "Instrument|Synth";
    synth.buses = kBuses;
    synth.busCount = 1;
    synth.controller = &kControllerId;
    return synth;
}

STestVst3Class Controller() {
    STestVst3Class controller;
    controller.cid = kControllerId;
    controller.category = vst3::kVstComponentControllerClass;
    controller.name = "Browse Synth Controller";
    controller.editController = &kController;
    return controller;
}

STestVst3Class Ara() {
    STestVst3Class ara;
    ara.cid = kAraId;
    ara.category = vst3::kAraMainFactoryClass;
    ara.name = "Browse Synth";
    ara.araFactory = &kTestAraFactory;
    return ara;
}

STestVst3Class Compatibility() {
    STestVst3Class compatibility;
    compatibility.cid = kCompatibilityId;
    compatibility.category = vst3::kPluginCompatibilityClass;
    compatibility.name = "Browse Synth Compatibility";
    compatibility.compatibilityJson = kCompatibility;
    return compatibility;
}

const STestVst3Class kClasses[] = {Synth(), Controller(), Ara(), Compatibility()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.vendor = "Heliodrum Browse Tests";
    plugin.classes = kClasses;
    plugin.classCount = 4;
}
