#pragma once
// What a hung server was doing when its time ran out, looked at before the
// scanner ends it: the windows the plug-in shows (hung_windows.h) with a
// picture of each (window_picture.h), and a minidump of the process
// (process_dump.h) with the place its first thread waits in (stack_scan.h).
#include <windows.h>

#include <string>
#include <vector>

#include "host/servers/hung_windows.h"

namespace heliodrum {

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
// `audioThreadId`: a check's audio thread, looked at first (WaitingPlace).
SHangDiagnosis DiagnoseHungServer(DWORD processId, HANDLE process, const std::wstring& folder,
                                  const std::wstring& namePrefix, DWORD audioThreadId = 0);

// The sentence of SHangDiagnosis::text from the windows and the waiting place.
std::string HangText(const std::vector<SWindowSeen>& windows, const std::string& waitingIn,
                     const std::string& unknownWhy);

}  // namespace heliodrum
