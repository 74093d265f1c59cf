// Touches 8 GiB, 64 MiB at a time, in its entry point (as far as its address
// space lets it), then waits for ever: on a machine with 8 GiB it would push
// everything else out long before any timeout.
#include <windows.h>

#include <cstring>

#include "tests/plugins/plugin_kit.h"

namespace {

AEffect* EatMemory(AEffect* effect) {
    constexpr SIZE_T kChunk = 64u << 20;
    const unsigned long long kAll = 8ull << 30;
    for (unsigned long long eaten = 0; eaten < kAll; eaten += kChunk) {
        void* chunk = VirtualAlloc(nullptr, kChunk, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!chunk) break;  // a 32-bit address space ends first
        std::memset(chunk, 0x5A, kChunk);
    }
    Sleep(INFINITE);
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Eats Memory";
    plugin.uniqueID = 0x45744D65;  // 'EtMe'
    plugin.onEntry = &EatMemory;
}
