#pragma once
// What --standard-locations, --list-locations and --wine-prefix make of a
// scan: the places it covers, and the folders it walks.
#include <string>
#include <vector>

#include "host/discovery/standard_locations.h"
#include "host/scanner/scan_options.h"

namespace heliodrum {

// The places a scan with these options covers, checked on disk: the folders
// named (origin "command line", no format), or, with none named, the standard
// locations the sources give.
std::vector<SPluginLocation> ScanLocations(const SScanOptions& options, const SLocationSources& sources);

// What --list-locations prints: the places of ScanLocations with this
// platform's sources, each with its Linux path when the `scan` script named
// the drives.
std::string ListLocationsText(const SScanOptions& options);

// With standard locations asked for and no folder named, puts the standard
// locations that exist (each folder on disk once) in `options.folders` and
// returns the lines that tell the person which; returns nothing otherwise.
std::string UseStandardLocations(SScanOptions& options);

}  // namespace heliodrum
