// The C interface's scan group: the options object, a scan's start, events,
// cancel, wait, result and close (heliodrum_scan.h).
#include <windows.h>

#include <cstring>
#include <system_error>

#include "host/c_api/c_boundary.h"
#include "host/c_api/running_scan.h"
#include "host/discovery/display_path.h"
#include "host/files_and_texts/utf8_text.h"

// Everything a host sets before a start. Beyond the scanner's own options it holds the Linux drive
// text, applied to the process environment at start, and where events go.
struct heliodrum_scan_options {
    heliodrum::SScanOptions options;
    // Tells "never set" from "set to an empty text": only a given value touches the environment,
    // and an empty one removes the variable.
    bool linuxDrivesGiven = false;
    std::wstring linuxDrives;
    heliodrum::SEventDelivery delivery;
};

// The scan handle. Constructing it starts the scan's thread through CRunningScan, and deleting it
// cancels the scan and joins that thread.
struct heliodrum_scan {
    heliodrum_scan(const heliodrum::SScanOptions& options, const heliodrum::SEventDelivery& delivery)
        : running(options, delivery) {}
    heliodrum::CRunningScan running;
};

namespace {

using heliodrum::FromUtf8;
using heliodrum::Guarded;

// Sets an options member from a text the host gives.
template <typename TSet>
int32_t SetText(heliodrum_scan_options* options, const char* text, TSet set) {
    // The null text check and the UTF-8 check both come before `set`, so a refused text leaves the
    // options as they were.
    return Guarded(nullptr, [&] {
        // texts cross this interface as UTF-8; anything else would name another path
        if (!options || !text || !heliodrum::IsValidUtf8(text)) return HELIODRUM_SCAN_E_ARGUMENT;
        set(*options, FromUtf8(text));
        return HELIODRUM_SCAN_OK;
    });
}

template <typename TSet>
int32_t SetValue(heliodrum_scan_options* options, TSet set) {
    // Shared by every setter that takes no text; only a null handle is refused.
    return Guarded(nullptr, [&] {
        if (!options) return HELIODRUM_SCAN_E_ARGUMENT;
        set(*options);
        return HELIODRUM_SCAN_OK;
    });
}

}  // namespace

extern "C" {

heliodrum_scan_options* HELIODRUM_SCAN_CALL heliodrum_scan_options_create(void) {
    // Stays null unless `new` returns, so a create that fails hands the host a null handle.
    heliodrum_scan_options* options = nullptr;
    Guarded(nullptr, [&] {
        options = new heliodrum_scan_options();
        return HELIODRUM_SCAN_OK;
    });
    return options;
}

void HELIODRUM_SCAN_CALL heliodrum_scan_options_destroy(heliodrum_scan_options* options) {
    heliodrum::GuardedQuietly([&] { delete options; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_add_folder(heliodrum_scan_options* options, const char* folder) {
    // Each call appends, and repeats are kept. A relative folder is made full only at
    // heliodrum_scan_start, against the working folder at that moment.
    return SetText(options, folder,
                   [](heliodrum_scan_options& o, const std::wstring& text) { o.options.folders.push_back(text); });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_standard_locations(heliodrum_scan_options* options, int32_t on) {
    return SetValue(options, [on](heliodrum_scan_options& o) { o.options.standardLocations = on != 0; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_list_path(heliodrum_scan_options* options, const char* path) {
    return SetText(options, path, [](heliodrum_scan_options& o, const std::wstring& text) { o.options.listPath = text; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_dump_folder(heliodrum_scan_options* options, const char* folder) {
    return SetText(options, folder,
                   [](heliodrum_scan_options& o, const std::wstring& text) { o.options.dumpFolder = text; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_report_path(heliodrum_scan_options* options, const char* path) {
    return SetText(options, path,
                   [](heliodrum_scan_options& o, const std::wstring& text) { o.options.reportPath = text; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_server(heliodrum_scan_options* options, const char* architecture,
                                                              const char* path) {
    // Only the exact lowercase "x86" or "x64" is accepted. This check runs outside Guarded and
    // before the handle check, so a bad name is refused even with a null handle.
    if (!architecture || (std::strcmp(architecture, "x86") != 0 && std::strcmp(architecture, "x64") != 0))
        return HELIODRUM_SCAN_E_ARGUMENT;
    const bool x86 = std::strcmp(architecture, "x86") == 0;
    return SetText(options, path, [x86](heliodrum_scan_options& o, const std::wstring& text) {
        (x86 ? o.options.serverX86 : o.options.serverX64) = text;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_jobs(heliodrum_scan_options* options, uint32_t jobs) {
    // Stored as given, zero included; this setter checks no range.
    return SetValue(options, [jobs](heliodrum_scan_options& o) { o.options.jobs = jobs; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_timeout_ms(heliodrum_scan_options* options,
                                                                  uint32_t milliseconds) {
    // Zero is refused. Any other value becomes seconds, so 1500 becomes 1.5 and 1 becomes 0.001.
    if (milliseconds == 0) return HELIODRUM_SCAN_E_ARGUMENT;
    return SetValue(options, [milliseconds](heliodrum_scan_options& o) { o.options.timeoutSeconds = milliseconds / 1000.0; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_memory_limit_mib(heliodrum_scan_options* options, int32_t mib) {
    // Every negative number becomes -1, so -7 is stored as -1; zero and positive numbers are kept.
    return SetValue(options, [mib](heliodrum_scan_options& o) { o.options.memoryLimitMiB = mib < 0 ? -1 : mib; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_rescan(heliodrum_scan_options* options, int32_t on) {
    return SetValue(options, [on](heliodrum_scan_options& o) { o.options.rescan = on != 0; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_retry_failed(heliodrum_scan_options* options, int32_t on) {
    return SetValue(options, [on](heliodrum_scan_options& o) { o.options.retryFailed = on != 0; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_trust_moduleinfo(heliodrum_scan_options* options, int32_t on) {
    return SetValue(options, [on](heliodrum_scan_options& o) { o.options.trustModuleInfo = on != 0; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_wine_prefix(heliodrum_scan_options* options,
                                                                   const char* linux_folder) {
    return SetText(options, linux_folder,
                   [](heliodrum_scan_options& o, const std::wstring& text) { o.options.winePrefix = text; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_linux_drives(heliodrum_scan_options* options, const char* drives) {
    return SetText(options, drives, [](heliodrum_scan_options& o, const std::wstring& text) {
        // Marks the value as given even when the text is empty, which makes the start remove the
        // variable.
        o.linuxDrivesGiven = true;
        o.linuxDrives = text;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_event_callback(heliodrum_scan_options* options,
                                                                      heliodrum_scan_event_callback callback,
                                                                      void* context) {
    // A null callback is accepted and turns callback delivery off. Each event reaches the callback
    // on the scan's own thread, with `context` passed back unchanged.
    return SetValue(options, [callback, context](heliodrum_scan_options& o) {
        o.delivery.callback = callback;
        o.delivery.context = context;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_event_polling(heliodrum_scan_options* options, int32_t on) {
    // When this is on, each event is also queued for heliodrum_scan_next_event; when it is off,
    // that call answers E_STATE.
    return SetValue(options, [on](heliodrum_scan_options& o) { o.delivery.polling = on != 0; });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_check(heliodrum_scan_options* options, uint32_t flags,
                                                             uint32_t timeout_ms) {
    // Any bit besides the two check flags is refused before anything changes.
    if (flags & ~(HELIODRUM_SCAN_CHECK | HELIODRUM_SCAN_RECHECK)) return HELIODRUM_SCAN_E_ARGUMENT;
    return SetValue(options, [flags, timeout_ms](heliodrum_scan_options& o) {
        o.options.recheck = (flags & HELIODRUM_SCAN_RECHECK) != 0;
        // A recheck implies a check, so RECHECK alone sets both. Flags of 0 turn both off.
        o.options.check = (flags & HELIODRUM_SCAN_CHECK) != 0 || o.options.recheck;
        // A timeout of 0 restores the default from a fresh SScanOptions, and anything else is read
        // as milliseconds.
        o.options.checkTimeoutSeconds = timeout_ms ? timeout_ms / 1000.0 : heliodrum::SScanOptions().checkTimeoutSeconds;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_options_set_check_editor(heliodrum_scan_options* options, int32_t on,
                                                                    uint32_t timeout_ms) {
    return SetValue(options, [on, timeout_ms](heliodrum_scan_options& o) {
        o.options.checkEditor = on != 0;
        // Turning the editor check on also turns the check on, but turning it off leaves `check`
        // as it was. A later set_check with flags 0 clears `check` while `checkEditor` stays on.
        if (o.options.checkEditor) o.options.check = true;
        o.options.editorTimeoutSeconds =
            timeout_ms ? timeout_ms / 1000.0 : heliodrum::SScanOptions().editorTimeoutSeconds;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_start(const heliodrum_scan_options* options, heliodrum_scan** scan,
                                                 char** error_text) {
    heliodrum::ClearOut(error_text);
    if (scan) *scan = nullptr;
    return Guarded(error_text, [&] {
        if (!options || !scan) return HELIODRUM_SCAN_E_ARGUMENT;
        // The options are copied, so the host may change or destroy its options object once the
        // start returns.
        heliodrum::SScanOptions prepared = options->options;
        std::string problem;
        if (!heliodrum::PrepareHostScanOptions(prepared, problem))
            return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, problem, error_text);
        // the display paths are read from the process's environment
        if (options->linuxDrivesGiven)
            SetEnvironmentVariableW(heliodrum::kLinuxDrivesVariable,
                                    options->linuxDrives.empty() ? nullptr : options->linuxDrives.c_str());
        // Only the failure to get a thread is turned into an error text here; the CRunningScan
        // constructor throws std::system_error in that case.
        try {
            *scan = new heliodrum_scan(prepared, options->delivery);
        } catch (const std::system_error& error) {
            return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, std::string("no thread for the scan: ") + error.what(),
                                   error_text);
        }
        return HELIODRUM_SCAN_OK;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_next_event(heliodrum_scan* scan, uint32_t timeout_ms, char** event_json) {
    heliodrum::ClearOut(event_json);
    return Guarded(nullptr, [&] {
        if (!scan || !event_json) return HELIODRUM_SCAN_E_ARGUMENT;
        // Refused from inside the callback: the scan's thread is the one waiting there, so it
        // could never queue the event this call would wait for.
        if (!scan->running.Polled() || scan->running.InOwnCallback()) return HELIODRUM_SCAN_E_STATE;
        std::string text;
        // Events already queued are still handed out after the scan ends; E_ENDED comes only once
        // the queue is empty.
        switch (scan->running.NextEvent(timeout_ms, text)) {
            case heliodrum::CRunningScan::ENext::kEvent: return heliodrum::HandOut(text, event_json);
            case heliodrum::CRunningScan::ENext::kTimeout: return HELIODRUM_SCAN_E_TIMEOUT;
            case heliodrum::CRunningScan::ENext::kEnded: break;
        }
        return HELIODRUM_SCAN_E_ENDED;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_cancel(heliodrum_scan* scan) {
    // Only raises the stop flag, so it needs no Guarded. It is allowed from inside the callback
    // and still answers OK after the scan has ended.
    if (!scan) return HELIODRUM_SCAN_E_ARGUMENT;
    scan->running.Cancel();
    return HELIODRUM_SCAN_OK;
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_wait(heliodrum_scan* scan, uint32_t timeout_ms) {
    return Guarded(nullptr, [&] {
        if (!scan) return HELIODRUM_SCAN_E_ARGUMENT;
        // Inside the callback the scan's thread cannot end, so a wait there would never return.
        if (scan->running.InOwnCallback()) return HELIODRUM_SCAN_E_STATE;
        return scan->running.Wait(timeout_ms) ? HELIODRUM_SCAN_OK : HELIODRUM_SCAN_E_TIMEOUT;
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_scan_result(heliodrum_scan* scan, int32_t* exit_code, int32_t* list_saved,
                                                  int32_t* stopped, char** error_text) {
    heliodrum::ClearOut(error_text);
    return Guarded(error_text, [&] {
        if (!scan) return HELIODRUM_SCAN_E_ARGUMENT;
        // Wait(0) only tests for the end, without waiting, so asking before the scan has ended
        // gives E_STATE.
        if (scan->running.InOwnCallback() || !scan->running.Wait(0)) return HELIODRUM_SCAN_E_STATE;
        const heliodrum::SScanOutcome outcome = scan->running.Outcome();
        // Each output is optional. The values are filled even when the scan failed; the exit code
        // then stays at its default of 1.
        if (exit_code) *exit_code = outcome.exitCode;
        if (list_saved) *list_saved = outcome.listSaved ? 1 : 0;
        if (stopped) *stopped = outcome.stopped ? 1 : 0;
        // The outputs are already written when the failure text is returned with E_FAILED.
        if (!outcome.failure.empty()) return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, outcome.failure, error_text);
        return HELIODRUM_SCAN_OK;
    });
}

void HELIODRUM_SCAN_CALL heliodrum_scan_close(heliodrum_scan* scan) {
    // from its own callback the close would wait for itself: refused
    if (!scan || scan->running.InOwnCallback()) return;
    // Deleting cancels the scan and blocks until its thread has joined.
    heliodrum::GuardedQuietly([&] { delete scan; });
}

}  // extern "C"
