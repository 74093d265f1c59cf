#pragma once
// What a hung server was doing when its time ran out, looked at before the
// scanner ends it: the windows the plug-in shows (a licence dialog, an error
// box that waits for a click) with their texts and a picture of each, and a
// minidump of the process with the module its first thread waits in.
//
// Windows need a display: without one a plug-in's message box returns at once
// instead of waiting, so a hang without windows is the only kind seen there.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/crashes/minidump_reader.h"

namespace heliodrum {

struct SWindowSeen {
    std::string title;      // UTF-8, as the title bar shows it
    std::string className;  // "#32770" for a dialog or message box
    // The non-empty texts of its visible child controls, in their order: a
    // message box's message, then its buttons.
    std::vector<std::string> texts;
    // What the window says: the texts of its static controls on one line (a
    // message box's message); empty when it has none.
    std::string message;
    std::string picturePath;     // UTF-8; empty when no picture could be taken
    std::string pictureProblem;  // why not
};

struct SHangDiagnosis {
    std::vector<SWindowSeen> windows;
    std::string dumpPath;     // UTF-8; empty when no dump could be written
    std::string dumpProblem;  // why not, or why it could not be read back
    // Where the process's first thread (the server's request loop, which runs
    // the plug-in) waits: "plug.dll+0x1234"; empty when not found.
    std::string waitingIn;
    // One sentence for the entry's reason, e.g. `the plug-in shows a dialog
    // "Licence" — "Enter your serial number."` or `the server waits in
    // plug.dll+0x1234`.
    std::string text;
};

// Looks at the server while it still runs. `process` needs query and read
// access (a handle from CreateProcess has both). Pictures go to
// `<folder>\<namePrefix>-window-<n>.png` (n from 1), the dump to
// `<folder>\<namePrefix>-hang.mdmp`. Writing the dump takes seconds under
// Wine. The badge window of the server is ours and is left out.
//
// The dump ends in .mdmp like a crash dump: a folder that the pool watches for
// crash dumps must not be the one given here.
SHangDiagnosis DiagnoseHungServer(DWORD processId, HANDLE process, const std::wstring& folder,
                                  const std::wstring& namePrefix);

// The pieces, for tests and for a scanner that wants only some of them.

// The visible top-level windows of a process, in z-order, the badge left out.
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// Title, class and control texts; never waits long on a window that does not
// answer its messages.
SWindowSeen DescribeWindow(HWND window);
// Copies what the screen shows of the window into a PNG file.
bool SaveWindowPicture(HWND window, const std::wstring& path, std::string& problem);
// MiniDumpWriteDump from dbghelp.dll, loaded by name, with MiniDumpNormal.
bool WriteProcessDump(DWORD processId, HANDLE process, const std::wstring& path, std::string& problem);

// Tells whether a value found on a stack is a return address: whether the
// bytes before it in the live process are a call instruction.
using IsReturnAddress = std::function<bool(uint64_t address)>;
IsReturnAddress ReturnAddressCheck(HANDLE process);
// The test behind it: whether the 7 bytes before an address end with an x86 or
// x64 call (E8 with a 32-bit displacement, or FF /2 in any of its addressing
// forms, a REX prefix allowed).
bool EndsWithCall(const uint8_t (&before)[7]);

// The place the dump's first thread waits in: its instruction pointer when
// that lies in a module outside the Windows folder (`windowsFolder`, e.g.
// "C:\windows": ntdll, kernel32, user32, win32u and the rest live there);
// otherwise (the usual case: the thread sits in a system call) a return
// address on its stack: the first into a module that is neither under the
// Windows folder nor the process's executable (the plug-in, or a module it
// loaded), else the first into the executable. The stack is scanned, not
// unwound: a MiniDumpNormal dump keeps no unwind data, and x86 code need not
// keep frame pointers. Values that `isReturn` refuses are skipped; a stale
// return address that a finished call left in a live frame can still be
// taken. Empty with `problem` set when none is found.
//
// When the dump's kept stack memory does not hold the stack pointer, the
// words come from `liveStack` instead: under Wine, the x64 dbghelp writing a
// 32-bit server keeps the right registers (in an x64 context) but another
// range of memory as the thread's stack.
using LiveStackReader = std::function<std::vector<uint64_t>(uint64_t stackPointer)>;
std::string WaitingPlace(const std::vector<uint8_t>& bytes, const SMinidump& dump, const std::string& windowsFolder,
                         const IsReturnAddress& isReturn, const LiveStackReader& liveStack, std::string& problem);

// The pointer-sized words of the running process's memory from a stack
// pointer to the end of its region (at most 1 MiB): 32-bit words for a 32-bit
// process.
LiveStackReader LiveStackOf(HANDLE process);

// The sentence of SHangDiagnosis::text from the windows and the waiting place.
std::string HangText(const std::vector<SWindowSeen>& windows, const std::string& waitingIn,
                     const std::string& unknownWhy);

}  // namespace heliodrum
