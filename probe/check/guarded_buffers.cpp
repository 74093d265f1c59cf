/*
 * Gives each channel its own run of committed pages followed by one no-access page, and hands out
 * per-block pointers that end at that guard. Reserve builds the region and the pointer arrays,
 * Place or Place64 sets the pointers before each block, and Release frees it all.
 */
#include "probe/check/guarded_buffers.h"

#include "toolkit/heap.h"

namespace {

SIZE_T PageBytes() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

constexpr SIZE_T kAlignment = 64;

}  // namespace

bool CGuardedBuffers::Reserve(int32_t channels, int32_t maxFrames, int32_t sampleBytes) {
    // The region is kept when channels and sample size match and no more frames are asked for than
    // before; zero channels need no region.
    if (channels == m_channels && maxFrames <= m_maxFrames && sampleBytes == m_sampleBytes &&
        (m_region || channels == 0))
        return true;
    Release();
    if (channels < 0 || maxFrames < 1 || (sampleBytes != sizeof(float) && sampleBytes != sizeof(double)))
        return false;
    // At least one slot, so the pointer arrays exist even with no channels.
    const SIZE_T slots = channels > 0 ? channels : 1;
    m_starts = static_cast<uint8_t**>(HeapAllocate(sizeof(uint8_t*) * slots));
    m_pointers = static_cast<float**>(HeapAllocate(sizeof(float*) * slots));
    m_pointers64 = static_cast<double**>(HeapAllocate(sizeof(double*) * slots));
    if (!m_starts || !m_pointers || !m_pointers64) {
        Release();
        return false;
    }
    m_channels = channels;
    m_maxFrames = maxFrames;
    m_sampleBytes = sampleBytes;
    if (channels == 0) return true;
    const SIZE_T page = PageBytes();
    // The 64 extra bytes leave room for PlaceBytes's rounding. Example: with 4096-byte pages and
    // 512 float frames, 2048 + 64 bytes round up to 4096 writable bytes, and the stride is 8192.
    m_dataBytes = (static_cast<SIZE_T>(maxFrames) * sampleBytes + kAlignment + page - 1) / page * page;
    m_stride = m_dataBytes + page;
    m_region = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, m_stride * static_cast<SIZE_T>(channels), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!m_region) {
        Release();
        return false;
    }
    for (int32_t i = 0; i < channels; ++i) {
        DWORD before = 0;
        // The last page of each stride becomes the guard.
        if (!VirtualProtect(m_region + m_stride * i + m_dataBytes, page, PAGE_NOACCESS, &before)) {
            Release();
            return false;
        }
    }
    return true;
}

void CGuardedBuffers::PlaceBytes(int32_t frames) {
    if (frames > m_maxFrames) frames = m_maxFrames;
    if (frames < 0) frames = 0;
    const SIZE_T used =
        (static_cast<SIZE_T>(frames) * m_sampleBytes + kAlignment - 1) / kAlignment * kAlignment;
    for (int32_t i = 0; i < m_channels; ++i) m_starts[i] = m_region + m_stride * i + m_dataBytes - used;
}

float* const* CGuardedBuffers::Place(int32_t frames) {
    PlaceBytes(frames);
    for (int32_t i = 0; i < m_channels; ++i) m_pointers[i] = reinterpret_cast<float*>(m_starts[i]);
    return m_pointers;
}

double* const* CGuardedBuffers::Place64(int32_t frames) {
    PlaceBytes(frames);
    for (int32_t i = 0; i < m_channels; ++i) m_pointers64[i] = reinterpret_cast<double*>(m_starts[i]);
    return m_pointers64;
}

void CGuardedBuffers::Release() {
    if (m_region) VirtualFree(m_region, 0, MEM_RELEASE);
    if (m_starts) HeapRelease(m_starts);
    if (m_pointers) HeapRelease(m_pointers);
    if (m_pointers64) HeapRelease(m_pointers64);
    m_region = nullptr;
    m_starts = nullptr;
    m_pointers = nullptr;
    m_pointers64 = nullptr;
    m_channels = 0;
    m_maxFrames = 0;
}
