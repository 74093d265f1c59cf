#pragma once
// VST 2's report: `WriteReport` sends a VST 2 record (CPluginInfo) to the host
// as JSON-like result lines. The other formats have reports of their own
// (server/vst3_report.h, server/clap_report.h).
#include "probe/browse/browse_record.h"
#include "probe/vst2/plugin_info.h"

void WriteReport(const CPluginInfo& info);

// The record of a scan asked with pipe_protocol::kPresetsPrefix: the plug-in's
// and its programs.
struct CVst2PresetsRecord : CPluginInfo {
    CBrowseRecord programs;
};

// The same report with the browse block before its close.
void WriteReportWithPresets(const CVst2PresetsRecord& record);
