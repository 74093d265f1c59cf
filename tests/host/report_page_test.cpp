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

SPluginEntry Vst2(const std::string& file, const std::string& name, const std::string& vendor, EScanStatus status,
                  double seconds = 0.01) {
    SPluginEntry entry;
    entry.path = "C:\\plugins\\" + file;
    entry.architecture = "x64";
    entry.status = status;
    entry.seconds = seconds;
    if (status == EScanStatus::kOk) {
        entry.hasReport = true;
        entry.report.name = name;
        entry.report.vendor = vendor;
        entry.report.version = "1.0.0.0";
    } else {
        entry.reason = "the plug-in " + name + " went wrong";
    }
    return entry;
}

SPluginEntry Other(const std::string& format, const std::string& file, const std::string& name,
                   const std::string& vendor, EScanStatus status) {
    SPluginEntry entry;
    heliodrum::FormatFromName(format, entry.format);
    entry.path = "C:\\plugins\\" + file;
    entry.architecture = "x64";
    entry.status = status;
    entry.hasReport = true;
    entry.formatReport = {{"name", name}, {"vendor", vendor}, {"version", "2.0"}};
    return entry;
}

// The section of the page from one heading's id to the next heading of its level.
std::string Section(const std::string& html, const std::string& id) {
    const size_t start = html.find("<h2 id=\"" + id + "\"");
    if (start == std::string::npos) return "";
    const size_t end = html.find("<h2 ", start + 1);
    return html.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The numbers of one status's row in the summary table: per format, then all.
std::vector<int> CountRow(const std::string& html, const std::string& status) {
    const std::string summary = Section(html, "summary");
    std::vector<int> numbers;
    size_t at = summary.find("status-" + status + "\">" + status + "</span></td>");
    if (at == std::string::npos) return numbers;
    const size_t end = summary.find("</tr>", at);
    const std::string cell = "class=\"number\"";
    while ((at = summary.find(cell, at)) < end) {
        at = summary.find('>', at) + 1;
        numbers.push_back(std::atoi(summary.c_str() + at));
    }
    return numbers;
}

TEST(ReportPage, EscapesEveryTextItShows) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {{"plain", "plain"},
                 {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
                 {"say \"hi\" it's", "say &quot;hi&quot; it&#39;s"},
                 {"Caf\xC3\xA9", "Caf\xC3\xA9"}};
    for (const auto& test : cases) EXPECT_EQ(test.escaped, EscapeHtml(test.text));

    const std::string evil = "<script>alert('x')</script>";
    std::vector<SPluginEntry> list = {Vst2(evil + ".dll", evil, evil, EScanStatus::kOk),
                                      Vst2("bad.dll", evil, "", EScanStatus::kCrashed)};
    SReportPageInputs inputs;
    inputs.title = evil;
    inputs.subtitle = evil;
    list[1].crash = {{"kind", evil}, {"module", evil}, {"text", evil}};
    list[1].windows = {{{"title", evil}, {"texts", {evil}}}};
    list[1].hang = {{"text", evil}};
    const std::string html = ReportPageHtml(list, inputs);
    EXPECT_EQ(std::string::npos, html.find("<script")) << "no text reaches the page unescaped";
    EXPECT_EQ(std::string::npos, html.find("alert('x')"));
    EXPECT_NE(std::string::npos, html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"));
}

TEST(ReportPage, CountsByStatusAndFormat) {
    const std::vector<SPluginEntry> list = {
        Vst2("a.dll", "A", "V", EScanStatus::kOk),        Vst2("b.dll", "B", "V", EScanStatus::kOk),
        Vst2("c.dll", "C", "V", EScanStatus::kCrashed),   Vst2("d.dll", "D", "V", EScanStatus::kTimeout),
        Vst2("e.dll", "E", "V", EScanStatus::kCrashed),   Other("vst3", "f.vst3", "F", "W", EScanStatus::kOk),
        Other("clap", "g.clap", "G", "W", EScanStatus::kFailed),
    };
    const std::string html = ReportPageHtml(list, SReportPageInputs());
    // columns: vst2, vst3, clap, all
    EXPECT_EQ((std::vector<int>{2, 1, 0, 3}), CountRow(html, "ok"));
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), CountRow(html, "failed"));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), CountRow(html, "timeout"));
    EXPECT_EQ((std::vector<int>{2, 0, 0, 2}), CountRow(html, "crashed"));
    EXPECT_TRUE(CountRow(html, "error").empty()) << "statuses nobody has get no row";

    const std::string failures = Section(html, "failures");
    EXPECT_NE(std::string::npos, failures.find("Not scanned cleanly (4)"));
    // a failed VST 2 scan has no report to name it: its file does
    for (const char* label : {"c.dll", "d.dll", "e.dll", "G (g.clap)"})
        EXPECT_NE(std::string::npos, failures.find(std::string("</span> ") + label + "</h3>")) << label;
    EXPECT_NE(std::string::npos, failures.find("the plug-in C went wrong")) << "each failure's reason";
    EXPECT_EQ(std::string::npos, failures.find("A (a.dll)"));
}

TEST(ReportPage, GreysMarksAndCountsTheEntriesWhoseFileIsGone) {
    std::vector<SPluginEntry> list = {Vst2("here.dll", "Here", "V", EScanStatus::kOk, 2),
                                      Vst2("gone.dll", "Gone", "V", EScanStatus::kOk, 3),
                                      Vst2("broke.dll", "Broke", "V", EScanStatus::kCrashed, 1),
                                      Other("clap", "old.clap", "Old", "W", EScanStatus::kOk)};
    const std::string mark = " <span class=\"mark-missing\" title=\"its module file is gone\">missing</span>";
    // each entry's row in every part of the page that shows it, greyed and marked or not
    const struct {
        const char* section;
        const char* label;
        const char* rowStart;
        bool marked;
    } rows[] = {
        {"all", "Here (here.dll)", "<tr><td>", false},
        {"all", "Gone (gone.dll)", "<tr class=\"missing\"><td>", true},
        {"all", "broke.dll", "<tr class=\"missing\"><td>", true},
        {"all", "Old (old.clap)", "<tr class=\"missing\"><td>", true},
        {"slowest", "Gone (gone.dll)", "<tr class=\"missing\"><td class=\"number\">3.000 s</td><td>", true},
        {"slowest", "Here (here.dll)", "<tr><td class=\"number\">2.000 s</td><td>", false},
        {"failures", "broke.dll", "<div class=\"failure crashed missing\">\n<h3><span class=\"status status-crashed\">"
                                  "crashed</span> ", true},
    };
    for (const bool marked : {false, true}) {
        for (size_t i = 1; i < list.size(); ++i) list[i].missing = marked;
        const std::string html = ReportPageHtml(list, SReportPageInputs());
        for (const auto& row : rows) {
            const std::string section = Section(html, row.section);
            const std::string shown = row.marked && marked ? std::string(row.rowStart) + row.label + mark
                                                           : std::string(marked ? row.rowStart : "") + row.label;
            EXPECT_NE(std::string::npos, section.find(shown)) << row.section << ": " << shown;
        }
        // under the counts by status: how many of them are missing, by format
        const std::string summary = Section(html, "summary");
        const std::string counted = "<tr class=\"missing\"><td>of them <span class=\"mark-missing\">missing</span></td>"
                                    "<td class=\"number\">2</td><td class=\"number\">1</td>"
                                    "<td class=\"number\" data-missing=\"all\">3</td></tr>";
        EXPECT_EQ(marked, summary.find(counted) != std::string::npos) << summary;
        EXPECT_EQ(marked, html.find("mark-missing\" title") != std::string::npos);
        EXPECT_EQ((std::vector<int>{2, 1, 3}), CountRow(html, "ok")) << "still counted by their status";
    }
}

TEST(ReportPage, EmbedsTheWindowPicturesItCanRead) {
    heliodrum_test::CScratchFolder folder;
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
    SWindowSeen gone = shown, wrong = shown;
    gone.picturePath = ToUtf8(folder.Path() + L"\\absent.png");
    wrong.picturePath = ToUtf8(notPng);

    SPluginEntry crashed = Vst2("entry_faults.dll", "F", "", EScanStatus::kCrashed);
    crashed.crash = CrashToJson(crash);
    crashed.windows = WindowsToJson({shown, gone, wrong});
    const std::string html = ReportPageHtml({crashed}, SReportPageInputs());
    const std::string failures = Section(html, "failures");

    const std::string embedded = "data:image/png;base64," +
                                 Base64(std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    EXPECT_NE(std::string::npos, failures.find("<img alt=\"the window Dialog Test Licence\" src=\"" + embedded + "\">"));
    EXPECT_EQ(1u, [&] {
        size_t count = 0;
        for (size_t at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1)) ++count;
        return count;
    }()) << "only the picture that is there and is a PNG";
    EXPECT_NE(std::string::npos, failures.find("picture not found: <span class=\"path\">" + gone.picturePath));
    EXPECT_NE(std::string::npos, failures.find("not a PNG picture: <span class=\"path\">" + wrong.picturePath));
    EXPECT_NE(std::string::npos, failures.find("Enter your serial number. | OK"));
    EXPECT_NE(std::string::npos, failures.find("entry_faults.dll+0x1A2B (0x6FE81A2B)"));
    EXPECT_NE(std::string::npos, failures.find("a thread the plug-in started"));
    EXPECT_NE(std::string::npos, failures.find("0xC0000005"));
    EXPECT_EQ(std::string::npos, html.find("src=\"http")) << "nothing from outside the page";
}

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

TEST(ReportPage, Base64OfTheKnownVectors) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                 {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"},
                 {std::string("\xFF\x00\xFE", 3), "/wD+"}};
    for (const auto& test : cases) EXPECT_EQ(test.text, Base64(test.bytes));
}

TEST(ReportPage, ListsTheTenSlowestSlowestFirst) {
    std::vector<SPluginEntry> list;
    for (int i = 1; i <= 12; ++i)
        list.push_back(Vst2("p" + std::to_string(i) + ".dll", "P" + std::to_string(i), "V", EScanStatus::kOk, i * 0.5));
    const std::string slowest = Section(ReportPageHtml(list, SReportPageInputs()), "slowest");
    size_t previous = 0;
    for (int i = 12; i >= 3; --i) {
        const size_t at = slowest.find(">P" + std::to_string(i) + " (p");
        ASSERT_NE(std::string::npos, at) << i;
        EXPECT_GT(at, previous) << i;
        previous = at;
    }
    EXPECT_NE(std::string::npos, slowest.find(">6.000 s<"));
    EXPECT_EQ(std::string::npos, slowest.find(">P2 (")) << "only ten";
    EXPECT_EQ(std::string::npos, slowest.find(">P1 ("));
}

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
    size_t at = 0;
    for (const char* piece : order) {
        const size_t found = all.find(piece, at);
        ASSERT_NE(std::string::npos, found) << piece << " after offset " << at;
        at = found + 1;
    }
}

}  // namespace
}  // namespace heliodrum
