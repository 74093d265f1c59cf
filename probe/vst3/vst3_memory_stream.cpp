/*
 * Keeps a plug-in's state in one heap buffer that grows by doubling from 4096 bytes, up to
 * kLargestStateBytes, with a read/write position that may sit past the stored size. A readable
 * stream gets its bytes copied in once, then refuses write and setStreamSize. Reserve serves the
 * copy, write and setStreamSize alike, and it zeroes every byte it adds, so gaps and regrown tails
 * read as zeros.
 */
#include "probe/vst3/vst3_memory_stream.h"

#include <cstring>
#include <new>

#include "probe/check/state_bytes.h"
#include "toolkit/heap.h"

using namespace vst3;

CVst3MemoryStream* CVst3MemoryStream::NewWritable() { return new (std::nothrow) CVst3MemoryStream(true); }

CVst3MemoryStream* CVst3MemoryStream::NewReadable(const uint8_t* bytes, uint32_t size) {
    auto* stream = new (std::nothrow) CVst3MemoryStream(false);
    if (!stream) return nullptr;
    // Reserve runs even for size 0, so a readable stream always owns at least a 4096-byte buffer.
    // On failure, release drops the only reference, which deletes the stream.
    if (!stream->Reserve(size)) {
        stream->release();
        return nullptr;
    }
    if (size) std::memcpy(stream->m_bytes, bytes, size);
    stream->m_size = size;
    return stream;
}

CVst3MemoryStream::~CVst3MemoryStream() {
    if (m_bytes) HeapRelease(m_bytes);
}

bool CVst3MemoryStream::Reserve(uint32_t size) {
    if (size <= m_capacity && m_bytes) return true;
    if (size > kLargestStateBytes) return false;
    // Capacity doubles from the current one, or from 4096, until it fits, capped at
    // kLargestStateBytes once doubling would pass it; at 4096, a request for 10000 goes to 8192
    // and then 16384. The m_bytes test above sends a stream with no buffer yet here, since its
    // capacity 0 would otherwise pass for size 0.
    uint32_t capacity = m_capacity ? m_capacity : 4096;
    while (capacity < size) capacity = capacity > kLargestStateBytes / 2 ? kLargestStateBytes : capacity * 2;
    void* grown = m_bytes ? HeapResize(m_bytes, capacity) : HeapAllocate(capacity);
    if (!grown) return false;
    m_bytes = static_cast<uint8_t*>(grown);
    // Only the part past the old capacity is cleared; bytes below it keep their contents.
    std::memset(m_bytes + m_capacity, 0, capacity - m_capacity);
    m_capacity = capacity;
    return true;
}

tresult VST3_API CVst3MemoryStream::queryInterface(const TUID iid, void** obj) {
    IBStream* const stream = this;
    ISizeableStream* const sizeable = this;
    return AnswerVst3Query(iid, obj, {{kFUnknownIid, stream}, {kIBStreamIid, stream}, {kISizeableStreamIid, sizeable}});
}

tresult VST3_API CVst3MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    // A position at or past the end leaves nothing to read, and the read still succeeds with a
    // count of 0. With size 10 and position 8, asking for 5 bytes gives 2 and moves the position
    // to 10.
    const int64 left = m_position < m_size ? m_size - m_position : 0;
    const int32 count = left < numBytes ? static_cast<int32>(left) : numBytes;
    if (count > 0) std::memcpy(buffer, m_bytes + m_position, static_cast<size_t>(count));
    m_position += count;
    if (numBytesRead) *numBytesRead = count;
    return kResultOk;
}

tresult VST3_API CVst3MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    // A readable stream answers kResultFalse to any write, even one of zero bytes, before its
    // arguments are checked.
    if (!m_writable) return kResultFalse;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    if (numBytes == 0) return kResultOk;
    const int64 end = m_position + numBytes;
    // Nothing of the write is stored, and m_overflowed stays set for the rest of the stream's
    // life, since no code here clears it.
    if (end > static_cast<int64>(kLargestStateBytes)) {
        m_overflowed = true;
        return kResultFalse;
    }
    if (!Reserve(static_cast<uint32_t>(end))) return kOutOfMemory;
    // a gap left by a seek past the end reads as zeros: Reserve cleared it, and
    // a shrink by setStreamSize cleared what it cut
    std::memcpy(m_bytes + m_position, buffer, static_cast<size_t>(numBytes));
    m_position = end;
    if (end > m_size) m_size = static_cast<uint32_t>(end);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult VST3_API CVst3MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base;
    switch (mode) {
        case kIBSeekSet: base = 0; break;
        case kIBSeekCur: base = m_position; break;
        case kIBSeekEnd: base = m_size; break;
        default: return kInvalidArgument;
    }
    // far outside the bound either way: refused before the sum can overflow
    const int64 reach = static_cast<int64>(kLargestStateBytes) * 4;
    // Apart from the reach check, only a negative result is refused. A position past m_size is
    // accepted and left for read and write to handle.
    if (pos < -reach || pos > reach || base + pos < 0) return kResultFalse;
    m_position = base + pos;
    if (result) *result = m_position;
    return kResultOk;
}

tresult VST3_API CVst3MemoryStream::tell(int64* pos) {
    if (!pos) return kInvalidArgument;
    *pos = m_position;
    return kResultOk;
}

tresult VST3_API CVst3MemoryStream::getStreamSize(int64& size) {
    size = m_size;
    return kResultOk;
}

tresult VST3_API CVst3MemoryStream::setStreamSize(int64 size) {
    if (!m_writable || size < 0) return kResultFalse;
    if (size > static_cast<int64>(kLargestStateBytes)) {
        m_overflowed = true;
        return kResultFalse;
    }
    const uint32_t wanted = static_cast<uint32_t>(size);
    if (!Reserve(wanted)) return kOutOfMemory;
    // Clearing the cut bytes keeps everything above m_size zero, so a later grow, by setStreamSize
    // or by a write past the end, exposes zeros rather than old data.
    if (wanted < m_size) std::memset(m_bytes + wanted, 0, m_size - wanted);
    m_size = wanted;
    return kResultOk;
}
