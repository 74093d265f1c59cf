#pragma once
// Examines a loaded CLAP module and fills its record: finds and checks the
// entry, initialises it, lists the plug-in factory's descriptors, and makes
// one plug-in to read its ports. Neither loads nor frees the module; whoever
// frees an initialised module calls DeinitClapEntry first.
//
// Plug-in code runs unguarded: a fault in it ends the process through the
// crash filter, which CallPluginCode (probe/plugin_call.h) puts back before and
// after every call into the module.
#include <windows.h>

#include <cstdint>

#include "probe/clap/clap_interface.h"
#include "probe/clap/clap_record.h"
#include "toolkit/shared_text.h"

// The decimal digits of an unsigned 32-bit number (ids, flags, counts): the
// server's formatter writes its integers as signed 32-bit ones.
CNarrowString FormatUnsigned(uint32_t value);

// "<major>.<minor>.<revision>".
CWideString FormatClapVersion(const clap_version& version);

// The module's clap_entry export, unchecked; null when there is none.
const clap_plugin_entry* ClapEntryOf(HMODULE module);

// Finds clap_entry, records its version and refuses an entry it cannot use (a
// version before 1.0, a missing init or get_factory): null then, the reason in
// record.error.
const clap_plugin_entry* FindClapEntry(HMODULE module, CClapRecord& record);

// Calls the entry's init with the module's path; false (the reason in
// record.error) when it answers false, after which the module gets no call
// at all, not even deinit.
bool InitClapEntry(const clap_plugin_entry* entry, const CWideString& modulePath, CClapRecord& record);

// The module's last call: only after an init that answered true.
void DeinitClapEntry(const clap_plugin_entry* entry);

// Lists every descriptor of the plug-in factory in record.plugins. False when
// the module offers no plug-in factory.
bool ListClapPlugins(const clap_plugin_entry* entry, CClapRecord& record);

// Finds the plug-in `pluginId` among the factory's descriptors (the one kept
// in record.plugins), creates it with our host, initialises it, reads its
// audio and note ports and destroys it. False, the reason in record.error,
// when there is no factory, the factory does not list the id or does not
// create the plug-in, or its init answers false.
bool ProbeClapPlugin(const clap_plugin_entry* entry, const CWideString& pluginId, CClapRecord& record);
