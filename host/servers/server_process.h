#pragma once
// Starts one scan server the way a host does and talks to it: two anonymous
// pipes whose server ends alone are inherited, their handle values and the
// owner window as hexadecimal arguments, and a dump folder. A reader thread
// drains the answer pipe at once, so the server never waits on a full pipe.
#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/scoped_handle.h"

namespace heliodrum {

struct SServerLaunch {
    std::wstring executable;  // ScanServer-x86.exe or ScanServer-x64.exe
    std::wstring dumpFolder;  // empty: the server writes no dump
    HWND ownerWindow = nullptr;
    bool withInput = true;    // false: no request pipe (the server only shows its badge)
    // Borrowed, may be null: the job the server joins before any code of its
    // own runs (server_rights.h).
    HANDLE job = nullptr;
};

enum class EAnswerEnd {
    kPrompt,   // the server prompted for the next request
    kTimeout,  // no prompt in time
    kClosed,   // the answer pipe broke: the server has ended
    kWoken,    // the handle the caller also waited for was signalled first
};

class CServerProcess {
public:
    CServerProcess() = default;
    ~CServerProcess();
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    // Starts the server suspended, puts it in the launch's job and lets it
    // run, with the lesser token of server_rights.h where one can be made.
    // False with `error` in words; `systemError` is then the system's code
    // of what failed (0: not the system's doing).
    bool Start(const SServerLaunch& launch, std::string& error, DWORD* systemError = nullptr);

    // Writes bytes to the request pipe as they are (a request is a line).
    bool Write(const std::string& bytes);
    // Collects the lines (without their line feeds) up to the next prompt.
    // `alsoWaitFor`, when given, is waited for beside the answer (a watch on
    // the server's dump folder, say); the lines so far are collected then too.
    EAnswerEnd ReadAnswer(std::vector<std::string>& lines, DWORD timeoutMs, HANDLE alsoWaitFor = nullptr);
    // Lines received so far that no ReadAnswer took.
    std::vector<std::string> TakeLines();

    // Closing the request pipe asks the server to stop in order.
    void CloseInput();
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode);
    void Terminate();
    bool IsRunning() const;
    DWORD ProcessId() const { return m_processId; }
    // Borrowed: valid while this object lives.
    HANDLE ProcessHandle() const { return m_process.Get(); }

private:
    void ReadOutput();
    // Moves the queued lines into `lines`, up to the next prompt, which it
    // takes too. True when the answer has ended: at a prompt, or at the pipe's
    // end with no line left; `end` then says which.
    bool TakeQueuedAnswer(std::vector<std::string>& lines, EAnswerEnd& end);

    CScopedKernelHandle m_process;
    DWORD m_processId = 0;
    CScopedKernelHandle m_requestWrite;
    CScopedKernelHandle m_answerRead;
    std::thread m_reader;

    std::mutex m_lock;
    // set by the reader at a prompt and at the pipe's end; an event rather
    // than a condition variable, so that a reader can wait for it together
    // with a handle of its own
    CScopedKernelHandle m_answered;
    std::deque<std::string> m_lines;  // complete lines, the prompt among them
    bool m_closed = false;
};

// The folder of the running executable, with a trailing backslash.
std::wstring ExecutableFolder();

}  // namespace heliodrum
