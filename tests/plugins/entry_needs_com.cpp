// A plug-in that takes the host's COM for granted: its entry point creates a
// shell link object without initialising COM itself, does not look at the
// result and calls through the pointer it got. Under a host that has not
// initialised COM on the calling thread the creation fails, the pointer stays
// null and the call faults.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "tests/plugins/plugin_kit.h"

namespace {

AEffect* Enter(AEffect* effect) {
    IShellLinkW* link = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                     reinterpret_cast<void**>(&link));
    link->SetDescription(L"Heliodrum test link");
    link->Release();
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Needs Host COM";
    plugin.product = "COM Product";
    plugin.uniqueID = 0x436F4D78;  // 'CoMx'
    plugin.onEntry = &Enter;
}
