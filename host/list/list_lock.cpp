#include "host/list/list_lock.h"

#include <windows.h>

namespace heliodrum {

CListLock::CListLock(const std::wstring& listPath, unsigned long timeoutMs) {
    const std::wstring path = listPath + L".lock";
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        m_file.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (m_file) return;
        m_error = GetLastError();
        if (GetTickCount64() >= deadline) return;
        // another holder shows as a sharing violation, or as access denied
        // while its lock file is being deleted; anything else (the list's
        // folder is not there) no wait can mend
        if (m_error != ERROR_SHARING_VIOLATION && m_error != ERROR_ACCESS_DENIED) return;
        Sleep(50);
    }
}

std::string CListLock::Problem() const {
    if (m_error == ERROR_SHARING_VIOLATION || m_error == ERROR_ACCESS_DENIED) return "another scan holds its lock";
    if (m_error == ERROR_PATH_NOT_FOUND) return "its folder does not exist";
    return "its lock file could not be made, error " + std::to_string(m_error);
}

}  // namespace heliodrum
