// Ends the process that loads it from its entry point with ExitProcess(3), as
// a plug-in does whose copy protection gives up: no fault, no dump, only an
// exit code the scanner has to tell apart from a crash.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

AEffect* Enter(AEffect* effect) {
    ExitProcess(3);
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onEntry = &Enter; }
