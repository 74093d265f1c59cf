#pragma once
// A real server of this build, started and handed one request, for the tests
// that look at what a crashing or hanging server leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/servers/server_process.h"
#include "host/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {

// Under qemu a 32-bit server takes seconds to start and to load a module.
constexpr DWORD kServerWaitMs = 90000;

// Starts a server, reads its banner and sends a plug-in's path.
inline bool StartWithRequest(heliodrum::CServerProcess& server, const std::wstring& executable,
                             const std::wstring& plugin, const std::wstring& dumpFolder) {
    heliodrum::SServerLaunch launch;
    launch.executable = executable;
    launch.dumpFolder = dumpFolder;
    std::string error;
    if (!server.Start(launch, error)) {
        ADD_FAILURE() << "starting the server: " << error;
        return false;
    }
    std::vector<std::string> banner;
    if (server.ReadAnswer(banner, kServerWaitMs) != heliodrum::EAnswerEnd::kPrompt) {
        ADD_FAILURE() << "no first prompt";
        return false;
    }
    return server.Write(heliodrum::ToUtf8(plugin) + "\n");
}

// The same with this build's server and one of its test plug-ins.
inline bool StartWithRequest(heliodrum::CServerProcess& server, const char* plugin, const std::wstring& dumpFolder) {
    return StartWithRequest(server, ServerOfThisBuild(), TestPluginPath(plugin), dumpFolder);
}

// Waits until the answer so far holds `line`; the lines read stay in `lines`.
inline bool WaitForLine(heliodrum::CServerProcess& server, const std::string& line, std::vector<std::string>& lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& seen : lines)
            if (seen == line) return true;
        if (server.ReadAnswer(lines, 200) != heliodrum::EAnswerEnd::kTimeout) break;
    }
    for (const std::string& seen : lines)
        if (seen == line) return true;
    return false;
}

}  // namespace heliodrum_test
