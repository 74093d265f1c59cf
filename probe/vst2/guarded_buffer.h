#pragma once
// Memory for a plug-in to write an answer into, ending exactly where a page
// that nobody may touch begins. A plug-in that ignores the buffer's size faults
// on the first byte past the end, straight into the crash filter. On the stack
// the same write would trample the frames above the buffer and run off the top
// of the stack before any exception could be handled, ending the process
// without a dump; on the heap it would break the heap in silence.
#include <cstdint>

class CGuardedBuffer {
public:
    // `bytes` usable bytes, zeroed.
    explicit CGuardedBuffer(int32_t bytes);
    ~CGuardedBuffer();
    CGuardedBuffer(const CGuardedBuffer&) = delete;
    CGuardedBuffer& operator=(const CGuardedBuffer&) = delete;

    // Null when the memory could not be had.
    char* Data() const { return m_data; }

private:
    void* m_allocation = nullptr;
    char* m_data = nullptr;
};
