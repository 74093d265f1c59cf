/*
 * A host written in C, built against the installed package: it uses
 * heliodrum_scan.dll the way a host in any language would.
 *
 *   c_client <arch> <work folder> <installed server> <installed scanner>
 *
 * The work folder holds "whole" (plain_effect, shell and entry_faults) and
 * "cancelled" (a shell and some forty copies of a plug-in that works for
 * about 100 ms in its entry point, so that a cancel lands long before the
 * end, however late it is seen). The client checks the servers it is given, scans
 * "whole" with checks and its events through the callback and reads the list
 * back through the list getters (the checks too), then scans "cancelled" with
 * polled events and cancels it after its first finished entry. It prints what
 * it found and ends non-zero at the first thing that is not as it should be.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "heliodrum_scan.h"

static int g_failures = 0;

#define CHECK(condition, ...)                          \
    do {                                               \
        if (!(condition)) {                            \
            printf("FAILED (line %d): ", __LINE__);    \
            printf(__VA_ARGS__);                       \
            printf("\n");                              \
            ++g_failures;                              \
        }                                              \
    } while (0)

/* Paths are joined with a backslash; the arguments are Windows paths. */
static char* Join(const char* folder, const char* name) {
    char* path = (char*)malloc(strlen(folder) + strlen(name) + 2);
    sprintf(path, "%s\\%s", folder, name);
    return path;
}

static int Contains(const char* text, const char* part) { return text && strstr(text, part) != NULL; }

/* ---- the servers ---- */

static void CheckServers(const char* arch, const char* server, const char* scanner) {
    const char* other = strcmp(arch, "x64") == 0 ? "x86" : "x64";
    char self[MAX_PATH];
    char* reason = NULL;
    int32_t result = heliodrum_scan_check_server(server, arch, &reason);
    CHECK(result == HELIODRUM_SCAN_OK && reason == NULL, "own server refused (%d): %s", (int)result,
          reason ? reason : "");
    heliodrum_scan_free(reason);

    result = heliodrum_scan_check_server(server, other, &reason);
    CHECK(result == HELIODRUM_SCAN_E_REFUSED && Contains(reason, "is not a scan server for"),
          "server for the other architecture: %d %s", (int)result, reason ? reason : "(none)");
    printf("other architecture: %s\n", reason ? reason : "(none)");
    heliodrum_scan_free(reason);

    /* this program: the right machine, no build id */
    GetModuleFileNameA(NULL, self, MAX_PATH);
    result = heliodrum_scan_check_server(self, arch, &reason);
    CHECK(result == HELIODRUM_SCAN_E_REFUSED && Contains(reason, "is from another build"),
          "a program without build id: %d %s", (int)result, reason ? reason : "(none)");
    printf("no build id: %s\n", reason ? reason : "(none)");
    heliodrum_scan_free(reason);

    /* the scanner: this build, but no server */
    result = heliodrum_scan_check_server(scanner, arch, &reason);
    CHECK(result == HELIODRUM_SCAN_E_REFUSED && Contains(reason, "no scan server"), "the scanner: %d %s",
          (int)result, reason ? reason : "(none)");
    heliodrum_scan_free(reason);

    CHECK(heliodrum_scan_check_server(server, "arm64", &reason) == HELIODRUM_SCAN_E_ARGUMENT && reason == NULL,
          "an unknown architecture is no argument");
}

/* ---- a scan with the callback ---- */

typedef struct {
    long lastSeq;
    int outOfOrder;
    int entriesFinished;
    int checksFinished;
    int scanEnded;
    int afterEnd;
    /* the scan's handle, set by the starting thread once start returns */
    void* volatile scan;
    int ownCallsChecked;
    int ownCallsAllowed; /* waits and results on its own scan that did not refuse */
} SCallbackCounts;

/* The number after `member` ("\"seq\":") in an event's text; -1 without one. */
static long NumberOf(const char* json, const char* member) {
    const char* at = json ? strstr(json, member) : NULL;
    return at ? strtol(at + strlen(member), NULL, 10) : -1;
}

static void HELIODRUM_SCAN_CALL OnEvent(void* context, const char* event_json) {
    SCallbackCounts* counts = (SCallbackCounts*)context;
    const long seq = NumberOf(event_json, "\"seq\":");
    if (seq != counts->lastSeq + 1) ++counts->outOfOrder;
    counts->lastSeq = seq;
    if (counts->scanEnded) ++counts->afterEnd;
    if (Contains(event_json, "\"type\":\"entry-finished\"")) ++counts->entriesFinished;
    if (Contains(event_json, "\"type\":\"check-finished\"")) ++counts->checksFinished;
    if (Contains(event_json, "\"type\":\"scan-ended\"")) ++counts->scanEnded;
    {
        /* waiting for its own scan, or taking its result, from inside its
           callback would wait for the callback itself: refused */
        heliodrum_scan* scan = (heliodrum_scan*)InterlockedCompareExchangePointer((void* volatile*)&counts->scan, NULL, NULL);
        int32_t exitCode;
        if (scan && Contains(event_json, "\"type\":\"entry-finished\"")) {
            ++counts->ownCallsChecked;
            /* a second, not forever: a wait that is not refused must not hang the test */
            if (heliodrum_scan_wait(scan, 1000) != HELIODRUM_SCAN_E_STATE) ++counts->ownCallsAllowed;
            if (heliodrum_scan_result(scan, &exitCode, NULL, NULL, NULL) != HELIODRUM_SCAN_E_STATE) ++counts->ownCallsAllowed;
        }
    }
}

static heliodrum_scan_options* Options(const char* folder, const char* list, const char* dumps) {
    heliodrum_scan_options* options = heliodrum_scan_options_create();
    CHECK(options != NULL, "no options");
    CHECK(heliodrum_scan_options_add_folder(options, folder) == HELIODRUM_SCAN_OK, "add folder");
    CHECK(heliodrum_scan_options_set_list_path(options, list) == HELIODRUM_SCAN_OK, "list path");
    CHECK(heliodrum_scan_options_set_dump_folder(options, dumps) == HELIODRUM_SCAN_OK, "dump folder");
    /* generous: x86 servers start and load through an emulator here */
    CHECK(heliodrum_scan_options_set_timeout_ms(options, 60000) == HELIODRUM_SCAN_OK, "timeout");
    CHECK(heliodrum_scan_options_set_timeout_ms(options, 0) == HELIODRUM_SCAN_E_ARGUMENT, "a zero timeout is refused");
    CHECK(heliodrum_scan_options_set_server(options, "sparc", "x.exe") == HELIODRUM_SCAN_E_ARGUMENT,
          "an unknown server architecture is refused");
    return options;
}

static char* Field(int32_t(HELIODRUM_SCAN_CALL* get)(const heliodrum_list*, uint32_t, char**),
                   const heliodrum_list* list, uint32_t index) {
    char* text = NULL;
    CHECK(get(list, index, &text) == HELIODRUM_SCAN_OK && text != NULL, "entry %u", (unsigned)index);
    return text;
}

/* The entry for a file name (and sub-plug-in id, "" for the module), or -1. */
static long FindEntry(const heliodrum_list* list, const char* file, const char* subId) {
    uint32_t i;
    for (i = 0; i < heliodrum_list_count(list); ++i) {
        char* path = Field(heliodrum_list_entry_path, list, i);
        char* sub = Field(heliodrum_list_entry_sub_id, list, i);
        const char* name = path ? strrchr(path, '\\') : NULL;
        const int found = name && strcmp(name + 1, file) == 0 && sub && strcmp(sub, subId) == 0;
        heliodrum_scan_free(path);
        heliodrum_scan_free(sub);
        if (found) return (long)i;
    }
    return -1;
}

static void ExpectEntry(const heliodrum_list* list, const char* file, const char* subId, const char* status,
                        const char* name, const char* vendor) {
    const long index = FindEntry(list, file, subId);
    char *got, *format;
    CHECK(index >= 0, "no entry %s %s", file, subId);
    if (index < 0) return;
    got = Field(heliodrum_list_entry_status, list, (uint32_t)index);
    CHECK(got && strcmp(got, status) == 0, "%s %s: status %s, not %s", file, subId, got, status);
    heliodrum_scan_free(got);
    got = Field(heliodrum_list_entry_name, list, (uint32_t)index);
    CHECK(got && strcmp(got, name) == 0, "%s %s: name '%s', not '%s'", file, subId, got, name);
    heliodrum_scan_free(got);
    got = Field(heliodrum_list_entry_vendor, list, (uint32_t)index);
    CHECK(got && strcmp(got, vendor) == 0, "%s %s: vendor '%s', not '%s'", file, subId, got, vendor);
    heliodrum_scan_free(got);
    format = Field(heliodrum_list_entry_format, list, (uint32_t)index);
    CHECK(format && strcmp(format, "vst2") == 0, "%s: format %s", file, format);
    heliodrum_scan_free(format);
}

/* An entry's check through its getters: a status and a JSON object that
   names the same status, or "" and "null" for an entry never checked. */
static void ExpectCheck(const heliodrum_list* list, const char* file, const char* subId, int checked) {
    const long index = FindEntry(list, file, subId);
    char *status, *json, *realtime;
    CHECK(index >= 0, "no entry %s %s", file, subId);
    if (index < 0) return;
    status = Field(heliodrum_list_entry_check_status, list, (uint32_t)index);
    json = Field(heliodrum_list_entry_check_json, list, (uint32_t)index);
    /* the test plug-ins neither allocate nor wait while they process */
    realtime = Field(heliodrum_list_entry_check_realtime, list, (uint32_t)index);
    CHECK(realtime && !realtime[0], "%s %s: real-time warning '%s'", file, subId, realtime ? realtime : "(none)");
    heliodrum_scan_free(realtime);
    if (checked) {
        char named[64];
        sprintf(named, "\"status\":\"%s\"", status ? status : "");
        CHECK(status && status[0] && Contains(json, named) && Contains(json, "\"problems\":") &&
                  Contains(json, "\"realtime\":"),
              "%s %s: check %s, %s", file, subId, status, json);
        printf("check of %s %s: %s\n", file, subId, json ? json : "(none)");
    } else {
        CHECK(status && !status[0] && json && strcmp(json, "null") == 0, "%s %s: unchecked, but %s, %s", file, subId,
              status, json);
    }
    heliodrum_scan_free(status);
    heliodrum_scan_free(json);
}

static void ScanWhole(const char* arch, const char* work) {
    char* folder = Join(work, "whole");
    char* listPath = Join(work, "whole.json");
    char* dumps = Join(work, "whole-dumps");
    heliodrum_scan_options* options = Options(folder, listPath, dumps);
    SCallbackCounts counts = {0, 0, 0, 0, 0, 0, NULL, 0, 0};
    heliodrum_scan* scan = NULL;
    heliodrum_list* list = NULL;
    char* error = NULL;
    char* text = NULL;
    int32_t exitCode = -1, saved = -1, stopped = -1;
    uint32_t i;
    long crashed;

    CHECK(heliodrum_scan_options_set_jobs(options, 2) == HELIODRUM_SCAN_OK, "jobs");
    /* each plug-in that scans ok is checked too, within a minute (emulated servers are slow) */
    CHECK(heliodrum_scan_options_set_check(options, HELIODRUM_SCAN_CHECK, 60000) == HELIODRUM_SCAN_OK, "checks");
    CHECK(heliodrum_scan_options_set_check(options, 0x100u, 0) == HELIODRUM_SCAN_E_ARGUMENT,
          "a check flag this version does not know is refused");
    CHECK(heliodrum_scan_options_set_event_callback(options, OnEvent, &counts) == HELIODRUM_SCAN_OK, "callback");
    CHECK(heliodrum_scan_start(options, &scan, &error) == HELIODRUM_SCAN_OK && scan, "start: %s", error);
    heliodrum_scan_options_destroy(options); /* the scan keeps its own copy */
    if (!scan) return;
    InterlockedExchangePointer((void* volatile*)&counts.scan, scan);
    CHECK(heliodrum_scan_next_event(scan, 0, &text) == HELIODRUM_SCAN_E_STATE && text == NULL,
          "events are not polled in this scan");
    CHECK(heliodrum_scan_wait(scan, 600000) == HELIODRUM_SCAN_OK, "the scan did not end");
    CHECK(heliodrum_scan_result(scan, &exitCode, &saved, &stopped, &error) == HELIODRUM_SCAN_OK, "result: %s", error);
    CHECK(exitCode == 0 && saved == 1 && stopped == 0, "exit %d, saved %d, stopped %d", (int)exitCode, (int)saved,
          (int)stopped);
    heliodrum_scan_close(scan);
    CHECK(counts.outOfOrder == 0, "%d events out of order", counts.outOfOrder);
    CHECK(counts.scanEnded == 1 && counts.afterEnd == 0, "scan-ended %d times, %d events after it", counts.scanEnded,
          counts.afterEnd);
    CHECK(counts.ownCallsChecked > 0 && counts.ownCallsAllowed == 0,
          "wait and result on its own scan from its callback: %d of %d calls not refused", counts.ownCallsAllowed,
          counts.ownCallsChecked * 2);

    CHECK(heliodrum_list_open(listPath, &list, &error) == HELIODRUM_SCAN_OK && list, "list: %s", error);
    if (!list) return;
    printf("%s scan: %d events, %d entries finished, %u in the list\n", arch, (int)counts.lastSeq,
           counts.entriesFinished, (unsigned)heliodrum_list_count(list));
    /* entry_faults, plain_effect, the shell and its three sub-plug-ins */
    CHECK(heliodrum_list_count(list) == 6 && heliodrum_list_skipped(list) == 0, "%u entries",
          (unsigned)heliodrum_list_count(list));
    CHECK(counts.entriesFinished == (int)heliodrum_list_count(list), "%d entry-finished events for %u entries",
          counts.entriesFinished, (unsigned)heliodrum_list_count(list));
    ExpectEntry(list, "plain_effect.dll", "", "ok", "plain_effect", "Heliodrum Test Plug-ins");
    ExpectEntry(list, "shell.dll", "", "ok", "Shell 00000000", "Heliodrum Test Plug-ins");
    ExpectEntry(list, "shell.dll", "0000002A", "ok", "Shell 0000002A", "Heliodrum Test Plug-ins");
    ExpectEntry(list, "entry_faults.dll", "", "crashed", "", "");
    /* plain_effect and the shell's three sub-plug-ins are checked; the shell
       itself and the crashed module are not */
    CHECK(counts.checksFinished == 4, "%d check-finished events, not 4", counts.checksFinished);
    ExpectCheck(list, "plain_effect.dll", "", 1);
    ExpectCheck(list, "shell.dll", "0000002A", 1);
    ExpectCheck(list, "shell.dll", "", 0);
    ExpectCheck(list, "entry_faults.dll", "", 0);
    crashed = FindEntry(list, "entry_faults.dll", "");
    if (crashed >= 0) {
        text = Field(heliodrum_list_entry_reason, list, (uint32_t)crashed);
        CHECK(Contains(text, "entry_faults.dll+0x"), "the crash's reason: %s", text);
        printf("crash: %s\n", text);
        heliodrum_scan_free(text);
        text = Field(heliodrum_list_entry_json, list, (uint32_t)crashed);
        CHECK(Contains(text, "\"status\":\"crashed\"") && Contains(text, "whole-dumps"),
              "the crash's entry as JSON: %s", text);
        heliodrum_scan_free(text);
    }
    for (i = 0; i < heliodrum_list_count(list); ++i) {
        text = Field(heliodrum_list_entry_architecture, list, i);
        CHECK(text && strcmp(text, arch) == 0, "entry %u: architecture %s", (unsigned)i, text);
        heliodrum_scan_free(text);
        text = Field(heliodrum_list_entry_json, list, i);
        CHECK(text && text[0] == '{' && Contains(text, "\"path\":"), "entry %u as JSON: %s", (unsigned)i, text);
        heliodrum_scan_free(text);
    }
    CHECK(heliodrum_list_entry_name(list, heliodrum_list_count(list), &text) == HELIODRUM_SCAN_E_ARGUMENT &&
              text == NULL,
          "an index past the end");
    heliodrum_list_close(list);
    free(folder);
    free(listPath);
    free(dumps);
}

/* ---- a scan polled and cancelled ---- */

static void ScanCancelled(const char* work) {
    char* folder = Join(work, "cancelled");
    char* listPath = Join(work, "cancelled.json");
    char* dumps = Join(work, "cancelled-dumps");
    heliodrum_scan_options* options = Options(folder, listPath, dumps);
    heliodrum_scan* scan = NULL;
    heliodrum_list* list = NULL;
    char* error = NULL;
    char* event = NULL;
    char* lastEvent = NULL;
    int32_t result, exitCode = -1, saved = -1, stopped = -1, modulesSaved;
    int cancelled = 0, events = 0, modules = 0, shellEntries = 0, shellModule = 0;
    long found = -1;
    uint32_t i;

    /* one server, so the scan goes module by module */
    CHECK(heliodrum_scan_options_set_jobs(options, 1) == HELIODRUM_SCAN_OK, "jobs");
    CHECK(heliodrum_scan_options_set_event_polling(options, 1) == HELIODRUM_SCAN_OK, "polling");
    CHECK(heliodrum_scan_start(options, &scan, &error) == HELIODRUM_SCAN_OK && scan, "start: %s", error);
    heliodrum_scan_options_destroy(options);
    if (!scan) return;
    while ((result = heliodrum_scan_next_event(scan, 600000, &event)) == HELIODRUM_SCAN_OK) {
        ++events;
        if (Contains(event, "\"type\":\"modules-found\"")) found = NumberOf(event, "\"count\":");
        if (!cancelled && Contains(event, "\"type\":\"entry-finished\"")) {
            CHECK(heliodrum_scan_cancel(scan) == HELIODRUM_SCAN_OK, "cancel");
            cancelled = 1;
        }
        heliodrum_scan_free(lastEvent);
        lastEvent = event;
    }
    CHECK(result == HELIODRUM_SCAN_E_ENDED, "polling ended with %d", (int)result);
    CHECK(cancelled, "no entry finished");
    CHECK(Contains(lastEvent, "\"type\":\"scan-ended\"") && Contains(lastEvent, "\"stopped\":true"),
          "the last event: %s", lastEvent);
    printf("cancelled scan: %d events, the last %s\n", events, lastEvent ? lastEvent : "(none)");
    modulesSaved = (int32_t)NumberOf(lastEvent, "\"modulesSaved\":");
    heliodrum_scan_free(lastEvent);
    CHECK(heliodrum_scan_wait(scan, 0) == HELIODRUM_SCAN_OK, "ended, but wait says it runs");
    CHECK(heliodrum_scan_result(scan, &exitCode, &saved, &stopped, &error) == HELIODRUM_SCAN_OK, "result: %s", error);
    CHECK(exitCode == 0 && saved == 1 && stopped == 1, "exit %d, saved %d, stopped %d", (int)exitCode, (int)saved,
          (int)stopped);
    CHECK(heliodrum_scan_next_event(scan, 0, &event) == HELIODRUM_SCAN_E_ENDED, "an event after the end");
    heliodrum_scan_close(scan);

    CHECK(heliodrum_list_open(listPath, &list, &error) == HELIODRUM_SCAN_OK && list, "list: %s", error);
    if (!list) return;
    for (i = 0; i < heliodrum_list_count(list); ++i) {
        char* path = Field(heliodrum_list_entry_path, list, i);
        char* sub = Field(heliodrum_list_entry_sub_id, list, i);
        char* status = Field(heliodrum_list_entry_status, list, i);
        const int isShell = Contains(path, "\\a_shell.dll");
        CHECK(status && strcmp(status, "ok") == 0, "%s %s: %s", path, sub, status);
        if (sub && !sub[0]) ++modules;
        if (isShell) ++shellEntries;
        if (isShell && sub && !sub[0]) shellModule = 1;
        heliodrum_scan_free(path);
        heliodrum_scan_free(sub);
        heliodrum_scan_free(status);
    }
    /* a module is saved whole or not at all: the shell with its three, or none */
    CHECK(shellEntries == (shellModule ? 4 : 0), "the shell has %d entries", shellEntries);
    CHECK(modules == modulesSaved, "%d modules in the list, %d saved by the scan's count", modules, (int)modulesSaved);
    CHECK(found > 20 && modules < found / 2, "%d of %ld modules saved after the cancel", modules, found);
    printf("cancelled scan: %d of %ld modules saved, the shell %s\n", modules, found,
           shellModule ? "whole" : "not at all");
    heliodrum_list_close(list);
    free(folder);
    free(listPath);
    free(dumps);
}

int main(int argc, char** argv) {
    char* version = NULL;
    int32_t interfaceVersion;
    heliodrum_list* list = NULL;
    char* error = NULL;
    if (argc != 5) {
        printf("usage: c_client <arch> <work folder> <installed server> <installed scanner>\n");
        return 2;
    }
    interfaceVersion = heliodrum_scan_version(&version);
    CHECK(interfaceVersion == HELIODRUM_SCAN_INTERFACE_VERSION, "interface version %d", (int)interfaceVersion);
    CHECK(Contains(version, argv[1]) && Contains(version, "build "), "version text %s", version);
    printf("interface %d, %s\n", (int)interfaceVersion, version ? version : "(none)");
    heliodrum_scan_free(version);

    CHECK(heliodrum_list_open("C:\\no\\such\\list.json", &list, &error) == HELIODRUM_SCAN_E_FAILED && list == NULL &&
              Contains(error, "does not exist"),
          "a missing list: %s", error ? error : "(no reason)");
    heliodrum_scan_free(error);
    CheckServers(argv[1], argv[3], argv[4]);
    ScanWhole(argv[1], argv[2]);
    ScanCancelled(argv[2]);
    printf("%s\n", g_failures ? "c client: FAILED" : "c client: all checks passed");
    return g_failures ? 1 : 0;
}
