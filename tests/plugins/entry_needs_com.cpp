// A plug-in that takes the host's COM and OLE for granted: its entry point
// creates a shell link object and takes the OLE clipboard without initialising
// either itself, does not look at the results and calls through the pointers
// it got. Under a host that has not initialised OLE on the calling thread a
// pointer stays null and the call faults.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include "tests/plugins/plugin_kit.h"

namespace {

AEffect* Enter(AEffect* effect) {
    IShellLinkW* link = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                     reinterpret_cast<void**>(&link));
    link->SetDescription(L"Heliodrum test link");
    link->Release();
    // the clipboard exists only for a thread that OleInitialize prepared
    IDataObject* clipboard = nullptr;
    OleGetClipboard(&clipboard);
    clipboard->Release();
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Needs Host COM";
    plugin.product = "COM Product";
    plugin.uniqueID = 0x436F4D78;  // 'CoMx'
    plugin.onEntry = &Enter;
}
