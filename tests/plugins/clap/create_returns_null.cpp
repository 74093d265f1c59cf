// Two stereo effects; create_plugin answers null for the first one listed, so
// a host has to carry on past a plug-in it cannot make to reach the second.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    STestClapPlugin& refused = module.AddPlugin("com.heliodrum.test.not-created", "Not Created");
    GiveStereoEffectPorts(refused);
    refused.notCreated = true;
    GiveStereoEffectPorts(module.AddPlugin("com.heliodrum.test.created", "Created"));
}
