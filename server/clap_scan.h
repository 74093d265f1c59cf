#pragma once
// A request for a CLAP module (its plug-ins' descriptors) or for one of its
// plug-ins (that plug-in's descriptor and ports).
#include "probe/clap/clap_record.h"
#include "toolkit/shared_text.h"

// Scans and writes the whole answer: an error line when the scan failed, then
// the report.
void HandleClapRequest(const CWideString& request);

// The end of every answer: the error line of a failed scan, then the report.
void WriteClapAnswer(bool scanned, const CClapRecord& record);

// Loads and initialises the module, or reuses the held one, then lists its
// plug-ins or probes the one asked for. An initialised module stays held for
// the requests after it, with deinit as its farewell. False when the module
// did not load, was refused or the probe failed; record.error says why.
bool ScanClapRequest(const CWideString& request, CClapRecord& record);
