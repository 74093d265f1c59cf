// What the server's CLAP report writer sends, the host's CLAP parser must read
// back as the same values: module and plug-in records with every escape, null
// texts, long and empty feature lists, ports of every kind and the largest
// numbers. And an answer that breaks the syntax anywhere reads as unreadable,
// with the reason, instead of as something else.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/answers/clap_answer.h"
#include "probe/clap/clap_record.h"
#include "server/format_scan.h"
#include "server/clap_report.h"
#include "tests/protocol/contract_text.h"
#include "tests/support/pipe_capture.h"
#include "toolkit/text_conversion.h"

namespace {

using nlohmann::json;

std::vector<std::string> Written(bool scanned, const CClapRecord& record) {
    CPipeCapture pipe;
    WriteAnswer(scanned, record, &WriteClapReport);
    return Lines(pipe.Take());
}

CWideString Wide(const wchar_t* text) { return CWideString::From(text); }

CClapDescriptor* Descriptor(const wchar_t* id, const wchar_t* name) {
    auto* descriptor = new CClapDescriptor;
    descriptor->id = Wide(id);
    descriptor->name = Wide(name);
    return descriptor;
}

void AddFeature(CClapDescriptor& descriptor, const wchar_t* feature) {
    descriptor.features.Add(new CWideString(Wide(feature)));
}

// Every text of a descriptor as the host must read it; an absent text is empty.
void ExpectSameDescriptor(const CClapDescriptor& descriptor, const json& read) {
    EXPECT_EQ(Utf8(descriptor.id), read["id"]);
    EXPECT_EQ(Utf8(descriptor.name), read["name"]);
    EXPECT_EQ(Utf8(descriptor.vendor), read["vendor"]);
    EXPECT_EQ(Utf8(descriptor.url), read["url"]);
    EXPECT_EQ(Utf8(descriptor.manualUrl), read["manualUrl"]);
    EXPECT_EQ(Utf8(descriptor.supportUrl), read["supportUrl"]);
    EXPECT_EQ(Utf8(descriptor.version), read["version"]);
    EXPECT_EQ(Utf8(descriptor.description), read["description"]);
    json features = json::array();
    for (int32_t i = 0; i < descriptor.features.GetCount(); ++i) features.push_back(Utf8(*descriptor.features[i]));
    EXPECT_EQ(features, read["features"]);
}

void ExpectCommonMembers(bool scanned, const CClapRecord& record, const heliodrum::SFormatAnswer& answer,
                         const std::string& version) {
    EXPECT_EQ("clap", answer.report["format"]);
    EXPECT_EQ(sizeof(void*) == 8 ? "x64" : "x86", answer.report["platform"]);
    EXPECT_EQ(version, answer.report["clapVersion"]);
    EXPECT_EQ(Utf8(record.error), answer.error);
    EXPECT_EQ(Utf8(record.error), answer.report["error"]);
    // a failed scan, and only a failed one, sends its reason as an error line
    if (scanned) {
        EXPECT_TRUE(answer.errors.empty());
    } else {
        EXPECT_EQ(std::vector<std::string>{Utf8(record.error)}, answer.errors);
    }
}

// Texts with every escape the server writes: quotes, backslash, slash, the
// short escapes, control and non-ASCII code units, a surrogate pair (a
// keyboard), and the request separator.
const wchar_t kEscapes[] = L"Quote\" Backslash\\ Slash/ \b\f\n\r\t \x01\x7F Caf\x00E9 \x266A \xD83C\xDFB9 a>b";

CClapRecord& ModuleRecord(CClapRecord& record) {
    record.hasEntry = true;
    record.version = {1, 4294967295u, 0};
    CClapDescriptor* full = Descriptor(L"com.example.\"full\" / \\id", kEscapes);
    full->vendor = Wide(L"Vendor \x00E9");
    full->url = Wide(L"https://example.com/a?b=c&d");
    full->manualUrl = Wide(L"");
    full->supportUrl = Wide(L"mailto:support@example.com");
    full->version = Wide(L"1.1-beta");
    full->description = Wide(L"Two\nlines");
    for (int i = 0; i < 300; ++i) AddFeature(*full, (L"feature-" + std::to_wstring(i)).c_str());
    AddFeature(*full, kEscapes);
    record.plugins.Add(full);
    // every text but the id and the name null, no features
    record.plugins.Add(Descriptor(L"com.example.sparse", nullptr));
    // a module may hold hundreds
    for (int i = 0; i < 250; ++i)
        record.plugins.Add(Descriptor((L"com.example.many-" + std::to_wstring(i)).c_str(), L"Many"));
    record.plugins.Add(Descriptor(L"", L"Empty Id"));
    return record;
}

CClapAudioPort* AudioPort(bool isInput, clap_id id, const wchar_t* name, uint32_t channels, uint32_t flags,
                          const wchar_t* portType, clap_id pair) {
    auto* port = new CClapAudioPort;
    port->isInput = isInput;
    port->id = id;
    port->name = Wide(name);
    port->channelCount = channels;
    port->flags = flags;
    port->portType = Wide(portType);
    port->inPlacePair = pair;
    return port;
}

CClapNotePort* NotePort(bool isInput, clap_id id, const wchar_t* name, uint32_t dialects, uint32_t preferred) {
    auto* port = new CClapNotePort;
    port->isInput = isInput;
    port->id = id;
    port->name = Wide(name);
    port->supportedDialects = dialects;
    port->preferredDialect = preferred;
    return port;
}

CClapRecord& PluginRecord(CClapRecord& record) {
    record.pluginRequest = true;
    record.hasEntry = true;
    record.version = {1, 2, 0};
    CClapDescriptor* plugin = Descriptor(L"com.example.ports", kEscapes);
    plugin->version = Wide(L"2.0");
    AddFeature(*plugin, L"instrument");
    record.plugins.Add(plugin);
    record.audioPorts.Add(AudioPort(true, 0, L"Main In", 2, 0x3, L"stereo", 1));
    record.audioPorts.Add(
        AudioPort(true, CLAP_INVALID_ID, kEscapes, 4294967295u, 0xFFFFFFFFu, nullptr, CLAP_INVALID_ID));
    record.audioPorts.Add(AudioPort(false, 1, L"", 6, 0, L"surround", 0));
    record.notePorts.Add(NotePort(true, 0, L"Notes", 0xF, 0x8));
    record.notePorts.Add(NotePort(false, CLAP_INVALID_ID, kEscapes, 0, 0));
    return record;
}

void ExpectSamePorts(const CClapRecord& record, const json& report) {
    ASSERT_EQ(static_cast<size_t>(record.audioPorts.GetCount()), report["audioPorts"].size());
    for (int32_t i = 0; i < record.audioPorts.GetCount(); ++i) {
        const CClapAudioPort& port = *record.audioPorts[i];
        const json& read = report["audioPorts"][static_cast<size_t>(i)];
        EXPECT_EQ(port.isInput ? "input" : "output", read["direction"]) << i;
        EXPECT_EQ(port.id, read["id"]) << i;
        EXPECT_EQ(Utf8(port.name), read["name"]) << i;
        EXPECT_EQ(port.channelCount, read["channelCount"]) << i;
        EXPECT_EQ(port.flags, read["flags"]) << i;
        EXPECT_EQ(Utf8(port.portType), read["portType"]) << i;
        EXPECT_EQ(port.inPlacePair, read["inPlacePair"]) << i;
    }
    ASSERT_EQ(static_cast<size_t>(record.notePorts.GetCount()), report["notePorts"].size());
    for (int32_t i = 0; i < record.notePorts.GetCount(); ++i) {
        const CClapNotePort& port = *record.notePorts[i];
        const json& read = report["notePorts"][static_cast<size_t>(i)];
        EXPECT_EQ(port.isInput ? "input" : "output", read["direction"]) << i;
        EXPECT_EQ(port.id, read["id"]) << i;
        EXPECT_EQ(Utf8(port.name), read["name"]) << i;
        EXPECT_EQ(port.supportedDialects, read["supportedDialects"]) << i;
        EXPECT_EQ(port.preferredDialect, read["preferredDialect"]) << i;
    }
}

TEST(ClapContract, AModuleRecordReadsBackWithEveryPluginInOrder) {
    for (const bool scanned : {true, false}) {
        CClapRecord record;
        ModuleRecord(record);
        if (!scanned) record.error = Wide(L"refused: \"why\"");
        const heliodrum::SFormatAnswer answer = heliodrum::ParseClapAnswer(Written(scanned, record));
        ASSERT_TRUE(answer.readable) << answer.problem;
        ExpectCommonMembers(scanned, record, answer, "1.4294967295.0");
        EXPECT_FALSE(answer.report.contains("audioPorts")) << "a module answer has no ports";
        ASSERT_EQ(static_cast<size_t>(record.plugins.GetCount()), answer.report["plugins"].size());
        ASSERT_EQ(static_cast<size_t>(record.plugins.GetCount()), answer.subPlugins.size());
        for (int32_t i = 0; i < record.plugins.GetCount(); ++i) {
            ExpectSameDescriptor(*record.plugins[i], answer.report["plugins"][static_cast<size_t>(i)]);
            EXPECT_EQ(Utf8(record.plugins[i]->id), answer.subPlugins[static_cast<size_t>(i)].id);
            EXPECT_EQ(Utf8(record.plugins[i]->name), answer.subPlugins[static_cast<size_t>(i)].name);
        }
    }
}

TEST(ClapContract, APluginRecordReadsBackWithItsPortsChannelsAndMidi) {
    CClapRecord record;
    PluginRecord(record);
    const heliodrum::SFormatAnswer answer = heliodrum::ParseClapAnswer(Written(true, record));
    ASSERT_TRUE(answer.readable) << answer.problem;
    ExpectCommonMembers(true, record, answer, "1.2.0");
    ExpectSameDescriptor(*record.plugins[0], answer.report);
    ExpectSamePorts(record, answer.report);
    EXPECT_TRUE(answer.subPlugins.empty());
    EXPECT_FALSE(answer.report.contains("plugins"));
    // the inputs' channels add up past 32 bits: 2 + 4294967295
    EXPECT_EQ(4294967297u, answer.report["numInputs"]);
    EXPECT_EQ(6u, answer.report["numOutputs"]);
    EXPECT_EQ(true, answer.report["wantsMidi"]);
    EXPECT_EQ(true, answer.report["sendsMidi"]);
}

TEST(ClapContract, RefusedRequestsReadBackWithTheirReasonAndNothingFound) {
    const struct {
        const char* what;
        bool pluginRequest;
        bool hasEntry;
        const char* version;
    } cases[] = {
        {"a module without clap_entry", false, false, ""},
        {"a plug-in of a module without clap_entry", true, false, ""},
        {"a plug-in the factory does not list", true, true, "1.2.0"},
    };
    for (const auto& c : cases) {
        CClapRecord record;
        record.pluginRequest = c.pluginRequest;
        record.hasEntry = c.hasEntry;
        record.version = {1, 2, 0};
        record.error = Wide(L"the factory does not list plug-in 'a>b \"c\"'");
        const heliodrum::SFormatAnswer answer = heliodrum::ParseClapAnswer(Written(false, record));
        ASSERT_TRUE(answer.readable) << c.what << ": " << answer.problem;
        ExpectCommonMembers(false, record, answer, c.version);
        EXPECT_TRUE(answer.subPlugins.empty()) << c.what;
        if (c.pluginRequest) {
            EXPECT_EQ("", answer.report["id"]) << c.what;
            EXPECT_EQ(json::array(), answer.report["features"]) << c.what;
            EXPECT_EQ(json::array(), answer.report["audioPorts"]) << c.what;
            EXPECT_EQ(json::array(), answer.report["notePorts"]) << c.what;
            EXPECT_EQ(0, answer.report["numInputs"]) << c.what;
            EXPECT_EQ(false, answer.report["wantsMidi"]) << c.what;
        } else {
            EXPECT_EQ(json::array(), answer.report["plugins"]) << c.what;
        }
    }
}

// The index of the first line holding `text`.
size_t LineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    ADD_FAILURE() << "no line holds " << text;
    return 0;
}

void Replace(std::vector<std::string>& lines, const std::string& from, const std::string& to) {
    std::string& line = lines[LineWith(lines, from)];
    line.replace(line.find(from), from.size(), to);
}

TEST(ClapContract, ABrokenAnswerIsUnreadableWithItsReason) {
    CClapRecord record;
    PluginRecord(record);
    const std::vector<std::string> written = Written(true, record);
    ASSERT_TRUE(heliodrum::ParseClapAnswer(written).readable);

    using Change = std::function<void(std::vector<std::string>&)>;
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"no report", [](auto& lines) { lines = {"info:Scanning plugin: 'x.clap'"}; }},
        {"another format", [](auto& lines) { Replace(lines, "\"clap\"", "\"vst3\""); }},
        {"a label without its blanks", [](auto& lines) { Replace(lines, "\"error\":     ", "\"error\": "); }},
        {"a version of two parts", [](auto& lines) { Replace(lines, "\"1.2.0\"", "\"1.2\""); }},
        {"a member without its comma", [](auto& lines) { Replace(lines, "\"1.2.0\",", "\"1.2.0\""); }},
        {"an unknown direction", [](auto& lines) { Replace(lines, "\"output\"", "\"sideways\""); }},
        {"a number past 32 bits", [](auto& lines) { Replace(lines, "4294967295", "4294967296"); }},
        {"a negative number", [](auto& lines) { Replace(lines, "\"channelCount\": 6", "\"channelCount\": -6"); }},
        {"an unknown escape", [](auto& lines) { Replace(lines, "Main In", "Main\\x In"); }},
        {"an upper-case \\u escape", [](auto& lines) { Replace(lines, "\\u00e9", "\\u00E9"); }},
        {"an unclosed feature list", [](auto& lines) { Replace(lines, "\"instrument\"]},", "\"instrument\""); }},
        {"a feature list with a trailing separator",
         [](auto& lines) { Replace(lines, "\"instrument\"]},", "\"instrument\", ]},"); }},
        {"a port item without its closing",
         [](auto& lines) { Replace(lines, "\"preferredDialect\": 8},", "\"preferredDialect\": 8"); }},
        {"two plug-ins in a plug-in answer",
         [](auto& lines) {
             const size_t item = LineWith(lines, "com.example.ports");
             lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(item), lines[item]);
         }},
        {"no note ports list",
         [](auto& lines) {
             const size_t open = LineWith(lines, "\"notePorts\": [");
             lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(open), lines.end() - 1);
         }},
        {"no closing line", [](auto& lines) { lines.pop_back(); }},
        {"a line after the closing line", [](auto& lines) { lines.push_back(">:}"); }},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = written;
        c.change(lines);
        const heliodrum::SFormatAnswer answer = heliodrum::ParseClapAnswer(lines);
        EXPECT_FALSE(answer.readable) << c.what;
        EXPECT_FALSE(answer.problem.empty()) << c.what;
    }

    // what a real answer does is no problem: a plug-in's own thread logging
    // between report lines
    std::vector<std::string> interleaved = written;
    interleaved.insert(interleaved.begin() + static_cast<std::ptrdiff_t>(LineWith(interleaved, "\"audioPorts\"")),
                       "info:Plug-in log (info): late");
    const heliodrum::SFormatAnswer answer = heliodrum::ParseClapAnswer(interleaved);
    EXPECT_TRUE(answer.readable) << answer.problem;
    EXPECT_EQ(std::vector<std::string>{"Plug-in log (info): late"}, answer.info);
}

}  // namespace
