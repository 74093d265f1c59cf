// The state stage: a project saved and opened again. A state saved from the
// checked instance is loaded into a fresh one and saved from there; when the
// two differ, the stage finds out what kind of difference it is, since a host
// (and the plug-in's maker) must act on each differently:
//   bytes it never set     two fresh instances already save different states
//                          (alone no problem: an instance may keep a number
//                          of its own in its state)
//   late restore           the restored state is given back right only once
//                          the instance has processed
//   values that settle     a second round trip gives back what the first did,
//                          and not merely the defaults: values snapped to a
//                          parameter's step (a warning: nothing a user set is
//                          lost)
//   nothing to keep        an empty state that it will not load back (a
//                          warning too)
// Any other difference is a state the plug-in loses.
#include "probe/check/check_stages.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

namespace {

// How long a restored instance plays before its state is asked again.
constexpr double kSettleSeconds = 0.1;

// Owns the instances the stage makes.
class CStageInstance {
public:
    explicit CStageInstance(ICheckedInstance* instance) : m_instance(instance) {}
    CStageInstance(const CStageInstance&) = delete;
    CStageInstance& operator=(const CStageInstance&) = delete;
    ~CStageInstance() { delete m_instance; }
    ICheckedInstance* operator->() const { return m_instance; }
    ICheckedInstance& operator*() const { return *m_instance; }
    explicit operator bool() const { return m_instance != nullptr; }

private:
    ICheckedInstance* m_instance;
};

CWideString DifferenceText(const CStateBytes& given, const CStateBytes& back, int64_t difference) {
    return Format(L"first at byte %i (%i bytes given, %i given back)", static_cast<long long>(difference),
                  static_cast<int>(given.Size()), static_cast<int>(back.Size()));
}

}  // namespace

void RunStateStage(CCheckRun& run, ICheckedInstance& instance) {
    CCheckRecord& record = run.Record();
    if (!instance.HasState()) {
        LogInfo(L"It keeps no state; there is none to compare\n");
        return;
    }
    CStateBytes saved;
    CWideString problem;
    if (!instance.SaveState(saved, problem)) {
        record.AddProblem(Format(L"its state could not be saved: %s", problem));
        return;
    }
    const CStageInstance fresh(run.Create());
    if (!fresh) return;
    const CStageInstance other(run.Create());

    // what two instances that nobody touched save, for telling a difference
    // apart below (some plug-ins keep an instance's own number in their
    // state: defaults that differ are no problem by themselves)
    CStateBytes defaults, otherDefaults;
    const bool haveDefaults = fresh->SaveState(defaults, problem);
    const int64_t defaultsDiffer = haveDefaults && other && other->SaveState(otherDefaults, problem)
                                       ? defaults.FirstDifference(otherDefaults)
                                       : -1;

    CStateBytes back;
    if (!fresh->LoadState(saved, problem)) {
        if (saved.Size() == 0)
            record.AddWarning(Format(L"it saves an empty state and refuses to load it back (%s): there is nothing "
                                     L"to lose",
                                     problem));
        else
            record.AddProblem(Format(L"a fresh instance refused the state of %i bytes saved from another: %s",
                                     static_cast<int>(saved.Size()), problem));
        return;
    }
    if (!fresh->SaveState(back, problem)) {
        record.AddProblem(Format(L"its state could not be saved after it was restored: %s", problem));
        return;
    }
    const int64_t difference = saved.FirstDifference(back);
    record.stateRoundTrip = difference < 0 ? ERoundTrip::kEqual : ERoundTrip::kDifferent;
    if (difference < 0) return;

    // bytes it never set: they differ between any two instances
    if (defaultsDiffer >= 0) {
        record.AddProblem(Format(L"the state a fresh instance gave back differs from the state it was given, %s: its "
                                 L"default state differs between instances too (first at byte %i): bytes it never set",
                                 DifferenceText(saved, back, difference), static_cast<long long>(defaultsDiffer)));
        return;
    }

    // a state that takes effect at the next process call
    if (run.StartPlayStop(*fresh, SCheckSetup(), L"state, the restored instance", kSettleSeconds)) {
        CStateBytes processed;
        if (fresh->SaveState(processed, problem) && saved.FirstDifference(processed) < 0) {
            record.stateRoundTrip = ERoundTrip::kEqual;
            record.AddProblem(Format(L"the restored state takes effect only once it processes: saved before that, it "
                                     L"differs from the state it was given, %s",
                                     DifferenceText(saved, back, difference)));
            return;
        }
    }

    // values that settle: a second round trip changes nothing more, and what
    // came back is not merely the defaults
    CStateBytes again;
    if (other && back.Size() == saved.Size() && other->LoadState(back, problem) &&
        other->SaveState(again, problem) && back.FirstDifference(again) < 0 &&
        (!haveDefaults || back.FirstDifference(defaults) >= 0)) {
        record.AddWarning(Format(L"its state settles after one load: the values come back snapped to their "
                                 L"parameters' steps, %s, and a second load gives back the same",
                                 DifferenceText(saved, back, difference)));
        return;
    }
    record.AddProblem(Format(L"the state a fresh instance gave back differs from the state it was given, %s",
                             DifferenceText(saved, back, difference)));
}
