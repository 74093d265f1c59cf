#include "host/scanner/scan_locations.h"

#include "host/files_and_texts/visible_text.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

std::vector<SPluginLocation> ScanLocations(const SScanOptions& options, const SLocationSources& sources) {
    std::vector<SPluginLocation> locations;
    if (options.folders.empty()) {
        locations = StandardLocations(sources);
    } else {
        for (const std::wstring& folder : options.folders) {
            SPluginLocation location;
            location.folder = FullPath(folder);
            location.origin = "command line";
            locations.push_back(location);
        }
    }
    CheckLocations(locations);
    return locations;
}

std::string ListLocationsText(const SScanOptions& options) {
    std::string text;
    if (!options.winePrefix.empty()) text += "Wine prefix: " + ToUtf8(options.winePrefix) + "\n";
    return text + LocationsText(ScanLocations(options, ReadLocationSources()), WinePathMapFromEnvironment());
}

std::string UseStandardLocations(SScanOptions& options) {
    if (!options.standardLocations || !options.folders.empty()) return std::string();
    const std::vector<SPluginLocation> locations = ScanLocations(options, ReadLocationSources());
    options.folders = FoldersToScan(locations);
    const SWinePathMap map = WinePathMapFromEnvironment();
    std::string text = "Standard plug-in locations";
    if (!options.winePrefix.empty()) text += " of the Wine prefix " + ToUtf8(options.winePrefix);
    text += ": " + std::to_string(options.folders.size()) + " of " + std::to_string(locations.size()) +
            " exist (--list-locations names them all)\n";
    for (const std::wstring& folder : options.folders) text += "  " + VisibleControls(LinuxPathForDisplay(ToUtf8(folder), map)) + "\n";
    return text;
}

}  // namespace heliodrum
