// Does real work while it is examined, as plug-ins do that build their tables
// (filters, wavetables, oversampling kernels) in their entry point: about
// 100 ms of floating-point computation on this machine's cores under Wine (an
// emulated 32-bit run takes well over a second). For the benchmark of two
// servers against one, where plug-ins that do nothing leave no work to share.
#include <cmath>

#include "tests/plugins/plugin_kit.h"

namespace {

// The table's values feed the answer, so the compiler cannot drop the work.
volatile double g_tableSum = 0;

AEffect* Enter(AEffect* effect) {
    double sum = 0;
    for (int pass = 0; pass < 20; ++pass) {
        for (int i = 0; i < 65536; ++i) {
            const double phase = (i + pass * 0.5) * (6.283185307179586 / 65536.0);
            sum += std::sin(phase) * std::cos(phase * 3.0) + std::sqrt(i + 1.0);
        }
    }
    g_tableSum = sum;
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Builds Tables";
    plugin.onEntry = &Enter;
}
