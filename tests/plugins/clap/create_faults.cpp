// Lists one stereo effect, then writes through a null pointer inside
// create_plugin (a real access violation, not handled by the module).
#include "tests/plugins/clap/clap_kit.h"

namespace {

void FaultInCreate(const char* /*pluginId*/) { TestClapWriteThroughNull(); }

}  // namespace

void DescribeTestClapModule(STestClapModule& module) {
    module.onCreate = &FaultInCreate;
    GiveStereoEffectPorts(module.AddPlugin("com.heliodrum.test.create-faults", "Faults In Create"));
}
