#pragma once
// CLAP's part of a request: a module (its plug-ins' descriptors), or one of
// its plug-ins by id (that plug-in's descriptor and ports). A module just
// loaded is initialised; an initialised module stays held for the requests
// after it, with deinit as its farewell.
#include "server/request_line.h"

// Scans and writes the whole answer: an error line when the scan failed, then
// the report.
void AnswerClapRequest(const SScanRequest& request);
// Checks the plug-in a check request names ("check|<path>><plug-in id>") and
// writes the whole answer: an error line when the check could not be run, then
// the check report.
void AnswerClapCheck(const SScanRequest& request);
