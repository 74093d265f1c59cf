#pragma once
// Two scans may run on one plug-in list at once (two hosts, a user and a
// host). Each holds this lock while it reads what is on disk and writes its
// own results into it, so neither loses the other's entries.
#include <string>

#include "toolkit/scoped_handle.h"

namespace heliodrum {

class CListLock {
public:
    // Waits up to `timeoutMs` for the lock of the list at `listPath`, but not
    // for one that cannot be made at all (its folder is not there); IsHeld
    // tells whether it was had.
    CListLock(const std::wstring& listPath, unsigned long timeoutMs);
    bool IsHeld() const { return m_file.IsValid(); }
    // Why it was not had, in words: another scan holds it, the list's folder
    // is not there, or the lock file could not be made (the system's error).
    std::string Problem() const;

private:
    // "<list>.lock", open without sharing and deleted when closed, so that a
    // scan that is killed leaves no lock behind
    CScopedFileHandle m_file;
    unsigned long m_error = 0;  // the last try's, while not held
};

}  // namespace heliodrum
