#pragma once
// Sends a check's record to the host as JSON-like result lines, in the syntax
// toolkit/pipe_protocol.h gives for checks.
#include "probe/check/check_record.h"

void WriteCheckReport(const CCheckRecord& record);
