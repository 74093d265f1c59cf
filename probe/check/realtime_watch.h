#pragma once
// What a plug-in does on the audio thread that a real-time thread must not:
// allocate, wait, sleep, or touch files and the registry. For the length of a
// check the plug-in module's import table points the functions that do these
// at counting stand-ins of ours, which pass every call on to the function the
// table held; only calls made on the check's audio thread while it is inside
// a process call are counted, with the first call of each kind named (the
// function, the caller as module+offset, the stage and block). What a module
// reaches without its import table (GetProcAddress, its own system calls) is
// not seen: the fact is a floor, never an accusation of our own calls.
#include <windows.h>

#include "probe/check/check_record.h"

// Points `module`'s imports at the stand-ins, counting for `audioThread`.
// False when its import table could not be read: then there is no fact
// (EndRealtimeWatch says so, watched false).
bool BeginRealtimeWatch(HMODULE module, DWORD audioThread);
// Puts the import table back as it was and fills `fact` with what was seen.
void EndRealtimeWatch(SRealtimeFact& fact);

// Around each process call, on the audio thread; `place` ("process, block 3
// (12 frames)") stays valid until RealtimeWatchLeave.
void RealtimeWatchEnter(const wchar_t* place);
void RealtimeWatchLeave();
