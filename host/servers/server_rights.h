#pragma once
// What a scan server may do beyond loading plug-ins, kept to what a scan
// needs: a plug-in runs there with the rights of the person scanning, less
// what a plug-in never needs and a host would not want it to have.
//
// - The job every server joins ends it with the scanner, and keeps it from
//   the user interface of the whole machine: other desktops, the display's
//   settings, logging off or shutting down, and the system's parameters.
//   Window classes, atoms and the clipboard stay: plug-ins use them.
// - Its token is the scanner's without the Administrators group (kept for
//   deny only: a scanner run as administrator starts no server that is one)
//   and without any privilege but the two every program of a standard user
//   relies on. The token's default owner and DACL name the user, so the
//   server can still open its own threads and objects.
//
// Wine keeps neither: it has no UI limits and does not check a token's
// groups or privileges (host/README.md).
#include <windows.h>

#include <string>

#include "toolkit/scoped_handle.h"

namespace heliodrum {

// The user interface limits of the servers' job.
constexpr DWORD kServerUiLimits = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                                  JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS;

// A job that ends its processes when its last handle closes, with
// kServerUiLimits. Null when no job can be made; a job the system refuses the
// UI limits for is still made, without them (`problem` says so).
CScopedKernelHandle MakeServersJob(std::string& problem);

// The token servers start with; null with `problem` when it cannot be made
// (the server then starts with the scanner's own).
CScopedKernelHandle MakeServerToken(std::string& problem);

}  // namespace heliodrum
