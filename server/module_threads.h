#pragma once
// Threads a plug-in module leaves running. Freeing a module under a thread
// that still runs its code unmaps that code: the thread then faults, on its
// own time, while the server scans some other module, and the crash is
// blamed on that innocent one. So before a module is freed, the threads that
// began since it was loaded and still run are looked for; when there are any,
// the module stays loaded (module_release.h) and the answer says so (the host
// ends the server after that answer).
#include <windows.h>

#include <cstdint>

#include "toolkit/owned_vector.h"
#include "toolkit/shared_text.h"

using CThreadIds = CVector<DWORD, SValue, DWORD>;

// Every thread of this process at this moment, by id, the caller's among
// them. False (and `ids` left as it may be) when the system would not list them.
bool TakeThreadCensus(CThreadIds& ids);

// Remembers the threads running right before a module is loaded.
void NoteThreadsBeforeLoad();

// The threads that began since the last NoteThreadsBeforeLoad and still run,
// after they were given a moment to end together (a thread told to stop as
// its plug-in was closed often ends a few milliseconds later). `places` names
// where the first few began ("plug.dll+0x1A2B, 0x00401000"). 0 when none is
// left, or when the threads could not be listed.
int32_t ThreadsLeftSinceLoad(CWideString& places);

// Whether thread `id` began since the last NoteThreadsBeforeLoad (false
// when the threads before could not be listed).
bool ThreadBeganSinceLoad(DWORD id);

// Where code at `address` lies: "plug.dll+0x1A2B", or the bare address
// outside any module.
CWideString CodePlaceOf(const void* address);
