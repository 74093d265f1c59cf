#pragma once
// Examines a loaded VST3 module and fills its record: the module's InitDll and
// ExitDll, the factory with every class it registers, and one component of an
// audio class, initialised with our host context to read its buses and its
// controller's class id. Neither loads nor frees the module: whoever holds it
// pairs InitVst3Module with ExitVst3Module.
//
// Plug-in code runs unguarded: a fault in it ends the process through the
// crash filter, which CallPluginCode (probe/plugin_call.h) puts back before and
// after every call into the module.
// Every object the module hands out is released before these functions return.
#include <windows.h>

#include "probe/vst3/vst3_interface.h"
#include "probe/vst3/vst3_record.h"

// Calls InitDll when the module exports it. False when it answered false: the
// module must not be used then, and is owed no ExitDll (the reason in
// record.error).
bool InitVst3Module(HMODULE module, CVst3Record& record);

// Calls ExitDll when the module exports it: the last call before it is freed,
// owed only after InitDll succeeded (or when there is no InitDll).
void ExitVst3Module(HMODULE module);

// Reads the factory's information and every class it registers into record,
// with what a browser shows of the module (its ARA factories, its
// compatibility list; the binary at `modulePath` tells where its bundle is).
// False when the module gives no factory (no GetPluginFactory, or a null one).
bool ListVst3Classes(HMODULE module, const CWideString& modulePath, CVst3Record& record);

enum class EVst3ClassOutcome {
    kProbed,         // the component was made, read and released
    kClassRefused,   // the factory has no such audio class, or made no component of it
    kModuleRefused,  // the module gives no factory at all
};

// Finds the class among the factory's (kept in record.classes), creates its
// component, initialises it with our host context, reads its controller's
// class id and its buses, terminates and releases it. Refusals leave the
// reason in record.error.
EVst3ClassOutcome ProbeVst3Class(HMODULE module, const vst3::TUID& classId, CVst3Record& record);
