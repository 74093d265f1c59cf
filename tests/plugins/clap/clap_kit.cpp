#include "tests/plugins/clap/clap_kit.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "tests/plugins/clap/clap_kit_instance.h"
#include "tests/plugins/clap/clap_test_events.h"

const char* const kTestClapNoFeatures[] = {nullptr};

namespace {

STestClapModule g_module;
clap_plugin_descriptor g_descriptors[kTestClapMaxPlugins];
// The instances of each plug-in alive, for one that allows only one.
std::atomic<int32_t> g_liveOf[kTestClapMaxPlugins];
std::string g_modulePath;
// init calls not yet matched by deinit: a module may be initialised more than
// once, and only the first call describes it
int g_initCount = 0;

// This module's file name, for the event file's lines.
char g_moduleName[MAX_PATH] = "";

// Appends "<module>: <event>" to the event file, when the environment names
// one. Only kernel calls: it also runs inside DllMain.
void RecordEvent(const std::string& event) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(kTestClapEventsVariable, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string line = std::string(g_moduleName) + ": " + event + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// clap_plugin::plugin_data leads to the instance.
using SInstance = STestClapInstance;

const SInstance& InstanceOf(const clap_plugin* plugin) { return TestClapInstanceOf(plugin); }

void CopyName(char (&out)[CLAP_NAME_SIZE], const char* text) {
    std::strncpy(out, text ? text : "", CLAP_NAME_SIZE - 1);
    out[CLAP_NAME_SIZE - 1] = 0;
}

template <typename TPort>
const STestClapPorts<TPort>& PortsOf(const clap_plugin* plugin, bool isInput,
                                    STestClapPorts<TPort> STestClapPlugin::*inputs,
                                    STestClapPorts<TPort> STestClapPlugin::*outputs) {
    const STestClapPlugin& description = *InstanceOf(plugin).description;
    return isInput ? description.*inputs : description.*outputs;
}

uint32_t CLAP_ABI AudioPortCount(const clap_plugin* plugin, bool isInput) {
    return PortsOf(plugin, isInput, &STestClapPlugin::audioInputs, &STestClapPlugin::audioOutputs).count;
}

bool CLAP_ABI AudioPortInfo(const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info) {
    const auto& ports = PortsOf(plugin, isInput, &STestClapPlugin::audioInputs, &STestClapPlugin::audioOutputs);
    if (index >= ports.count || !info) return false;
    const STestClapAudioPort& port = ports.ports[index];
    info->id = port.id;
    CopyName(info->name, port.name);
    info->flags = port.flags;
    info->channel_count = port.channelCount;
    info->port_type = port.portType;
    info->in_place_pair = port.inPlacePair;
    return true;
}

uint32_t CLAP_ABI NotePortCount(const clap_plugin* plugin, bool isInput) {
    return PortsOf(plugin, isInput, &STestClapPlugin::noteInputs, &STestClapPlugin::noteOutputs).count;
}

bool CLAP_ABI NotePortInfo(const clap_plugin* plugin, uint32_t index, bool isInput, clap_note_port_info* info) {
    const auto& ports = PortsOf(plugin, isInput, &STestClapPlugin::noteInputs, &STestClapPlugin::noteOutputs);
    if (index >= ports.count || !info) return false;
    const STestClapNotePort& port = ports.ports[index];
    info->id = port.id;
    info->supported_dialects = port.supportedDialects;
    info->preferred_dialect = port.preferredDialect;
    CopyName(info->name, port.name);
    return true;
}

const clap_plugin_audio_ports kAudioPorts = {&AudioPortCount, &AudioPortInfo};
const clap_plugin_note_ports kNotePorts = {&NotePortCount, &NotePortInfo};

// The common init: asks for the two host extensions it uses and, when the
// host logs, says which thread it runs on and which module path the entry was
// given, so a host can check both from its log.
bool CommonInit(const clap_host* host, const clap_plugin_descriptor* descriptor) {
    const auto* threadCheck =
        static_cast<const clap_host_thread_check*>(host->get_extension(host, CLAP_EXT_THREAD_CHECK));
    const auto* log = static_cast<const clap_host_log*>(host->get_extension(host, CLAP_EXT_LOG));
    if (!log || !log->log) return true;
    const char* thread = "without a thread check";
    if (threadCheck && threadCheck->is_main_thread)
        thread = threadCheck->is_main_thread(host) ? "on the main thread" : "off the main thread";
    const std::string message =
        std::string(descriptor->name) + ": init " + thread + ", module " + g_modulePath;
    log->log(host, CLAP_LOG_INFO, message.c_str());
    return true;
}

const void* CLAP_ABI PluginGetExtension(const clap_plugin* plugin, const char* id);

bool CLAP_ABI PluginInit(const clap_plugin* plugin) {
    auto& instance = *static_cast<SInstance*>(plugin->plugin_data);
    if (instance.description->extensionsFrom == ETestClapExtensionsFrom::kInit)
        instance.plugin.get_extension = &PluginGetExtension;
    StartTestClapInstance(instance);
    if (instance.description->onInit) return instance.description->onInit(instance.host, plugin->desc);
    return CommonInit(instance.host, plugin->desc);
}

void CLAP_ABI PluginDestroy(const clap_plugin* plugin) {
    if (InstanceOf(plugin).description->recordsDestroy) RecordEvent(std::string("destroy ") + plugin->desc->id);
    auto* instance = static_cast<SInstance*>(plugin->plugin_data);
    EndTestClapInstance(*instance);
    --g_liveOf[instance->description - g_module.plugins];
    delete instance;
}

// A plug-in that does not play exists to be scanned and makes no sound: it
// refuses to be activated, so a host never gets as far as processing.
bool CLAP_ABI PluginActivate(const clap_plugin*, double, uint32_t, uint32_t) { return false; }
bool CLAP_ABI PluginStartProcessing(const clap_plugin*) { return false; }
clap_process_status CLAP_ABI PluginProcess(const clap_plugin*, const clap_process*) { return CLAP_PROCESS_ERROR; }
// Never active, so there is nothing to undo or reset, and the plug-in never
// asks for a main-thread callback.
void CLAP_ABI PluginNothingToDo(const clap_plugin*) {}

const void* CLAP_ABI PluginGetExtension(const clap_plugin* plugin, const char* id) {
    if (!id) return nullptr;
    const STestClapPlugin& description = *InstanceOf(plugin).description;
    if (description.offersAudioPorts && std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
    if (description.offersNotePorts && std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &kNotePorts;
    return TestClapCheckExtension(InstanceOf(plugin), id);
}

uint32_t CLAP_ABI FactoryPluginCount(const clap_plugin_factory*) { return g_module.pluginCount; }

const clap_plugin_descriptor* CLAP_ABI FactoryDescriptor(const clap_plugin_factory*, uint32_t index) {
    return index < g_module.pluginCount ? &g_descriptors[index] : nullptr;
}

const clap_plugin* CLAP_ABI FactoryCreate(const clap_plugin_factory*, const clap_host* host, const char* pluginId) {
    if (g_module.onCreate) g_module.onCreate(pluginId);
    // a host of another major version lays out clap_host differently
    if (!host || !pluginId || !ClapVersionIsCompatible(host->clap_version)) return nullptr;
    for (uint32_t i = 0; i < g_module.pluginCount; ++i) {
        const STestClapPlugin& description = g_module.plugins[i];
        if (std::strcmp(description.id, pluginId) != 0) continue;
        if (description.notCreated) return nullptr;
        if (description.fault == ETestClapFault::kOneInstanceOnly && g_liveOf[i].load() > 0) return nullptr;
        auto* instance = new (std::nothrow) SInstance{};
        if (!instance) return nullptr;
        ++g_liveOf[i];
        instance->host = host;
        instance->description = &description;
        clap_plugin& plugin = instance->plugin;
        plugin.desc = &g_descriptors[i];
        plugin.plugin_data = instance;
        plugin.init = &PluginInit;
        plugin.destroy = &PluginDestroy;
        plugin.activate = &PluginActivate;
        plugin.deactivate = &PluginNothingToDo;
        plugin.start_processing = &PluginStartProcessing;
        plugin.stop_processing = &PluginNothingToDo;
        plugin.reset = &PluginNothingToDo;
        plugin.process = &PluginProcess;
        plugin.get_extension =
            description.extensionsFrom == ETestClapExtensionsFrom::kCreate ? &PluginGetExtension : nullptr;
        plugin.on_main_thread = &PluginNothingToDo;
        if (description.plays) GiveTestClapPlayFunctions(plugin);
        return &plugin;
    }
    return nullptr;
}

const clap_plugin_factory kFactory = {&FactoryPluginCount, &FactoryDescriptor, &FactoryCreate};

void DescribeAgain() {
    g_module = STestClapModule();
    DescribeTestClapModule(g_module);
    for (uint32_t i = 0; i < g_module.pluginCount; ++i) {
        const STestClapPlugin& plugin = g_module.plugins[i];
        g_descriptors[i] = {clap_entry.clap_version, plugin.id,         plugin.name,
                            plugin.vendor,           plugin.url,        plugin.manualUrl,
                            plugin.supportUrl,       plugin.version,    plugin.description,
                            plugin.features};
    }
}

}  // namespace

STestClapPlugin& STestClapModule::AddPlugin(const char* pluginId, const char* pluginName) {
    // a description with too many plug-ins fills a spare that is never listed
    static STestClapPlugin spare;
    STestClapPlugin& plugin = pluginCount < kTestClapMaxPlugins ? plugins[pluginCount++] : spare;
    plugin = STestClapPlugin();
    plugin.id = pluginId;
    plugin.name = pluginName;
    return plugin;
}

void GiveStereoEffectPorts(STestClapPlugin& plugin) {
    constexpr uint32_t kFlags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    plugin.offersAudioPorts = true;
    plugin.audioInputs.Add({10, "Main In", kFlags, 2, CLAP_PORT_STEREO, 20});
    plugin.audioOutputs.Add({20, "Main Out", kFlags, 2, CLAP_PORT_STEREO, 10});
}

void GiveCheckTrimmings(STestClapPlugin& plugin) {
    GiveStereoEffectPorts(plugin);
    plugin.audioInputs.Add({11, "Side-chain", 0, 1, CLAP_PORT_MONO, CLAP_INVALID_ID});
    plugin.offersNotePorts = true;
    plugin.noteInputs.Add({0, "Notes", CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI, CLAP_NOTE_DIALECT_CLAP});
    plugin.plays = true;
    plugin.offersLatency = true;
    plugin.latency = 64;
    plugin.offersTail = true;
    plugin.tail = 4800;
    plugin.offersParams = true;
    plugin.params = 3;
    plugin.offersState = true;
    plugin.offersGui = true;
}

void TestClapWriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

bool CLAP_ABI TestClapInit(const char* pluginPath) {
    RecordEvent(std::string("init ") + (pluginPath ? pluginPath : "(null)"));
    if (g_initCount > 0) {
        ++g_initCount;
        return true;
    }
    DescribeAgain();
    if (!g_module.initSucceeds) return false;
    g_modulePath = pluginPath ? pluginPath : "";
    g_initCount = 1;
    return true;
}

void CLAP_ABI TestClapDeinit() {
    RecordEvent("deinit");
    if (g_initCount > 0) --g_initCount;
    if (g_initCount == 0) StopTestClapThreads();
}

// Only an initialised module hands out its factory.
const void* CLAP_ABI TestClapGetFactory(const char* factoryId) {
    RecordEvent(std::string("get_factory ") + (factoryId ? factoryId : "(null)"));
    if (g_initCount == 0 || !factoryId || !g_module.offersFactory) return nullptr;
    if (std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0) return &kFactory;
    return g_module.otherFactory ? g_module.otherFactory(factoryId) : nullptr;
}

const char* TestClapModulePath() { return g_modulePath.c_str(); }

// Only records when the module arrives and leaves; a null `reserved` on detach
// means FreeLibrary, anything else the end of the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            const char* slash = std::strrchr(path, '\\');
            const char* name = slash ? slash + 1 : path;
            std::memcpy(g_moduleName, name, std::strlen(name) + 1);  // no longer than the path it came from
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        RecordEvent(reserved ? "process exit" : "unload");
    }
    return TRUE;
}
