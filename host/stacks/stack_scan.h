#pragma once
// The one stack walk of the host: a thread's stack in a dump scanned for
// return addresses into modules. The hang diagnosis names with it where a hung
// server waits; the crash description where a fault raised inside a system
// module was raised from. The stack is scanned, not unwound: a
// MiniDumpNormal dump keeps no unwind data, and x86 code need not keep frame
// pointers. Plain logic over the dump's bytes; what it needs of the running
// process comes in as functions (live_stack.h gives them).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/crashes/minidump_file.h"

namespace heliodrum {

// A stack holds a few thousand slots at most in a minidump's kept range.
constexpr size_t kMostKeptCandidates = 1 << 16;

// The values on a thread's kept stack memory from `from` (its stack pointer)
// upwards, at most `most` of them, that fall inside a module: the return
// addresses among them name the callers, nearest first. Stale values left by
// finished calls can be among them too.
std::vector<uint64_t> CodeAddressesOnStack(const std::vector<uint8_t>& bytes, const SMinidump& dump,
                                           const SDumpThread& thread, uint64_t from, size_t most);

// Tells whether a value found on a stack is a return address: whether the
// bytes before it in the live process are a call instruction.
using IsReturnAddress = std::function<bool(uint64_t address)>;
// The test behind it: whether the 7 bytes before an address end with an x86 or
// x64 call (E8 with a 32-bit displacement, or FF /2 in any of its addressing
// forms, a REX prefix allowed).
bool EndsWithCall(const uint8_t (&before)[7]);

// The pointer-sized words of a running process's stack from a stack pointer
// upwards.
using LiveStackReader = std::function<std::vector<uint64_t>(uint64_t stackPointer)>;

// Whether a module is one of the system's: its file lies in the Windows folder
// (`windowsFolder`, e.g. "C:\windows"). Outside every module (null) counts as
// the system's too: such code names no plug-in.
bool IsSystemModule(const SDumpModule* module, const std::string& windowsFolder);

// The Windows folder the dump's process ran under, from where its ntdll.dll
// lies (C:\windows\system32 or syswow64); empty when the dump lists none.
std::string WindowsFolderOf(const SMinidump& dump);

// The nearest frame of `candidates` (code addresses on a stack, nearest first)
// that lies in a module outside the Windows folder, past the module's headers
// (a module's handle on the stack is no frame), and that `isReturn` (when
// given) takes for a return address. The process's executable is taken only
// when no other module is found: stale frames of finished calls are likelier
// the server's than the plug-in's, as the server's code ran on the stack
// first. 0: none.
uint64_t FirstFrameOutsideSystem(const SMinidump& dump, const std::vector<uint64_t>& candidates,
                                 const std::string& windowsFolder, const IsReturnAddress& isReturn);

// The place the dump's first thread waits in: its instruction pointer when
// that lies in a module outside the Windows folder (`windowsFolder`, e.g.
// "C:\windows": ntdll, kernel32, user32, win32u and the rest live there);
// otherwise (the usual case: the thread sits in a system call) a return
// address on its stack: the first into a module that is neither under the
// Windows folder nor the process's executable (the plug-in, or a module it
// loaded), else the first into the executable. Values that `isReturn` refuses
// are skipped, and so, on an x64 stack, are the 32 bytes above each return
// address (the home space its caller reserved for the call, where stale
// return addresses of finished calls lie); a stale return address that a
// finished call left elsewhere in a live frame can still be taken. Empty with
// `problem` set when none is found.
//
// When the dump's kept stack memory does not hold the stack pointer, the
// words come from `liveStack` instead: under Wine, the x64 dbghelp writing a
// 32-bit server keeps the right registers (in an x64 context) but another
// range of memory as the thread's stack.
//
// `audioThreadId`, when not 0, is a check's audio thread, looked at first:
// when it is inside a module of the plug-in's, that is where the server
// waits ("... on the check's audio thread"); otherwise the first thread is.
std::string WaitingPlace(const std::vector<uint8_t>& bytes, const SMinidump& dump, const std::string& windowsFolder,
                         const IsReturnAddress& isReturn, const LiveStackReader& liveStack, std::string& problem,
                         uint32_t audioThreadId = 0);

// Where one thread waits, as WaitingPlace finds it; 0 with `problem`.
uint64_t WaitingAddress(const std::vector<uint8_t>& bytes, const SMinidump& dump, const SDumpThread& thread,
                        const std::string& windowsFolder, const IsReturnAddress& isReturn,
                        const LiveStackReader& liveStack, std::string& problem);

}  // namespace heliodrum
