#pragma once
// One audio module class of a VST3 module (its InitDll already called) as the
// check course drives it (probe/check/checked_plugin.h): each instance is a
// component made by the factory and initialised with our host context, its
// controller made, initialised, connected both ways and given the component's
// state; buses active with their default arrangements, setupProcessing,
// setActive and setProcessing; process with a ProcessContext, an event list
// for notes and empty parameter changes; the controller's "editor" view
// attached to an HWND, with our IPlugFrame (vst3_plug_frame.h).
#include <windows.h>

#include "probe/check/checked_plugin.h"
#include "probe/vst3/vst3_interface.h"
#include "toolkit/shared_text.h"

// Null with `error` set when the module gives no factory or the factory has
// no audio module class of that id.
ICheckedPlugin* OpenVst3Check(HMODULE module, const vst3::TUID& classId, CWideString& error);
