/*
 * heliodrum_scan.h: the C interface of heliodrum_scan.dll, the plug-in
 * scanner as a library. A host starts a scan of plug-in folders (the scan
 * servers load the plug-ins, never the host), watches its live events,
 * cancels it, and reads the plug-in list it writes. The DLL exists for x86
 * and x64 and needs no runtime DLL beside it; the servers
 * (ScanServer-x86.exe, ScanServer-x64.exe) are looked for next to it.
 *
 * Only C types cross this interface: UTF-8 texts, fixed-width integers and
 * handles to types the host never sees inside. No C++ exception leaves the
 * library: a failure is a result code, with its reason as a text where one
 * can be given.
 *
 * CALLING CONVENTION
 *   Every function and the event callback are __cdecl on both architectures
 *   (HELIODRUM_SCAN_CALL). The DLL exports undecorated names, exactly the
 *   functions declared here (heliodrum_scan.def).
 *
 * TEXTS AND OWNERSHIP
 *   Texts passed in are UTF-8 and NUL-terminated; the library copies what it
 *   keeps and never holds on to the caller's pointer. A text that is not
 *   valid UTF-8 is refused with HELIODRUM_SCAN_E_ARGUMENT.
 *   Every text the library hands out through a `char**` parameter is the
 *   caller's: it is NUL-terminated UTF-8 and must be given back to
 *   heliodrum_scan_free, never to the caller's own free(). Where a function
 *   fails, such a parameter is set to NULL (or, for `error_text`, to the
 *   reason, also freed with heliodrum_scan_free). A `char**` given as NULL
 *   means the caller does not want that text, where the text comes beside
 *   the function's own answer (`error_text`, `scanner_version`); a function
 *   whose answer is the text (heliodrum_scan_next_event, the entry getters)
 *   refuses NULL with HELIODRUM_SCAN_E_ARGUMENT.
 *   The one exception is the text an event callback receives: it is lent for
 *   the call only; copy it to keep it.
 *   Handles are freed by their own functions: heliodrum_scan_options_destroy,
 *   heliodrum_scan_close, heliodrum_list_close.
 *
 * THREADS
 *   - An options object is used by one thread at a time. heliodrum_scan_start
 *     copies it: it may be changed or destroyed right after.
 *   - A scan handle: heliodrum_scan_cancel, heliodrum_scan_next_event,
 *     heliodrum_scan_wait and heliodrum_scan_result may be called from any
 *     thread, also at the same time. heliodrum_scan_close is called once,
 *     when no other thread is inside a function of that scan; it cancels a
 *     scan still running and waits for its end.
 *   - The event callback is called on a scanner thread (not the thread that
 *     started the scan), one event at a time, in order. While it runs, the
 *     scan's servers wait to report: it should return quickly (hand the text
 *     to the host's own thread). It may call heliodrum_scan_cancel on its own
 *     scan and any function of the list and version groups. It must not call
 *     heliodrum_scan_wait, heliodrum_scan_result, heliodrum_scan_next_event
 *     or heliodrum_scan_close on its own scan (wait and close would wait for
 *     the callback itself): there the first three return
 *     HELIODRUM_SCAN_E_STATE and close does nothing.
 *   - A list handle is read only: its functions may be called from any
 *     thread, also at the same time; heliodrum_list_close once, at the end.
 *   - Close every scan before the library is unloaded (FreeLibrary) or the
 *     process ends.
 *
 * GROWTH
 *   Later versions only add functions and option setters (and members to
 *   the events' JSON objects); a function declared here never changes its
 *   signature or meaning, and its name stays exported. A host that needs a
 *   function added later checks heliodrum_scan_version() against the
 *   interface version that brought it (noted at each function added after
 *   version 1) before it looks the function up.
 */
#ifndef HELIODRUM_SCAN_H
#define HELIODRUM_SCAN_H

#include <stdint.h>

#if defined(_WIN32)
#define HELIODRUM_SCAN_CALL __cdecl
#else
#define HELIODRUM_SCAN_CALL
#endif

/* The library defines HELIODRUM_SCAN_IMPORT as empty while it is built; a
   host that loads the functions itself (GetProcAddress) may do the same. */
#ifndef HELIODRUM_SCAN_IMPORT
#if defined(_WIN32)
#define HELIODRUM_SCAN_IMPORT __declspec(dllimport)
#else
#define HELIODRUM_SCAN_IMPORT
#endif
#endif

#define HELIODRUM_SCAN_API(type) HELIODRUM_SCAN_IMPORT type HELIODRUM_SCAN_CALL

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version this header declares. 2: checks of plug-ins
   (heliodrum_scan_options_set_check, heliodrum_list_entry_check_json,
   heliodrum_list_entry_check_status; the events check-started and
   check-finished). 3: editor pictures (heliodrum_scan_options_set_check_editor;
   a check's "picture" and "editorSize", and its stage "editor"). 4: a check
   that runs a plug-in as a host does (the stages "automation", "precision",
   "offline" and "instances"; a check's "warnings", "precision64",
   "parametersAutomated" and "realtime"; heliodrum_list_entry_check_realtime).
   5: what a host's plug-in browser shows (an entry's "presets", "ara",
   "araFactory", "replaces", "replacedBy" and "browseProblems";
   heliodrum_list_entry_preset_count and the getters after it; a check's
   "editorGpu"). 6: what a plug-in left behind (an entry's "programs" and
   "programCount"; heliodrum_list_entry_program_count and the getters after
   it; more texts in "leftBehind"). */
#define HELIODRUM_SCAN_INTERFACE_VERSION 6

/* Result codes. */
#define HELIODRUM_SCAN_OK 0
#define HELIODRUM_SCAN_E_ARGUMENT 1 /* a null handle or text, an unknown architecture, ... */
#define HELIODRUM_SCAN_E_STATE 2    /* not now: the scan runs, events are not polled, in its own callback */
#define HELIODRUM_SCAN_E_TIMEOUT 3  /* nothing within the time given */
#define HELIODRUM_SCAN_E_ENDED 4    /* the scan has ended and every event has been taken */
#define HELIODRUM_SCAN_E_FAILED 5   /* it could not be done; `error_text` says why */
#define HELIODRUM_SCAN_E_REFUSED 6  /* heliodrum_scan_check_server: not a server to trust */
#define HELIODRUM_SCAN_E_MEMORY 7   /* out of memory */
#define HELIODRUM_SCAN_E_INTERNAL 8 /* a fault of the library; `error_text` says what */

/* heliodrum_scan_wait and heliodrum_scan_next_event: wait as long as it takes. */
#define HELIODRUM_SCAN_WAIT_FOREVER 0xFFFFFFFFu

typedef struct heliodrum_scan_options heliodrum_scan_options;
typedef struct heliodrum_scan heliodrum_scan;
typedef struct heliodrum_list heliodrum_list;

/* Called with each live event of a scan as one JSON object's text (one line,
   UTF-8). Every event has "type" and "seq" (1, 2, 3, ... within a scan); the
   types: "scan-started", "modules-found", "request-started",
   "server-started", "server-retired", "failure", "entry-finished" (its
   "entry" is the list entry as the list file holds it), "warning",
   "check-started" and "check-finished" (interface version 2, with checks
   asked for) and, last, "scan-ended". `context` is the one given with the
   callback. */
typedef void(HELIODRUM_SCAN_CALL* heliodrum_scan_event_callback)(void* context, const char* event_json);

/* ---- version ---- */

/* Returns the library's interface version (HELIODRUM_SCAN_INTERFACE_VERSION
   of the header it was built with), and, when `scanner_version` is not NULL,
   the scanner's version text, e.g. "Heliodrum Plugin Scan 1.0.0 (x64, build
   1f0c...)". */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_version(char** scanner_version);

/* Frees a text the library handed out; NULL is ignored. */
HELIODRUM_SCAN_API(void) heliodrum_scan_free(char* text);

/* ---- options ---- */

/* A new options object with the defaults: no folder, the list
   "plugin-list.json" in the working folder, the servers next to the DLL
   (else next to the program that loaded it),
   one job per processor, 30 s per request, the dumps in
   "plugin-scan-dumps" next to the list, no events. NULL when out of memory. */
HELIODRUM_SCAN_API(heliodrum_scan_options*) heliodrum_scan_options_create(void);
HELIODRUM_SCAN_API(void) heliodrum_scan_options_destroy(heliodrum_scan_options* options);

/* Relative paths in the options are taken against the working folder at the
   moment of heliodrum_scan_start; changing it later does not move the scan. */

/* A folder (or one module file) to scan; call once per folder. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_add_folder(heliodrum_scan_options* options, const char* folder);
/* Non-zero: with no folder added, scan the places plug-ins are installed to
   (VSTPluginsPath, Program Files, Common Files, CLAP_PATH). */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_standard_locations(heliodrum_scan_options* options, int32_t on);
/* The plug-in list to read and update. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_list_path(heliodrum_scan_options* options, const char* path);
/* Where crashing servers leave their minidumps. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_dump_folder(heliodrum_scan_options* options, const char* folder);
/* Also write the scan as one HTML page to this file. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_report_path(heliodrum_scan_options* options, const char* path);
/* The server for "x86" or "x64" plug-ins (default: next to the DLL, else
   next to the program that loaded it). */
HELIODRUM_SCAN_API(int32_t)
heliodrum_scan_options_set_server(heliodrum_scan_options* options, const char* architecture, const char* path);
/* Servers at once; 0: one per processor. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_jobs(heliodrum_scan_options* options, uint32_t jobs);
/* The time one request may take before its server is ended (at least 1 ms). */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_timeout_ms(heliodrum_scan_options* options, uint32_t milliseconds);
/* Interface version 2. The memory a server may hold while it works, in MiB:
   a server past it is ended within about a second and its plug-in listed
   "timeout" with a reason that names the memory. Negative: the default (4096
   for 64-bit servers, none for 32-bit ones); 0: no limit; set: that limit for
   servers of both architectures. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_memory_limit_mib(heliodrum_scan_options* options, int32_t mib);
/* Non-zero: scan unchanged modules again (not those that crashed or hung). */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_rescan(heliodrum_scan_options* options, int32_t on);
/* Non-zero: scan again every module whose last scan was not ok. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_retry_failed(heliodrum_scan_options* options, int32_t on);
/* Non-zero: list VST3 bundles that carry a moduleinfo.json from it, without
   loading them. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_trust_moduleinfo(heliodrum_scan_options* options, int32_t on);
/* The scan runs in the Wine prefix at this Linux folder (the host runs
   there): with no folder added it scans the prefix's standard locations, and
   the scan's messages name the prefix. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_wine_prefix(heliodrum_scan_options* options, const char* linux_folder);
/* The Wine drives as Linux folders, "c:=/home/u/.wine/drive_c;z:=/", so
   that messages and the HTML page show Linux paths. They are set as
   HELIODRUM_LINUX_DRIVES in the process environment when the scan starts. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_linux_drives(heliodrum_scan_options* options, const char* drives);
/* Events go to `callback` (NULL: none), with `context` handed back. */
HELIODRUM_SCAN_API(int32_t)
heliodrum_scan_options_set_event_callback(heliodrum_scan_options* options, heliodrum_scan_event_callback callback,
                                          void* context);
/* Non-zero: events are also kept for heliodrum_scan_next_event, until
   taken (a host that polls must take them, or they pile up). */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_options_set_event_polling(heliodrum_scan_options* options, int32_t on);

/* Flags of heliodrum_scan_options_set_check. */
#define HELIODRUM_SCAN_CHECK 0x1u   /* check each plug-in that scans ok */
#define HELIODRUM_SCAN_RECHECK 0x2u /* check again the plug-ins of unchanged modules (implies HELIODRUM_SCAN_CHECK) */

/* Checks (interface version 2). With HELIODRUM_SCAN_CHECK each plug-in that
   scans ok is checked right after its scan, on the same server: the server
   makes instances of it and runs it as a host would (set-up, processing at
   several sample rates and block sizes, restart, state saved and loaded,
   latency, tail, parameters, editor). The entry keeps the check beside its
   scan (heliodrum_list_entry_check_json); a check that fails, crashes or
   hangs never changes the entry's own status. A module whose file is
   unchanged keeps its plug-ins' checks and is not checked again; one whose
   plug-ins have no check yet gets them checked without being scanned
   again. HELIODRUM_SCAN_RECHECK checks those again. `flags`: 0 (no checks,
   the default) or HELIODRUM_SCAN_CHECK, optionally with
   HELIODRUM_SCAN_RECHECK; another bit is refused with
   HELIODRUM_SCAN_E_ARGUMENT. `timeout_ms`: the time one check may take
   before its server is ended; 0: the default, 30 s. */
HELIODRUM_SCAN_API(int32_t)
heliodrum_scan_options_set_check(heliodrum_scan_options* options, uint32_t flags, uint32_t timeout_ms);

/* Editor pictures (interface version 3). Non-zero `on`: each check also
   opens the plug-in's editor in a window of its own, as a host does, lets
   it draw, keeps a PNG picture of it and closes it; the check's JSON then
   names the file ("picture", in a folder "plugin-editor-pictures" next to
   the list) and its size ("editorSize"). It turns checks on
   (HELIODRUM_SCAN_CHECK) when they are not. An editor that crashes or hangs
   is the check's failure at stage "editor". It needs a display: without
   one the scan says so once (a "warning" event) and checks go on without
   editors. An unchanged module keeps its pictures; a kept check that could
   have had one is made again. `timeout_ms`: the time an editor may take to
   open, draw and close, from the moment its stage begins; 0: the default,
   10 s. Zero `on` turns pictures off and leaves checks as they are. */
HELIODRUM_SCAN_API(int32_t)
heliodrum_scan_options_set_check_editor(heliodrum_scan_options* options, int32_t on, uint32_t timeout_ms);

/* ---- a scan ---- */

/* Starts a scan on a thread of its own and returns at once with its handle
   in `*scan`. HELIODRUM_SCAN_E_FAILED with `error_text` when there is
   nothing to scan (no folder, no standard locations) or no thread. */
HELIODRUM_SCAN_API(int32_t)
heliodrum_scan_start(const heliodrum_scan_options* options, heliodrum_scan** scan, char** error_text);

/* Waits up to `timeout_ms` for the next event of a scan started with event
   polling and hands out its text (free with heliodrum_scan_free).
   HELIODRUM_SCAN_E_TIMEOUT: none came; HELIODRUM_SCAN_E_ENDED: the scan has
   ended and every event was taken; HELIODRUM_SCAN_E_STATE: not polled. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_next_event(heliodrum_scan* scan, uint32_t timeout_ms, char** event_json);

/* Asks the scan to stop as Ctrl+C stops the command: requests under way
   finish, nothing new starts, and the list saves only modules scanned
   whole. Returns at once; any thread, also the callback. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_cancel(heliodrum_scan* scan);

/* Waits up to `timeout_ms` for the scan's end: HELIODRUM_SCAN_OK once it has
   ended (its last event, "scan-ended", delivered to the callback),
   HELIODRUM_SCAN_E_TIMEOUT while it runs. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_wait(heliodrum_scan* scan, uint32_t timeout_ms);

/* How an ended scan ended (HELIODRUM_SCAN_E_STATE while it runs); any
   pointer may be NULL. `exit_code`: the command's (0 once the list is
   written, whatever the plug-ins did; 1 when it could not be); `list_saved`:
   1 when the list was written; `stopped`: 1 when it was cancelled before its
   end. HELIODRUM_SCAN_E_FAILED with `error_text` when the scan itself failed
   (then exit_code 1, list_saved 0). */
HELIODRUM_SCAN_API(int32_t)
heliodrum_scan_result(heliodrum_scan* scan, int32_t* exit_code, int32_t* list_saved, int32_t* stopped,
                      char** error_text);

/* Cancels the scan if it runs, waits for its end and frees the handle;
   events not taken are dropped. NULL is ignored. */
HELIODRUM_SCAN_API(void) heliodrum_scan_close(heliodrum_scan* scan);

/* Whether `path` is a scan server of this library's build for
   `architecture` ("x86" or "x64"), told from its file without starting it:
   HELIODRUM_SCAN_OK, or HELIODRUM_SCAN_E_REFUSED with the reason in
   `reason` ("the server ... is from another build: ..."). For hosts that
   start servers themselves. */
HELIODRUM_SCAN_API(int32_t) heliodrum_scan_check_server(const char* path, const char* architecture, char** reason);

/* ---- the plug-in list ---- */

/* Reads a list file; HELIODRUM_SCAN_E_FAILED with `error_text` when it is
   missing or not a plug-in list. Entries that cannot be read are left out
   (heliodrum_list_skipped counts them). */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_open(const char* path, heliodrum_list** list, char** error_text);
HELIODRUM_SCAN_API(void) heliodrum_list_close(heliodrum_list* list);
/* Entries, in the list's order: each module followed by its sub-plug-ins. */
HELIODRUM_SCAN_API(uint32_t) heliodrum_list_count(const heliodrum_list* list);
HELIODRUM_SCAN_API(uint32_t) heliodrum_list_skipped(const heliodrum_list* list);

/* One entry as one JSON object's text, as the list file holds it. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_json(const heliodrum_list* list, uint32_t index, char** json);
/* One member of an entry; HELIODRUM_SCAN_E_ARGUMENT for an index past the
   end. path: the module (a VST3 bundle's folder); format: "vst2", "vst3",
   "clap"; architecture: "x86", "x64" or ""; status: "ok", "failed",
   "timeout", "crashed", "error", "unsupported", "unreadable", "skipped"
   (and any status a later version adds: treat one you do not know as not
   ok); name and
   vendor: the plug-in's, from its report, or "" without one; sub_id: the
   sub-plug-in's id (a shell's sub-plug-in, a VST3 class, a CLAP plug-in),
   "" for the module's own entry; reason: why the status is not ok. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_path(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_format(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_architecture(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_status(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_name(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_vendor(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_sub_id(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_reason(const heliodrum_list* list, uint32_t index, char** text);
/* The entry's check (interface version 2): its status "passed", "failed",
   "crashed", "timeout" or "error", "" when the plug-in was never checked;
   and the whole check as one JSON object's text, as the list file holds it
   ("status", "stage", "problems", "warnings", "sampleRates", "latency",
   "tail", "parameters", "editor", "stateRoundTrip", "nonFinite", "peakDb",
   "realtimeFactor", "precision64", "parametersAutomated", "realtime",
   "editorGpu" (interface version 5), "seconds", and "dump", "crash", "hang", "windows" for a check that
   crashed or hung), or "null" when it was never checked. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_check_status(const heliodrum_list* list, uint32_t index, char** text);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_check_json(const heliodrum_list* list, uint32_t index, char** json);
/* The check's real-time warning (interface version 4), as a host would show
   it before insertion: "not real-time safe: allocates and sleeps on the audio
   thread" when the plug-in's module allocated, waited, slept or called files
   or the registry inside its process calls on the check's audio thread; ""
   when it did none of these, or was never checked. A warning only: such a
   check still passes. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_check_realtime(const heliodrum_list* list, uint32_t index,
                                                                char** text);

/* What a host's plug-in browser shows beside the plug-in (interface version
   5), as the list keeps it on the plug-in's own entry (a VST 2 module or
   shell sub-plug-in, a VST3 class, a CLAP plug-in; host/README.md tells which
   entry gets what). Every text is the plug-in's own: show it escaped. Like
   the getters above, each returns HELIODRUM_SCAN_E_ARGUMENT for an index
   (or item) past the end, and may be called from any thread.

   The presets: `count` every preset the plug-in has, which may be more than
   are listed (a list holds at most 1000); -1 when its scan told nothing of
   presets (a list written before version 5, a failed scan). `item_count`
   the presets listed; each listed preset's texts by `member`: */
#define HELIODRUM_PRESET_NAME 0u
#define HELIODRUM_PRESET_KIND 1u     /* "program", "program-list", "file", "discovered" */
#define HELIODRUM_PRESET_GROUP 2u    /* the program list's name, the file's folder, the provider's name */
#define HELIODRUM_PRESET_LOCATION 3u /* a VST3 program list's unit, a preset file's path */
#define HELIODRUM_PRESET_LOAD_KEY 4u /* "<list id>:<program index>" of a VST3 program, a CLAP preset's key */
/* (another member is refused with HELIODRUM_SCAN_E_ARGUMENT; a text the
   preset does not have is ""). */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_preset_count(const heliodrum_list* list, uint32_t index,
                                                              int64_t* count);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_preset_item_count(const heliodrum_list* list, uint32_t index,
                                                                   uint32_t* count);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_preset_item(const heliodrum_list* list, uint32_t index, uint32_t item,
                                                             uint32_t member, char** text);
/* Whether the plug-in is an ARA plug-in: `*ara` 1 or 0, -1 when not known
   (VST 2 entries, modules' own entries, lists before version 5). Its ARA
   factory's texts by `member` ("" for a plug-in that is none): */
#define HELIODRUM_ARA_FACTORY_ID 0u
#define HELIODRUM_ARA_FACTORY_NAME 1u
#define HELIODRUM_ARA_FACTORY_VENDOR 2u
#define HELIODRUM_ARA_FACTORY_VERSION 3u
#define HELIODRUM_ARA_FACTORY_URL 4u
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_ara(const heliodrum_list* list, uint32_t index, int32_t* ara);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_ara_factory(const heliodrum_list* list, uint32_t index,
                                                             uint32_t member, char** text);
/* The class ids (32 upper-case hexadecimal digits) a VST3 class says it
   replaces: a VST 2 plug-in's, made from its unique id and name, or an older
   VST3 class's. A project that names one may load this class instead. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_replaces_count(const heliodrum_list* list, uint32_t index,
                                                               uint32_t* count);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_replaces(const heliodrum_list* list, uint32_t index, uint32_t at,
                                                          char** class_id);
/* The class id of the VST3 class of the same list that replaces a VST 2
   plug-in (its entry's "replacedBy" names its name and path), "" when none
   does. Found over the whole list each time a scan saves it. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_replaced_by(const heliodrum_list* list, uint32_t index,
                                                             char** class_id);
/* What could not be read of the plug-in's presets, ARA factories or
   compatibility, each in words. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_browse_problem_count(const heliodrum_list* list, uint32_t index,
                                                                      uint32_t* count);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_browse_problem(const heliodrum_list* list, uint32_t index, uint32_t at,
                                                                char** text);

/* The programs the module started while it was scanned (interface version
   6): processes of the server's that were not there before the module was
   loaded, which the server ended when it let the module go. `count` how
   many it started in all (0: none), which may be more than are named (a
   name started twice counts twice; at most 32 names are kept); `name_count`
   the file names kept ("updater.exe"), each once, in the order seen, each
   by `at`. The names are the plug-in's doing: show them escaped. */
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_program_count(const heliodrum_list* list, uint32_t index,
                                                               uint32_t* count);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_program_name_count(const heliodrum_list* list, uint32_t index,
                                                                    uint32_t* count);
HELIODRUM_SCAN_API(int32_t) heliodrum_list_entry_program_name(const heliodrum_list* list, uint32_t index, uint32_t at,
                                                              char** name);

#ifdef __cplusplus
}
#endif

#endif /* HELIODRUM_SCAN_H */
