#include "host/answers/plugin_report.h"

#include <cstdint>
#include <cstdio>

#include "host/answers/answer_lines.h"
#include "host/answers/browse_answer.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using namespace pipe_protocol;

enum class EValue { kHexId, kText, kInteger, kBoolean };

struct SMember {
    const char* label;  // everything before the value, alignment blanks included
    EValue kind;
    void* (*field)(SPluginReport&);
};

template <typename T, T SPluginReport::*Member>
void* FieldOf(SPluginReport& report) {
    return &(report.*Member);
}

// The member lines in the order the server writes them; every one of them
// ends in a comma, the last included.
const SMember kMembers[] = {
    {kLabelId, EValue::kHexId, FieldOf<uint32_t, &SPluginReport::id>},
    {kLabelName, EValue::kText, FieldOf<std::string, &SPluginReport::name>},
    {kLabelVendor, EValue::kText, FieldOf<std::string, &SPluginReport::vendor>},
    {kLabelProduct, EValue::kText, FieldOf<std::string, &SPluginReport::product>},
    {kLabelVersion, EValue::kText, FieldOf<std::string, &SPluginReport::version>},
    {kLabelError, EValue::kText, FieldOf<std::string, &SPluginReport::error>},
    {kLabelNumInputs, EValue::kInteger, FieldOf<int32_t, &SPluginReport::numInputs>},
    {kLabelNumOutputs, EValue::kInteger, FieldOf<int32_t, &SPluginReport::numOutputs>},
    {kLabelWantsMidi, EValue::kBoolean, FieldOf<bool, &SPluginReport::wantsMidi>},
    {kLabelSendsMidi, EValue::kBoolean, FieldOf<bool, &SPluginReport::sendsMidi>},
    {kLabelPlatform, EValue::kText, FieldOf<std::string, &SPluginReport::platform>},
    {kLabelAudio64, EValue::kBoolean, FieldOf<bool, &SPluginReport::audio64>},
    {kLabelCategory, EValue::kInteger, FieldOf<int32_t, &SPluginReport::category>},
    {kLabelSynthEdit, EValue::kBoolean, FieldOf<bool, &SPluginReport::synthEdit>},
};

bool ReadMember(CReportLineReader& reader, const SMember& member, SPluginReport& report) {
    void* field = member.field(report);
    if (!reader.Literal(member.label)) return false;
    bool read = false;
    switch (member.kind) {
        case EValue::kHexId:
            read = reader.Literal("\"") && reader.HexId(*static_cast<uint32_t*>(field)) && reader.Literal("\"");
            break;
        case EValue::kText: read = reader.Text(*static_cast<std::string*>(field)); break;
        case EValue::kInteger: read = reader.Integer(*static_cast<int32_t*>(field)); break;
        case EValue::kBoolean: read = reader.Boolean(*static_cast<bool*>(field)); break;
    }
    return read && reader.Literal(",") && reader.End();
}

// Walks the report's lines (their tags removed) from the first to the last;
// each step reads one line exactly or fails, naming the line.
class CVst2ReportReader : public CBrowseCursor {
public:
    explicit CVst2ReportReader(const std::vector<std::string>& lines) : CBrowseCursor(lines) {}

    bool Read(SVst2Answer& answer) {
        SPluginReport& report = answer.report;
        if (!Exactly(kReportOpen)) return false;
        for (const SMember& member : kMembers)
            if (!Line([&](CReportLineReader& reader, std::string&) { return ReadMember(reader, member, report); }))
                return false;
        if (report.category == kShellCategory) {
            if (!StartsWith(kShellsOpen)) return Fail("expected the shells block");
            // a shell names as many sub-plug-ins as it likes: the verdict
            // tells an endless list from a long one
            if (!ItemList(kShellsOpen, kShellsClose, SIZE_MAX, report.shells,
                          [](CReportLineReader& reader, std::pair<uint32_t, std::string>& shell, std::string&) {
                              return reader.Literal(kShellIndent) && reader.Literal("\"") &&
                                     reader.HexId(shell.first) && reader.Literal("\": ") &&
                                     reader.Text(shell.second) && reader.Literal(",");
                          }))
                return false;
        }
        if (answer.hasBrowse && !BrowseBlock(EBrowseOf::kVst2, answer.browse)) return false;
        return Exactly(kReportClose) && AtEnd();
    }
};

// Whether the answer's request asked for the browse block: the first
// progress line names the request as the server read it.
bool AskedForBrowse(const std::vector<std::string>& info) {
    const std::string asked = std::string(kScanningPlugin) + kPresetsPrefix;
    return !info.empty() && info.front().compare(0, asked.size(), asked) == 0;
}

}  // namespace

std::string HexId(uint32_t id) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id));
    return text;
}

SVst2Answer ParseVst2Answer(const std::vector<std::string>& lines) {
    SVst2Answer answer;
    std::vector<std::string> reportLines;
    if (!TakeAnswerLines(lines, answer, reportLines)) return answer;
    answer.hasBrowse = AskedForBrowse(answer.info);
    CVst2ReportReader reader(reportLines);
    answer.readable = reader.Read(answer);
    if (!answer.readable) answer.problem = reader.Problem();
    return answer;
}

}  // namespace heliodrum
