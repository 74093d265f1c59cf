#pragma once
// The scan as one HTML page a person opens in a browser: the counts by status
// and format, every plug-in that did not scan cleanly with its reason, its
// crash and the pictures of the windows it showed, the slowest plug-ins, then
// every plug-in by format and vendor. The page stands alone: its style is
// inline, it runs no script, and pictures are embedded as data: addresses.
//
// The page reads each entry in its JSON form, the one the list file holds
// (ListToJsonText), so whatever the list keeps the page can show. Besides the
// list's own members it reads these, all optional:
//
//   "crash":   {"code": "0xC0000005", "kind": "access violation reading 0x00000000",
//               "address": "0x6FE81A2B", "module": "plug.dll" (empty: outside any module),
//               "offset": "0x1A2B", "thread": "main" | "plug-in",
//               "text": "access violation reading 0x00000000 in plug.dll+0x1A2B"}
//              (code, address and offset may also be JSON numbers)
//   "windows": [{"title": "Licence", "className": "#32770",
//                "texts": ["Enter your serial number.", "OK"],
//                "message": "Enter your serial number.",
//                "picture": "C:\\dumps\\w1-window-1.png"}, ...]
//   "hang":    {"text": "the server waits in plug.dll+0x1234", "waitingIn": "plug.dll+0x1234",
//               "dump": "C:\\dumps\\w1-hang.mdmp"}
//
// CrashToJson, WindowsToJson and HangToJson make them from what the minidump
// reader and the hang inspection give.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/crashes/minidump_reader.h"
#include "host/list/plugin_list.h"
#include "host/servers/hang_inspection.h"

namespace heliodrum {

struct SReportPageInputs {
    std::string title = "Heliodrum plug-in scan";
    std::string subtitle;  // e.g. when the scan ran and which list it wrote; shown as it is
    size_t slowest = 10;   // how many of the slowest plug-ins are listed
    // Members to add to an entry's JSON form, by the entry's index in the list
    // (they win over the entry's own): how "crash", "windows" and "hang" reach
    // the page while SPluginEntry does not carry them.
    std::map<size_t, nlohmann::json> extraMembers;
    // A picture file larger than this is named, not embedded.
    size_t largestPicture = 4u << 20;
};

std::string ReportPageHtml(const std::vector<SPluginEntry>& list, const SReportPageInputs& extra);
// The same from the list's "plugins" array as the list file holds it;
// extraMembers index into that array.
std::string ReportPageHtmlFromJson(const nlohmann::json& plugins, const SReportPageInputs& extra);

nlohmann::json CrashToJson(const SCrashDescription& crash);
nlohmann::json WindowsToJson(const std::vector<SWindowSeen>& windows);
nlohmann::json HangToJson(const SHangInspection& hang);

// Text made safe for HTML element content and attribute values.
std::string EscapeHtml(const std::string& text);
// Bytes as base64, for data: addresses.
std::string Base64(const std::string& bytes);

// Writes the page (or any text) to a file; false with the reason.
bool SaveReportPage(const std::wstring& path, const std::string& html, std::string& problem);

}  // namespace heliodrum
