#pragma once
// What the stack scan needs of a hung server while it still runs, read from
// its memory: whether a value is a return address, and the words of a stack
// that its dump does not keep.
#include <windows.h>

#include "host/stacks/stack_scan.h"

namespace heliodrum {

// EndsWithCall on the 7 bytes before the address in the process; an address
// whose bytes cannot be read is kept. `process` needs read access.
IsReturnAddress ReturnAddressCheck(HANDLE process);

// The pointer-sized words of the running process's memory from a stack
// pointer to the end of its region (at most 1 MiB): 32-bit words for a 32-bit
// process. `process` needs query and read access.
LiveStackReader LiveStackOf(HANDLE process);

}  // namespace heliodrum
