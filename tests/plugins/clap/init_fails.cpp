// The entry's init answers false: the module must be left alone from then on
// (no factory, no deinit). It would list one stereo effect otherwise.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    module.initSucceeds = false;
    GiveStereoEffectPorts(module.AddPlugin("com.heliodrum.test.init-fails", "Init Fails"));
}
