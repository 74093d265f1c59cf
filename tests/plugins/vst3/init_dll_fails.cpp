// InitDll answers false. The module would otherwise work: a host that carries
// on regardless finds the class "Never Initialized".
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

STestVst3Class Refused() {
    STestVst3Class refused;
    refused.cid = vst3::MakeTuid(0x48444944, 0x4E6F496E, 0x69740000, 0x00000008);
    refused.name = "Never Initialized";
    return refused;
}

const STestVst3Class kClasses[] = {Refused()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.classes = kClasses;
    plugin.classCount = 1;
    plugin.initDllResult = false;
}
