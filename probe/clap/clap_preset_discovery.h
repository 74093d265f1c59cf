#pragma once
// The presets a CLAP module's preset-discovery factory reports, found as a
// host's browser finds them: every provider is made with an indexer of ours
// and initialised, declares its file types and locations, and is asked for the
// metadata of each preset file the crawl of its locations finds (and once for
// the presets inside the plug-in). A location that does not exist, a file the
// provider cannot read or a provider that will not start is a problem in
// words; a crawl that takes too long stops with one.
#include "probe/browse/browse_record.h"
#include "probe/clap/clap_interface.h"

void DiscoverClapPresets(const clap_plugin_entry* entry, CBrowseRecord& record);
