#pragma once
// Programs a plug-in module starts: an updater, a licence helper, a crash
// reporter. They are the server's child processes (or theirs) that were not
// there before the module was loaded. Each is named in the answer of the
// request that first finds it running, and all of them are ended when the
// module is let go, so that none runs on while other modules are scanned (the
// host's job ends whatever is left only when the scanner itself ends).
#include <cstdint>

// Remembers the programs running right before a module is loaded.
void NoteProgramsBeforeLoad();

// Writes a warning line (pipe_protocol::kProgramStarted) for each program
// started since the last load that no earlier line named.
void ReportProgramsStarted();

// Asks the programs started since the last load to close (WM_CLOSE to their
// windows), waits a moment for them, and ends the rest; how many there were.
int32_t EndProgramsSinceLoad();
