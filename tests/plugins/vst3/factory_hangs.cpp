// GetPluginFactory never returns (Sleep(INFINITE)). For the end-to-end tests only.
#include <windows.h>

#include "tests/plugins/vst3/vst3_kit.h"

namespace {

vst3::IPluginFactory* Hang(vst3::IPluginFactory* factory) {
    Sleep(INFINITE);
    return factory;
}

}  // namespace

void DescribeVst3TestPlugin(STestVst3Plugin& plugin) { plugin.onGetPluginFactory = &Hang; }
