// Plug-ins with one fault each, for checks: otherwise each is a stereo effect
// that plays well, with a state that round-trips and one parameter.
#include "tests/plugins/clap/clap_kit.h"

namespace {

STestClapPlugin& AddFaulty(STestClapModule& module, const char* id, const char* name, ETestClapFault fault) {
    STestClapPlugin& plugin = module.AddPlugin(id, name);
    GiveStereoEffectPorts(plugin);
    plugin.plays = true;
    plugin.offersState = true;
    plugin.offersParams = true;
    plugin.params = 1;
    plugin.fault = fault;
    return plugin;
}

}  // namespace

void DescribeTestClapModule(STestClapModule& module) {
    AddFaulty(module, "com.heliodrum.test.non-finite", "Non-Finite Output", ETestClapFault::kNonFiniteOutput);
    AddFaulty(module, "com.heliodrum.test.absurd-peak", "Absurd Peak", ETestClapFault::kAbsurdPeak);
    AddFaulty(module, "com.heliodrum.test.writes-past-buffers", "Writes Past Buffers",
              ETestClapFault::kWritesPastBuffers);
    AddFaulty(module, "com.heliodrum.test.save-fails", "Save Fails", ETestClapFault::kSaveFails);
    AddFaulty(module, "com.heliodrum.test.save-gigabytes", "Save Gigabytes", ETestClapFault::kSaveGigabytes);
    AddFaulty(module, "com.heliodrum.test.load-faults", "Load Faults", ETestClapFault::kLoadFaults);
    AddFaulty(module, "com.heliodrum.test.params-without-count", "Params Without Count",
              ETestClapFault::kParamsWithoutCount);
    AddFaulty(module, "com.heliodrum.test.calls-after-destroy", "Calls After Destroy",
              ETestClapFault::kCallsHostAfterDestroy);
    // -1 as a signed number, 4294967295 as CLAP's unsigned one
    STestClapPlugin& minusOne = AddFaulty(module, "com.heliodrum.test.latency-minus-one", "Latency Minus One",
                                          ETestClapFault::kNone);
    minusOne.offersLatency = true;
    minusOne.latency = UINT32_MAX;
    STestClapPlugin& enormous = AddFaulty(module, "com.heliodrum.test.latency-enormous", "Latency Enormous",
                                          ETestClapFault::kNone);
    enormous.offersLatency = true;
    enormous.latency = 20000000;  // over 7 minutes at 44.1 kHz
    // editors that say yes to a win32 window, then fail to open in one
    AddFaulty(module, "com.heliodrum.test.gui-crashes", "Gui Crashes", ETestClapFault::kGuiCrashes).offersGui = true;
    AddFaulty(module, "com.heliodrum.test.gui-create-refuses", "Gui Create Refuses", ETestClapFault::kGuiCreateRefuses)
        .offersGui = true;
    // faults only a host's way of running a plug-in meets: automation and an
    // offline bounce
    AddFaulty(module, "com.heliodrum.test.nan-at-maximum", "NaN At Maximum", ETestClapFault::kNanAtMaximum);
    AddFaulty(module, "com.heliodrum.test.nan-offline", "NaN Offline", ETestClapFault::kNanOffline);
    // parameters and instances a host's automation and a second insert meet
    AddFaulty(module, "com.heliodrum.test.senseless-range", "Senseless Range", ETestClapFault::kSenselessRange)
        .params = 2;
    AddFaulty(module, "com.heliodrum.test.count-changes", "Count Changes", ETestClapFault::kCountChangesWhenActive);
    AddFaulty(module, "com.heliodrum.test.one-instance-only", "One Instance Only", ETestClapFault::kOneInstanceOnly);
    AddFaulty(module, "com.heliodrum.test.hundred-thousand-params", "Hundred Thousand Params", ETestClapFault::kNone)
        .params = 100000;
    AddFaulty(module, "com.heliodrum.test.empty-state", "Empty State", ETestClapFault::kEmptyState);
    AddFaulty(module, "com.heliodrum.test.rescans-on-audio-thread", "Rescans On Audio Thread",
              ETestClapFault::kRescansOnAudioThread);
}
