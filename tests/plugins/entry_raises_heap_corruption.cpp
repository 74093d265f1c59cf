// Raises the heap's corruption code itself inside its entry point, as a
// plug-in's own heap checks or runtime do: the exception's address lies in the
// system's RaiseException, the plug-in's frame below it. For the end-to-end
// tests only: the exception ends the process that loads it.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

constexpr DWORD kHeapCorruption = 0xC0000374;

AEffect* Enter(AEffect* effect) {
    RaiseException(kHeapCorruption, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onEntry = &Enter; }
