#pragma once
// The host as a VST3 component sees it through the context handed to
// initialize (and to a factory's setHostContext): an IHostApplication named
// "Heliodrum Plugin Scan Server" that creates nothing, and an
// IPlugInterfaceSupport that admits to the interfaces a real host would use.
//
// Plug-ins may keep the context and call it from threads of their own at any
// time, after terminate and after their module was told goodbye included. So
// it is one static object per interface, without state: its reference counting
// does nothing, it is never destroyed, and any thread may call it.
#include "probe/vst3/vst3_interface.h"

// Borrowed for the life of the process.
vst3::FUnknown* Vst3HostContext();

// What getName writes.
constexpr char16_t kVst3HostName[] = u"Heliodrum Plugin Scan Server";
