// Two audio classes and their controller in one module:
// - an instrument (event input, stereo output) with a non-ASCII name, described
//   only by the unicode records (IPluginFactory3): getClassInfo and
//   getClassInfo2 refuse its index;
// - an effect with an event output and an empty class vendor, so its vendor is
//   the factory's;
// - the instrument's "Component Controller Class".
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

constexpr vst3::STuid kSynthId = vst3::MakeTuid(0x48444D43, 0x53796E74, 0x68000000, 0x00000001);
constexpr vst3::STuid kEchoId = vst3::MakeTuid(0x48444D43, 0x4563686F, 0x00000000, 0x00000002);
constexpr vst3::STuid kControllerId = vst3::MakeTuid(0x48444D43, 0x436F6E74, 0x726F6C00, 0x00000003);

const STestVst3Bus kSynthBuses[] = {
    {vst3::kEvent, vst3::kInput, 16, u"MIDI In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Synth Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

const STestVst3Bus kEchoBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Main In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kInput, 2, u"Sidechain", vst3::kAux, 0},
    {vst3::kAudio, vst3::kOutput, 2, u"Main Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kEvent, vst3::kOutput, 16, u"Echoed Notes", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Synth() {
    STestVst3Class synth;
    synth.cid = kSynthId;
    synth.unicodeName = u"\u00DCn\u00EFcode Synth \u266A";  // "Ünïcode Synth ♪"
    synth.unicodeOnly = true;
    synth.vendor = "Heliodrum Synths";
    synth.version = "2.0.1";
    synth.subCategories = "Instrument|Synth";
    synth.classFlags = vst3::kDistributable | vst3::kSimpleModeSupported;
    synth.buses = kSynthBuses;
    synth.busCount = 2;
    synth.controller = &kControllerId;
    return synth;
}

STestVst3Class Echo() {
    STestVst3Class echo;
    echo.cid = kEchoId;
    echo.name = "Note Echo";
    echo.vendor = "";
    echo.version = "1.1.0";
    echo.subCategories = "Fx|Tools";
    echo.buses = kEchoBuses;
    echo.busCount = 4;
    return echo;
}

STestVst3Class Controller() {
    STestVst3Class controller;
    controller.cid = kControllerId;
    controller.category = vst3::kVstComponentControllerClass;
    controller.name = "Unicode Synth Controller";
    controller.vendor = "Heliodrum Synths";
    controller.version = "2.0.1";
    controller.subCategories = "";
    return controller;
}

const STestVst3Class kClasses[] = {Synth(), Echo(), Controller()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.vendor = "Heliodrum Multi Vendor";
    plugin.url = "https://heliodrum.example/multi";
    plugin.email = "mailto:multi@heliodrum.example";
    plugin.classes = kClasses;
    plugin.classCount = 3;
}
