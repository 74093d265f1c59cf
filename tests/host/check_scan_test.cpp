// Checks at scan time against real servers of this build's architecture: the
// plug-ins that are checked (one plug-in each, whatever the format) right
// after their scans on the same server, a check that crashes or hangs its
// server without touching the entry's scan, and the checks a list keeps with
// an unchanged module.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/list/plugin_list.h"
#include "host/scanner/scan_command.h"
#include "tests/host/scan_folder.h"
#include "tests/support/png_picture.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::ECheckStatus;
using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;
using Json = nlohmann::json;

// Plenty for a check of a test plug-in, also emulated.
const double kCheckTimeoutSeconds = 60;
// The same where a check hangs, which takes this long: still plenty for one
// that plays well.
const double kHangingCheckTimeoutSeconds = 15;

// A scan with its events, by type.
struct SEventsSeen {
    std::vector<Json> all;
    std::vector<Json> Of(const char* type) const {
        std::vector<Json> found;
        for (const Json& event : all)
            if (event.value("type", "") == type) found.push_back(event);
        return found;
    }
};

heliodrum::SScanRun Scan(const heliodrum::SScanOptions& options, SEventsSeen& seen) {
    heliodrum::SScanHooks hooks;
    hooks.event = [&seen](const Json& event) { seen.all.push_back(event); };
    return heliodrum::RunScan(options, hooks);
}

// "file" or "file>subId" of an event that names a plug-in.
std::string NameOf(const Json& event) {
    const std::string path = event.value("path", "");
    const std::string file = path.substr(path.find_last_of('\\') + 1);
    return event["subId"].is_string() ? file + ">" + event["subId"].get<std::string>() : file;
}

// A plug-in that plays well passes.
void ExpectPassed(const SPluginEntry& entry, const std::string& name) {
    ASSERT_TRUE(entry.check.has_value()) << name;
    const heliodrum::SPluginCheck& check = *entry.check;
    EXPECT_EQ(ECheckStatus::kPassed, check.status) << name << ": " << heliodrum::CheckToJson(check).dump();
}

// Each plug-in that scanned ok is checked, on the server that just scanned
// it, before its entry is finished; modules of several plug-ins are not, nor
// is anything whose scan failed.
TEST(CheckScan, EachPlugInThatScansOkIsCheckedRightAfterItsScanOnTheSameServer) {
    CScanFolder folder;
    folder.Copy("check_well_behaved", L"check_well_behaved.dll");
    folder.Copy("bad_magic", L"bad_magic.dll");
    folder.Add(L"check_synth.clap");
    folder.Add(L"vst3_checked_gate.vst3");
    heliodrum::SScanOptions options = folder.Options(1);
    options.check = true;
    options.checkTimeoutSeconds = kCheckTimeoutSeconds;
    SEventsSeen seen;
    const heliodrum::SScanRun run = Scan(options, seen);
    ASSERT_EQ(0, run.exitCode);

    const auto named = ByName(run.list);
    const std::vector<std::string> checked = {"check_well_behaved.dll",
                                              "check_synth.clap>com.heliodrum.test.check-synth",
                                              "check_synth.clap>com.heliodrum.test.check-midi-synth",
                                              "check_synth.clap>com.heliodrum.test.check-stateless",
                                              "vst3_checked_gate.vst3>484443484B4761746500000000000100"};
    EXPECT_EQ(checked.size() + 3, named.size()) << "and the CLAP and VST3 modules and bad_magic";
    for (const auto& entry : named) {
        const bool expected = std::find(checked.begin(), checked.end(), entry.first) != checked.end();
        EXPECT_EQ(expected, entry.second.check.has_value()) << entry.first;
        if (expected) {
            EXPECT_EQ(EScanStatus::kOk, entry.second.status) << entry.first;
            ExpectPassed(entry.second, entry.first);
        }
    }
    EXPECT_EQ(EScanStatus::kFailed, named.at("bad_magic.dll").status) << "scanned, refused, and not checked";
    const heliodrum::SPluginCheck& facts = *named.at("check_well_behaved.dll").check;
    EXPECT_EQ((std::vector<int64_t>{48000, 96000, 44100}), facts.sampleRates);
    EXPECT_EQ(64, facts.latency);
    EXPECT_EQ(3, facts.parameters);
    EXPECT_TRUE(facts.stateCompared && facts.stateRoundTrip);
    EXPECT_FALSE(facts.silent);
    EXPECT_GT(facts.seconds, 0);

    // each check right after its plug-in's request, on that request's server,
    // and finished before its entry
    std::map<std::string, DWORD> askedOn;
    std::map<std::string, int> step;  // 1 request, 2 check started, 3 check finished, 4 entry finished
    for (const Json& event : seen.all) {
        const std::string type = event.value("type", "");
        if (type == "request-started") {
            askedOn[NameOf(event)] = event.value("serverProcessId", 0u);
            step[NameOf(event)] = 1;
        } else if (type == "check-started") {
            EXPECT_EQ(askedOn[NameOf(event)], event.value("serverProcessId", 0u)) << NameOf(event);
            EXPECT_EQ(1, step[NameOf(event)]) << NameOf(event);
            step[NameOf(event)] = 2;
        } else if (type == "check-finished") {
            EXPECT_EQ(2, step[NameOf(event)]) << NameOf(event);
            EXPECT_EQ(event["check"], heliodrum::CheckToJson(*named.at(NameOf(event)).check)) << NameOf(event);
            step[NameOf(event)] = 3;
        } else if (type == "entry-finished") {
            const std::string name = NameOf(event["entry"]);
            const bool isChecked = std::find(checked.begin(), checked.end(), name) != checked.end();
            EXPECT_EQ(isChecked ? 3 : 1, step[name]) << name;
            step[name] = 4;
        }
    }
    EXPECT_EQ(checked.size(), seen.Of("check-started").size());
    EXPECT_EQ(checked.size(), seen.Of("check-finished").size());
    const Json end = seen.Of("scan-ended").at(0);
    size_t counted = 0;
    for (const auto& status : end["byCheckStatus"].items()) counted += status.value().get<size_t>();
    EXPECT_EQ(checked.size(), counted) << end.dump();
}

// A check that crashes or hangs its server is put into words with where it
// was (the place its dump names, the stage it had reached), its dump or what
// the hung server showed; the entry keeps its clean scan, and the module
// after it is scanned and checked on a fresh server.
TEST(CheckScan, ACheckThatCrashesOrHangsItsServerLeavesTheScanAsItWas) {
    CScanFolder folder;
    folder.Copy("check_crashes_in_restart", L"a_crashes_in_restart.dll");
    folder.Copy("check_hangs_in_process", L"b_hangs_in_process.dll");
    folder.Copy("check_well_behaved", L"c_well_behaved.dll");
    heliodrum::SScanOptions options = folder.Options(1);
    options.check = true;
    options.checkTimeoutSeconds = kHangingCheckTimeoutSeconds;
    SEventsSeen seen;
    const heliodrum::SScanRun run = Scan(options, seen);
    ASSERT_EQ(0, run.exitCode);
    const auto named = ByName(run.list);
    ASSERT_EQ(3u, named.size());

    const SPluginEntry& crashes = named.at("a_crashes_in_restart.dll");
    EXPECT_EQ(EScanStatus::kOk, crashes.status) << crashes.reason;
    ASSERT_TRUE(crashes.check.has_value());
    const heliodrum::SPluginCheck& crashed = *crashes.check;
    EXPECT_EQ(ECheckStatus::kCrashed, crashed.status);
    EXPECT_EQ("restart", crashed.stage);
    ASSERT_EQ(1u, crashed.problems.size());
    const std::string place = crashed.crash.value("place", "");
    EXPECT_EQ(0u, place.find("restart")) << "the dump's place, which the scan's crash has not: " << place;
    EXPECT_EQ(0u, crashed.problems[0].find("crashed in " + place + ": ")) << crashed.problems[0];
    EXPECT_NE(std::string::npos, crashed.problems[0].find(" in a_crashes_in_restart.dll+0x")) << crashed.problems[0];
    ASSERT_FALSE(crashed.dump.empty());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(heliodrum::FromUtf8(crashed.dump).c_str()));
    EXPECT_TRUE(crashes.dump.empty() && crashes.crash.is_null()) << "the scan did not crash";
    EXPECT_EQ((std::vector<int64_t>{}), crashed.sampleRates) << "facts the check never reported";

    const SPluginEntry& hangs = named.at("b_hangs_in_process.dll");
    EXPECT_EQ(EScanStatus::kOk, hangs.status) << hangs.reason;
    ASSERT_TRUE(hangs.check.has_value());
    EXPECT_EQ(ECheckStatus::kTimeout, hangs.check->status);
    EXPECT_EQ("process", hangs.check->stage);
    ASSERT_EQ(1u, hangs.check->problems.size());
    EXPECT_EQ(0u, hangs.check->problems[0].find("timed out in process after 15 s: ")) << hangs.check->problems[0];
    EXPECT_TRUE(hangs.check->hang.is_object());
    EXPECT_GE(hangs.check->seconds, kHangingCheckTimeoutSeconds - 0.1);
    EXPECT_TRUE(hangs.hang.is_null()) << "the scan did not hang";

    ExpectPassed(named.at("c_well_behaved.dll"), "c_well_behaved.dll");

    std::vector<std::string> retired;
    for (const Json& event : seen.Of("server-retired")) retired.push_back(event.value("why", ""));
    EXPECT_EQ((std::vector<std::string>{"crashed", "hung", "finished"}), retired);
}

// A check is kept with the module's size and time: an unchanged module keeps
// it, scanned again or not, until checks are asked for again; a module that
// has none when checks are asked for is checked without a new scan (a shell
// listed once on the server, by its own path, before its sub-plug-ins'
// checks).
TEST(CheckScan, AnUnchangedModuleKeepsItsChecksAndIsCheckedOnlyWhenOwedThem) {
    CScanFolder folder;
    folder.Copy("plain_effect", L"plain_effect.dll");
    folder.Copy("shell", L"shell.dll");
    heliodrum::SScanOptions options = folder.Options(1);
    options.checkTimeoutSeconds = kCheckTimeoutSeconds;
    const std::vector<std::string> checkable = {"plain_effect.dll", "shell.dll>00000011", "shell.dll>00000022",
                                                "shell.dll>0000002A"};
    const struct {
        const char* what;
        bool check, recheck, rescan;
        size_t requests, checks;  // events seen
        bool checked;             // the plug-ins have checks afterwards
    } steps[] = {
        {"a plain scan", false, false, false, 5, 0, false},
        {"--check: owed, checked without a scan but the shell's listing", true, false, false, 1, 4, true},
        {"--check again: kept", true, false, false, 0, 0, true},
        {"--rescan: scanned, the checks kept", false, false, true, 5, 0, true},
        {"--recheck: checked again, not scanned", true, true, false, 1, 4, true},
    };
    std::map<std::string, SPluginEntry> last;
    for (const auto& step : steps) {
        options.check = step.check;
        options.recheck = step.recheck;
        options.rescan = step.rescan;
        SEventsSeen seen;
        const heliodrum::SScanRun run = Scan(options, seen);
        ASSERT_EQ(0, run.exitCode) << step.what;
        const auto named = ByName(run.list);
        ASSERT_EQ(5u, named.size()) << step.what;
        EXPECT_EQ(step.requests, seen.Of("request-started").size()) << step.what;
        EXPECT_EQ(step.checks, seen.Of("check-finished").size()) << step.what;
        for (const std::string& name : checkable) {
            const SPluginEntry& entry = named.at(name);
            EXPECT_EQ(EScanStatus::kOk, entry.status) << step.what << ": " << name;
            EXPECT_EQ(step.checked, entry.check.has_value()) << step.what << ": " << name;
            if (step.checked) ExpectPassed(entry, std::string(step.what) + ": " + name);
            if (last.empty()) continue;
            const SPluginEntry& before = last.at(name);
            if (step.requests <= 1) {
                EXPECT_EQ(before.seconds, entry.seconds) << step.what << ": " << name << ": its scan is the one before";
            }
            if (step.checked && !step.checks && before.check) {
                EXPECT_EQ(heliodrum::CheckToJson(*before.check), heliodrum::CheckToJson(*entry.check))
                    << step.what << ": " << name << ": the check is the one before";
            }
        }
        EXPECT_FALSE(named.at("shell.dll").check.has_value()) << step.what << ": a shell is no plug-in of its own";
        last = named;
    }
}

// With editors pictured, each plug-in's picture lies in a folder next to the
// list; an editor that hangs has a time of its own, far shorter than the
// check's; a check kept from a scan without pictures is made again once, and
// then kept with its picture; a picture deleted by hand is taken again, and
// the picture of a module that is gone goes with it.
TEST(CheckScan, EditorsArePicturedBesideTheListAndAHungEditorHasATimeOfItsOwn) {
    CScanFolder folder;
    folder.Copy("check_well_behaved", L"a_well_behaved.dll");
    folder.Copy("check_editor_hangs", L"b_editor_hangs.dll");
    heliodrum::SScanOptions options = folder.Options(1);
    options.check = true;
    options.checkTimeoutSeconds = kCheckTimeoutSeconds;
    options.editorTimeoutSeconds = kHangingCheckTimeoutSeconds;
    enum class EBefore { kNothing, kDeletePicture, kRemoveModule };
    const struct {
        const char* what;
        EBefore before;
        bool editor;
        size_t checks;  // check-finished events
    } steps[] = {
        {"--check", EBefore::kNothing, false, 2},
        {"--check-editor: the kept checks lack their pictures", EBefore::kNothing, true, 2},
        {"--check-editor again: kept, pictures and all", EBefore::kNothing, true, 0},
        {"--check-editor after the picture was deleted", EBefore::kDeletePicture, true, 1},
        {"the module removed", EBefore::kRemoveModule, true, 0},
    };
    std::wstring lastPicture;
    for (const auto& step : steps) {
        if (step.before == EBefore::kDeletePicture) {
            ASSERT_TRUE(DeleteFileW(lastPicture.c_str()));
        }
        if (step.before == EBefore::kRemoveModule) {
            ASSERT_TRUE(DeleteFileW((folder.Plugins() + L"\\a_well_behaved.dll").c_str()));
        }
        options.checkEditor = step.editor;
        SEventsSeen seen;
        const heliodrum::SScanRun run = Scan(options, seen);
        ASSERT_EQ(0, run.exitCode) << step.what;
        EXPECT_EQ(step.checks, seen.Of("check-finished").size()) << step.what;
        const auto named = ByName(run.list);
        if (step.before == EBefore::kRemoveModule) {
            EXPECT_EQ(0u, named.count("a_well_behaved.dll")) << step.what;
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(lastPicture.c_str()))
                << step.what << ": a picture no entry names is removed";
            continue;
        }
        const SPluginEntry& good = named.at("a_well_behaved.dll");
        ExpectPassed(good, step.what);
        const SPluginEntry& hangs = named.at("b_editor_hangs.dll");
        ASSERT_TRUE(good.check && hangs.check) << step.what;
        if (!step.editor) {
            EXPECT_TRUE(good.check->picture.empty()) << step.what;
            EXPECT_EQ(ECheckStatus::kPassed, hangs.check->status) << step.what << ": its editor was never opened";
            continue;
        }
        EXPECT_EQ("editor", good.check->stage) << step.what;
        EXPECT_EQ(400, good.check->editorWidth);
        EXPECT_EQ(240, good.check->editorHeight);
        lastPicture = heliodrum::FromUtf8(good.check->picture);
        EXPECT_EQ(0u, lastPicture.find(folder.Output() + L"\\plugin-editor-pictures\\a_well_behaved.dll-"))
            << step.what;
        SPicture taken;
        ASSERT_TRUE(ReadPngPicture(lastPicture, taken)) << step.what;
        EXPECT_EQ(400, taken.width);
        EXPECT_LT(1u, taken.Colours()) << "a picture of what the editor drew";

        const heliodrum::SPluginCheck& hung = *hangs.check;
        EXPECT_EQ(ECheckStatus::kTimeout, hung.status) << step.what;
        EXPECT_EQ("editor", hung.stage);
        ASSERT_EQ(1u, hung.problems.size());
        EXPECT_EQ(0u, hung.problems[0].find("timed out in editor after 15 s: ")) << hung.problems[0];
        EXPECT_TRUE(hung.picture.empty());
        EXPECT_LT(hung.seconds, kCheckTimeoutSeconds) << "the editor's own time ended it";
    }
}

}  // namespace
}  // namespace heliodrum_test
