#pragma once
// A VST 2 plug-in (or a shell's sub-plug-in) as the check course drives it
// (probe/check/checked_plugin.h): each instance comes from the module's entry
// point with our host callback, answering `shellId` to audioMasterCurrentId;
// it is opened, given its sample rate and block size and resumed, fed
// processReplacing (and effProcessEvents for a plug-in that takes MIDI), and
// closed. While instances run, the host callback answers the check's sample
// rate, block size and time information.
#include <windows.h>

#include <cstdint>

#include "probe/check/checked_plugin.h"
#include "toolkit/shared_text.h"

// Null with `error` set when the module has no entry point.
ICheckedPlugin* OpenVst2Check(HMODULE module, int32_t shellId, CWideString& error);
