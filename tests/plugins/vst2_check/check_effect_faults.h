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

#ifndef CHECK_EFFECT_FAULT
#define CHECK_EFFECT_FAULT FAULT_NONE
#endif
