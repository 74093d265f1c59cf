// The instances stage: a second instance beside the first, as a user inserts
// the same plug-in twice. What the two share without knowing (static buffers,
// a counter of instances, a global that the first one's destruction frees)
// breaks here, not in a check of one instance alone.
#include "probe/check/check_stages.h"
#include "toolkit/format.h"

namespace {

constexpr double kSideBySideSeconds = 0.25;
constexpr double kAloneSeconds = 0.25;

}  // namespace

void RunInstancesStage(CCheckRun& run, ICheckedInstance*& instance) {
    run.Enter(ECheckStage::kInstances);
    const SCheckSetup setup;
    ICheckedInstance* second = run.Create();
    if (!second) {
        delete instance;
        instance = nullptr;
        return;
    }
    const bool firstStarted = run.Start(*instance, setup);
    const bool secondStarted = firstStarted && run.Start(*second, setup);
    if (firstStarted && secondStarted) {
        if (instance->InputChannels() != second->InputChannels() ||
            instance->OutputChannels() != second->OutputChannels()) {
            run.Record().AddProblem(Format(L"a second instance has %i input and %i output channels where the first "
                                           L"has %i and %i",
                                           second->InputChannels(), second->OutputChannels(),
                                           instance->InputChannels(), instance->OutputChannels()));
        } else {
            ICheckedInstance* const both[] = {instance, second};
            SRunPlan plan;
            plan.name = L"instances, two side by side";
            plan.frames = CCheckRun::FramesOf(kSideBySideSeconds, setup);
            run.PlayInTurn(both, 2, setup, plan);
        }
    }
    // the first goes while the second goes on: what it freed must not be
    // what the second still uses
    run.PlaceAtStage();
    instance->Stop();
    delete instance;
    instance = nullptr;
    if (secondStarted && run.CanGoOn()) {
        SRunPlan plan;
        plan.name = L"instances, the second after the first was destroyed";
        plan.frames = CCheckRun::FramesOf(kAloneSeconds, setup);
        run.Play(*second, setup, plan);
    }
    run.PlaceAtStage();
    second->Stop();
    delete second;
}
