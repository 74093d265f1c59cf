/*
 * Makes what each block of a check run is fed: its size, its input samples and its note events.
 * CheckBlockFrames cycles through a fixed pattern of fractions of the maximum. CTestNoise keeps
 * its generator state between calls, so FillTestInput continues one sequence across blocks.
 * TestNotesOfBlock places the run's single note on and off at offsets inside the block they fall
 * in.
 */
#include "probe/check/test_signal.h"

#include "probe/check/checked_plugin.h"

namespace {

// Sixteenths of the maximum; 0 stands for a single frame.
constexpr int32_t kBlockSixteenths[] = {16, 2, 0, 15, 16, 5, 0, 8, 16, 11, 1, 16};

}  // namespace

int32_t CheckBlockFrames(int32_t index, int32_t maxFrames) {
    if (maxFrames < 1) return 1;
    constexpr int32_t kPattern = static_cast<int32_t>(sizeof kBlockSixteenths / sizeof kBlockSixteenths[0]);
    const int32_t sixteenths = kBlockSixteenths[(index < 0 ? 0 : index) % kPattern];
    // The product is taken in 64 bits so that a large maximum cannot overflow. Index 1 with 512
    // frames gives 512 * 2 / 16 = 64. A result under one frame, such as 1 sixteenth of 8, is
    // raised to 1.
    const int32_t frames = sixteenths == 0 ? 1 : static_cast<int32_t>(int64_t{maxFrames} * sixteenths / 16);
    return frames < 1 ? 1 : frames;
}

float CTestNoise::Next() {
    // xorshift32: cheap, and plenty for a test signal
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    const float unit = static_cast<float>(m_state >> 8) / static_cast<float>(1u << 24);  // [0, 1)
    return (unit * 2.0f - 1.0f) * kNoiseAmplitude;
}

void FillTestInput(float* samples, int32_t frames, int64_t runFrame, int64_t noiseEnds, CTestNoise& noise) {
    for (int32_t i = 0; i < frames; ++i) samples[i] = runFrame + i < noiseEnds ? noise.Next() : 0.0f;
}

int32_t TestNotesOfBlock(int64_t done, int64_t runFrames, int32_t frames, SCheckNote (&notes)[2]) {
    int32_t count = 0;
    const int64_t on = NoteOnFrame(runFrames), off = NoteOffFrame(runFrames);
    // A block can hold the note on and the note off both, which is why there are two slots and a
    // count of up to 2.
    if (on >= done && on < done + frames) {
        notes[count] = SCheckNote();
        notes[count].offset = static_cast<int32_t>(on - done);
        notes[count++].on = true;
    }
    if (off >= done && off < done + frames) {
        notes[count] = SCheckNote();
        notes[count].offset = static_cast<int32_t>(off - done);
        notes[count].on = false;
        notes[count++].velocity = 0;
    }
    return count;
}
