#include "host/discovery/module_discovery.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cstdio>
#include <set>

#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

// The folders a VST3 bundle keeps its Windows binaries in.
const wchar_t* const kVst3ArchitectureFolders[] = {L"x86-win", L"x86_64-win"};

// `path` is what the list names, `binary` what a server loads.
SModuleFile DescribeModule(const std::wstring& path, const std::wstring& binary, EModuleFormat format) {
    SModuleFile module;
    module.path = path;
    module.binary = binary;
    module.format = format;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(binary.c_str(), GetFileExInfoStandard, &data)) {
        module.kind = EModuleKind::kUnreadable;
        module.reason = "cannot read the file's attributes (error " + std::to_string(GetLastError()) + ")";
        return module;
    }
    module.stamp.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    module.stamp.modified = FileTimeText(static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                                         data.ftLastWriteTime.dwLowDateTime);
    module.kind = ReadModuleKind(binary, module.reason);
    return module;
}

// One module per binary the bundle carries; a bundle without a Windows
// binary is one unsupported module that says so.
void DescribeBundle(const std::wstring& bundle, std::vector<SModuleFile>& modules) {
    const std::vector<std::wstring> binaries = Vst3BundleBinaries(bundle);
    for (const std::wstring& binary : binaries) modules.push_back(DescribeModule(bundle, binary, EModuleFormat::kVst3));
    if (!binaries.empty()) return;
    SModuleFile module;
    module.path = bundle;
    module.format = EModuleFormat::kVst3;
    module.kind = EModuleKind::kNotPe;
    module.reason = "the VST3 bundle holds no Windows binary (Contents\\x86-win or Contents\\x86_64-win)";
    modules.push_back(module);
}

void Walk(const std::wstring& folder, std::vector<SModuleFile>& modules, std::vector<std::string>& problems) {
    WIN32_FIND_DATAW found;
    const CScopedFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) {
        problems.push_back("cannot list " + ToUtf8(folder) + " (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    std::vector<std::wstring> folders;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && FormatOfModulePath(name) == EModuleFormat::kVst3) {
            // a bundle is one module: what else it holds (resources, helper
            // DLLs) is no plug-in of its own
            DescribeBundle(path, modules);
            continue;
        }
        if (isFolder) {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path);
            continue;
        }
        EModuleFormat format;
        if (FormatOfModuleFile(name, format)) modules.push_back(DescribeModule(path, path, format));
    } while (FindNextFileW(search.Get(), &found));
    for (const std::wstring& child : folders) Walk(child, modules, problems);
}

}  // namespace

std::vector<std::wstring> Vst3BundleBinaries(const std::wstring& bundle) {
    const std::wstring name = FileNameOf(bundle);
    std::vector<std::wstring> binaries;
    for (const wchar_t* folder : kVst3ArchitectureFolders) {
        const std::wstring binary = bundle + L"\\Contents\\" + folder + L"\\" + name;
        const DWORD attributes = GetFileAttributesW(binary.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) binaries.push_back(binary);
    }
    return binaries;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), sizeof buffer / sizeof buffer[0], buffer, nullptr);
    std::wstring full = length > 0 && length < sizeof buffer / sizeof buffer[0] ? std::wstring(buffer, length) : path;
    // a drive root keeps its separator: "C:" alone would mean the drive's current folder
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

std::string FileTimeText(unsigned long long fileTime) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(fileTime);
    time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    SYSTEMTIME parts;
    if (!FileTimeToSystemTime(&time, &parts)) return std::to_string(fileTime);
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%07uZ", parts.wYear, parts.wMonth, parts.wDay,
                  parts.wHour, parts.wMinute, parts.wSecond, static_cast<unsigned>(fileTime % 10000000ULL));
    return text;
}

std::vector<SModuleFile> DiscoverModules(const std::vector<std::wstring>& roots, std::vector<std::string>& problems) {
    std::vector<SModuleFile> modules;
    for (const std::wstring& root : roots) {
        const std::wstring full = FullPath(root);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data)) {
            problems.push_back("cannot find " + ToUtf8(full) + " (error " + std::to_string(GetLastError()) + ")");
            continue;
        }
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder && FormatOfModulePath(full) == EModuleFormat::kVst3)
            DescribeBundle(full, modules);
        else if (isFolder)
            Walk(full.size() == 3 ? full.substr(0, 2) : full, modules, problems);
        else
            // a named file is taken as a module whatever its name; its name still tells the format
            modules.push_back(DescribeModule(full, full, FormatOfModulePath(full)));
    }
    std::stable_sort(modules.begin(), modules.end(), [](const SModuleFile& a, const SModuleFile& b) {
        return FoldCase(a.binary.empty() ? a.path : a.binary) < FoldCase(b.binary.empty() ? b.path : b.binary);
    });
    std::set<std::wstring> seen;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [&](const SModuleFile& module) {
                                     return !seen.insert(FoldCase(module.binary.empty() ? module.path : module.binary))
                                                 .second;
                                 }),
                  modules.end());
    return modules;
}

}  // namespace heliodrum
