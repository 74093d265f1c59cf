#pragma once
// A real server of this build in a slot, started and handed one request, for
// the tests that look at what a crashing or hanging server leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/discovery/pe_machine.h"
#include "host/servers/server_slot.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {

// Under qemu a 32-bit server takes seconds to start and to load a module.
constexpr DWORD kServerWaitMs = 90000;

// Starts a server (of the architecture its executable is built for) and sends
// a plug-in's path; null, with the failure added, when it does not start.
inline std::unique_ptr<heliodrum::CServerSlot> StartWithRequest(const std::wstring& executable,
                                                                const std::wstring& plugin,
                                                                const std::wstring& dumpFolder) {
    heliodrum::SSlotLaunch launch;
    launch.executable = executable;
    std::string reason;
    launch.kind = heliodrum::ReadModuleKind(executable, reason);
    launch.dumpFolder = dumpFolder;
    launch.startSeconds = kServerWaitMs / 1000.0;
    std::string error;
    std::unique_ptr<heliodrum::CServerSlot> server = heliodrum::CServerSlot::Start(launch, error);
    if (!server) {
        ADD_FAILURE() << "starting the server: " << error;
        return nullptr;
    }
    if (!server->Send(heliodrum::ToUtf8(plugin))) {
        ADD_FAILURE() << "the request could not be sent";
        return nullptr;
    }
    return server;
}

// The same with this build's server and one of its test plug-ins.
inline std::unique_ptr<heliodrum::CServerSlot> StartWithRequest(const char* plugin, const std::wstring& dumpFolder) {
    return StartWithRequest(ServerOfThisBuild(), TestPluginPath(plugin), dumpFolder);
}

// Waits until the answer so far holds `line`; the lines read stay in `lines`.
inline bool WaitForLine(heliodrum::CServerSlot& server, const std::string& line, std::vector<std::string>& lines) {
    const ULONGLONG deadline = GetTickCount64() + kServerWaitMs;
    auto seen = [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    while (!seen() && GetTickCount64() < deadline) {
        if (server.Collect(lines, deadline, GetTickCount64() + 200) != heliodrum::EAskEnd::kSlow) break;
    }
    return seen();
}

}  // namespace heliodrum_test
