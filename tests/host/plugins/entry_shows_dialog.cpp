// Shows a modal message box from its entry point and returns only when it is
// closed: a plug-in that asks for a licence before it lets a host go on. The
// hang diagnosis reads its title and text and takes its picture.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

AEffect* Enter(AEffect* effect) {
    MessageBoxW(nullptr, L"Enter your serial number to unlock Dialog Test.", L"Dialog Test Licence",
                MB_OK | MB_ICONINFORMATION);
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onEntry = &Enter; }
