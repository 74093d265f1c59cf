/*
 * Adapts CStateBytes to CLAP's stream callbacks. Each stream's ctx is the owning object's `this`,
 * so the object must outlive the plug-in's use of the stream and stay in place.
 */
#include "probe/clap/clap_state_streams.h"

#include <cstring>

CClapStateWriter::CClapStateWriter(CStateBytes& bytes) : m_stream{this, &Write}, m_bytes(bytes) {}

int64_t CLAP_ABI CClapStateWriter::Write(const clap_ostream* stream, const void* buffer, uint64_t size) {
    if (!stream || !stream->ctx) return -1;
    auto& writer = *static_cast<CClapStateWriter*>(stream->ctx);
    if (size == 0) return 0;
    if (writer.m_tooLarge || writer.m_refused) return -1;
    // Written as a subtraction so that a huge `size` cannot overflow. When 10 bytes remain, a
    // write of 11 fails.
    if (size > kLargestStateBytes - writer.m_bytes.Size()) {
        writer.m_tooLarge = true;
        return -1;
    }
    // After any refusal, every later write also fails, through the flags checked above.
    if (!buffer || !writer.m_bytes.Append(buffer, static_cast<uint32_t>(size))) {
        writer.m_refused = true;
        return -1;
    }
    return static_cast<int64_t>(size);
}

CClapStateReader::CClapStateReader(const CStateBytes& bytes) : m_stream{this, &Read}, m_bytes(bytes) {}

int64_t CLAP_ABI CClapStateReader::Read(const clap_istream* stream, void* buffer, uint64_t size) {
    if (!stream || !stream->ctx) return -1;
    auto& reader = *static_cast<CClapStateReader*>(stream->ctx);
    const uint32_t left = reader.m_bytes.Size() - reader.m_position;
    // With 10 bytes held and position 8, a read of 5 copies 2 and returns 2. The next read returns
    // 0, which marks the end.
    const uint32_t count = size < left ? static_cast<uint32_t>(size) : left;
    if (count == 0) return 0;
    if (!buffer) return -1;
    std::memcpy(buffer, reader.m_bytes.Bytes() + reader.m_position, count);
    reader.m_position += count;
    return count;
}
