#pragma once
// The process-wide unhandled-exception filter: writes a minidump of the whole
// process into the host's dump folder, named after the local time, and ends the
// process with exit code 9. Registered at start and again before and after every
// stretch of plug-in code, since a plug-in may install a filter of its own.
//
// The dump is written by a thread of its own, started at start-up: the filter
// runs on the faulting thread, which after a stack overflow has only the few
// pages the system keeps back for handling it, far too little for writing a
// dump. The filter hands the exception over, wakes that thread and waits.
//
// What the exception record does not tell the dump's comment stream does
// (dump_notes.h): that the stack ran out, or that the faulting instruction is a
// fast fail. On Windows the heap's corruption exception, which no filter is
// given, reaches the filter through a vectored handler.
#include <windows.h>

#include "toolkit/pipe_protocol.h"
#include "toolkit/shared_text.h"

constexpr UINT kCrashExitCode = pipe_protocol::kCrashExitCode;
constexpr int kDumpPathUnits = 260;  // the terminating zero included

// Stack the system keeps back on a thread that calls plug-ins for the handling
// of its stack overflow: the exception's dispatch and the filter's hand-over.
constexpr ULONG kStackOverflowReserveBytes = 64 * 1024;

extern CWideString g_dumpFolder;  // empty: no dump is written
extern CWideString g_dumpName;    // "ScanServer-x86" (or -x64)
extern CRITICAL_SECTION g_dumpLock;

LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* exception);

// Where the plug-in is within a longer course (a check's stage and block:
// "process, block 3 (1 frame)"), for the dump's UTF-16 comment stream
// (CommentStreamW), which the host words a crash after. Each thread that
// calls plug-ins keeps a place of its own (the server's thread and a check's
// audio thread run side by side), and a dump names the faulting thread's.
// Copied into a buffer of its own, never the heap, and cut to fit; null or
// empty clears the calling thread's. Called between calls into a plug-in.
void SetCrashPlace(const wchar_t* place);

// The thread that processes a check's blocks (0: none now): a fault there is
// noted in the dump (dump_notes::kAudioThread), so that it is not taken for a
// thread the plug-in started.
void NoteAudioThread(DWORD threadId);

// A note (dump_notes.h) the next dump carries beside its own: copied into a
// buffer of its own, cut to fit; null clears it.
void NoteNextDump(const char* note);

inline void InstallCrashDumpFilter() { SetUnhandledExceptionFilter(&CrashDumpFilter); }

// Loads the dump writer and starts the thread that uses it, and returns once
// that thread is ready to write. Called once at start-up, after g_dumpLock is
// initialised and before any plug-in code runs: a new thread cannot start while
// a plug-in holds the loader lock (a fault inside DllMain). False when the
// thread could not be started; the filter then writes on the faulting thread.
// Also puts the vectored handler for the heap's corruption exception in place
// (not under Wine, which gives that exception to the filter).
// The writer also watches the calling thread, which calls the plug-ins: should
// it end while the process goes on (killed by Wine for a stack overflow it could
// not raise, or by a plug-in's ExitThread), the writer leaves a dump without an
// exception and ends the process with exit code 9.
bool StartCrashDumpWriter();

// Keeps kStackOverflowReserveBytes of the calling thread's stack back for
// handling its stack overflow (SetThreadStackGuarantee, where the system has
// it, and under a 64-bit Wine a guard page where that space begins). For every
// thread that calls plug-in code, early, while its stack is still shallow.
// False when no guarantee was set.
bool ReserveStackForOverflowHandling();

// Formats "<folder>\<name>-YYYY-MM-DD-hh-mm-ss.mdmp" into the buffer. False when
// it does not fit: a dump path is never shortened.
bool FormatDumpPath(wchar_t (&path)[kDumpPathUnits], const wchar_t* folder, const wchar_t* name,
                    const SYSTEMTIME& time);
