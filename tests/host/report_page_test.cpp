// The report page as text: what it counts, what it escapes, the pictures it
// embeds and how it orders plug-ins. tests/host/report_page_check.sh renders a
// sample of it in a real browser.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "host/scanner/report_page.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum {
namespace {

using Json = nlohmann::json;

// A 1 x 1 PNG picture.
const unsigned char kTinyPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                  0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                  0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
                                  0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                  0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Builds an entry whose format is left at its default, which the counts below place in the vst2
// column. Only an entry that scanned ok gets a report with name, vendor and version; any other
// status gets a reason built from the name and no report. So Vst2("c.dll", "C", "V", kCrashed)
// yields the reason "the plug-in C went wrong", and the page can only label it by its file,
// "c.dll".
SPluginEntry Vst2(const std::string& file, const std::string& name, const std::string& vendor, EScanStatus status,
                  double seconds = 0.01) {
    SPluginEntry entry;
    entry.path = "C:\\plugins\\" + file;
    entry.architecture = "x64";
    entry.status = status;
    entry.seconds = seconds;
    // The report is what gives the page a label of the form "Name (file)"; without it the label
    // falls back to the file name.
    if (status == EScanStatus::kOk) {
        entry.hasReport = true;
        entry.report.name = name;
        entry.report.vendor = vendor;
        entry.report.version = "1.0.0.0";
    } else {
        // Tests look for this exact sentence among a failure's details, so its wording is part of
        // what they check.
        entry.reason = "the plug-in " + name + " went wrong";
    }
    return entry;
}

// Unlike Vst2, this always sets a format report, whatever the status, so a failed CLAP entry is
// still labelled by name, as "G (g.clap)". The result of FormatFromName is not checked: the format
// name is assumed to be one it knows.
SPluginEntry Other(const std::string& format, const std::string& file, const std::string& name,
                   const std::string& vendor, EScanStatus status) {
    SPluginEntry entry;
    heliodrum::FormatFromName(format, entry.format);
    entry.path = "C:\\plugins\\" + file;
    entry.architecture = "x64";
    entry.status = status;
    entry.hasReport = true;
    // Other formats carry their facts as a JSON object rather than the VST 2 report fields; the
    // page reads name and vendor from here.
    entry.formatReport = {{"name", name}, {"vendor", vendor}, {"version", "2.0"}};
    return entry;
}

// The section of the page from one heading's id to the next heading of its level.
std::string Section(const std::string& html, const std::string& id) {
    // Each section starts at an h2 carrying the given id. A missing id yields an empty string, so
    // later finds in it fail as expectations rather than crashing.
    const size_t start = html.find("<h2 id=\"" + id + "\"");
    if (start == std::string::npos) return "";
    // Searching from start + 1 skips the section's own heading. The last section runs to the end
    // of the page.
    const size_t end = html.find("<h2 ", start + 1);
    return html.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The numbers of one status's row in the summary table: per format, then all.
std::vector<int> CountRow(const std::string& html, const std::string& status) {
    // Finds the status's label cell in the summary, then reads each number cell after it until the
    // row's "</tr>". An ok row with cells 2, 1, 0, 3 gives {2, 1, 0, 3}. A status without a row
    // gives an empty vector, which tests use to check that an unused status gets no row.
    const std::string summary = Section(html, "summary");
    std::vector<int> numbers;
    size_t at = summary.find("status-" + status + "\">" + status + "</span></td>");
    if (at == std::string::npos) return numbers;
    const size_t end = summary.find("</tr>", at);
    const std::string cell = "class=\"number\"";
    // The loop stops when no further number cell exists, because npos is never below end, or when
    // the next one lies past this row's end.
    while ((at = summary.find(cell, at)) < end) {
        // Skips past the cell's opening tag so atoi starts on the digits; atoi stops at the "<"
        // after them.
        at = summary.find('>', at) + 1;
        numbers.push_back(std::atoi(summary.c_str() + at));
    }
    return numbers;
}

// Escaping is applied to text as given: an "&amp;" already in the text is escaped again to
// "&amp;amp;". Both kinds of quote are escaped, and UTF-8 bytes pass through untouched.
TEST(ReportPage, EscapesEveryTextItShows) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {{"plain", "plain"},
                 {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
                 {"say \"hi\" it's", "say &quot;hi&quot; it&#39;s"},
                 {"Caf\xC3\xA9", "Caf\xC3\xA9"}};
    for (const auto& test : cases) EXPECT_EQ(test.escaped, EscapeHtml(test.text));

    // The same hostile text goes into every field the page shows: file name, plug-in name, vendor,
    // title, subtitle, crash, windows and hang. Any unescaped path then leaves a "<script"
    // somewhere in the page.
    const std::string evil = "<script>alert('x')</script>";
    std::vector<SPluginEntry> list = {Vst2(evil + ".dll", evil, evil, EScanStatus::kOk),
                                      Vst2("bad.dll", evil, "", EScanStatus::kCrashed)};
    SReportPageInputs inputs;
    inputs.title = evil;
    inputs.subtitle = evil;
    // Crash, windows and hang are JSON values. Windows is an array holding one object whose
    // "texts" is itself an array.
    list[1].crash = {{"kind", evil}, {"module", evil}, {"text", evil}};
    list[1].windows = {{{"title", evil}, {"texts", {evil}}}};
    list[1].hang = {{"text", evil}};
    const std::string html = ReportPageHtml(list, inputs);
    // This searches the whole page, so the page itself may hold no script element of its own
    // either.
    EXPECT_EQ(std::string::npos, html.find("<script")) << "no text reaches the page unescaped";
    EXPECT_EQ(std::string::npos, html.find("alert('x')"));
    EXPECT_NE(std::string::npos, html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"));
}

// Seven entries over three formats. Tracing the ok row: a and b are vst2, f is vst3, and the clap
// entry failed, giving 2, 1, 0 and 3 in all.
TEST(ReportPage, CountsByStatusAndFormat) {
    const std::vector<SPluginEntry> list = {
        Vst2("a.dll", "A", "V", EScanStatus::kOk),        Vst2("b.dll", "B", "V", EScanStatus::kOk),
        Vst2("c.dll", "C", "V", EScanStatus::kCrashed),   Vst2("d.dll", "D", "V", EScanStatus::kTimeout),
        Vst2("e.dll", "E", "V", EScanStatus::kCrashed),   Other("vst3", "f.vst3", "F", "W", EScanStatus::kOk),
        Other("clap", "g.clap", "G", "W", EScanStatus::kFailed),
    };
    // Default inputs: no title, no path mapping and no picture limit set by the test.
    const std::string html = ReportPageHtml(list, SReportPageInputs());
    // columns: vst2, vst3, clap, all
    EXPECT_EQ((std::vector<int>{2, 1, 0, 3}), CountRow(html, "ok"));
    // The failed row holds only the CLAP entry. The crashed row holds c and e, and the timeout row
    // holds d.
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), CountRow(html, "failed"));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), CountRow(html, "timeout"));
    EXPECT_EQ((std::vector<int>{2, 0, 0, 2}), CountRow(html, "crashed"));
    // No entry has the error status, so that row is left out rather than shown with zeros.
    EXPECT_TRUE(CountRow(html, "error").empty()) << "statuses nobody has get no row";

    // Four entries did not scan ok (c, d, e and g), and the failures heading counts them.
    const std::string failures = Section(html, "failures");
    EXPECT_NE(std::string::npos, failures.find("Not scanned cleanly (4)"));
    // a failed VST 2 scan has no report to name it: its file does
    for (const char* label : {"c.dll", "d.dll", "e.dll", "G (g.clap)"})
        EXPECT_NE(std::string::npos, failures.find(std::string("</span> ") + label + "</h3>")) << label;
    // The reason built by Vst2 for C must appear in full under its failure.
    EXPECT_NE(std::string::npos, failures.find("the plug-in C went wrong")) << "each failure's reason";
    // An entry that scanned ok has no place among the failures.
    EXPECT_EQ(std::string::npos, failures.find("A (a.dll)"));
}

// Entries 1 to 3 are flagged missing only on the second pass; entry 0 never is. The same rows are
// checked both ways, so the marks must appear only when flagged.
TEST(ReportPage, GreysMarksAndCountsTheEntriesWhoseFileIsGone) {
    std::vector<SPluginEntry> list = {Vst2("here.dll", "Here", "V", EScanStatus::kOk, 2),
                                      Vst2("gone.dll", "Gone", "V", EScanStatus::kOk, 3),
                                      Vst2("broke.dll", "Broke", "V", EScanStatus::kCrashed, 1),
                                      Other("clap", "old.clap", "Old", "W", EScanStatus::kOk)};
    // The mark that follows a missing entry's label, with its explaining title.
    const std::string mark = " <span class=\"mark-missing\" title=\"its module file is gone\">missing</span>";
    // each entry's row in every part of the page that shows it, greyed and marked or not
    const struct {
        const char* section;
        const char* label;
        const char* rowStart;
        bool marked;
    } rows[] = {
        {"all", "Here (here.dll)", "<tr><td class=\"label\">", false},
        {"all", "Gone (gone.dll)", "<tr class=\"missing\"><td class=\"label\">", true},
        {"all", "broke.dll", "<tr class=\"missing\"><td class=\"label\">", true},
        {"all", "Old (old.clap)", "<tr class=\"missing\"><td class=\"label\">", true},
        {"slowest", "Gone (gone.dll)", "<tr class=\"missing\"><td class=\"number\">3.000 s</td><td>", true},
        {"slowest", "Here (here.dll)", "<tr><td class=\"number\">2.000 s</td><td>", false},
        {"failures", "broke.dll", "<div class=\"failure crashed missing\">\n<h3><span class=\"status status-crashed\">"
                                  "crashed</span> ", true},
    };
    // On the first pass nothing is missing. Each label is looked up alone, because the row markup
    // around it may vary.
    for (const bool marked : {false, true}) {
        for (size_t i = 1; i < list.size(); ++i) list[i].missing = marked;
        const std::string html = ReportPageHtml(list, SReportPageInputs());
        for (const auto& row : rows) {
            const std::string section = Section(html, row.section);
            // When flagged, a marked row must show the missing row start, the label and then the
            // mark. The unmarked "Here" rows must show the plain row start directly before the
            // label, which proves they are not greyed.
            const std::string shown = row.marked && marked ? std::string(row.rowStart) + row.label + mark
                                                           : std::string(marked ? row.rowStart : "") + row.label;
            EXPECT_NE(std::string::npos, section.find(shown)) << row.section << ": " << shown;
        }
        // under the counts by status: how many of them are missing, by format
        const std::string summary = Section(html, "summary");
        // Only formats present get columns. The missing ones are gone.dll and broke.dll (vst2) and
        // old.clap (clap), so the row reads 2, 1 and 3 in all.
        const std::string counted = "<tr class=\"missing\"><td>of them <span class=\"mark-missing\">missing</span></td>"
                                    "<td class=\"number\">2</td><td class=\"number\">1</td>"
                                    "<td class=\"number\" data-missing=\"all\">3</td></tr>";
        EXPECT_EQ(marked, summary.find(counted) != std::string::npos) << summary;
        // The mark that carries a title appears only beside entries; with nothing missing the page
        // holds none.
        EXPECT_EQ(marked, html.find("mark-missing\" title") != std::string::npos);
        // Missing entries keep their status count: the ok entries are here, gone (vst2) and old
        // (clap), giving 2, 1 and 3.
        EXPECT_EQ((std::vector<int>{2, 1, 3}), CountRow(html, "ok")) << "still counted by their status";
    }
}

// Three windows share one title and texts, but point to a real PNG, a path with no file, and a
// file that is not a PNG. Only the first may be embedded; the other two must each say why their
// picture is absent.
TEST(ReportPage, EmbedsTheWindowPicturesItCanRead) {
    heliodrum_test::CScratchFolder folder;
    // Both files are written into a scratch folder, so the paths exist only for this test.
    const std::wstring picture = folder.Path() + L"\\w1-window-1.png";
    const std::wstring notPng = folder.Path() + L"\\text.png";
    FILE* file = _wfopen(picture.c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fwrite(kTinyPng, 1, sizeof kTinyPng, file);
    fclose(file);
    file = _wfopen(notPng.c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fputs("not a picture", file);
    fclose(file);

    SCrashDescription crash;
    crash.readable = true;
    crash.code = 0xC0000005;
    crash.kind = "access violation writing 0x00000000";
    crash.address = 0x6FE81A2B;
    crash.module = "entry_faults.dll";
    crash.offset = 0x1A2B;
    crash.onMainThread = false;
    crash.text = "access violation writing 0x00000000 in entry_faults.dll+0x1A2B on a thread the plug-in started";
    SWindowSeen shown;
    shown.title = "Dialog Test Licence";
    shown.texts = {"Enter your serial number.", "OK"};
    shown.picturePath = ToUtf8(picture);
    // The copies keep the title and texts of shown; only their picture paths are changed below.
    SWindowSeen gone = shown, wrong = shown;
    gone.picturePath = ToUtf8(folder.Path() + L"\\absent.png");
    wrong.picturePath = ToUtf8(notPng);

    SPluginEntry crashed = Vst2("entry_faults.dll", "F", "", EScanStatus::kCrashed);
    crashed.crash = CrashToJson(crash);
    crashed.windows = WindowsToJson({shown, gone, wrong});
    const std::string html = ReportPageHtml({crashed}, SReportPageInputs());
    const std::string failures = Section(html, "failures");

    // The expected data URI is built from the same bytes written to disk, so the page must embed
    // the file's bytes unchanged.
    const std::string embedded = "data:image/png;base64," +
                                 Base64(std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    EXPECT_NE(std::string::npos, failures.find("<img alt=\"the window Dialog Test Licence\" src=\"" + embedded + "\">"));
    // Counts every "<img" by searching again from one past each hit; exactly one may exist on the
    // whole page.
    EXPECT_EQ(1u, [&] {
        size_t count = 0;
        for (size_t at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1)) ++count;
        return count;
    }()) << "only the picture that is there and is a PNG";
    // A picture that cannot be read still has its path shown, after a line saying why.
    EXPECT_NE(std::string::npos, failures.find("picture not found: <span class=\"path\">" + gone.picturePath));
    EXPECT_NE(std::string::npos, failures.find("not a PNG picture: <span class=\"path\">" + wrong.picturePath));
    EXPECT_NE(std::string::npos, failures.find("Enter your serial number. | OK"));
    // The place of the crash is the module plus the offset, then the absolute address in brackets,
    // taken from the crash fields 0x1A2B and 0x6FE81A2B.
    EXPECT_NE(std::string::npos, failures.find("entry_faults.dll+0x1A2B (0x6FE81A2B)"));
    EXPECT_NE(std::string::npos, failures.find("a thread the plug-in started"));
    EXPECT_NE(std::string::npos, failures.find("0xC0000005"));
    // Pictures are embedded as data rather than linked, so no src points to http.
    EXPECT_EQ(std::string::npos, html.find("src=\"http")) << "nothing from outside the page";
}

// Writes raw bytes in binary mode so nothing is translated. ASSERT_NE in this void helper ends
// only the helper on failure; the calling test goes on.
void WriteFile(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Built with an explicit length because the byte array holds zero bytes, which would end a string
// read as a C string. Base64 and WriteFile both take it in this form.
const std::string kTinyPngBytes(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);

// Sets only status, stage and problems. Every fact a check reads stays at its default, which the
// page shows as "not reached", as in the Synth case below.
SPluginCheck Check(ECheckStatus status, const std::string& stage, std::vector<std::string> problems) {
    SPluginCheck check;
    check.status = status;
    check.stage = stage;
    check.problems = std::move(problems);
    return check;
}

// Fills the facts a check that ran through would hold. A tail of -1 is shown as "endless":
// Facts(..., 64, -1, 12, true) shows up as "64", "endless" and "12" in the Reverb row.
SPluginCheck Facts(SPluginCheck check, int64_t latency, int64_t tail, int64_t parameters, bool editor) {
    check.sampleRates = {48000, 96000, 44100};
    check.latency = latency;
    check.tail = tail;
    check.parameters = parameters;
    check.editor = editor;
    check.stateCompared = true;
    check.stateRoundTrip = true;
    check.silent = false;
    check.peakDb = -11.5;
    check.realtimeFactor = 0.0042;
    check.seconds = 2.31;
    return check;
}

// Where the entry's row begins and ends in a part of the page.
std::string RowOf(const std::string& part, const std::string& label) {
    // The every-plug-in table puts the label in a "label" cell, while other tables use a plain
    // cell, so both are tried. The row is cut from its "<tr" up to, but not including, its
    // "</tr>". An absent label gives an empty string.
    size_t at = part.find("<td class=\"label\">" + label);
    if (at == std::string::npos) at = part.find("<td>" + label);
    if (at == std::string::npos) return "";
    const size_t start = part.rfind("<tr", at);
    return part.substr(start, part.find("</tr>", at) - start);
}

// A check's detail among the checks that did not pass.
std::string DetailOf(const std::string& html, const std::string& label) {
    // Looks only inside the check-failures section, finds the entry's heading, walks back to its
    // enclosing failure div, and runs forward to the back-link that ends each detail, keeping that
    // end. An empty result means the entry has no detail there.
    const std::string part = Section(html, "check-failures");
    const size_t at = part.find("</span> " + label + "</h3>");
    if (at == std::string::npos) return "";
    const size_t start = part.rfind("<div class=\"failure", at);
    const std::string end = "its row among every plug-in</a></p>\n</div>";
    return part.substr(start, part.find(end, at) + end.size() - start);
}

// Nine entries cover each check status and the cases with no check. Indexes in the list become the
// ids: Reverb at 0 gets plugin-0 and editor-0, and Flanger at 1 gets check-1 and is linked back to
// plugin-1.
TEST(ReportPage, ShowsEachPluginsCheckInItsRowAndEachFailedCheckInFull) {
    heliodrum_test::CScratchFolder folder;
    const std::string editorPicture = ToUtf8(folder.Path() + L"\\Reverb-editor.png");
    WriteFile(FromUtf8(editorPicture), kTinyPngBytes);
    const std::string hostile = "<script>alert('x')</script>\xE2\x80\xAE" "evil";

    std::vector<SPluginEntry> list = {Vst2("reverb.dll", "Reverb", "V", EScanStatus::kOk),
                                      Vst2("flanger.dll", "Flanger", "V", EScanStatus::kOk),
                                      Vst2("synth.dll", "Synth", "V", EScanStatus::kOk),
                                      Vst2("sleepy.dll", "Sleepy", "V", EScanStatus::kOk),
                                      Vst2("plain.dll", "Plain", "V", EScanStatus::kOk),
                                      Vst2("evil.dll", "Evil", "V", EScanStatus::kOk),
                                      Vst2("broken.dll", "Broken", "V", EScanStatus::kCrashed),
                                      Vst2("bundle.vst3", "Bundle", "V", EScanStatus::kOk),
                                      Vst2("opens.dll", "Opens", "V", EScanStatus::kOk)};
    // a module's own entry beside its plug-ins' is owed no check
    list[7].format = heliodrum::EModuleFormat::kVst3;
    // its report never came: the facts it had read are not known
    list[8].check = Check(ECheckStatus::kCrashed, "editor",
                          {"crashed in editor, opening: access violation writing 0x00000000 in opens.dll+0x10"});
    // A passing check with an editor picture. Its row shows "yes, 640 × 400" and a checkbox that
    // opens the picture through its label, with no script.
    list[0].check = Facts(Check(ECheckStatus::kPassed, "editor", {}), 64, -1, 12, true);
    list[0].check->picture = editorPicture;
    list[0].check->editorWidth = 640;
    list[0].check->editorHeight = 400;
    // Two problems, but the row shows only the first and links to the detail with "all 2
    // problems"; the detail lists both.
    list[1].check = Facts(Check(ECheckStatus::kFailed, "process",
                                {"its output held samples that are not finite (NaN or infinity), first in process, "
                                 "block 3 (1 frame)",
                                 "it reports a latency of -5 samples, less than none"}),
                          -5, 0, 4, false);
    list[1].check->nonFinite = true;
    list[2].check = Check(ECheckStatus::kCrashed, "process",
                          {"crashed in process, block 3 (1 frame): access violation writing 0x00000000 in "
                           "synth.dll+0x1A2B"});
    list[2].check->dump = "C:\\dumps\\ScanServer-x64-check.mdmp";
    // The crash is given directly as JSON rather than through CrashToJson. A thread of "plug-in"
    // is shown as "a thread the plug-in started".
    list[2].check->crash = {{"kind", "access violation writing 0x00000000"}, {"module", "synth.dll"},
                            {"offset", 0x1A2B}, {"address", 0x6FE81A2B}, {"thread", "plug-in"},
                            {"code", 0xC0000005u}, {"place", "process, block 3 (1 frame)"}};
    list[3].check = Check(ECheckStatus::kTimeout, "state",
                          {"timed out in state after 30 s: the server waits in sleepy.dll+0x1394"});
    list[3].check->hang = {{"text", "the server waits in sleepy.dll+0x1394"}, {"waitingIn", "sleepy.dll+0x1394"},
                           {"dump", "C:\\dumps\\sleepy-hang.mdmp"}};
    // The hostile text is the first problem, so it reaches the row as well as the detail; the
    // second problem shows only in the detail.
    list[5].check = Facts(Check(ECheckStatus::kFailed, "facts", {hostile, "a second problem"}), 0, 0, 1, false);
    const std::string html = ReportPageHtml(list, SReportPageInputs());
    const std::string all = Section(html, "all");

    // For each label, pieces that must appear in its row and in its detail. An empty detail list
    // demands that no detail exists at all.
    const struct {
        const char* label;
        std::vector<std::string> row;     // in its row among every plug-in
        std::vector<std::string> detail;  // among the checks that did not pass; none: not there
    } cases[] = {
        {"Reverb (reverb.dll)",
         {" id=\"plugin-0\" data-check=\"passed\">",
          "<td class=\"check\"><span class=\"status status-passed\">passed</span></td>"
          "<td class=\"number\">64</td><td class=\"number\">endless</td><td class=\"number\">12</td>"
          "<td class=\"editor\">yes, 640 \xC3\x97 400<input type=\"checkbox\" class=\"zoom\" id=\"editor-0\">"
          "<label class=\"zoom\" for=\"editor-0\"",
          "<img alt=\"the editor of Reverb (reverb.dll)\" src=\"data:image/png;base64," + Base64(kTinyPngBytes) +
              "\"></label>"},
         {}},
        {"Flanger (flanger.dll)",
         {" data-check=\"failed\">",
          "<span class=\"status status-failed\">failed</span> in process<div class=\"problem\">its output held "
          "samples that are not finite (NaN or infinity), first in process, block 3 (1 frame)</div>"
          "<a href=\"#check-1\">all 2 problems</a></td>",
          "<td class=\"number\">-5</td><td class=\"number\">0</td><td class=\"number\">4</td>"
          "<td class=\"editor\">no</td>"},
         {" id=\"check-1\" data-check=\"failed\">", "<dt>stage</dt><dd>process</dd>",
          "<li>its output held samples that are not finite", "<li>it reports a latency of -5 samples, less than none</li>",
          "<dt>output</dt><dd>held samples that are not finite (NaN or infinity)</dd>",
          "<dt>processed at</dt><dd>48000, 96000, 44100 Hz</dd>", "<dt>state</dt><dd>came back the same</dd>",
          "<a href=\"#plugin-1\">"}},
        {"Synth (synth.dll)",
         {"<span class=\"status status-crashed\">crashed</span> in process<div class=\"problem\">crashed in process, "
          "block 3 (1 frame): access violation writing 0x00000000 in synth.dll+0x1A2B</div>"
          "<a href=\"#check-2\">details</a></td>",
          "title=\"the check ended before it read them\">not reached</td>"},
         {"<h4>Crash</h4>", "<dt>where</dt><dd class=\"mono\">synth.dll+0x1A2B (0x6FE81A2B)</dd>",
          "a thread the plug-in started", "0xC0000005", "<dt>during</dt><dd>process, block 3 (1 frame)</dd>", "<dt>crash dump</dt><dd class=\"mono\">C:\\dumps\\ScanServer-x64-check.mdmp"}},
        {"Sleepy (sleepy.dll)",
         {"<span class=\"status status-timeout\">timeout</span> in state<div class=\"problem\">timed out in state "
          "after 30 s: the server waits in sleepy.dll+0x1394</div>"},
         {"<h4>Hang</h4>", "<dt>waits in</dt><dd class=\"mono\">sleepy.dll+0x1394</dd>", "C:\\dumps\\sleepy-hang.mdmp"}},
        {"Plain (plain.dll)",
         {" data-check=\"unchecked\">", "<td class=\"check quiet\">not checked</td><td></td><td></td><td></td><td></td>"},
         {}},
        {"Evil (evil.dll)",
         {"<div class=\"problem\">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;\\u202eevil</div>"},
         {"<li>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;\\u202eevil</li>", "<li>a second problem</li>"}},
        {"broken.dll", {" data-check=\"unchecked\">", "not checked"}, {}},
        {"bundle.vst3", {" data-check=\"module\">", "its plug-ins are</td>"}, {}},
        {"Opens (opens.dll)", {" data-check=\"crashed\">", "not reached</td>"}, {"<dt>stage</dt><dd>editor</dd>"}},
    };
    for (const auto& test : cases) {
        // Either lookup may give an empty string; any piece is then not found and the expectation
        // fails with the label and the row.
        const std::string row = RowOf(all, test.label), detail = DetailOf(html, test.label);
        for (const std::string& piece : test.row) EXPECT_NE(std::string::npos, row.find(piece)) << piece << "\n" << row;
        // Passed, unchecked and module entries must have no detail, while every other check must
        // have one.
        EXPECT_EQ(test.detail.empty(), detail.empty()) << test.label << ": a detail only for a check that did not pass";
        for (const std::string& piece : test.detail)
            EXPECT_NE(std::string::npos, detail.find(piece)) << piece << "\n" << detail;
    }
    // Flanger and Evil failed, Synth and Opens crashed, and Sleepy timed out: five in all.
    EXPECT_NE(std::string::npos, html.find("Checks that did not pass (5)"));
    // Plain has no check and broken.dll's scan crashed. bundle.vst3 carries the "module" mark
    // instead, so it is not counted.
    EXPECT_NE(std::string::npos, html.find("not checked (2)")) << "the module's own entry is no plug-in left unchecked";
    EXPECT_EQ(std::string::npos, html.find("<script")) << "no text reaches the page unescaped";
    // The raw bytes after the script text must not reach the page in any form.
    EXPECT_EQ(std::string::npos, html.find("\xE2\x80\xAE")) << "no override acts on the page";
    // Counts each occurrence of the editor picture's data; the row's zoom label shows that same
    // copy.
    EXPECT_EQ(1u, [&] {
        size_t count = 0;
        for (size_t at = html.find(Base64(kTinyPngBytes)); at != std::string::npos;
             at = html.find(Base64(kTinyPngBytes), at + 1))
            ++count;
        return count;
    }()) << "the editor's picture is on the page once, opened full size by its checkbox";
}

// First a page with no checks must carry none of the check markup. Then four entries get checks
// and the fifth, d.dll, stays unchecked because its scan timed out.
TEST(ReportPage, FiltersByCheckWithoutScriptAndLeavesAPageWithoutChecksAsItWas) {
    std::vector<SPluginEntry> list = {Vst2("a.dll", "A", "V", EScanStatus::kOk), Vst2("b.dll", "B", "V", EScanStatus::kOk),
                                      Vst2("c.dll", "C", "W", EScanStatus::kOk), Vst2("d.dll", "D", "W", EScanStatus::kTimeout),
                                      Other("clap", "e.clap", "E", "X", EScanStatus::kOk)};
    // None of these entries has a check yet, so this is the page every test above built without
    // checks.
    const std::string plain = ReportPageHtml(list, SReportPageInputs());
    for (const char* piece : {"data-check", "type=\"radio\"", "<th>check</th>", "check-failures", "not checked"})
        EXPECT_EQ(std::string::npos, plain.find(piece)) << "a page without checks shows none: " << piece;

    list[0].check = Check(ECheckStatus::kPassed, "facts", {});
    list[1].check = Check(ECheckStatus::kCrashed, "setup", {"crashed in setup"});
    list[2].check = Check(ECheckStatus::kPassed, "facts", {});
    list[4].check = Check(ECheckStatus::kError, "setup", {"the x64 server could not be started"});
    // Two passed (a and c), one crashed (b), one error (e) and one not checked (d), five in all.
    const std::string html = ReportPageHtml(list, SReportPageInputs());
    EXPECT_EQ(std::string::npos, html.find("<script"));
    // one choice per check status, the first chosen, all before the page they filter
    const size_t page = html.find("<div class=\"page\">");
    ASSERT_NE(std::string::npos, page);
    const struct {
        const char* choice;
        const char* label;
        int count;  // -1: no count by format (all)
    } choices[] = {{"all", "all (5)", -1},       {"passed", "passed (2)", 2},     {"failed", "failed (0)", 0},
                   {"crashed", "crashed (1)", 1}, {"timeout", "timeout (0)", 0},   {"error", "error (1)", 1},
                   {"unchecked", "not checked (1)", 1}};
    for (const auto& choice : choices) {
        const std::string id = std::string("filter-") + choice.choice;
        // If the input is missing, find gives npos and EXPECT_LT against page fails.
        const size_t input = html.find("<input type=\"radio\" class=\"filter\" name=\"check-filter\" id=\"" + id + "\"");
        EXPECT_LT(input, page) << id;
        EXPECT_NE(std::string::npos, html.find("<label for=\"" + id + "\"")) << id;
        EXPECT_NE(std::string::npos, html.find(choice.label)) << choice.label;
        // "all" hides nothing, so it has neither a hiding rule nor a count by format.
        if (choice.count < 0) continue;
        EXPECT_NE(std::string::npos, html.find("#" + id + ":checked ~ .page [data-check]:not([data-check=\"" +
                                               choice.choice + "\"])"))
            << "a rule hides what " << id << " does not show";
        const std::string counted = "data-check-count=\"" + std::string(choice.choice) + "\">";
        // A choice with no count attribute is taken as 0, as for failed and timeout here.
        const size_t at = html.find(counted);
        EXPECT_EQ(choice.count, at == std::string::npos ? 0 : std::atoi(html.c_str() + at + counted.size()))
            << choice.choice;
    }
    // The "all" choice is the checked one when the page opens.
    EXPECT_NE(std::string::npos, html.find("id=\"filter-all\" checked>"));
    // every element that shows one plug-in says its check; each group the statuses it holds
    for (const char* shown : {"<tr id=\"plugin-0\" data-check=\"passed\">", "<tr id=\"plugin-1\" data-check=\"crashed\">",
                              "<tr id=\"plugin-3\" data-check=\"unchecked\">", "<tr id=\"plugin-4\" data-check=\"error\">",
                              "<div class=\"failure timeout\" data-check=\"unchecked\">",
                              "<div class=\"failure crashed\" id=\"check-1\" data-check=\"crashed\">",
                              "<div data-checks=\"crashed passed\">\n<h4>V</h4>",
                              "<div data-checks=\"passed\">\n<h4>W</h4>",
                              "<div data-checks=\"unchecked\">\n<h4>(no vendor named)</h4>",
                              "<div data-checks=\"crashed passed unchecked\">\n<h3>vst2</h3>"})
        EXPECT_NE(std::string::npos, html.find(shown)) << shown;
    // The slowest table's rows carry their check status but no id; the ids belong to the
    // every-plug-in table.
    const std::string slowest = Section(html, "slowest");
    EXPECT_NE(std::string::npos, slowest.find("<tr data-check=\"crashed\">")) << slowest;

    // a check that passed but saw the plug-in allocate on the audio thread:
    // a filter choice of its own beside the statuses, a column, a section
    list[2].check->realtime.watched = true;
    list[2].check->realtime.allocations = 5;
    list[2].check->realtime.first = {"allocation: malloc from c.dll+0x10 in process, block 1 (512 frames)"};
    list[0].check->realtime.watched = true;
    const std::string warned = ReportPageHtml(list, SReportPageInputs());
    for (const char* shown : {"<label for=\"filter-not-realtime-safe\">not real-time safe (1)</label>",
                              "#filter-not-realtime-safe:checked ~ .page [data-check]:not([data-realtime])",
                              "<tr id=\"plugin-2\" data-check=\"passed\" data-realtime=\"unsafe\">",
                              "<div data-checks=\"not-realtime-safe passed\">\n<h4>W</h4>",
                              "<td class=\"realtime warning\" title=\"not real-time safe: allocates on the audio "
                              "thread\">not safe: allocates</td>",
                              "<td class=\"realtime quiet\">none seen</td>",
                              "data-check-count=\"not-realtime-safe\">1<",
                              "Checks that passed with warnings (1)",
                              "<div class=\"failure passed\" id=\"check-2\" data-check=\"passed\" data-realtime=\"unsafe\">",
                              "allocation: malloc from c.dll+0x10 in process, block 1 (512 frames)"})
        EXPECT_NE(std::string::npos, warned.find(shown)) << shown;
    // The page built before any realtime fields were set has no warnings, so this section is
    // absent there.
    EXPECT_EQ(std::string::npos, html.find("with warnings")) << "no section without a warning";
}

// What a plug-in browser shows: presets counted with their names on demand,
// ARA and replacement marks with what they stand for in their titles, a
// filter choice for each; a page without checks gets the filter for these
// alone. Every text is the plug-in's, escaped.
TEST(ReportPage, ShowsWhatAPluginBrowserShowsAndFiltersByIt) {
    // Without presets, ARA, replacement marks or checks, nothing can be filtered, so no radio
    // input or presets column appears.
    std::vector<SPluginEntry> list = {Vst2("a.dll", "Alpha <2>", "V", EScanStatus::kOk),
                                      Vst2("b.dll", "Beta", "V", EScanStatus::kOk),
                                      Vst2("c.dll", "Gamma", "V", EScanStatus::kOk),
                                      Other("vst3", "Synth.vst3", "Synth 3", "V", EScanStatus::kOk),
                                      Other("clap", "e.clap", "E", "X", EScanStatus::kOk)};
    const std::string plain = ReportPageHtml(list, SReportPageInputs());
    EXPECT_EQ(std::string::npos, plain.find("type=\"radio\"")) << "a page with nothing to filter has no filter";
    EXPECT_EQ(std::string::npos, plain.find("<th class=\"number\">presets</th>"));

    SPresetItem init;
    init.name = "<b>Init</b>";
    init.kind = "program";
    // 1200 presets are counted but only two items are named. The page shows "1200 presets" and
    // then "the first 2 listed".
    list[0].presets = SPresets{1200, {init, init}};
    // An empty preset set shows "none" and does not count toward "with presets (1)"; only a.dll
    // does.
    list[1].presets = SPresets();
    // a.dll names the class that replaces it, and Synth 3, as a sub-plug-in with that id, names a
    // class it replaces. The page shows marks on both sides.
    list[0].replacedBy = SReplacedBy{"ABCDEF0123456789ABCDEF0123456789", "Synth <3>", "C:\\plugins\\Synth.vst3"};
    list[3].isSubPlugin = true;
    list[3].subId = "ABCDEF0123456789ABCDEF0123456789";
    list[3].replaces = {"565354416263646D79706C7567696E00"};
    list[3].ara = 1;
    list[3].araFactory = SAraFactory();
    list[3].araFactory->name = "Synth \"ARA\"";
    list[3].browseProblems = {"the preset file '<x>.vstpreset' names no class"};
    // An ara of 0 does not count, so only Synth 3 counts toward "ARA (1)".
    list[4].ara = 0;
    const std::string html = ReportPageHtml(list, SReportPageInputs());
    // Without checks only the browser choices appear; no check statuses are offered.
    EXPECT_EQ(std::string::npos, html.find("filter-passed")) << "no check, no check choices";
    for (const char* shown : {
             "<label for=\"filter-has-presets\">with presets (1)</label>",
             "<label for=\"filter-ara\">ARA (1)</label>",
             "<label for=\"filter-replaces\">replacing others (1)</label>",
             "#filter-has-presets:checked ~ .page [data-check]:not([data-presets])",
             "#filter-ara:checked ~ .page [data-check]:not([data-ara])",
             "data-check=\"unchecked\" data-presets=\"yes\">",
             "data-check=\"unchecked\" data-ara=\"yes\" data-replaces=\"yes\">",
             "<summary>1200 presets</summary><ol><li>&lt;b&gt;Init&lt;/b&gt;</li><li>&lt;b&gt;Init&lt;/b&gt;</li></ol>"
             "<p class=\"quiet\">the first 2 listed</p>",
             "<td class=\"number quiet\">none</td>",
             "<span class=\"mark ara\" title=\"an ARA plug-in: Synth &quot;ARA&quot;\">ARA</span>",
             "<span class=\"mark replaces\" title=\"replaces Alpha &lt;2&gt; (a.dll). Class ids it replaces: "
             "565354416263646D79706C7567696E00\">replaces Alpha &lt;2&gt; (a.dll)</span>",
             "<span class=\"mark replaced\" title=\"the VST3 class ABCDEF0123456789ABCDEF0123456789 of the list "
             "replaces it: C:\\plugins\\Synth.vst3\">replaced by Synth &lt;3&gt;</span>",
             "<li>the preset file &#39;&lt;x&gt;.vstpreset&#39; names no class</li>",
         })
        EXPECT_NE(std::string::npos, html.find(shown)) << shown;
    // Preset names are escaped like any other text from a plug-in.
    EXPECT_EQ(std::string::npos, html.find("<b>Init")) << "a preset's name is the plug-in's text";

    // on a page with checks, both kinds of choices; an editor drawn with the
    // GPU says so where its picture would be
    list[2].check = Facts(Check(ECheckStatus::kPassed, "editor", {}), 0, 0, 3, true);
    list[2].check->editorGpu = 1;
    const std::string checked = ReportPageHtml(list, SReportPageInputs());
    for (const char* shown : {"<label for=\"filter-passed\">", "<label for=\"filter-ara\">",
                              "<div class=\"gpu\">drawn with OpenGL or Direct3D: no picture under Wine</div>",
                              "<div data-checks=\"has-presets passed unchecked\">\n<h4>V</h4>"})
        EXPECT_NE(std::string::npos, checked.find(shown)) << shown;
}

// The programs a module started: a mark beside its label with the names
// escaped, a filter choice of its own, and the plug-in among what was left
// behind; a page where no module started any has neither.
TEST(ReportPage, MarksThePluginsThatStartedProgramsAndFiltersByThem) {
    // Two entries started programs and one did not; the crashed c.dll still has its programs
    // listed.
    std::vector<SPluginEntry> list = {Vst2("a.dll", "Alpha", "V", EScanStatus::kOk),
                                      Vst2("b.dll", "Beta", "V", EScanStatus::kOk),
                                      Vst2("c.dll", "Gamma", "V", EScanStatus::kCrashed)};
    // Before any program is set, the word "started" appears nowhere on the page.
    const std::string plain = ReportPageHtml(list, SReportPageInputs());
    EXPECT_EQ(std::string::npos, plain.find("started")) << plain;
    EXPECT_EQ(std::string::npos, plain.find("type=\"radio\""));

    list[0].programs = {"<b>up</b>date.exe"};
    list[0].programCount = 1;
    list[2].programs = {"a.exe", "b.exe"};
    // programCount is 40 while only two names are given, so the title says "started 40 programs:
    // a.exe, b.exe" and the mark "started a.exe and others". With a count of 1, the one name
    // stands alone.
    list[2].programCount = 40;
    const std::string html = ReportPageHtml(list, SReportPageInputs());
    // "started programs (2)" counts the entries that started programs, not the programs.
    for (const char* shown : {
             "<label for=\"filter-started-programs\">started programs (2)</label>",
             "#filter-started-programs:checked ~ .page [data-check]:not([data-programs])",
             "<span class=\"mark programs\" title=\"started &lt;b&gt;up&lt;/b&gt;date.exe\">started "
             "&lt;b&gt;up&lt;/b&gt;date.exe</span>",
             "<span class=\"mark programs\" title=\"started 40 programs: a.exe, b.exe\">started a.exe and "
             "others</span>",
             "<dt>started</dt><dd>started 40 programs: a.exe, b.exe</dd>",
         })
        EXPECT_NE(std::string::npos, html.find(shown)) << shown;
    EXPECT_EQ(std::string::npos, html.find("<b>up")) << "a program's name is the plug-in's doing";
    // The left-behind section includes c.dll even though it crashed, and leaves out b.dll, which
    // started nothing.
    EXPECT_NE(std::string::npos, Section(html, "left-behind").find("c.dll")) << "a crash still names its programs";
    EXPECT_EQ(std::string::npos, Section(html, "left-behind").find("b.dll"));
}

// largestPicture is the size limit for embedding. A real PNG under 1000 is embedded; with a limit
// of 10 it is left out and the page gives its byte count. A text file and a missing path each get
// their own reason.
TEST(ReportPage, SaysWhyAnEditorPictureIsNotThere) {
    heliodrum_test::CScratchFolder folder;
    const std::string png = ToUtf8(folder.Path() + L"\\editor.png"), text = ToUtf8(folder.Path() + L"\\text.png");
    WriteFile(FromUtf8(png), kTinyPngBytes);
    WriteFile(FromUtf8(text), "not a picture");
    const struct {
        std::string picture;
        size_t largest;
        std::string shown;
    } cases[] = {
        {png, 1000, "src=\"data:image/png;base64," + Base64(kTinyPngBytes) + "\""},
        {png, 10, "<p class=\"picture-problem\">picture of " + std::to_string(kTinyPngBytes.size()) +
                    " bytes left out: <span class=\"path\">" + png},
        {text, 1000, "<p class=\"picture-problem\">not a PNG picture: <span class=\"path\">" + text},
        {png + ".gone", 1000, "<p class=\"picture-problem\">picture not found: <span class=\"path\">" + png + ".gone"},
    };
    for (const auto& test : cases) {
        SPluginEntry entry = Vst2("a.dll", "A", "V", EScanStatus::kOk);
        entry.check = Facts(Check(ECheckStatus::kPassed, "editor", {}), 0, 0, 3, true);
        entry.check->picture = test.picture;
        entry.check->editorWidth = 300;
        entry.check->editorHeight = 200;
        SReportPageInputs inputs;
        inputs.largestPicture = test.largest;
        // Every case must still show the editor's size, whether or not the picture is shown.
        const std::string row = RowOf(Section(ReportPageHtml({entry}, inputs), "all"), "A (a.dll)");
        EXPECT_NE(std::string::npos, row.find("<td class=\"editor\">yes, 300 \xC3\x97 200")) << row;
        EXPECT_NE(std::string::npos, row.find(test.shown)) << row;
        // An img is expected only where the limit is above 100 and the file is the real PNG, which
        // here is just the first case.
        EXPECT_EQ(test.largest > 100 && test.picture == png, row.find("<img") != std::string::npos) << row;
    }
}

// shownPath drops the first two characters of each path and puts a prefix in front:
// "C:\\plugins\\crash.dll" shows as "/home/u/c\\plugins\\crash.dll". Both dumps and both module
// paths go through it, so no "C:\\" is left on the page.
TEST(ReportPage, ShowsTheFilesItNamesTheWayItIsToldTo) {
    SPluginEntry crashed = Vst2("crash.dll", "C", "", EScanStatus::kCrashed);
    crashed.dump = "C:\\dumps\\d.mdmp";
    crashed.hang = {{"text", "t"}, {"dump", "C:\\dumps\\h.mdmp"}};
    SReportPageInputs inputs;
    inputs.shownPath = [](const std::string& path) { return "/home/u/c" + path.substr(2); };
    const std::string html = ReportPageHtml({crashed, Vst2("ok.dll", "O", "V", EScanStatus::kOk)}, inputs);
    for (const char* shown : {"/home/u/c\\plugins\\crash.dll", "/home/u/c\\dumps\\d.mdmp", "/home/u/c\\dumps\\h.mdmp",
                              "/home/u/c\\plugins\\ok.dll"})
        EXPECT_NE(std::string::npos, html.find(shown)) << shown;
    EXPECT_EQ(std::string::npos, html.find("C:\\")) << "every path shown the given way";
}

// One input byte ends in two "=" and two bytes in one, while full groups of three have none. The
// last input is built with an explicit length so that its zero byte is encoded too.
TEST(ReportPage, Base64OfTheKnownVectors) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                 {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
                 {std::string("\xFF\x00\xFE", 3), "/wD+"}};
    for (const auto& test : cases) EXPECT_EQ(test.text, Base64(test.bytes));
}

// Twelve entries take i * 0.5 seconds, so P12 is the slowest at 6.000 s. Only P12 down to P3 may
// be listed, each after the one before it.
TEST(ReportPage, ListsTheTenSlowestSlowestFirst) {
    std::vector<SPluginEntry> list;
    for (int i = 1; i <= 12; ++i)
        list.push_back(Vst2("p" + std::to_string(i) + ".dll", "P" + std::to_string(i), "V", EScanStatus::kOk, i * 0.5));
    const std::string slowest = Section(ReportPageHtml(list, SReportPageInputs()), "slowest");
    size_t previous = 0;
    for (int i = 12; i >= 3; --i) {
        // The space after the number keeps ">P1 (" from matching ">P12 (" and the other labels
        // that begin with P1.
        const size_t at = slowest.find(">P" + std::to_string(i) + " (p");
        ASSERT_NE(std::string::npos, at) << i;
        EXPECT_GT(at, previous) << i;
        previous = at;
    }
    EXPECT_NE(std::string::npos, slowest.find(">6.000 s<"));
    // P2 and P1 are the two fastest, so they fall outside the ten.
    EXPECT_EQ(std::string::npos, slowest.find(">P2 (")) << "only ten";
    EXPECT_EQ(std::string::npos, slowest.find(">P1 ("));
}

// Formats come in the order vst2, vst3, clap. Within vst2 the entry with no vendor comes first,
// then "Acme" holding both Alpha and "acme"'s Gamma, then Zed Audio. The CLAP group keeps its
// lowercase "acme" heading.
TEST(ReportPage, GroupsEveryPluginByFormatThenVendor) {
    const std::vector<SPluginEntry> list = {
        Other("clap", "z.clap", "Zeta", "acme", EScanStatus::kOk), Vst2("b.dll", "Beta", "Zed Audio", EScanStatus::kOk),
        Vst2("a.dll", "Alpha", "Acme", EScanStatus::kOk),         Vst2("c.dll", "Gamma", "acme", EScanStatus::kOk),
        Other("vst3", "d.vst3", "Delta", "Acme", EScanStatus::kOk), Vst2("x.dll", "X", "", EScanStatus::kCrashed)};
    const std::string all = Section(ReportPageHtml(list, SReportPageInputs()), "all");
    const char* const order[] = {"<h3>vst2</h3>", "<h4>(no vendor named)</h4>", ">x.dll<", "<h4>Acme</h4>",
                                 ">Alpha (a.dll)<", ">Gamma (c.dll)<", "<h4>Zed Audio</h4>", ">Beta (b.dll)<",
                                 "<h3>vst3</h3>", "<h4>Acme</h4>", ">Delta (d.vst3)<", "<h3>clap</h3>",
                                 "<h4>acme</h4>", ">Zeta (z.clap)<"};
    // Each piece is searched for from one past the last match, so finding all of them proves the
    // order, and the repeated "<h4>Acme</h4>" is matched twice in turn.
    size_t at = 0;
    for (const char* piece : order) {
        const size_t found = all.find(piece, at);
        ASSERT_NE(std::string::npos, found) << piece << " after offset " << at;
        at = found + 1;
    }
}

}  // namespace
}  // namespace heliodrum
