#include "probe/vst2/guarded_buffer.h"

#include <windows.h>

CGuardedBuffer::CGuardedBuffer(int32_t bytes) {
    if (bytes <= 0) return;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const SIZE_T page = system.dwPageSize;
    const SIZE_T usable = (static_cast<SIZE_T>(bytes) + page - 1) / page * page;
    // the page after the usable ones is reserved but never committed: any
    // access to it faults
    m_allocation = VirtualAlloc(nullptr, usable + page, MEM_RESERVE, PAGE_NOACCESS);
    if (!m_allocation) return;
    if (!VirtualAlloc(m_allocation, usable, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(m_allocation, 0, MEM_RELEASE);
        m_allocation = nullptr;
        return;
    }
    // committed pages come zeroed
    m_data = static_cast<char*>(m_allocation) + usable - bytes;
}

CGuardedBuffer::~CGuardedBuffer() {
    if (m_allocation) VirtualFree(m_allocation, 0, MEM_RELEASE);
}
