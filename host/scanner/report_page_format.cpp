/*
 * Reads facts out of a scan's JSON entries and turns them into pieces of the HTML report. The
 * readers return empty text, zero, -1 or a static null value for an absent or mistyped member
 * instead of failing, and the section writers lean on that, since Row drops empty values. Labels,
 * check statuses and the marks a filter uses (presets, ARA, replacing, started programs, real-time
 * warning) are derived here from those readers. EscapeHtml, Base64 and PictureBytes give the
 * escaped text and the embedded PNG pictures.
 */
#include "host/scanner/report_page_format.h"

#include <cstdio>

#include "host/files_and_texts/file_text.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/files_and_texts/visible_text.h"

namespace heliodrum {
namespace report_page {

namespace {

// The report's name comes first; an entry without one falls back to its subName.
std::string NameOf(const Json& entry) {
    std::string name = Text(Report(entry), "name");
    if (name.empty()) name = Text(entry, "subName");
    return name;
}

// FileNameOf's result, then > and the subId when it is a string, e.g. pack.vst3>2.
std::string FileOf(const Json& entry) {
    std::string file = FileNameOf(Text(entry, "path"));
    if (entry.contains("subId") && entry["subId"].is_string()) file += ">" + entry["subId"].get<std::string>();
    return file;
}

}  // namespace

// A non-object, a missing key or a non-string value all give empty text, which callers treat as
// absent.
std::string Text(const Json& object, const char* key) {
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return "";
    return found->get<std::string>();
}

std::vector<std::string> Texts(const Json& object, const char* key) {
    std::vector<std::string> texts;
    if (!object.is_object()) return texts;
    const auto found = object.find(key);
    if (found != object.end() && found->is_array())
        for (const Json& text : *found)
            if (text.is_string()) texts.push_back(text.get<std::string>());
    return texts;
}

double Number(const Json& object, const char* key) {
    if (!object.is_object()) return 0;
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

const Json& Report(const Json& entry) {
    // A static null is returned so a reference can always be given back; lookups on it through
    // Text give empty text.
    static const Json none;
    const auto found = entry.find("report");
    return found != entry.end() && found->is_object() ? *found : none;
}

// E.g. name Reverb with file pack.vst3>2 gives Reverb (pack.vst3>2); without a name just the file.
std::string LabelOf(const Json& entry) {
    const std::string name = NameOf(entry), file = FileOf(entry);
    return name.empty() ? file : name + " (" + file + ")";
}

bool IsMissing(const Json& entry) {
    const auto found = entry.find("missing");
    return found != entry.end() && found->is_boolean() && found->get<bool>();
}

std::string MissingMark(const Json& entry) {
    return IsMissing(entry) ? " <span class=\"mark-missing\" title=\"its module file is gone\">missing</span>" : "";
}

const char kUnchecked[] = "unchecked";
const char kModuleOfPlugins[] = "module";

bool IsModuleOfPlugins(const Json& entry) {
    // A string subId marks one plug-in inside a module, never the module itself.
    const auto subId = entry.find("subId");
    if (subId != entry.end() && subId->is_string()) return false;
    const std::string format = Text(entry, "format");
    // Without a subId, vst3 and clap entries are modules; any other format is one only with a
    // report whose integer category equals 10.
    if (format == "vst3" || format == "clap") return true;
    const auto report = entry.find("report");
    if (report == entry.end() || !report->is_object()) return false;
    const auto category = report->find("category");
    return category != report->end() && category->is_number_integer() && category->get<int64_t>() == 10;
}

const Json& CheckOf(const Json& entry) {
    static const Json none;
    const auto found = entry.find("check");
    return found != entry.end() && found->is_object() ? *found : none;
}

const char kNotRealtimeSafe[] = "not-realtime-safe";

std::string RealtimeWarningOf(const Json& entry) {
    const Json& check = CheckOf(entry);
    if (!check.is_object()) return "";
    const auto found = check.find("realtime");
    if (found == check.end() || !found->is_object()) return "";
    // The JSON counters are loaded into an SPluginCheck marked watched so RealtimeWarning phrases
    // them; missing or non-integer counters read as 0.
    SPluginCheck counted;
    counted.realtime.watched = true;
    const auto count = [&](const char* key) {
        const auto number = found->find(key);
        return number != found->end() && number->is_number_integer() ? number->get<int64_t>() : 0;
    };
    counted.realtime.allocations = count("allocations");
    counted.realtime.waits = count("waits");
    counted.realtime.sleeps = count("sleeps");
    counted.realtime.files = count("files");
    // An empty result means no warning, which is what the not-real-time-safe mark tests.
    return RealtimeWarning(counted);
}

const char kHasPresets[] = "has-presets";
const char kStartedPrograms[] = "started-programs";
const char kAraPlugins[] = "ara";
const char kReplacesOthers[] = "replaces";
const char kGpuEditorWords[] = "drawn with OpenGL or Direct3D: no picture under Wine";

int64_t PresetCountOf(const Json& entry) {
    const auto presets = entry.find("presets");
    // -1 means no count is known, unlike a counted 0; callers test for above 0.
    if (presets == entry.end() || !presets->is_object()) return -1;
    const auto count = presets->find("count");
    return count != presets->end() && count->is_number_integer() ? count->get<int64_t>() : -1;
}

std::vector<std::string> PresetNamesOf(const Json& entry) {
    std::vector<std::string> names;
    const auto presets = entry.find("presets");
    if (presets == entry.end() || !presets->is_object() || !presets->contains("items") ||
        !(*presets)["items"].is_array())
        return names;
    for (const Json& item : (*presets)["items"]) names.push_back(Text(item, "name"));
    return names;
}

bool IsAraPlugin(const Json& entry) {
    const auto ara = entry.find("ara");
    return ara != entry.end() && ara->is_boolean() && ara->get<bool>();
}

bool ReplacesOthers(const Json& entry) {
    const auto replaces = entry.find("replaces");
    return replaces != entry.end() && replaces->is_array() && !replaces->empty();
}

std::vector<std::string> ProgramsOf(const Json& entry) { return Texts(entry, "programs"); }

size_t ProgramCountOf(const Json& entry) {
    const size_t named = ProgramsOf(entry).size();
    const auto count = entry.find("programCount");
    // a count below the names it came with is no count
    const int64_t counted = count != entry.end() && count->is_number_integer() ? count->get<int64_t>() : 0;
    // E.g. two names with programCount 1 gives 2, with programCount 5 gives 5, and neither names
    // nor count gives 0.
    return counted > static_cast<int64_t>(named) ? static_cast<size_t>(counted) : named;
}

bool StartedPrograms(const Json& entry) { return ProgramCountOf(entry) > 0; }

bool HasBrowseFacts(const Json& entry) {
    const auto replacedBy = entry.find("replacedBy");
    return PresetCountOf(entry) > 0 || IsAraPlugin(entry) || ReplacesOthers(entry) ||
           (replacedBy != entry.end() && replacedBy->is_object());
}

bool EditorDrawsWithGpu(const Json& check) {
    const auto gpu = check.find("editorGpu");
    return gpu != check.end() && gpu->is_boolean() && gpu->get<bool>();
}

std::string CheckStatusOf(const Json& entry) {
    const Json& check = CheckOf(entry);
    // Without a check object the status is module for a module entry, else unchecked; a check
    // without a status string reads unknown.
    if (!check.is_object()) return IsModuleOfPlugins(entry) ? kModuleOfPlugins : kUnchecked;
    const std::string status = Text(check, "status");
    return status.empty() ? "unknown" : status;
}

std::string StatusBadge(const std::string& status) {
    return "<span class=\"status status-" + EscapeHtml(status) + "\">" + EscapeHtml(status) + "</span>";
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string Shown(const std::string& path, const SReportPageInputs& extra) {
    // An empty path is passed through, and without shownPath the path is shown as given.
    return extra.shownPath && !path.empty() ? extra.shownPath(path) : path;
}

void Row(std::string& html, const char* term, const std::string& value, bool mono) {
    // An empty value writes nothing, which lets callers pass absent members straight in; only the
    // value is escaped, the term is written as given.
    if (value.empty()) return;
    html += "<dt>" + std::string(term) + "</dt><dd" + (mono ? " class=\"mono\"" : "") + ">" + EscapeHtml(value) +
            "</dd>\n";
}

bool PictureBytes(const std::string& path, size_t largest, std::string& bytes, std::string& problemLine) {
    unsigned long error = 0;
    // The checks run in order: read, size, signature; each failure leaves a ready HTML paragraph
    // naming the path in problemLine and returns false.
    if (!ReadFileText(FromUtf8(path), bytes, error)) {
        problemLine = "<p class=\"picture-problem\">picture not found: <span class=\"path\">" + EscapeHtml(path) +
                      "</span></p>\n";
        return false;
    }
    if (bytes.size() > largest) {
        problemLine = "<p class=\"picture-problem\">picture of " + std::to_string(bytes.size()) +
                      " bytes left out: <span class=\"path\">" + EscapeHtml(path) + "</span></p>\n";
        return false;
    }
    // These are the eight bytes every PNG file begins with; a file shorter than eight bytes
    // compares unequal and fails here too.
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) != 0) {
        problemLine = "<p class=\"picture-problem\">not a PNG picture: <span class=\"path\">" + EscapeHtml(path) +
                      "</span></p>\n";
        return false;
    }
    return true;
}

}  // namespace report_page

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // every text on the page is a plug-in's or a path: what would act on the
    // reader (a right-to-left override) is shown as an escape instead
    for (char c : VisibleControls(text, true)) {
        // The five characters escaped make the result fit both element text and quoted attribute
        // values.
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Up to three bytes are packed big-endian into 24 bits and read back as four 6-bit digit
        // indices.
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        // A short last group is padded with =: one leftover byte gives two digits and ==, two give
        // three digits and =.
        text += left > 1 ? kDigits[group >> 6 & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

}  // namespace heliodrum
