#pragma once
// The ARA factories a CLAP module exports beside its plug-ins, each with the
// id of the plug-in it belongs to.
#include "probe/browse/browse_record.h"
#include "probe/clap/clap_interface.h"

void ReadClapAraFactories(const clap_plugin_entry* entry, CBrowseRecord& record);
