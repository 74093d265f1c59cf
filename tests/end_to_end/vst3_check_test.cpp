// Checks of VST3 plug-ins through a real server: the well-behaved gate's
// report, each hostile plug-in's problem in words at its stage, or its crash
// (exit code 9, a dump whose comment names the place), and, run in this
// process where the plug-in's counters can be read, that a check gives back
// everything it made of the plug-in.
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

namespace heliodrum_test {
namespace {

// The gate's class id carries its fault's number (tests/plugins/vst3/checked_gate.cpp).
std::string CheckRequest(const char* plugin, int fault) {
    char id[40];
    std::snprintf(id, sizeof id, "484443484B47617465000000%.8X", 0x100 + fault);
    return "check|" + Vst3(plugin) + ">" + id;
}

const std::vector<std::string> kAllStages = {"setup", "process", "restart", "state", "facts"};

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        CScratchFolder dumps;
        CServerSession server(dumps.Path());
        server.Send(CheckRequest(c.plugin, c.fault) + "\n");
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
    const std::vector<std::string> answer = HandleHere(CheckRequest("vst3_checked_gate", 0));
    EXPECT_EQ(std::vector<std::string>(), ReadCheck(answer).problems);
    EXPECT_EQ(0, counted->hostFaults) << "no process call broke a rule";
    // the course's instance and the fresh one of the state stage
    EXPECT_EQ(2, counted->instancesCreated);
    EXPECT_EQ(0, counted->instancesAlive);
    EXPECT_EQ(2, counted->initializeCalls);
    EXPECT_EQ(2, counted->terminateCalls);
    EXPECT_EQ(0, counted->controllersAlive);
    EXPECT_EQ(2, counted->controllerInitializeCalls);
    EXPECT_EQ(2, counted->controllerTerminateCalls);
    // each half to the other, and undone
    EXPECT_EQ(4, counted->connects);
    EXPECT_EQ(4, counted->disconnects);
    EXPECT_EQ(2, counted->messagesReceived);
    EXPECT_EQ(0, counted->activeInstances);
    EXPECT_EQ(0, counted->viewsAlive);
    // one note in each run: process, two restarts, facts
    EXPECT_EQ(4, counted->notesOn);
    CPipeCapture pipe;
    FreeCachedModule();
}

}  // namespace
}  // namespace heliodrum_test
