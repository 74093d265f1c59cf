// Reading a server's answer back: exact about every report line, tolerant of
// the trailing commas the report always has and of progress lines that other
// plug-in threads put between its lines.
#include <gtest/gtest.h>

#include "host/servers/answer_verdict.h"
#include "host/answers/plugin_report.h"
#include "host/utf8_text.h"

namespace heliodrum_test {
namespace {

using heliodrum::AnswerIsComplete;
using heliodrum::ParseAnswer;
using heliodrum::SServerAnswer;

// A plain effect's answer, line for line as a server sends it.
std::vector<std::string> EffectAnswer() {
    return {
        "info:Scanning plugin: 'C:\\plugins\\fx.dll'",
        "info:Loading library...",
        "warn:Unhandled audioMaster opCode - 38",
        "info:Finished",
        ">:{",
        ">:  \"id\":        \"8000ABCD\",",
        ">:  \"name\":      \"A\\/B \\\"x\\u00e9\\\"\\t\",",
        ">:  \"vendor\":    \"Vendor\",",
        ">:  \"product\":   \"\",",
        ">:  \"version\":   \"1.2.3.4\",",
        ">:  \"error\":     \"\",",
        ">:  \"numInputs\": 2,",
        ">:  \"numOutputs\":-1,",
        ">:  \"wantsMidi\":  true,",
        ">:  \"sendsMidi\": false,",
        ">:  \"platform\":  \"x64\",",
        ">:  \"audio64\":   true,",
        ">:  \"category\":  1,",
        ">:  \"synthEdit\": false,",
        ">:}",
    };
}

// Builds a shell's answer from the plain one. Category becomes 10, the closing ">:}" is dropped, a
// shells block with the given lines is appended, and the report is closed again. The synthEdit
// line keeps its comma because the shells member follows it.
std::vector<std::string> ShellAnswer(const std::vector<std::string>& shellLines) {
    std::vector<std::string> lines = EffectAnswer();
    // Index 17 is the category line. A category of 10 without a shells block is rejected, as the
    // deviation cases below show, so the two are changed together.
    lines[17] = ">:  \"category\":  10,";
    lines.pop_back();
    lines.push_back(">:  \"shells\": {");
    lines.insert(lines.end(), shellLines.begin(), shellLines.end());
    lines.push_back(">:  },");
    lines.push_back(">:}");
    return lines;
}

TEST(ReportParser, ReadsEveryMemberOfAPlainReport) {
    const SServerAnswer answer = ParseAnswer(EffectAnswer());
    ASSERT_TRUE(answer.readable) << answer.problem;
    const auto& report = answer.report;
    EXPECT_EQ(0x8000ABCDu, report.id);
    EXPECT_EQ("A/B \"x\xC3\xA9\"\t", report.name);
    EXPECT_EQ("Vendor", report.vendor);
    EXPECT_EQ("", report.product);
    EXPECT_EQ("1.2.3.4", report.version);
    EXPECT_EQ("", report.error);
    EXPECT_EQ(2, report.numInputs);
    EXPECT_EQ(-1, report.numOutputs);
    EXPECT_TRUE(report.wantsMidi);
    EXPECT_FALSE(report.sendsMidi);
    EXPECT_EQ("x64", report.platform);
    EXPECT_TRUE(report.audio64);
    EXPECT_EQ(1, report.category);
    EXPECT_FALSE(report.synthEdit);
    EXPECT_TRUE(report.shells.empty());
    // info and warn keep the progress texts with their tags removed, in arrival order. The ">:"
    // report lines appear in neither.
    EXPECT_EQ((std::vector<std::string>{"Scanning plugin: 'C:\\plugins\\fx.dll'", "Loading library...", "Finished"}),
              answer.info);
    EXPECT_EQ(std::vector<std::string>{"Unhandled audioMaster opCode - 38"}, answer.warn);
}

TEST(ReportParser, ReadsTheShellsBlockInOrderAndAnEmptyOne) {
    SServerAnswer answer = ParseAnswer(ShellAnswer({">:        \"00000022\": \"Beta\",",
                                                    ">:        \"00000011\": \"Al\\u0070ha\\ud83d\\ude00\","}));
    ASSERT_TRUE(answer.readable) << answer.problem;
    ASSERT_EQ(2u, answer.report.shells.size());
    EXPECT_EQ(0x22u, answer.report.shells[0].first);
    EXPECT_EQ("Beta", answer.report.shells[0].second);
    EXPECT_EQ(0x11u, answer.report.shells[1].first);
    EXPECT_EQ("Alpha\xF0\x9F\x98\x80", answer.report.shells[1].second) << "a surrogate pair is one character";

    // An empty shells block is still a readable report, and the category of 10 is kept.
    answer = ParseAnswer(ShellAnswer({}));
    ASSERT_TRUE(answer.readable) << answer.problem;
    EXPECT_EQ(10, answer.report.category);
    EXPECT_TRUE(answer.report.shells.empty());
}

TEST(ReportParser, ALoneSurrogateBecomesTheReplacementCharacter) {
    std::vector<std::string> lines = EffectAnswer();
    lines[6] = ">:  \"name\":      \"a\\ud800b\",";
    const SServerAnswer answer = ParseAnswer(lines);
    ASSERT_TRUE(answer.readable) << answer.problem;
    // The literal is split after \xBD because a \x escape takes every hex digit that follows it,
    // and 'b' is a hex digit. Without the split the compiler would read \xBDb as one escape.
    EXPECT_EQ("a\xEF\xBF\xBD" "b", answer.report.name);
}

TEST(ReportParser, ProgressLinesBetweenReportLinesAndUntaggedContinuations) {
    std::vector<std::string> lines = EffectAnswer();
    // a plug-in thread's callback line lands inside the report, and a shell
    // name with a line feed arrives as a line without a tag
    lines.insert(lines.begin() + 8, "info:Audio master callback: 3 - audioMasterIdle");
    // Inserting at 8 first places the callback line inside the report, before the product line.
    // The two inserts at 2 and 3 only shift it further down.
    lines.insert(lines.begin() + 2, "info:Found shell: 00000011 - two");
    lines.insert(lines.begin() + 3, "lines");
    const SServerAnswer answer = ParseAnswer(lines);
    ASSERT_TRUE(answer.readable) << answer.problem;
    // Index 2 follows "Scanning" and "Loading". The untagged "lines" is joined to the preceding
    // info text with a line feed instead of being dropped or rejected.
    EXPECT_EQ("Found shell: 00000011 - two\nlines", answer.info[2]);
    // The callback line sits after "Finished" in the stream, so it is the last info text even
    // though it arrived inside the report.
    EXPECT_EQ("Audio master callback: 3 - audioMasterIdle", answer.info.back());
}

TEST(ReportParser, AnyDeviationFromTheReportsLinesIsAProblemNotACrash) {
    struct SCase {
        size_t line;  // index into EffectAnswer(); the replacement follows
        const char* replacement;
        const char* why;
    };
    const SCase cases[] = {
        {5, ">:  \"id\":        \"8000abcd\",", "lower-case id digits"},
        {5, ">:  \"id\":        \"8000ABC\",", "seven id digits"},
        {5, ">:  \"id\":       \"8000ABCD\",", "one alignment blank missing"},
        {6, ">:  \"name\":      \"A\",", "fine"},
        {6, ">:  \"name\":      \"A\"", "no trailing comma"},
        {6, ">:  \"name\":      \"A\", ", "a blank after the comma"},
        {6, ">:  \"name\":      \"A\\x\",", "an unknown escape"},
        {6, ">:  \"name\":      \"A\\u00E9\",", "upper-case \\u digits"},
        {6, ">:  \"name\":      \"A\\u00e\",", "three \\u digits"},
        {6, ">:  \"name\":      \"A\xC3\xA9\",", "a raw non-ASCII byte"},
        {6, ">:  \"name\":      \"A,", "an unterminated text"},
        {11, ">:  \"numInputs\": 2x,", "a number with a letter"},
        {11, ">:  \"numInputs\": 99999999999,", "a number beyond 32 bits"},
        {11, ">:  \"numInputs\": ,", "no number"},
        {11, ">:  \"numInputs\": -2147483648,", "fine"},
        {13, ">:  \"wantsMidi\":  True,", "a capitalised boolean"},
        {13, ">:  \"wantsMidi\": true,", "the wantsMidi line's second blank missing"},
        {15, ">:  \"platform\":  x64,", "an unquoted text"},
        {17, ">:  \"category\":  10,", "a shell category without a shells block"},
        {18, ">:  \"synthEdit\": false,,", "two commas"},
        {19, ">:} ", "a blank after the closing brace"},
    };
    for (const SCase& c : cases) {
        std::vector<std::string> lines = EffectAnswer();
        // Guards against a case index beyond the twenty lines of EffectAnswer before it is used.
        ASSERT_LT(c.line, lines.size()) << c.why;
        lines[c.line] = c.replacement;
        const SServerAnswer answer = ParseAnswer(lines);
        // Only the cases marked "fine" may parse. Every other replacement must yield an unreadable
        // answer.
        EXPECT_EQ(std::string(c.why) == "fine", answer.readable) << c.why << ": " << answer.problem;
        if (!answer.readable) {
            // A rejected answer must always explain itself, so a failure never comes back with an
            // empty problem.
            EXPECT_FALSE(answer.problem.empty()) << c.why;
        }
    }
}

TEST(ReportParser, MissingExtraAndMisplacedLines) {
    std::vector<std::string> lines = EffectAnswer();
    // Index 9 is the version line. Dropping it leaves the report's shape intact but one member
    // short.
    lines.erase(lines.begin() + 9);  // the version line
    EXPECT_FALSE(ParseAnswer(lines).readable) << "a member missing";

    lines = EffectAnswer();
    lines.push_back(">:}");
    EXPECT_FALSE(ParseAnswer(lines).readable) << "a line after the end";

    lines = EffectAnswer();
    lines.pop_back();
    EXPECT_FALSE(ParseAnswer(lines).readable) << "no closing brace";

    lines = ShellAnswer({">:        \"00000011\": \"Alpha\""});
    EXPECT_FALSE(ParseAnswer(lines).readable) << "a shell line without its comma";
    lines = ShellAnswer({});
    // end() - 2 is the shells block's ">:  }," line. Erasing it leaves the final ">:}" as the only
    // closing line.
    lines.erase(lines.end() - 2);
    EXPECT_FALSE(ParseAnswer(lines).readable) << "the shells block never closed";

    // Only progress lines and no report at all. The problem text is fixed, and the progress
    // already read is still returned.
    const SServerAnswer none = ParseAnswer({"info:Scanning plugin: 'x'", "info:Loading library..."});
    EXPECT_FALSE(none.readable);
    EXPECT_EQ("the answer holds no report", none.problem);
    EXPECT_EQ(2u, none.info.size()) << "the progress of a cut answer is kept";
}

TEST(ReportParser, AnAnswerIsCompleteOnlyWithTheReportsClosingLine) {
    std::vector<std::string> lines = EffectAnswer();
    EXPECT_TRUE(AnswerIsComplete(lines));
    lines.pop_back();
    EXPECT_FALSE(AnswerIsComplete(lines));
    EXPECT_TRUE(AnswerIsComplete(ShellAnswer({})));
    lines = ShellAnswer({});
    lines.pop_back();
    // After pop_back the last line is the shells block's ">:  },". Only the report's own closing
    // line ends an answer.
    EXPECT_FALSE(AnswerIsComplete(lines)) << "the shells block's closing line is not the end";
}

TEST(AnswerVerdict, StatusFollowsTheAnswer) {
    heliodrum::SPluginEntry entry;
    // For a well-formed answer, JudgeAnswer marks the entry kOk with a report. It copies the three
    // info texts.
    heliodrum::JudgeAnswer(EffectAnswer(), entry);
    EXPECT_EQ(heliodrum::EScanStatus::kOk, entry.status);
    EXPECT_TRUE(entry.hasReport);
    EXPECT_EQ(3u, entry.info.size());

    std::vector<std::string> failed = EffectAnswer();
    // The report's error member and an error: progress line both carry the load failure. The
    // reason then gets an explanation of the code appended in parentheses.
    failed[10] = ">:  \"error\":     \"Failed to load library, err=193\",";
    failed.insert(failed.begin() + 4, "error:Failed to load library, err=193");
    // The same entry is reused across the three calls. The later assertions, hasReport being false
    // in particular, show that each call overwrites what the previous one set.
    heliodrum::JudgeAnswer(failed, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kFailed, entry.status);
    EXPECT_EQ("Failed to load library, err=193 (it is not a valid module for this architecture)", entry.reason);

    std::vector<std::string> broken = EffectAnswer();
    // The original numOutputs line has no blank before the value. This one has a blank, so the
    // layout check fails, and the resulting reason must name the member.
    broken[12] = ">:  \"numOutputs\": 2,";
    heliodrum::JudgeAnswer(broken, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kError, entry.status);
    EXPECT_NE(std::string::npos, entry.reason.find("numOutputs")) << entry.reason;
    EXPECT_FALSE(entry.hasReport);
}

TEST(AnswerLines, AnAnswerBelongsToItsRequestOnly) {
    const std::vector<std::string> answer = EffectAnswer();
    // Takes the text between the quotes of "Scanning plugin: '...'". The length subtracts the
    // prefix plus one closing quote, which yields C:\plugins\fx.dll.
    const std::string request = answer[0].substr(std::string("info:Scanning plugin: '").size(),
                                                 answer[0].size() - std::string("info:Scanning plugin: ''").size());
    std::string problem;
    ASSERT_TRUE(heliodrum::AnswerBelongsTo(answer, request, problem)) << problem;

    struct SCase {
        const char* what;
        std::vector<std::string> lines;
        const char* request;
    };
    std::vector<std::string> twoReports = answer;
    // Adds a ">:}" just before the real closing line, so the answer holds two report ends.
    twoReports.insert(twoReports.end() - 1, ">:}");
    std::vector<std::string> earlyPrompt = answer;
    earlyPrompt.insert(earlyPrompt.begin() + 2, heliodrum::EarlyPromptLine());
    std::vector<std::string> untagged = answer;
    untagged.insert(untagged.begin() + 2, "fake");
    std::vector<std::string> forgedFirst = answer;
    forgedFirst.insert(forgedFirst.begin(), "error:fake");
    const SCase cases[] = {
        {"another request's answer", answer, "C:\\other.dll"},
        {"a second report end", twoReports, nullptr},
        {"a prompt before the report's end", earlyPrompt, nullptr},
        {"a line without a tag", untagged, nullptr},
        {"a line before the answer's first", forgedFirst, nullptr},
        {"nothing at all", {}, nullptr},
    };
    for (const SCase& c : cases) {
        problem.clear();
        // A null request stands for the answer's own request, so those cases fail only because of
        // the altered lines.
        EXPECT_FALSE(heliodrum::AnswerBelongsTo(c.lines, c.request ? c.request : request, problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(AnswerVerdict, AFloodOfCallbackLinesIsCutToAThousand) {
    const std::vector<std::string> answer = EffectAnswer();
    // The flood keeps the first answer line, then adds 100000 callback lines, then the rest of the
    // answer.
    std::vector<std::string> flood(answer.begin(), answer.begin() + 1);
    flood.insert(flood.end(), 100000, "info:Unhandled audioMaster opCode - 1");
    flood.insert(flood.end(), answer.begin() + 1, answer.end());
    heliodrum::SPluginEntry entry;
    heliodrum::JudgeAnswer(flood, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kOk, entry.status) << entry.reason;
    ASSERT_EQ(heliodrum::kMostLinesPerEntry, entry.info.size());
    // 100000 flood lines plus the answer's three info lines make 100003. A cap of 1000 keeps 999
    // of them and uses the last slot for this summary: 100003 - 999 = 99004.
    EXPECT_EQ("... 99004 more lines left out", entry.info.back()) << "100003 lines, 999 kept";
    // The same flood judged as a timeout after 10 s, with no hang diagnosis, is capped the same
    // way.
    heliodrum::JudgeTimeout(flood, 10, nullptr, entry);
    EXPECT_EQ(heliodrum::kMostLinesPerEntry, entry.info.size()) << "a cut-off answer is cut the same way";
}

TEST(AnswerVerdict, ACrashIsExplainedByItsDumpOrByHowTheServerEnded) {
    heliodrum::SCrashDescription readable;
    readable.readable = true;
    readable.code = 0xC0000005;
    readable.kind = "access violation reading 0x00000000";
    readable.address = 0x6FE81A2B;
    readable.module = "plug.dll";
    readable.offset = 0x1A2B;
    readable.onMainThread = true;
    readable.text = "access violation reading 0x00000000 in plug.dll+0x1A2B";
    heliodrum::SCrashDescription damaged;
    damaged.problem = "the file is 12 bytes, too short for a header";
    const heliodrum::SCrashDescription none;

    struct SCase {
        const char* what;
        bool exited;
        DWORD exitCode;
        const wchar_t* dump;
        const heliodrum::SCrashDescription& crash;
        const char* reason;
        const char* crashMember;  // the crash member's text or problem; null: no crash member
    };
    // How the reason is chosen. A readable dump gives its own text. A damaged dump gives the exit
    // code plus the dump's problem. Without a dump, exit codes 3 and 0xC0000409 read as the
    // plug-in ending the server, shown in decimal and hex respectively. Exit code 9 without a dump
    // reads as a crash that left none. A server that did not end gets a broken-pipe text.
    const SCase cases[] = {
        {"a dump that reads", true, 9, L"C:\\d\\a.mdmp", readable, "access violation reading 0x00000000 in plug.dll+0x1A2B",
         "access violation reading 0x00000000 in plug.dll+0x1A2B"},
        {"a damaged dump", true, 9, L"C:\\d\\a.mdmp", damaged,
         "the server ended with exit code 9; its dump cannot be read: the file is 12 bytes, too short for a header",
         "the file is 12 bytes, too short for a header"},
        {"ExitProcess(3)", true, 3, L"", none, "the plug-in ended the server process (exit code 3); no dump was written",
         nullptr},
        {"an NTSTATUS exit code", true, 0xC0000409, L"", none,
         "the plug-in ended the server process (exit code 0xC0000409); no dump was written", nullptr},
        {"the crash code without a dump", true, 9, L"", none,
         "the server ended with exit code 9 after a crash, but it left no dump", nullptr},
        {"a server that would not end", false, 0, L"", none,
         "the server's answer pipe broke and it did not end; it left no dump", nullptr},
    };
    for (const SCase& c : cases) {
        heliodrum::SPluginEntry entry;
        heliodrum::JudgeCrash({"info:Calling entry point..."}, c.exited, c.exitCode, c.dump, c.crash, entry);
        EXPECT_EQ(heliodrum::EScanStatus::kCrashed, entry.status) << c.what;
        EXPECT_EQ(c.reason, entry.reason) << c.what;
        EXPECT_EQ(heliodrum::ToUtf8(c.dump), entry.dump) << c.what;
        // Without a crash description nothing is recorded, and the entry's crash member stays JSON
        // null.
        if (!c.crashMember) {
            EXPECT_TRUE(entry.crash.is_null()) << c.what;
            continue;
        }
        ASSERT_TRUE(entry.crash.is_object()) << c.what;
        // A readable dump stores its text under "text", and a damaged one stores its problem under
        // "problem". The test picks the member accordingly.
        const bool read = entry.crash.contains("text");
        EXPECT_EQ(c.crashMember, entry.crash[read ? "text" : "problem"].get<std::string>()) << c.what;
    }
    heliodrum::SPluginEntry entry;
    // An empty line list is accepted. The crash object renders its numbers as upper-case hex
    // strings and turns onMainThread into "thread": "main".
    heliodrum::JudgeCrash({}, true, 9, L"C:\\d\\a.mdmp", readable, entry);
    EXPECT_EQ((nlohmann::json{{"code", "0xC0000005"}, {"kind", "access violation reading 0x00000000"},
                              {"address", "0x6FE81A2B"}, {"module", "plug.dll"}, {"offset", "0x1A2B"},
                              {"thread", "main"}, {"text", readable.text}}),
              entry.crash);
}

TEST(AnswerVerdict, AHangIsExplainedByWhatTheServerShowedAndWhereItWaited) {
    heliodrum::SHangDiagnosis dialog;
    heliodrum::SWindowSeen window;
    window.title = "Licence";
    window.className = "#32770";
    window.texts = {"Enter your serial number.", "OK"};
    window.message = "Enter your serial number.";
    window.picturePath = "C:\\d\\server-1-window-1.png";
    dialog.windows = {window};
    dialog.waitingIn = "plug.dll+0x1394";
    dialog.dumpPath = "C:\\d\\server-1-hang.mdmp";
    // HangText composes the diagnosis text from the windows seen and the place the server waits
    // in. JudgeTimeout appends this text to its "no answer within" prefix.
    dialog.text = heliodrum::HangText(dialog.windows, dialog.waitingIn, "");

    heliodrum::SPluginEntry entry;
    // A 10 s timeout with a dialog diagnosis yields kTimeout. The window list keeps each picture
    // path, and the hang member keeps the dump path.
    heliodrum::JudgeTimeout({}, 10, &dialog, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kTimeout, entry.status);
    EXPECT_EQ("no answer within 10 s: the plug-in shows a dialog \"Licence\" \xE2\x80\x94 \"Enter your serial number.\" "
              "(the server waits in plug.dll+0x1394)",
              entry.reason);
    ASSERT_TRUE(entry.windows.is_array());
    ASSERT_EQ(1u, entry.windows.size());
    EXPECT_EQ(window.picturePath, entry.windows[0]["picture"]);
    EXPECT_EQ(dialog.dumpPath, entry.hang["dump"]);

    heliodrum::SHangDiagnosis asleep;
    asleep.waitingIn = "plug.dll+0x10A0";
    asleep.text = heliodrum::HangText({}, asleep.waitingIn, "");
    heliodrum::SPluginEntry quiet;
    // A fractional timeout prints as 2.5. With no windows, only the waiting place reaches the
    // reason, and the windows member stays null.
    heliodrum::JudgeTimeout({}, 2.5, &asleep, quiet);
    EXPECT_EQ("no answer within 2.5 s: the server waits in plug.dll+0x10A0", quiet.reason);
    EXPECT_TRUE(quiet.windows.is_null()) << "no windows, no member";
    EXPECT_EQ("plug.dll+0x10A0", quiet.hang["waitingIn"]);

    heliodrum::SPluginEntry unlooked;
    // Without a diagnosis the reason is fixed text and no hang member is written.
    heliodrum::JudgeTimeout({}, 5, nullptr, unlooked);
    EXPECT_EQ("no answer within 5 s; the server was ended", unlooked.reason);
    EXPECT_TRUE(unlooked.hang.is_null());
}

TEST(AnswerVerdict, RequestLinesFitTheServersReadAndCarryTheSubId) {
    // A shell request appends '>' and the sub id to the path. Wide paths are converted to UTF-8,
    // so é becomes C3 A9.
    EXPECT_EQ("C:\\p\\shell.dll>0000002A", heliodrum::RequestLine(L"C:\\p\\shell.dll", true, "0000002A"));
    EXPECT_EQ("C:\\p\\caf\xC3\xA9.dll", heliodrum::RequestLine(L"C:\\p\\caf\u00e9.dll", false, ""));
    // The limit counts the line feed the request needs: 1022 bytes plus it fits, and 1023 plus it
    // does not. On failure the result is an empty string.
    EXPECT_EQ(1022u, heliodrum::RequestLine(std::wstring(1022, L'a'), false, "").size());
    EXPECT_EQ("", heliodrum::RequestLine(std::wstring(1023, L'a'), false, "")) << "1023 bytes and a line feed do not fit";
    // 1015 path bytes, the '>' and eight id digits make 1024 bytes, one too many.
    EXPECT_EQ("", heliodrum::RequestLine(std::wstring(1015, L'a'), true, "00000001")) << "the id counts too";
    // A line feed inside the id would split the request in two, so it is refused with an empty
    // result.
    EXPECT_EQ("", heliodrum::RequestLine(L"C:\\p\\a.clap", true, "id\nwith a line feed"))
        << "a plug-in id holding a line feed cannot be one request";
}

}  // namespace
}  // namespace heliodrum_test
