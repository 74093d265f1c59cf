#pragma once
// The hosts CLAP plug-ins of this process are created with. A plug-in keeps
// the pointer for as long as it lives and may call it from threads of its own,
// even after the scan or check that created it ended, so the hosts and their
// extensions live as long as the process: nothing in them is ever freed.
//
// A scan only creates, initialises, questions and destroys a plug-in, and a
// check runs a course of its own, so every request the plug-in makes
// (restart, process, callback, rescans, flushes) is accepted and has nothing
// to act on; only a check's editor is sized when the plug-in asks. The
// extensions offered are the ones plug-ins in the field take for granted:
// thread-check, log, params, latency, tail, state, audio-ports, note-ports and
// gui; any other id is answered with null.
#include "probe/clap/clap_host_ledger.h"
#include "probe/clap/clap_interface.h"

// The scan's host; the calling thread becomes its main thread, the one that
// scans. No thread is ever its audio thread.
const clap_host* ClapHostForThisThread();

// A host of its own for one check, the same as the scan's but for `ledger`,
// which it keeps up to date with every call (and which the check keeps up to
// date with its instances and its audio calls). The calling thread is its
// main thread. Host and ledger are made for the check and never freed, for
// the reason above: a plug-in's thread may call long after the check ended.
// Null when there was no memory for them.
const clap_host* NewClapCheckHost(CClapHostLedger*& ledger);

