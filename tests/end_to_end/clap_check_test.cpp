// Checks of CLAP plug-ins through a real server: plug-ins that play well pass
// every stage with their facts and show their editor, and each hostile
// plug-in's fault is a problem in words at its stage, or, for a fault that
// crashes, the server's end with exit code 9 and a dump after the line naming
// the stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/files_and_texts/utf8_text.h"
#include "host/servers/dump_files.h"
#include "tests/end_to_end/server_session.h"
#include "tests/plugins/clap/clap_kit.h"
#include "tests/support/png_picture.h"

namespace heliodrum_test {
namespace {

std::string ClapModule(const char* name) {
    const std::wstring dll = TestPluginPath(name);  // ...\plugins\<name>.dll
    return heliodrum::ToUtf8(dll.substr(0, dll.size() - 4) + L".clap");
}

std::string CheckRequest(const char* module, const std::string& id) {
    return "check|" + ClapModule(module) + ">" + id;
}

// The same check that also opens the editor and writes its picture to `picture`.
std::string CheckEditorRequest(const std::wstring& picture, const char* module, const std::string& id) {
    return "check-editor|" + heliodrum::ToUtf8(picture) + "|" + ClapModule(module) + ">" + id;
}

// The problems of a check's report, unquoted.
std::vector<std::string> Problems(const std::vector<std::string>& answer) {
    std::vector<std::string> problems;
    bool inside = false;
    for (const std::string& line : ReportOf(answer)) {
        if (line == "  \"problems\": [") {
            inside = true;
        } else if (inside && line == "  ],") {
            break;
        } else if (inside) {
            const size_t open = line.find('"'), close = line.rfind('"');
            problems.push_back(open < close ? line.substr(open + 1, close - open - 1) : line);
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
}

// The stages the server said it entered, in order.
std::vector<std::string> Stages(const std::vector<std::string>& answer) {
    const std::string prefix = "info:Check stage: ";
    std::vector<std::string> stages;
    for (const std::string& line : ProgressOf(answer))
        if (line.compare(0, prefix.size(), prefix) == 0) stages.push_back(line.substr(prefix.size()));
    return stages;
}

// What the test plug-ins log when the host handed them something wrong.
std::vector<std::string> HostMisbehaving(const std::vector<std::string>& answer) {
    std::vector<std::string> lines;
    for (const std::string& line : ProgressOf(answer))
        if (line.find("(host misbehaving)") != std::string::npos) lines.push_back(line);
    return lines;
}

const std::vector<std::string> kAllStages = {"setup",   "process",   "automation", "restart", "precision",
                                             "offline", "instances", "state",      "facts"};
const std::vector<std::string> kAllStagesAndEditor = {"setup",     "process", "automation", "restart",
                                                      "precision", "offline", "instances",  "state",
                                                      "facts",     "editor"};

TEST(ClapCheck, PluginsThatPlayWellPassEveryStageWithTheirFacts) {
    const struct {
        std::string id;
        const char* latency;
        const char* tail;
        const char* parameters;
        const char* editor;
        const char* stateRoundTrip;
        double lowestPeakDb, highestPeakDb;  // a held note's sine is far louder than the inputs' mix
    } cases[] = {
        {"com.heliodrum.test.check-synth", "64", "4800", "3", "true", "true", -10, -6},
        // CLAP's endless tail (INT32_MAX and more) is -1
        {"com.heliodrum.test.check-midi-synth", "64", "-1", "3", "true", "true", -10, -6},
        // no state extension: nothing to compare, and no problem
        {"com.heliodrum.test.check-stateless", "0", "0", "0", "false", "null", -30, -20},
    };
    CServerSession server;
    for (const auto& c : cases) {
        const std::vector<std::string> answer = server.Ask(CheckRequest("check_synth", c.id));
        EXPECT_EQ("", Field(answer, "error")) << c.id;
        EXPECT_EQ(kAllStages, Stages(answer)) << c.id;
        EXPECT_EQ(std::vector<std::string>{}, HostMisbehaving(answer)) << c.id;
        EXPECT_EQ(std::vector<std::string>{}, Problems(answer)) << c.id;
        EXPECT_EQ("facts", Field(answer, "stage")) << c.id;
        EXPECT_EQ("[48000, 96000, 44100]", Field(answer, "sampleRates")) << c.id;
        EXPECT_EQ(c.latency, Field(answer, "latency")) << c.id;
        EXPECT_EQ(c.tail, Field(answer, "tail")) << c.id;
        EXPECT_EQ(c.parameters, Field(answer, "parameters")) << c.id;
        EXPECT_EQ(c.editor, Field(answer, "editor")) << c.id;
        EXPECT_EQ(c.stateRoundTrip, Field(answer, "stateRoundTrip")) << c.id;
        EXPECT_EQ("false", Field(answer, "nonFinite")) << c.id;
        const double peakDb = std::atof(Field(answer, "peakDb").c_str());
        EXPECT_GT(peakDb, c.lowestPeakDb) << c.id << ": " << Field(answer, "peakDb");
        EXPECT_LT(peakDb, c.highestPeakDb) << c.id << ": " << Field(answer, "peakDb");
        EXPECT_GT(std::atof(Field(answer, "realtimeFactor").c_str()), 0) << c.id;
        // every parameter is automatable; a plain stereo effect's ports take
        // 64-bit samples, the synths' side chain does not
        EXPECT_EQ(c.parameters, Field(answer, "parametersAutomated")) << c.id;
        EXPECT_EQ(c.parameters == std::string("0") ? "true" : "false", Field(answer, "precision64")) << c.id;
    }
    DWORD exitCode;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
}

TEST(ClapCheck, EachFaultIsOneProblemInWordsAtItsStage) {
    const struct {
        std::string id;
        std::string stage;
        std::string problemBegins;
    } cases[] = {
        {"com.heliodrum.test.non-finite", "process",
         "its output held samples that are not finite (NaN or infinity), first in process, block 1 (512 frames)"},
        {"com.heliodrum.test.absurd-peak", "process", "its output peaked at +66.0 dBFS in process, block 1"},
        {"com.heliodrum.test.save-fails", "state",
         "its state could not be saved: it answered false to save after writing 0 bytes"},
        {"com.heliodrum.test.save-gigabytes", "state", "its state could not be saved: it wrote more than 64 MiB"},
        {"com.heliodrum.test.params-without-count", "facts", "its params extension has no count function"},
        // CLAP's latency is unsigned: -1 arrives as the number it is
        {"com.heliodrum.test.latency-minus-one", "facts", "it reports a latency of 4294967295 samples, more than"},
        {"com.heliodrum.test.latency-enormous", "facts", "it reports a latency of 20000000 samples, more than"},
        {"com.heliodrum.test.calls-after-destroy", "facts",
         "a thread of the plug-in went on calling the host after its last instance was destroyed"},
        // its events come at their frames; "Drive" is at its minimum in block 1
        {"com.heliodrum.test.nan-at-maximum", "automation",
         "its output held samples that are not finite (NaN or infinity), first in automation, block 2 (64 frames), "
         "after \\\"Drive\\\" (id 100) was set to 1 (its maximum)"},
        {"com.heliodrum.test.nan-offline", "offline",
         "its output held samples that are not finite (NaN or infinity), first in offline, block 1 (512 frames)"},
        {"com.heliodrum.test.senseless-range", "automation",
         "its parameter \\\"Drive\\\" (id 100) goes from 1 to 0 with its default at 0.5, a range that makes no sense: "
         "it is not automated"},
        {"com.heliodrum.test.count-changes", "automation",
         "its parameter count changed from 1 to 2 when it was activated"},
        // request_restart from the audio thread is allowed; params.rescan is not
        {"com.heliodrum.test.rescans-on-audio-thread", "facts",
         "it called the host's params.rescan from a thread CLAP does not allow (only on the main thread), and "},
    };
    CServerSession server;
    for (const auto& c : cases) {
        const std::vector<std::string> answer = server.Ask(CheckRequest("check_faults", c.id));
        EXPECT_EQ("", Field(answer, "error")) << c.id;
        EXPECT_EQ(std::vector<std::string>{}, HostMisbehaving(answer)) << c.id;
        const std::vector<std::string> problems = Problems(answer);
        ASSERT_EQ(1u, problems.size()) << c.id << ": " << Joined(problems);
        EXPECT_EQ(c.problemBegins, problems[0].substr(0, c.problemBegins.size())) << c.id << ": " << problems[0];
        EXPECT_EQ(c.stage, Field(answer, "stage")) << c.id;
        EXPECT_EQ(kAllStages, Stages(answer)) << c.id << ": a problem does not end the course";
    }
    // the thread that went on is stopped by the module's deinit, before the module goes
    DWORD exitCode;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
}

// What a host meets beyond one instance and a handful of parameters: a
// plug-in that refuses a second instance says so where it did, and one with
// 100,000 parameters has the first 512 moved, and no more, without the check
// running long.
TEST(ClapCheck, ASecondInstanceRefusedAndAHundredThousandParametersAreToldNotHung) {
    CServerSession server;
    const std::vector<std::string> single = server.Ask(CheckRequest("check_faults", "com.heliodrum.test.one-instance-only"));
    EXPECT_EQ(kAllStages, Stages(single));
    EXPECT_EQ("instances", Field(single, "stage"));
    const std::vector<std::string> problems = Problems(single);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ("it made no instance: ", problems[0].substr(0, 21)) << problems[0];

    // nothing saved and nothing taken back: a warning, no problem
    const std::vector<std::string> empty = server.Ask(CheckRequest("check_faults", "com.heliodrum.test.empty-state"));
    EXPECT_EQ(std::vector<std::string>{}, Problems(empty));
    EXPECT_NE(std::string::npos, Joined(ReportOf(empty)).find("it saves an empty state and refuses to load it back"));

    const std::vector<std::string> many =
        server.Ask(CheckRequest("check_faults", "com.heliodrum.test.hundred-thousand-params"));
    EXPECT_EQ(kAllStages, Stages(many));
    EXPECT_EQ(std::vector<std::string>{}, Problems(many));
    EXPECT_EQ("512", Field(many, "parametersAutomated"));
    EXPECT_EQ("100000", Field(many, "parameters"));
    EXPECT_EQ(std::vector<std::string>{}, HostMisbehaving(many));
}

// The synths' editors ask for their larger size when shown: one from the
// main thread, answered at once, one from a thread of its own, acknowledged
// there and applied at the main thread's next turn.
TEST(ClapCheckEditor, TheSynthsEditorsOpenInTheWindowAtTheirSizeAndArePictured) {
    for (const char* id : {"com.heliodrum.test.check-synth", "com.heliodrum.test.check-midi-synth"}) {
        CScratchFolder folder;
        const std::wstring picture = folder.Path() + L"\\synth editor.png";
        CServerSession server;
        const std::vector<std::string> answer = server.Ask(CheckEditorRequest(picture, "check_synth", id));
        EXPECT_EQ("", Field(answer, "error")) << id;
        EXPECT_EQ(kAllStagesAndEditor, Stages(answer)) << id;
        // the editor holds the host to the gui's order and threads
        EXPECT_EQ(std::vector<std::string>{}, HostMisbehaving(answer)) << id;
        EXPECT_EQ(std::vector<std::string>{}, Problems(answer)) << id;
        EXPECT_EQ("editor", Field(answer, "stage")) << id;
        EXPECT_EQ("true", Field(answer, "editor")) << id;
        // 256 x 160 at first; shown, it asks the host for 320 x 200
        EXPECT_EQ("[320, 200]", Field(answer, "editorSize")) << id;
        EXPECT_EQ(heliodrum::ToUtf8(picture),
                  nlohmann::json::parse("\"" + Field(answer, "picture") + "\"").get<std::string>())
            << id;
        EXPECT_TRUE(HasPngSignature(picture)) << id;
        SPicture taken;
        ASSERT_TRUE(ReadPngPicture(picture, taken)) << id;
        // the points below lie within it
        ASSERT_EQ(320, taken.width) << id;
        ASSERT_EQ(200, taken.height) << id;
        // the band at the top, the field (beyond its first size), the square
        // (tests/plugins/clap/clap_kit.h): shown, and at the size it asked for
        EXPECT_EQ(kTestClapEditorColours.band, taken.At(160, 20)) << id;
        EXPECT_EQ(kTestClapEditorColours.field, taken.At(300, 180)) << id;
        EXPECT_EQ(kTestClapEditorColours.square, taken.At(230, 130)) << id;
    }
}

TEST(ClapCheckEditor, AnEditorThatRefusesToBeCreatedIsToldInWords) {
    CScratchFolder folder;
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(
        CheckEditorRequest(folder.Path() + L"\\editor.png", "check_faults", "com.heliodrum.test.gui-create-refuses"));
    EXPECT_EQ("", Field(answer, "error"));
    EXPECT_EQ(kAllStagesAndEditor, Stages(answer));
    EXPECT_EQ(std::vector<std::string>{}, HostMisbehaving(answer));
    EXPECT_EQ(std::vector<std::string>{"its editor did not open: it answered false to gui create for the win32 api, "
                                       "not floating"},
              Problems(answer));
    EXPECT_EQ("editor", Field(answer, "stage"));
    EXPECT_EQ("[0, 0]", Field(answer, "editorSize"));
    EXPECT_EQ("null", Field(answer, "picture"));
}

TEST(ClapCheck, AFaultThatCrashesEndsTheServerWithADumpAfterItsStage) {
    const struct {
        std::string id;
        std::string stage;
    } cases[] = {
        {"com.heliodrum.test.writes-past-buffers", "process"},
        {"com.heliodrum.test.load-faults", "state"},
        // in set_parent (every case asks for the editor; only this one gets there)
        {"com.heliodrum.test.gui-crashes", "editor"},
    };
    for (const auto& c : cases) {
        CScratchFolder folder;
        CServerSession server(folder.Path());
        server.Send(CheckEditorRequest(folder.Path() + L"\\editor.png", "check_faults", c.id) + "\n");
        std::vector<std::string> answer;
        EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer)) << c.id << ": the answer pipe breaks";
        const std::vector<std::string> stages = Stages(answer);
        ASSERT_FALSE(stages.empty()) << c.id;
        EXPECT_EQ(c.stage, stages.back()) << c.id;
        EXPECT_EQ(9u, server.WaitForEnd()) << c.id;
        EXPECT_EQ(1u, heliodrum::ListDumpFiles(folder.Path()).size()) << c.id;
    }
}

}  // namespace
}  // namespace heliodrum_test
