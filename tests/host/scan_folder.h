#pragma once
// A folder of test plug-ins for a scan of its own, and a scan's options for
// it: the list and dumps in a second folder, this build's server for both
// architectures, a short request timeout and no output. For the tests that
// run whole scans against real servers.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "host/files_and_texts/utf8_text.h"
#include "host/list/plugin_list.h"
#include "host/scanner/scan_options.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {

// Long enough for any well-behaved request here, also emulated; short enough
// that the plug-ins that hang do not hold the suite up.
const double kScanTimeoutSeconds = 5;

inline std::wstring PluginsOfThisBuild() {
    const std::wstring dll = TestPluginPath("plain_effect");
    return dll.substr(0, dll.find_last_of(L'\\'));
}

// Copies a file or a whole bundle folder.
inline void CopyTree(const std::wstring& from, const std::wstring& to) {
    const DWORD attributes = GetFileAttributesW(from.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << heliodrum::ToUtf8(from);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << heliodrum::ToUtf8(from);
        return;
    }
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") CopyTree(from + L"\\" + name, to + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

class CScanFolder {
public:
    CScanFolder() : m_plugins(L"plugins"), m_output(L"output") {
        CreateDirectoryW((Plugins() + L"\\more").c_str(), nullptr);
    }

    std::wstring Plugins() const { return m_plugins.Path(); }
    // Where the list, the dumps and the editor pictures go.
    std::wstring Output() const { return m_output.Path(); }

    // The test plug-in `name` (a VST 2 DLL) as `as`.
    void Copy(const char* name, const wchar_t* as) {
        const std::wstring target = Plugins() + L"\\" + as;
        ASSERT_TRUE(CopyFileW(TestPluginPath(name).c_str(), target.c_str(), FALSE)) << name << " " << GetLastError();
    }
    // The module `name` of this build's plug-ins as it is (a file or a bundle).
    void Add(const wchar_t* name) { CopyTree(PluginsOfThisBuild() + L"\\" + name, Plugins() + L"\\" + name); }

    heliodrum::SScanOptions Options(unsigned jobs = 2) const {
        heliodrum::SScanOptions options;
        options.folders = {Plugins()};
        options.listPath = m_output.Path() + L"\\list.json";
        options.dumpFolder = m_output.Path() + L"\\dumps";
        options.serverX86 = options.serverX64 = ServerOfThisBuild();
        options.jobs = jobs;
        options.timeoutSeconds = kScanTimeoutSeconds;
        options.progress = heliodrum::EProgressStyle::kQuiet;
        return options;
    }

private:
    CScratchFolder m_plugins;
    CScratchFolder m_output;
};

// Entries by "file" or "file>subId".
inline std::map<std::string, heliodrum::SPluginEntry> ByName(const std::vector<heliodrum::SPluginEntry>& entries) {
    std::map<std::string, heliodrum::SPluginEntry> named;
    for (const heliodrum::SPluginEntry& entry : entries) {
        const std::string file = entry.path.substr(entry.path.find_last_of('\\') + 1);
        named[entry.isSubPlugin ? file + ">" + entry.subId : file] = entry;
    }
    return named;
}

}  // namespace heliodrum_test
