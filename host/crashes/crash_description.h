#pragma once
// What a crash dump says, in words a person reads in the plug-in list: the
// exception in words and the place of the fault, e.g. "access violation
// writing 0x00000000 in plug.dll+0x1A2B on a thread the plug-in started".
#include <cstdint>
#include <string>
#include <vector>

#include "host/crashes/minidump_file.h"
#include "host/stacks/stack_scan.h"

namespace heliodrum {

struct SCrashDescription {
    bool readable = false;
    std::string problem;  // why it is not readable
    uint32_t code = 0;
    std::string kind;  // "access violation reading 0x00000000", "stack overflow", ...
    uint64_t address = 0;  // of the faulting instruction
    std::string module;    // file name only; empty: outside any module
    uint64_t offset = 0;   // from the module's base
    // The fault happened on the process's first thread (the server's own);
    // otherwise on a thread the plug-in started.
    bool onMainThread = false;
    // On the thread a check processes its blocks on, the server's own too.
    bool onAudioThread = false;
    // In a module's start-up code (DllMain), which the loader ran and gave up
    // (the dump names the module it unmapped: dump_notes::kUnloadedModule).
    bool inStartupCode = false;
    // A fault inside a system module (RaiseException in kernelbase.dll, the
    // heap's checks in ntdll.dll) was raised from the nearest frame outside
    // the system's modules on the faulting thread's stack: the module of that
    // frame (empty: not found) and its offset.
    std::string raisedFromModule;
    uint64_t raisedFromOffset = 0;
    // e.g. "access violation reading 0x00000000 in plug.dll+0x1A2B on a
    // thread the plug-in started"
    std::string text;
    // Where the server was within a longer course, as its dump says (a
    // check's stage and block: "process, block 3 (1 frame)"); empty when it
    // says nothing.
    std::string place;
};

// The exception code in words, with the access kind and address of an access
// violation or in-page error. `parameters` are the exception record's.
std::string ExceptionKind(uint32_t code, const std::vector<uint64_t>& parameters);
// "plug.dll+0x1A2B", or "0x00401000 outside any module".
std::string CodePlace(const SMinidump& dump, uint64_t address);

// Needs the exception, module and thread streams. With the dump's bytes, a
// fault inside a system module is followed down the faulting thread's stack to
// where it was raised from ("..., raised from plug.dll+0x1A2B"): the nearest
// value there that `isReturn` (when given) takes for a return address.
SCrashDescription DescribeCrash(const SMinidump& dump, const std::vector<uint8_t>* bytes = nullptr,
                                const IsReturnAddress& isReturn = nullptr);
// These two tell return addresses by the module files on disk
// (module_file_code.h).
SCrashDescription DescribeCrash(const std::vector<uint8_t>& bytes);
SCrashDescription DescribeCrashFile(const std::wstring& path);

}  // namespace heliodrum
