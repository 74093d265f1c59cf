#pragma once
// A request for a VST 2 module or one of a shell's sub-plug-ins.
#include "probe/vst2/plugin_info.h"
#include "toolkit/shared_text.h"

// Scans and writes the whole answer: an error line when the scan failed, then
// the report.
void HandleVst2Request(const CWideString& request);

// The end of every answer: the error line of a failed scan, then the report.
void WriteVst2Answer(bool scanned, const CPluginInfo& info);

// Loads (or reuses) the module, probes it and decides whether it stays loaded.
// False when the module did not load or the probe refused it; `error` says why.
bool ScanPlugin(const CWideString& request, CPluginInfo& info);
