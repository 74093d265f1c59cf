#include "server/scan_request.h"

#include "server/clap_scan.h"
#include "server/request_line.h"
#include "server/vst2_scan.h"
#include "server/vst3_scan.h"

void HandleScanCommand(const CWideString& request) {
    const SScanRequest parts = SplitScanRequest(request);
    switch (parts.format) {
        case EPluginFormat::kClap: AnswerClapRequest(parts); break;
        case EPluginFormat::kVst3: AnswerVst3Request(parts); break;
        case EPluginFormat::kVst2: AnswerVst2Request(parts); break;
    }
}
