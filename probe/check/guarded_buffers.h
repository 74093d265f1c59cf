#pragma once
// The audio buffers a check hands a plug-in, each channel ending right before
// a page that may not be touched: a plug-in that writes (or reads) well past
// the frames of its block faults there, at once and inside its own code, and
// the crash is its dump and its words instead of a silent pass over memory
// that a host would have had corrupted. A block's samples start at a 64-byte
// boundary, as hosts align their buffers for vector code, so an overrun of
// less than 64 bytes past a block that does not fill that boundary goes
// unnoticed.
#include <windows.h>

#include <cstdint>

class CGuardedBuffers {
public:
    CGuardedBuffers() = default;
    CGuardedBuffers(const CGuardedBuffers&) = delete;
    CGuardedBuffers& operator=(const CGuardedBuffers&) = delete;
    ~CGuardedBuffers() { Release(); }

    // Room for `channels` channels of up to `maxFrames` samples of
    // `sampleBytes` bytes each (4: float, 8: double). False when the memory
    // could not be had.
    bool Reserve(int32_t channels, int32_t maxFrames, int32_t sampleBytes = sizeof(float));
    int32_t Channels() const { return m_channels; }

    // The channels' pointers for a block of `frames` frames, placed so that
    // the block ends at the guard (rounded up to 64 bytes); valid until the
    // next call.
    float* const* Place(int32_t frames);
    // The same for buffers reserved for 64-bit samples.
    double* const* Place64(int32_t frames);

    void Release();

private:
    uint8_t* m_region = nullptr;
    SIZE_T m_stride = 0;      // one channel's pages and its guard
    SIZE_T m_dataBytes = 0;   // the writable part of a stride
    int32_t m_channels = 0;
    int32_t m_maxFrames = 0;
    int32_t m_sampleBytes = sizeof(float);
    uint8_t** m_starts = nullptr;  // where each channel's block begins
    float** m_pointers = nullptr;
    double** m_pointers64 = nullptr;

    // Sets m_starts for a block of `frames` frames.
    void PlaceBytes(int32_t frames);
};
