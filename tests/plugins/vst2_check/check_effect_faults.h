#pragma once
// The faults the check effect is built with, one DLL each (CHECK_EFFECT_FAULT).
#define FAULT_NONE 0
#define FAULT_NAN_OUTPUT 1
#define FAULT_ABSURD_PEAK 2
#define FAULT_NEGATIVE_LATENCY 3
#define FAULT_ENORMOUS_LATENCY 4
#define FAULT_WRITES_PAST_BUFFERS 5
#define FAULT_EMPTY_CHUNK 6
#define FAULT_HUGE_CHUNK 7
#define FAULT_SET_CHUNK_CRASHES 8
#define FAULT_THREAD_AFTER_CLOSE 9
#define FAULT_CRASHES_IN_SETUP 10
#define FAULT_CRASHES_IN_RESTART 11
#define FAULT_HANGS_IN_PROCESS 12
#define FAULT_EDITOR_CRASHES 13
#define FAULT_EDITOR_HANGS 14
#define FAULT_EDITOR_LEAVES_WINDOW 15
// no fault: an editor that draws with OpenGL, as many frameworks' editors do
#define FAULT_EDITOR_OPENGL 16
// a NaN in every block while "Mix" (parameter 2) is at its maximum
#define FAULT_NAN_AT_MAXIMUM 17
// a write through null in the process call of an instance made beside another,
// once that other one is gone (as a plug-in whose instances share a buffer the
// first one frees)
#define FAULT_CRASHES_IN_SECOND_INSTANCE 18
// offers 64-bit samples, and writes through null when it gets them
#define FAULT_CRASHES_IN_64_BIT 19
// a NaN in every block while the host says it renders offline
#define FAULT_NAN_OFFLINE 20
// allocates and frees a block and sleeps for no time in every process call:
// it works, but is not real-time safe
#define FAULT_ALLOCATES_AND_SLEEPS 21
// no fault: it writes through null when it is processed on the thread that
// made it, as no host does
#define FAULT_NEEDS_AUDIO_THREAD 22
// its chunk carries a word it never sets, different in every instance, that
// effSetChunk does not restore
#define FAULT_STATE_UNSET_BYTES 23
// effSetChunk keeps the values aside and takes them at the next process call;
// its first block sets "Tone" to 0.75 (a start-up preset)
#define FAULT_STATE_LATE 24
// "Tone" starts at 0.3 and effSetChunk snaps every value to a step of 0.25
#define FAULT_STATE_SNAPS 25

#ifndef CHECK_EFFECT_FAULT
#define CHECK_EFFECT_FAULT FAULT_NONE
#endif
