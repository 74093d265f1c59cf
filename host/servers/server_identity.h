#pragma once
// Whether a server executable is one of this build, for the architecture the
// scanner asks for, told from its file before it is started: a server of
// another build may write answers this scanner reads differently, and one of
// the other architecture would be handed modules it cannot load. Every server
// carries the id of the sources it was built from in its version resource
// (cmake/build_identity.cmake); the scanner has the same id compiled in.
#include <string>

#include "host/discovery/pe_machine.h"

namespace heliodrum {

// The string values of the version resource: the build id, and, in a
// server's, the architecture of the plug-ins it scans.
extern const wchar_t kBuildIdValueName[];
extern const wchar_t kServerValueName[];

// The id of the sources this scanner was built from.
std::string ThisBuildId();

// What a server's file says of itself.
struct SServerFileIdentity {
    // The machine of its PE header; kUnreadable when the file cannot be
    // opened, with `problem` saying why (also for kNotPe, kOtherMachine).
    EModuleKind kind = EModuleKind::kUnreadable;
    std::string problem;
    bool hasBuildId = false;
    std::string buildId;
    std::string serves;  // "x86", "x64"; empty in a file that is no server
};

// Reads the file's PE header and version resource; starts nothing.
SServerFileIdentity ReadServerFileIdentity(const std::wstring& executable);

// Empty when a server with this identity may be trusted for `asked`
// (kX86 or kX64); otherwise why not, in words that name `shownPath`.
std::string JudgeServerIdentity(const std::string& shownPath, const SServerFileIdentity& identity, EModuleKind asked,
                                const std::string& expectedBuildId);

// Both, against this build: false with `reason` set for a server not to start.
bool CheckServerIdentity(const std::wstring& executable, EModuleKind asked, std::string& reason);

}  // namespace heliodrum
