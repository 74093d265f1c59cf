#include "host/servers/dump_files.h"

#include <windows.h>

#include "toolkit/scoped_handle.h"

namespace heliodrum {

std::set<std::wstring> ListDumpFiles(const std::wstring& folder) {
    std::set<std::wstring> files;
    if (folder.empty()) return files;
    std::wstring prefix = folder;
    if (prefix.back() != L'\\' && prefix.back() != L'/') prefix += L'\\';
    WIN32_FIND_DATAW found;
    const CScopedFindHandle search(FindFirstFileW((prefix + L"*.mdmp").c_str(), &found));
    if (!search) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.insert(prefix + found.cFileName);
    } while (FindNextFileW(search.Get(), &found));
    return files;
}

}  // namespace heliodrum
