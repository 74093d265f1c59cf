#include "server/scan_request.h"

#include "server/clap_scan.h"
#include "server/request_line.h"
#include "server/vst2_scan.h"
#include "server/vst3_scan.h"

void HandleScanCommand(const CWideString& request) {
    const SScanRequest parts = SplitScanRequest(request);
    switch (parts.format) {
        case EPluginFormat::kClap: parts.check ? AnswerClapCheck(parts) : AnswerClapRequest(parts); break;
        case EPluginFormat::kVst3: parts.check ? AnswerVst3Check(parts) : AnswerVst3Request(parts); break;
        case EPluginFormat::kVst2: parts.check ? AnswerVst2Check(parts) : AnswerVst2Request(parts); break;
    }
}
