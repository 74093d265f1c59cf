// What the server's VST3 report writer sends, the host's VST3 parser must read
// back as the same values: module and class records with every escape,
// non-ASCII and empty texts, many classes, enumeration values without a name
// and the largest numbers. And an answer that breaks the syntax anywhere reads
// as unreadable, with the reason, instead of as something else.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/answers/vst3_answer.h"
#include "probe/vst3/vst3_record.h"
#include "server/format_scan.h"
#include "server/vst3_report.h"
#include "tests/protocol/contract_text.h"
#include "tests/support/pipe_capture.h"
#include "toolkit/text_conversion.h"

namespace {

using nlohmann::json;

std::vector<std::string> Written(bool scanned, const CVst3Record& record) {
    CPipeCapture pipe;
    WriteAnswer(scanned, record, &WriteVst3Report);
    return Lines(pipe.Take());
}

CWideString Wide(const wchar_t* text) { return CWideString::From(text); }

// Texts with every escape the server writes: quotes, backslash, slash, the
// short escapes, control and non-ASCII code units, a surrogate pair (a
// keyboard), the request separator and the subcategory separator.
const wchar_t kEscapes[] = L"Quote\" Backslash\\ Slash/ \b\f\n\r\t \x01\x7F Caf\x00E9 \x266A \xD83C\xDFB9 a>b|c";

CVst3Class* Class(const char* id, const wchar_t* category, const wchar_t* name) {
    auto* found = new CVst3Class;
    std::strcpy(found->id, id);
    found->category = Wide(category);
    found->name = Wide(name);
    return found;
}

const wchar_t kAudio[] = L"Audio Module Class";

// The 32 upper-case digits of a running number.
std::string NumberedId(int number) {
    char id[33];
    std::snprintf(id, sizeof id, "%032X", number);
    return id;
}

CVst3Record& ModuleRecord(CVst3Record& record) {
    record.vendor = Wide(kEscapes);
    record.url = Wide(L"https://example.com/a?b=c&d");
    record.email = Wide(L"");
    record.factoryFlags = 0xFFFFFFFFu;
    CVst3Class* full = Class("0F1E2D3C4B5A69788796A5B4C3D2E1F0", kAudio, kEscapes);
    full->cardinality = INT_MIN;
    full->classFlags = 0x80000003u;
    full->subCategories = Wide(L"|Fx||Delay|\x00DC" L"ber|");
    full->vendor = Wide(L"\x00DCn\x00EF" L"code Vendor \x266A");
    full->version = Wide(L"1.0.0 \"beta\"");
    full->sdkVersion = Wide(L"VST 3.7.9");
    record.classes.Add(full);
    // every text empty but the category
    record.classes.Add(Class("00000000000000000000000000000000", kAudio, L""));
    CVst3Class* controller = Class("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", L"Component Controller Class", L"Controller");
    controller->cardinality = INT_MAX;
    record.classes.Add(controller);
    record.classes.Add(Class("ABCDEF0123456789ABCDEF0123456789", L"", L"No Category"));
    // a module may hold hundreds
    for (int i = 1; i <= 300; ++i) {
        CVst3Class* many = Class(NumberedId(i).c_str(), kAudio, (L"Many " + std::to_wstring(i)).c_str());
        many->cardinality = i;
        many->subCategories = Wide(L"Fx");
        record.classes.Add(many);
    }
    return record;
}

void ExpectSameClass(const CVst3Class& found, const json& read) {
    EXPECT_EQ(found.id, read["id"]);
    EXPECT_EQ(Utf8(found.category), read["category"]);
    EXPECT_EQ(Utf8(found.name), read["name"]);
    EXPECT_EQ(Utf8(found.vendor), read["vendor"]);
    EXPECT_EQ(Utf8(found.version), read["version"]);
    EXPECT_EQ(Utf8(found.sdkVersion), read["sdkVersion"]);
    EXPECT_EQ(found.classFlags, read["classFlags"]);
    EXPECT_EQ(found.cardinality, read["cardinality"]);
}

void ExpectCommonMembers(bool scanned, const CVst3Record& record, const heliodrum::SFormatAnswer& answer) {
    EXPECT_EQ("vst3", answer.report["format"]);
    EXPECT_EQ(sizeof(void*) == 8 ? "x64" : "x86", answer.report["platform"]);
    EXPECT_EQ(Utf8(record.error), answer.error);
    EXPECT_EQ(Utf8(record.error), answer.report["error"]);
    // a failed scan, and only a failed one, sends its reason as an error line
    if (scanned)
        EXPECT_TRUE(answer.errors.empty());
    else
        EXPECT_EQ(std::vector<std::string>{Utf8(record.error)}, answer.errors);
}

TEST(Vst3Contract, AModuleRecordReadsBackWithEveryClassInOrder) {
    for (const bool scanned : {true, false}) {
        SCOPED_TRACE(scanned);
        CVst3Record record;
        ModuleRecord(record);
        if (!scanned) record.error = Wide(L"refused: \"why\"");
        const heliodrum::SFormatAnswer answer = heliodrum::ParseVst3Answer(Written(scanned, record));
        ASSERT_TRUE(answer.readable) << answer.problem;
        ExpectCommonMembers(scanned, record, answer);
        const json factory = {
            {"vendor", Utf8(record.vendor)}, {"url", Utf8(record.url)}, {"email", ""}, {"flags", 4294967295u}};
        EXPECT_EQ(factory, answer.report["factory"]);
        EXPECT_FALSE(answer.report.contains("buses")) << "a module answer has no buses";

        const json& classes = answer.report["classes"];
        ASSERT_EQ(static_cast<size_t>(record.classes.GetCount()), classes.size());
        for (int32_t i = 0; i < record.classes.GetCount(); ++i) {
            SCOPED_TRACE(i);
            ExpectSameClass(*record.classes[i], classes[static_cast<size_t>(i)]);
        }
        // the texts between the '|'s, the empty ones dropped
        EXPECT_EQ(json::array({"Fx", "Delay", "\xC3\x9C" "ber"}), classes[0]["subCategories"]);
        EXPECT_EQ(json::array(), classes[1]["subCategories"]);
        EXPECT_EQ(json::array({"Fx"}), classes[4]["subCategories"]);

        // the audio module classes, and only they, are asked for one by one
        std::vector<std::string> audioIds;
        for (int32_t i = 0; i < record.classes.GetCount(); ++i)
            if (record.classes[i]->category.Equals(Wide(kAudio))) audioIds.push_back(record.classes[i]->id);
        ASSERT_EQ(302u, audioIds.size());
        ASSERT_EQ(audioIds.size(), answer.subPlugins.size());
        for (size_t i = 0; i < audioIds.size(); ++i) EXPECT_EQ(audioIds[i], answer.subPlugins[i].id);
        EXPECT_EQ(Utf8(Wide(kEscapes)), answer.subPlugins[0].name);
        EXPECT_EQ("", answer.subPlugins[1].name);
    }
}

CVst3Bus* Bus(int32_t mediaType, int32_t direction, int32_t channels, const wchar_t* name, int32_t busType,
              uint32_t flags) {
    auto* bus = new CVst3Bus;
    bus->mediaType = mediaType;
    bus->direction = direction;
    bus->channelCount = channels;
    bus->name = Wide(name);
    bus->busType = busType;
    bus->flags = flags;
    return bus;
}

CVst3Record& ClassRecord(CVst3Record& record) {
    record.classRequest = true;
    record.vendor = Wide(L"Factory");
    CVst3Class* found = Class("48444D4353796E746800000000000001", kAudio, kEscapes);
    found->subCategories = Wide(L"Instrument|Synth");
    found->vendor = Wide(L"Vendor");
    found->classFlags = 3;
    found->cardinality = 1;
    record.classes.Add(found);
    record.controller = Wide(L"48444D43436F6E74726F6C0000000003");
    record.buses.Add(Bus(0, 0, 2, L"Main In", 0, 1));
    record.buses.Add(Bus(0, 0, 6, kEscapes, 1, 0xFFFFFFFFu));
    record.buses.Add(Bus(0, 0, -4, L"Broken", 0, 0));          // no channels to add
    record.buses.Add(Bus(0, 1, 2, L"", 0, 1));
    record.buses.Add(Bus(1, 0, 16, L"MIDI In", 0, 1));
    record.buses.Add(Bus(7, 0, 5, L"Odd Media", 2, 0));        // names for none of its enumerations
    record.buses.Add(Bus(0, -1, 3, L"Odd Direction", INT_MIN, 0));
    record.buses.Add(Bus(0, 1, INT_MAX, L"Widest", INT_MAX, 0));
    record.buses.Add(Bus(0, 1, 1, L"CV Out", 1, 2));         // control voltage only
    return record;
}

std::string EnumText(int32_t value, const char* zero, const char* one) {
    return value == 0 ? zero : value == 1 ? one : std::to_string(value);
}

TEST(Vst3Contract, AClassRecordReadsBackWithItsBusesChannelsAndMidi) {
    CVst3Record record;
    ClassRecord(record);
    heliodrum::SFormatAnswer answer = heliodrum::ParseVst3Answer(Written(true, record));
    ASSERT_TRUE(answer.readable) << answer.problem;
    ExpectCommonMembers(true, record, answer);
    ExpectSameClass(*record.classes[0], answer.report);
    EXPECT_EQ(json::array({"Instrument", "Synth"}), answer.report["subCategories"]);
    EXPECT_EQ("48444D43436F6E74726F6C0000000003", answer.report["controller"]);
    EXPECT_TRUE(answer.subPlugins.empty());
    EXPECT_FALSE(answer.report.contains("classes"));
    EXPECT_FALSE(answer.report.contains("factory"));

    const json& buses = answer.report["buses"];
    ASSERT_EQ(static_cast<size_t>(record.buses.GetCount()), buses.size());
    for (int32_t i = 0; i < record.buses.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const CVst3Bus& bus = *record.buses[i];
        const json& read = buses[static_cast<size_t>(i)];
        EXPECT_EQ(EnumText(bus.mediaType, "audio", "event"), read["mediaType"]);
        EXPECT_EQ(EnumText(bus.direction, "input", "output"), read["direction"]);
        EXPECT_EQ(bus.channelCount, read["channelCount"]);
        EXPECT_EQ(Utf8(bus.name), read["name"]);
        EXPECT_EQ(EnumText(bus.busType, "main", "aux"), read["busType"]);
        EXPECT_EQ(bus.flags, read["flags"]);
    }
    // audio inputs 2 (not -4, not the odd media's 5, not the odd direction's
    // 3, and not the 6 of the bus whose flags hold control voltage, which
    // count apart); outputs 2 + 2147483647, past 32 bits signed, but not the
    // control-voltage 1
    EXPECT_EQ(2, answer.report["numInputs"]);
    EXPECT_EQ(2147483649LL, answer.report["numOutputs"]);
    EXPECT_EQ(6, answer.report["cvInputs"]);
    EXPECT_EQ(1, answer.report["cvOutputs"]);
    EXPECT_EQ(true, answer.report["wantsMidi"]);
    EXPECT_EQ(false, answer.report["sendsMidi"]);
}

TEST(Vst3Contract, RefusedRequestsReadBackWithTheirReasonAndWhatWasFound) {
    const struct {
        const char* what;
        bool classRequest;
        bool withClass;
    } cases[] = {
        {"a module that gave no factory", false, false},
        {"a class request whose module did not load", true, false},
        {"a class whose component was not made", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVst3Record record;
        record.classRequest = c.classRequest;
        record.error = Wide(L"createInstance of class 'a>b \"c\"' failed (result 0x80004002)");
        if (c.withClass) record.classes.Add(Class("4844434643726561746564000000000A", kAudio, L"Made Not"));
        heliodrum::SFormatAnswer answer = heliodrum::ParseVst3Answer(Written(false, record));
        ASSERT_TRUE(answer.readable) << answer.problem;
        ExpectCommonMembers(false, record, answer);
        EXPECT_TRUE(answer.subPlugins.empty());
        if (!c.classRequest) {
            EXPECT_EQ(json::array(), answer.report["classes"]);
            EXPECT_EQ(json({{"vendor", ""}, {"url", ""}, {"email", ""}, {"flags", 0}}), answer.report["factory"]);
            continue;
        }
        EXPECT_EQ(c.withClass ? "4844434643726561746564000000000A" : "", answer.report["id"]);
        EXPECT_EQ(c.withClass ? "Made Not" : "", answer.report["name"]);
        EXPECT_EQ(json::array(), answer.report["subCategories"]);
        EXPECT_EQ("", answer.report["controller"]);
        EXPECT_EQ(json::array(), answer.report["buses"]);
        EXPECT_EQ(0, answer.report["numInputs"]);
        EXPECT_EQ(false, answer.report["wantsMidi"]);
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

// The class id of ClassRecord with its closing quote.
const char kSynthQuoted[] = "48444D4353796E746800000000000001\"";

void Duplicate(std::vector<std::string>& lines, const std::string& text) {
    const size_t item = LineWith(lines, text);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(item), lines[item]);
}

TEST(Vst3Contract, ABrokenAnswerIsUnreadableWithItsReason) {
    CVst3Record classRecord;
    ClassRecord(classRecord);
    const std::vector<std::string> classAnswer = Written(true, classRecord);
    ASSERT_TRUE(heliodrum::ParseVst3Answer(classAnswer).readable);
    CVst3Record moduleRecord;
    ModuleRecord(moduleRecord);
    const std::vector<std::string> moduleAnswer = Written(true, moduleRecord);
    ASSERT_TRUE(heliodrum::ParseVst3Answer(moduleAnswer).readable);

    using Change = std::function<void(std::vector<std::string>&)>;
    const struct {
        const char* what;
        bool onModule;
        Change change;
    } cases[] = {
        {"no report", false, [](auto& lines) { lines = {"info:Scanning plugin: 'x.vst3'"}; }},
        {"another format", false, [](auto& lines) { Replace(lines, "\"vst3\"", "\"clap\""); }},
        {"a label without its blanks", false, [](auto& lines) { Replace(lines, "\"url\":       ", "\"url\": "); }},
        {"a member without its comma", false, [](auto& lines) { Replace(lines, "\"Factory\",", "\"Factory\""); }},
        {"a negative flags member", true, [](auto& lines) { Replace(lines, "4294967295,", "-1,"); }},
        {"flags past 32 bits", true, [](auto& lines) { Replace(lines, "4294967295,", "4294967296,"); }},
        {"a lower-case class id", false,
         [](auto& lines) { Replace(lines, kSynthQuoted, "48444d4353796e746800000000000001\""); }},
        {"a class id of 31 digits", false,
         [](auto& lines) { Replace(lines, kSynthQuoted, "48444D4353796E74680000000000001\""); }},
        {"a class id written with an escape", false,
         [](auto& lines) { Replace(lines, kSynthQuoted, "\\u00348444D4353796E746800000000000001\""); }},
        {"a controller id of 33 digits", false,
         [](auto& lines) { Replace(lines, "0000000003\",", "00000000003\","); }},
        {"a cardinality past 32 bits", true, [](auto& lines) { Replace(lines, "-2147483648", "-2147483649"); }},
        {"an unknown media type", false, [](auto& lines) { Replace(lines, "\"event\"", "\"video\""); }},
        {"a named value as a number", false,
         [](auto& lines) { Replace(lines, "\"mediaType\": \"event\"", "\"mediaType\": \"1\""); }},
        {"a number with a leading zero", false, [](auto& lines) { Replace(lines, "\"7\"", "\"07\""); }},
        {"an unknown escape", false, [](auto& lines) { Replace(lines, "Main In", "Main\\x In"); }},
        {"an upper-case \\u escape", false, [](auto& lines) { Replace(lines, "\\u00e9", "\\u00E9"); }},
        {"a bus item without its closing", false,
         [](auto& lines) { Replace(lines, "\"Widest\", \"busType\": \"2147483647\", \"flags\": 0},",
                                   "\"Widest\", \"busType\": \"2147483647\", \"flags\": 0"); }},
        {"a class listed twice", true, [](auto& lines) { Duplicate(lines, "Many 7\""); }},
        {"two classes in a class answer", false,
         [](auto& lines) {
             Duplicate(lines, "48444D4353796E746800000000000001");
             Replace(lines, "48444D4353796E746800000000000001", "48444D4353796E746800000000000002");
         }},
        {"a class answer without class or error", false,
         [](auto& lines) {
             lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(LineWith(lines, "Instrument|Synth")));
         }},
        {"no buses list", false,
         [](auto& lines) {
             const size_t open = LineWith(lines, "\"buses\": [");
             lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(open), lines.end() - 1);
         }},
        {"no closing line", false, [](auto& lines) { lines.pop_back(); }},
        {"a line after the closing line", true, [](auto& lines) { lines.push_back(">:}"); }},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = c.onModule ? moduleAnswer : classAnswer;
        c.change(lines);
        const heliodrum::SFormatAnswer answer = heliodrum::ParseVst3Answer(lines);
        EXPECT_FALSE(answer.readable) << c.what;
        EXPECT_FALSE(answer.problem.empty()) << c.what;
    }

    // what a real answer does is no problem: a plug-in's own thread logging
    // between report lines
    std::vector<std::string> interleaved = classAnswer;
    interleaved.insert(interleaved.begin() + static_cast<std::ptrdiff_t>(LineWith(interleaved, "\"buses\"")),
                       "info:a plug-in thread's line");
    const heliodrum::SFormatAnswer answer = heliodrum::ParseVst3Answer(interleaved);
    EXPECT_TRUE(answer.readable) << answer.problem;
    EXPECT_EQ(std::vector<std::string>{"a plug-in thread's line"}, answer.info);
}

}  // namespace
