// A plug-in that takes the host's COM and OLE for granted: its entry point
// creates a shell link object without initialising COM itself, does not look
// at the result and calls through the pointer it got; then it clears what it
// may have left on the clipboard through OLE, which only a thread that
// OleInitialize prepared may do, and treats a refusal as a failed start (no
// effect). A window on the thread (the server's badge) can give it a COM
// apartment by the way, but never OLE: only a host's OleInitialize does.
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
    if (FAILED(OleSetClipboard(nullptr))) return nullptr;
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Needs Host COM";
    plugin.product = "COM Product";
    plugin.uniqueID = 0x436F4D78;  // 'CoMx'
    plugin.onEntry = &Enter;
}
