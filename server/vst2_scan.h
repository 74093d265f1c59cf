#pragma once
// VST 2's part of a request: a module, or one of a shell module's sub-plug-ins
// by its hexadecimal id. `ScanPlugin` is VST 2's scan; the report it leads to
// is VST 2's `WriteReport` (server/vst2_report.h).
#include "probe/vst2/plugin_info.h"
#include "server/request_line.h"

// Scans and writes the whole answer: an error line when the scan failed, then
// the report.
void AnswerVst2Request(const SScanRequest& request);
// Checks the plug-in (or sub-plug-in) a check request names and writes the
// whole answer: an error line when the check could not be run, then the check
// report.
void AnswerVst2Check(const SScanRequest& request);

// VST 2's scan, the course of server/format_scan.h with VST 2's steps, without
// the answer's end: loads (or reuses) the module, probes it with the requested
// sub-plug-in id published to the plug-in, puts the file's version in when the
// plug-in gave none, and keeps a shell (or a reused module) held. False when
// the module did not load or the probe refused it; info.error says why.
bool ScanPlugin(const SScanRequest& request, CPluginInfo& info);
