// Ends the process with a fast fail (__fastfail: `int 0x29` with the code in
// ecx/rcx) inside its entry point, as a runtime's failed security check does.
// For the end-to-end tests only: on Windows and under the 64-bit Wine the
// process ends at once with 0xC0000409, before any handler runs.
#include "tests/plugins/plugin_kit.h"

namespace {

// FAST_FAIL_FATAL_APP_EXIT
constexpr unsigned kFastFailCode = 7;

AEffect* Enter(AEffect* effect) {
    // MinGW's GCC has no __fastfail intrinsic
    __asm__ __volatile__("int $0x29" : : "c"(kFastFailCode) : "memory");
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onEntry = &Enter; }
