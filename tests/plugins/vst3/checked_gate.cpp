// The plug-ins of the check. Built as it is: "Checked Gate", a well-behaved
// gate opened by notes, with a side chain and a controller of its own. Built
// with TEST_VST3_FAULT set to an ETestVst3Fault: the same plug-in with that one
// fault (and a class id that ends in 0x100 plus the fault's number).
//   audio inputs  "Main In" (main, 2, default-active), "Side Chain" (aux, 1, not active)
//   audio outputs "Main Out" (main, 2, default-active), "Monitor Out" (aux, 1, not active)
//   event input   "Notes" (main, 1 channel, default-active)
// Latency 64 frames, tail 4800 frames, 3 parameters (told to the controller in
// a message once the two are connected), an editor of 320 x 200 pixels.
#include "tests/plugins/vst3/vst3_kit.h"

#ifndef TEST_VST3_FAULT
#define TEST_VST3_FAULT 0
#endif

namespace {

using namespace vst3;

constexpr ETestVst3Fault kFault = static_cast<ETestVst3Fault>(TEST_VST3_FAULT);
constexpr STuid kGateId = MakeTuid(0x48444348, 0x4B476174, 0x65000000, 0x00000100 + TEST_VST3_FAULT);
constexpr STuid kControllerId = MakeTuid(0x48444348, 0x4B436F6E, 0x74726F6C, 0x00000100 + TEST_VST3_FAULT);

const STestVst3Bus kBuses[] = {
    {kAudio, kInput, 2, u"Main In", kMain, BusInfo::kDefaultActive},
    {kAudio, kInput, 1, u"Side Chain", kAux, 0},
    {kAudio, kOutput, 2, u"Main Out", kMain, BusInfo::kDefaultActive},
    {kAudio, kOutput, 1, u"Monitor Out", kAux, 0},
    {kEvent, kInput, 1, u"Notes", kMain, BusInfo::kDefaultActive},
};

STestVst3Audio Sound() {
    STestVst3Audio sound;
    sound.latency = 64;
    sound.tail = 4800;
    sound.gatedByNotes = true;
    sound.parameters = 3;
    sound.fault = kFault;
    return sound;
}

STestVst3Controller Controls() {
    STestVst3Controller controls;
    controls.fault = kFault;
    return controls;
}

const STestVst3Audio kSound = Sound();
const STestVst3Controller kControls = Controls();

STestVst3Class Gate() {
    STestVst3Class gate;
    gate.cid = kGateId;
    gate.name = "Checked Gate";
    gate.subCategories = "Fx|Dynamics";
    gate.buses = kBuses;
    gate.busCount = sizeof(kBuses) / sizeof(kBuses[0]);
    gate.controller = &kControllerId;
    gate.audio = &kSound;
    return gate;
}

STestVst3Class Controller() {
    STestVst3Class controller;
    controller.cid = kControllerId;
    controller.category = kVstComponentControllerClass;
    controller.name = "Checked Gate Controller";
    controller.subCategories = "";
    controller.editController = &kControls;
    return controller;
}

const STestVst3Class kClasses[] = {Gate(), Controller()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.classes = kClasses;
    plugin.classCount = 2;
    if (kFault == ETestVst3Fault::kCallsHostAfterTerminate) {
        plugin.lateHostThread = true;
        plugin.lateHostDelayMs = 0;
        plugin.lateHostCalls = -1;
        plugin.lateHostIntervalMs = 2;
    }
}
