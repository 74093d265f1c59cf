/*
 * Parses the answer to a check request into SCheckAnswer. ParseCheckAnswer sorts the lines with
 * TakeAnswerLines and takes the last stage from the progress lines. It then lets
 * CCheckReportReader walk the report lines in one fixed order, one member per line through the
 * CReportCursor helpers. answer.readable is set only when every line has been read.
 * CheckAudioThreadOf and LastCheckStage read single values from progress lines by their prefix.
 */
#include "host/answers/check_answer.h"

#include <cstring>
#include <utility>

#include "host/answers/answer_lines.h"
#include "host/answers/report_line_reader.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using namespace pipe_protocol;

// The most sample rates a report lists: a check runs at three.
constexpr size_t kMostSampleRates = 16;
// The most texts one list of a report holds (problems, warnings); a server
// that sends more is not believed.
constexpr size_t kMostListTexts = 1000;

// Walks the check report's lines (their tags removed) from the first to the
// last; each step reads one line exactly or fails, naming the line.
class CCheckReportReader : public CReportCursor {
public:
    explicit CCheckReportReader(const std::vector<std::string>& lines) : CReportCursor(lines) {}

    bool Read(SCheckAnswer& answer) {
        SPluginCheck& found = answer.found;
        std::string format;
        if (!Exactly(kReportOpen) || !TextMember(kLabelFormat, format)) return false;
        // Each read consumes one line, so FailAt(m_index - 1) names the member line just consumed,
        // whose syntax matched but whose value is not accepted.
        if (format != kFormatCheck)
            return FailAt(m_index - 1, "the format is '" + format + "', not '" + kFormatCheck + "'");
        if (!TextMember(kLabelError, answer.error) || !TextMember(kLabelPlatform, answer.platform) ||
            !TextMember(kLabelStage, found.stage))
            return false;
        if (!IsCheckStage(found.stage)) return FailAt(m_index - 1, "'" + found.stage + "' is no stage of a check");
        if (!TextList(kCheckProblemsOpen, kListClose, kMostListTexts, found.problems)) return false;
        // The members follow in this exact order, and the first that fails stops the chain. The
        // closing line together with AtEnd rejects any line after the report.
        return SampleRates(found.sampleRates) && NumberMember(kLabelLatency, found.latency) &&
               NumberMember(kLabelTail, found.tail) && NumberMember(kLabelParameters, found.parameters) &&
               BooleanMember(kLabelEditor, found.editor) && Picture(found) && EditorSize(found) && RoundTrip(found) &&
               BooleanMember(kLabelNonFinite, found.nonFinite) && Peak(found) &&
               Member(kLabelRealtimeFactor, [&](CReportLineReader& reader) { return reader.Real(found.realtimeFactor); }) &&
               TextList(kCheckWarningsOpen, kListClose, kMostListTexts, found.warnings) && Precision(found) &&
               NumberMember(kLabelParametersAutomated, found.parametersAutomated) && Realtime(found.realtime) &&
               TextList(kRealtimeFirstOpen, kListClose, kMostListTexts, found.realtime.first) &&
               EditorGpu(found) && Exactly(kReportClose) && AtEnd();
    }

private:
    bool Precision(SPluginCheck& found) { return MaybeBoolean(kLabelPrecision64, found.precision64); }

    bool EditorGpu(SPluginCheck& found) { return MaybeBoolean(kLabelEditorGpu, found.editorGpu); }

    // true, false or null, kept as 1, 0 or -1.
    bool MaybeBoolean(const char* label, int& value) {
        return Member(label, [&](CReportLineReader& reader) {
            // Null is tried first; anything else must be a plain boolean.
            if (reader.Optional("null")) {
                value = -1;
                return true;
            }
            bool said = false;
            if (!reader.Boolean(said)) return false;
            value = said ? 1 : 0;
            return true;
        });
    }

    bool Realtime(SRealtimeUse& realtime) {
        return Line([&](CReportLineReader& reader, std::string&) {
            // The counts are read as signed numbers. A negative one fails the line, without a
            // problem text, only after the whole syntax has matched.
            return reader.Literal(kLabelRealtime) && reader.Boolean(realtime.watched) &&
                   reader.Literal(kRealtimeAllocations) && reader.Integer64(realtime.allocations) &&
                   reader.Literal(kRealtimeWaits) && reader.Integer64(realtime.waits) &&
                   reader.Literal(kRealtimeSleeps) && reader.Integer64(realtime.sleeps) &&
                   reader.Literal(kRealtimeFiles) && reader.Integer64(realtime.files) &&
                   reader.Literal(kRealtimeClose) && reader.End() && realtime.allocations >= 0 &&
                   realtime.waits >= 0 && realtime.sleeps >= 0 && realtime.files >= 0;
        });
    }

    // `label`, what `value` reads, and a comma.
    template <typename TValue>
    bool Member(const char* label, TValue value) {
        return Line([&](CReportLineReader& reader, std::string&) {
            return reader.Literal(label) && value(reader) && reader.Literal(",") && reader.End();
        });
    }

    bool NumberMember(const char* label, int64_t& number) {
        return Member(label, [&](CReportLineReader& reader) { return reader.Integer64(number); });
    }

    bool BooleanMember(const char* label, bool& value) {
        return Member(label, [&](CReportLineReader& reader) { return reader.Boolean(value); });
    }

    bool SampleRates(std::vector<int64_t>& rates) {
        return Line([&](CReportLineReader& reader, std::string& problem) {
            if (!reader.Literal(kLabelSampleRates)) return false;
            // A close right after the label is an empty list.
            if (!reader.Optional(kSampleRatesClose)) {
                do {
                    int64_t rate = 0;
                    if (!reader.Integer64(rate)) return false;
                    // The bound is tested after a rate is read and before it is kept, so 16 rates
                    // pass and a 17th fails.
                    if (rates.size() == kMostSampleRates) {
                        problem = "more than " + std::to_string(kMostSampleRates) + " sample rates";
                        return false;
                    }
                    rates.push_back(rate);
                } while (reader.Optional(", "));
                if (!reader.Literal(kSampleRatesClose)) return false;
            }
            return reader.End();
        });
    }

    bool Picture(SPluginCheck& found) {
        return Member(kLabelPicture, [&](CReportLineReader& reader) {
            // Either null or a non-empty text; an empty text fails the line.
            return reader.Optional("null") || (reader.Text(found.picture) && !found.picture.empty());
        });
    }

    bool EditorSize(SPluginCheck& found) {
        return Line([&](CReportLineReader& reader, std::string&) {
            // Width and height are also rejected when below zero.
            return reader.Literal(kLabelEditorSize) && reader.Integer(found.editorWidth) && reader.Literal(", ") &&
                   reader.Integer(found.editorHeight) && reader.Literal(kEditorSizeClose) && reader.End() &&
                   found.editorWidth >= 0 && found.editorHeight >= 0;
        });
    }

    bool RoundTrip(SPluginCheck& found) {
        return Member(kLabelStateRoundTrip, [&](CReportLineReader& reader) {
            // Null means the state was not compared. stateRoundTrip is read only otherwise, and
            // after null it keeps its default.
            found.stateCompared = !reader.Optional("null");
            return !found.stateCompared || reader.Boolean(found.stateRoundTrip);
        });
    }

    bool Peak(SPluginCheck& found) {
        return Member(kLabelPeakDb, [&](CReportLineReader& reader) {
            // Null marks silent output and leaves peakDb as it was.
            found.silent = reader.Optional("null");
            return found.silent || reader.Real(found.peakDb);
        });
    }
};

}  // namespace

SCheckAnswer ParseCheckAnswer(const std::vector<std::string>& lines) {
    SCheckAnswer answer;
    std::vector<std::string> reportLines;
    const bool hasReport = TakeAnswerLines(lines, answer, reportLines);
    // The last stage is taken before the report check, so an answer with no report still names the
    // last stage its progress lines reached.
    answer.lastStage = LastCheckStage(answer.info);
    if (!hasReport) return answer;
    CCheckReportReader reader(reportLines);
    if (!reader.Read(answer)) {
        // readable stays false, and problem carries the text the cursor gave for the line that
        // failed.
        answer.problem = reader.Problem();
        return answer;
    }
    answer.readable = true;
    return answer;
}

uint32_t CheckAudioThreadOf(const std::vector<std::string>& lines) {
    const std::vector<std::string> info = SplitAnswerLines(lines).info;
    const size_t length = std::strlen(kCheckAudioThread);
    for (const std::string& line : info) {
        // Only the first line with the prefix decides: if its rest is not a plain number, 0 is
        // returned without looking further.
        if (line.compare(0, length, kCheckAudioThread) != 0) continue;
        const std::string digits = line.substr(length);
        // At most ten digits keeps stoull within range. "4294967296" has ten digits yet exceeds
        // UINT32_MAX, so it too gives 0.
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        const unsigned long long id = std::stoull(digits);
        return id <= UINT32_MAX ? static_cast<uint32_t>(id) : 0;
    }
    return 0;
}

std::string LastCheckStage(const std::vector<std::string>& info) {
    const size_t length = std::strlen(kCheckStage);
    // The search runs from the last line back and skips lines whose rest is no check stage, so the
    // latest valid stage wins. The result is empty when there is none.
    for (auto line = info.rbegin(); line != info.rend(); ++line) {
        if (line->compare(0, length, kCheckStage) != 0) continue;
        const std::string stage = line->substr(length);
        if (IsCheckStage(stage)) return stage;
    }
    return std::string();
}

}  // namespace heliodrum
