// Ignores the size of the effGetEffectName buffer and writes 100 KB of 'N'
// into it, far past the 512 bytes it gets: on the caller's stack such a write
// tramples every frame above the buffer and runs off the top of the stack. For
// the end-to-end tests only.
#include <cstring>

#include "tests/plugins/plugin_kit.h"

namespace {

constexpr size_t kOverrunBytes = 100 * 1024;

bool Dispatch(int32_t opcode, void* ptr, VstIntPtr& answer) {
    if (opcode != effGetEffectName || !ptr) return false;
    // volatile: the compiler must not drop or shorten the write
    volatile char* out = static_cast<char*>(ptr);
    for (size_t i = 0; i < kOverrunBytes; ++i) out[i] = 'N';
    answer = 1;
    return true;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onDispatch = &Dispatch; }
