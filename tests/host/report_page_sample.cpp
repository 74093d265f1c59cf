// Writes a sample report page for report_page_check.sh: plug-ins of every
// format and status, a crash on a plug-in's thread, a hang in a dialog with
// its picture, a hang without a window, an entry whose module file is gone.
//
// usage: report_page_sample <picture.png> <page.html>
#include <windows.h>

#include <cstdio>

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: report_page_sample <picture.png> <page.html>\n");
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

    std::string problem;
    if (!heliodrum::SaveReportPage(argv[2], heliodrum::ReportPageHtml(list, inputs), problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}
