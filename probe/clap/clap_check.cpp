/*
 * Runs a CLAP plug-in through the check's stages. OpenClapCheck finds the factory and descriptor
 * and builds a check host with its ledger. CClapCheckedPlugin creates instances from that factory,
 * and CClapCheckedInstance drives each one through activation, processing, parameters, state and
 * editor. Every call into the plug-in goes through CallPluginCode, and calls the plug-in takes as
 * made on its audio thread are also bracketed on the shared ledger. That ledger counts live
 * instances, holds the editor's frame and the resizes and main-thread callbacks the plug-in asks
 * for, and records host calls made from a thread CLAP does not allow. Start must come before
 * BeginAudio, and Process works only between BeginAudio and EndAudio or Stop.
 */
#include "probe/clap/clap_check.h"

#include <cstring>
#include <new>

#include "probe/clap/clap_host.h"
#include "probe/clap/clap_host_ledger.h"
#include "probe/clap/clap_probe.h"
#include "probe/clap/clap_process_call.h"
#include "probe/clap/clap_record.h"
#include "probe/clap/clap_state_streams.h"
#include "probe/plugin_call.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/text_conversion.h"

namespace {

// Owns one clap_plugin and destroys it in the destructor. m_active and m_processing follow
// activate/deactivate and start/stop_processing, so each call of a pair is made at most once and
// in order.
class CClapCheckedInstance : public ICheckedInstance {
public:
    CClapCheckedInstance(const clap_plugin* plugin, CClapHostLedger& ledger) : m_plugin(plugin), m_ledger(ledger) {}
    CClapCheckedInstance(const CClapCheckedInstance&) = delete;
    CClapCheckedInstance& operator=(const CClapCheckedInstance&) = delete;
    ~CClapCheckedInstance() override;

    bool Start(const SCheckSetup& setup, CWideString& problem) override;
    int32_t InputChannels() const override { return m_call.InputChannels(); }
    int32_t OutputChannels() const override { return m_call.OutputChannels(); }
    bool TakesNotes() const override { return m_call.TakesNotes(); }
    bool Process(const SCheckBlock& block) override;
    bool BeginAudio(CWideString& problem) override;
    void EndAudio() override;
    void Stop() override;
    bool Offers64BitSamples() override { return m_call.Offers64BitSamples(); }
    int32_t ParameterCount() override;
    bool DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) override;
    void MainThreadTurn(const SCheckTurn& turn) override;
    bool HasState() override { return Extension(CLAP_EXT_STATE) != nullptr; }
    bool SaveState(CStateBytes& state, CWideString& problem) override;
    bool LoadState(const CStateBytes& state, CWideString& problem) override;
    void ReadFacts(SCheckFacts& facts, CCheckRecord& problems) override;
    bool OpenEditor(IEditorFrame& frame, CWideString& problem) override;
    void IdleEditor() override;
    void CloseEditor() override;

private:
    // on_main_thread, when the plug-in asked for it since this instance's last
    // call; on the main thread, outside any audio call.
    void ServeCallbacks();
    const void* Extension(const char* id) const {
        return CallPluginCode([&] { return m_plugin->get_extension(m_plugin, id); });
    }
    // The plug-in's functions a host calls from activation to deactivation,
    // or the first one missing.
    const char* MissingProcessingFunction() const;
    // The params extension with the functions the check calls, or null.
    const clap_plugin_params* Params() const;
    // Tells the plug-in it renders offline (or live again) where it has the
    // render extension.
    void SetRenderMode(bool offline);
    // The gui functions a host calls to embed the editor and close it again,
    // or the first one missing.
    static const char* MissingGuiFunction(const clap_plugin_gui& gui);
    // Closes what OpenEditor got so far and answers false, for its failures.
    bool CloseFailedEditor(CWideString& problem, const CWideString& why);

    template <typename TCall>
    auto OnAudioThread(TCall call) {
        // The ledger is told an audio call is under way for exactly the span of the plug-in's
        // call; the result is passed back unchanged.
        m_ledger.EnterAudioCall();
        auto result = CallPluginCode(call);
        m_ledger.LeaveAudioCall();
        return result;
    }

    const clap_plugin* const m_plugin;
    CClapHostLedger& m_ledger;
    // Holds the port layout and buffers set up by the last Start; Prepare turns each check block
    // into a clap_process from them.
    CClapProcessCall m_call;
    bool m_active = false;
    bool m_processing = false;
    // Taken from the setup at Start and passed to every Prepare.
    bool m_samples64 = false;
    bool m_offline = false;  // told the plug-in it renders offline
    const clap_plugin_gui* m_gui = nullptr;  // while its editor is created
    bool m_guiShown = false;
    // Requests counted when this instance last served them: none at first,
    // so that one its init made (before this object) is not lost.
    uint32_t m_callbacksServed = 0;
};

void CClapCheckedInstance::ServeCallbacks() {
    const uint32_t asked = m_ledger.CallbackRequests();
    // Nothing is done when the request count has not changed since the last serving, or when the
    // plug-in has no on_main_thread.
    if (asked == m_callbacksServed || !m_plugin->on_main_thread) return;
    // The count is recorded before the call, so a request made from inside on_main_thread raises
    // it again and is served on the next turn rather than lost.
    m_callbacksServed = asked;
    CallPluginCode([&] { m_plugin->on_main_thread(m_plugin); });
}

// The main thread's turn while the editor is open: a size the editor asked
// for from another thread, then its callbacks.
void CClapCheckedInstance::IdleEditor() {
    int32_t width = 0, height = 0;
    IEditorFrame* frame = m_ledger.EditorFrame();
    // TakeResize yields a size the editor asked for. A frame that refuses it only draws a warning,
    // and the editor stays open.
    if (m_gui && frame && m_ledger.TakeResize(width, height) && !frame->Resize(width, height))
        LogWarning(L"The editor's window could not be given the %i x %i pixels it asked for\n", width, height);
    ServeCallbacks();
}

// The editor is closed and the plug-in is stopped and deactivated before destroy, so destroy never
// meets an open editor or an active plug-in; only then does the ledger count one instance fewer.
CClapCheckedInstance::~CClapCheckedInstance() {
    CloseEditor();
    Stop();
    LogInfo(L"Destroying the plug-in...\n");
    CallPluginCode([&] { m_plugin->destroy(m_plugin); });
    m_ledger.InstanceDestroyed();
}

// This is checked before activating, so a plug-in lacking any of these is never activated, and the
// first missing name goes into the problem.
const char* CClapCheckedInstance::MissingProcessingFunction() const {
    if (!m_plugin->activate) return "activate";
    if (!m_plugin->deactivate) return "deactivate";
    if (!m_plugin->start_processing) return "start_processing";
    if (!m_plugin->stop_processing) return "stop_processing";
    if (!m_plugin->process) return "process";
    return nullptr;
}

bool CClapCheckedInstance::Start(const SCheckSetup& setup, CWideString& problem) {
    // A second Start deactivates first, and the ports are then read anew below.
    if (m_active) Stop();
    if (const char* missing = MissingProcessingFunction()) {
        problem = Format(L"it has no %S function", missing);
        return false;
    }
    // ports may change only while the plug-in is deactivated: read them anew
    // before every activation
    CClapAudioPortList audioPorts;
    CClapNotePortList notePorts;
    if (!ReadClapAudioPorts(m_plugin, audioPorts, problem) || !ReadClapNotePorts(m_plugin, notePorts, problem))
        return false;
    // The buffers are sized from the ports just read; failure here is taken as lack of memory.
    if (!m_call.Configure(audioPorts, notePorts, setup.sampleRate)) {
        problem = Format(L"there was no memory for the buffers of its %i input and %i output channels",
                         m_call.InputChannels(), m_call.OutputChannels());
        return false;
    }

    // activate is given a minimum of 1 frame and the setup's maximum; a maximum of 0 or less
    // becomes 1.
    const uint32_t maxFrames = setup.maxFrames > 0 ? static_cast<uint32_t>(setup.maxFrames) : 1;
    m_samples64 = setup.samples64;
    // The mode is set before activate, so the plug-in is told how it renders before it activates.
    SetRenderMode(setup.offline);
    LogInfo(L"Activating the plug-in...\n");
    if (!CallPluginCode([&] { return m_plugin->activate(m_plugin, setup.sampleRate, 1, maxFrames); })) {
        problem = CWideString::From(L"it answered false to activate");
        return false;
    }
    // This is set only after activate answered true, so Stop deactivates only a plug-in that was
    // activated.
    m_active = true;
    // what it asked for while activating, before the audio thread starts
    ServeCallbacks();
    return true;
}

void CClapCheckedInstance::SetRenderMode(bool offline) {
    // An unchanged mode makes no call. Without a render extension that has set, the mode stays
    // real time, and a later offline request asks again.
    if (offline == m_offline) return;
    const auto* render = static_cast<const clap_plugin_render*>(Extension(CLAP_EXT_RENDER));
    if (!render || !render->set) {
        m_offline = false;
        return;
    }
    const clap_plugin_render_mode mode = offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME;
    if (!CallPluginCode([&] { return render->set(m_plugin, mode); }))
        LogInfo(L"It refused to render %s\n", offline ? L"offline" : L"in real time");
    // The mode is recorded even when the plug-in refused it, so a refusal is logged once and the
    // same mode is not asked again.
    m_offline = offline;
}

bool CClapCheckedInstance::BeginAudio(CWideString& problem) {
    if (!m_active) {
        problem = CWideString::From(L"it is not active");
        return false;
    }
    // An instance that is already processing answers true without a second start_processing.
    if (m_processing) return true;
    if (!OnAudioThread([&] { return m_plugin->start_processing(m_plugin); })) {
        problem = CWideString::From(L"it answered false to start_processing");
        return false;
    }
    m_processing = true;
    return true;
}

void CClapCheckedInstance::EndAudio() {
    if (!m_processing) return;
    // The flag is cleared first, so neither a later EndAudio nor Stop calls stop_processing again.
    m_processing = false;
    OnAudioThread([&] {
        m_plugin->stop_processing(m_plugin);
        return true;
    });
}

bool CClapCheckedInstance::Process(const SCheckBlock& block) {
    if (!m_processing) return false;
    // When Prepare gives null, the answer is false and the plug-in is not called. Any status but
    // CLAP_PROCESS_ERROR, such as continue or sleep, counts as processed.
    const clap_process* call = m_call.Prepare(block, m_samples64);
    if (!call) return false;
    const clap_process_status status = OnAudioThread([&] { return m_plugin->process(m_plugin, call); });
    return status != CLAP_PROCESS_ERROR;
}

const clap_plugin_params* CClapCheckedInstance::Params() const {
    const auto* params = static_cast<const clap_plugin_params*>(Extension(CLAP_EXT_PARAMS));
    // Null unless count and get_info are both present, so callers of Params use them without
    // checking again.
    return params && params->count && params->get_info ? params : nullptr;
}

int32_t CClapCheckedInstance::ParameterCount() {
    const clap_plugin_params* params = Params();
    if (!params) return 0;
    const uint32_t count = CallPluginCode([&] { return params->count(m_plugin); });
    // A count of 0xFFFFFFFF is reported as 2147483647.
    return count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
}

bool CClapCheckedInstance::DescribeParameter(int32_t index, SCheckParameter& parameter, CWideString& problem) {
    const clap_plugin_params* params = Params();
    if (!params) {
        problem = CWideString::From(L"it has no params extension with count and get_info");
        return false;
    }
    clap_param_info info;
    // Zeroed so that fields the plug-in leaves unset read as zero.
    std::memset(&info, 0, sizeof info);
    if (!CallPluginCode([&] { return params->get_info(m_plugin, static_cast<uint32_t>(index), &info); })) {
        problem = CWideString::From(L"it answered false to get_info");
        return false;
    }
    parameter.id = info.id;
    info.name[sizeof info.name - 1] = 0;  // a name that fills its array ends there
    parameter.name = Utf8ToWide(info.name);
    parameter.minimum = info.min_value;
    parameter.maximum = info.max_value;
    parameter.defaultValue = info.default_value;
    // Automatable only when flagged so and not read-only: a parameter with both flags is not
    // automatable.
    parameter.automatable = (info.flags & CLAP_PARAM_IS_AUTOMATABLE) && !(info.flags & CLAP_PARAM_IS_READONLY);
    return true;
}

// As a host's main thread beside the audio: what the plug-in asked of it,
// then one parameter read and shown as text (CLAP sets values only through
// the audio thread's events).
void CClapCheckedInstance::MainThreadTurn(const SCheckTurn& turn) {
    IdleEditor();
    const clap_plugin_params* params = Params();
    // A negative turn.parameter leaves the turn at the editor and callbacks. CLAP addresses
    // parameters by id, so turn.parameterId is the one asked for.
    if (!params || turn.parameter < 0 || !params->get_value) return;
    const clap_id id = turn.parameterId;
    double value = 0;
    if (!CallPluginCode([&] { return params->get_value(m_plugin, id, &value); })) return;
    if (!params->value_to_text) return;
    char text[256] = {};
    CallPluginCode([&] { return params->value_to_text(m_plugin, id, value, text, sizeof text); });
}

void CClapCheckedInstance::Stop() {
    if (m_processing) {
        // a run that ended without its EndAudio: stopped here, on the main
        // thread, rather than left processing
        m_processing = false;
        OnAudioThread([&] {
            m_plugin->stop_processing(m_plugin);
            return true;
        });
    }
    // Deactivation comes only after the stop_processing above, the order CLAP requires.
    if (m_active) {
        m_active = false;
        LogInfo(L"Deactivating the plug-in...\n");
        CallPluginCode([&] { m_plugin->deactivate(m_plugin); });
    }
    // Requests made while stopping or deactivating are then served on the main thread.
    ServeCallbacks();
}

bool CClapCheckedInstance::SaveState(CStateBytes& state, CWideString& problem) {
    const auto* extension = static_cast<const clap_plugin_state*>(Extension(CLAP_EXT_STATE));
    if (!extension) {
        problem = CWideString::From(L"it has no state extension");
        return false;
    }
    if (!extension->save) {
        problem = CWideString::From(L"its state extension has no save function");
        return false;
    }
    // Cleared first, so a buffer reused from an earlier save holds only this save's bytes.
    state.Clear();
    CClapStateWriter writer(state);
    LogInfo(L"Saving the plug-in's state...\n");
    const bool saved = CallPluginCode([&] { return extension->save(m_plugin, writer.Stream()); });
    // The writer's flags are asked before the plug-in's answer, so a save that answered true but
    // overran the bound or had a write refused still fails. TooLarge is asked first, so its
    // message wins when both hold.
    if (writer.TooLarge()) {
        problem = Format(L"it wrote more than %i MiB of state", static_cast<int>(kLargestStateBytes >> 20));
        return false;
    }
    if (writer.Refused()) {
        problem = Format(L"a write of its state was refused after %i bytes (no bytes behind the write, or no "
                         L"memory for them)",
                         static_cast<int>(state.Size()));
        return false;
    }
    if (!saved) {
        problem = Format(L"it answered false to save after writing %i bytes", static_cast<int>(state.Size()));
        return false;
    }
    return true;
}

bool CClapCheckedInstance::LoadState(const CStateBytes& state, CWideString& problem) {
    const auto* extension = static_cast<const clap_plugin_state*>(Extension(CLAP_EXT_STATE));
    if (!extension) {
        problem = CWideString::From(L"it has no state extension");
        return false;
    }
    if (!extension->load) {
        problem = CWideString::From(L"its state extension has no load function");
        return false;
    }
    // The reader hands the plug-in the bytes of state through the stream it reads from.
    CClapStateReader reader(state);
    LogInfo(L"Loading the plug-in's state...\n");
    if (!CallPluginCode([&] { return extension->load(m_plugin, reader.Stream()); })) {
        problem = CWideString::From(L"it answered false to load");
        return false;
    }
    return true;
}

void CClapCheckedInstance::ReadFacts(SCheckFacts& facts, CCheckRecord& problems) {
    // Requests still pending are served before the facts are asked.
    ServeCallbacks();
    if (const auto* latency = static_cast<const clap_plugin_latency*>(Extension(CLAP_EXT_LATENCY))) {
        // An absent extension leaves facts.latency as it was. An extension without get is recorded
        // as a problem, not as a latency of zero.
        if (latency->get)
            facts.latency = CallPluginCode([&] { return latency->get(m_plugin); });
        else
            problems.AddProblem(CWideString::From(L"its latency extension has no get function"));
    }
    if (const auto* tail = static_cast<const clap_plugin_tail*>(Extension(CLAP_EXT_TAIL))) {
        if (tail->get) {
            // 0x7FFFFFFF and 0xFFFFFFFF both give -1, while 4800 stays 4800.
            const uint32_t frames = CallPluginCode([&] { return tail->get(m_plugin); });
            // from INT32_MAX on, CLAP's way of saying for ever
            facts.tail = frames >= static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int64_t>(frames);
        } else {
            problems.AddProblem(CWideString::From(L"its tail extension has no get function"));
        }
    }
    if (const auto* params = static_cast<const clap_plugin_params*>(Extension(CLAP_EXT_PARAMS))) {
        // As with latency, a missing count is a problem and an absent extension leaves
        // facts.parameters untouched.
        if (params->count)
            facts.parameters = CallPluginCode([&] { return params->count(m_plugin); });
        else
            problems.AddProblem(CWideString::From(L"its params extension has no count function"));
    }
    if (const auto* gui = static_cast<const clap_plugin_gui*>(Extension(CLAP_EXT_GUI))) {
        // asked, never created: an editor embedded in a window of the host's
        if (gui->is_api_supported)
            facts.editor =
                CallPluginCode([&] { return gui->is_api_supported(m_plugin, CLAP_WINDOW_API_WIN32, false); });
        else
            problems.AddProblem(CWideString::From(L"its gui extension has no is_api_supported function"));
    }
}

const char* CClapCheckedInstance::MissingGuiFunction(const clap_plugin_gui& gui) {
    // Covers every gui function that OpenEditor and CloseEditor call, so once this gives null
    // neither of them meets a null pointer.
    if (!gui.is_api_supported) return "is_api_supported";
    if (!gui.create) return "create";
    if (!gui.destroy) return "destroy";
    if (!gui.set_scale) return "set_scale";
    if (!gui.get_size) return "get_size";
    if (!gui.set_parent) return "set_parent";
    if (!gui.show) return "show";
    if (!gui.hide) return "hide";
    return nullptr;
}

// As a host embeds an editor: created for the win32 api (not floating) at a
// scale of 1, its size given to the window before it is shown there. The
// host's gui extension sizes the window while the editor is open, as the
// plug-in asks.
bool CClapCheckedInstance::OpenEditor(IEditorFrame& frame, CWideString& problem) {
    // Any editor still open is closed first, so an instance never holds two.
    CloseEditor();
    const auto* gui = static_cast<const clap_plugin_gui*>(Extension(CLAP_EXT_GUI));
    if (!gui) {
        problem = CWideString::From(L"it has no gui extension");
        return false;
    }
    if (const char* missing = MissingGuiFunction(*gui)) {
        problem = Format(L"its gui extension has no %S function", missing);
        return false;
    }
    if (!CallPluginCode([&] { return gui->is_api_supported(m_plugin, CLAP_WINDOW_API_WIN32, false); })) {
        problem = CWideString::From(L"its gui cannot be embedded in a Win32 window: is_api_supported(\"win32\", "
                                    L"not floating) answered false");
        return false;
    }
    // The frame is handed to the ledger before create, so host calls about the editor made during
    // create find it; it is taken back if create fails.
    m_ledger.SetEditorFrame(&frame);
    LogInfo(L"Creating the editor...\n");
    if (!CallPluginCode([&] { return gui->create(m_plugin, CLAP_WINDOW_API_WIN32, false); })) {
        m_ledger.SetEditorFrame(nullptr);
        problem = CWideString::From(L"it answered false to gui create for the win32 api, not floating");
        return false;
    }
    // m_gui is set only once the editor is created, so from here on each failure goes through
    // CloseFailedEditor and destroys it.
    m_gui = gui;
    // a plug-in that scales by itself may refuse the scale; it then draws at
    // the size it tells
    if (!CallPluginCode([&] { return gui->set_scale(m_plugin, 1.0); }))
        LogInfo(L"The editor refused a scale of 1\n");
    uint32_t width = 0, height = 0;
    if (!CallPluginCode([&] { return gui->get_size(m_plugin, &width, &height); }))
        return CloseFailedEditor(problem, CWideString::From(L"it answered false to gui get_size"));
    // A size above INT32_MAX cannot be given to Resize as int32_t, so it fails just as a refused
    // size does.
    if (width > INT32_MAX || height > INT32_MAX ||
        !frame.Resize(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return CloseFailedEditor(
            problem, Format(L"its gui get_size gave %i x %i pixels, a size no screen shows", width, height));

    LogInfo(L"Embedding the editor in a window of %i x %i pixels...\n", width, height);
    // The window is zeroed, then given the Win32 api and the frame's window handle.
    clap_window window = {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = frame.Window();
    if (!CallPluginCode([&] { return gui->set_parent(m_plugin, &window); }))
        return CloseFailedEditor(problem, CWideString::From(L"it answered false to gui set_parent with a Win32 window"));
    if (!CallPluginCode([&] { return gui->show(m_plugin); }))
        return CloseFailedEditor(problem, CWideString::From(L"it answered false to gui show"));
    // Set only after show succeeded, so CloseEditor hides only an editor that was shown.
    m_guiShown = true;
    return true;
}

bool CClapCheckedInstance::CloseFailedEditor(CWideString& problem, const CWideString& why) {
    problem = why;
    CloseEditor();
    return false;
}

// hide, then destroy; a plug-in that said its window is gone already
// (closed, destroyed) is only destroyed.
void CClapCheckedInstance::CloseEditor() {
    if (!m_gui) return;
    const clap_plugin_gui* gui = m_gui;
    // Cleared before any plug-in call, so a CloseEditor reached again during hide or destroy
    // returns at once.
    m_gui = nullptr;
    if (m_guiShown && !m_ledger.EditorWasDestroyed()) {
        if (!CallPluginCode([&] { return gui->hide(m_plugin); })) LogWarning(L"The editor answered false to hide\n");
    }
    m_guiShown = false;
    LogInfo(L"Destroying the editor...\n");
    CallPluginCode([&] { gui->destroy(m_plugin); });
    // The ledger's frame is dropped last, after destroy.
    m_ledger.SetEditorFrame(nullptr);
}

class CClapCheckedPlugin : public ICheckedPlugin {
public:
    CClapCheckedPlugin(const clap_plugin_factory* factory, const CWideString& pluginId, const clap_host* host,
                       CClapHostLedger& ledger)
        : m_factory(factory), m_pluginId(pluginId), m_host(host), m_ledger(ledger) {}

    ICheckedInstance* CreateInstance(CWideString& problem) override {
        // The ledger counts the instance before the plug-in's create runs and takes it back on
        // each failure below, so its count matches the instances alive.
        m_ledger.InstanceCreated();
        const clap_plugin* plugin = CreateClapPlugin(m_factory, m_host, m_pluginId, problem);
        if (!plugin) {
            m_ledger.InstanceDestroyed();
            return nullptr;
        }
        auto* instance = new (std::nothrow) CClapCheckedInstance(plugin, m_ledger);
        if (instance) return instance;
        // With no wrapper to own it, the plug-in just created is destroyed here.
        CallPluginCode([&] { plugin->destroy(plugin); });
        m_ledger.InstanceDestroyed();
        problem = CWideString::From(L"there was no memory for an instance");
        return nullptr;
    }

    int32_t CallsAfterLastInstance() const override { return m_ledger.CallsAfterLastInstance(); }

    void AddHostCallProblems(CCheckRecord& record) override {
        const int32_t calls = m_ledger.WrongThreadCalls();
        if (calls == 0) return;
        // Three such calls read as the first function and rule followed by ", and 2 more such
        // calls"; a single call adds nothing.
        record.AddProblem(Format(L"it called the host's %S from a thread CLAP does not allow (%S)%s", 
                                 m_ledger.FirstWrongFunction(), m_ledger.FirstWrongRule(),
                                 calls > 1 ? Format(L", and %i more such calls", calls - 1) : CWideString::From(L"")));
    }

private:
    const clap_plugin_factory* const m_factory;
    const CWideString m_pluginId;
    const clap_host* const m_host;
    CClapHostLedger& m_ledger;  // lives as long as the process, with the host
};

}  // namespace

// Gives null with error set when there is no plug-in factory, no descriptor for pluginId, no host
// or no memory; the host and its ledger come from NewClapCheckHost.
ICheckedPlugin* OpenClapCheck(const clap_plugin_entry* entry, const CWideString& pluginId, CWideString& error) {
    const clap_plugin_factory* factory = GetClapPluginFactory(entry, error);
    if (!factory || !FindClapDescriptor(factory, pluginId, error)) return nullptr;
    CClapHostLedger* ledger = nullptr;
    const clap_host* host = NewClapCheckHost(ledger);
    ICheckedPlugin* plugin = host ? new (std::nothrow) CClapCheckedPlugin(factory, pluginId, host, *ledger) : nullptr;
    if (!plugin) error = CWideString::From(L"there was no memory for the check");
    return plugin;
}
