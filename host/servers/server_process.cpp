#include "host/servers/server_process.h"

#include <cstdio>

#include "host/files_and_texts/utf8_text.h"
#include "host/servers/server_rights.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

// Handles are made inheritable only while a server is created, under this
// lock, so that servers started at the same time by other threads never
// inherit each other's pipe ends (a pipe would then never break).
std::mutex g_creationLock;

std::wstring Hex(ULONG_PTR value) {
    wchar_t text[24];
    swprintf(text, sizeof text / sizeof text[0], L"%llx", static_cast<unsigned long long>(value));
    return text;
}

std::wstring Quoted(const std::wstring& argument) {
    // the dump folder is the only free-form argument; it may hold blanks
    std::wstring quoted = L"\"";
    int backslashes = 0;
    for (wchar_t unit : argument) {
        if (unit == L'\\') {
            ++backslashes;
            quoted += unit;
            continue;
        }
        if (unit == L'"') quoted.append(backslashes + 1, L'\\');
        backslashes = 0;
        quoted += unit;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L"\"";
}

// "CreateProcess failed, error 1359 (An internal error occurred.)": the code
// and the system's own words for it, where it has them.
std::string LastErrorText(const char* what) {
    const DWORD code = GetLastError();
    std::string text = std::string(what) + " failed, error " + std::to_string(code);
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::wstring wide(words ? words : L"", length);
    LocalFree(words);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) wide.pop_back();
    if (!wide.empty()) text += " (" + ToUtf8(wide) + ")";
    SetLastError(code);
    return text;
}

// The token every server starts with, made once: the scanner's own token does
// not change while it runs. Null when it cannot be made; servers then start
// with the scanner's token.
HANDLE ServerToken() {
    static const CScopedKernelHandle token = [] {
        std::string ignored;  // a server with the scanner's own rights still scans
        return MakeServerToken(ignored);
    }();
    return token.Get();
}

}  // namespace

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

CServerProcess::~CServerProcess() {
    if (IsRunning()) Terminate();
    m_requestWrite.Close();
    if (m_reader.joinable()) m_reader.join();
}

bool CServerProcess::Start(const SServerLaunch& launch, std::string& error, DWORD* systemError) {
    DWORD ignored = 0;
    DWORD& code = systemError ? *systemError : ignored;
    code = 0;
    m_answered.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!m_answered) {
        code = GetLastError();
        error = LastErrorText("CreateEvent");
        return false;
    }
    // the server's ends: it holds its own copies once created, and ours must
    // go on every path, or the pipes never break
    CScopedKernelHandle requestRead, answerWrite;
    if (launch.withInput && !CreatePipe(requestRead.Receive(), m_requestWrite.Receive(), nullptr, 0)) {
        code = GetLastError();
        error = LastErrorText("CreatePipe");
        return false;
    }
    if (!CreatePipe(m_answerRead.Receive(), answerWrite.Receive(), nullptr, 1 << 16)) {
        code = GetLastError();
        error = LastErrorText("CreatePipe");
        m_requestWrite.Close();
        return false;
    }

    std::wstring commandLine = Quoted(launch.executable) + L" " + Hex(reinterpret_cast<ULONG_PTR>(requestRead.Get())) +
                               L" " + Hex(reinterpret_cast<ULONG_PTR>(answerWrite.Get())) + L" " +
                               Hex(reinterpret_cast<ULONG_PTR>(launch.ownerWindow)) + L" " + Quoted(launch.dumpFolder);

    HANDLE inherited[2];
    DWORD inheritedCount = 0;
    if (requestRead) inherited[inheritedCount++] = requestRead.Get();
    inherited[inheritedCount++] = answerWrite.Get();

    const CProcThreadAttributeList attributes(1);
    const bool haveList = attributes.IsValid() &&
                          UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                    inheritedCount * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = haveList ? attributes.Get() : nullptr;
    // suspended until it is in its job: no code of its own, nor any of a
    // plug-in's, runs outside the job's limits
    const DWORD flags = CREATE_SUSPENDED | (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    PROCESS_INFORMATION process = {};
    BOOL created = FALSE;
    {
        std::lock_guard<std::mutex> hold(g_creationLock);
        for (DWORD i = 0; i < inheritedCount; ++i) SetHandleInformation(inherited[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        if (const HANDLE token = ServerToken())
            created = CreateProcessAsUserW(token, launch.executable.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                           flags, nullptr, nullptr, &startup.StartupInfo, &process);
        // a system that refuses the lesser token still runs the server with the scanner's own
        if (!created)
            created = CreateProcessW(launch.executable.c_str(), &commandLine[0], nullptr, nullptr, TRUE, flags,
                                     nullptr, nullptr, &startup.StartupInfo, &process);
        if (!created) {
            code = GetLastError();
            error = LastErrorText("CreateProcess");
        }
        for (DWORD i = 0; i < inheritedCount; ++i) SetHandleInformation(inherited[i], HANDLE_FLAG_INHERIT, 0);
    }
    requestRead.Close();
    answerWrite.Close();
    if (!created) {
        m_requestWrite.Close();
        m_answerRead.Close();
        return false;
    }
    // a server outside the job still scans; it is only not ended with the
    // scanner nor kept from the machine's user interface
    if (launch.job) AssignProcessToJobObject(launch.job, process.hProcess);
    ResumeThread(process.hThread);
    CScopedKernelHandle(process.hThread).Close();
    m_process.Reset(process.hProcess);
    m_processId = process.dwProcessId;
    m_reader = std::thread([this] { ReadOutput(); });
    return true;
}

void CServerProcess::ReadOutput() {
    std::string pending;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(m_answerRead.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
        bool prompted = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            pending.append(chunk, read);
            size_t start = 0;
            for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
                m_lines.push_back(pending.substr(start, end - start));
                prompted = prompted || m_lines.back() == pipe_protocol::kPromptLine;
            }
            pending.erase(0, start);
        }
        // a reader waits for the prompt (or the end): waking it for every
        // chunk of an answer costs a round trip through the Wine server
        if (prompted) SetEvent(m_answered.Get());
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!pending.empty()) m_lines.push_back(pending);  // a last line without its line feed
        m_closed = true;
    }
    SetEvent(m_answered.Get());
}

bool CServerProcess::Write(const std::string& bytes) {
    if (!m_requestWrite) return false;
    DWORD written = 0;
    return WriteFile(m_requestWrite.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool CServerProcess::TakeQueuedAnswer(std::vector<std::string>& lines, EAnswerEnd& end) {
    std::lock_guard<std::mutex> hold(m_lock);
    while (!m_lines.empty()) {
        std::string line = std::move(m_lines.front());
        m_lines.pop_front();
        if (line == pipe_protocol::kPromptLine) {
            end = EAnswerEnd::kPrompt;
            return true;
        }
        lines.push_back(std::move(line));
    }
    end = EAnswerEnd::kClosed;
    return m_closed;
}

EAnswerEnd CServerProcess::ReadAnswer(std::vector<std::string>& lines, DWORD timeoutMs, HANDLE alsoWaitFor) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    EAnswerEnd end = EAnswerEnd::kTimeout;
    while (!TakeQueuedAnswer(lines, end)) {
        // the reader sets the event after it queued the lines, so a prompt that
        // came after the queue was emptied leaves the event set for this wait
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        const HANDLE waits[] = {m_answered.Get(), alsoWaitFor};
        const DWORD woken = WaitForMultipleObjects(alsoWaitFor ? 2 : 1, waits, FALSE, left);
        if (woken == WAIT_OBJECT_0) continue;
        // whatever woke the wait, lines that came meanwhile are collected
        if (TakeQueuedAnswer(lines, end)) return end;
        return woken == WAIT_OBJECT_0 + 1 ? EAnswerEnd::kWoken : EAnswerEnd::kTimeout;
    }
    return end;
}

std::vector<std::string> CServerProcess::TakeLines() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> lines(m_lines.begin(), m_lines.end());
    m_lines.clear();
    return lines;
}

void CServerProcess::CloseInput() { m_requestWrite.Close(); }

bool CServerProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) {
    if (!m_process || WaitForSingleObject(m_process.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    if (m_reader.joinable()) m_reader.join();  // the answer pipe breaks with the process
    return GetExitCodeProcess(m_process.Get(), &exitCode) != 0;
}

void CServerProcess::Terminate() {
    if (!m_process) return;
    TerminateProcess(m_process.Get(), 1);
    WaitForSingleObject(m_process.Get(), 10000);
}

bool CServerProcess::IsRunning() const {
    return m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

}  // namespace heliodrum
