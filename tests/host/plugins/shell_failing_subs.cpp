// A shell of eight sub-plug-ins that all fail as they are made: the odd ids
// never return from the entry point, the even ones fault in it. The scanner
// stops asking after a few in a row and lists the rest as not scanned.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

const STestShellEntry kShells[] = {{1, "Hangs 1"},  {2, "Faults 2"}, {3, "Hangs 3"}, {4, "Faults 4"},
                                   {5, "Hangs 5"},  {6, "Faults 6"}, {7, "Hangs 7"}, {8, "Faults 8"}};

AEffect* Enter(AEffect* effect) {
    const int32_t requested = static_cast<int32_t>(CallHost(audioMasterCurrentId, nullptr));
    if (requested != 0 && requested % 2 == 0) WriteThroughNull();
    if (requested != 0) Sleep(INFINITE);
    effect->uniqueID = 0x4661696C;  // 'Fail'
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Failing Subs Shell";
    plugin.shells = kShells;
    plugin.shellCount = sizeof(kShells) / sizeof(kShells[0]);
    plugin.onEntry = &Enter;
    plugin.category = kTestCategoryShell;
}
