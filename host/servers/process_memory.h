#pragma once
// How much memory a server holds, as the scanner watches it: the larger of
// its private bytes and its working set. Windows counts what a process
// commits as private bytes; Wine fills that count from swap alone and the
// working set from what the process has touched, which is what a plug-in
// that eats memory takes from the machine.
#include <windows.h>

#include <cstdint>

namespace heliodrum {

// 0 when the process cannot be asked (it has ended, or no rights).
uint64_t ProcessMemoryBytes(HANDLE process);

}  // namespace heliodrum
