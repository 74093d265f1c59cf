#pragma once
// Whether a value on a crashed server's stack is a return address, told from
// the module files on disk: the process is gone, and a MiniDumpNormal dump
// keeps no code. The bytes before the value, found through the file's section
// table, must end with a call (EndsWithCall), inside an executable section.
#include "host/crashes/minidump_file.h"
#include "host/stacks/stack_scan.h"

namespace heliodrum {

// The check for the modules `dump` lists (the dump must outlive it). A value
// inside a module whose file cannot be read as a PE image is kept: nothing
// tells against it. One in a data section, or past the file's bytes, is not.
IsReturnAddress ReturnAddressCheckFromFiles(const SMinidump& dump);

}  // namespace heliodrum
