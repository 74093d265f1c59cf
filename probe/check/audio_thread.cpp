#include "probe/check/audio_thread.h"

#include "crash/crash_dump.h"

namespace {

// How often the main thread takes its turn while a run goes on.
constexpr DWORD kTurnMs = 1;

}  // namespace

bool CAudioThread::Start(CWideString& problem) {
    m_go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_go || !m_done) {
        problem = CWideString::From(L"no event for the audio thread");
        return false;
    }
    m_thread = CreateThread(nullptr, 0, &ThreadMain, this, 0, &m_threadId);
    if (!m_thread) {
        problem = CWideString::From(L"the audio thread could not be started");
        return false;
    }
    NoteAudioThread(m_threadId);
    return true;
}

CAudioThread::~CAudioThread() {
    if (m_thread) {
        m_quit = true;
        SetEvent(m_go);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        NoteAudioThread(0);
    }
    if (m_go) CloseHandle(m_go);
    if (m_done) CloseHandle(m_done);
}

DWORD WINAPI CAudioThread::ThreadMain(void* parameter) {
    auto* self = static_cast<CAudioThread*>(parameter);
    // as on the server's own thread: a plug-in's stack overflow must leave
    // room for the dump's hand-over
    ReserveStackForOverflowHandling();
    // the priority hosts give their audio threads
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    for (;;) {
        WaitForSingleObject(self->m_go, INFINITE);
        if (self->m_quit) break;
        self->m_work(self->m_argument);
        SetEvent(self->m_done);
    }
    SetCrashPlace(nullptr);
    return 0;
}

void CAudioThread::RunErased(void (*work)(void*), void* argument, IMainThreadTurns* turns) {
    m_work = work;
    m_argument = argument;
    SetEvent(m_go);
    const HANDLE waits[] = {m_done, m_thread};
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(2, waits, FALSE, turns ? kTurnMs : INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) return;
        if (woken == WAIT_OBJECT_0 + 1) {
            // the thread ended in the middle of the run: nothing of the check
            // can go on, and the plug-in's code did it
            CrashDumpFilter(nullptr);
        }
        if (woken == WAIT_OBJECT_0 + 2) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (turns) turns->Turn();
    }
}
