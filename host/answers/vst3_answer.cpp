#include "host/answers/vst3_answer.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "host/answers/answer_lines.h"
#include "host/answers/browse_answer.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using namespace pipe_protocol;
using nlohmann::json;

constexpr size_t kClassIdDigits = 32;
// The bus flag that marks an audio bus as carrying control voltage: signals
// at audio rate that drive parameters, not sound.
constexpr uint32_t kBusIsControlVoltage = 1u << 1;

// The class id is quoted, and its closing quote opens the category's label.
static_assert(kVst3ClassCategory[0] == '"', "the category label begins with the id's closing quote");

const char* const kClassTexts[] = {"category", "name", "vendor", "version", "sdkVersion"};

// The texts between the '|'s, empty ones left out.
json SplitSubCategories(const std::string& text) {
    json parts = json::array();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A signed 32-bit number as the server writes one: no plus sign, no leading
// zero, no "-0".
bool IsDecimal(const std::string& text) {
    CReportLineReader reader(text);
    int32_t value = 0;
    if (!reader.Integer(value) || !reader.End()) return false;
    return text == std::to_string(value);
}

// An enumeration member: one of its two names, or the number of a value that
// has none. `problem` names the member when it is neither.
bool EnumText(CReportLineReader& reader, const char* member, const char* first, const char* second, std::string& value,
              std::string& problem) {
    if (!reader.Text(value)) return false;
    if (value == first || value == second) return true;
    if (IsDecimal(value) && value != "0" && value != "1") return true;
    problem = "unknown " + std::string(member) + " '" + value + "'";
    return false;
}

// Walks the report's lines (their tags removed) from the first to the last;
// each step reads one line exactly or fails, naming the line.
class CVst3ReportReader : public CBrowseCursor {
public:
    explicit CVst3ReportReader(const std::vector<std::string>& lines) : CBrowseCursor(lines) {}

    bool Read(json& report, bool& classAnswer, SBrowseBlock& browse) {
        std::string format, error, platform, vendor, url, email;
        uint32_t flags = 0;
        if (!Exactly(kReportOpen) || !Format(format)) return false;
        if (!TextMember(kLabelError, error) || !TextMember(kLabelPlatform, platform) ||
            !TextMember(kLabelVendor, vendor) || !TextMember(kLabelUrl, url) || !TextMember(kLabelEmail, email) ||
            !UnsignedMember(kLabelFlags, flags))
            return false;
        report = {{"format", format}, {"error", error}, {"platform", platform}};

        json classes = json::array();
        std::set<std::string> ids;
        if (!Exactly(kVst3ClassesOpen)) return false;
        while (!Optional(kMapClose)) {
            json found;
            if (!Class(found)) return false;
            if (!ids.insert(found.at("id").get<std::string>()).second) {
                --m_index;  // the line that repeats the id
                return Fail("class " + found.at("id").get<std::string>() + " is listed twice");
            }
            classes.push_back(std::move(found));
        }

        classAnswer = StartsWith(kLabelController);
        if (classAnswer) {
            if (classes.size() > 1) return Fail("a class answer lists " + std::to_string(classes.size()) + " classes");
            if (classes.empty() && error.empty()) return Fail("a class answer without an error lists no class");
            std::string controller;
            if (!Controller(controller) || !Exactly(kVst3BusesOpen)) return false;
            json buses = json::array();
            while (!Optional(kListClose)) {
                json bus;
                if (!Bus(bus)) return false;
                buses.push_back(std::move(bus));
            }
            AddClassMembers(report, classes.empty() ? json() : classes[0], controller, buses);
        } else {
            report["factory"] = {{"vendor", vendor}, {"url", url}, {"email", email}, {"flags", flags}};
            report["classes"] = std::move(classes);
        }

        return BrowseBlock(classAnswer ? EBrowseOf::kVst3Class : EBrowseOf::kVst3Module, browse) &&
               Exactly(kReportClose) && AtEnd();
    }

private:
    // The format member, which must name VST3.
    bool Format(std::string& format) {
        return Line([&](CReportLineReader& reader, std::string& problem) {
            if (!(reader.Literal(kLabelFormat) && reader.Text(format) && reader.Literal(",") && reader.End()))
                return false;
            if (format == kFormatVst3) return true;
            problem = "the format is '" + format + "', not '" + kFormatVst3 + "'";
            return false;
        });
    }

    bool UnsignedMember(const char* label, uint32_t& value) {
        return Line([&](CReportLineReader& reader, std::string&) {
            return reader.Literal(label) && reader.Unsigned(value) && reader.Literal(",") && reader.End();
        });
    }

    // "<id>" or "" when the component names no controller.
    bool Controller(std::string& id) {
        return Line([&](CReportLineReader& reader, std::string&) {
            if (!reader.Literal(kLabelController) || !reader.Literal("\"")) return false;
            if (!reader.Optional("\"") && !(reader.UpperHexDigits(kClassIdDigits, id) && reader.Literal("\"")))
                return false;
            return reader.Literal(",") && reader.End();
        });
    }

    bool Class(json& found) {
        return Line([&](CReportLineReader& reader, std::string&) {
            std::string id, category, name, subCategories, vendor, version, sdkVersion;
            int32_t cardinality = 0;
            uint32_t classFlags = 0;
            if (!(reader.Literal(kItemIndent) && reader.Literal("\"") && reader.UpperHexDigits(kClassIdDigits, id) &&
                  reader.Literal(kVst3ClassCategory) && reader.Text(category) && reader.Literal(kVst3ClassName) &&
                  reader.Text(name) && reader.Literal(kVst3ClassCardinality) && reader.Integer(cardinality) &&
                  reader.Literal(kVst3ClassFlags) && reader.Unsigned(classFlags) &&
                  reader.Literal(kVst3ClassSubCategories) && reader.Text(subCategories) &&
                  reader.Literal(kVst3ClassVendor) && reader.Text(vendor) && reader.Literal(kVst3ClassVersion) &&
                  reader.Text(version) && reader.Literal(kVst3ClassSdkVersion) && reader.Text(sdkVersion) &&
                  reader.Literal(kItemClose) && reader.End()))
                return false;
            found = {{"id", id},
                     {"category", category},
                     {"name", name},
                     {"vendor", vendor},
                     {"version", version},
                     {"sdkVersion", sdkVersion},
                     {"subCategories", SplitSubCategories(subCategories)},
                     {"classFlags", classFlags},
                     {"cardinality", cardinality}};
            return true;
        });
    }

    bool Bus(json& bus) {
        return Line([&](CReportLineReader& reader, std::string& problem) {
            std::string mediaType, direction, name, busType;
            int32_t channelCount = 0;
            uint32_t flags = 0;
            if (!(reader.Literal(kItemIndent) && reader.Literal(kVst3BusMediaType) &&
                  EnumText(reader, "media type", kMediaAudio, kMediaEvent, mediaType, problem) &&
                  reader.Literal(kVst3BusDirection) &&
                  EnumText(reader, "direction", kDirectionInput, kDirectionOutput, direction, problem) &&
                  reader.Literal(kVst3BusChannelCount) && reader.Integer(channelCount) &&
                  reader.Literal(kVst3BusName) && reader.Text(name) && reader.Literal(kVst3BusType) &&
                  EnumText(reader, "bus type", kBusMain, kBusAux, busType, problem) && reader.Literal(kVst3BusFlags) &&
                  reader.Unsigned(flags) && reader.Literal(kItemClose) && reader.End()))
                return false;
            bus = {{"mediaType", mediaType}, {"direction", direction}, {"channelCount", channelCount},
                   {"name", name},           {"busType", busType},     {"flags", flags}};
            return true;
        });
    }

    // A class answer keeps its one class at the top level, with what a list
    // shows of every plug-in whatever its format: channels and MIDI. Channels
    // of control-voltage buses are no sound and are counted apart. A bus
    // claiming fewer than no channels adds none.
    static void AddClassMembers(json& report, const json& found, const std::string& controller, json& buses) {
        const bool listed = found.is_object();
        report["id"] = listed ? found.at("id") : json("");
        for (const char* member : kClassTexts) report[member] = listed ? found.at(member) : json("");
        report["subCategories"] = listed ? found.at("subCategories") : json::array();
        report["classFlags"] = listed ? found.at("classFlags") : json(0);
        report["cardinality"] = listed ? found.at("cardinality") : json(0);
        report["controller"] = controller;
        int64_t inputs = 0, outputs = 0, cvInputs = 0, cvOutputs = 0;
        bool wantsMidi = false, sendsMidi = false;
        for (const json& bus : buses) {
            const bool input = bus.at("direction") == kDirectionInput;
            const bool output = bus.at("direction") == kDirectionOutput;
            if (bus.at("mediaType") == kMediaAudio) {
                const int64_t channels = bus.at("channelCount").get<int64_t>();
                if (channels <= 0) continue;
                const bool controlVoltage = (bus.at("flags").get<uint32_t>() & kBusIsControlVoltage) != 0;
                if (input) (controlVoltage ? cvInputs : inputs) += channels;
                if (output) (controlVoltage ? cvOutputs : outputs) += channels;
            } else if (bus.at("mediaType") == kMediaEvent) {
                wantsMidi |= input;
                sendsMidi |= output;
            }
        }
        report["numInputs"] = inputs;
        report["numOutputs"] = outputs;
        report["cvInputs"] = cvInputs;
        report["cvOutputs"] = cvOutputs;
        report["wantsMidi"] = wantsMidi;
        report["sendsMidi"] = sendsMidi;
        report["buses"] = std::move(buses);
    }
};

}  // namespace

SFormatAnswer ParseVst3Answer(const std::vector<std::string>& lines) {
    SFormatAnswer answer;
    std::vector<std::string> reportLines;
    if (!TakeAnswerLines(lines, answer, reportLines)) return answer;
    CVst3ReportReader reader(reportLines);
    json report;
    bool classAnswer = false;
    if (!reader.Read(report, classAnswer, answer.browse)) {
        answer.problem = reader.Problem();
        return answer;
    }
    answer.readable = true;
    answer.error = report.at("error").get<std::string>();
    if (!classAnswer)
        for (const json& found : report.at("classes"))
            if (found.at("category") == kVst3AudioModuleClass)
                answer.subPlugins.push_back({found.at("id").get<std::string>(), found.at("name").get<std::string>()});
    answer.report = std::move(report);
    return answer;
}

}  // namespace heliodrum
