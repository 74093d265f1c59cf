// The precision stage: a plug-in that offers 64-bit samples gets them, as
// hosts that mix in double precision give them; that path is code no 32-bit
// host ever ran.
#include "probe/check/check_stages.h"

namespace {

constexpr double kPrecisionSeconds = 0.5;

}  // namespace

void RunPrecisionStage(CCheckRun& run, ICheckedInstance& instance) {
    run.Enter(ECheckStage::kPrecision);
    const bool offered = instance.Offers64BitSamples();
    run.Record().precision64 = offered ? 1 : 0;
    if (!offered) return;
    SCheckSetup setup;
    setup.samples64 = true;
    run.StartPlayStop(instance, setup, L"precision (64-bit samples)", kPrecisionSeconds);
}
