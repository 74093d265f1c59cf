#include "host/list/list_lock.h"

#include <windows.h>

namespace heliodrum {

CListLock::CListLock(const std::wstring& listPath, unsigned long timeoutMs) {
    const std::wstring path = listPath + L".lock";
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        m_file.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (m_file || GetTickCount64() >= deadline) return;
        // another holder shows as a sharing violation, or as access denied
        // while its lock file is being deleted; anything else (the list's
        // folder is not there) no wait can mend
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return;
        Sleep(50);
    }
}

}  // namespace heliodrum
