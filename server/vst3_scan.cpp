#include "server/vst3_scan.h"

#include <windows.h>

#include "probe/vst3/class_id.h"
#include "probe/vst3/vst3_probe.h"
#include "probe/vst3/vst3_record.h"
#include "server/format_scan.h"
#include "server/vst3_report.h"
#include "toolkit/format.h"

namespace {

struct SVst3Scan {
    using Record = CVst3Record;
    explicit SVst3Scan(CVst3Record& vst3Record) : record(vst3Record) {}

    CVst3Record& record;
    vst3::TUID classId = {};  // of a class request
    // a class the module cannot make says nothing against its other classes;
    // only a module without a factory is let go
    bool keep = false;
};

// The class id of a class request: exactly 32 hexadecimal digits.
bool ParseRequestedClass(const CWideString& text, vst3::TUID& id) {
    if (text.GetLength() != static_cast<int32_t>(kClassIdTextLength)) return false;
    char digits[kClassIdTextLength + 1];
    for (size_t i = 0; i < kClassIdTextLength; ++i) {
        const wchar_t unit = text.Text()[i];
        if (unit > 0x7F) return false;
        digits[i] = static_cast<char>(unit);
    }
    digits[kClassIdTextLength] = 0;
    return ParseClassId(digits, kClassIdTextLength, id);
}

// Refused before the module is touched: no id, no class to look for.
bool ReadRequestedClass(const SScanRequest& request, SVst3Scan& scan) {
    scan.record.classRequest = request.hasSubId;
    if (!request.hasSubId || ParseRequestedClass(request.subIdText, scan.classId)) return true;
    scan.record.error = Format(L"'%s' is not a class id of 32 hexadecimal digits", request.subIdText);
    return false;
}

// A held module had its InitDll from the request that loaded it; once is enough.
bool InitLoadedModule(HMODULE module, const SScanRequest&, SVst3Scan& scan) {
    return InitVst3Module(module, scan.record);
}

bool ProbeVst3Module(HMODULE module, const SScanRequest& request, SVst3Scan& scan) {
    if (!request.hasSubId) {
        scan.keep = ListVst3Classes(module, scan.record);
        return scan.keep;
    }
    const EVst3ClassOutcome outcome = ProbeVst3Class(module, scan.classId, scan.record);
    scan.keep = outcome != EVst3ClassOutcome::kModuleRefused;
    return outcome == EVst3ClassOutcome::kProbed;
}

bool KeepsFactory(const SVst3Scan& scan, bool) { return scan.keep; }

const SFormatSteps<SVst3Scan> kVst3Steps = {
    &ReadRequestedClass, &InitLoadedModule, &ProbeVst3Module, &KeepsFactory,
    L"Keeping library loaded for now...\n", &ExitVst3Module, &WriteVst3Report,
};

}  // namespace

void AnswerVst3Request(const SScanRequest& request) { AnswerScanRequest(request, kVst3Steps); }
