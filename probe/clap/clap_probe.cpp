/*
 * Probes a CLAP module through its exported clap_entry. FindClapEntry finds the export and checks
 * its version and functions, and InitClapEntry calls its init with the module's UTF-8 path. After
 * that, either ListClapPlugins copies every descriptor the plug-in factory lists and runs preset
 * discovery and the ARA reading into the record's browse part, or ProbeClapPlugin finds one
 * plug-in by id, creates and initialises it, reads its audio and note ports, and destroys it.
 * DeinitClapEntry ends the sequence. Every call into the module goes through CallPluginCode, and
 * each count the module answers is capped before it drives a loop.
 */
#include "probe/clap/clap_probe.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "probe/clap/clap_ara_factory.h"
#include "probe/clap/clap_host.h"
#include "probe/clap/clap_preset_discovery.h"
#include "probe/plugin_call.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/text_conversion.h"

namespace {

// Bounds on what a module's answers make the probe read. A module may hold
// hundreds of plug-ins, but a count in the millions is a broken answer, and
// each bound keeps such an answer from turning into an endless scan.
constexpr uint32_t kMaxPlugins = 65536;
// Caps the features copied from one descriptor.
constexpr int32_t kMaxFeatures = 1024;
// Applied to inputs and outputs separately, for audio and note ports alike.
constexpr uint32_t kMaxPortsPerDirection = 1024;

const char* DirectionName(bool isInput) { return isInput ? "input" : "output"; }

// At most `limit` of the `count` a module answered, with a warning when that
// is fewer.
uint32_t Bounded(uint32_t count, uint32_t limit, const wchar_t* what) {
    // A count equal to the limit passes unchanged with no warning.
    if (count <= limit) return count;
    LogWarning(L"The module answered %S %s; reading only the first %i\n", FormatUnsigned(count), what,
               static_cast<int>(limit));
    return limit;
}

// Copies the descriptor's texts into wide strings so the record does not depend on memory owned by
// the module. Returns null only when the copy itself cannot be allocated.
CClapDescriptor* CopyDescriptor(const clap_plugin_descriptor& descriptor) {
    auto* copy = new (std::nothrow) CClapDescriptor;
    if (!copy) return nullptr;
    copy->id = Utf8ToWide(descriptor.id);
    copy->name = Utf8ToWide(descriptor.name);
    copy->vendor = Utf8ToWide(descriptor.vendor);
    copy->url = Utf8ToWide(descriptor.url);
    copy->manualUrl = Utf8ToWide(descriptor.manual_url);
    copy->supportUrl = Utf8ToWide(descriptor.support_url);
    copy->version = Utf8ToWide(descriptor.version);
    copy->description = Utf8ToWide(descriptor.description);
    if (!descriptor.features) return copy;
    int32_t count = 0;
    // The feature array ends at a null entry. The bound is checked only when another entry exists:
    // exactly 1024 features are all kept silently, while 1500 keep the first 1024 with a warning.
    for (; descriptor.features[count]; ++count) {
        if (count == kMaxFeatures) {
            LogWarning(L"Plug-in '%s' names more than %i features; keeping the first %i\n", copy->id,
                       static_cast<int>(kMaxFeatures), static_cast<int>(kMaxFeatures));
            break;
        }
        auto* feature = new (std::nothrow) CWideString(Utf8ToWide(descriptor.features[count]));
        // A feature the list cannot take is freed and skipped; the rest of the copy is still
        // returned.
        if (feature && !copy->features.Add(feature)) delete feature;
    }
    return copy;
}

// The descriptor at `index`; null (with a warning) when the factory answers
// none or one without an id, which no request could name.
const clap_plugin_descriptor* DescriptorAt(const clap_plugin_factory* factory, uint32_t index) {
    // Also warns when the factory returns no descriptor at all, with the same message as for one
    // lacking an id.
    const clap_plugin_descriptor* descriptor =
        CallPluginCode([&] { return factory->get_plugin_descriptor(factory, index); });
    if (descriptor && descriptor->id) return descriptor;
    LogWarning(L"The factory's descriptor %S has no id; left out\n", FormatUnsigned(index));
    return nullptr;
}

// Both listing and lookup go through here, so they share the same cap.
uint32_t PluginCount(const clap_plugin_factory* factory) {
    const uint32_t count = CallPluginCode([&] { return factory->get_plugin_count(factory); });
    return Bounded(count, kMaxPlugins, L"plug-ins");
}

const clap_plugin_audio_ports* AudioPortsOf(const clap_plugin* plugin) {
    return static_cast<const clap_plugin_audio_ports*>(
        CallPluginCode([&] { return plugin->get_extension(plugin, CLAP_EXT_AUDIO_PORTS); }));
}

const clap_plugin_note_ports* NotePortsOf(const clap_plugin* plugin) {
    return static_cast<const clap_plugin_note_ports*>(
        CallPluginCode([&] { return plugin->get_extension(plugin, CLAP_EXT_NOTE_PORTS); }));
}

}  // namespace

// Rejects a factory lacking any of the three functions the probe calls, so later code can call
// them without checking.
const clap_plugin_factory* GetClapPluginFactory(const clap_plugin_entry* entry, CWideString& error) {
    LogInfo(L"Getting the plug-in factory...\n");
    const auto* factory = static_cast<const clap_plugin_factory*>(
        CallPluginCode([&] { return entry->get_factory(CLAP_PLUGIN_FACTORY_ID); }));
    if (!factory) {
        error = CWideString::From(L"the module has no plug-in factory");
        return nullptr;
    }
    if (!factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin) {
        error = CWideString::From(L"the module's plug-in factory is incomplete");
        return nullptr;
    }
    return factory;
}

// Walks the descriptors in order and returns the first whose id equals the requested id byte for
// byte in UTF-8; a null id is searched as the empty string.
const clap_plugin_descriptor* FindClapDescriptor(const clap_plugin_factory* factory, const CWideString& pluginId,
                                                 CWideString& error) {
    const CNarrowString id = WideToUtf8(pluginId.Text() ? pluginId.Text() : L"");
    const char* idText = id.Text() ? id.Text() : "";
    const uint32_t count = PluginCount(factory);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_plugin_descriptor* descriptor = DescriptorAt(factory, i);
        if (descriptor && std::strcmp(descriptor->id, idText) == 0) return descriptor;
    }
    error = Format(L"the factory does not list plug-in '%s'", pluginId);
    return nullptr;
}

// On success the caller owns an initialised instance and must call its destroy. Every failure path
// fills `error` and returns null.
const clap_plugin* CreateClapPlugin(const clap_plugin_factory* factory, const clap_host* host,
                                    const CWideString& pluginId, CWideString& error) {
    const CNarrowString id = WideToUtf8(pluginId.Text() ? pluginId.Text() : L"");
    const char* idText = id.Text() ? id.Text() : "";
    LogInfo(L"Creating plug-in '%s'...\n", pluginId);
    const clap_plugin* plugin = CallPluginCode([&] { return factory->create_plugin(factory, host, idText); });
    if (!plugin) {
        error = Format(L"the factory did not create plug-in '%s'", pluginId);
        return nullptr;
    }
    if (!plugin->init || !plugin->destroy) {
        // without destroy the instance cannot be given back; it is left as it is
        if (plugin->destroy) CallPluginCode([&] { plugin->destroy(plugin); });
        error = Format(L"plug-in '%s' lacks init or destroy", pluginId);
        return nullptr;
    }

    LogInfo(L"Calling the plug-in's init...\n");
    const bool initialised = CallPluginCode([&] { return plugin->init(plugin); });
    // a plug-in may fill get_extension in during its init, and the format lets
    // no host ask for an extension before init: it is looked at only now
    if (initialised && plugin->get_extension) return plugin;
    // Reached both when init answers false and when get_extension is still missing after a
    // successful init; the two cases get different errors.
    LogInfo(L"Destroying the plug-in...\n");
    CallPluginCode([&] { plugin->destroy(plugin); });
    if (!initialised) error = Format(L"plug-in '%s' answered false to its init", pluginId);
    else error = Format(L"plug-in '%s' has no get_extension after its init", pluginId);
    return nullptr;
}

// No audio-ports extension means no ports and a true result. False means some ports were left out;
// `problem` then describes a trimmed count or the first port that could not be read.
bool ReadClapAudioPorts(const clap_plugin* plugin, CClapAudioPortList& list, CWideString& problem) {
    LogInfo(L"Reading audio ports...\n");
    const clap_plugin_audio_ports* ports = AudioPortsOf(plugin);
    if (!ports) return true;
    if (!ports->count || !ports->get) {
        problem = CWideString::From(L"its audio-ports extension lacks count or get");
        return false;
    }
    bool whole = true;
    for (const bool isInput : {true, false}) {
        const uint32_t answered = CallPluginCode([&] { return ports->count(plugin, isInput); });
        const uint32_t count = Bounded(answered, kMaxPortsPerDirection, L"audio ports");
        // A trimmed count marks the result partial, so 2000 inputs give 1024 ports read and a
        // problem naming 2000.
        if (count != answered) {
            problem = Format(L"it has %S audio %S ports", FormatUnsigned(answered), DirectionName(isInput));
            whole = false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            clap_audio_port_info info;
            // Pre-filling the struct means a port the plug-in fills only partly still reads as
            // zero and invalid ids rather than stack garbage.
            std::memset(&info, 0, sizeof info);
            info.id = CLAP_INVALID_ID;
            info.in_place_pair = CLAP_INVALID_ID;
            if (!CallPluginCode([&] { return ports->get(plugin, i, isInput, &info); })) {
                LogWarning(L"Audio %S port %S could not be read\n", DirectionName(isInput), FormatUnsigned(i));
                // Only the first unread port sets the message, so later failures do not overwrite
                // it.
                if (whole)
                    problem = Format(L"its audio %S port %S could not be read", DirectionName(isInput),
                                     FormatUnsigned(i));
                whole = false;
                continue;
            }
            info.name[CLAP_NAME_SIZE - 1] = 0;  // a plug-in that fills the buffer leaves no terminator
            auto* port = new (std::nothrow) CClapAudioPort;
            if (!port) continue;
            port->isInput = isInput;
            port->id = info.id;
            port->name = Utf8ToWide(info.name);
            port->channelCount = info.channel_count;
            port->flags = info.flags;
            port->portType = Utf8ToWide(info.port_type);
            port->inPlacePair = info.in_place_pair;
            // A port the list cannot take is freed; the result stays true for it.
            if (!list.Add(port)) delete port;
        }
    }
    return whole;
}

// Follows the same steps as the audio ports, except that a count over the bound only warns: it
// leaves the result true and `problem` unchanged.
bool ReadClapNotePorts(const clap_plugin* plugin, CClapNotePortList& list, CWideString& problem) {
    LogInfo(L"Reading note ports...\n");
    const clap_plugin_note_ports* ports = NotePortsOf(plugin);
    if (!ports) return true;
    if (!ports->count || !ports->get) {
        problem = CWideString::From(L"its note-ports extension lacks count or get");
        return false;
    }
    bool whole = true;
    for (const bool isInput : {true, false}) {
        const uint32_t count = Bounded(CallPluginCode([&] { return ports->count(plugin, isInput); }),
                                       kMaxPortsPerDirection, L"note ports");
        for (uint32_t i = 0; i < count; ++i) {
            clap_note_port_info info;
            std::memset(&info, 0, sizeof info);
            info.id = CLAP_INVALID_ID;
            if (!CallPluginCode([&] { return ports->get(plugin, i, isInput, &info); })) {
                LogWarning(L"Note %S port %S could not be read\n", DirectionName(isInput), FormatUnsigned(i));
                if (whole)
                    problem = Format(L"its note %S port %S could not be read", DirectionName(isInput),
                                     FormatUnsigned(i));
                whole = false;
                continue;
            }
            info.name[CLAP_NAME_SIZE - 1] = 0;  // a plug-in that fills the buffer leaves no terminator
            auto* port = new (std::nothrow) CClapNotePort;
            if (!port) continue;
            port->isInput = isInput;
            port->id = info.id;
            port->name = Utf8ToWide(info.name);
            port->supportedDialects = info.supported_dialects;
            port->preferredDialect = info.preferred_dialect;
            if (!list.Add(port)) delete port;
        }
    }
    return whole;
}

// Sixteen bytes hold the largest 32-bit value, which has ten digits, plus the terminator.
CNarrowString FormatUnsigned(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return CNarrowString::From(text);
}

// Forty bytes hold three ten-digit numbers, two dots and the terminator.
CWideString FormatClapVersion(const clap_version& version) {
    char text[40];
    std::snprintf(text, sizeof text, "%u.%u.%u", static_cast<unsigned>(version.major),
                  static_cast<unsigned>(version.minor), static_cast<unsigned>(version.revision));
    return WidenBytes(text);
}

// The symbol names the entry structure itself, so the address from GetProcAddress is cast to it
// and never called.
const clap_plugin_entry* ClapEntryOf(HMODULE module) {
    // a data export: the address is the entry itself, not a function to call
    return reinterpret_cast<const clap_plugin_entry*>(
        reinterpret_cast<void*>(GetProcAddress(module, kClapEntrySymbol)));
}

// hasEntry and the version are recorded before the checks, so a rejected module still reports what
// version it declared.
const clap_plugin_entry* FindClapEntry(HMODULE module, CClapRecord& record) {
    LogInfo(L"Looking for clap_entry in module %p\n", static_cast<const void*>(module));
    const clap_plugin_entry* entry = ClapEntryOf(module);
    if (!entry) {
        record.error = CWideString::From(L"the module does not export clap_entry, not a CLAP plug-in");
        return nullptr;
    }
    record.hasEntry = true;
    record.version = entry->clap_version;
    const CWideString version = FormatClapVersion(record.version);
    LogInfo(L"Found clap_entry, CLAP version %s\n", version);
    if (!ClapVersionIsCompatible(record.version)) {
        record.error = Format(L"the module's CLAP version %s is older than 1.0", version);
        return nullptr;
    }
    if (!entry->init || !entry->get_factory) {
        record.error = CWideString::From(L"the module's clap_entry lacks init or get_factory");
        return nullptr;
    }
    return entry;
}

// Marks the crash place only around the module's init, so a crash there is blamed on start-up
// code. Returns false and sets the record's error when init answers false.
bool InitClapEntry(const clap_plugin_entry* entry, const CWideString& modulePath, CClapRecord& record) {
    const CNarrowString path = WideToUtf8(modulePath.Text() ? modulePath.Text() : L"");
    LogInfo(L"Calling init...\n");
    SetCrashPlace(L"start-up code (clap_entry.init)");
    const bool initialised = CallPluginCode([&] { return entry->init(path.Text() ? path.Text() : ""); });
    SetCrashPlace(nullptr);
    if (!initialised) record.error = CWideString::From(L"the module's init answered false");
    return initialised;
}

void DeinitClapEntry(const clap_plugin_entry* entry) {
    // A module without deinit, or a null entry, is skipped without logging.
    if (!entry || !entry->deinit) return;
    LogInfo(L"Calling deinit...\n");
    CallPluginCode(entry->deinit);
}

// Descriptors that fail to read or copy are left out without failing the listing; true is returned
// even with no plug-ins, once the factory is usable.
bool ListClapPlugins(const clap_plugin_entry* entry, CClapRecord& record) {
    const clap_plugin_factory* factory = GetClapPluginFactory(entry, record.error);
    if (!factory) return false;
    const uint32_t count = PluginCount(factory);
    LogInfo(L"The factory lists %S plug-ins\n", FormatUnsigned(count));
    for (uint32_t i = 0; i < count; ++i) {
        const clap_plugin_descriptor* descriptor = DescriptorAt(factory, i);
        if (!descriptor) continue;
        CClapDescriptor* copy = CopyDescriptor(*descriptor);
        if (copy && !record.plugins.Add(copy)) delete copy;
    }
    // Preset discovery and the ARA reading run after the listing and write only to the browse part
    // of the record.
    DiscoverClapPresets(entry, record.browse);
    ReadClapAraFactories(entry, record.browse);
    return true;
}

// Fails with the record's error set when the factory, the descriptor or the instance cannot be
// had; otherwise the descriptor is recorded before the instance is created.
bool ProbeClapPlugin(const clap_plugin_entry* entry, const CWideString& pluginId, CClapRecord& record) {
    const clap_plugin_factory* factory = GetClapPluginFactory(entry, record.error);
    if (!factory) return false;
    const clap_plugin_descriptor* descriptor = FindClapDescriptor(factory, pluginId, record.error);
    if (!descriptor) return false;
    CClapDescriptor* copy = CopyDescriptor(*descriptor);
    if (copy && !record.plugins.Add(copy)) delete copy;

    // Creates the instance with the host set up for this thread.
    const clap_plugin* plugin = CreateClapPlugin(factory, ClapHostForThisThread(), pluginId, record.error);
    if (!plugin) return false;
    // a scan reports the ports it could read; an extension without its
    // functions has none to report
    CWideString unread;
    // Both readers write to the same `unread` string, so a message from the note ports replaces
    // one from the audio ports.
    ReadClapAudioPorts(plugin, record.audioPorts, unread);
    ReadClapNotePorts(plugin, record.notePorts, unread);
    LogInfo(L"Destroying the plug-in...\n");
    // The instance from CreateClapPlugin is destroyed here once its ports are read, whatever those
    // reads returned.
    CallPluginCode([&] { plugin->destroy(plugin); });
    return true;
}
