// VST3 requests through a real server: the whole answer to a module request
// and to a class request, the richest factory interface, modules that refuse,
// fault or hang, and a plug-in thread that calls the host after terminate.
// Every answer also reads back through the host's VST3 parser. The module's
// life (one InitDll, one ExitDll, every reference returned) is counted by the
// test plug-ins themselves, so those tests run the server's request handler in
// this process, where the counters can be read.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "host/answers/vst3_answer.h"
#include "host/servers/dump_files.h"
#include "host/servers/server_process.h"
#include "server/module_cache.h"
#include "tests/end_to_end/server_session.h"
#include "tests/end_to_end/vst3_plugins.h"
#include "tests/support/pipe_capture.h"

namespace heliodrum_test {
namespace {

using nlohmann::json;

// Class ids of the test plug-ins (tests/plugins/README.md).
const std::string kDelayId = "4844535444656C617900000000000001";
// Each class id is 32 hexadecimal digits, the only form a class request accepts. The ids are
// written here in upper case, and the lower-case request in
// AClassRequestReusesTheModuleAndReadsTheBuses shows that the server takes either case.
const std::string kSynthId = "48444D4353796E746800000000000001";
const std::string kEchoId = "48444D434563686F0000000000000002";
const std::string kControllerId = "48444D43436F6E74726F6C0000000003";
const std::string kRefusesId = "48444346526566757365000000000009";
// kRefusesId and kCreatedId are two classes of the vst3_create_fails module. Creating the first
// fails and creating the second succeeds, so a test can ask for both from one cached module.
const std::string kCreatedId = "4844434643726561746564000000000A";
const std::string kNeedsInitId = "4844494E4E656564730000000000000B";
// Asking for kFaultyId in vst3_initialize_faults crashes the server. kGainId is the one class of
// the single-file module.
const std::string kFaultyId = "4844494661756C740000000000000007";
const std::string kGainId = "484453464761696E0000000000000006";

// kFinished closes the progress of each request that reached a module. kKeeping comes just before
// it when the server keeps the module cached; otherwise a freeing line stands in its place.
const std::string kFinished = "info:Finished";
const std::string kKeeping = "info:Keeping library loaded for now...";

// The answer, read back by the host; a test goes on only with a readable one.
heliodrum::SFormatAnswer Parsed(const std::vector<std::string>& answer) {
    // EXPECT rather than ASSERT: an unreadable answer fails the test but the parse result is still
    // returned, and the failure message carries parsed.problem, the parser's account of what it
    // could not read.
    heliodrum::SFormatAnswer parsed = heliodrum::ParseVst3Answer(answer);
    EXPECT_TRUE(parsed.readable) << parsed.problem;
    return parsed;
}

// This is an exact whole-line match, so Has(lines, "info:Reading classes through IPluginFactory")
// does not match the IPluginFactory3 line.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& each : lines)
        if (each == line) return true;
    return false;
}

// The report's platform line, built from BuildArch() so the same expected lines serve whichever
// build runs the tests. It keeps the report's padding of two spaces after the colon.
std::string Platform() { return ">:  \"platform\":  \"" + BuildArch() + "\","; }

// The whole answer is compared line by line, so any change to a progress line's wording or to the
// report's spacing breaks this test. Expected order: load, InitDll, factory, one class found,
// module kept, then the report.
TEST(Vst3Request, AOneClassModuleFromLoadToReport) {
    CServerSession server;
    const std::string path = Vst3("vst3_stereo_delay");
    const std::vector<std::string> expected = {
        "info:Scanning plugin: '" + path + "'",
        "info:Loading library...",
        "info:Calling InitDll...",
        "info:Calling GetPluginFactory...",
        "info:Reading classes through IPluginFactory3",
        "info:Found class: " + kDelayId + " - Stereo Delay (Audio Module Class)",
        kKeeping,
        kFinished,
        ">:{",
        ">:  \"format\":    \"vst3\",",
        ">:  \"error\":     \"\",",
        Platform(),
        ">:  \"vendor\":    \"Heliodrum Audio\",",
        ">:  \"url\":       \"https:\\/\\/heliodrum.example\\/test-plugins\",",
        ">:  \"email\":     \"mailto:test-plugins@heliodrum.example\",",
        ">:  \"flags\":     16,",
        ">:  \"classes\": {",
        ">:        \"" + kDelayId +
            "\": {\"category\": \"Audio Module Class\", \"name\": \"Stereo Delay\", \"cardinality\": 2147483647, "
            "\"classFlags\": 1, \"subCategories\": \"Fx|Delay\", \"vendor\": \"Heliodrum Audio\", \"version\": "
            "\"1.4.2\", \"sdkVersion\": \"VST 3.7.9\"},",
        ">:  },",
        ">:}",
    };
    // Ask sends one request line and returns every line of its answer up to the server's prompt.
    const std::vector<std::string> answer = server.Ask(path);
    EXPECT_EQ(WithEmptyBrowseBlock(expected), answer);

    // The same answer read back through the host's VST3 parser, checked against the raw lines
    // above.
    heliodrum::SFormatAnswer parsed = Parsed(answer);
    EXPECT_EQ("", parsed.error);
    // A module request lists each audio class as a sub-plugin that can later be asked for on its
    // own; here there is exactly one.
    ASSERT_EQ(1u, parsed.subPlugins.size());
    EXPECT_EQ(kDelayId, parsed.subPlugins[0].id);
    EXPECT_EQ("Stereo Delay", parsed.subPlugins[0].name);
    // The raw report escapes each / as \/, while the parsed factory object holds the plain text.
    // flags stays the number 16.
    EXPECT_EQ(json({{"vendor", "Heliodrum Audio"},
                    {"url", "https://heliodrum.example/test-plugins"},
                    {"email", "mailto:test-plugins@heliodrum.example"},
                    {"flags", 16}}),
              parsed.report["factory"]);
    // The parser splits the pipe-separated "Fx|Delay" into the array ["Fx", "Delay"].
    EXPECT_EQ(json::array({"Fx", "Delay"}), parsed.report["classes"][0]["subCategories"]);

    // the module is held until the server ends, and told goodbye then
    DWORD exitCode;
    // Stop returns the lines the server writes as it ends. The cached module is freed only now,
    // with its single ExitDll call.
    EXPECT_EQ((std::vector<std::string>{"info:Freeing cached library...", "info:Calling ExitDll...", "info:Freed"}),
              server.Stop(exitCode));
    EXPECT_EQ(0u, exitCode);
}

// A class request for a path already cached skips Loading and InitDll but still calls
// GetPluginFactory. It then creates, initializes and terminates one component to read its buses.
TEST(Vst3Request, AClassRequestReusesTheModuleAndReadsTheBuses) {
    CServerSession server;
    const std::string path = Vst3("vst3_stereo_delay");
    // The first request, for the module, puts it in the server's cache; its answer is not checked
    // here.
    server.Ask(path);
    const std::vector<std::string> expected = {
        "info:Scanning plugin: '" + path + ">" + kDelayId + "'",
        "info:Re-using previous library instance...",
        "info:Calling GetPluginFactory...",
        "info:Reading classes through IPluginFactory3",
        "info:Creating the component of class " + kDelayId + "...",
        "info:Initializing the component...",
        "info:Terminating the component...",
        kKeeping,
        kFinished,
        ">:{",
        ">:  \"format\":    \"vst3\",",
        ">:  \"error\":     \"\",",
        Platform(),
        ">:  \"vendor\":    \"Heliodrum Audio\",",
        ">:  \"url\":       \"https:\\/\\/heliodrum.example\\/test-plugins\",",
        ">:  \"email\":     \"mailto:test-plugins@heliodrum.example\",",
        ">:  \"flags\":     16,",
        ">:  \"classes\": {",
        ">:        \"" + kDelayId +
            "\": {\"category\": \"Audio Module Class\", \"name\": \"Stereo Delay\", \"cardinality\": 2147483647, "
            "\"classFlags\": 1, \"subCategories\": \"Fx|Delay\", \"vendor\": \"Heliodrum Audio\", \"version\": "
            "\"1.4.2\", \"sdkVersion\": \"VST 3.7.9\"},",
        ">:  },",
        ">:  \"controller\":\"\",",
        ">:  \"buses\": [",
        ">:        {\"mediaType\": \"audio\", \"direction\": \"input\", \"channelCount\": 2, \"name\": \"Stereo In\", "
        "\"busType\": \"main\", \"flags\": 1},",
        ">:        {\"mediaType\": \"audio\", \"direction\": \"output\", \"channelCount\": 2, "
        "\"name\": \"Stereo Out\", \"busType\": \"main\", \"flags\": 1},",
        ">:  ],",
        ">:}",
    };
    // A class request is the module path, a '>', then the class id.
    const std::vector<std::string> answer = server.Ask(path + ">" + kDelayId);
    EXPECT_EQ(WithEmptyBrowseBlock(expected), answer);
    heliodrum::SFormatAnswer parsed = Parsed(answer);
    // A class request's report lists no sub-plugins. numInputs and numOutputs of 2 each are the
    // channel counts of the Stereo In and Stereo Out buses.
    EXPECT_TRUE(parsed.subPlugins.empty());
    EXPECT_EQ(2, parsed.report["numInputs"]);
    EXPECT_EQ(2, parsed.report["numOutputs"]);

    // lower-case digits name the same class; the module is still the held one
    std::string lower = kDelayId;
    // Each character is cast through unsigned char so that std::tolower gets a value it accepts;
    // digits stay the same and only A to F change.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<std::string> again = server.Ask(path + ">" + lower);
    // answer[1] is the line after "Scanning plugin", the one that tells a cached module from a
    // fresh load.
    EXPECT_EQ("info:Re-using previous library instance...", again[1]);
    EXPECT_EQ("", Parsed(again).error);
}

// A control-voltage input is an audio bus in the report, flags and all, but
// its channel is no sound: the list counts it apart from the audio inputs.
TEST(Vst3Request, AControlVoltageInputIsNotCountedAsAudio) {
    // The class request goes straight to a fresh server, with no module request first.
    CServerSession server;
    const std::string path = Vst3("vst3_control_voltage");
    const std::string id = "4844435646696C746572000000000001";
    const std::vector<std::string> answer = server.Ask(path + ">" + id);
    const std::vector<std::string> report = WithoutBrowseBlock(ReportOf(answer));
    // The last six report lines are the buses array, its closing bracket and the report's closing
    // brace. The size check keeps report.end() - 6 inside the vector.
    ASSERT_GE(report.size(), 6u);
    const std::vector<std::string> buses = {
        "  \"buses\": [",
        "        {\"mediaType\": \"audio\", \"direction\": \"input\", \"channelCount\": 2, \"name\": \"Stereo In\", "
        "\"busType\": \"main\", \"flags\": 1},",
        "        {\"mediaType\": \"audio\", \"direction\": \"input\", \"channelCount\": 1, \"name\": \"Cutoff CV\", "
        "\"busType\": \"aux\", \"flags\": 3},",
        "        {\"mediaType\": \"audio\", \"direction\": \"output\", \"channelCount\": 2, "
        "\"name\": \"Stereo Out\", \"busType\": \"main\", \"flags\": 1},",
        "  ],",
        "}",
    };
    EXPECT_EQ(buses, std::vector<std::string>(report.end() - 6, report.end()));
    const heliodrum::SFormatAnswer parsed = Parsed(answer);
    EXPECT_EQ("", parsed.error);
    // Of the three input buses, Stereo In's 2 channels make numInputs, while the single channel of
    // Cutoff CV goes to cvInputs. No output bus is of that kind, so cvOutputs is 0.
    EXPECT_EQ(2, parsed.report["numInputs"]);
    EXPECT_EQ(1, parsed.report["cvInputs"]);
    EXPECT_EQ(2, parsed.report["numOutputs"]);
    EXPECT_EQ(0, parsed.report["cvOutputs"]);
}

// A module with three classes, one of them a controller, whose classes are read through
// IPluginFactory3.
TEST(Vst3Request, AModuleOfManyClassesIsReadThroughItsRichestInterface) {
    CServerSession server;
    const std::string path = Vst3("vst3_multi_class");
    const std::vector<std::string> answer = server.Ask(path);
    // The single-file module below, by contrast, is read through plain IPluginFactory.
    EXPECT_TRUE(Has(answer, "info:Reading classes through IPluginFactory3"));
    const std::vector<std::string> report = WithoutBrowseBlock(ReportOf(answer));
    ASSERT_GE(report.size(), 6u);
    // the synth exists only in the unicode records; the echo names no vendor
    const std::vector<std::string> expected = {
        "  \"classes\": {",
        "        \"" + kSynthId +
            "\": {\"category\": \"Audio Module Class\", \"name\": \"\\u00dcn\\u00efcode Synth \\u266a\", "
            "\"cardinality\": 2147483647, \"classFlags\": 3, \"subCategories\": \"Instrument|Synth\", \"vendor\": "
            "\"Heliodrum Synths\", \"version\": \"2.0.1\", \"sdkVersion\": \"VST 3.7.9\"},",
        "        \"" + kEchoId +
            "\": {\"category\": \"Audio Module Class\", \"name\": \"Note Echo\", \"cardinality\": 2147483647, "
            "\"classFlags\": 0, \"subCategories\": \"Fx|Tools\", \"vendor\": \"Heliodrum Multi Vendor\", "
            "\"version\": \"1.1.0\", \"sdkVersion\": \"VST 3.7.9\"},",
        "        \"" + kControllerId +
            "\": {\"category\": \"Component Controller Class\", \"name\": \"Unicode Synth Controller\", "
            "\"cardinality\": 2147483647, \"classFlags\": 0, \"subCategories\": \"\", \"vendor\": \"Heliodrum "
            "Synths\", \"version\": \"2.0.1\", \"sdkVersion\": \"VST 3.7.9\"},",
        "  },",
        "}",
    };
    EXPECT_EQ(expected, std::vector<std::string>(report.end() - 6, report.end()));

    // only the audio classes are asked for one by one
    heliodrum::SFormatAnswer parsed = Parsed(answer);
    // Two sub-plugins from three classes: the Component Controller Class appears in the report's
    // classes but is not offered as a request of its own.
    ASSERT_EQ(2u, parsed.subPlugins.size());
    EXPECT_EQ(kSynthId, parsed.subPlugins[0].id);
    EXPECT_EQ("\xC3\x9Cn\xC3\xAF" "code Synth \xE2\x99\xAA", parsed.subPlugins[0].name);
    EXPECT_EQ(kEchoId, parsed.subPlugins[1].id);
    // The controller's empty subCategories string parses to an empty array, not to an array
    // holding one empty string.
    EXPECT_EQ(json::array(), parsed.report["classes"][2]["subCategories"]);
}

// The module request goes first, so each class request below must reuse the cached module.
TEST(Vst3Request, EachAudioClassOfAModuleReportsItsBusesAndController) {
    CServerSession server;
    const std::string path = Vst3("vst3_multi_class");
    server.Ask(path);
    // numInputs sums the channels of the audio input buses: the echo's Main In and Sidechain give
    // 2 + 2 = 4, and the synth has none. Event buses decide wantsMidi (an event input) and
    // sendsMidi (an event output) instead.
    const struct {
        std::string id;
        std::vector<std::string> buses;
        std::string controller;
        int numInputs, numOutputs;
        bool wantsMidi, sendsMidi;
    } cases[] = {
        {kSynthId,
         {"        {\"mediaType\": \"audio\", \"direction\": \"output\", \"channelCount\": 2, \"name\": \"Synth Out\", "
          "\"busType\": \"main\", \"flags\": 1},",
          "        {\"mediaType\": \"event\", \"direction\": \"input\", \"channelCount\": 16, \"name\": \"MIDI In\", "
          "\"busType\": \"main\", \"flags\": 1},"},
         kControllerId, 0, 2, true, false},
        {kEchoId,
         {"        {\"mediaType\": \"audio\", \"direction\": \"input\", \"channelCount\": 2, \"name\": \"Main In\", "
          "\"busType\": \"main\", \"flags\": 1},",
          "        {\"mediaType\": \"audio\", \"direction\": \"input\", \"channelCount\": 2, \"name\": \"Sidechain\", "
          "\"busType\": \"aux\", \"flags\": 0},",
          "        {\"mediaType\": \"audio\", \"direction\": \"output\", \"channelCount\": 2, \"name\": \"Main Out\", "
          "\"busType\": \"main\", \"flags\": 1},",
          "        {\"mediaType\": \"event\", \"direction\": \"output\", \"channelCount\": 16, \"name\": \"Echoed "
          "Notes\", \"busType\": \"main\", \"flags\": 1},"},
         "", 4, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The answer must hold at least the bus lines plus four more, which the ASSERT below
        // checks before the tail is cut out.
        const std::vector<std::string> answer = server.Ask(path + ">" + c.id);
        EXPECT_EQ("info:Re-using previous library instance...", answer[1]);
        std::vector<std::string> report = WithoutBrowseBlock(ReportOf(answer));
        // The tail is the controller line, the buses opening, one line per bus, the closing
        // bracket and the closing brace. That is buses.size() + 4 lines, for example 2 + 4 = 6 for
        // the synth and 4 + 4 = 8 for the echo.
        ASSERT_GE(report.size(), c.buses.size() + 4);
        std::vector<std::string> tail(report.end() - static_cast<std::ptrdiff_t>(c.buses.size() + 4), report.end());
        std::vector<std::string> expected = {"  \"controller\":\"" + c.controller + "\",", "  \"buses\": ["};
        expected.insert(expected.end(), c.buses.begin(), c.buses.end());
        expected.push_back("  ],");
        expected.push_back("}");
        EXPECT_EQ(expected, tail);

        heliodrum::SFormatAnswer parsed = Parsed(answer);
        // The synth's report names its controller class by id; the echo names none, which appears
        // as an empty string both raw and parsed.
        EXPECT_EQ(c.id, parsed.report["id"]);
        EXPECT_EQ(c.controller, parsed.report["controller"]);
        EXPECT_EQ(c.numInputs, parsed.report["numInputs"]);
        EXPECT_EQ(c.numOutputs, parsed.report["numOutputs"]);
        EXPECT_EQ(c.wantsMidi, parsed.report["wantsMidi"]);
        EXPECT_EQ(c.sendsMidi, parsed.report["sendsMidi"]);
    }
}

// A request the module or the server cannot answer: the error line, the same
// reason in the report, and whether the module was given up.
struct SRefusal {
    // The module path as it goes into the request line, before any '>' and class id.
    std::string module;
    std::string classId;  // empty: a module request
    std::string reason;
    std::vector<std::string> tail;  // the last progress lines
};

TEST(Vst3Request, RefusalsGiveTheirReasons) {
    // This line is printed when the server gives the module up rather than keeping it cached. The
    // tails below show which refusals free the module and which keep it.
    const std::string kFreeing = "info:Freeing library...";
    // a VST 2 plug-in under a VST3 name loads, but has no factory to give
    CScratchFolder folder;
    const std::wstring renamed = folder.Path() + L"\\plain_effect.vst3";
    // Passing FALSE as the last argument lets CopyFileW overwrite a file already there, so the
    // copy does not fail when one exists.
    ASSERT_TRUE(CopyFileW(TestPluginPath("plain_effect").c_str(), renamed.c_str(), FALSE));
    // An InitDll that returns false is freed without ExitDll, while a null factory after a
    // successful InitDll gets ExitDll first. The three refusals that reached the factory end with
    // kKeeping.
    const SRefusal refusals[] = {
        {Vst3("vst3_init_dll_fails"), "", "InitDll returned false", {"info:Calling InitDll...", kFreeing, kFinished}},
        {heliodrum::ToUtf8(renamed), "", "GetPluginFactory not found, not a VST3 module",
         {"info:Loading library...", kFreeing, kFinished}},
        {Vst3("vst3_factory_null"),
         "",
         "GetPluginFactory returned NULL",
         {"info:Calling GetPluginFactory...", "info:Calling ExitDll...", kFreeing, kFinished}},
        {Vst3("vst3_create_fails"),
         kRefusesId,
         "createInstance of class " + kRefusesId + " failed (result 0x80004002)",
         {"info:Creating the component of class " + kRefusesId + "...", kKeeping, kFinished}},
        {Vst3("vst3_create_fails"),
         "48444346000000000000000000000000",
         "the module has no class 48444346000000000000000000000000",
         {"info:Reading classes through IPluginFactory3", kKeeping, kFinished}},
        {Vst3("vst3_multi_class"),
         kControllerId,
         "class " + kControllerId + " is a 'Component Controller Class', not an audio module class",
         {"info:Reading classes through IPluginFactory3", kKeeping, kFinished}},
    };
    for (const SRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.reason);
        // Each refusal gets a fresh server, so none of them meets a module cached by an earlier
        // case.
        CServerSession server;
        // An empty classId makes a module request; otherwise the request is path>id.
        const std::string request = refusal.module + (refusal.classId.empty() ? "" : ">" + refusal.classId);
        const std::vector<std::string> answer = server.Ask(request);
        const std::vector<std::string> progress = ProgressOf(answer);
        // The progress must hold the tail plus the error line, which the server writes last.
        // tailStart lies that many lines back from the end, so the compared range leaves the error
        // line out.
        ASSERT_GE(progress.size(), refusal.tail.size() + 1);
        const auto tailStart = progress.end() - static_cast<std::ptrdiff_t>(refusal.tail.size()) - 1;
        EXPECT_EQ(refusal.tail, std::vector<std::string>(tailStart, progress.end() - 1));
        // The reason appears twice: after "error:" as the last progress line, and as the report's
        // error member, which the parser returns as parsed.error.
        EXPECT_EQ("error:" + refusal.reason, progress.back());
        heliodrum::SFormatAnswer parsed = Parsed(answer);
        EXPECT_EQ(refusal.reason, parsed.error);
        // No refusal yields sub-plugins, not even the controller-class request on a module that
        // does have audio classes.
        EXPECT_TRUE(parsed.subPlugins.empty());
    }
}

// One server takes all four requests. A missing path fails to load whether it ends in .vst3 or
// .VST3. A class id of 4 or 33 digits is rejected with a reason of its own.
TEST(Vst3Request, RequestsThatNeverReachAModule) {
    CServerSession server;
    const struct {
        std::string request;
        std::string reasonStart;
    } cases[] = {
        {"C:\\no such folder\\missing.vst3", "Failed to load library, err="},
        {"C:\\no such folder\\missing.VST3>" + kDelayId, "Failed to load library, err="},
        {Vst3("vst3_stereo_delay") + ">4844", "'4844' is not a class id of 32 hexadecimal digits"},
        {Vst3("vst3_stereo_delay") + ">" + kDelayId + "0", "'" + kDelayId + "0' is not a class id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const std::vector<std::string> answer = server.Ask(c.request);
        // None of these answers holds kFinished.
        EXPECT_FALSE(Has(answer, kFinished));
        heliodrum::SFormatAnswer parsed = Parsed(answer);
        // find returning 0 means the error begins with reasonStart, so the loader's error number
        // after err= may be anything.
        EXPECT_EQ(0u, parsed.error.find(c.reasonStart)) << parsed.error;
        // The parser records exactly one error here, and it is the same text as parsed.error.
        ASSERT_EQ(1u, parsed.errors.size());
        EXPECT_EQ(parsed.error, parsed.errors[0]);
        // a class request's report says so even when nothing was read
        EXPECT_EQ(c.request.find('>') != std::string::npos, parsed.report.contains("buses"));
    }
}

// A failed createInstance does not cost the module: the next class request on the same path reuses
// the cached instance.
TEST(Vst3Request, AClassOfAModuleThatRefusedOneIsStillMade) {
    CServerSession server;
    const std::string path = Vst3("vst3_create_fails");
    server.Ask(path + ">" + kRefusesId);
    const std::vector<std::string> answer = server.Ask(path + ">" + kCreatedId);
    EXPECT_EQ("info:Re-using previous library instance...", answer[1]) << "a refused class keeps its module";
    heliodrum::SFormatAnswer parsed = Parsed(answer);
    EXPECT_EQ("", parsed.error);
    EXPECT_EQ("Created Anyway", parsed.report["name"]);
    // The created class's report holds two buses.
    EXPECT_EQ(2u, parsed.report["buses"].size());
}

TEST(Vst3Request, AnOldStyleSingleFileModuleHasOnlyTheFirstRecords) {
    CServerSession server;
    // With bundle false the path is plugins\vst3_single_file.vst3 itself rather than a module
    // inside a bundle's Contents folder.
    const std::string path = Vst3("vst3_single_file", false);
    const std::vector<std::string> module = server.Ask(path);
    EXPECT_FALSE(Has(module, "info:Calling InitDll...")) << "it exports none";
    // Has matches whole lines, so this is the plain IPluginFactory line and not the
    // IPluginFactory3 one.
    EXPECT_TRUE(Has(module, "info:Reading classes through IPluginFactory"));
    heliodrum::SFormatAnswer parsed = Parsed(module);
    // The factory's flags are 0 here, against 16 for the delay's factory.
    EXPECT_EQ(0, parsed.report["factory"]["flags"]);
    const json expectedClass = {{"id", kGainId},
                                {"category", "Audio Module Class"},
                                {"name", "Single File Gain"},
                                {"vendor", "Heliodrum Old Style"},
                                {"version", ""},
                                {"sdkVersion", ""},
                                {"subCategories", json::array()},
                                {"classFlags", 0},
                                {"cardinality", 2147483647}};
    // The class read this way has empty version and sdkVersion and an empty subCategories array.
    EXPECT_EQ(json::array({expectedClass}), parsed.report["classes"]);

    // The class request on this module still reads two input channels.
    heliodrum::SFormatAnswer gain = Parsed(server.Ask(path + ">" + kGainId));
    EXPECT_EQ("", gain.error);
    EXPECT_EQ(2, gain.report["numInputs"]);
    DWORD exitCode;
    // Between freeing and freed no ExitDll line appears, just as no InitDll line appeared at load.
    EXPECT_EQ((std::vector<std::string>{"info:Freeing cached library...", "info:Freed"}), server.Stop(exitCode))
        << "no ExitDll to call";
}

TEST(Vst3Request, AModuleThatNeedsInitDllWorksAndItsLateThreadFindsTheHost) {
    // Dumps go to a scratch folder so the test can check at the end that the late call produced
    // none.
    CScratchFolder dumps;
    CServerSession server(dumps.Path());
    const std::string path = Vst3("vst3_needs_init_dll");
    EXPECT_EQ("", Parsed(server.Ask(path)).error);
    EXPECT_EQ("", Parsed(server.Ask(path + ">" + kNeedsInitId)).error);
    // the component's thread calls the host context 200 ms after terminate
    Sleep(1500);
    EXPECT_EQ("", Parsed(server.Ask(path + ">" + kNeedsInitId)).error) << "the server is still there";
    Sleep(1500);
    DWORD exitCode;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(heliodrum::ListDumpFiles(dumps.Path()).empty());
}

TEST(Vst3Request, AFaultInInitializeEndsTheServerWithADump) {
    CScratchFolder dumps;
    CServerSession server(dumps.Path());
    const std::string path = Vst3("vst3_initialize_faults");
    EXPECT_EQ("", Parsed(server.Ask(path)).error);
    // Send rather than Ask: the answer never ends in a prompt, so the test reads it with Read and
    // checks how it ended.
    server.Send(path + ">" + kFaultyId + "\n");
    std::vector<std::string> answer;
    EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer)) << "the answer pipe breaks, no prompt";
    ASSERT_FALSE(answer.empty());
    // The last line the server wrote before it died shows that the fault came during initialize.
    EXPECT_EQ("info:Initializing the component...", answer.back());
    // WaitForEnd gives the server's exit code. 9 is the code that answer_verdict_test treats as
    // the end of a crashed server, and here exactly one dump is written.
    EXPECT_EQ(9u, server.WaitForEnd());
    EXPECT_EQ(1u, heliodrum::ListDumpFiles(dumps.Path()).size());
}

TEST(Vst3Request, AFactoryThatNeverComesBackLeavesTheServerWithoutAPrompt) {
    CServerSession server;
    server.Send(Vst3("vst3_factory_hangs") + "\n");
    std::vector<std::string> answer;
    // Read gives up after 10000 ms with kTimeout. The lines read by then end at the
    // GetPluginFactory call, which shows where the server is stuck.
    EXPECT_EQ(heliodrum::EAnswerEnd::kTimeout, server.Read(answer, 10000));
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ("info:Calling GetPluginFactory...", answer.back());
    // The stuck process is terminated here, since it will not return from the factory call.
    server.Process().Terminate();
}

TEST(Vst3ModuleLife, InitDllAndExitDllComeOnceAndEveryObjectIsReturned) {
    // CCountedModule holds its own reference to the module before the handler runs, so the
    // counters stay readable even after the handler frees its copy.
    CCountedModule counted("vst3_stereo_delay");
    ASSERT_TRUE(counted);
    const std::string path = Vst3("vst3_stereo_delay");
    // HandleHere runs the server's handler in this process: one module request, then two class
    // requests on the cached module.
    EXPECT_EQ("", Parsed(HandleHere(path)).error);
    EXPECT_EQ("", Parsed(HandleHere(path + ">" + kDelayId)).error);
    EXPECT_EQ("", Parsed(HandleHere(path + ">" + kDelayId)).error);
    // There is one InitDll for three requests because the module stays cached. GetPluginFactory
    // runs once per request (3) and one component is made per class request (2). Each component is
    // initialized and terminated once, and every instance and factory reference is released.
    EXPECT_EQ(1, counted->initDll);
    EXPECT_EQ(0, counted->exitDll) << "held for the next request";
    EXPECT_EQ(3, counted->getPluginFactory);
    EXPECT_EQ(0, counted->factoryReferences);
    EXPECT_EQ(2, counted->instancesCreated);
    EXPECT_EQ(0, counted->instancesAlive);
    EXPECT_EQ(2, counted->initializeCalls);
    EXPECT_EQ(2, counted->terminateCalls);
    // There are two name answers for the two components, each given the server's host name.
    EXPECT_EQ(2, counted->hostNameAnswers);
    EXPECT_EQ(std::u16string(u"Heliodrum Plugin Scan Server"), std::u16string(counted->hostName));
    {
        CPipeCapture pipe;
        // FreeCachedModule runs inside its own pipe capture, which takes the lines it writes. The
        // single ExitDll then shows in the counters.
        FreeCachedModule();
    }
    EXPECT_EQ(1, counted->initDll);
    EXPECT_EQ(1, counted->exitDll);
}

TEST(Vst3ModuleLife, ARefusedModuleIsToldGoodbyeOnlyWhenItWasInitialized) {
    const struct {
        const char* plugin;
        int exitDll;
    } cases[] = {{"vst3_init_dll_fails", 0}, {"vst3_factory_null", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        CCountedModule counted(c.plugin);
        ASSERT_TRUE(counted);
        // Each module request must fail with some error, whatever its wording.
        EXPECT_NE("", Parsed(HandleHere(Vst3(c.plugin))).error);
        EXPECT_EQ(1, counted->initDll);
        EXPECT_EQ(c.exitDll, counted->exitDll);
        EXPECT_EQ(0, counted->factoryReferences);
    }
}

TEST(Vst3ModuleLife, ThePluginThreadReachesTheHostAfterTerminate) {
    CCountedModule counted("vst3_needs_init_dll");
    ASSERT_TRUE(counted);
    const std::string path = Vst3("vst3_needs_init_dll");
    // A class request with no module request first still needs only one terminate, counted by the
    // plug-in.
    EXPECT_EQ("", Parsed(HandleHere(path + ">" + kNeedsInitId)).error);
    EXPECT_EQ(1, counted->terminateCalls);
    // This polls every 50 ms, for up to 10000 ms, until the component's thread makes its late
    // call.
    for (int waited = 0; counted->lateNameCalls == 0 && waited < 10000; waited += 50) Sleep(50);
    EXPECT_EQ(1, counted->lateNameCalls);
    EXPECT_EQ(1, counted->lateNameAnswers);
    // The late call, made after terminate, still got the server's host name.
    EXPECT_EQ(std::u16string(u"Heliodrum Plugin Scan Server"), std::u16string(counted->lateHostName));
    CPipeCapture pipe;
    // The cached module is freed at the end, its lines captured, so it does not stay loaded in the
    // test process.
    FreeCachedModule();
}

}  // namespace
}  // namespace heliodrum_test
