// What becomes of a check in the list: its report read line by line (passed,
// failed with problems, could not be run, cut short), and a check that hung
// or crashed its server put into words with the stage or place it ended in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/answers/check_answer.h"
#include "host/servers/check_verdict.h"

namespace heliodrum_test {
namespace {

using heliodrum::ECheckStatus;
using heliodrum::SPluginCheck;

// The progress lines of a check that got as far as `stages` name, as a server
// writes them.
std::vector<std::string> Progress(const std::vector<std::string>& stages) {
    // Every answer opens with the scan and load lines a server writes before any stage, so
    // `Progress({})` gives just these two; that is the answer of a check that never reached a
    // stage, which the timeout test places in setup.
    std::vector<std::string> lines = {"info:Scanning plugin: 'check|C:\\p\\fx.dll'", "info:Loading library..."};
    for (const std::string& stage : stages) lines.push_back("info:Check stage: " + stage);
    return lines;
}

// A whole check answer as the server writes it: the progress, the error line
// of a check that could not be run, then the report with these members.
struct SReport {
    // Left empty for a check that ran; when set, `Answer` writes it twice, as an "error:" line
    // ahead of the report and as the report's own error member. The defaults below make a check
    // that passed.
    std::string error;
    // Each member here is raw JSON text spliced into its line, so a test can break the report by
    // setting a member to text that is not a valid value, such as "maybe" or an empty size.
    std::string stage = "facts";
    std::vector<std::string> problems;  // as the report's lines write them, quoted and escaped
    // The inside of the sampleRates array; the unrun case sets it to "" to give an empty array.
    std::string rates = "48000, 96000, 44100";
    std::string latency = "64";
    std::string tail = "-1";
    std::string parameters = "12";
    std::string editor = "true";
    std::string picture = "null";
    std::string editorSize = "0, 0";
    std::string roundTrip = "true";
    std::string nonFinite = "false";
    std::string peak = "-11.52";
    std::string factor = "0.004200";
    std::vector<std::string> warnings;  // quoted and escaped, as problems
    std::string precision64 = "true";
    std::string automated = "12";
    // The watched flag followed by the object's other members, because `Answer` wraps it as
    // {"watched": ...}. Dropping a member or making a count negative is meant to make the answer
    // unreadable.
    std::string realtime = "true, \"allocations\": 0, \"waits\": 0, \"sleeps\": 0, \"files\": 0";
    // Entries are quoted and escaped like problems; empty by default, so the realtimeFirst array
    // is empty.
    std::vector<std::string> realtimeFirst;
    // "null" stands for a GPU use that is not known, which the editor test expects to read as -1.
    std::string editorGpu = "null";
};

// Each report line is prefixed ">:" and each array entry ends in a comma, the last one included,
// as does the editorGpu line before "}". The tests still expect these answers to be read as
// passed.
std::vector<std::string> Answer(const SReport& report, const std::vector<std::string>& stages) {
    std::vector<std::string> lines = Progress(stages);
    if (!report.error.empty()) lines.push_back("error:" + report.error);
    // These 6 head lines, plus 9 of `tail`, give the 15 report lines the cut-short case keeps.
    const std::vector<std::string> head = {
        "{",
        "  \"format\":    \"check\",",
        "  \"error\":     \"" + report.error + "\",",
        "  \"platform\":  \"x64\",",
        "  \"stage\":     \"" + report.stage + "\",",
        "  \"problems\": [",
    };
    for (const std::string& line : head) lines.push_back(">:" + line);
    for (const std::string& problem : report.problems) lines.push_back(">:        " + problem + ",");
    // With no problems, warnings or firsts, the lines after the head come to 13 here, 5 in `facts`
    // and 3 at the end, 21 in all. Cutting 12 from the end therefore stops after the
    // stateRoundTrip line.
    const std::vector<std::string> tail = {
        "  ],",
        "  \"sampleRates\": [" + report.rates + "],",
        "  \"latency\":   " + report.latency + ",",
        "  \"tail\":      " + report.tail + ",",
        "  \"parameters\":" + report.parameters + ",",
        "  \"editor\":    " + report.editor + ",",
        "  \"picture\":   " + report.picture + ",",
        "  \"editorSize\": [" + report.editorSize + "],",
        "  \"stateRoundTrip\":" + report.roundTrip + ",",
        "  \"nonFinite\": " + report.nonFinite + ",",
        "  \"peakDb\":    " + report.peak + ",",
        "  \"realtimeFactor\":" + report.factor + ",",
        "  \"warnings\": [",
    };
    for (const std::string& line : tail) lines.push_back(">:" + line);
    for (const std::string& warning : report.warnings) lines.push_back(">:        " + warning + ",");
    const std::vector<std::string> facts = {
        "  ],",
        "  \"precision64\": " + report.precision64 + ",",
        "  \"parametersAutomated\": " + report.automated + ",",
        "  \"realtime\":  {\"watched\": " + report.realtime + "},",
        "  \"realtimeFirst\": [",
    };
    for (const std::string& line : facts) lines.push_back(">:" + line);
    for (const std::string& first : report.realtimeFirst) lines.push_back(">:        " + first + ",");
    lines.push_back(">:  ],");
    lines.push_back(">:  \"editorGpu\": " + report.editorGpu + ",");
    lines.push_back(">:}");
    return lines;
}

// Nine stages ending in "facts", which matches the report's default stage; the editor tests append
// "editor" for reports whose stage is "editor".
const std::vector<std::string> kAllStages = {"setup",   "process",   "automation", "restart", "precision",
                                             "offline", "instances", "state",      "facts"};

TEST(CheckVerdict, APassedCheckKeepsEveryFactItsReportGives) {
    const SPluginCheck check = heliodrum::JudgeCheckAnswer(Answer(SReport(), kAllStages));
    // On failure, the first problem is streamed, so the reason a check was not passed shows.
    ASSERT_EQ(ECheckStatus::kPassed, check.status) << (check.problems.empty() ? "" : check.problems[0]);
    EXPECT_EQ("facts", check.stage);
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ((std::vector<int64_t>{48000, 96000, 44100}), check.sampleRates);
    EXPECT_EQ(64, check.latency);
    EXPECT_EQ(-1, check.tail);
    EXPECT_EQ(12, check.parameters);
    EXPECT_TRUE(check.editor);
    // No report member carries `stateCompared` or `silent`; they are expected to follow from
    // stateRoundTrip being true and peakDb being a number.
    EXPECT_TRUE(check.stateCompared);
    EXPECT_TRUE(check.stateRoundTrip);
    EXPECT_FALSE(check.nonFinite);
    EXPECT_FALSE(check.silent);
    EXPECT_DOUBLE_EQ(-11.52, check.peakDb);
    // The report writes "0.004200", read as the double 0.0042.
    EXPECT_DOUBLE_EQ(0.0042, check.realtimeFactor);
}

// Warnings leave a check passed; what it did on the audio thread is a fact
// of its own, read exactly or not at all.
TEST(CheckVerdict, WarningsAndTheAudioThreadsFactsAreReadAndKeepACheckPassed) {
    // Warnings, a false precision64 and nonzero real-time counts must all leave the status passed.
    SReport careless;
    careless.warnings = {"\"its state settles after one load: ...\""};
    careless.precision64 = "false";
    careless.automated = "3";
    careless.realtime = "true, \"allocations\": 12, \"waits\": 0, \"sleeps\": 2, \"files\": 0";
    careless.realtimeFirst = {"\"allocation: malloc from fx.dll+0x1A2B in process, block 1 (512 frames)\"",
                              "\"sleep: Sleep from fx.dll+0x1A40 in process, block 1 (512 frames)\""};
    const SPluginCheck check = heliodrum::JudgeCheckAnswer(Answer(careless, kAllStages));
    ASSERT_EQ(ECheckStatus::kPassed, check.status) << (check.problems.empty() ? "" : check.problems[0]);
    EXPECT_EQ(std::vector<std::string>{"its state settles after one load: ..."}, check.warnings);
    // `precision64` is an int: false reads as 0 and null as -1.
    EXPECT_EQ(0, check.precision64);
    EXPECT_EQ(3, check.parametersAutomated);
    EXPECT_TRUE(check.realtime.watched);
    EXPECT_EQ(12, check.realtime.allocations);
    EXPECT_EQ(2, check.realtime.sleeps);
    EXPECT_EQ(2u, check.realtime.first.size());
    // Of the four counts, only allocations (12) and sleeps (2) are nonzero, and the warning is
    // expected to name just those two.
    EXPECT_EQ("not real-time safe: allocates and sleeps on the audio thread", heliodrum::RealtimeWarning(check));
    // kept in the list and read back the same
    SPluginCheck back;
    // The check must survive the list's JSON form with warnings, first offences and counts
    // unchanged.
    ASSERT_TRUE(heliodrum::CheckFromJson(heliodrum::CheckToJson(check), back));
    EXPECT_EQ(check.warnings, back.warnings);
    EXPECT_EQ(check.realtime.first, back.realtime.first);
    EXPECT_EQ(12, back.realtime.allocations);
    EXPECT_EQ(0, back.precision64);

    SReport unasked;
    unasked.precision64 = "null";
    // An unwatched audio thread gives no warning, and its realtime member is written to JSON as
    // null.
    unasked.realtime = "false, \"allocations\": 0, \"waits\": 0, \"sleeps\": 0, \"files\": 0";
    const SPluginCheck quiet = heliodrum::JudgeCheckAnswer(Answer(unasked, kAllStages));
    EXPECT_EQ(-1, quiet.precision64);
    EXPECT_FALSE(quiet.realtime.watched);
    EXPECT_EQ("", heliodrum::RealtimeWarning(quiet));
    EXPECT_TRUE(heliodrum::CheckToJson(quiet)["realtime"].is_null());

    // A negative count, a missing "waits" member and a non-boolean flag must each make the whole
    // answer an error, not merely drop the fact.
    for (const char* realtime : {"true, \"allocations\": -1, \"waits\": 0, \"sleeps\": 0, \"files\": 0",
                                 "true, \"allocations\": 0, \"sleeps\": 0, \"files\": 0", "maybe"}) {
        SReport malformed;
        malformed.realtime = realtime;
        EXPECT_EQ(ECheckStatus::kError, heliodrum::JudgeCheckAnswer(Answer(malformed, kAllStages)).status)
            << realtime;
    }
}

TEST(CheckVerdict, AnEditorsPictureAndSizeAreReadAndAMalformedOneMakesTheAnswerUnreadable) {
    std::vector<std::string> stages = kAllStages;
    stages.push_back("editor");
    SReport pictured;
    pictured.stage = "editor";
    // JSON-escaped doubled backslashes, expected back as single ones in `check.picture`.
    pictured.picture = "\"C:\\\\p\\\\pictures\\\\fx.dll-0a1b2c3d.png\"";
    pictured.editorSize = "640, 480";
    const SPluginCheck check = heliodrum::JudgeCheckAnswer(Answer(pictured, stages));
    ASSERT_EQ(ECheckStatus::kPassed, check.status) << (check.problems.empty() ? "" : check.problems[0]);
    EXPECT_EQ("editor", check.stage);
    EXPECT_EQ("C:\\p\\pictures\\fx.dll-0a1b2c3d.png", check.picture);
    EXPECT_EQ(640, check.editorWidth);
    EXPECT_EQ(480, check.editorHeight);

    // A negative size, a single number, three numbers and an empty array are each expected to make
    // the answer unreadable, while the default "0, 0" passes.
    for (const char* size : {"-1, 480", "640", "640, 480, 1", ""}) {
        SReport malformed = pictured;
        malformed.editorSize = size;
        const SPluginCheck unread = heliodrum::JudgeCheckAnswer(Answer(malformed, stages));
        EXPECT_EQ(ECheckStatus::kError, unread.status) << size;
    }
    SReport emptyPicture = pictured;
    // An empty picture string is an error, while the default null is accepted.
    emptyPicture.picture = "\"\"";
    EXPECT_EQ(ECheckStatus::kError, heliodrum::JudgeCheckAnswer(Answer(emptyPicture, stages)).status);
}

// An editor that draws with the GPU shows one colour under Wine: no picture
// is kept, none is owed again, and the list says why.
TEST(CheckVerdict, AnEditorThatDrawsWithTheGpuIsSaidSoAndOwesNoPicture) {
    std::vector<std::string> stages = kAllStages;
    stages.push_back("editor");
    // Only the JSON literals true, false and null are accepted; `gpu` is the expected `editorGpu`
    // value.
    const struct {
        const char* line;
        int gpu;  // -2: the answer is unreadable
    } cases[] = {{"true", 1}, {"false", 0}, {"null", -1}, {"1", -2}, {"True", -2}, {"", -2}};
    for (const auto& c : cases) {
        SReport report;
        report.stage = "editor";
        report.editorGpu = c.line;
        const SPluginCheck check = heliodrum::JudgeCheckAnswer(Answer(report, stages));
        if (c.gpu == -2) {
            EXPECT_EQ(ECheckStatus::kError, check.status) << c.line;
            continue;
        }
        ASSERT_EQ(ECheckStatus::kPassed, check.status) << c.line << ": " << check.problems[0];
        EXPECT_EQ(c.gpu, check.editorGpu) << c.line;
        // Only a GPU-drawn editor (1) is excused a picture; 0 and -1 still owe one.
        EXPECT_EQ(c.gpu != 1, heliodrum::OwesPicture(check)) << c.line << ": an editor without a picture";
        SPluginCheck back;
        ASSERT_TRUE(heliodrum::CheckFromJson(heliodrum::CheckToJson(check), back)) << c.line;
        EXPECT_EQ(c.gpu, back.editorGpu) << c.line;
    }
    // a check kept from a list written before the member is none the wiser
    SPluginCheck old;
    nlohmann::json json = heliodrum::CheckToJson(old);
    json.erase("editorGpu");
    ASSERT_TRUE(heliodrum::CheckFromJson(json, old));
    EXPECT_EQ(-1, old.editorGpu);
}

TEST(CheckVerdict, EachAnswerGivesItsStatusProblemsAndStage) {
    SReport failed;
    failed.stage = "process";
    // The second problem holds escaped quotes, which must come back as plain quotes around Gain.
    failed.problems = {"\"its output held samples that are not finite (NaN or infinity), first in process, block 3 "
                       "(1 frame)\"",
                       "\"its state did not come back: \\\"Gain\\\" differs\""};
    failed.nonFinite = "true";
    failed.roundTrip = "false";
    failed.peak = "null";
    // An answer with an error line and no stages is expected as an error whose one problem is the
    // error text and whose stage is the report's.
    SReport unrun;
    unrun.error = "checks of this format are not built yet";
    unrun.stage = "setup";
    unrun.rates = "";
    unrun.roundTrip = "null";
    unrun.peak = "null";
    SReport unloaded = unrun;
    // Error 126 is expected to gain a note in parentheses that a DLL it depends on is missing.
    unloaded.error = "Failed to load library, err=126";
    SReport unknownStage;
    unknownStage.stage = "warm-up";
    SReport hugeNumber;
    // Twenty digits exceed a signed 64-bit integer, so the answer must be unreadable rather than
    // clipped.
    hugeNumber.latency = "99999999999999999999";

    std::vector<std::string> cutShort = Answer(SReport(), {"setup", "process", "restart"});
    cutShort.resize(cutShort.size() - 12);  // up to the round trip's line: the report never ends
    std::vector<std::string> noReport = Progress({"setup", "process"});
    std::vector<std::string> interleaved = Answer(SReport(), kAllStages);
    // Lands just after the stateRoundTrip line, inside the report; such a line must be skipped,
    // not end the report.
    interleaved.insert(interleaved.end() - 12, "info:the plug-in's own thread calls the host");
    std::vector<std::string> anotherFormat = Answer(SReport(), kAllStages);
    for (std::string& line : anotherFormat)
        if (line == ">:  \"format\":    \"check\",") line = ">:  \"format\":    \"vst3\",";

    const struct {
        const char* what;
        std::vector<std::string> lines;
        ECheckStatus status;
        const char* stage;
        std::vector<std::string> problems;  // the first ones, exactly; a problem ending in "..." is a beginning
    } cases[] = {
        {"failed with problems", Answer(failed, kAllStages), ECheckStatus::kFailed, "process",
         {"its output held samples that are not finite (NaN or infinity), first in process, block 3 (1 frame)",
          "its state did not come back: \"Gain\" differs"}},
        {"could not be run", Answer(unrun, {}), ECheckStatus::kError, "setup",
         {"checks of this format are not built yet"}},
        {"its module did not load", Answer(unloaded, {}), ECheckStatus::kError, "setup",
         {"Failed to load library, err=126 (a DLL it depends on is missing)"}},
        {"progress between report lines", interleaved, ECheckStatus::kPassed, "facts", {}},
        {"cut short: the stage its progress named", cutShort, ECheckStatus::kError, "restart",
         {"unreadable answer: report line 16 '': the report ends early"}},
        {"no report at all", noReport, ECheckStatus::kError, "process",
         {"unreadable answer: the answer holds no report"}},
        {"a report of another format", anotherFormat, ECheckStatus::kError, "facts", {"unreadable answer: ..."}},
        {"a stage of its own", Answer(unknownStage, kAllStages), ECheckStatus::kError, "facts",
         {"unreadable answer: ..."}},
        {"a number past 64 bits", Answer(hugeNumber, kAllStages), ECheckStatus::kError, "facts",
         {"unreadable answer: ..."}},
    };
    for (const auto& test : cases) {
        const SPluginCheck check = heliodrum::JudgeCheckAnswer(test.lines);
        // The stage of an unreadable answer comes from the progress when the report never ends
        // ("restart") or is absent ("process"); otherwise it comes from the report.
        EXPECT_EQ(test.status, check.status) << test.what;
        EXPECT_EQ(test.stage, check.stage) << test.what;
        // `ASSERT` ends the whole test at the first case whose problem count differs, so later
        // cases are not run.
        ASSERT_EQ(test.problems.size(), check.problems.size()) << test.what;
        for (size_t i = 0; i < test.problems.size(); ++i) {
            const std::string& expected = test.problems[i];
            // An expected problem ending in "..." is compared by prefix only; "unreadable answer:
            // ..." has 22 characters, so only the first 19, "unreadable answer: ", must match.
            const size_t dots = expected.size() >= 3 && expected.compare(expected.size() - 3, 3, "...") == 0 ? 3 : 0;
            EXPECT_EQ(expected.substr(0, expected.size() - dots), check.problems[i].substr(0, expected.size() - dots))
                << test.what << ": " << check.problems[i];
        }
    }
}

TEST(CheckVerdict, TheLastStageItsProgressNamedIsWhereACheckEnded) {
    // The last line naming a known stage wins, and later lines that name none leave it standing.
    EXPECT_EQ("state", heliodrum::LastCheckStage({"Loading library...", "Check stage: setup", "Check stage: process",
                                                  "Check stage: restart", "Check stage: state", "Plug-in says hello"}));
    // An unknown stage name counts as none: alone it gives "", and after "setup" it leaves
    // "setup".
    EXPECT_EQ("", heliodrum::LastCheckStage({"Loading library...", "Check stage: lunch"}));
    EXPECT_EQ("setup", heliodrum::LastCheckStage({"Check stage: setup", "Check stage: lunch"}));
}

TEST(CheckVerdict, AHungCheckSaysWhereItWaitedAndInWhatStage) {
    heliodrum::SHangDiagnosis hang;
    hang.text = "the server waits in plug.dll+0x1234";
    hang.waitingIn = "plug.dll+0x1234";
    hang.dumpPath = "C:\\dumps\\plug.dll-hang.mdmp";
    // With a diagnosis, its text follows the stage and the seconds, and its dump path is kept in
    // the check's `hang` JSON under "dump".
    const SPluginCheck seen = heliodrum::JudgeCheckTimeout(Progress({"setup", "process", "restart", "state"}), 30, &hang);
    EXPECT_EQ(ECheckStatus::kTimeout, seen.status);
    EXPECT_EQ("state", seen.stage);
    EXPECT_EQ(std::vector<std::string>{"timed out in state after 30 s: the server waits in plug.dll+0x1234"},
              seen.problems);
    EXPECT_EQ("C:\\dumps\\plug.dll-hang.mdmp", seen.hang.value("dump", ""));

    // a check that loaded its module afresh and never got it back
    const SPluginCheck unseen = heliodrum::JudgeCheckTimeout(Progress({}), 2.5, nullptr);
    EXPECT_EQ("setup", unseen.stage);
    EXPECT_EQ(std::vector<std::string>{"timed out in setup after 2.5 s: the module hung in its start-up code "
                                       "(DllMain) as it was loaded; the server was ended"},
              unseen.problems);
    // Only a diagnosis fills `hang`; the same timeout with one swaps "the server was ended" for
    // the diagnosis text.
    EXPECT_TRUE(unseen.hang.is_null());
    EXPECT_EQ(std::vector<std::string>{"timed out in setup after 30 s: the module hung in its start-up code (DllMain) "
                                       "as it was loaded; the server waits in plug.dll+0x1234"},
              heliodrum::JudgeCheckTimeout(Progress({}), 30, &hang).problems);
}

// The crash's own place comes first, the last stage stands in when the dump gives none, and
// without a dump the exit code is put into words.
TEST(CheckVerdict, ACrashedCheckSaysWhereAndWhatAsAScanWould) {
    heliodrum::SCrashDescription crash;
    crash.readable = true;
    crash.code = 0xC0000005;
    crash.kind = "access violation writing 0x00000000";
    crash.module = "plug.dll";
    crash.offset = 0x1A2B;
    crash.onMainThread = true;
    crash.text = "access violation writing 0x00000000 in plug.dll+0x1A2B";
    crash.place = "process, block 3 (1 frame)";
    heliodrum::SCrashDescription unplaced = crash;
    unplaced.place.clear();
    const std::vector<std::string> inProcess = Progress({"setup", "process"});
    const struct {
        const char* what;
        DWORD exitCode;
        const wchar_t* dump;
        heliodrum::SCrashDescription crash;
        const char* problem;
    } cases[] = {
        {"the dump's place", 9, L"C:\\d\\s.mdmp", crash,
         "crashed in process, block 3 (1 frame): access violation writing 0x00000000 in plug.dll+0x1A2B"},
        {"no place: the stage", 9, L"C:\\d\\s.mdmp", unplaced,
         "crashed in process: access violation writing 0x00000000 in plug.dll+0x1A2B"},
        {"no dump", 3, L"", heliodrum::SCrashDescription(),
         "crashed in process: the plug-in ended the server process (exit code 3: the plug-in's own, as "
         "ExitProcess(3) gives it); no dump was written"},
    };
    for (const auto& test : cases) {
        const SPluginCheck check = heliodrum::JudgeCheckCrash(inProcess, true, test.exitCode, test.dump, test.crash);
        EXPECT_EQ(ECheckStatus::kCrashed, check.status) << test.what;
        EXPECT_EQ("process", check.stage) << test.what;
        EXPECT_EQ(std::vector<std::string>{test.problem}, check.problems) << test.what;
        // A dump path and a crash object are expected together: both when a dump was named,
        // neither when it was not.
        EXPECT_EQ(*test.dump != 0, !check.dump.empty()) << test.what;
        EXPECT_EQ(*test.dump != 0, check.crash.is_object()) << test.what;
    }
}

}  // namespace
}  // namespace heliodrum_test
