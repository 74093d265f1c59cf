#pragma once
// Every text of the pipe protocol between a host and a scan server, defined
// once for both ends: the server writes with these and the host's parser reads
// with the same constants, so the two cannot drift apart.
//
// Requests (host to server), one UTF-8 line each:
//   <module path>                    examine the module
//   <module path>><sub-plug-in id>   examine one sub-plug-in of a module the
//                                    previous request kept loaded
// The module's format follows from its path: ".vst3" is VST3, ".clap" is
// CLAP, anything else VST 2. A sub-plug-in id is eight hexadecimal digits for
// VST 2, a class id of 32 for VST3, and a plug-in id (any printable text) for
// CLAP.
// Answers (server to host): tagged lines "<tag>:<message>\n", the report as
// result lines, then the prompt, the only untagged line.
#include <cstdint>

namespace pipe_protocol {

// The prompt that asks for the next request.
constexpr char kPrompt[] = "ready:\n";
// The prompt as a line, its line feed removed.
constexpr char kPromptLine[] = "ready:";

// The exit code of a server whose plug-in crashed: its filter wrote a dump
// into the host's dump folder and ended the process. Any other end while a
// request is under way was the plug-in's doing.
constexpr unsigned kCrashExitCode = 9;

// The banner, the server's first line: this text, then its architecture
// ("x86" or "x64") and a closing parenthesis, as an info line.
constexpr char kBannerStart[] = "Heliodrum Plugin Scan Server (";
constexpr char kBannerEnd[] = ")";

// Line tags; a colon follows each.
constexpr char kTagInfo[] = "info";
constexpr char kTagWarning[] = "warn";
constexpr char kTagError[] = "error";
constexpr char kTagResult[] = ">";
constexpr char kTagSeparator = ':';

// A request goes in one write of at most this many bytes, its line feed
// included: the server takes it in one read of that size, so anything longer
// would arrive as two requests.
constexpr int32_t kLongestRequestBytes = 1023;

// Two texts of the answer that both ends spell. The server formats its lines
// from UTF-16 format strings, so each text is a macro that makes the narrow
// constant here and the server's wide format strings alike (L"" TEXT "...").
//
// The first progress line of every answer names the request as it was read:
// "Scanning plugin: '<request>'", the request between single quotes.
#define PIPE_PROTOCOL_SCANNING_PLUGIN "Scanning plugin: '"
constexpr char kScanningPlugin[] = PIPE_PROTOCOL_SCANNING_PLUGIN;
// The reason of a module that does not load, followed by the system's error
// code in decimal.
#define PIPE_PROTOCOL_LOAD_FAILED "Failed to load library, err="
constexpr char kLoadFailed[] = PIPE_PROTOCOL_LOAD_FAILED;
// A warning line of a module that would have been freed while threads that
// began since its load still ran: the count, then where the first few began
// ("plug.dll+0x1A2B, ..."). The module stays loaded; the server is spent.
#define PIPE_PROTOCOL_THREADS_LEFT "Threads left running after the plug-in was closed: "
#define PIPE_PROTOCOL_THREADS_STARTED_AT ", started at "
constexpr char kThreadsLeft[] = PIPE_PROTOCOL_THREADS_LEFT;
constexpr char kThreadsStartedAt[] = PIPE_PROTOCOL_THREADS_STARTED_AT;
// A warning line of a module freed after its plug-in was closed: this text,
// then how many top-level windows it left on the server's thread, which were
// destroyed before it was freed.
#define PIPE_PROTOCOL_WINDOWS_LEFT "Windows left open after the plug-in was closed, now destroyed: "
constexpr char kWindowsLeft[] = PIPE_PROTOCOL_WINDOWS_LEFT;
// A warning line of a module whose start-up code (DllMain) faulted while the
// loader ran it: this text, then the fault and where ("access violation at
// plug.dll+0x1A2B"). The server then ends as after any crash, with a dump.
#define PIPE_PROTOCOL_STARTUP_FAULT "Its start-up code (DllMain) faulted: "
constexpr char kStartupFault[] = PIPE_PROTOCOL_STARTUP_FAULT;
// A warning line of a module whose farewell code (DllMain) faulted as it was
// freed (the loader swallows such a fault): this text, then the fault and
// where. The scan's answer stands; the module is gone.
#define PIPE_PROTOCOL_FAREWELL_FAULT "Its farewell code (DllMain) faulted as it was freed: "
constexpr char kFarewellFault[] = PIPE_PROTOCOL_FAREWELL_FAULT;
// A warning line of a request during which the module started a program (a
// process of the server's that was not there before the module was loaded):
// this text, then the program's file name ("updater.exe"), once per program,
// in the answer of the request that first saw it running. Programs a module
// started are ended when it is let go (kProgramsEnded).
#define PIPE_PROTOCOL_PROGRAM_STARTED "Started a program: "
constexpr char kProgramStarted[] = PIPE_PROTOCOL_PROGRAM_STARTED;
// A progress line, once a module is let go, of the programs it started that
// still ran: this text, then how many were asked to close or ended.
#define PIPE_PROTOCOL_PROGRAMS_ENDED "Ended the programs the library started: "
constexpr char kProgramsEnded[] = PIPE_PROTOCOL_PROGRAMS_ENDED;
// A warning line of a module freed after its plug-in was closed that left
// top-level windows on threads of its own: this text, then how many were
// closed (asked with WM_CLOSE) before it was freed.
#define PIPE_PROTOCOL_THREAD_WINDOWS_CLOSED "Windows its own threads left open, now closed: "
constexpr char kThreadWindowsClosed[] = PIPE_PROTOCOL_THREAD_WINDOWS_CLOSED;
// A warning line of such a window that would not close: this text, the
// window's title, then "'".
#define PIPE_PROTOCOL_WINDOW_WOULD_NOT_CLOSE "A window its own thread made would not close: '"
constexpr char kWindowWouldNotClose[] = PIPE_PROTOCOL_WINDOW_WOULD_NOT_CLOSE;
// The same of a module held for the requests of its sub-plug-ins, found when
// another request or the server's stop would free it: a progress line of
// that answer, which is not the module's own. This text, the module's path,
// "' (", the count, then where they began. The module stays loaded; the
// server is spent.
#define PIPE_PROTOCOL_CACHED_THREADS_LEFT "Keeping the previous library loaded: threads it started still run: '"
constexpr char kCachedThreadsLeft[] = PIPE_PROTOCOL_CACHED_THREADS_LEFT;
// The progress line of each sub-plug-in a VST 2 shell names: this text, its
// id in eight hexadecimal digits, " - " and its name.
#define PIPE_PROTOCOL_FOUND_SHELL "Found shell: "
constexpr char kFoundShell[] = PIPE_PROTOCOL_FOUND_SHELL;
// The last progress line of a scan, once plug-in code has run for the last
// time in it (the error line and the report follow).
#define PIPE_PROTOCOL_FINISHED "Finished"
constexpr char kFinished[] = PIPE_PROTOCOL_FINISHED;
// The progress line of a VST 2 shell that was asked for its sub-plug-ins so
// often without ending its list that it was stopped, followed by the number
// of answers it gave.
#define PIPE_PROTOCOL_SHELL_STOPPED "Shell enumeration stopped after "
constexpr char kShellStopped[] = PIPE_PROTOCOL_SHELL_STOPPED;

// Separates a request's module path from the sub-plug-in id it asks for. A
// path cannot hold this character, so the first one found is the separator.
constexpr char kSubIdSeparator = '>';
// A VST 2 id on the pipe: eight upper-case hexadecimal digits.
constexpr int32_t kVst2IdDigits = 8;

// The report, as result lines (each line below follows the result tag). Every
// member line is its label, the value and a comma; the labels carry the
// alignment blanks hosts have always seen.
constexpr char kReportOpen[] = "{";
constexpr char kReportClose[] = "}";
constexpr char kLabelId[] = "  \"id\":        ";
constexpr char kLabelName[] = "  \"name\":      ";
constexpr char kLabelVendor[] = "  \"vendor\":    ";
constexpr char kLabelProduct[] = "  \"product\":   ";
constexpr char kLabelVersion[] = "  \"version\":   ";
constexpr char kLabelError[] = "  \"error\":     ";
constexpr char kLabelNumInputs[] = "  \"numInputs\": ";
constexpr char kLabelNumOutputs[] = "  \"numOutputs\":";
constexpr char kLabelWantsMidi[] = "  \"wantsMidi\":  ";
constexpr char kLabelSendsMidi[] = "  \"sendsMidi\": ";
constexpr char kLabelPlatform[] = "  \"platform\":  ";
constexpr char kLabelAudio64[] = "  \"audio64\":   ";
constexpr char kLabelCategory[] = "  \"category\":  ";
constexpr char kLabelSynthEdit[] = "  \"synthEdit\": ";
// A shell's sub-plug-ins: one line each, "<indent>"<id>": "<name>",".
constexpr char kShellsOpen[] = "  \"shells\": {";
constexpr char kShellIndent[] = "        ";
constexpr char kShellsClose[] = "  },";
// The VST 2 category whose report carries the shells block.
constexpr int32_t kShellCategory = 10;

// Extensions suffixed with these (in any case) name a format other than VST 2.
constexpr char kVst3Extension[] = ".vst3";
constexpr char kClapExtension[] = ".clap";

// The reports of the other formats use the same line syntax. Every member is
// one line; a list is an opening line, one line per item (an object on one
// line, its members in a fixed order, after kItemIndent) and a closing line.
// The first members are common:
//   {
//     "format":    "vst3" | "clap",
//     "error":     "<why the request failed, or empty>",
//     "platform":  "x86" | "x64",
constexpr char kLabelFormat[] = "  \"format\":    ";
constexpr char kFormatVst3[] = "vst3";
constexpr char kFormatClap[] = "clap";
constexpr char kItemIndent[] = "        ";
constexpr char kItemClose[] = "},";
constexpr char kListClose[] = "  ],";
constexpr char kMapClose[] = "  },";

// VST3. After the common members, the factory's information, then its
// classes as a map from class id to the class's information:
//     "vendor":    "<factory vendor>",  "url": ..., "email": ..., "flags": <n>,
//     "classes": {
//           "<class id>": {"category": "...", "name": "...", "cardinality": <n>,
//             "classFlags": <n>, "subCategories": "...", "vendor": "...",
//             "version": "...", "sdkVersion": "..."},      (one line)
//     },
// A module request lists every class; a class request lists only the class
// asked for and follows it with the component's controller class id (empty
// when it names none) and its buses:
//     "controller":"<class id>",
//     "buses": [
//           {"mediaType": "audio" | "event", "direction": "input" | "output",
//            "channelCount": <n>, "name": "...", "busType": "main" | "aux",
//            "flags": <n>},                                  (one line)
//     ],
//   }
// A class's vendor is already the factory's when the class names none.
// Unknown enumeration values are written as their decimal number in the text.
constexpr char kLabelUrl[] = "  \"url\":       ";
constexpr char kLabelEmail[] = "  \"email\":     ";
constexpr char kLabelFlags[] = "  \"flags\":     ";
constexpr char kVst3ClassesOpen[] = "  \"classes\": {";
constexpr char kVst3ClassCategory[] = "\": {\"category\": ";  // after the quoted class id
constexpr char kVst3ClassName[] = ", \"name\": ";
constexpr char kVst3ClassCardinality[] = ", \"cardinality\": ";
constexpr char kVst3ClassFlags[] = ", \"classFlags\": ";
constexpr char kVst3ClassSubCategories[] = ", \"subCategories\": ";
constexpr char kVst3ClassVendor[] = ", \"vendor\": ";
constexpr char kVst3ClassVersion[] = ", \"version\": ";
constexpr char kVst3ClassSdkVersion[] = ", \"sdkVersion\": ";
constexpr char kLabelController[] = "  \"controller\":";
constexpr char kVst3BusesOpen[] = "  \"buses\": [";
constexpr char kVst3BusMediaType[] = "{\"mediaType\": ";
constexpr char kVst3BusDirection[] = ", \"direction\": ";
constexpr char kVst3BusChannelCount[] = ", \"channelCount\": ";
constexpr char kVst3BusName[] = ", \"name\": ";
constexpr char kVst3BusType[] = ", \"busType\": ";
constexpr char kVst3BusFlags[] = ", \"flags\": ";
constexpr char kMediaAudio[] = "audio";
constexpr char kMediaEvent[] = "event";
constexpr char kDirectionInput[] = "input";
constexpr char kDirectionOutput[] = "output";
constexpr char kBusMain[] = "main";
constexpr char kBusAux[] = "aux";
// The class category of the classes a host asks for one by one.
constexpr char kVst3AudioModuleClass[] = "Audio Module Class";

// CLAP. After the common members, the entry's format version, then the
// factory's plug-ins as a map from plug-in id to descriptor:
//     "clapVersion":"<major>.<minor>.<revision>",
//     "plugins": {
//           "<plug-in id>": {"name": "...", "vendor": "...", "url": "...",
//             "manualUrl": "...", "supportUrl": "...", "version": "...",
//             "description": "...", "features": ["...", ...]},   (one line)
//     },
// A plug-in request lists only the plug-in asked for and follows it with its
// ports (a plug-in without the extension has none):
//     "audioPorts": [
//           {"direction": "input" | "output", "id": <n>, "name": "...",
//            "channelCount": <n>, "flags": <n>, "portType": "...",
//            "inPlacePair": <n>},                            (one line)
//     ],
//     "notePorts": [
//           {"direction": "input" | "output", "id": <n>, "name": "...",
//            "supportedDialects": <n>, "preferredDialect": <n>},   (one line)
//     ],
//   }
// Texts the plug-in leaves null are written empty, and so is the version of a
// module without clap_entry. Ids and flags are unsigned 32-bit numbers in
// decimal.
constexpr char kLabelClapVersion[] = "  \"clapVersion\":";
constexpr char kClapPluginsOpen[] = "  \"plugins\": {";
constexpr char kClapPluginName[] = "\": {\"name\": ";  // after the quoted plug-in id
constexpr char kClapPluginVendor[] = ", \"vendor\": ";
constexpr char kClapPluginUrl[] = ", \"url\": ";
constexpr char kClapPluginManualUrl[] = ", \"manualUrl\": ";
constexpr char kClapPluginSupportUrl[] = ", \"supportUrl\": ";
constexpr char kClapPluginVersion[] = ", \"version\": ";
constexpr char kClapPluginDescription[] = ", \"description\": ";
constexpr char kClapPluginFeatures[] = ", \"features\": [";
constexpr char kClapFeatureSeparator[] = ", ";
constexpr char kClapFeaturesClose[] = "]},";
constexpr char kClapAudioPortsOpen[] = "  \"audioPorts\": [";
constexpr char kClapNotePortsOpen[] = "  \"notePorts\": [";
constexpr char kClapPortDirection[] = "{\"direction\": ";
constexpr char kClapPortId[] = ", \"id\": ";
constexpr char kClapPortName[] = ", \"name\": ";
constexpr char kClapPortChannelCount[] = ", \"channelCount\": ";
constexpr char kClapPortFlags[] = ", \"flags\": ";
constexpr char kClapPortType[] = ", \"portType\": ";
constexpr char kClapPortInPlacePair[] = ", \"inPlacePair\": ";
constexpr char kClapPortDialects[] = ", \"supportedDialects\": ";
constexpr char kClapPortPreferredDialect[] = ", \"preferredDialect\": ";

// What a host's plug-in browser shows beside the plug-in itself. A VST 2 scan
// that should also list the plug-in's programs: this prefix, then the scan
// request (a path, or a shell's path, ">" and a sub-plug-in id). Its answer is
// the scan's, with the browse block below added to the report before its
// close; a request without the prefix keeps the report it always had.
constexpr char kPresetsPrefix[] = "presets|";
// The browse block: the last members of every VST3 and CLAP report and of a
// VST 2 report asked with kPresetsPrefix, in this order, each list present
// (empty when there is nothing to list):
//     "presetCount":<every preset found; more than the items when capped>,
//     "presets": [
//           {"name": "...", "kind": "program" | "program-list" | "file" | "discovered",
//            "group": "...", "location": "...", "loadKey": "...",
//            "plugins": ["...", ...]},                      (one line each)
//     ],
//     "araFactories": [
//           {"plugin": "...", "factoryId": "...", "name": "...", "vendor": "...",
//            "version": "...", "url": "...", "generations": [<lowest>, <highest>]},  (one line each)
//     ],
//     "compatibility": {"source": "moduleinfo.json" | "IPluginCompatibility" | "", "json": "..."},
//     "browseProblems": [
//           "<a problem in words>",                      (one line each)
//     ],
// A preset item by kind:
// - "program": a VST 2 program; group, location and load key empty.
// - "program-list": a program of a VST3 program list; group is the list's
//   name, location the unit's name, loadKey "<list id>:<program index>".
// - "file": a .vstpreset file whose header names the class; group is the
//   folder it lies in below the plug-in's preset folder (empty at its top),
//   location the file's full path, name the file's name without ".vstpreset".
// - "discovered": a preset a CLAP preset-discovery provider reported; group
//   is the provider's name, location the file it came from (empty for presets
//   inside the plug-in), loadKey the provider's key, plugins the CLAP plug-in
//   ids it declared (other ABIs' ids as "<abi>:<id>").
// Only "discovered" items have plugins; the others write an empty list.
// At most kMostPresetItems items are written; presetCount keeps the true
// count (a VST 2 plug-in's numPrograms, whatever it claims).
// araFactories: what each ARA factory says of itself. "plugin" names the
// plug-in it belongs to: for VST3 the ARA main factory class's name (which an
// ARA plug-in gives its audio class too), for CLAP the plug-in id the ARA
// factory names. Texts the factory leaves out are empty; generations are 0
// when its struct does not reach them.
// compatibility: a VST3 module request's "Compatibility" source, the text as
// it stands (a JSON array for IPluginCompatibility, the whole moduleinfo.json
// for the file), read by the host; empty source and text elsewhere.
constexpr int32_t kMostPresetItems = 1000;
constexpr char kLabelPresetCount[] = "  \"presetCount\":";
constexpr char kPresetsOpen[] = "  \"presets\": [";
constexpr char kPresetName[] = "{\"name\": ";
constexpr char kPresetKind[] = ", \"kind\": ";
constexpr char kPresetGroup[] = ", \"group\": ";
constexpr char kPresetLocation[] = ", \"location\": ";
constexpr char kPresetLoadKey[] = ", \"loadKey\": ";
constexpr char kPresetPlugins[] = ", \"plugins\": [";
constexpr char kPresetPluginSeparator[] = ", ";
constexpr char kPresetClose[] = "]},";
constexpr char kPresetKindProgram[] = "program";
constexpr char kPresetKindProgramList[] = "program-list";
constexpr char kPresetKindFile[] = "file";
constexpr char kPresetKindDiscovered[] = "discovered";
constexpr char kAraFactoriesOpen[] = "  \"araFactories\": [";
constexpr char kAraPlugin[] = "{\"plugin\": ";
constexpr char kAraFactoryId[] = ", \"factoryId\": ";
constexpr char kAraName[] = ", \"name\": ";
constexpr char kAraVendor[] = ", \"vendor\": ";
constexpr char kAraVersion[] = ", \"version\": ";
constexpr char kAraUrl[] = ", \"url\": ";
constexpr char kAraGenerations[] = ", \"generations\": [";
constexpr char kAraGenerationSeparator[] = ", ";
constexpr char kAraClose[] = "]},";
constexpr char kLabelCompatibility[] = "  \"compatibility\": {\"source\": ";
constexpr char kCompatibilityJson[] = ", \"json\": ";
constexpr char kCompatibilityClose[] = "},";
constexpr char kCompatibilityModuleInfo[] = "moduleinfo.json";
constexpr char kCompatibilityInterface[] = "IPluginCompatibility";
constexpr char kBrowseProblemsOpen[] = "  \"browseProblems\": [";

// A check (host to server): this prefix, then the text of a scan request for
// one plug-in: a VST 2 module path (a shell's sub-plug-in with ">" and its
// id), a VST3 module path with ">" and an audio class id, or a CLAP module
// path with ">" and a plug-in id. A path cannot hold "|", so no scan request
// ever begins with it. The server makes instances of the plug-in and runs it
// as a host would, stage by stage.
constexpr char kCheckPrefix[] = "check|";
// A check that also opens the plug-in's editor and keeps a picture of it:
// this prefix, the full path of the PNG file to write, "|", then the scan
// request as after kCheckPrefix.
constexpr char kCheckEditorPrefix[] = "check-editor|";
constexpr char kCheckFieldSeparator = '|';
// Each stage begins with a progress line: this text, then the stage's name.
// A server that ends or stops answering after such a line did so in that
// stage.
#define PIPE_PROTOCOL_CHECK_STAGE "Check stage: "
constexpr char kCheckStage[] = PIPE_PROTOCOL_CHECK_STAGE;
// Before the first stage: this text, then the id of the thread every process
// call of the check comes on, in decimal. A server that stops answering may
// wait there rather than on its first thread.
#define PIPE_PROTOCOL_CHECK_AUDIO_THREAD "Check audio thread: "
constexpr char kCheckAudioThread[] = PIPE_PROTOCOL_CHECK_AUDIO_THREAD;
// The stages, in the order they run.
constexpr char kStageSetup[] = "setup";      // an instance made, activated at 48 kHz / 512
constexpr char kStageProcess[] = "process";  // 2 s of blocks of changing size
constexpr char kStageAutomation[] = "automation";  // each parameter moved while it processes
constexpr char kStageRestart[] = "restart";  // deactivated, then 96 kHz / 1024 and 44.1 kHz / 256
constexpr char kStagePrecision[] = "precision";  // set up for 64-bit samples, where offered
constexpr char kStageOffline[] = "offline";      // rendered as a host bounces a project
constexpr char kStageInstances[] = "instances";  // a second instance beside the first
constexpr char kStageState[] = "state";      // saved, loaded into a fresh instance, saved again
constexpr char kStageFacts[] = "facts";      // latency, tail, parameters, editor
constexpr char kStageEditor[] = "editor";    // the editor opened in a window, pictured, closed (check-editor only)
// The check's report, in the line syntax of the other reports:
//   {
//     "format":    "check",
//     "error":     "<why the check could not be run, or empty>",
//     "platform":  "x86" | "x64",
//     "stage":     "<where the first problem was found, else the last stage run>",
//     "problems": [
//           "<a problem in words>",                      (one line each)
//     ],
//     "sampleRates": [48000, 96000, 44100],            (the rates it processed at)
//     "latency":   <samples>,
//     "tail":      <samples, -1 for an endless tail>,
//     "parameters":<n>,
//     "editor":    true | false,
//     "picture":   "<the PNG file written>" | null,  (null: not asked, or none taken)
//     "editorSize": [<width>, <height>],              ([0, 0]: never shown)
//     "stateRoundTrip":true | false | null,           (null: never compared)
//     "nonFinite": true | false,
//     "peakDb":    <dBFS> | null,                      (null: the output was silent)
//     "realtimeFactor":<seconds of processing per second of audio at 48 kHz / 512>,
//     "warnings": [
//           "<a warning in words>",                      (one line each)
//     ],
//     "precision64": true | false | null,              (null: never asked)
//     "parametersAutomated": <n>,                      (moved in the automation stage)
//     "realtime":  {"watched": true | false, "allocations": <n>, "waits": <n>, "sleeps": <n>, "files": <n>},
//     "realtimeFirst": [
//           "<the first call of a kind, in words>",      (one line each)
//     ],
//     "editorGpu": true | false | null,                (null: no picture tried)
//   }
// editorGpu: the editor showed one colour only while an OpenGL or Direct3D
// library was loaded in the server: it draws with the GPU, which gives no
// picture under Wine; no picture is kept then.
// Facts the check never reached are written as 0, false or null.
constexpr char kFormatCheck[] = "check";
constexpr char kLabelStage[] = "  \"stage\":     ";
constexpr char kCheckProblemsOpen[] = "  \"problems\": [";
constexpr char kLabelSampleRates[] = "  \"sampleRates\": [";
constexpr char kSampleRatesClose[] = "],";
constexpr char kLabelLatency[] = "  \"latency\":   ";
constexpr char kLabelTail[] = "  \"tail\":      ";
constexpr char kLabelParameters[] = "  \"parameters\":";
constexpr char kLabelEditor[] = "  \"editor\":    ";
constexpr char kLabelPicture[] = "  \"picture\":   ";
constexpr char kLabelEditorSize[] = "  \"editorSize\": [";
constexpr char kEditorSizeClose[] = "],";
constexpr char kLabelStateRoundTrip[] = "  \"stateRoundTrip\":";
constexpr char kLabelNonFinite[] = "  \"nonFinite\": ";
constexpr char kLabelPeakDb[] = "  \"peakDb\":    ";
constexpr char kLabelRealtimeFactor[] = "  \"realtimeFactor\":";
constexpr char kCheckWarningsOpen[] = "  \"warnings\": [";
constexpr char kLabelPrecision64[] = "  \"precision64\": ";
constexpr char kLabelParametersAutomated[] = "  \"parametersAutomated\": ";
constexpr char kLabelRealtime[] = "  \"realtime\":  {\"watched\": ";
constexpr char kRealtimeAllocations[] = ", \"allocations\": ";
constexpr char kRealtimeWaits[] = ", \"waits\": ";
constexpr char kRealtimeSleeps[] = ", \"sleeps\": ";
constexpr char kRealtimeFiles[] = ", \"files\": ";
constexpr char kRealtimeClose[] = "},";
constexpr char kRealtimeFirstOpen[] = "  \"realtimeFirst\": [";
constexpr char kLabelEditorGpu[] = "  \"editorGpu\": ";

}  // namespace pipe_protocol
