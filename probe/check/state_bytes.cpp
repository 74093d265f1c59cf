/*
 * Grows a bounded byte buffer on the toolkit heap for a plug-in's saved state and compares two
 * buffers byte by byte; the destructor gives the memory back.
 */
#include "probe/check/state_bytes.h"

#include <cstring>

#include "toolkit/heap.h"

CStateBytes::~CStateBytes() {
    if (m_bytes) HeapRelease(m_bytes);
}

bool CStateBytes::Append(const void* bytes, uint32_t count) {
    if (count == 0) return true;
    // This is asked as a subtraction so that m_size + count cannot wrap: once m_size is at the
    // bound, every nonzero count fails here.
    if (count > kLargestStateBytes - m_size) return false;
    const uint32_t needed = m_size + count;
    if (needed > m_capacity) {
        uint32_t capacity = m_capacity ? m_capacity : 256;
        while (capacity < needed) capacity = capacity > kLargestStateBytes / 2 ? kLargestStateBytes : capacity * 2;
        void* grown = m_bytes ? HeapResize(m_bytes, capacity) : HeapAllocate(capacity);
        if (!grown) return false;
        m_bytes = static_cast<uint8_t*>(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_bytes + m_size, bytes, count);
    m_size = needed;
    return true;
}

int64_t CStateBytes::FirstDifference(const CStateBytes& other) const {
    const uint32_t common = m_size < other.m_size ? m_size : other.m_size;
    for (uint32_t i = 0; i < common; ++i)
        if (m_bytes[i] != other.m_bytes[i]) return i;
    // A buffer of 4 bytes that begins one of 6 gives 4.
    return m_size == other.m_size ? -1 : static_cast<int64_t>(common);
}
