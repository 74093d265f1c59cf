#pragma once
// Windows paths as a person on Linux finds the same files: under Wine a drive
// is a Linux folder (C: the prefix's drive_c, Z: the root), so the scanner
// can name each module by the path a Linux user types.
#include <string>
#include <vector>

namespace heliodrum {

struct SWinePathMap {
    struct SDrive {
        char letter = 'c';   // lower case
        std::string folder;  // absolute Linux folder, no trailing '/' unless it is "/"
    };
    std::vector<SDrive> drives;
};

// The variable the `scan` script hands the drives over in, one
// "<letter>:=<Linux folder>" per drive, separated by ';':
//   HELIODRUM_LINUX_DRIVES="c:=/home/u/.wine/drive_c;z:=/"
// The script reads them from the prefix's dosdevices links; a folder whose
// name holds ';' cannot be written this way and is left out there.
extern const wchar_t kLinuxDrivesVariable[];

// Parts that are not "<letter>:=/<folder>" are passed over; the first part
// naming a letter decides it.
SWinePathMap WinePathMapFromText(const std::string& text);

// The map from kLinuxDrivesVariable; empty when the variable is not set (the
// scanner is not run by the `scan` script, or on Windows itself).
SWinePathMap WinePathMapFromEnvironment();

// `C:\Program Files\VST3\x.vst3` becomes `<drive_c>/Program Files/VST3/x.vst3`;
// a path on a drive the map does not know, a relative or drive-relative path
// ("C:x") and a network path stay as they are. A path's case is the one
// Windows was given: Wine matches names without case, Linux does not, so a
// path typed in another case than the folder's shows that case.
std::string LinuxPathForDisplay(const std::string& windowsPath, const SWinePathMap& map);
// The same with the map from the environment: a path as the person who ran
// the scan knows it.
std::string PathForDisplay(const std::string& windowsPath);

}  // namespace heliodrum
