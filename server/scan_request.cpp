#include "server/scan_request.h"

#include "server/vst2_scan.h"

void HandleScanCommand(const CWideString& request) { HandleVst2Request(request); }
