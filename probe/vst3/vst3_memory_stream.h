#pragma once
// The stream a plug-in writes its state into (getState) or reads a state from
// (setState, setComponentState): bytes on our heap, with the position and
// size a plug-in may seek in and ask for (IBStream, ISizeableStream).
//
// Writing is bounded: a write that would take the stream past
// kLargestStateBytes is refused whole (nothing written, kResultFalse) and
// remembered, so a plug-in that claims gigabytes never gets them. A stream is
// reference counted like any COM object and ends with its last release: a
// plug-in that keeps one past the call it was handed to still holds a live
// object.
#include <cstdint>

#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_object_base.h"

class CVst3MemoryStream final
    : public CVst3Counted<CVst3MemoryStream, vst3::IBStream, vst3::ISizeableStream> {
public:
    // Empty, for writing; null when memory ran out. One reference, the
    // caller's.
    static CVst3MemoryStream* NewWritable();
    // A copy of `size` bytes, for reading only; null when memory ran out.
    static CVst3MemoryStream* NewReadable(const uint8_t* bytes, uint32_t size);

    const uint8_t* Bytes() const { return m_bytes; }
    uint32_t Size() const { return m_size; }
    // A write was refused for passing kLargestStateBytes.
    bool Overflowed() const { return m_overflowed; }

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;

    vst3::tresult VST3_API read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override;
    vst3::tresult VST3_API write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override;
    vst3::tresult VST3_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult VST3_API tell(vst3::int64* pos) override;

    vst3::tresult VST3_API getStreamSize(vst3::int64& size) override;
    vst3::tresult VST3_API setStreamSize(vst3::int64 size) override;

private:
    // only the last release ends a stream
    friend class CVst3Counted<CVst3MemoryStream, vst3::IBStream, vst3::ISizeableStream>;

    explicit CVst3MemoryStream(bool writable) : m_writable(writable) {}
    ~CVst3MemoryStream();
    // Room for `size` bytes, the new ones zero; false when memory ran out.
    bool Reserve(uint32_t size);

    const bool m_writable;
    bool m_overflowed = false;
    uint8_t* m_bytes = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    vst3::int64 m_position = 0;  // may lie past the end: a write there fills the gap with zeros
};
