// A module whose entry initialises but offers no plug-in factory: a host
// learns nothing from it, and still owes it deinit.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    module.offersFactory = false;
    GiveStereoEffectPorts(module.AddPlugin("com.heliodrum.test.no-factory", "No Factory"));
}
