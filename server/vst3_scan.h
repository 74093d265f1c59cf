#pragma once
// A request for a VST3 module (its factory and classes) or for one class of
// it ("<path>><class id>": that class and its component's buses).
#include "probe/vst3/vst3_record.h"
#include "toolkit/shared_text.h"

// Scans and writes the whole answer: an error line when the scan failed, then
// the report.
void HandleVst3Request(const CWideString& request);

// The end of every answer: the error line of a failed scan, then the report.
void WriteVst3Answer(bool scanned, const CVst3Record& record);

// Loads the module and calls its InitDll, or reuses the held one, then lists
// its classes or probes the class asked for. A module that gave a factory stays
// held for the class requests after it, with ExitDll as its farewell; one
// refused as a whole is told goodbye and freed. False when the module did not
// load, was refused or the class could not be probed; record.error says why.
bool ScanVst3Request(const CWideString& request, CVst3Record& record);
