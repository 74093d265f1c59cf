#pragma once
// Reads a few bytes at a place in an open file, for the readers of module
// headers and code that need no more of a file than that.
#include <windows.h>

#include <cstdint>

namespace heliodrum {

// False unless all `bytes` were read from `offset` on.
bool ReadFileAt(HANDLE file, uint64_t offset, void* into, DWORD bytes);

}  // namespace heliodrum
