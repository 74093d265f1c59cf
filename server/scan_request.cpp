#include "server/scan_request.h"

#include "server/clap_scan.h"
#include "server/plugin_format.h"
#include "server/request_line.h"
#include "server/vst2_scan.h"
#include "server/vst3_scan.h"

void HandleScanCommand(const CWideString& request) {
    switch (FormatOfModulePath(SplitScanRequest(request).path)) {
        case EPluginFormat::kClap: HandleClapRequest(request); break;
        case EPluginFormat::kVst3: HandleVst3Request(request); break;
        case EPluginFormat::kVst2: HandleVst2Request(request); break;
    }
}
