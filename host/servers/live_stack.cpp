/*
 * Builds two closures over a process handle for the stack scan. The first tests whether an address
 * follows a call by reading the seven bytes before it. The second reads a running thread's stack
 * as little-endian words. Both capture the handle itself, so it must stay open for as long as they
 * are called.
 */
#include "host/servers/live_stack.h"

#include <cstdint>

namespace heliodrum {

namespace {

// The most of a live thread's stack read when the dump does not hold it.
constexpr size_t kMostLiveStackBytes = 1u << 20;

}  // namespace

IsReturnAddress ReturnAddressCheck(HANDLE process) {
    return [process](uint64_t address) {
        uint8_t before[7];
        // An address below 7, or one beyond this process's pointer width, cannot be read from
        // here, so it counts as a return address instead of being dropped.
        if (address < sizeof before || address > UINTPTR_MAX) return true;  // cannot tell: keep it
        SIZE_T read = 0;
        const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(address - sizeof before));
        if (!ReadProcessMemory(process, at, before, sizeof before, &read) || read != sizeof before) return true;
        return EndsWithCall(before);
    };
}

LiveStackReader LiveStackOf(HANDLE process) {
    return [process](uint64_t stackPointer) {
        std::vector<uint64_t> words;
        if (stackPointer > UINTPTR_MAX) return words;
        BOOL wow64 = FALSE;
        IsWow64Process(process, &wow64);
        // A 32-bit scanner, or a 32-bit target under WOW64, reads 4-byte words.
        const size_t width = sizeof(void*) == 4 || wow64 ? 4 : 8;
        const auto at = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(stackPointer));
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQueryEx(process, at, &region, sizeof region) || region.State != MEM_COMMIT) return words;
        const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        size_t size = end - static_cast<uintptr_t>(stackPointer);
        if (size > kMostLiveStackBytes) size = kMostLiveStackBytes;
        std::vector<uint8_t> memory(size);
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, at, memory.data(), size, &read)) return words;
        for (size_t offset = 0; offset + width <= read; offset += width) {
            uint64_t value = 0;
            // Bytes 01 02 03 04 give the word 0x04030201.
            for (size_t i = width; i-- > 0;) value = value << 8 | memory[offset + i];
            words.push_back(value);
        }
        return words;
    };
}

}  // namespace heliodrum
