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

// Walks the check report's lines (their tags removed) from the first to the
// last; each step reads one line exactly or fails, naming the line.
class CCheckReportReader : public CReportCursor {
public:
    explicit CCheckReportReader(const std::vector<std::string>& lines) : CReportCursor(lines) {}

    bool Read(SCheckAnswer& answer) {
        SPluginCheck& found = answer.found;
        std::string format;
        if (!Exactly(kReportOpen) || !TextMember(kLabelFormat, format)) return false;
        if (format != kFormatCheck)
            return FailAt(m_index - 1, "the format is '" + format + "', not '" + kFormatCheck + "'");
        if (!TextMember(kLabelError, answer.error) || !TextMember(kLabelPlatform, answer.platform) ||
            !TextMember(kLabelStage, found.stage))
            return false;
        if (!IsCheckStage(found.stage)) return FailAt(m_index - 1, "'" + found.stage + "' is no stage of a check");
        if (!Exactly(kCheckProblemsOpen)) return false;
        while (!Optional(kListClose)) {
            std::string problem;
            if (!Line([&](CReportLineReader& reader, std::string&) {
                    return reader.Literal(kItemIndent) && reader.Text(problem) && reader.Literal(",") && reader.End();
                }))
                return false;
            found.problems.push_back(std::move(problem));
        }
        return SampleRates(found.sampleRates) && NumberMember(kLabelLatency, found.latency) &&
               NumberMember(kLabelTail, found.tail) && NumberMember(kLabelParameters, found.parameters) &&
               BooleanMember(kLabelEditor, found.editor) && Picture(found) && EditorSize(found) && RoundTrip(found) &&
               BooleanMember(kLabelNonFinite, found.nonFinite) && Peak(found) &&
               Member(kLabelRealtimeFactor, [&](CReportLineReader& reader) { return reader.Real(found.realtimeFactor); }) &&
               Exactly(kReportClose) && AtEnd();
    }

private:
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
            if (!reader.Optional(kSampleRatesClose)) {
                do {
                    int64_t rate = 0;
                    if (!reader.Integer64(rate)) return false;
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
            return reader.Optional("null") || (reader.Text(found.picture) && !found.picture.empty());
        });
    }

    bool EditorSize(SPluginCheck& found) {
        return Line([&](CReportLineReader& reader, std::string&) {
            return reader.Literal(kLabelEditorSize) && reader.Integer(found.editorWidth) && reader.Literal(", ") &&
                   reader.Integer(found.editorHeight) && reader.Literal(kEditorSizeClose) && reader.End() &&
                   found.editorWidth >= 0 && found.editorHeight >= 0;
        });
    }

    bool RoundTrip(SPluginCheck& found) {
        return Member(kLabelStateRoundTrip, [&](CReportLineReader& reader) {
            found.stateCompared = !reader.Optional("null");
            return !found.stateCompared || reader.Boolean(found.stateRoundTrip);
        });
    }

    bool Peak(SPluginCheck& found) {
        return Member(kLabelPeakDb, [&](CReportLineReader& reader) {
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
    answer.lastStage = LastCheckStage(answer.info);
    if (!hasReport) return answer;
    CCheckReportReader reader(reportLines);
    if (!reader.Read(answer)) {
        answer.problem = reader.Problem();
        return answer;
    }
    answer.readable = true;
    return answer;
}

std::string LastCheckStage(const std::vector<std::string>& info) {
    const size_t length = std::strlen(kCheckStage);
    for (auto line = info.rbegin(); line != info.rend(); ++line) {
        if (line->compare(0, length, kCheckStage) != 0) continue;
        const std::string stage = line->substr(length);
        if (IsCheckStage(stage)) return stage;
    }
    return std::string();
}

}  // namespace heliodrum
