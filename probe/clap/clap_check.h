#pragma once
// One plug-in of a CLAP module (its entry initialised) as the check course
// drives it (probe/check/checked_plugin.h): each instance is created by the
// plug-in factory with our host and initialised; activate and
// start_processing, process with audio buffers, note events and a transport,
// the state, latency, tail, params and gui extensions (the editor embedded in
// a win32 window), each function looked at before it is called.
#include "probe/check/checked_plugin.h"
#include "probe/clap/clap_interface.h"
#include "toolkit/shared_text.h"

// Null with `error` set when the factory has no plug-in of that id.
ICheckedPlugin* OpenClapCheck(const clap_plugin_entry* entry, const CWideString& pluginId, CWideString& error);
