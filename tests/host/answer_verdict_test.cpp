// What becomes of a request in the list: the status and reason an answer, a
// timeout or a crash gives an entry, and which lines an answer may hold.
#include <gtest/gtest.h>

#include "host/answers/answer_lines.h"
#include "host/servers/answer_verdict.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/host/browse_answer_sample.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum_test {
namespace {

TEST(AnswerVerdict, StatusFollowsTheAnswer) {
    heliodrum::SPluginEntry entry;
    // One entry is judged three times over, so each judgment must set status, reason and hasReport
    // afresh rather than keep the earlier values.
    heliodrum::JudgeAnswer(EffectAnswer(), entry);
    EXPECT_EQ(heliodrum::EScanStatus::kOk, entry.status);
    EXPECT_TRUE(entry.hasReport);
    EXPECT_EQ(3u, entry.info.size());

    std::vector<std::string> failed = EffectAnswer();
    // The sample answer's error member is overwritten and a matching error line added among the
    // progress. The reason then gains the words the host gives loader code 193.
    failed[10] = ">:  \"error\":     \"Failed to load library, err=193\",";
    failed.insert(failed.begin() + 4, "error:Failed to load library, err=193");
    heliodrum::JudgeAnswer(failed, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kFailed, entry.status);
    EXPECT_EQ("Failed to load library, err=193 (it is no valid module, or one for another architecture)", entry.reason);

    std::vector<std::string> broken = EffectAnswer();
    // Element 12 is overwritten with a numOutputs line that spoils the report. The status becomes
    // kError, the reason names the member, and hasReport is cleared.
    broken[12] = ">:  \"numOutputs\": 2,";
    heliodrum::JudgeAnswer(broken, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kError, entry.status);
    EXPECT_NE(std::string::npos, entry.reason.find("numOutputs")) << entry.reason;
    EXPECT_FALSE(entry.hasReport);
}

TEST(AnswerLines, AnAnswerBelongsToItsRequestOnly) {
    const std::vector<std::string> answer = EffectAnswer();
    // The request is cut from the first line: substr starts after the 23-character prefix and
    // takes size − 24 characters, which leaves out the closing quote.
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
    // end() - 1 puts the extra report end just before the answer's last line.
    twoReports.insert(twoReports.end() - 1, ">:}");
    std::vector<std::string> earlyPrompt = answer;
    // The prompt line goes in at index 2, well before the report's end.
    earlyPrompt.insert(earlyPrompt.begin() + 2, pipe_protocol::kPromptLine);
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
    // Each case must be refused and must say why. problem is cleared first, so a reason left over
    // from an earlier case cannot make the check pass.
    for (const SCase& c : cases) {
        problem.clear();
        EXPECT_FALSE(heliodrum::AnswerBelongsTo(c.lines, c.request ? c.request : request, problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(AnswerVerdict, AFloodOfCallbackLinesIsCutToAThousand) {
    const std::vector<std::string> answer = EffectAnswer();
    // The flood goes after the first line, so the answer still opens with its request and ends
    // with its report.
    std::vector<std::string> flood(answer.begin(), answer.begin() + 1);
    flood.insert(flood.end(), 100000, "info:Unhandled audioMaster opCode - 1");
    flood.insert(flood.end(), answer.begin() + 1, answer.end());
    heliodrum::SPluginEntry entry;
    heliodrum::JudgeAnswer(flood, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kOk, entry.status) << entry.reason;
    ASSERT_EQ(heliodrum::kMostLinesPerEntry, entry.info.size());
    // The flood's 100000 lines plus the sample's 3 info lines make 100003. 999 are kept and the
    // last kept line counts the rest: 100003 − 999 = 99004.
    EXPECT_EQ("... 99004 more lines left out", entry.info.back()) << "100003 lines, 999 kept";
    // The timeout is judged with no hang diagnosis, and it caps the info lines to the same count.
    heliodrum::JudgeTimeout(flood, 10, nullptr, entry);
    EXPECT_EQ(heliodrum::kMostLinesPerEntry, entry.info.size()) << "a cut-off answer is cut the same way";
}

// The codes a loader fails a module with, in words a person acts on; what is
// no load failure, or a code without words, stays as the server wrote it.
TEST(AnswerVerdict, TheLoadersCodesAreSaidInWords) {
    // Only a reason that begins "Failed to load library, err=" with a code the host knows gets
    // words. err=31 has none, an empty code stays as written, and a known code after any other
    // prefix is left alone.
    const struct {
        const char* reason;
        const char* inWords;
    } cases[] = {
        {"Failed to load library, err=126", "Failed to load library, err=126 (a DLL it depends on is missing)"},
        {"Failed to load library, err=998",
         "Failed to load library, err=998 (its start-up code (DllMain) faulted and the loader caught the fault)"},
        {"Failed to load library, err=1114",
         "Failed to load library, err=1114 (its start-up code (DllMain), or that of a DLL it depends on, returned "
         "FALSE)"},
        {"Failed to load library, err=14001",
         "Failed to load library, err=14001 (its side-by-side configuration is wrong: a runtime its manifest names is "
         "not installed)"},
        {"Failed to load library, err=4551",
         "Failed to load library, err=4551 (an application control policy blocks it)"},
        {"Failed to load library, err=31", "Failed to load library, err=31"},
        {"Failed to load library, err=", "Failed to load library, err="},
        {"the plug-in refused: err=126", "the plug-in refused: err=126"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.inWords, heliodrum::LoadFailureInWords(c.reason)) << c.reason;
}

TEST(AnswerVerdict, ACrashIsExplainedByItsDumpOrByHowTheServerEnded) {
    // A dump description that reads, with every member set.
    heliodrum::SCrashDescription readable;
    readable.readable = true;
    readable.code = 0xC0000005;
    readable.kind = "access violation reading 0x00000000";
    readable.address = 0x6FE81A2B;
    readable.module = "plug.dll";
    readable.offset = 0x1A2B;
    readable.onMainThread = true;
    readable.text = "access violation reading 0x00000000 in plug.dll+0x1A2B";
    // A damaged dump carries only its problem.
    heliodrum::SCrashDescription damaged;
    damaged.problem = "the file is 12 bytes, too short for a header";
    // A default description stands for no dump at all.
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
    // A readable dump's text alone is the reason, and a damaged dump's problem is added to the
    // exit code. With no dump, codes 3, 0xC0000409 and 0xC0000135 are laid on the plug-in, with
    // words where the host has them. Code 9 says a crash left no dump, and a process that did not
    // end says the pipe broke.
    const SCase cases[] = {
        {"a dump that reads", true, 9, L"C:\\d\\a.mdmp", readable, "access violation reading 0x00000000 in plug.dll+0x1A2B",
         "access violation reading 0x00000000 in plug.dll+0x1A2B"},
        {"a damaged dump", true, 9, L"C:\\d\\a.mdmp", damaged,
         "the server ended with exit code 9; its dump cannot be read: the file is 12 bytes, too short for a header",
         "the file is 12 bytes, too short for a header"},
        {"ExitProcess(3)", true, 3, L"", none,
         "the plug-in ended the server process (exit code 3: the plug-in's own, as ExitProcess(3) gives it); no dump "
         "was written",
         nullptr},
        {"a fast fail", true, 0xC0000409, L"", none,
         "the plug-in ended the server process (exit code 0xC0000409: a fast fail or failed security check: the "
         "plug-in ended the process at once, before any handler could write a dump); no dump was written",
         nullptr},
        {"an NTSTATUS exit code without words", true, 0xC0000135, L"", none,
         "the plug-in ended the server process (exit code 0xC0000135); no dump was written", nullptr},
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
        // With no dump the entry has no crash member. With one, the member holds text if the dump
        // read and problem if it did not.
        if (!c.crashMember) {
            EXPECT_TRUE(entry.crash.is_null()) << c.what;
            continue;
        }
        ASSERT_TRUE(entry.crash.is_object()) << c.what;
        const bool read = entry.crash.contains("text");
        EXPECT_EQ(c.crashMember, entry.crash[read ? "text" : "problem"].get<std::string>()) << c.what;
    }
    // a known code in words; a small number is the plug-in's own, a larger
    // unknown one has no words
    const struct {
        DWORD code;
        const char* words;
    } codes[] = {
        {0xC0000374, "heap corruption"},
        {0, "the plug-in's own, as ExitProcess(0) gives it"},
        {0xFFFF, "the plug-in's own, as ExitProcess(65535) gives it"},
        {0x10000, ""},
        {0xC0000135, ""},
    };
    // Codes up to 0xFFFF are the plug-in's own and shown in decimal, so 0xFFFF gives 65535.
    // 0x10000 is past that and 0xC0000135 has no words, so both give an empty string.
    for (const auto& known : codes) EXPECT_EQ(known.words, heliodrum::ExitCodeInWords(known.code)) << known.code;

    // the fault the server saw in the module's start-up code speaks for a
    // dump that is missing; a dump that reads says it better
    const std::vector<std::string> startup = {"info:Loading library...",
                                              "warn:Its start-up code (DllMain) faulted: access violation at "
                                              "startup_faults.dll+0x1A62"};
    heliodrum::SPluginEntry undumped;
    heliodrum::JudgeCrash(startup, true, 9, L"", none, undumped);
    // When there is no dump, the start-up fault from the warn line, its first letter lower-cased,
    // leads the reason. A readable dump's text replaces it entirely.
    EXPECT_EQ("its start-up code (DllMain) faulted: access violation at startup_faults.dll+0x1A62; the server ended "
              "with exit code 9 after a crash, but it left no dump",
              undumped.reason);
    heliodrum::SPluginEntry dumped;
    heliodrum::JudgeCrash(startup, true, 9, L"C:\\d\\a.mdmp", readable, dumped);
    EXPECT_EQ(readable.text, dumped.reason);

    heliodrum::SPluginEntry entry;
    heliodrum::JudgeCrash({}, true, 9, L"C:\\d\\a.mdmp", readable, entry);
    // The crash member turns numbers into hexadecimal text, for example code 0xC0000005 and offset
    // 0x1A2B, and onMainThread true into thread "main".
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
    // HangText builds the diagnosis from the windows seen and where the server waits. JudgeTimeout
    // puts "no answer within N s" in front of it.
    dialog.text = heliodrum::HangText(dialog.windows, dialog.waitingIn, "");

    heliodrum::SPluginEntry entry;
    heliodrum::JudgeTimeout({}, 10, &dialog, entry);
    EXPECT_EQ(heliodrum::EScanStatus::kTimeout, entry.status);
    EXPECT_EQ("no answer within 10 s: the plug-in shows a dialog \"Licence\" \xE2\x80\x94 \"Enter your serial number.\" "
              "(the server waits in plug.dll+0x1394)",
              entry.reason);
    ASSERT_TRUE(entry.windows.is_array());
    ASSERT_EQ(1u, entry.windows.size());
    // Each window keeps its picture path in the entry, and the hang member keeps the dump path.
    EXPECT_EQ(window.picturePath, entry.windows[0]["picture"]);
    EXPECT_EQ(dialog.dumpPath, entry.hang["dump"]);

    heliodrum::SHangDiagnosis asleep;
    asleep.waitingIn = "plug.dll+0x10A0";
    asleep.text = heliodrum::HangText({}, asleep.waitingIn, "");
    heliodrum::SPluginEntry quiet;
    // A fractional timeout prints as 2.5, while whole ones print as 10 or 5 with no decimal point.
    heliodrum::JudgeTimeout({}, 2.5, &asleep, quiet);
    EXPECT_EQ("no answer within 2.5 s: the server waits in plug.dll+0x10A0", quiet.reason);
    // With no windows the windows member stays null, but hang still records waitingIn.
    EXPECT_TRUE(quiet.windows.is_null()) << "no windows, no member";
    EXPECT_EQ("plug.dll+0x10A0", quiet.hang["waitingIn"]);

    heliodrum::SPluginEntry unlooked;
    heliodrum::JudgeTimeout({}, 5, nullptr, unlooked);
    // With no diagnosis the reason says only that the server was ended, and hang stays null.
    EXPECT_EQ("no answer within 5 s; the server was ended", unlooked.reason);
    EXPECT_TRUE(unlooked.hang.is_null());

    // a module that never came back from its load hung in its start-up code
    const struct {
        std::vector<std::string> lines;
        const heliodrum::SHangDiagnosis* hang;
        const char* reason;
    } loading[] = {
        {{"info:Scanning plugin: 'Z:\\hangs.dll'", "info:Loading library..."}, &asleep,
         "no answer within 10 s: the module hung in its start-up code (DllMain) as it was loaded; the server waits in "
         "plug.dll+0x10A0"},
        {{"info:Scanning plugin: 'Z:\\hangs.dll'", "info:Loading library..."}, nullptr,
         "no answer within 10 s: the module hung in its start-up code (DllMain) as it was loaded; the server was "
         "ended"},
        {{"info:Loading library...", "info:Calling entry point..."}, &asleep,
         "no answer within 10 s: the server waits in plug.dll+0x10A0"},
        // its own thread's text after the load line: it loaded, and then hung
        {{"info:Loading library...", "warn:Started a program: updater.exe"}, &asleep,
         "no answer within 10 s: the server waits in plug.dll+0x10A0"},
    };
    // Only a last line of "Loading library..." counts as hanging in start-up code. Any later line,
    // even the plug-in's own warning, means the load had returned.
    for (const auto& c : loading) {
        heliodrum::SPluginEntry hung;
        heliodrum::JudgeTimeout(c.lines, 10, c.hang, hung);
        EXPECT_EQ(heliodrum::EScanStatus::kTimeout, hung.status);
        EXPECT_EQ(c.reason, hung.reason) << c.lines.back();
    }
}

TEST(AnswerVerdict, RequestLinesFitTheServersReadAndCarryTheSubId) {
    EXPECT_EQ("C:\\p\\shell.dll>0000002A", heliodrum::RequestLine(L"C:\\p\\shell.dll", true, "0000002A"));
    // é becomes two UTF-8 bytes, so the limit counts bytes of the encoded line.
    EXPECT_EQ("C:\\p\\caf\xC3\xA9.dll", heliodrum::RequestLine(L"C:\\p\\caf\u00e9.dll", false, ""));
    // The line and its line feed must fit within 1023 bytes: 1022 characters fit and 1023 do not.
    EXPECT_EQ(1022u, heliodrum::RequestLine(std::wstring(1022, L'a'), false, "").size());
    EXPECT_EQ("", heliodrum::RequestLine(std::wstring(1023, L'a'), false, "")) << "1023 bytes and a line feed do not fit";
    // 1015 characters plus '>' plus the 8-digit id make 1024, too long, so the result is empty.
    EXPECT_EQ("", heliodrum::RequestLine(std::wstring(1015, L'a'), true, "00000001")) << "the id counts too";
    // An id holding a line feed also gives an empty line.
    EXPECT_EQ("", heliodrum::RequestLine(L"C:\\p\\a.clap", true, "id\nwith a line feed"))
        << "a plug-in id holding a line feed cannot be one request";
}

// A VST 2 scan asks for the plug-in's programs; its answer names the request
// as sent, prefix and all. A check asks for no programs: its request is the
// plain one after the check's prefix.
TEST(AnswerVerdict, Vst2ScansAskForTheirProgramsAndTheirAnswersNameTheRequestAsSent) {
    using heliodrum::EModuleFormat;
    using heliodrum::ScanRequestLine;
    // Only VST 2 scans carry the presets| prefix; VST3 and CLAP requests are the plain path.
    EXPECT_EQ("presets|C:\\p\\fx.dll", ScanRequestLine(L"C:\\p\\fx.dll", EModuleFormat::kVst2, false, ""));
    EXPECT_EQ("presets|C:\\p\\shell.dll>0000002A",
              ScanRequestLine(L"C:\\p\\shell.dll", EModuleFormat::kVst2, true, "0000002A"));
    EXPECT_EQ("C:\\p\\a.vst3", ScanRequestLine(L"C:\\p\\a.vst3", EModuleFormat::kVst3, false, ""));
    EXPECT_EQ("C:\\p\\a.clap>id", ScanRequestLine(L"C:\\p\\a.clap", EModuleFormat::kClap, true, "id"));
    // The 8-byte "presets|" counts toward the limit: 1014 + 8 = 1022 fits, and 1015 + 8 does not.
    EXPECT_EQ(1022u, ScanRequestLine(std::wstring(1014, L'a'), EModuleFormat::kVst2, false, "").size());
    EXPECT_EQ("", ScanRequestLine(std::wstring(1015, L'a'), EModuleFormat::kVst2, false, "")) << "the prefix counts";
    EXPECT_EQ("check|C:\\p\\fx.dll", heliodrum::CheckRequestLine(L"C:\\p\\fx.dll", false, ""));

    const std::vector<std::string> answer = PresetsEffectAnswer(SBlock());
    std::string problem;
    // The answer names the request with its prefix, so the plain path does not match it.
    EXPECT_TRUE(heliodrum::AnswerBelongsTo(answer, "presets|C:\\plugins\\fx.dll", problem)) << problem;
    EXPECT_FALSE(heliodrum::AnswerBelongsTo(answer, "C:\\plugins\\fx.dll", problem));
}

}  // namespace
}  // namespace heliodrum_test
