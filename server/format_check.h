#pragma once
// What every format's check shares once its module is in hand: the format's
// plug-in, run through the check course. The module's course around it (the
// cache, a module's first and last calls, the answer's end) is the scan's own
// (server/format_scan.h), with the check's record and report.
#include <windows.h>

#include "probe/check/check_record.h"
#include "probe/check/checked_plugin.h"
#include "toolkit/shared_text.h"

// Runs the course on `plugin` of `module` (owned; null when the format could not open it,
// `openError` saying why), with its editor pictured into `picturePath` when
// that is not absent, and destroys it. False when the check could not be
// run, the reason in record.error.
bool RunFormatCheck(ICheckedPlugin* plugin, HMODULE module, const CWideString& openError, const CWideString& picturePath,
                    CCheckRecord& record);
