#include "host/scanner/scan_options.h"

#include <cwchar>

#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

const char kScanUsage[] =
    "Usage: heliodrum-scan [options] FOLDER_OR_DLL...\n"
    "Scans every .dll under the folders with the server of its architecture and\n"
    "writes the plug-in list.\n"
    "  --list FILE          the plug-in list to update (default: plugin-list.json)\n"
    "  --server-x86 EXE     the server for 32-bit modules\n"
    "  --server-x64 EXE     the server for 64-bit modules\n"
    "  --jobs N             servers at once (default: one per processor)\n"
    "  --timeout SECONDS    time for one request before its server is ended (default 30)\n"
    "  --memory-limit MIB   memory a server may hold before it is ended (default: 4096 for\n"
    "                       64-bit servers, none for 32-bit ones; 0: no limit)\n"
    "  --dump-folder DIR    where crashed servers leave their dumps (default: next to the list)\n"
    "  --report FILE.html   also write the scan as one page to look at in a browser\n"
    "  --rescan             scan unchanged modules again\n"
    "  --retry-failed       scan again modules that crashed, hung or failed before\n"
    "  --check              check each plug-in that scans ok: run it as a host would (set-up,\n"
    "                       processing, restart, state, facts); unchanged modules keep their check\n"
    "  --recheck            check unchanged modules' plug-ins again (implies --check)\n"
    "  --check-timeout SECONDS  time for one check before its server is ended (default 30)\n"
    "  --check-editor       the check also opens each plug-in's editor in a window and keeps\n"
    "                       a picture of it beside the list (implies --check; needs a display)\n"
    "  --editor-timeout SECONDS  time for an editor to open, draw and close (default 10)\n"
    "  --trust-moduleinfo   list VST3 bundles that carry a moduleinfo.json from it, without\n"
    "                       loading them (no bus figures); by default it is only compared\n"
    "  --progress live|plain|quiet|json   how progress is shown (default: live on a console);\n"
    "                    json: the scan's events as JSON Lines, nothing else on the output\n"
    "  --standard-locations with no folder named, scan the places plug-ins are installed to\n"
    "                       (registry VSTPluginsPath, Program Files, Common Files, CLAP_PATH)\n"
    "  --list-locations     print the places a scan would cover and where each came from\n"
    "  --wine-prefix DIR    the Wine prefix the scan runs in (given by ./scan); with no\n"
    "                       folder named it scans the standard locations\n";

namespace {

bool ReadNumber(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    value = std::wcstod(text.c_str(), &end);
    return end && *end == L'\0';
}

}  // namespace

bool ParseScanOptions(const std::vector<std::wstring>& arguments, SScanOptions& options, std::string& problem) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        auto value = [&](std::wstring& into) {
            if (i + 1 >= arguments.size()) {
                problem = ToUtf8(argument) + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        std::wstring text;
        if (argument == L"--help" || argument == L"-h") {
            options.help = true;
        } else if (argument == L"--list") {
            if (!value(options.listPath)) return false;
        } else if (argument == L"--server-x86") {
            if (!value(options.serverX86)) return false;
        } else if (argument == L"--server-x64") {
            if (!value(options.serverX64)) return false;
        } else if (argument == L"--report") {
            if (!value(options.reportPath)) return false;
        } else if (argument == L"--dump-folder") {
            if (!value(options.dumpFolder)) return false;
        } else if (argument == L"--jobs") {
            double jobs = 0;
            if (!value(text)) return false;
            if (!ReadNumber(text, jobs) || jobs < 1 || jobs > 64 || jobs != static_cast<unsigned>(jobs)) {
                problem = "--jobs takes a whole number from 1 to 64";
                return false;
            }
            options.jobs = static_cast<unsigned>(jobs);
        } else if (argument == L"--timeout") {
            if (!value(text)) return false;
            if (!ReadNumber(text, options.timeoutSeconds) || !(options.timeoutSeconds > 0) ||
                options.timeoutSeconds > 86400) {
                problem = "--timeout takes a number of seconds above 0";
                return false;
            }
        } else if (argument == L"--memory-limit") {
            if (!value(text)) return false;
            if (!ReadNumber(text, options.memoryLimitMiB) || options.memoryLimitMiB < 0 ||
                options.memoryLimitMiB > 1024.0 * 1024.0 || options.memoryLimitMiB != static_cast<unsigned>(options.memoryLimitMiB)) {
                problem = "--memory-limit takes a whole number of MiB (0: no limit)";
                return false;
            }
        } else if (argument == L"--check-timeout") {
            if (!value(text)) return false;
            if (!ReadNumber(text, options.checkTimeoutSeconds) || !(options.checkTimeoutSeconds > 0) ||
                options.checkTimeoutSeconds > 86400) {
                problem = "--check-timeout takes a number of seconds above 0";
                return false;
            }
        } else if (argument == L"--editor-timeout") {
            if (!value(text)) return false;
            if (!ReadNumber(text, options.editorTimeoutSeconds) || !(options.editorTimeoutSeconds > 0) ||
                options.editorTimeoutSeconds > 86400) {
                problem = "--editor-timeout takes a number of seconds above 0";
                return false;
            }
        } else if (argument == L"--check-editor") {
            options.check = options.checkEditor = true;
        } else if (argument == L"--check") {
            options.check = true;
        } else if (argument == L"--recheck") {
            options.check = options.recheck = true;
        } else if (argument == L"--rescan") {
            options.rescan = true;
        } else if (argument == L"--retry-failed") {
            options.retryFailed = true;
        } else if (argument == L"--trust-moduleinfo") {
            options.trustModuleInfo = true;
        } else if (argument == L"--standard-locations") {
            options.standardLocations = true;
        } else if (argument == L"--list-locations") {
            options.listLocations = true;
        } else if (argument == L"--wine-prefix") {
            if (!value(options.winePrefix)) return false;
        } else if (argument == L"--progress") {
            if (!value(text)) return false;
            if (text == L"live") options.progress = EProgressStyle::kLive;
            else if (text == L"plain") options.progress = EProgressStyle::kPlain;
            else if (text == L"quiet") options.progress = EProgressStyle::kQuiet;
            else if (text == L"json") options.progress = EProgressStyle::kJson;
            else if (text == L"auto") options.progress = EProgressStyle::kAuto;
            else {
                problem = "--progress takes live, plain, quiet, json or auto";
                return false;
            }
        } else if (argument.size() > 1 && argument[0] == L'-' && argument[1] == L'-') {
            problem = "unknown option " + ToUtf8(argument);
            return false;
        } else {
            options.folders.push_back(argument);
        }
    }
    if (!options.winePrefix.empty() && options.folders.empty()) options.standardLocations = true;
    if (!options.help && !options.listLocations && !options.standardLocations && options.folders.empty()) {
        problem = "no folder to scan";
        return false;
    }
    return true;
}

}  // namespace heliodrum
