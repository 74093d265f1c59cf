#include "probe/check/check_record.h"

#include <new>

#include "toolkit/pipe_protocol.h"

const char* CheckStageName(ECheckStage stage) {
    switch (stage) {
        case ECheckStage::kSetup: return pipe_protocol::kStageSetup;
        case ECheckStage::kProcess: return pipe_protocol::kStageProcess;
        case ECheckStage::kRestart: return pipe_protocol::kStageRestart;
        case ECheckStage::kState: return pipe_protocol::kStageState;
        case ECheckStage::kFacts: return pipe_protocol::kStageFacts;
        case ECheckStage::kEditor: return pipe_protocol::kStageEditor;
    }
    return pipe_protocol::kStageSetup;
}

void CCheckRecord::AddProblem(const CWideString& text) {
    stageFailed = true;
    if (auto* copy = new (std::nothrow) CWideString(text)) {
        if (!problems.Add(copy)) delete copy;
    }
}
