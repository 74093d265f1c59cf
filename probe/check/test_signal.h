#pragma once
// What the check plays a plug-in: block sizes that change from call to call
// within the maximum (a host's blocks are not all equal: the end of a loop,
// a split at an automation point, a single frame), noise at -12 dBFS for the
// first half of a run and silence for the rest, and one note held from an
// eighth to the middle of the run.
#include <cstdint>

// The frames of block `index` of a run with blocks of at most `maxFrames`:
// the whole maximum, an eighth, one frame, fifteen sixteenths, ...
int32_t CheckBlockFrames(int32_t index, int32_t maxFrames);

// The noise's peak: -12 dBFS.
constexpr float kNoiseAmplitude = 0.25118864f;

// Deterministic white noise, the same for every check, so that two checks of
// one plug-in hear the same input.
class CTestNoise {
public:
    float Next();

private:
    uint32_t m_state = 0x2545F491u;
};

// Fills `frames` samples of one input channel for the frames of a run that
// begin at `runFrame`: noise before `noiseEnds`, silence from there.
void FillTestInput(float* samples, int32_t frames, int64_t runFrame, int64_t noiseEnds, CTestNoise& noise);

// Where the note of a run of `runFrames` frames begins and ends.
inline int64_t NoteOnFrame(int64_t runFrames) { return runFrames / 8; }
inline int64_t NoteOffFrame(int64_t runFrames) { return runFrames / 2; }

struct SCheckNote;
// The note on and off that fall into the block of `frames` frames beginning
// at frame `done` of the run, into `notes`; how many.
int32_t TestNotesOfBlock(int64_t done, int64_t runFrames, int32_t frames, SCheckNote (&notes)[2]);
