/*
 * Reads a CLAP answer into a JSON report for the list, a browse block kept apart, and the
 * sub-plug-ins to ask for. ParseClapAnswer has TakeAnswerLines set progress lines apart, then
 * CClapReportReader walks the report lines in one fixed order: the header members, the plug-ins
 * map, the audio and note port lists when present, the browse block and the closing line. A
 * port-list opener after the map marks a plug-in answer, whose one plug-in AddPluginMembers lifts
 * to the top level. Otherwise the plug-ins stay an array, and each becomes a sub-plug-in
 * reference.
 */
#include "host/answers/clap_answer.h"

#include <cstdint>
#include <utility>

#include "host/answers/answer_lines.h"
#include "host/answers/browse_answer.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using namespace pipe_protocol;
using nlohmann::json;

// The plug-in's id is a quoted text whose closing quote opens the name's label.
static_assert(kClapPluginName[0] == '"', "the name label begins with the id's closing quote");

// Index i pairs each name with labels[i] in Plugin, and AddPluginMembers copies the same names, so
// the two orders must stay in step.
const char* const kDescriptorTexts[] = {"name", "vendor", "url", "manualUrl", "supportUrl", "version", "description"};

// "<major>.<minor>.<revision>", each an unsigned 32-bit number, or empty for a
// module without an entry.
bool IsClapVersion(const std::string& text) {
    if (text.empty()) return true;
    CReportLineReader reader(text);
    uint32_t part = 0;
    return reader.Unsigned(part) && reader.Literal(".") && reader.Unsigned(part) && reader.Literal(".") &&
           reader.Unsigned(part) && reader.End();
}

bool Direction(CReportLineReader& reader, bool& isInput, std::string& problem) {
    std::string direction;
    if (!reader.Text(direction)) return false;
    if (direction == kDirectionInput || direction == kDirectionOutput) {
        isInput = direction == kDirectionInput;
        return true;
    }
    // Only a direction text that was read but is unknown sets problem; a text that cannot be read
    // leaves it as it was.
    problem = "unknown direction '" + direction + "'";
    return false;
}

// Walks the report's lines (their tags removed) from the first to the last;
// each step reads one line exactly or fails, naming the line.
class CClapReportReader : public CBrowseCursor {
public:
    explicit CClapReportReader(const std::vector<std::string>& lines) : CBrowseCursor(lines) {}

    bool Read(json& report, bool& pluginAnswer, SBrowseBlock& browse) {
        std::string format, error, platform, version;
        if (!Exactly(kReportOpen) || !TextMember(kLabelFormat, format)) return false;
        if (format != kFormatClap)
            return FailAt(m_index - 1, "the format is '" + format + "', not '" + kFormatClap + "'");
        if (!TextMember(kLabelError, error) || !TextMember(kLabelPlatform, platform) ||
            !TextMember(kLabelClapVersion, version))
            return false;
        if (!IsClapVersion(version)) return FailAt(m_index - 1, "'" + version + "' is not a CLAP version");
        report = {{"format", format}, {"error", error}, {"platform", platform}, {"clapVersion", version}};

        json plugins = json::array();
        if (!Exactly(kClapPluginsOpen)) return false;
        // Right after the opener m_index is the first plug-in's line, so this is the second's: the
        // line to blame if a plug-in answer lists more than one.
        const size_t secondPlugin = m_index + 1;
        // A map that closes at once gives an empty array.
        while (!Optional(kMapClose)) {
            json plugin;
            if (!Plugin(plugin)) return false;
            plugins.push_back(std::move(plugin));
        }

        // Only a plug-in request's report holds port lists, so their opener alone tells the two
        // kinds apart; a module report goes on to the browse block.
        pluginAnswer = Optional(kClapAudioPortsOpen);
        if (pluginAnswer) {
            // Zero or one plug-in is allowed; with two, the second plug-in's line fails with
            // "lists 2 plug-ins".
            if (plugins.size() > 1)
                return FailAt(secondPlugin, "a plug-in answer lists " + std::to_string(plugins.size()) + " plug-ins");
            json audioPorts = json::array(), notePorts = json::array();
            while (!Optional(kListClose)) {
                json port;
                if (!AudioPort(port)) return false;
                audioPorts.push_back(std::move(port));
            }
            // The note port list must follow even when it is empty.
            if (!Exactly(kClapNotePortsOpen)) return false;
            while (!Optional(kListClose)) {
                json port;
                if (!NotePort(port)) return false;
                notePorts.push_back(std::move(port));
            }
            // With no plug-in listed a null json goes in, and AddPluginMembers writes empty
            // descriptor texts.
            AddPluginMembers(report, plugins.empty() ? json() : plugins[0], audioPorts, notePorts);
        } else {
            report["plugins"] = std::move(plugins);
        }

        // AtEnd makes any report line after the closing one a failure.
        return BrowseBlock(EBrowseOf::kClap, browse) && Exactly(kReportClose) && AtEnd();
    }

private:
    bool Plugin(json& plugin) {
        return Line([&](CReportLineReader& reader, std::string&) {
            std::string id;
            // TextBody stops before the closing quote, which the name label's first character
            // supplies.
            if (!reader.Literal(kItemIndent) || !reader.Literal("\"") || !reader.TextBody(id)) return false;
            plugin["id"] = id;
            const char* const labels[] = {kClapPluginName,       kClapPluginVendor,  kClapPluginUrl,
                                          kClapPluginManualUrl,  kClapPluginSupportUrl, kClapPluginVersion,
                                          kClapPluginDescription};
            // the name's label closes the id's quotes
            for (size_t i = 0; i < sizeof labels / sizeof labels[0]; ++i) {
                std::string value;
                if (!reader.Literal(labels[i]) || !reader.Text(value)) return false;
                plugin[kDescriptorTexts[i]] = value;
            }
            json features = json::array();
            if (!reader.Literal(kClapPluginFeatures)) return false;
            // An empty list is the label followed at once by the close; otherwise one or more
            // texts joined by the separator, then the close.
            if (!reader.Optional(kClapFeaturesClose)) {
                do {
                    std::string feature;
                    if (!reader.Text(feature)) return false;
                    features.push_back(feature);
                } while (reader.Optional(kClapFeatureSeparator));
                if (!reader.Literal(kClapFeaturesClose)) return false;
            }
            plugin["features"] = std::move(features);
            return reader.End();
        });
    }

    bool AudioPort(json& port) {
        return Line([&](CReportLineReader& reader, std::string& problem) {
            bool isInput = false;
            uint32_t id = 0, channelCount = 0, flags = 0, inPlacePair = 0;
            std::string name, portType;
            // The chain stops at the first piece that fails, and the line is then not stored.
            if (!(reader.Literal(kItemIndent) && reader.Literal(kClapPortDirection) &&
                  Direction(reader, isInput, problem) && reader.Literal(kClapPortId) && reader.Unsigned(id) &&
                  reader.Literal(kClapPortName) && reader.Text(name) && reader.Literal(kClapPortChannelCount) &&
                  reader.Unsigned(channelCount) && reader.Literal(kClapPortFlags) && reader.Unsigned(flags) &&
                  reader.Literal(kClapPortType) && reader.Text(portType) && reader.Literal(kClapPortInPlacePair) &&
                  reader.Unsigned(inPlacePair) && reader.Literal(kItemClose) && reader.End()))
                return false;
            // The direction goes back into the report as the protocol's own text, not as the bool.
            port = {{"direction", isInput ? kDirectionInput : kDirectionOutput},
                    {"id", id},
                    {"name", name},
                    {"channelCount", channelCount},
                    {"flags", flags},
                    {"portType", portType},
                    {"inPlacePair", inPlacePair}};
            return true;
        });
    }

    bool NotePort(json& port) {
        return Line([&](CReportLineReader& reader, std::string& problem) {
            bool isInput = false;
            uint32_t id = 0, supportedDialects = 0, preferredDialect = 0;
            std::string name;
            if (!(reader.Literal(kItemIndent) && reader.Literal(kClapPortDirection) &&
                  Direction(reader, isInput, problem) && reader.Literal(kClapPortId) && reader.Unsigned(id) &&
                  reader.Literal(kClapPortName) && reader.Text(name) && reader.Literal(kClapPortDialects) &&
                  reader.Unsigned(supportedDialects) && reader.Literal(kClapPortPreferredDialect) &&
                  reader.Unsigned(preferredDialect) && reader.Literal(kItemClose) && reader.End()))
                return false;
            port = {{"direction", isInput ? kDirectionInput : kDirectionOutput},
                    {"id", id},
                    {"name", name},
                    {"supportedDialects", supportedDialects},
                    {"preferredDialect", preferredDialect}};
            return true;
        });
    }

    // A plug-in answer keeps its one plug-in's descriptor at the top level,
    // with what a list shows of every plug-in whatever its format: channels
    // and MIDI.
    static void AddPluginMembers(json& report, const json& plugin, json& audioPorts, json& notePorts) {
        // plugin is null when the report listed no plug-in.
        const bool listed = plugin.is_object();
        report["id"] = listed ? plugin.at("id") : json("");
        for (const char* member : kDescriptorTexts) report[member] = listed ? plugin.at(member) : json("");
        report["features"] = listed ? plugin.at("features") : json::array();
        // 64-bit sums cannot wrap on many 32-bit counts: input ports of 2 and 6 channels give
        // numInputs 8.
        uint64_t inputs = 0, outputs = 0;
        for (const json& port : audioPorts)
            (port.at("direction") == kDirectionInput ? inputs : outputs) += port.at("channelCount").get<uint64_t>();
        bool wantsMidi = false, sendsMidi = false;
        // One note port in a direction is enough to set its flag.
        for (const json& port : notePorts) (port.at("direction") == kDirectionInput ? wantsMidi : sendsMidi) = true;
        report["numInputs"] = inputs;
        report["numOutputs"] = outputs;
        report["wantsMidi"] = wantsMidi;
        report["sendsMidi"] = sendsMidi;
        // The lists move in only after both loops have read them.
        report["audioPorts"] = std::move(audioPorts);
        report["notePorts"] = std::move(notePorts);
    }
};

}  // namespace

SFormatAnswer ParseClapAnswer(const std::vector<std::string>& lines) {
    SFormatAnswer answer;
    std::vector<std::string> reportLines;
    // When the lines cannot be split, the answer goes back as TakeAnswerLines left it.
    if (!TakeAnswerLines(lines, answer, reportLines)) return answer;
    CClapReportReader reader(reportLines);
    json report;
    bool pluginAnswer = false;
    // On failure the report and browse may be half read; only problem is taken over, and readable
    // stays false.
    if (!reader.Read(report, pluginAnswer, answer.browse)) {
        answer.problem = reader.Problem();
        return answer;
    }
    answer.readable = true;
    // Read writes "error" before any port or browse line, so at() finds it in every readable
    // report.
    answer.error = report.at("error").get<std::string>();
    // Only a module answer names sub-plug-ins, in the report's order.
    if (!pluginAnswer)
        for (const json& plugin : report.at("plugins"))
            answer.subPlugins.push_back({plugin.at("id").get<std::string>(), plugin.at("name").get<std::string>()});
    answer.report = std::move(report);
    return answer;
}

}  // namespace heliodrum
