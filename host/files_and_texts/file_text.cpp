#include "host/files_and_texts/file_text.h"

#include <windows.h>

#include "toolkit/scoped_handle.h"

namespace heliodrum {

bool ReadFileText(const std::wstring& path, std::string& text, unsigned long& error) {
    text.clear();
    const CScopedFileHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return false;
    }
    char chunk[65536];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) != 0) && read > 0) text.append(chunk, read);
    if (!ok) error = GetLastError();
    return ok;
}

}  // namespace heliodrum
