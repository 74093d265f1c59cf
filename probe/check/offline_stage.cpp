// The offline stage: rendered as a host bounces a project, faster than real
// time and in blocks of the maximum size; many plug-ins switch to other code
// (higher quality, no smoothing) for it.
#include "probe/check/check_stages.h"

namespace {

constexpr double kOfflineSeconds = 0.5;

}  // namespace

void RunOfflineStage(CCheckRun& run, ICheckedInstance& instance) {
    run.Enter(ECheckStage::kOffline);
    SCheckSetup setup;
    setup.offline = true;
    run.StartPlayStop(instance, setup, L"offline", kOfflineSeconds, setup.maxFrames);
}
