#pragma once
// The scanner's command line.
#include <cstdint>
#include <string>
#include <vector>

namespace heliodrum {

// kJson: the scan's live events as JSON Lines on the standard output, and
// nothing else there (host/scanner/scan_events.h).
enum class EProgressStyle { kAuto, kLive, kPlain, kQuiet, kJson };

// The default memory limit of a 64-bit server: more than any honest plug-in
// holds while it is scanned, less than a desktop machine can give away.
constexpr uint64_t kDefaultMemoryLimitBytes = 4ull << 30;

struct SScanOptions {
    std::vector<std::wstring> folders;
    std::wstring listPath;
    std::wstring serverX86;
    std::wstring serverX64;
    std::wstring dumpFolder;  // default: a folder next to the list
    std::wstring reportPath;  // the HTML page of the scan; none when empty
    unsigned jobs = 0;        // 0: one per processor
    double timeoutSeconds = 30;
    // The memory a server may hold while it works, in MiB, past which it is
    // ended and its plug-in listed with the reason. Unset (-1): 4 GiB for
    // 64-bit servers, none for 32-bit ones, whose address space is smaller;
    // set: that limit for both; 0: none at all.
    double memoryLimitMiB = -1;
    bool rescan = false;
    bool retryFailed = false;
    bool trustModuleInfo = false;
    // Check each plug-in that scans ok (list/plugin_check.h); `recheck` checks
    // unchanged modules' plug-ins again instead of keeping their checks.
    bool check = false;
    bool recheck = false;
    double checkTimeoutSeconds = 30;
    // The check also opens each plug-in's editor and keeps a picture of it
    // in "plugin-editor-pictures" next to the list; the editor has a time of
    // its own. Implies `check`.
    bool checkEditor = false;
    double editorTimeoutSeconds = 10;
    EProgressStyle progress = EProgressStyle::kAuto;
    bool help = false;
    // With no folder named: the places plug-ins are installed to
    // (discovery/standard_locations.h). --wine-prefix asks for them too.
    bool standardLocations = false;
    bool listLocations = false;  // print the places a scan would cover, and scan nothing
    std::wstring winePrefix;     // the Linux folder of the Wine prefix the `scan` script runs the scan in
};

// False with `problem` set for a command line that cannot be used.
bool ParseScanOptions(const std::vector<std::wstring>& arguments, SScanOptions& options, std::string& problem);

extern const char kScanUsage[];

}  // namespace heliodrum
