#include "host/discovery/display_path.h"

#include <windows.h>

#include "host/files_and_texts/utf8_text.h"
#include "host/files_and_texts/visible_text.h"

namespace heliodrum {

const wchar_t kLinuxDrivesVariable[] = L"HELIODRUM_LINUX_DRIVES";

namespace {

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const SWinePathMap::SDrive* FindDrive(const SWinePathMap& map, char letter) {
    for (const SWinePathMap::SDrive& drive : map.drives)
        if (drive.letter == LowerLetter(letter)) return &drive;
    return nullptr;
}

}  // namespace

SWinePathMap WinePathMapFromText(const std::string& text) {
    SWinePathMap map;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.size() < 4 || !IsLetter(part[0]) || part.compare(1, 2, ":=") != 0 || part[3] != '/') continue;
        if (FindDrive(map, part[0])) continue;
        SWinePathMap::SDrive drive;
        drive.letter = LowerLetter(part[0]);
        drive.folder = part.substr(3);
        while (drive.folder.size() > 1 && drive.folder.back() == '/') drive.folder.pop_back();
        map.drives.push_back(drive);
    }
    return map;
}

SWinePathMap WinePathMapFromEnvironment() {
    const DWORD length = GetEnvironmentVariableW(kLinuxDrivesVariable, nullptr, 0);
    if (length == 0) return SWinePathMap();
    std::wstring value(length, L'\0');
    const DWORD written = GetEnvironmentVariableW(kLinuxDrivesVariable, &value[0], length);
    value.resize(written < length ? written : 0);
    return WinePathMapFromText(ToUtf8(value));
}

std::string LinuxPathForDisplay(const std::string& windowsPath, const SWinePathMap& map) {
    std::string path = windowsPath;
    // the long-path form names the same file
    if (path.compare(0, 4, "\\\\?\\") == 0 || path.compare(0, 4, "\\??\\") == 0) path = path.substr(4);
    if (path.size() < 2 || !IsLetter(path[0]) || path[1] != ':') return windowsPath;
    if (path.size() > 2 && path[2] != '\\' && path[2] != '/') return windowsPath;  // relative to the drive's current folder
    const SWinePathMap::SDrive* drive = FindDrive(map, path[0]);
    if (!drive) return windowsPath;
    std::string rest = path.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    size_t skip = 0;
    while (skip < rest.size() && rest[skip] == '/') ++skip;
    rest.erase(0, skip);
    if (rest.empty()) return drive->folder;
    return drive->folder == "/" ? "/" + rest : drive->folder + "/" + rest;
}

std::string PathForDisplay(const std::string& windowsPath) {
    return VisibleControls(LinuxPathForDisplay(windowsPath, WinePathMapFromEnvironment()));
}

}  // namespace heliodrum
