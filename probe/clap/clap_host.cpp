#include "probe/clap/clap_host.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <new>

#include "toolkit/log_channel.h"
#include "toolkit/text_conversion.h"

namespace {

// The thread that scans; plug-ins ask from their own threads too, so it is
// read and written atomically.
std::atomic<DWORD> g_mainThread{0};

// The ledger of a check's host; null for the scan's host, which keeps none.
// Every host function notes its call there first.
CClapHostLedger* LedgerOf(const clap_host* host) {
    return host ? static_cast<CClapHostLedger*>(host->host_data) : nullptr;
}

CClapHostLedger* Noted(const clap_host* host) {
    CClapHostLedger* ledger = LedgerOf(host);
    if (ledger) ledger->CountCall();
    return ledger;
}

// The thread rules of the host's functions, as CLAP marks them: a call from
// a thread the rule forbids is noted on a check's ledger, and still answered
// as well as it can be (a host that crashed on it would be no help).
constexpr char kMainThreadOnly[] = "only on the main thread";
constexpr char kNotOnAudioThread[] = "on any thread but the audio thread";

CClapHostLedger* NotedOnMainThread(const clap_host* host, const char* function) {
    CClapHostLedger* ledger = Noted(host);
    if (ledger && !ledger->IsMainThread()) ledger->NoteWrongThread(function, kMainThreadOnly);
    return ledger;
}

// ---------------------------------------------------------------------------
// clap.thread-check

bool CLAP_ABI IsMainThread(const clap_host* host) {
    if (const CClapHostLedger* ledger = Noted(host)) return ledger->IsMainThread();
    return GetCurrentThreadId() == g_mainThread.load();
}

// A scan never activates a plug-in, so no thread of it ever processes audio.
bool CLAP_ABI IsAudioThread(const clap_host* host) {
    if (const CClapHostLedger* ledger = Noted(host)) return ledger->IsAudioThread();
    return false;
}

const clap_host_thread_check kThreadCheck = {&IsMainThread, &IsAudioThread};

// ---------------------------------------------------------------------------
// clap.log

const char* SeverityName(clap_log_severity severity) {
    switch (severity) {
        case CLAP_LOG_DEBUG: return "debug";
        case CLAP_LOG_INFO: return "info";
        case CLAP_LOG_WARNING: return "warning";
        case CLAP_LOG_ERROR: return "error";
        case CLAP_LOG_FATAL: return "fatal";
        case CLAP_LOG_HOST_MISBEHAVING: return "host misbehaving";
        case CLAP_LOG_PLUGIN_MISBEHAVING: return "plug-in misbehaving";
        default: return nullptr;
    }
}

// Whatever its severity, a plug-in's message is progress for the host: the
// scan's own outcome is what decides whether the request failed.
void CLAP_ABI Log(const clap_host* host, clap_log_severity severity, const char* message) {
    Noted(host);
    CWideString text = Utf8ToWide(message ? message : "");
    // the channel ends the line itself; a plug-in's own line feed would show as
    // an escaped one at the end
    int32_t length = text.GetLength();
    while (length > 0 && (text.Text()[length - 1] == L'\n' || text.Text()[length - 1] == L'\r')) --length;
    if (length != text.GetLength()) {
        const CWideString whole = text;
        text.Assign(whole.Text(), length);
    }
    if (const char* name = SeverityName(severity))
        LogInfo(L"Plug-in log (%S): %s\n", name, text);
    else
        LogInfo(L"Plug-in log (severity %i): %s\n", severity, text);
}

const clap_host_log kLog = {&Log};

// ---------------------------------------------------------------------------
// clap.params, clap.latency, clap.tail, clap.state: the plug-in tells the
// host that something it may have shown changed; a scan shows nothing and
// keeps nothing, and a check reads latency and tail when it gets to them.
// A flush request is for parameter changes outside process; a check makes
// none, so there is nothing to flush.

void CLAP_ABI ParamsRescan(const clap_host* host, uint32_t) { NotedOnMainThread(host, "params.rescan"); }
void CLAP_ABI ParamsClear(const clap_host* host, clap_id, uint32_t) { NotedOnMainThread(host, "params.clear"); }
void CLAP_ABI ParamsRequestFlush(const clap_host* host) {
    CClapHostLedger* ledger = Noted(host);
    if (ledger && ledger->IsAudioThread()) ledger->NoteWrongThread("params.request_flush", kNotOnAudioThread);
}
void CLAP_ABI LatencyChanged(const clap_host* host) { NotedOnMainThread(host, "latency.changed"); }
void CLAP_ABI TailChanged(const clap_host* host) { Noted(host); }
void CLAP_ABI StateMarkDirty(const clap_host* host) { NotedOnMainThread(host, "state.mark_dirty"); }

const clap_host_params kParams = {&ParamsRescan, &ParamsClear, &ParamsRequestFlush};
const clap_host_latency kLatency = {&LatencyChanged};
const clap_host_tail kTail = {&TailChanged};
const clap_host_state kState = {&StateMarkDirty};

// ---------------------------------------------------------------------------
// clap.audio-ports, clap.note-ports

// The host reads a plug-in's ports once, after its init, and never keeps them:
// any change is one the scan would see anyway, so every rescan is welcome.
constexpr uint32_t kAudioPortsRescanFlags = CLAP_AUDIO_PORTS_RESCAN_NAMES | CLAP_AUDIO_PORTS_RESCAN_FLAGS |
                                            CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT |
                                            CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE |
                                            CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR | CLAP_AUDIO_PORTS_RESCAN_LIST;

bool CLAP_ABI AudioPortsRescanFlagSupported(const clap_host* host, uint32_t flag) {
    NotedOnMainThread(host, "audio-ports.is_rescan_flag_supported");
    return flag != 0 && (flag & ~kAudioPortsRescanFlags) == 0;
}
void CLAP_ABI AudioPortsRescan(const clap_host* host, uint32_t) { NotedOnMainThread(host, "audio-ports.rescan"); }

// A scan sends no notes, so it takes every dialect: the plug-in then names its
// ports as they are, not as it would narrow them for a host.
uint32_t CLAP_ABI NotePortsSupportedDialects(const clap_host* host) {
    NotedOnMainThread(host, "note-ports.supported_dialects");
    return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE | CLAP_NOTE_DIALECT_MIDI2;
}
void CLAP_ABI NotePortsRescan(const clap_host* host, uint32_t) { NotedOnMainThread(host, "note-ports.rescan"); }

const clap_host_audio_ports kAudioPorts = {&AudioPortsRescanFlagSupported, &AudioPortsRescan};
const clap_host_note_ports kNotePorts = {&NotePortsSupportedDialects, &NotePortsRescan};

// ---------------------------------------------------------------------------
// clap.gui: only a check opens an editor, in a window of its own (the
// ledger's editor frame); the scan's host has none and refuses every request.

void CLAP_ABI GuiResizeHintsChanged(const clap_host* host) { Noted(host); }

// Sized at once on the main thread, the window's own. Asked from another
// thread, the request is acknowledged and the window sized at the main
// thread's next turn, as CLAP lets a host do: the asking thread never waits
// on a main thread that may be waiting on it.
bool CLAP_ABI GuiRequestResize(const clap_host* host, uint32_t width, uint32_t height) {
    CClapHostLedger* ledger = Noted(host);
    if (!ledger) return false;
    IEditorFrame* frame = ledger->EditorFrame();
    if (!frame) return false;
    if (!ledger->IsMainThread()) {
        if (!IsShowableEditorSize(width, height)) {
            LogWarning(L"The editor asked for %i x %i pixels, a size no screen shows\n", width, height);
            return false;
        }
        LogInfo(L"The editor asks from a thread of its own for %i x %i pixels\n", width, height);
        ledger->AskResize(width, height);
        return true;
    }
    LogInfo(L"The editor asks for %i x %i pixels\n", width, height);
    if (width > INT32_MAX || height > INT32_MAX ||
        !frame->Resize(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
        LogWarning(L"The editor asked for %i x %i pixels, a size no screen shows\n", width, height);
        return false;
    }
    return true;
}

// The check's window shows the editor for as long as it is open, and is not
// hidden on request.
bool CLAP_ABI GuiRequestShow(const clap_host* host) {
    const CClapHostLedger* ledger = Noted(host);
    return ledger && ledger->EditorFrame();
}
bool CLAP_ABI GuiRequestHide(const clap_host* host) {
    Noted(host);
    return false;
}

void CLAP_ABI GuiClosed(const clap_host* host, bool wasDestroyed) {
    if (CClapHostLedger* ledger = NotedOnMainThread(host, "gui.closed")) ledger->EditorClosed(wasDestroyed);
}

const clap_host_gui kGui = {&GuiResizeHintsChanged, &GuiRequestResize, &GuiRequestShow, &GuiRequestHide,
                            &GuiClosed};

// ---------------------------------------------------------------------------
// The host itself

const void* CLAP_ABI GetExtension(const clap_host* host, const char* extensionId) {
    Noted(host);
    if (!extensionId) return nullptr;
    const struct {
        const char* id;
        const void* extension;
    } kExtensions[] = {
        {CLAP_EXT_THREAD_CHECK, &kThreadCheck}, {CLAP_EXT_LOG, &kLog},
        {CLAP_EXT_PARAMS, &kParams},            {CLAP_EXT_LATENCY, &kLatency},
        {CLAP_EXT_STATE, &kState},              {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
        {CLAP_EXT_NOTE_PORTS, &kNotePorts},     {CLAP_EXT_TAIL, &kTail},
        {CLAP_EXT_GUI, &kGui},
    };
    for (const auto& offered : kExtensions)
        if (std::strcmp(offered.id, extensionId) == 0) return offered.extension;
    return nullptr;
}

// A scan has nothing to restart, process or call back: the plug-in is never
// activated, and it is destroyed before a callback could be due. A check
// runs its own course: it restarts and processes when the course says so,
// and calls on_main_thread at the next turn of its own on the main thread
// (between blocks and stages, while the editor draws).
void CLAP_ABI RequestRestart(const clap_host* host) { Noted(host); }
void CLAP_ABI RequestProcess(const clap_host* host) { Noted(host); }
void CLAP_ABI RequestCallback(const clap_host* host) {
    if (CClapHostLedger* ledger = Noted(host)) ledger->AskCallback();
}

// Constant-initialised: valid from before the first request to after the last
// static destructor, whichever thread asks.
const clap_host kHost = {
    kClapVersion,
    nullptr,
    "Heliodrum Plugin Scan Server",
    "Heliodrum",
    "https://example.com/heliodrum/scan-server",
    "1.0.0",
    &GetExtension,
    &RequestRestart,
    &RequestProcess,
    &RequestCallback,
};

}  // namespace

const clap_host* ClapHostForThisThread() {
    g_mainThread.store(GetCurrentThreadId());
    return &kHost;
}

const clap_host* NewClapCheckHost(CClapHostLedger*& ledger) {
    struct SCheckHost {
        clap_host host;
        CClapHostLedger ledger;
    };
    // never freed: see the header
    auto* made = new (std::nothrow) SCheckHost{kHost, {}};
    if (!made) return nullptr;
    made->host.host_data = &made->ledger;
    ledger = &made->ledger;
    return &made->host;
}
