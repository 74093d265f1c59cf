#pragma once
// The VST3 test plug-ins (tests/plugins/README.md) as the end-to-end tests
// reach them: their module paths, their counters, and the server's request
// handler run in the test's own process, where those counters can be read.
#include <windows.h>

#include <string>
#include <vector>

#include "host/files_and_texts/utf8_text.h"
#include "host/servers/server_process.h"
#include "server/scan_request.h"
#include "tests/plugins/vst3/vst3_test_counters.h"
#include "tests/support/pipe_capture.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {

// The module inside a plug-in's bundle, or the single-file module.
inline std::wstring Vst3Path(const char* name, bool bundle = true) {
    const std::wstring plugins = heliodrum::ExecutableFolder() + L"plugins\\";
    const std::wstring file = heliodrum::FromUtf8(name) + L".vst3";
    if (!bundle) return plugins + file;
    const std::wstring arch = sizeof(void*) == 8 ? L"x86_64-win" : L"x86-win";
    return plugins + file + L"\\Contents\\" + arch + L"\\" + file;
}

inline std::string Vst3(const char* name, bool bundle = true) { return heliodrum::ToUtf8(Vst3Path(name, bundle)); }

// The server's request handler in this process, its lines captured.
inline std::vector<std::string> HandleHere(const std::string& request) {
    CPipeCapture pipe;
    HandleScanCommand(CWideString::From(heliodrum::FromUtf8(request).c_str()));
    std::vector<std::string> lines;
    const std::string bytes = pipe.Take();
    for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

// The counters of a test plug-in, through a reference of the test's own that
// keeps them readable after the server freed the module.
class CCountedModule {
public:
    explicit CCountedModule(const char* name) : m_module(LoadLibraryW(Vst3Path(name).c_str())) {
        const auto counters = reinterpret_cast<TestVst3CountersProc>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "TestVst3Counters")));
        m_counters = counters ? counters() : nullptr;
    }
    ~CCountedModule() {
        if (m_module) FreeLibrary(m_module);
    }
    CCountedModule(const CCountedModule&) = delete;
    CCountedModule& operator=(const CCountedModule&) = delete;
    const STestVst3Counters* operator->() const { return m_counters; }
    explicit operator bool() const { return m_counters != nullptr; }

private:
    HMODULE m_module;
    const STestVst3Counters* m_counters = nullptr;
};

}  // namespace heliodrum_test
