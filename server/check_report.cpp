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

void WriteTextList(const char* open, const CCheckTextList& texts) {
    WriteReportLine(open);
    for (int32_t i = 0; i < texts.GetCount(); ++i) {
        CReportItem item;
        item.Text("", *texts[i]).Piece(",").Write();
    }
    WriteReportLine(kListClose);
}

}  // namespace

void WriteCheckReport(const CCheckRecord& record) {
    WriteReportLine(kReportOpen);
    LogResult(L"%S\"%S\",\n", kLabelFormat, kFormatCheck);
    WriteTextMember(kLabelError, record.error);
    LogResult(L"%S\"%s\",\n", kLabelPlatform, kPlatformName);
    LogResult(L"%S\"%S\",\n", kLabelStage, CheckStageName(record.stage));
    WriteTextList(kCheckProblemsOpen, record.problems);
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
    WriteTextList(kCheckWarningsOpen, record.warnings);
    if (record.precision64 < 0)
        LogResult(L"%Snull,\n", kLabelPrecision64);
    else
        WriteBooleanMember(kLabelPrecision64, record.precision64 > 0);
    WriteNumberMember(kLabelParametersAutomated, record.parametersAutomated);
    const SRealtimeFact& realtime = record.realtime;
    const auto count = [&](ERealtimeKind kind) { return static_cast<long long>(realtime.counts[static_cast<int>(kind)]); };
    LogResult(L"%S%S%S%i%S%i%S%i%S%i%S\n", kLabelRealtime, realtime.watched ? "true" : "false", kRealtimeAllocations,
              count(ERealtimeKind::kAllocation), kRealtimeWaits, count(ERealtimeKind::kWait), kRealtimeSleeps,
              count(ERealtimeKind::kSleep), kRealtimeFiles, count(ERealtimeKind::kFile), kRealtimeClose);
    WriteReportLine(kRealtimeFirstOpen);
    for (const CWideString& first : realtime.first) {
        if (first.IsAbsent()) continue;
        CReportItem item;
        item.Text("", first).Piece(",").Write();
    }
    WriteReportLine(kListClose);
    if (record.editorGpu < 0)
        LogResult(L"%Snull,\n", kLabelEditorGpu);
    else
        WriteBooleanMember(kLabelEditorGpu, record.editorGpu > 0);
    WriteReportLine(kReportClose);
}
