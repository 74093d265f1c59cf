// Checks of VST3 plug-ins through a real server: the well-behaved gate's
// report, its editor opened and pictured, each hostile plug-in's problem in
// words at its stage, or its crash (exit code 9, a dump whose comment names
// the place), and, run in this process where the plug-in's counters can be
// read, that a check gives back everything it made of the plug-in.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/crashes/minidump_file.h"
#include "host/servers/dump_files.h"
#include "server/module_cache.h"
#include "tests/end_to_end/server_session.h"
#include "tests/end_to_end/vst3_plugins.h"
#include "tests/plugins/vst3/vst3_kit.h"
#include "tests/support/png_picture.h"

namespace heliodrum_test {
namespace {

// The gate's class id carries its fault's number (tests/plugins/vst3/checked_gate.cpp).
std::string CheckRequest(const char* plugin, int fault) {
    char id[40];
    std::snprintf(id, sizeof id, "484443484B47617465000000%.8X", 0x100 + fault);
    return "check|" + Vst3(plugin) + ">" + id;
}

// The same check that also opens the editor and writes its picture to `picture`.
std::string CheckEditorRequest(const std::wstring& picture, const char* plugin, int fault) {
    return "check-editor|" + heliodrum::ToUtf8(picture) + "|" + CheckRequest(plugin, fault).substr(6);
}

const std::vector<std::string> kAllStages = {"setup",   "process",   "automation", "restart", "precision",
                                             "offline", "instances", "state",      "facts"};
const std::vector<std::string> kAllStagesAndEditor = {"setup",     "process", "automation", "restart",
                                                      "precision", "offline", "instances",  "state",
                                                      "facts",     "editor"};

struct SCheckAnswer {
    std::vector<std::string> stages;  // as the progress lines named them, in order
    std::vector<std::string> problems;
};

SCheckAnswer ReadCheck(const std::vector<std::string>& answer) {
    SCheckAnswer check;
    const std::string stageLine = "info:Check stage: ";
    for (const std::string& line : ProgressOf(answer))
        if (line.compare(0, stageLine.size(), stageLine) == 0) check.stages.push_back(line.substr(stageLine.size()));
    bool inProblems = false;
    for (const std::string& line : ReportOf(answer)) {
        if (line == "  \"problems\": [") {
            inProblems = true;
        } else if (line == "  ],") {
            inProblems = false;
        } else if (inProblems) {
            const std::string item = line.substr(0, line.size() - (line.back() == ',' ? 1 : 0));
            check.problems.push_back(nlohmann::json::parse(item).get<std::string>());
        }
    }
    return check;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

TEST(Vst3Check, AWellBehavedPluginGoesThroughEveryStage) {
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(CheckRequest("vst3_checked_gate", 0));
    const SCheckAnswer check = ReadCheck(answer);
    EXPECT_EQ(kAllStages, check.stages);
    EXPECT_EQ(std::vector<std::string>(), check.problems);
    EXPECT_EQ("check", Field(answer, "format"));
    EXPECT_EQ("", Field(answer, "error"));
    EXPECT_EQ("facts", Field(answer, "stage"));
    EXPECT_EQ("[48000, 96000, 44100]", Field(answer, "sampleRates"));
    EXPECT_EQ("64", Field(answer, "latency"));
    EXPECT_EQ("4800", Field(answer, "tail"));
    // told to the controller in a message over the connection
    EXPECT_EQ("3", Field(answer, "parameters"));
    EXPECT_EQ("true", Field(answer, "editor"));
    // the component's state holds the last note and the blocks it played, the
    // controller's the note it mirrored: a half not restored differs
    EXPECT_EQ("true", Field(answer, "stateRoundTrip"));
    EXPECT_EQ("false", Field(answer, "nonFinite"));
    // the gate is shut but while a note is held: a level means the notes came
    const std::string peak = Field(answer, "peakDb");
    ASSERT_NE("null", peak) << "silent: no note reached the gate";
    EXPECT_GT(std::stod(peak), -20.0);
    EXPECT_LT(std::stod(peak), 0.0);
    EXPECT_GT(std::stod(Field(answer, "realtimeFactor")), 0.0);
    // its parameters are automatable; it takes 32-bit samples only
    EXPECT_EQ("3", Field(answer, "parametersAutomated"));
    EXPECT_EQ("false", Field(answer, "precision64"));
}

TEST(Vst3Check, EachHostilePluginIsToldInWordsAtItsStage) {
    const struct {
        const char* plugin;
        int fault;
        std::string stage;
        std::string problem;
        bool whole;  // the problem's whole text, else how it begins
    } cases[] = {
        {"vst3_check_non_finite", 1, "process",
         "its output held samples that are not finite (NaN or infinity), first in process, block 1 (512 frames)", true},
        {"vst3_check_absurd_peak", 2, "process", "its output peaked at +", false},
        {"vst3_check_negative_latency", 3, "facts", "it reports a latency of -64 samples, less than none", true},
        {"vst3_check_enormous_latency", 4, "facts",
         "it reports a latency of 100000000 samples, more than 10 s at 48000 Hz", true},
        // 16 bytes: an empty component part and the controller's 8, each with its length
        {"vst3_check_empty_state", 6, "state",
         "a fresh instance refused the state of 16 bytes saved from another: the component's setState answered "
         "0x00000001 (kResultFalse)",
         true},
        {"vst3_check_huge_state", 7, "state",
         "its state could not be saved: the component's getState wrote more than 64 MiB (the writes beyond were "
         "refused)",
         true},
        {"vst3_check_calls_host_late", 9, "facts",
         "a thread of the plug-in went on calling the host after its last instance was destroyed (", false},
        // points in its IParameterChanges: "Knob" at its minimum in block 1
        {"vst3_check_nan_at_maximum", 12, "automation",
         "its output held samples that are not finite (NaN or infinity), first in automation, block 2 (64 frames), "
         "after \"Knob\" (id 0) was set to 1 (its maximum)",
         true},
        // an offer of 64-bit samples its set-up then refuses: a problem, and the course goes on
        {"vst3_check_refuses_64_bit", 14, "precision",
         "it refused to start at 48000 Hz with blocks of up to 512 frames, 64-bit samples: setupProcessing answered "
         "0x00000001 (kResultFalse)",
         true},
        {"vst3_check_nan_offline", 13, "offline",
         "its output held samples that are not finite (NaN or infinity), first in offline, block 1 (512 frames)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        CServerSession server;
        const std::vector<std::string> answer = server.Ask(CheckRequest(c.plugin, c.fault));
        const SCheckAnswer check = ReadCheck(answer);
        EXPECT_EQ(kAllStages, check.stages);
        EXPECT_EQ("", Field(answer, "error"));
        EXPECT_EQ(c.stage, Field(answer, "stage"));
        ASSERT_EQ(1u, check.problems.size());
        if (c.whole)
            EXPECT_EQ(c.problem, check.problems[0]);
        else
            EXPECT_TRUE(StartsWith(check.problems[0], c.problem)) << check.problems[0];
    }
}

// A picture field's value as the report quotes it, unescaped.
std::string Unquoted(const std::string& field) { return nlohmann::json::parse("\"" + field + "\"").get<std::string>(); }

TEST(Vst3CheckEditor, TheGatesEditorOpensInTheWindowAtItsSizeAndIsPictured) {
    CScratchFolder folder;
    const std::wstring picture = folder.Path() + L"\\gate editor.png";
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(CheckEditorRequest(picture, "vst3_checked_gate", 0));
    const SCheckAnswer check = ReadCheck(answer);
    EXPECT_EQ(kAllStagesAndEditor, check.stages);
    EXPECT_EQ(std::vector<std::string>(), check.problems);
    EXPECT_EQ("", Field(answer, "error"));
    EXPECT_EQ("editor", Field(answer, "stage"));
    EXPECT_EQ("true", Field(answer, "editor"));
    // 256 x 160 at first; attached, the view asks its frame for 320 x 200
    EXPECT_EQ("[320, 200]", Field(answer, "editorSize"));
    EXPECT_EQ(heliodrum::ToUtf8(picture), Unquoted(Field(answer, "picture")));
    EXPECT_TRUE(HasPngSignature(picture));
    SPicture taken;
    ASSERT_TRUE(ReadPngPicture(picture, taken));
    // the points below lie within it
    ASSERT_EQ(320, taken.width);
    ASSERT_EQ(200, taken.height);
    // the band at the top, the field (beyond its first size), the square
    // (tests/plugins/vst3/vst3_kit.h)
    EXPECT_EQ(kTestVst3EditorColours.band, taken.At(160, 20));
    EXPECT_EQ(kTestVst3EditorColours.field, taken.At(300, 180));
    EXPECT_EQ(kTestVst3EditorColours.square, taken.At(70, 110));
}

TEST(Vst3CheckEditor, AnEditorThatRefusesTheWindowIsToldInWords) {
    CScratchFolder folder;
    const std::wstring picture = folder.Path() + L"\\editor.png";
    CServerSession server;
    const std::vector<std::string> answer =
        server.Ask(CheckEditorRequest(picture, "vst3_check_editor_refuses_hwnd", 11));
    const SCheckAnswer check = ReadCheck(answer);
    EXPECT_EQ(kAllStagesAndEditor, check.stages);
    EXPECT_EQ("editor", Field(answer, "stage"));
    EXPECT_EQ(std::vector<std::string>{"its editor did not open: its editor cannot be embedded in a Win32 window: "
                                       "isPlatformTypeSupported(\"HWND\") answered 0x00000001 (kResultFalse)"},
              check.problems);
    EXPECT_EQ("[0, 0]", Field(answer, "editorSize"));
    EXPECT_EQ("null", Field(answer, "picture"));
}

// The dump's UTF-16 comment (CommentStreamW), where the crash filter puts the
// place the check had reached.
std::u16string CrashPlaceOf(const std::wstring& dumpPath) {
    std::vector<uint8_t> bytes;
    std::string problem;
    heliodrum::SMinidump dump;
    EXPECT_TRUE(heliodrum::LoadDumpFile(dumpPath, bytes, problem) && heliodrum::ReadMinidump(bytes, dump, problem))
        << problem;
    constexpr uint32_t kCommentStreamW = 11;
    for (const heliodrum::SDumpStream& stream : dump.streams) {
        if (stream.type != kCommentStreamW || stream.location.rva + uint64_t{stream.location.size} > bytes.size())
            continue;
        std::u16string text;
        for (uint32_t at = 0; at + 1 < stream.location.size; at += 2) {
            const char16_t unit = static_cast<char16_t>(bytes[stream.location.rva + at] |
                                                        (bytes[stream.location.rva + at + 1] << 8));
            if (unit == 0) break;
            text.push_back(unit);
        }
        return text;
    }
    return u"<no CommentStreamW>";
}

TEST(Vst3Check, APluginThatCrashesLeavesADumpThatSaysWhere) {
    const struct {
        const char* plugin;
        int fault;
        std::string stage;
        std::u16string place;
    } cases[] = {
        // the block ends at a no-access page
        {"vst3_check_writes_past_buffers", 5, "process", u"process, block 1 (512 frames)"},
        {"vst3_check_set_state_faults", 8, "state", u"state"},
        // in attached (every case asks for the editor; only this one gets there)
        {"vst3_check_editor_crashes", 10, "editor", u"editor, opening"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        CScratchFolder dumps;
        CServerSession server(dumps.Path());
        server.Send(CheckEditorRequest(dumps.Path() + L"\\editor.png", c.plugin, c.fault) + "\n");
        std::vector<std::string> answer;
        EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer)) << "the answer pipe breaks, no prompt";
        const SCheckAnswer check = ReadCheck(answer);
        ASSERT_FALSE(check.stages.empty());
        EXPECT_EQ(c.stage, check.stages.back());
        EXPECT_EQ(9u, server.WaitForEnd());
        const std::set<std::wstring> files = heliodrum::ListDumpFiles(dumps.Path());
        ASSERT_EQ(1u, files.size());
        EXPECT_EQ(c.place, CrashPlaceOf(*files.begin()));
    }
}

TEST(Vst3CheckLife, ACheckGivesBackEverythingItMadeInTheRightOrder) {
    CCountedModule counted("vst3_checked_gate");
    ASSERT_TRUE(counted);
    CScratchFolder folder;
    const std::vector<std::string> answer =
        HandleHere(CheckEditorRequest(folder.Path() + L"\\editor.png", "vst3_checked_gate", 0));
    EXPECT_EQ(std::vector<std::string>(), ReadCheck(answer).problems);
    EXPECT_EQ(0, counted->hostFaults) << "no process or editor call broke a rule";
    // the editor opened once, and its window is gone with its view
    EXPECT_EQ(1, counted->editorsOpened);
    EXPECT_EQ(0, counted->editorsOpen);
    // the course's instance, the second of the instances stage, and the
    // state stage's three (the one saved from, the fresh one it is loaded
    // into, and the other fresh one whose default state is compared)
    EXPECT_EQ(5, counted->instancesCreated);
    EXPECT_EQ(0, counted->instancesAlive);
    EXPECT_EQ(5, counted->initializeCalls);
    EXPECT_EQ(5, counted->terminateCalls);
    EXPECT_EQ(0, counted->controllersAlive);
    EXPECT_EQ(5, counted->controllerInitializeCalls);
    EXPECT_EQ(5, counted->controllerTerminateCalls);
    // each half to the other, and undone
    EXPECT_EQ(10, counted->connects);
    EXPECT_EQ(10, counted->disconnects);
    EXPECT_EQ(5, counted->messagesReceived);
    EXPECT_EQ(0, counted->activeInstances);
    EXPECT_EQ(0, counted->viewsAlive);
    // one note in each run but automation's: process, two restarts,
    // offline, both instances side by side and the second alone, the state
    // stage's instance before it is saved, facts
    EXPECT_EQ(9, counted->notesOn);
    CPipeCapture pipe;
    FreeCachedModule();
}

}  // namespace
}  // namespace heliodrum_test
