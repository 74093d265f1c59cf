#pragma once
// What a check's host (probe/clap/clap_host.h) keeps about the plug-in that
// calls it: which thread is the main thread and which one is the audio thread
// at the moment, how many instances live, and how many calls came in after
// the last one was destroyed, and the window an editor is open in. A plug-in
// may call from threads of its own at any time, so everything is read and
// written atomically.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "probe/check/checked_plugin.h"

class CClapHostLedger {
public:
    // The creating thread is the main thread for the ledger's whole life.
    CClapHostLedger() : m_mainThread(GetCurrentThreadId()) {}

    bool IsMainThread() const { return GetCurrentThreadId() == m_mainThread; }
    // CLAP lets a host make any thread, the main thread included, the audio
    // thread, one at a time: ours is while it is inside start_processing,
    // process or stop_processing.
    bool IsAudioThread() const { return GetCurrentThreadId() == m_audioThread.load(); }
    void EnterAudioCall() { m_audioThread.store(GetCurrentThreadId()); }
    void LeaveAudioCall() { m_audioThread.store(0); }

    // Around each instance's life: from its creation (before create_plugin)
    // to after its destroy returned.
    void InstanceCreated();
    void InstanceDestroyed();

    // A call of any host function, from any thread.
    void CountCall();
    // Calls that came while no instance lived, after the first one was
    // created: a thread of the plug-in that outlived its instances.
    int32_t CallsAfterLastInstance() const { return m_callsAfterLast.load(); }

    // The window of the editor the check has open, from before the gui's
    // create to after its destroy; null otherwise. The host's gui extension
    // sizes it when the plug-in asks, on the main thread only (the window's).
    void SetEditorFrame(IEditorFrame* frame) {
        m_editorClosed.store(false);
        m_editorDestroyed.store(false);
        m_resizeAsked.store(0);
        m_editorFrame.store(frame);
    }
    IEditorFrame* EditorFrame() const { return m_editorFrame.load(); }
    // The plug-in said its editor's window closed (gui closed), and whether
    // it destroyed it too.
    void EditorClosed(bool destroyed) {
        m_editorClosed.store(true);
        if (destroyed) m_editorDestroyed.store(true);
    }
    bool EditorWasClosed() const { return m_editorClosed.load(); }
    bool EditorWasDestroyed() const { return m_editorDestroyed.load(); }

    // A size the editor asked for from a thread other than the main one,
    // acknowledged there and applied at the main thread's next turn (the last
    // one asked wins); sides from 1 to kLargestEditorSide.
    void AskResize(uint32_t width, uint32_t height) {
        m_resizeAsked.store(static_cast<uint64_t>(width) << 32 | height);
    }
    bool TakeResize(int32_t& width, int32_t& height) {
        const uint64_t asked = m_resizeAsked.exchange(0);
        width = static_cast<int32_t>(asked >> 32);
        height = static_cast<int32_t>(asked & 0xFFFFFFFFu);
        return asked != 0;
    }

    // A host function called from a thread CLAP does not allow for it:
    // counted, the first one kept (its name and the rule, static texts).
    void NoteWrongThread(const char* function, const char* rule) {
        if (m_wrongThreadCalls.fetch_add(1) == 0) {
            m_wrongFunction.store(function);
            m_wrongRule.store(rule);
        }
    }
    int32_t WrongThreadCalls() const { return m_wrongThreadCalls.load(); }
    const char* FirstWrongFunction() const { return m_wrongFunction.load(); }
    const char* FirstWrongRule() const { return m_wrongRule.load(); }

    // request_callback, from any thread: counted, so that each instance
    // alive is called on_main_thread once for the requests since its last call
    // (the instances share one host, and a request does not say whose it is).
    void AskCallback() { m_callbackRequests.fetch_add(1); }
    uint32_t CallbackRequests() const { return m_callbackRequests.load(); }

private:
    const DWORD m_mainThread;
    std::atomic<DWORD> m_audioThread{0};
    std::atomic<int32_t> m_instances{0};
    std::atomic<bool> m_hadInstance{false};
    std::atomic<int32_t> m_callsAfterLast{0};
    std::atomic<IEditorFrame*> m_editorFrame{nullptr};
    std::atomic<bool> m_editorClosed{false};
    std::atomic<bool> m_editorDestroyed{false};
    std::atomic<uint32_t> m_callbackRequests{0};
    std::atomic<uint64_t> m_resizeAsked{0};
    std::atomic<int32_t> m_wrongThreadCalls{0};
    std::atomic<const char*> m_wrongFunction{nullptr};
    std::atomic<const char*> m_wrongRule{nullptr};
};
