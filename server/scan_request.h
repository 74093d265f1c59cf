#pragma once
// Answers one request line of the host: the module at a path, optionally with
// ">" and a sub-plug-in id. The request is taken apart once here; the path's
// format decides which format's steps answer it (server/format_scan.h).
#include "toolkit/shared_text.h"

// Writes the whole answer: progress, an error line when the scan failed, and
// the report.
void HandleScanCommand(const CWideString& request);
