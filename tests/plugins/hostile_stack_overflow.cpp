// Recurses without end inside its entry point until the thread's stack runs
// out. The stack overflow arrives on a thread with almost no stack left, where
// the server's filter cannot do its usual work. For the end-to-end tests only:
// the overflow ends the process that loads it.
#include "tests/plugins/plugin_kit.h"

namespace {

// Never set: it keeps the compiler from proving the recursion endless (and
// turning it into a loop or warning about it).
volatile bool g_stop = false;

// Each level keeps a frame of its own that the compiler cannot drop, and uses
// it after the deeper call returns, so the call is never a tail call.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[256];
    frame[depth % 256] = static_cast<char>(depth);
    if (g_stop) return 0;
    return Recurse(depth + 1) + frame[depth % 256];
}

AEffect* Enter(AEffect* effect) {
    NoteInLog(Recurse(0) != 0 ? "returned" : "returned 0");
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onEntry = &Enter; }
