#pragma once
// The two ways into a VST 2 plug-in's code, each through CallPluginCode, which
// puts the crash filter back before and after the call.
#include "probe/plugin_call.h"
#include "probe/vst2/vst_interface.h"

inline AEffect* CallEntryPoint(VstPluginMainProc entry, audioMasterCallback host) {
    return CallPluginCode([&] { return entry(host); });
}

inline VstIntPtr CallDispatcher(AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, void* ptr,
                                float opt) {
    return CallPluginCode([&] { return effect->dispatcher(effect, opcode, index, value, ptr, opt); });
}
