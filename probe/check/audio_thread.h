#pragma once
// The check's audio thread: one thread for a whole check, at the priority a
// host gives its audio thread, on which every process call comes (never on
// the thread that made the instance, as no host does either). The main thread
// hands it a run of blocks and, until the run is over, stays free as a host's
// main thread: it handles its window messages and takes its turns
// (IMainThreadTurns) beside the audio.
#include <windows.h>

#include "toolkit/shared_text.h"

class IMainThreadTurns {
public:
    // One turn of the main thread while the audio thread works.
    virtual void Turn() = 0;

protected:
    ~IMainThreadTurns() = default;
};

class CAudioThread {
public:
    CAudioThread() = default;
    CAudioThread(const CAudioThread&) = delete;
    CAudioThread& operator=(const CAudioThread&) = delete;
    // Ends the thread (between runs it only waits).
    ~CAudioThread();

    // Starts the thread; false with `problem` when it could not be.
    bool Start(CWideString& problem);
    DWORD Id() const { return m_threadId; }

    // Runs work() on the audio thread and returns once it returned; the
    // calling thread meanwhile handles its messages and calls turns->Turn()
    // every millisecond or so (null: no turns). Should the audio thread end
    // inside the run (a plug-in that ends the thread it was called on), the
    // server ends as after a crash, with a dump.
    template <typename TWork>
    void Run(TWork& work, IMainThreadTurns* turns) {
        RunErased([](void* argument) { (*static_cast<TWork*>(argument))(); }, &work, turns);
    }

private:
    void RunErased(void (*work)(void*), void* argument, IMainThreadTurns* turns);
    static DWORD WINAPI ThreadMain(void* self);

    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_go = nullptr;    // set by the main thread: a run (or the end) waits
    HANDLE m_done = nullptr;  // set by the audio thread: the run is over
    void (*m_work)(void*) = nullptr;
    void* m_argument = nullptr;
    volatile bool m_quit = false;
};
