#pragma once
// Finds the plug-in modules under the folders a user names.
#include <string>
#include <vector>

#include <cstdint>

#include "host/discovery/module_format.h"
#include "host/discovery/pe_machine.h"

namespace heliodrum {

// A module file as found on disk.
struct SModuleStamp {
    uint64_t size = 0;
    std::string modified;
};

struct SModuleFile {
    std::wstring path;    // full path: the module as the list names it (a VST3 bundle's folder)
    std::wstring binary;  // the file a server loads: the path itself, or the binary inside a bundle
    EModuleFormat format = EModuleFormat::kVst2;
    SModuleStamp stamp;   // of the binary
    EModuleKind kind = EModuleKind::kUnreadable;
    std::string reason;  // why it is no module for either server

    const std::wstring& LoadPath() const { return binary.empty() ? path : binary; }
};

// Every plug-in module under the given folders (a named module is taken as it
// is), in path order, each once: VST 2 modules (.dll), CLAP modules (.clap)
// and VST3 modules (.vst3: a bundle folder gives one module per architecture
// it carries in Contents/x86-win and Contents/x86_64-win, and none at all is
// an unsupported module; a .vst3 file is an older single-file module). The
// binary's own PE header decides its architecture, whatever folder it is in.
// Linked folders are not followed, so a link back up the tree cannot make the
// walk endless. Folders that cannot be listed are named in `problems`.
std::vector<SModuleFile> DiscoverModules(const std::vector<std::wstring>& roots, std::vector<std::string>& problems);

// The architecture folders of a VST3 bundle's Contents folder.
std::vector<std::wstring> Vst3BundleBinaries(const std::wstring& bundle);

// The full form of a path, without a trailing separator.
std::wstring FullPath(const std::wstring& path);

// The time as the list keeps it: 2026-12-11T02:48:28.1234567Z.
std::string FileTimeText(unsigned long long fileTime);

}  // namespace heliodrum
