#include "server/scan_request.h"

#include "server/plugin_format.h"
#include "server/request_line.h"
#include "server/vst2_scan.h"

void HandleScanCommand(const CWideString& request) {
    switch (FormatOfModulePath(SplitScanRequest(request).path)) {
        case EPluginFormat::kVst3:
        case EPluginFormat::kClap:
        case EPluginFormat::kVst2: HandleVst2Request(request); break;
    }
}
