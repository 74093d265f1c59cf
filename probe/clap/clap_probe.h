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

// The module's plug-in factory, its three functions there; null when the
// module has none or one without them, the reason in `error`.
const clap_plugin_factory* GetClapPluginFactory(const clap_plugin_entry* entry, CWideString& error);

// The factory's descriptor of plug-in `pluginId`; null when it lists none.
const clap_plugin_descriptor* FindClapDescriptor(const clap_plugin_factory* factory, const CWideString& pluginId,
                                                 CWideString& error);

// Creates plug-in `pluginId` with `host` and calls its init: the instance,
// ready for get_extension. Null, the reason in `error`, when the factory made
// none, it lacks init or destroy, or its init answered false or left it
// without get_extension (it is destroyed then).
const clap_plugin* CreateClapPlugin(const clap_plugin_factory* factory, const clap_host* host,
                                    const CWideString& pluginId, CWideString& error);

// The audio ports (inputs first, then outputs) or note ports of an
// initialised plug-in, appended to `list`; none when it lacks the extension.
// False, what is missing in `problem`, when the extension lacks a function
// or a port could not be read: `list` then holds fewer ports than the plug-in
// has.
bool ReadClapAudioPorts(const clap_plugin* plugin, CClapAudioPortList& list, CWideString& problem);
bool ReadClapNotePorts(const clap_plugin* plugin, CClapNotePortList& list, CWideString& problem);

// Lists every descriptor of the plug-in factory in record.plugins. False when
// the module offers no plug-in factory.
bool ListClapPlugins(const clap_plugin_entry* entry, CClapRecord& record);

// Finds the plug-in `pluginId` among the factory's descriptors (the one kept
// in record.plugins), creates it with our host, initialises it, reads its
// audio and note ports and destroys it. False, the reason in record.error,
// when there is no factory, the factory does not list the id or does not
// create the plug-in, or its init answers false.
bool ProbeClapPlugin(const clap_plugin_entry* entry, const CWideString& pluginId, CClapRecord& record);
