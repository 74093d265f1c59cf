#pragma once
// The host every CLAP plug-in of this process is created with. A plug-in keeps
// the pointer for as long as it lives and may call it from threads of its own,
// even after the scan that created it ended, so the host and its extensions are
// constants of the process: nothing in them is ever freed or changed.
//
// A scan only creates, initialises, questions and destroys a plug-in, so every
// request the plug-in makes (restart, process, callback, rescans, flushes) is
// accepted and has nothing to act on. The extensions offered are the ones
// plug-ins in the field take for granted in their init: thread-check, log,
// params, latency, state, audio-ports and note-ports.
#include "probe/clap/clap_interface.h"

// The host; the calling thread becomes its main thread, the one that scans.
// No thread of this process is ever an audio thread.
const clap_host* ClapHostForThisThread();

