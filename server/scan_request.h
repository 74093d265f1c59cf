#pragma once
// Answers one request line of the host: the module at a path, optionally with
// ">" and a sub-plug-in id. The path's format decides which probe answers.
#include "toolkit/shared_text.h"

// Writes the whole answer: progress, an error line when the scan failed, and
// the report.
void HandleScanCommand(const CWideString& request);
