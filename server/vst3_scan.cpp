#include "server/vst3_scan.h"

#include <windows.h>

#include "probe/vst3/class_id.h"
#include "probe/vst3/vst3_check.h"
#include "probe/vst3/vst3_probe.h"
#include "server/check_report.h"
#include "server/format_check.h"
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
        scan.keep = ListVst3Classes(module, request.path, scan.record);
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

struct SVst3Check {
    using Record = CCheckRecord;
    explicit SVst3Check(CCheckRecord& checkRecord) : record(checkRecord) {}

    CCheckRecord& record;
    vst3::TUID classId = {};
};

// A check is of one audio class: without its id there is nothing to check.
bool ReadCheckedClass(const SScanRequest& request, SVst3Check& check) {
    if (request.hasSubId && ParseRequestedClass(request.subIdText, check.classId)) return true;
    check.record.error = request.hasSubId
                             ? Format(L"'%s' is not a class id of 32 hexadecimal digits", request.subIdText)
                             : Format(L"a VST3 check names the audio class to check after '>'");
    return false;
}

bool InitCheckedModule(HMODULE module, const SScanRequest&, SVst3Check& check) {
    CVst3Record scratch;
    if (InitVst3Module(module, scratch)) return true;
    check.record.error = scratch.error;
    return false;
}

bool CheckVst3Class(HMODULE module, const SScanRequest& request, SVst3Check& check) {
    CWideString error;
    return RunFormatCheck(OpenVst3Check(module, check.classId, error), module, error, request.picturePath, check.record);
}

bool KeepsCheckedModule(const SVst3Check&, bool) { return true; }

const SFormatSteps<SVst3Check> kVst3CheckSteps = {
    &ReadCheckedClass, &InitCheckedModule, &CheckVst3Class, &KeepsCheckedModule,
    L"Keeping library loaded for now...\n", &ExitVst3Module, &WriteCheckReport,
};

}  // namespace

void AnswerVst3Check(const SScanRequest& request) { AnswerScanRequest(request, kVst3CheckSteps); }

void AnswerVst3Request(const SScanRequest& request) { AnswerScanRequest(request, kVst3Steps); }
