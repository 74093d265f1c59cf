/*
 * Names stages as the protocol spells them and adds problems and warnings to a record. A problem
 * also sets `stageFailed`, so CCheckRun::Enter no longer moves `stage` on. A text whose copy
 * cannot be made or added is dropped.
 */
#include "probe/check/check_record.h"

#include <new>

#include "toolkit/pipe_protocol.h"

const char* CheckStageName(ECheckStage stage) {
    switch (stage) {
        case ECheckStage::kSetup: return pipe_protocol::kStageSetup;
        case ECheckStage::kProcess: return pipe_protocol::kStageProcess;
        case ECheckStage::kAutomation: return pipe_protocol::kStageAutomation;
        case ECheckStage::kRestart: return pipe_protocol::kStageRestart;
        case ECheckStage::kPrecision: return pipe_protocol::kStagePrecision;
        case ECheckStage::kOffline: return pipe_protocol::kStageOffline;
        case ECheckStage::kInstances: return pipe_protocol::kStageInstances;
        case ECheckStage::kState: return pipe_protocol::kStageState;
        case ECheckStage::kFacts: return pipe_protocol::kStageFacts;
        case ECheckStage::kEditor: return pipe_protocol::kStageEditor;
    }
    // A value outside the enum falls back to the setup name.
    return pipe_protocol::kStageSetup;
}

namespace {

void AddText(CCheckTextList& list, const CWideString& text) {
    if (auto* copy = new (std::nothrow) CWideString(text)) {
        // The list owns the copy only when Add succeeds; otherwise it is freed here.
        if (!list.Add(copy)) delete copy;
    }
}

}  // namespace

void CCheckRecord::AddProblem(const CWideString& text) {
    stageFailed = true;
    AddText(problems, text);
}

void CCheckRecord::AddWarning(const CWideString& text) { AddText(warnings, text); }
