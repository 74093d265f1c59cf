#pragma once
// The places plug-ins are installed to on Windows, where each came from, and
// the identity of a file on disk, so a module reached by two paths (two
// overlapping places, a linked folder, a registry path naming a folder that is
// scanned anyway) is scanned once.
//
// The places, by format:
// - VST 2: the VSTPluginsPath values under HKEY_LOCAL_MACHINE\Software\VST and
//   HKEY_CURRENT_USER\Software\VST, each in the 64-bit and the 32-bit registry
//   view; Program Files\VSTPlugins, Program Files\Steinberg\VSTPlugins,
//   Common Files\VST2, Common Files\Steinberg\VST2, and the same under
//   Program Files (x86);
// - VST3: Common Files\VST3 of both Program Files, and
//   %LOCALAPPDATA%\Programs\Common\VST3;
// - CLAP: Common Files\CLAP of both Program Files,
//   %LOCALAPPDATA%\Programs\Common\CLAP and each folder of CLAP_PATH.
#include <string>
#include <vector>

#include "host/discovery/display_path.h"
#include "host/discovery/module_discovery.h"

namespace heliodrum {

struct SPluginLocation {
    std::wstring folder;
    std::string format;  // "vst2", "vst3" or "clap"; empty for a folder named on the command line
    // Where the place came from, in words ("Program Files", "CLAP_PATH",
    // "registry HKLM\Software\VST VSTPluginsPath (64-bit view)"). A folder that
    // several sources name for one format is one place: their words joined
    // by "; ", in the order of the list above.
    std::string origin;
    // Filled by CheckLocations.
    bool exists = false;
    std::wstring sameAs;  // an earlier place that is this folder on disk under another name
};

enum class ERegistryRoot { kLocalMachine, kCurrentUser };
enum class ERegistryView { k64Bit, k32Bit };

struct SRegistryFolder {
    ERegistryRoot root = ERegistryRoot::kLocalMachine;
    ERegistryView view = ERegistryView::k64Bit;
    std::wstring value;  // VSTPluginsPath, environment references expanded
};

// What the platform says, as read by ReadLocationSources; empty where it says
// nothing.
struct SLocationSources {
    std::vector<SRegistryFolder> registry;  // only the values that are there
    std::wstring programFiles64;  // ProgramW6432: absent on 32-bit Windows
    std::wstring programFiles32;  // ProgramFiles(x86): absent on 32-bit Windows
    std::wstring programFiles;    // ProgramFiles: the one Program Files of 32-bit Windows
    std::wstring commonFiles64;   // CommonProgramW6432
    std::wstring commonFiles32;   // CommonProgramFiles(x86)
    std::wstring commonFiles;     // CommonProgramFiles
    std::wstring localAppData;    // LOCALAPPDATA
    std::wstring clapPath;        // CLAP_PATH as set: folders separated by ';'
};

// Reads the sources from this process's environment (the known folders where
// a variable is missing) and both registry views.
SLocationSources ReadLocationSources();

// Every place the sources name, in the order of the list above, each folder
// once per format. Empty parts of CLAP_PATH and empty values name nothing.
// Folders are written with '\' and without a trailing one.
std::vector<SPluginLocation> StandardLocations(const SLocationSources& sources);

// Marks the places that exist as folders, and each that is an earlier place's
// folder under another name (a link, another case, a short name) as the same.
void CheckLocations(std::vector<SPluginLocation>& locations);

// The folders to walk: the checked places that exist, each folder on disk once.
std::vector<std::wstring> FoldersToScan(const std::vector<SPluginLocation>& locations);

// The places in words for a person, with each folder's Linux path when `map`
// knows its drive: what --list-locations prints.
std::string LocationsText(const std::vector<SPluginLocation>& locations, const SWinePathMap& map);

// What tells one file (or folder) on disk from another, whatever path reaches
// it: its volume's serial number and its file index. Empty when it cannot be
// opened.
std::wstring FileIdentity(const std::wstring& path);

// Leaves out every module whose binary (a bundle without one: its folder) is
// the same file on disk as that of a module before it, so the first path in
// the list's order stays; modules whose identity cannot be read all stay.
// Returns a line for each module left out.
std::vector<std::string> DropRepeatedModules(std::vector<SModuleFile>& modules);

}  // namespace heliodrum
