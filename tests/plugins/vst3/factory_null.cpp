// GetPluginFactory answers null.
#include "tests/plugins/vst3/vst3_kit.h"

namespace {

vst3::IPluginFactory* Refuse(vst3::IPluginFactory* factory) {
    factory->release();  // the reference GetPluginFactory added for a caller there will not be
    return nullptr;
}

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) { plugin.onGetPluginFactory = &Refuse; }
