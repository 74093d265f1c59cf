// Puts an unhandled-exception filter of its own in place while it answers
// effGetEffectName, one that takes every exception (EXCEPTION_EXECUTE_HANDLER:
// the process ends quietly with the exception's code), and then writes through
// a null pointer while it answers effGetVendorString, the next query. For the
// end-to-end tests only: the fault ends the process that loads it.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

LONG WINAPI TakeEverything(EXCEPTION_POINTERS* /*exception*/) { return EXCEPTION_EXECUTE_HANDLER; }

bool Dispatch(int32_t opcode, void* /*ptr*/, VstIntPtr& /*answer*/) {
    if (opcode == effGetEffectName) SetUnhandledExceptionFilter(&TakeEverything);
    if (opcode == effGetVendorString) WriteThroughNull();
    return false;  // the usual answers otherwise
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Own Filter";
    plugin.onDispatch = &Dispatch;
}
