#include "host/discovery/standard_locations.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <map>
#include <set>

#include "host/files_and_texts/file_presence.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/files_and_texts/text_columns.h"
#include "host/files_and_texts/visible_text.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

const wchar_t kVstKey[] = L"Software\\VST";
const wchar_t kVstValue[] = L"VSTPluginsPath";

std::wstring EnvironmentText(const wchar_t* name) {
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) return std::wstring();
    std::wstring value(length, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, &value[0], length);
    value.resize(written < length ? written : 0);
    return value;
}

std::wstring ExpandEnvironment(const std::wstring& text) {
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (length == 0) return text;
    std::wstring expanded(length, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), &expanded[0], length);
    if (written == 0 || written > length) return text;
    expanded.resize(written - 1);  // the count holds the terminating zero
    return expanded;
}

// A 32-bit process asking for the 64-bit Program Files gets an error: the
// folder is then left empty, as its variable is.
std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);  // owed even when the call failed
    return folder;
}

std::wstring EnvironmentOrKnownFolder(const wchar_t* name, const KNOWNFOLDERID& id) {
    const std::wstring value = EnvironmentText(name);
    return value.empty() ? KnownFolder(id) : value;
}

bool ReadRegistryFolder(HKEY root, REGSAM view, std::wstring& folder) {
    CScopedRegistryKey key;
    if (RegOpenKeyExW(root, kVstKey, 0, KEY_QUERY_VALUE | view, key.Receive()) != ERROR_SUCCESS) return false;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key.Get(), kVstValue, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.Get(), kVstValue, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &bytes) !=
        ERROR_SUCCESS)
        return false;
    // a value need not end in a zero, and may hold one before its end
    value.resize(bytes / sizeof(wchar_t));
    const size_t zero = value.find(L'\0');
    if (zero != std::wstring::npos) value.resize(zero);
    folder = type == REG_EXPAND_SZ ? ExpandEnvironment(value) : value;
    return true;
}

std::string RegistryOrigin(const SRegistryFolder& source) {
    return std::string("registry ") + (source.root == ERegistryRoot::kLocalMachine ? "HKLM" : "HKCU") +
           "\\Software\\VST VSTPluginsPath (" + (source.view == ERegistryView::k64Bit ? "64" : "32") + "-bit view)";
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// One spelling per folder: blanks and quotes around it dropped, '\' as the
// separator, no doubled or trailing one (a drive's root keeps its own).
std::wstring NormalFolder(std::wstring folder) {
    size_t first = 0, last = folder.size();
    while (first < last && IsBlank(folder[first])) ++first;
    while (last > first && IsBlank(folder[last - 1])) --last;
    folder = folder.substr(first, last - first);
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
    std::wstring normal;
    for (size_t i = 0; i < folder.size(); ++i) {
        const wchar_t c = folder[i] == L'/' ? L'\\' : folder[i];
        // a network path begins with two
        if (c == L'\\' && !normal.empty() && normal.back() == L'\\' && i > 1) continue;
        normal += c;
    }
    while (normal.size() > 1 && normal.back() == L'\\' && !(normal.size() == 3 && normal[1] == L':')) normal.pop_back();
    return normal;
}

bool IsFullPath(const std::wstring& folder) {
    const bool drive = folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\' &&
                       ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z'));
    return drive || folder.compare(0, 2, L"\\\\") == 0;
}

// Collects the places in order; a folder already named for the format takes
// the new origin into its own.
class CLocationList {
public:
    void Add(const std::wstring& folder, const char* format, const std::string& origin) {
        const std::wstring normal = NormalFolder(folder);
        if (normal.empty()) return;
        for (SPluginLocation& location : m_locations) {
            if (location.format == format && FoldCase(location.folder) == FoldCase(normal)) {
                if (("; " + location.origin + "; ").find("; " + origin + "; ") == std::string::npos)
                    location.origin += "; " + origin;
                return;
            }
        }
        SPluginLocation location;
        location.folder = normal;
        location.format = format;
        location.origin = origin;
        m_locations.push_back(location);
    }

    // `base` + `leaf`, when the base is known.
    void AddUnder(const std::wstring& base, const wchar_t* leaf, const char* format, const std::string& origin) {
        if (!NormalFolder(base).empty()) Add(NormalFolder(base) + L"\\" + leaf, format, origin);
    }

    std::vector<SPluginLocation> Take() { return std::move(m_locations); }

private:
    std::vector<SPluginLocation> m_locations;
};

}  // namespace

SLocationSources ReadLocationSources() {
    SLocationSources sources;
    const struct {
        HKEY key;
        ERegistryRoot root;
    } roots[] = {{HKEY_LOCAL_MACHINE, ERegistryRoot::kLocalMachine}, {HKEY_CURRENT_USER, ERegistryRoot::kCurrentUser}};
    const struct {
        REGSAM flag;
        ERegistryView view;
    } views[] = {{KEY_WOW64_64KEY, ERegistryView::k64Bit}, {KEY_WOW64_32KEY, ERegistryView::k32Bit}};
    for (const auto& root : roots) {
        for (const auto& view : views) {
            SRegistryFolder source;
            source.root = root.root;
            source.view = view.view;
            if (ReadRegistryFolder(root.key, view.flag, source.value)) sources.registry.push_back(source);
        }
    }
    sources.programFiles64 = EnvironmentOrKnownFolder(L"ProgramW6432", FOLDERID_ProgramFilesX64);
    sources.programFiles32 = EnvironmentText(L"ProgramFiles(x86)");
    // on 32-bit Windows the known x86 folder is the one Program Files: only
    // a 64-bit system sets the variable
    if (sources.programFiles32.empty() && !sources.programFiles64.empty())
        sources.programFiles32 = KnownFolder(FOLDERID_ProgramFilesX86);
    sources.programFiles = EnvironmentOrKnownFolder(L"ProgramFiles", FOLDERID_ProgramFiles);
    sources.commonFiles64 = EnvironmentOrKnownFolder(L"CommonProgramW6432", FOLDERID_ProgramFilesCommonX64);
    sources.commonFiles32 = EnvironmentText(L"CommonProgramFiles(x86)");
    if (sources.commonFiles32.empty() && !sources.programFiles64.empty())
        sources.commonFiles32 = KnownFolder(FOLDERID_ProgramFilesCommonX86);
    sources.commonFiles = EnvironmentOrKnownFolder(L"CommonProgramFiles", FOLDERID_ProgramFilesCommon);
    sources.localAppData = EnvironmentOrKnownFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
    sources.clapPath = EnvironmentText(L"CLAP_PATH");
    return sources;
}

std::vector<SPluginLocation> StandardLocations(const SLocationSources& sources) {
    // The native Program Files: ProgramW6432 where the system has two, else
    // the only one there is.
    const std::wstring programFiles = sources.programFiles64.empty() ? sources.programFiles : sources.programFiles64;
    std::wstring commonFiles = sources.commonFiles64.empty() ? sources.commonFiles : sources.commonFiles64;
    if (NormalFolder(commonFiles).empty() && !NormalFolder(programFiles).empty())
        commonFiles = NormalFolder(programFiles) + L"\\Common Files";
    std::wstring commonFiles32 = sources.commonFiles32;
    if (NormalFolder(commonFiles32).empty() && !NormalFolder(sources.programFiles32).empty())
        commonFiles32 = NormalFolder(sources.programFiles32) + L"\\Common Files";

    CLocationList list;
    for (const SRegistryFolder& source : sources.registry) list.Add(source.value, "vst2", RegistryOrigin(source));
    const struct {
        const std::wstring& programs;
        const std::wstring& common;
        const char* programsOrigin;
        const char* commonOrigin;
    } trees[] = {{programFiles, commonFiles, "Program Files", "Common Files"},
                 {sources.programFiles32, commonFiles32, "Program Files (x86)", "Common Files (x86)"}};
    for (const auto& tree : trees) {
        list.AddUnder(tree.programs, L"VSTPlugins", "vst2", tree.programsOrigin);
        list.AddUnder(tree.programs, L"Steinberg\\VSTPlugins", "vst2", tree.programsOrigin);
        list.AddUnder(tree.common, L"VST2", "vst2", tree.commonOrigin);
        list.AddUnder(tree.common, L"Steinberg\\VST2", "vst2", tree.commonOrigin);
    }
    for (const auto& tree : trees) list.AddUnder(tree.common, L"VST3", "vst3", tree.commonOrigin);
    list.AddUnder(sources.localAppData, L"Programs\\Common\\VST3", "vst3", "LOCALAPPDATA");
    for (const auto& tree : trees) list.AddUnder(tree.common, L"CLAP", "clap", tree.commonOrigin);
    list.AddUnder(sources.localAppData, L"Programs\\Common\\CLAP", "clap", "LOCALAPPDATA");
    size_t start = 0;
    while (start <= sources.clapPath.size()) {
        size_t end = sources.clapPath.find(L';', start);
        if (end == std::wstring::npos) end = sources.clapPath.size();
        list.Add(sources.clapPath.substr(start, end - start), "clap", "CLAP_PATH");
        start = end + 1;
    }
    return list.Take();
}

void CheckLocations(std::vector<SPluginLocation>& locations) {
    std::vector<std::pair<std::wstring, std::wstring>> seen;  // identity, folder
    for (SPluginLocation& location : locations) {
        location.sameAs.clear();
        // a relative folder would be looked for wherever the scanner runs
        location.exists = IsFullPath(location.folder) && IsExistingFolder(location.folder);
        if (!location.exists) continue;
        const std::wstring identity = FileIdentity(location.folder);
        if (identity.empty()) continue;
        for (const auto& earlier : seen) {
            if (earlier.first == identity && FoldCase(earlier.second) != FoldCase(location.folder)) {
                location.sameAs = earlier.second;
                break;
            }
        }
        if (location.sameAs.empty()) seen.emplace_back(identity, location.folder);
    }
}

std::vector<std::wstring> FoldersToScan(const std::vector<SPluginLocation>& locations) {
    std::vector<std::wstring> folders;
    std::set<std::wstring> taken;
    for (const SPluginLocation& location : locations)
        if (location.exists && location.sameAs.empty() && taken.insert(FoldCase(location.folder)).second)
            folders.push_back(location.folder);
    return folders;
}

std::string LocationsText(const std::vector<SPluginLocation>& locations, const SWinePathMap& map) {
    const size_t scanned = FoldersToScan(locations).size();
    std::string text = std::to_string(locations.size()) + " plug-in location(s), " + std::to_string(scanned) +
                       " folder(s) to scan:\n";
    const std::string indent(17, ' ');
    for (const SPluginLocation& location : locations) {
        const char* state = !location.exists ? "missing" : location.sameAs.empty() ? "scanned" : "repeat";
        const std::string folder = ToUtf8(location.folder);
        // a blank after each column, however long its text
        text += "  " + Padded(location.format.empty() ? "any" : location.format, 5) + " " + Padded(state, 8) + " " +
                VisibleControls(folder) + "\n";
        const std::string linuxPath = LinuxPathForDisplay(folder, map);
        if (linuxPath != folder) text += indent + VisibleControls(linuxPath) + "\n";
        if (!location.sameAs.empty())
            text += indent + "the same folder as " + VisibleControls(ToUtf8(location.sameAs)) + "\n";
        text += indent + "from " + location.origin + "\n";
    }
    return text;
}

std::wstring FileIdentity(const std::wstring& path) {
    // attributes only, shared every way: a module another process holds
    // open, or one that may not be read, still opens; backup semantics open
    // folders too
    const CScopedFileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::wstring();
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.Get(), &information)) return std::wstring();
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%08lX:%08lX%08lX",
                  static_cast<unsigned long>(information.dwVolumeSerialNumber),
                  static_cast<unsigned long>(information.nFileIndexHigh),
                  static_cast<unsigned long>(information.nFileIndexLow));
    return text;
}

std::vector<std::string> DropRepeatedModules(std::vector<SModuleFile>& modules) {
    std::vector<std::string> notes;
    std::map<std::wstring, std::wstring> seen;  // identity: the path of the module kept
    std::vector<SModuleFile> kept;
    for (SModuleFile& module : modules) {
        const std::wstring identity = FileIdentity(module.LoadPath());
        if (!identity.empty()) {
            const auto earlier = seen.emplace(identity, module.path);
            if (!earlier.second) {
                notes.push_back("left out " + ToUtf8(module.path) + ": the same file as " +
                                ToUtf8(earlier.first->second));
                continue;
            }
        }
        kept.push_back(std::move(module));
    }
    modules = std::move(kept);
    return notes;
}

}  // namespace heliodrum
