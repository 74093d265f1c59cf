#pragma once
// VST3's part of a request: a module (its factory and classes), or one class
// of it ("<path>><class id>": that class and its component's buses). A module
// just loaded gets its InitDll; one that gave a factory stays held for the
// class requests after it, with ExitDll as its farewell; one refused as a
// whole is told goodbye and freed.
#include "server/request_line.h"

// Scans and writes the whole answer: an error line when the scan failed, then
// the report.
void AnswerVst3Request(const SScanRequest& request);
// Checks the audio class a check request names ("check|<path>><class id>")
// and writes the whole answer: an error line when the check could not be run,
// then the check report.
void AnswerVst3Check(const SScanRequest& request);
