#include "host/answers/plugin_report.h"

#include <cstdio>
#include <cstring>

#include "host/answers/answer_lines.h"
#include "host/answers/report_line_reader.h"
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

bool ReadMember(const std::string& line, const SMember& member, SPluginReport& report, std::string& problem) {
    CReportLineReader reader(line);
    void* field = member.field(report);
    bool read = reader.Literal(member.label);
    if (read) {
        switch (member.kind) {
            case EValue::kHexId:
                read = reader.Literal("\"") && reader.HexId(*static_cast<uint32_t*>(field)) && reader.Literal("\"");
                break;
            case EValue::kText: read = reader.Text(*static_cast<std::string*>(field)); break;
            case EValue::kInteger: read = reader.Integer(*static_cast<int32_t*>(field)); break;
            case EValue::kBoolean: read = reader.Boolean(*static_cast<bool*>(field)); break;
        }
    }
    read = read && reader.Literal(",") && reader.End();
    if (!read) problem = reader.Problem();
    return read;
}

bool ReadShell(const std::string& line, SPluginReport& report, std::string& problem) {
    CReportLineReader reader(line);
    uint32_t id = 0;
    std::string name;
    if (reader.Literal(kShellIndent) && reader.Literal("\"") && reader.HexId(id) && reader.Literal("\": ") && reader.Text(name) &&
        reader.Literal(",") && reader.End()) {
        report.shells.emplace_back(id, std::move(name));
        return true;
    }
    problem = reader.Problem();
    return false;
}

// Reads the report's lines (their tags removed) into `report`.
bool ReadReport(const std::vector<std::string>& lines, SPluginReport& report, std::string& problem) {
    const size_t memberCount = sizeof kMembers / sizeof kMembers[0];
    size_t index = 0;
    auto fail = [&](const std::string& what) {
        problem = "report line " + std::to_string(index + 1) + " '" + (index < lines.size() ? lines[index] : "") +
                  "': " + what;
        return false;
    };
    if (lines.empty() || lines[0] != kReportOpen) return fail("expected '{'");
    for (index = 1; index <= memberCount; ++index) {
        if (index >= lines.size()) return fail("the report ends early");
        std::string what;
        if (!ReadMember(lines[index], kMembers[index - 1], report, what)) return fail(what);
    }
    if (report.category == kShellCategory) {
        if (index >= lines.size() || lines[index] != kShellsOpen) return fail("expected the shells block");
        for (++index; index < lines.size() && lines[index] != kShellsClose; ++index) {
            std::string what;
            if (!ReadShell(lines[index], report, what)) return fail(what);
        }
        if (index >= lines.size()) return fail("the shells block is not closed");
        ++index;
    }
    if (index >= lines.size() || lines[index] != kReportClose) return fail("expected '}'");
    if (index + 1 != lines.size()) {
        ++index;
        return fail("a line after the report's end");
    }
    return true;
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
    answer.readable = ReadReport(reportLines, answer.report, answer.problem);
    return answer;
}

}  // namespace heliodrum
