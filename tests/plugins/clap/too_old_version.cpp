// A stereo effect whose entry claims interface version 0.9.0 (set by the
// build): a module of the development series, before the binary interface was
// fixed, so a host must not call it at all.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    GiveStereoEffectPorts(module.AddPlugin("com.heliodrum.test.too-old", "Too Old Version"));
}
