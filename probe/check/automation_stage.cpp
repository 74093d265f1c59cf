// The automation stage: what a song's automation and a user's hand on a knob
// do to a plug-in while it plays. Each automatable parameter in turn gets one
// block at its minimum, one at its maximum, one swept from the minimum to the
// maximum by points inside the block, and one back at its default, so that a
// problem or a crash names the parameter and the value that caused it.
#include <cmath>
#include <cstdio>
#include <new>

#include "probe/check/check_stages.h"
#include "toolkit/format.h"

namespace {

// Parameters moved at most; a plug-in with more has the rest left alone
// (the record says how many were moved).
constexpr int32_t kMostAutomated = 512;
// Parameters described at most while looking for automatable ones.
constexpr int32_t kMostDescribed = 4096;
constexpr int32_t kBlockFrames = 64;
constexpr int32_t kStepsPerParameter = 4;  // minimum, maximum, swept, default
constexpr int32_t kSweepPoints = 4;

enum EStep { kMinimum, kMaximum, kSwept, kDefault };

// A value as people read it: "1", "0.25", "2e+06".
CWideString ValueText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return Format(L"%S", text);
}

// A parameter's name as a problem quotes it: on one line and cut short.
CWideString QuotedName(const CWideString& name) {
    wchar_t shown[kLongestParameterName + 1];
    int32_t length = 0;
    const wchar_t* text = name.Text();
    for (int32_t i = 0; text && text[i] && length < kLongestParameterName; ++i)
        shown[length++] = text[i] < 0x20 || text[i] == 0x7F ? L'?' : text[i];
    shown[length] = 0;
    return Format(L"\"%s\"", shown);
}

bool IsSaneRange(const SCheckParameter& parameter) {
    return std::isfinite(parameter.minimum) && std::isfinite(parameter.maximum) &&
           std::isfinite(parameter.defaultValue) && parameter.minimum <= parameter.maximum &&
           parameter.defaultValue >= parameter.minimum && parameter.defaultValue <= parameter.maximum;
}

class CAutomation final : public IBlockChanges {
public:
    // Describes the instance's parameters and keeps the automatable ones
    // whose range makes sense; problems for those that do not.
    void Learn(ICheckedInstance& instance, CCheckRecord& record) {
        const int32_t count = instance.ParameterCount();
        m_countBefore = count;
        int32_t senseless = 0;
        CWideString firstSenseless;
        for (int32_t i = 0; i < count && i < kMostDescribed && m_count < kMostAutomated; ++i) {
            SCheckParameter& parameter = m_parameters[m_count];
            parameter = SCheckParameter();
            CWideString problem;
            if (!instance.DescribeParameter(i, parameter, problem)) {
                if (m_undescribed++ == 0)
                    record.AddProblem(Format(L"its parameter %i of %i could not be described: %s", i + 1, count,
                                             problem));
                continue;
            }
            if (!parameter.automatable) continue;
            if (!IsSaneRange(parameter)) {
                if (senseless++ == 0)
                    firstSenseless = Format(L"%s (id %i) goes from %s to %s with its default at %s",
                                            QuotedName(parameter.name), static_cast<long long>(parameter.id),
                                            ValueText(parameter.minimum), ValueText(parameter.maximum),
                                            ValueText(parameter.defaultValue));
                continue;
            }
            m_indexes[m_count++] = i;
        }
        if (senseless == 1)
            record.AddProblem(Format(L"its parameter %s, a range that makes no sense: it is not automated",
                                     firstSenseless));
        else if (senseless > 1)
            record.AddProblem(Format(L"%i of its parameters have ranges that make no sense (the first: %s): they "
                                     L"are not automated",
                                     senseless, firstSenseless));
    }

    int32_t Count() const { return m_count; }
    int32_t CountBefore() const { return m_countBefore; }

    int32_t ChangesFor(int32_t index, int32_t frames, SCheckChange* out, int32_t capacity) override {
        const int32_t which = index / kStepsPerParameter;
        if (which >= m_count || capacity < kSweepPoints) return 0;
        const SCheckParameter& parameter = m_parameters[which];
        const auto change = [&](int32_t offset, double value) {
            SCheckChange made;
            made.parameter = m_indexes[which];
            made.id = parameter.id;
            made.offset = offset;
            made.value = value;
            return made;
        };
        const CWideString name = QuotedName(parameter.name);
        const long long id = parameter.id;
        switch (static_cast<EStep>(index % kStepsPerParameter)) {
            case kMinimum:
                out[0] = change(0, parameter.minimum);
                Word(Format(L"%s (id %i) was set to %s (its minimum)", name, id, ValueText(parameter.minimum)));
                return 1;
            case kMaximum:
                out[0] = change(0, parameter.maximum);
                Word(Format(L"%s (id %i) was set to %s (its maximum)", name, id, ValueText(parameter.maximum)));
                return 1;
            case kSwept:
                for (int32_t k = 0; k < kSweepPoints; ++k)
                    out[k] = change(frames * k / kSweepPoints,
                                    parameter.minimum + (parameter.maximum - parameter.minimum) * k / (kSweepPoints - 1));
                Word(Format(L"%s (id %i) was swept from %s to %s", name, id, ValueText(parameter.minimum),
                            ValueText(parameter.maximum)));
                return kSweepPoints;
            case kDefault:
                out[0] = change(0, parameter.defaultValue);
                Word(Format(L"%s (id %i) was set to %s (its default)", name, id, ValueText(parameter.defaultValue)));
                return 1;
        }
        return 0;
    }

    const wchar_t* LastChangeWords() const override { return m_words; }

private:
    void Word(const CWideString& words) {
        int32_t i = 0;
        const wchar_t* text = words.Text();
        for (; text && text[i] && i < kPlaceUnits / 2 - 1; ++i) m_words[i] = text[i];
        m_words[i] = 0;
    }

    SCheckParameter m_parameters[kMostAutomated];
    int32_t m_indexes[kMostAutomated] = {};
    int32_t m_count = 0;
    int32_t m_countBefore = 0;
    int32_t m_undescribed = 0;
    wchar_t m_words[kPlaceUnits / 2] = {};
};

}  // namespace

void RunAutomationStage(CCheckRun& run, ICheckedInstance& instance, const SCheckSetup& setup) {
    run.Enter(ECheckStage::kAutomation);
    CCheckRecord& record = run.Record();
    auto* automation = new (std::nothrow) CAutomation;
    if (!automation) {
        record.error = CWideString::From(L"no memory for the automation stage");
        return;
    }
    automation->Learn(instance, record);
    record.parametersAutomated = automation->Count();
    // a plug-in may change its parameters only while it is stopped, and says so
    if (automation->CountBefore() != run.ParametersWhenInactive())
        record.AddProblem(Format(L"its parameter count changed from %i to %i when it was activated",
                                 run.ParametersWhenInactive(), automation->CountBefore()));
    if (automation->Count() > 0) {
        SRunPlan plan;
        plan.name = L"automation";
        plan.frames = static_cast<int64_t>(automation->Count()) * kStepsPerParameter * kBlockFrames;
        plan.fixedFrames = kBlockFrames;
        plan.changes = automation;
        run.Play(instance, setup, plan);
    }
    const int32_t after = instance.ParameterCount();
    if (after != automation->CountBefore())
        record.AddProblem(Format(L"its parameter count changed from %i to %i while it was active",
                                 automation->CountBefore(), after));
    delete automation;
}
