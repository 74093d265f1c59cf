#pragma once
// Examines one loaded plug-in module and fills its record: calls the entry
// point with HostCallback, checks the AEffect, asks for identity, category,
// channels, MIDI and 64-bit abilities and version, lists a shell's sub-plug-ins
// and closes the plug-in. Neither loads nor frees the module.
#include <windows.h>

#include "probe/browse/browse_record.h"
#include "probe/vst2/plugin_info.h"

// True when the plug-in was examined and closed (a fault inside effClose
// included); false when the module was refused, the reason in info.error.
// With `programs`, the names of a plug-in's programs (not a shell's) are read
// into it before the plug-in is closed.
bool ProbePlugin(HMODULE module, CPluginInfo& info, CBrowseRecord* programs = nullptr);
