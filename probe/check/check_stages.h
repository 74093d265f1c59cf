#pragma once
// The stages of the check course (check_course.h) beyond setting up and
// playing, one file each, for every format alike. Each begins with
// run.Enter(...) and leaves its problems in the run's record.
#include "probe/check/check_run.h"
#include "toolkit/shared_text.h"

// automation: every automatable parameter (the first 512) set to its
// minimum, its maximum, swept, and back to its default while the started
// `instance` processes; the record learns how many were moved.
void RunAutomationStage(CCheckRun& run, ICheckedInstance& instance, const SCheckSetup& setup);

// precision: where the stopped `instance` offers 64-bit samples, started again
// for them and played 0.5 s; the record learns whether it offers them.
void RunPrecisionStage(CCheckRun& run, ICheckedInstance& instance);

// offline: the stopped `instance` started as a host bounces a project and
// played 0.5 s in blocks of the maximum size.
void RunOfflineStage(CCheckRun& run, ICheckedInstance& instance);

// instances: a second instance made and started beside the stopped
// `instance` (started again), both played in turn, the first destroyed while
// the second plays on, then the second destroyed. `instance` is gone after it
// either way (null).
void RunInstancesStage(CCheckRun& run, ICheckedInstance*& instance);

// state: a state saved from `instance` and loaded into a fresh one, told
// apart by kind (state_stage.cpp). The caller entered the stage: it makes
// and plays `instance` in it.
void RunStateStage(CCheckRun& run, ICheckedInstance& instance);

// editor: the started `instance`'s editor opened in a window of its own,
// left to draw, pictured into `picturePath` and closed.
void RunEditorStage(CCheckRun& run, ICheckedInstance& instance, const CWideString& picturePath);
