#pragma once
// VST 2's report: `WriteReport` sends a VST 2 record (CPluginInfo) to the host
// as JSON-like result lines. The other formats have reports of their own
// (server/vst3_report.h, server/clap_report.h).
#include "probe/vst2/plugin_info.h"

void WriteReport(const CPluginInfo& info);
