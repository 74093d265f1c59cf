// Writes a sample report page for report_page_check.sh: plug-ins of every
// format and status, a crash on a plug-in's thread, a hang in a dialog with
// its picture, a hang without a window, an entry whose module file is gone;
// checks of every status (a passed one with its editor's picture, one whose
// editor draws with the GPU, a failed one whose problems need escaping, a
// crash, a hang, one that could not run) beside plug-ins never checked; what a
// plug-in browser shows (presets, more than listed among them, names that
// need escaping; an ARA plug-in; a VST3 plug-in that replaces a VST 2 one).
//
// usage: report_page_sample <picture.png> <editor.png> <page.html>
#include <windows.h>

#include <cstdio>

#include "host/list/plugin_replacement.h"
#include "host/scanner/report_page.h"
#include "host/files_and_texts/utf8_text.h"

namespace {

using heliodrum::EScanStatus;
using heliodrum::SPluginEntry;

SPluginEntry Entry(const std::string& format, const std::string& file, EScanStatus status, double seconds) {
    SPluginEntry entry;
    heliodrum::FormatFromName(format, entry.format);
    entry.path = "C:\\Program Files\\Common Files\\" + file;
    entry.architecture = "x64";
    entry.status = status;
    entry.seconds = seconds;
    entry.size = 123904;
    entry.modified = "2026-12-11T03:04:15.4979856Z";
    return entry;
}

SPluginEntry Described(SPluginEntry entry, const std::string& name, const std::string& vendor) {
    entry.hasReport = true;
    if (entry.format == heliodrum::EModuleFormat::kVst2) {
        entry.report.name = name;
        entry.report.vendor = vendor;
        entry.report.version = "1.2.3.4";
        entry.report.platform = "x64";
    } else {
        entry.formatReport = {{"name", name}, {"vendor", vendor}, {"version", "2.1.0"}};
    }
    return entry;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: report_page_sample <picture.png> <editor.png> <page.html>\n");
        return 2;
    }
    std::vector<SPluginEntry> list = {
        Described(Entry("vst2", "Acme\\Reverb <Hall>.dll", EScanStatus::kOk, 0.021), "Reverb <Hall> & Plate", "Acme"),
        Described(Entry("vst2", "Acme\\Delay.dll", EScanStatus::kOk, 0.012), "Delay", "Acme"),
        Described(Entry("vst2", "Bright\\Synth.dll", EScanStatus::kOk, 1.4), "Synth One", "Bright Audio"),
        Described(Entry("vst3", "VST3\\Comp.vst3", EScanStatus::kOk, 0.3), "Comp", "Bright Audio"),
        Described(Entry("clap", "CLAP\\Flanger.clap", EScanStatus::kOk, 0.05), "Flanger", "Cyan"),
        Entry("vst2", "entry_faults.dll", EScanStatus::kCrashed, 6.2),
        Entry("vst2", "entry_shows_dialog.dll", EScanStatus::kTimeout, 10.0),
        Entry("vst2", "entry_hangs.dll", EScanStatus::kTimeout, 10.0),
        Entry("vst2", "readme.dll", EScanStatus::kUnsupported, 0),
        Described(Entry("vst2", "Old\\Chorus.dll", EScanStatus::kOk, 0.04), "Old Chorus", "Acme"),
        Described(Entry("vst2", "Acme\\Gain.dll", EScanStatus::kOk, 0.01), "Gain", "Acme"),
    };
    list[9].missing = true;
    list[5].reason = "the server crashed (exit code 9)";
    list[5].dump = "C:\\dumps\\ScanServer-x64-2026-12-11-03-10-29.mdmp";
    list[6].reason = "no answer within 10 s";
    list[7].reason = "no answer within 10 s";
    list[8].reason = "not a PE module";

    heliodrum::SReportPageInputs inputs;
    inputs.subtitle = "sample page of the report page's browser check";
    heliodrum::SCrashDescription crash;
    crash.readable = true;
    crash.code = 0xC0000005;
    crash.kind = "access violation writing 0x00000000";
    crash.address = 0x6FE81A2B;
    crash.module = "entry_faults.dll";
    crash.offset = 0x1A2B;
    crash.onMainThread = false;
    crash.text = "access violation writing 0x00000000 in entry_faults.dll+0x1A2B on a thread the plug-in started";
    list[5].crash = heliodrum::CrashToJson(crash);

    heliodrum::SHangDiagnosis dialog;
    heliodrum::SWindowSeen box;
    box.title = "Dialog Test Licence";
    box.className = "#32770";
    box.texts = {"Enter your serial number to unlock Dialog Test.", "OK"};
    box.message = box.texts[0];
    box.picturePath = heliodrum::ToUtf8(argv[1]);
    dialog.windows = {box};
    dialog.waitingIn = "entry_shows_dialog.dll+0x1512";
    dialog.dumpPath = "C:\\dumps\\w1-hang.mdmp";
    dialog.text = heliodrum::HangText(dialog.windows, dialog.waitingIn, "");
    list[6].windows = heliodrum::WindowsToJson(dialog.windows);
    list[6].hang = heliodrum::HangToJson(dialog);
    heliodrum::SHangDiagnosis asleep;
    asleep.waitingIn = "entry_hangs.dll+0x14F1";
    asleep.text = heliodrum::HangText({}, asleep.waitingIn, "");
    list[7].hang = heliodrum::HangToJson(asleep);

    // the checks: Reverb passed with its editor pictured, Delay passed without
    // an editor, Synth One crashed, Comp hung, Flanger failed, Old Chorus's
    // check could not be run; Gain's editor draws with the GPU; the failed
    // scans were never checked
    using heliodrum::ECheckStatus;
    const auto check = [](ECheckStatus status, const std::string& stage, std::vector<std::string> problems) {
        heliodrum::SPluginCheck made;
        made.status = status;
        made.stage = stage;
        made.problems = std::move(problems);
        made.seconds = 2.31;
        return made;
    };
    const auto ranThrough = [](heliodrum::SPluginCheck made, int64_t latency, int64_t tail, int64_t parameters,
                               bool editor) {
        made.sampleRates = {48000, 96000, 44100};
        made.latency = latency;
        made.tail = tail;
        made.parameters = parameters;
        made.editor = editor;
        made.stateCompared = true;
        made.stateRoundTrip = true;
        made.silent = false;
        made.peakDb = -6.2;
        made.realtimeFactor = 0.0031;
        made.precision64 = 1;
        made.parametersAutomated = parameters < 512 ? parameters : 512;
        made.realtime.watched = true;
        return made;
    };
    list[0].check = ranThrough(check(ECheckStatus::kPassed, "editor", {}), 2048, 96000, 24, true);
    list[0].check->picture = heliodrum::ToUtf8(argv[2]);
    list[0].check->editorWidth = 640;
    list[0].check->editorHeight = 400;
    list[1].check = ranThrough(check(ECheckStatus::kPassed, "facts", {}), 0, -1, 3, false);
    // passed, but not real-time safe, and with a state that settles
    list[1].check->realtime.allocations = 12;
    list[1].check->realtime.sleeps = 3;
    list[1].check->realtime.first = {"allocation: malloc from Delay.dll+0x1A2B in process, block 1 (512 frames)",
                                     "sleep: Sleep from Delay.dll+0x1B40 in process, block 2 (<b>64</b> frames)"};
    list[1].check->warnings = {"its state settles after one load: the values come back snapped to their "
                               "parameters' steps, first at byte 40 (96 bytes given, 96 given back), and a second "
                               "load gives back the same"};
    list[2].check = check(ECheckStatus::kCrashed, "process",
                          {"crashed in process, block 3 (1 frame): access violation reading 0x00000010 in "
                           "Synth.dll+0x2F10"});
    list[2].check->dump = "C:\\dumps\\ScanServer-x64-2026-12-13-08-57-23.mdmp";
    heliodrum::SCrashDescription checkCrash = crash;
    checkCrash.kind = "access violation reading 0x00000010";
    checkCrash.module = "Synth.dll";
    checkCrash.offset = 0x2F10;
    checkCrash.address = 0x7FF812342F10;
    checkCrash.onMainThread = true;
    checkCrash.text = "access violation reading 0x00000010 in Synth.dll+0x2F10 on the server's own thread";
    checkCrash.place = "process, block 3 (1 frame)";
    list[2].check->crash = heliodrum::CrashToJson(checkCrash);
    list[3].check = check(ECheckStatus::kTimeout, "state",
                          {"timed out in state after 30 s: the server waits in Comp.vst3+0x1394"});
    heliodrum::SHangDiagnosis stuck;
    stuck.waitingIn = "Comp.vst3+0x1394";
    stuck.dumpPath = "C:\\dumps\\check-hang.mdmp";
    stuck.text = heliodrum::HangText({}, stuck.waitingIn, "");
    list[3].check->hang = heliodrum::HangToJson(stuck);
    list[4].check = ranThrough(check(ECheckStatus::kFailed, "process",
                                     {"its output held samples that are not finite (NaN or infinity), first in "
                                      "process, block 3 (1 frame)",
                                      "<img src=x onerror=alert(1)> \xE2\x80\xAEreversed"}),
                               128, 0, 7, true);
    list[4].check->nonFinite = true;
    list[9].check = check(ECheckStatus::kError, "setup", {"the x64 server could not be started: error 2"});
    // an editor that draws with OpenGL shows nothing under Wine: no picture
    list[10].check = ranThrough(check(ECheckStatus::kPassed, "editor", {}), 0, 0, 2, true);
    list[10].check->editorGpu = 1;

    // what a plug-in browser shows: programs, presets of a program list and
    // files, discovered presets beyond what an answer lists; Comp is an ARA
    // plug-in that replaces Delay
    const auto presets = [](int64_t count, const std::string& kind, std::vector<std::string> names) {
        heliodrum::SPresets made;
        made.count = count;
        for (const std::string& name : names) {
            made.items.emplace_back();
            made.items.back().name = name;
            made.items.back().kind = kind;
        }
        return made;
    };
    list[0].presets = presets(3, "program", {"Large Hall", "Small <Room>", "Plate & Spring"});
    list[1].presets = presets(0, "program", {});
    list[2].presets = presets(128, "program", {"<b>Init</b>", "Bright Pad", "Caf\xC3\xA9 Noir"});
    list[3].isSubPlugin = true;
    list[3].subId = "ABCDEF0123456789ABCDEF0123456789";
    list[3].subName = "Comp";
    list[3].presets = presets(2, "file", {"Gentle", "Squash"});
    list[3].ara = 1;
    list[3].araFactory = heliodrum::SAraFactory();
    list[3].araFactory->name = "Comp ARA";
    list[3].araFactory->vendor = "Bright Audio";
    list[3].araFactory->version = "2.1.0";
    list[3].araFactory->factoryId = "com.bright.comp.ara";
    list[3].replaces = {heliodrum::Vst2ClassId(0x44656C79, "Delay")};
    list[3].browseProblems = {"the preset file 'C:\\Presets\\Cut.vstpreset' is truncated (20 bytes)"};
    list[1].report.id = 0x44656C79;
    list[4].presets = presets(1200, "discovered", {"Slow Sweep", "Jet"});
    list[4].ara = 0;
    heliodrum::LinkReplacements(list);
    // what modules left behind: programs they started, a window that would not close
    list[4].programs = {"updater.exe", "<Helper> & \"co\".exe"};
    list[4].programCount = 3;
    list[7].programs = {"licence-check.exe"};
    list[7].programCount = 1;
    list[7].leftBehind = {"a window its own thread made would not close: 'Tip of the day'"};

    std::string problem;
    if (!heliodrum::SaveReportPage(argv[3], heliodrum::ReportPageHtml(list, inputs), problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}
