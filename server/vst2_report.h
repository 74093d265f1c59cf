#pragma once
// Sends a VST 2 record to the host as JSON-like result lines.
#include "probe/vst2/plugin_info.h"

void WriteReport(const CPluginInfo& info);
