/*
 * Gathers the presets a CLAP module's preset-discovery factory reports and adds them, with any
 * problems in words, to a browse record. DiscoverClapPresets takes up to 64 providers from the
 * factory and runs each one through RunProvider. RunProvider creates the provider against a
 * CPresetIndexer, which collects the file types and locations the provider declares. A
 * CPresetCrawl then visits each declared location and calls get_metadata for the plug-in itself,
 * for a declared file, or for each matching file in a folder. The indexer's receiver turns each
 * begin_preset into a pending CPresetItem and hands it to the record before the next preset or
 * file starts. One deadline, set once per module, is shared by every provider's crawl.
 */
#include "probe/clap/clap_preset_discovery.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "crash/crash_dump.h"
#include "probe/browse/folder_walk.h"
#include "probe/clap/clap_factories.h"
#include "probe/plugin_call.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/owned_vector.h"
#include "toolkit/scoped_handle.h"
#include "toolkit/text_conversion.h"

namespace {

// Bounds on what a module's providers make the scan do. A crawl of a real
// library takes seconds at most; one that takes longer stops with a problem
// well within the host's time for the request (10 s by default), rather than
// turn the module's whole scan into a timeout.
constexpr uint32_t kMostProviders = 64;
// Applies separately to the file extensions and the locations a provider declares, and to the
// plug-in ids of one preset.
constexpr int32_t kMostDeclarations = 256;
// Counts every get_metadata call of one provider's crawl, the call for the presets inside the
// plug-in included.
constexpr int32_t kMostFilesAsked = 20000;
// Passed to WalkFolder as the deepest level of subfolders a folder location is walked into.
constexpr int32_t kDeepestFolder = 8;
// Added once to the tick count in DiscoverClapPresets, so all providers of a module share these 5
// s rather than each getting its own.
constexpr ULONGLONG kCrawlBudgetMs = 5000;

using CNarrowList = CVector<CNarrowString*, SOwnedPtr, CNarrowString*>;

// One location as a provider declared it, kept until the crawl visits it after the provider's
// init.
struct SDeclaredLocation {
    CWideString name;
    uint32_t kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
    // The kind defaults to a file location and is overwritten by whatever kind the provider
    // declares.
    CNarrowString path;  // UTF-8, as the provider gave it
};
using CLocationList = CVector<SDeclaredLocation*, SOwnedPtr, SDeclaredLocation*>;

// Lets a null string from the module read as a given text, so no conversion or format ever
// receives a null.
const char* TextOr(const char* text, const char* fallback) { return text ? text : fallback; }

// The indexer a provider declares to and the receiver it reports presets to,
// both for one provider.
class CPresetIndexer {
public:
    // Fills both C tables with static callbacks whose data pointer is this object, so the object
    // must not move while the provider can call back; it is not copyable for that reason.
    CPresetIndexer(CBrowseRecord& record, const CWideString& provider) : m_record(record), m_provider(provider) {
        std::memset(&m_indexer, 0, sizeof(m_indexer));
        m_indexer.clap_version = {1, 2, 0};
        m_indexer.name = "Heliodrum Plugin Scan Server";
        m_indexer.vendor = "Heliodrum";
        m_indexer.url = "";
        m_indexer.version = "1";
        m_indexer.indexer_data = this;
        m_indexer.declare_filetype = &DeclareFiletype;
        m_indexer.declare_location = &DeclareLocation;
        m_indexer.declare_soundpack = &DeclareSoundpack;
        m_indexer.get_extension = &IndexerExtension;
        // Zeroed first so any receiver field not assigned below stays null.
        std::memset(&m_receiver, 0, sizeof(m_receiver));
        m_receiver.receiver_data = this;
        m_receiver.on_error = &OnError;
        m_receiver.begin_preset = &BeginPreset;
        m_receiver.add_plugin_id = &AddPluginId;
        // These metadata setters accept and drop their values; only a preset's name, load key and
        // plugin ids are kept.
        m_receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
        m_receiver.set_flags = [](const clap_preset_discovery_metadata_receiver*, uint32_t) {};
        m_receiver.add_creator = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
        m_receiver.set_description = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
        m_receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver*, clap_timestamp,
                                       clap_timestamp) {};
        m_receiver.add_feature = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
        m_receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver*, const char*, const char*) {};
    }
    // Frees a preset that was begun but never committed, for example when the provider is
    // destroyed mid-file.
    ~CPresetIndexer() { delete m_pending; }
    CPresetIndexer(const CPresetIndexer&) = delete;
    CPresetIndexer& operator=(const CPresetIndexer&) = delete;

    const clap_preset_discovery_indexer* Indexer() const { return &m_indexer; }
    const clap_preset_discovery_metadata_receiver* Receiver() const { return &m_receiver; }
    const CLocationList& Locations() const { return m_locations; }

    // Whether a file of this name is one of the declared types.
    bool IsPresetFile(const wchar_t* name) const {
        if (m_everyFile) return true;
        const wchar_t* dot = std::wcsrchr(name, L'.');
        if (!dot) return false;
        for (int32_t i = 0; i < m_extensions.GetCount(); ++i)
            if (m_extensions[i] && _wcsicmp(dot + 1, m_extensions[i]->Text()) == 0) return true;
        return false;
    }
    bool HasFiletypes() const { return m_everyFile || m_extensions.GetCount() > 0; }

    // The presets reported from here on came from `location` (empty: inside
    // the plug-in).
    void Source(const CWideString& location) {
        Commit();
        m_location = location;
    }
    // Hands the pending preset to the record and forgets it, so the destructor will not delete it
    // afterwards.
    void Commit() {
        if (!m_pending) return;
        m_record.AddPreset(m_pending);
        m_pending = nullptr;
    }

private:
    // Recovers the object from the data pointer set in the constructor; both overloads rely on the
    // provider passing back the same tables it was given.
    static CPresetIndexer& Of(const clap_preset_discovery_indexer* indexer) {
        return *static_cast<CPresetIndexer*>(indexer->indexer_data);
    }
    static CPresetIndexer& Of(const clap_preset_discovery_metadata_receiver* receiver) {
        return *static_cast<CPresetIndexer*>(receiver->receiver_data);
    }

    // A declared empty or missing extension makes every file count as a preset file. At the limit,
    // further extensions are refused with false.
    static bool CLAP_ABI DeclareFiletype(const clap_preset_discovery_indexer* indexer,
                                         const clap_preset_discovery_filetype* filetype) {
        CPresetIndexer& self = Of(indexer);
        if (!filetype) return false;
        if (!filetype->file_extension || !*filetype->file_extension) {
            self.m_everyFile = true;
            return true;
        }
        if (self.m_extensions.GetCount() >= kMostDeclarations) return false;
        auto* extension = new (std::nothrow) CWideString(Utf8ToWide(filetype->file_extension));
        if (extension && !self.m_extensions.Add(extension)) delete extension;
        return true;
    }

    static bool CLAP_ABI DeclareLocation(const clap_preset_discovery_indexer* indexer,
                                         const clap_preset_discovery_location* location) {
        CPresetIndexer& self = Of(indexer);
        // A location past the limit is refused with false and never crawled.
        if (!location || self.m_locations.GetCount() >= kMostDeclarations) return false;
        auto* declared = new (std::nothrow) SDeclaredLocation;
        if (!declared) return false;
        declared->name = Utf8ToWide(TextOr(location->name, ""));
        declared->kind = location->kind;
        // A null location text leaves the path empty; the crawl later reports such a file location
        // as not existing.
        if (location->location) declared->path = CNarrowString::From(location->location);
        if (!self.m_locations.Add(declared)) delete declared;
        return true;
    }

    // Soundpacks are accepted but not recorded.
    static bool CLAP_ABI DeclareSoundpack(const clap_preset_discovery_indexer*,
                                          const clap_preset_discovery_soundpack*) {
        return true;
    }

    static const void* CLAP_ABI IndexerExtension(const clap_preset_discovery_indexer*, const char*) {
        return nullptr;
    }

    // Uses the location set by the latest Source call, which is empty while the plug-in's own
    // presets are read.
    static void CLAP_ABI OnError(const clap_preset_discovery_metadata_receiver* receiver, int32_t osError,
                                 const char* message) {
        CPresetIndexer& self = Of(receiver);
        self.m_record.AddProblem(Format(L"its preset provider '%s' reported an error reading '%s': %s (error %i)",
                                        self.m_provider, self.m_location, Utf8ToWide(TextOr(message, "")),
                                        static_cast<int>(osError)));
    }

    // Each new preset first commits the previous one, so a file reporting three presets yields
    // three items in the order they began.
    static bool CLAP_ABI BeginPreset(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                                     const char* loadKey) {
        CPresetIndexer& self = Of(receiver);
        self.Commit();
        // On failed allocation the provider is told false and no preset is pending, so AddPluginId
        // ignores ids until the next begin_preset.
        self.m_pending = new (std::nothrow) CPresetItem;
        if (!self.m_pending) return false;
        self.m_pending->kind = pipe_protocol::kPresetKindDiscovered;
        self.m_pending->name = Utf8ToWide(TextOr(name, ""));
        self.m_pending->group = self.m_provider;
        self.m_pending->location = self.m_location;
        self.m_pending->loadKey = Utf8ToWide(TextOr(loadKey, ""));
        return true;
    }

    // Ids under the "clap" ABI are kept bare; others are prefixed, so abi "vst3" with id "X"
    // becomes "vst3:X", and a null ABI gives ":X".
    static void CLAP_ABI AddPluginId(const clap_preset_discovery_metadata_receiver* receiver,
                                     const clap_universal_plugin_id* pluginId) {
        CPresetIndexer& self = Of(receiver);
        if (!self.m_pending || !pluginId || !pluginId->id) return;
        if (self.m_pending->plugins.GetCount() >= kMostDeclarations) return;
        const char* abi = TextOr(pluginId->abi, "");
        auto* id = new (std::nothrow) CWideString(std::strcmp(abi, "clap") == 0
                                                      ? Utf8ToWide(pluginId->id)
                                                      : Format(L"%s:%s", Utf8ToWide(abi), Utf8ToWide(pluginId->id)));
        if (id && !self.m_pending->plugins.Add(id)) delete id;
    }

    CBrowseRecord& m_record;
    const CWideString m_provider;
    clap_preset_discovery_indexer m_indexer;
    clap_preset_discovery_metadata_receiver m_receiver;
    CBrowseTextList m_extensions;
    bool m_everyFile = false;
    CLocationList m_locations;
    CWideString m_location;
    CPresetItem* m_pending = nullptr;
};

// Crawls one provider's locations, asking it about each preset file.
class CPresetCrawl {
public:
    // Holds references to the indexer and record, which must outlive the crawl; m_name is the
    // provider's name used in problems.
    CPresetCrawl(const clap_preset_discovery_provider* provider, CPresetIndexer& indexer, CBrowseRecord& record,
                 const CWideString& providerName, ULONGLONG deadline)
        : m_provider(provider), m_indexer(indexer), m_record(record), m_name(providerName), m_deadline(deadline) {}

    // A plug-in location needs no path and is asked about once with a null location; unknown kinds
    // are reported, not crawled.
    void Location(const SDeclaredLocation& location) {
        if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
            Ask(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, CWideString::From(L""));
            return;
        }
        if (location.kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
            m_record.AddProblem(Format(L"its preset provider '%s' declares location '%s' of unknown kind %i", m_name,
                                       location.name, static_cast<int>(location.kind)));
            return;
        }
        const CWideString path = Utf8ToWide(location.path.Text() ? location.path.Text() : "");
        // An empty path is treated as missing without asking the file system.
        const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.Text());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            m_record.AddProblem(Format(L"its preset provider '%s' declares location '%s' at '%s', which does not exist",
                                       m_name, location.name, path));
            return;
        }
        // A directory is walked for files of the declared types; any other existing path is asked
        // about directly, whatever its extension.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) Folder(path);
        else Ask(CLAP_PRESET_DISCOVERY_LOCATION_FILE, location.path.Text(), path);
    }

    bool Stopped() const { return m_stopped; }

private:
    void Folder(const CWideString& folder) {
        // Returning false stops WalkFolder, so once a limit trips no further files are visited.
        auto visit = [this](const CWideString& path, const CWideString&, const WIN32_FIND_DATAW& found) {
            if (m_indexer.IsPresetFile(found.cFileName)) {
                const CNarrowString utf8 = WideToUtf8(path.Text());
                Ask(CLAP_PRESET_DISCOVERY_LOCATION_FILE, utf8.Text(), path);
            }
            return !m_stopped;
        };
        WalkFolder(folder, CWideString::From(L""), kDeepestFolder, visit);
    }

    // `location` is the UTF-8 text handed to the provider; `shown` is the wide form used in the
    // preset's location and in messages.
    void Ask(uint32_t kind, const char* location, const CWideString& shown) {
        if (m_stopped) return;
        // The counter is raised before the check, so the 20001st file stops the crawl and the
        // message reports 20000. A deadline passed by an earlier provider stops a later provider's
        // first file too, with one problem per provider.
        if (++m_asked > kMostFilesAsked || GetTickCount64() > m_deadline) {
            m_record.AddProblem(Format(L"the crawl of its preset provider '%s' stopped after %i files: it took too long",
                                       m_name, m_asked - 1));
            m_stopped = true;
            return;
        }
        // Sets the location the coming presets will carry, committing any preset still pending
        // from before.
        m_indexer.Source(shown);
        // Names the provider and file so a crash inside get_metadata can be traced to them.
        SetCrashPlace(Format(L"preset discovery, provider '%s' reading '%s'", m_name, shown).Text());
        const bool read = CallPluginCode(
            [&] { return m_provider->get_metadata(m_provider, kind, location, m_indexer.Receiver()); });
        // Committing right after the call keeps the file's last preset from waiting until the next
        // file and picking up its location.
        m_indexer.Commit();
        if (!read)
            m_record.AddProblem(Format(L"its preset provider '%s' could not read '%s'", m_name,
                                       shown.IsEmpty() ? CWideString::From(L"the presets inside the plug-in") : shown));
    }

    const clap_preset_discovery_provider* m_provider;
    CPresetIndexer& m_indexer;
    CBrowseRecord& m_record;
    const CWideString m_name;
    const ULONGLONG m_deadline;
    int32_t m_asked = 0;
    bool m_stopped = false;
};

// Asks for the standard factory id first and falls back to the draft id only when that returns
// null.
const clap_preset_discovery_factory* PresetDiscoveryFactory(const clap_plugin_entry* entry) {
    for (const char* id : {kClapPresetDiscoveryFactoryId, kClapPresetDiscoveryFactoryDraftId}) {
        const auto* factory =
            static_cast<const clap_preset_discovery_factory*>(CallPluginCode([&] { return entry->get_factory(id); }));
        if (factory) return factory;
    }
    return nullptr;
}

// The indexer lives on this stack frame from create until destroy, so the callbacks the provider
// holds stay valid throughout.
void RunProvider(const clap_preset_discovery_factory* factory, const char* id, const CWideString& name,
                 CBrowseRecord& record, ULONGLONG deadline) {
    CPresetIndexer indexer(record, name);
    SetCrashPlace(Format(L"preset discovery, provider '%s' starting", name).Text());
    const clap_preset_discovery_provider* provider =
        CallPluginCode([&] { return factory->create(factory, indexer.Indexer(), id); });
    // A provider missing any of its required functions is reported and returned from without
    // calling destroy.
    if (!provider || !provider->init || !provider->destroy || !provider->get_metadata) {
        record.AddProblem(Format(L"its preset provider '%s' could not be made", name));
        return;
    }
    // Declarations made during create or init are what the crawl sees; a refused init skips the
    // crawl but still reaches destroy below.
    if (!CallPluginCode([&] { return provider->init(provider); })) {
        record.AddProblem(Format(L"its preset provider '%s' refused to start (init returned false)", name));
    } else {
        CPresetCrawl crawl(provider, indexer, record, name, deadline);
        // Stops early once the crawl has hit its file limit or deadline; null entries in the
        // location list are skipped.
        for (int32_t i = 0; i < indexer.Locations().GetCount() && !crawl.Stopped(); ++i)
            if (indexer.Locations()[i]) crawl.Location(*indexer.Locations()[i]);
    }
    SetCrashPlace(Format(L"preset discovery, provider '%s' ending", name).Text());
    CallPluginCode([&] { provider->destroy(provider); });
}

}  // namespace

// Returns quietly when the module has no preset-discovery factory, since that is not a problem.
void DiscoverClapPresets(const clap_plugin_entry* entry, CBrowseRecord& record) {
    const clap_preset_discovery_factory* factory = PresetDiscoveryFactory(entry);
    if (!factory) return;
    if (!factory->count || !factory->get_descriptor || !factory->create) {
        record.AddProblem(CWideString::From(L"its preset-discovery factory is incomplete"));
        return;
    }
    uint32_t count = CallPluginCode([&] { return factory->count(factory); });
    // A count over 64 is trimmed after a problem is recorded, so a broken count cannot start
    // thousands of providers.
    if (count > kMostProviders) {
        record.AddProblem(Format(L"its preset-discovery factory counts %i providers; the first %i were asked",
                                 static_cast<long long>(count), static_cast<int>(kMostProviders)));
        count = kMostProviders;
    }
    LogInfo(L"Discovering presets with %i providers...\n", static_cast<int>(count));
    const ULONGLONG deadline = GetTickCount64() + kCrawlBudgetMs;
    for (uint32_t index = 0; index < count; ++index) {
        const clap_preset_discovery_provider_descriptor* descriptor =
            CallPluginCode([&] { return factory->get_descriptor(factory, index); });
        if (!descriptor || !descriptor->id) {
            record.AddProblem(Format(L"its preset provider %i has no descriptor or id", static_cast<int>(index)));
            continue;
        }
        const CNarrowString id = CNarrowString::From(descriptor->id);
        // A provider without a name is shown by its id.
        const CWideString name = Utf8ToWide(TextOr(descriptor->name, descriptor->id));
        RunProvider(factory, id.Text(), name, record, deadline);
    }
    // Clears the crash place left by the last provider so later crashes are not blamed on preset
    // discovery.
    SetCrashPlace(nullptr);
}
