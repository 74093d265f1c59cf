#pragma once
// A plug-in's saved state: bytes on our own heap, bounded. A plug-in that says
// its state is larger than kLargestStateBytes is not read at all: a host
// would not keep gigabytes in a project, and the claim is usually a fault.
#include <cstdint>

constexpr uint32_t kLargestStateBytes = 64u * 1024u * 1024u;

class CStateBytes {
public:
    CStateBytes() = default;
    CStateBytes(const CStateBytes&) = delete;
    CStateBytes& operator=(const CStateBytes&) = delete;
    ~CStateBytes();

    // Appends bytes; false (and nothing appended) when the state would pass
    // kLargestStateBytes or memory ran out.
    bool Append(const void* bytes, uint32_t count);
    void Clear() { m_size = 0; }

    const uint8_t* Bytes() const { return m_bytes; }
    uint32_t Size() const { return m_size; }

    // The first offset where the two differ; the shorter one's size when one
    // begins the other; -1 when they are equal.
    int64_t FirstDifference(const CStateBytes& other) const;

private:
    uint8_t* m_bytes = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};
