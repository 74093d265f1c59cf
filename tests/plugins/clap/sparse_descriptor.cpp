// A descriptor with only what is mandatory besides vendor and version: no
// url, manual_url, support_url or description (all null) and no features.
// The plug-in offers no extension at all, so it has no ports.
#include "tests/plugins/clap/clap_kit.h"

void DescribeTestClapModule(STestClapModule& module) {
    STestClapPlugin& plugin = module.AddPlugin("com.heliodrum.test.sparse", "Sparse Descriptor");
    plugin.url = nullptr;
    plugin.manualUrl = nullptr;
    plugin.supportUrl = nullptr;
    plugin.description = nullptr;
    plugin.features = kTestClapNoFeatures;
}
