// Checks of VST 2 plug-ins through a real server: a well-behaved effect runs
// through every stage and reports its facts; each fault a host would meet
// later is named in words with the stage it showed in, or, where it crashes,
// ends the server with a dump that says where the check was.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/files_and_texts/utf8_text.h"
#include "host/servers/dump_files.h"
#include "tests/end_to_end/server_session.h"
#include "tests/support/png_picture.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum_test {
namespace {

std::string CheckRequest(const char* plugin) {
    return pipe_protocol::kCheckPrefix + heliodrum::ToUtf8(TestPluginPath(plugin));
}

std::vector<std::string> StageLines(const std::vector<std::string>& answer) {
    std::vector<std::string> stages;
    const std::string prefix = std::string("info:") + pipe_protocol::kCheckStage;
    for (const std::string& line : ProgressOf(answer))
        if (line.compare(0, prefix.size(), prefix) == 0) stages.push_back(line.substr(prefix.size()));
    return stages;
}

// The lines of one of the report's lists, without their indent, quotes and
// comma.
std::vector<std::string> ListLines(const std::vector<std::string>& answer, const char* open) {
    std::vector<std::string> texts;
    bool inside = false;
    for (const std::string& line : ReportOf(answer)) {
        if (line == open) inside = true;
        else if (line == pipe_protocol::kListClose) inside = false;
        else if (inside) texts.push_back(line.substr(9, line.size() - 11));
    }
    return texts;
}

std::vector<std::string> Problems(const std::vector<std::string>& answer) {
    return ListLines(answer, pipe_protocol::kCheckProblemsOpen);
}

const std::vector<std::string> kAllStages = {"setup",   "process",   "automation", "restart", "precision",
                                             "offline", "instances", "state",      "facts"};

TEST(Vst2Check, AWellBehavedEffectPassesEveryStageWithItsFacts) {
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(CheckRequest("check_well_behaved"));
    EXPECT_EQ(kAllStages, StageLines(answer));
    EXPECT_TRUE(Problems(answer).empty()) << Problems(answer).front();
    EXPECT_TRUE(ListLines(answer, pipe_protocol::kCheckWarningsOpen).empty());
    EXPECT_EQ("true", Field(answer, "precision64"));
    EXPECT_EQ("3", Field(answer, "parametersAutomated"));
    EXPECT_EQ("{\"watched\": true, \"allocations\": 0, \"waits\": 0, \"sleeps\": 0, \"files\": 0}",
              Field(answer, "realtime"));
    EXPECT_EQ("check", Field(answer, "format"));
    EXPECT_EQ("", Field(answer, "error"));
    EXPECT_EQ("facts", Field(answer, "stage"));
    EXPECT_EQ("[48000, 96000, 44100]", Field(answer, "sampleRates"));
    EXPECT_EQ("64", Field(answer, "latency"));  // set only once it processes
    EXPECT_EQ("4800", Field(answer, "tail"));
    EXPECT_EQ("3", Field(answer, "parameters"));
    EXPECT_EQ("true", Field(answer, "editor"));
    EXPECT_EQ("true", Field(answer, "stateRoundTrip"));
    EXPECT_EQ("false", Field(answer, "nonFinite"));
    // noise at -12 dBFS through unity gain, plus the tone of the held note
    const double peak = std::stod(Field(answer, "peakDb"));
    EXPECT_GT(peak, -13.0);
    EXPECT_LT(peak, 0.0);
    EXPECT_GE(std::stod(Field(answer, "realtimeFactor")), 0.0);
}

struct SProblemCase {
    const char* plugin;
    const char* stage;    // where the first problem was found
    const char* words;    // in the problem's text
};

TEST(Vst2Check, EachFaultIsNamedWithItsStageAndTheServerGoesOn) {
    const SProblemCase cases[] = {
        {"check_nan_output", "process", "not finite (NaN or infinity), first in process, block 3 (1 frame)"},
        {"check_absurd_peak", "process", "dBFS in process, block 1 (512 frames), far beyond any sane level"},
        {"check_negative_latency", "facts", "latency of -5 samples, less than none"},
        {"check_enormous_latency", "facts", "latency of 100000000 samples, more than 10 s"},
        {"check_empty_chunk", "state", "its state could not be saved: it keeps its programs as a chunk but gave none"},
        {"check_huge_chunk", "state", "it gave a chunk of 2147483632 bytes; more than 64 MiB is not read"},
        {"check_thread_after_close", "facts", "a thread of the plug-in went on calling the host after its last instance"},
        // blocks 1 to 8 move "Gain" and "Tone"; "Mix" is at its minimum in 9
        {"check_nan_at_maximum", "automation",
         "first in automation, block 10 (64 frames), after \\\"Mix\\\" (id 2) was set to 1 (its maximum)"},
        {"check_nan_offline", "offline", "first in offline, block 1 (512 frames)"},
        // state differences told apart by kind
        {"check_state_unset_bytes", "state",
         "the state a fresh instance gave back differs from the state it was given, first at byte 16 (20 bytes "
         "given, 20 given back): its default state differs between instances too (first at byte 16): bytes it never "
         "set"},
        {"check_state_late", "state",
         "the restored state takes effect only once it processes: saved before that, it differs from the state it "
         "was given, first at byte 10 (16 bytes given, 16 given back)"},
    };
    auto server = std::make_unique<CServerSession>();
    for (const SProblemCase& c : cases) {
        SCOPED_TRACE(c.plugin);
        const std::vector<std::string> answer = server->Ask(CheckRequest(c.plugin));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ("", Field(answer, "error"));
        EXPECT_EQ(c.stage, Field(answer, "stage"));
        const std::vector<std::string> problems = Problems(answer);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(std::string::npos, problems.front().find(c.words)) << problems.front();
        // a plug-in's thread that outlives its instances writes lines of its
        // own from now on: the next plug-in gets a fresh server, as hosts do
        if (std::string(c.plugin) == "check_thread_after_close") server = std::make_unique<CServerSession>();
    }
}

std::string EditorCheckRequest(const char* plugin, const std::wstring& picture) {
    return pipe_protocol::kCheckEditorPrefix + heliodrum::ToUtf8(picture) + pipe_protocol::kCheckFieldSeparator +
           heliodrum::ToUtf8(TestPluginPath(plugin));
}

// A path as the report's JSON writes it.
std::string JsonPath(const std::wstring& path) {
    std::string escaped;
    for (char c : heliodrum::ToUtf8(path)) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

TEST(Vst2Check, AnEditorIsOpenedInAWindowOfItsOwnPicturedAtTheSizeItAskedForAndClosed) {
    CScratchFolder folder;
    const std::wstring picture = folder.Path() + L"\\editor.png";
    CServerSession server;
    // the editor asks for 400 x 240 once open; the effect writes through
    // null on any host mistake with its editor (opened twice, closed unopened)
    const std::vector<std::string> answer = server.Ask(EditorCheckRequest("check_well_behaved", picture));
    std::vector<std::string> stages = kAllStages;
    stages.push_back("editor");
    EXPECT_EQ(stages, StageLines(answer));
    EXPECT_TRUE(Problems(answer).empty()) << Problems(answer).front();
    EXPECT_EQ("editor", Field(answer, "stage"));
    EXPECT_EQ(JsonPath(picture), Field(answer, "picture"));
    EXPECT_EQ("[400, 240]", Field(answer, "editorSize"));
    SPicture taken;
    ASSERT_TRUE(ReadPngPicture(picture, taken));
    EXPECT_EQ(400, taken.width);
    EXPECT_EQ(240, taken.height);
    // its dark field and its light band, as the editor painted them
    EXPECT_EQ(0x182038u, taken.At(5, 5));
    EXPECT_EQ(0xF0BE28u, taken.At(200, 40));
    EXPECT_EQ("false", Field(answer, "editorGpu"));

    // a plain check opens no editor
    const std::vector<std::string> plain = server.Ask(CheckRequest("check_well_behaved"));
    EXPECT_EQ("facts", StageLines(plain).back());
    EXPECT_EQ("null", Field(plain, "picture"));
    EXPECT_EQ("[0, 0]", Field(plain, "editorSize"));
    EXPECT_EQ("null", Field(plain, "editorGpu"));
}

TEST(Vst2Check, AWindowTheEditorLeavesBehindIsClosedBeforeItsModuleGoes) {
    CScratchFolder folder;
    const std::wstring picture = folder.Path() + L"\\editor.png";
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(EditorCheckRequest("check_editor_leaves_window", picture));
    EXPECT_EQ("editor", Field(answer, "stage"));
    EXPECT_EQ(JsonPath(picture), Field(answer, "picture"));
    bool told = false;
    for (const std::string& line : ProgressOf(answer)) told |= line == "warn:The editor left a window behind; it is closed";
    EXPECT_TRUE(told);
    // its window procedure's module is gone: a window left to it would crash
    // the server at its next message
    const std::vector<std::string> next = server.Ask(CheckRequest("check_well_behaved"));
    EXPECT_EQ("", Field(next, "error"));
    EXPECT_TRUE(server.Process().IsRunning());
}

// An editor that draws with OpenGL gets its context (the machine's set-up
// gives both Wines Mesa's software renderer) and opens. What OpenGL draws
// reaches the screen past the window's own surface under Wine's X11 driver,
// so the window shows one colour: the check says the editor draws with the
// GPU and keeps no picture of a blank window.
TEST(Vst2Check, AnEditorThatDrawsWithOpenGlIsSaidToDrawWithTheGpu) {
    CScratchFolder folder;
    const std::wstring picture = folder.Path() + L"\\editor.png";
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(EditorCheckRequest("check_editor_opengl", picture));
    EXPECT_TRUE(Problems(answer).empty()) << Problems(answer).front();
    EXPECT_EQ("editor", Field(answer, "stage"));
    EXPECT_EQ("true", Field(answer, "editorGpu"));
    EXPECT_EQ("null", Field(answer, "picture"));
    EXPECT_EQ("[400, 240]", Field(answer, "editorSize"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(picture.c_str()));
}

// Whether the file holds `text` as UTF-16, wherever it begins.
bool HoldsUtf16(const std::wstring& path, const std::wstring& text) {
    std::ifstream file(heliodrum::ToUtf8(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string wanted;
    for (wchar_t unit : text) wanted += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes.find(wanted) != std::string::npos;
}

struct SCrashCase {
    const char* plugin;
    const char* lastStage;
    const wchar_t* place;  // the crash place the dump carries
};

TEST(Vst2Check, ACrashInAnyStageEndsTheServerWithADumpThatSaysWhere) {
    const SCrashCase cases[] = {
        {"check_crashes_in_setup", "setup", L"setup"},
        {"check_writes_past_buffers", "process", L"process, block 1 (512 frames)"},
        {"check_crashes_in_restart", "restart", L"restart"},
        {"check_crashes_in_64_bit", "precision", L"precision (64-bit samples), block 1 (512 frames)"},
        {"check_crashes_in_second_instance", "instances",
         L"instances, the second after the first was destroyed, block 1 (512 frames)"},
        {"check_set_chunk_crashes", "state", L"state"},
        {"check_editor_crashes", "editor", L"editor, opening"},
    };
    for (const SCrashCase& c : cases) {
        SCOPED_TRACE(c.plugin);
        CScratchFolder folder;
        CServerSession server(folder.Path());
        server.Send(EditorCheckRequest(c.plugin, folder.Path() + L"\\editor.png") + "\n");
        std::vector<std::string> answer;
        EXPECT_EQ(heliodrum::EAnswerEnd::kClosed, server.Read(answer));
        const std::vector<std::string> stages = StageLines(answer);
        ASSERT_FALSE(stages.empty());
        EXPECT_EQ(c.lastStage, stages.back());
        EXPECT_EQ(9u, server.WaitForEnd());
        const auto dumps = heliodrum::ListDumpFiles(folder.Path());
        ASSERT_EQ(1u, dumps.size());
        EXPECT_TRUE(HoldsUtf16(*dumps.begin(), c.place));
    }
}

// Values that snap to their steps when loaded settle after one load: a
// warning, and the check passes.
TEST(Vst2Check, AStateThatSettlesAfterOneLoadIsAWarningNotAProblem) {
    CServerSession server;
    const std::vector<std::string> answer = server.Ask(CheckRequest("check_state_snaps"));
    EXPECT_TRUE(Problems(answer).empty()) << Problems(answer).front();
    const std::vector<std::string> warnings = ListLines(answer, pipe_protocol::kCheckWarningsOpen);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].find("its state settles after one load: the values come back snapped to their "
                                   "parameters' steps, first at byte 8 (16 bytes given, 16 given back)"))
        << warnings[0];
    EXPECT_EQ("false", Field(answer, "stateRoundTrip"));
}

// What a plug-in does on the audio thread is a fact, not a failure: the
// check of an effect that allocates and sleeps in every process call passes,
// with the calls counted and the first of each kind named. And the process
// calls come on the audio thread, never on the thread that made the
// instance: an effect that faults there passes.
TEST(Vst2Check, WhatAPlugInDoesOnTheAudioThreadIsCountedAndNamedButFailsNothing) {
    CServerSession server;
    const std::vector<std::string> careless = server.Ask(CheckRequest("check_allocates_and_sleeps"));
    EXPECT_EQ(kAllStages, StageLines(careless));
    EXPECT_TRUE(Problems(careless).empty()) << Problems(careless).front();
    const std::string realtime = Field(careless, "realtime");
    EXPECT_EQ(0u, realtime.find("{\"watched\": true, \"allocations\": ")) << realtime;
    EXPECT_EQ(std::string::npos, realtime.find("\"allocations\": 0,")) << realtime;
    EXPECT_EQ(std::string::npos, realtime.find("\"sleeps\": 0,")) << realtime;
    EXPECT_NE(std::string::npos, realtime.find("\"waits\": 0, ")) << realtime;
    EXPECT_NE(std::string::npos, realtime.find("\"files\": 0}")) << realtime;
    const std::vector<std::string> first = ListLines(careless, pipe_protocol::kRealtimeFirstOpen);
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(0u, first[0].find("allocation: malloc from check_allocates_and_sleeps.dll+0x")) << first[0];
    EXPECT_NE(std::string::npos, first[0].find(" in process, block 1 (512 frames)")) << first[0];
    EXPECT_EQ(0u, first[1].find("sleep: Sleep from check_allocates_and_sleeps.dll+0x")) << first[1];

    const std::vector<std::string> particular = server.Ask(CheckRequest("check_needs_audio_thread"));
    EXPECT_EQ(kAllStages, StageLines(particular));
    EXPECT_TRUE(Problems(particular).empty()) << Problems(particular).front();
    EXPECT_TRUE(server.Process().IsRunning());
}

}  // namespace
}  // namespace heliodrum_test
