#include "server/check_report.h"

#include <cstdio>

#include "server/platform_name.h"
#include "server/report_lines.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

using namespace pipe_protocol;

namespace {

// A real number as JSON takes it: plain decimal with `decimals` places, never
// an exponent.
void WriteRealMember(const char* label, double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    LogResult(L"%S%S,\n", label, text);
}

}  // namespace

void WriteCheckReport(const CCheckRecord& record) {
    WriteReportLine(kReportOpen);
    LogResult(L"%S\"%S\",\n", kLabelFormat, kFormatCheck);
    WriteTextMember(kLabelError, record.error);
    LogResult(L"%S\"%s\",\n", kLabelPlatform, kPlatformName);
    LogResult(L"%S\"%S\",\n", kLabelStage, CheckStageName(record.stage));
    WriteReportLine(kCheckProblemsOpen);
    for (int32_t i = 0; i < record.problems.GetCount(); ++i) {
        CReportItem item;
        item.Text("", *record.problems[i]).Piece(",").Write();
    }
    WriteReportLine(kListClose);
    CWideString rates = Format(L"%S", kLabelSampleRates);
    for (int32_t i = 0; i < record.sampleRateCount; ++i)
        rates = Format(L"%s%S%i", rates, i ? ", " : "", record.sampleRates[i]);
    LogResult(L"%s%S\n", rates, kSampleRatesClose);
    WriteNumberMember(kLabelLatency, record.latency);
    WriteNumberMember(kLabelTail, record.tail);
    WriteNumberMember(kLabelParameters, record.parameters);
    WriteBooleanMember(kLabelEditor, record.editor);
    if (record.picture.IsAbsent())
        LogResult(L"%Snull,\n", kLabelPicture);
    else
        WriteTextMember(kLabelPicture, record.picture);
    LogResult(L"%S%i, %i%S\n", kLabelEditorSize, record.editorWidth, record.editorHeight, kEditorSizeClose);
    if (record.stateRoundTrip == ERoundTrip::kNotCompared)
        LogResult(L"%Snull,\n", kLabelStateRoundTrip);
    else
        WriteBooleanMember(kLabelStateRoundTrip, record.stateRoundTrip == ERoundTrip::kEqual);
    WriteBooleanMember(kLabelNonFinite, record.nonFinite);
    if (record.silent)
        LogResult(L"%Snull,\n", kLabelPeakDb);
    else
        WriteRealMember(kLabelPeakDb, record.peakDb, 2);
    WriteRealMember(kLabelRealtimeFactor, record.realtimeFactor, 6);
    WriteReportLine(kReportClose);
}
