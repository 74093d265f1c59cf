#pragma once
// The two ways into a VST 2 plug-in's code. Each puts the crash filter back in
// place right before the call: a plug-in may have put a filter of its own in
// place during an earlier call (one that swallows faults or ends the process
// quietly), and a fault in this call must still leave a dump and exit code 9.
#include "crash/crash_dump.h"
#include "probe/vst2/vst_interface.h"

inline AEffect* CallEntryPoint(VstPluginMainProc entry, audioMasterCallback host) {
    InstallCrashDumpFilter();
    return entry(host);
}

inline VstIntPtr CallDispatcher(AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, void* ptr,
                                float opt) {
    InstallCrashDumpFilter();
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}
