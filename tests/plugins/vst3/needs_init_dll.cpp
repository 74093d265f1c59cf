// Shows that a host calls InitDll and keeps its host context alive:
// - the class records are set up by InitDll (and torn down by ExitDll), so
//   getClassInfo, getClassInfo2, getClassInfoUnicode and createInstance fault
//   (a read through a null pointer) unless InitDll came first;
// - each component keeps a thread that, after terminate, waits 200 ms and then
//   asks the host context (through a reference of its own) for
//   IHostApplication and its name. The thread holds a reference on the module,
//   so unloading it does not pull the code from under the thread.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

const STestVst3Bus kBuses[] = {
    {vst3::kAudio, vst3::kInput, 2, u"Stereo In", vst3::kMain, vst3::BusInfo::kDefaultActive},
    {vst3::kAudio, vst3::kOutput, 2, u"Stereo Out", vst3::kMain, vst3::BusInfo::kDefaultActive},
};

STestVst3Class Dependent() {
    STestVst3Class dependent;
    dependent.cid = vst3::MakeTuid(0x4844494E, 0x4E656564, 0x73000000, 0x0000000B);
    dependent.name = "Needs InitDll";
    dependent.buses = kBuses;
    dependent.busCount = 2;
    return dependent;
}

const STestVst3Class kClasses[] = {Dependent()};

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) {
    plugin.classes = kClasses;
    plugin.classCount = 1;
    plugin.classesNeedInitDll = true;
    plugin.lateHostThread = true;
}
