#pragma once
// What format a module path is, in one place for the whole host side: the
// discovery of modules, the list's entries, the reading of answers. The
// server decides by the same extensions (toolkit/pipe_protocol.h).
#include <string>

namespace heliodrum {

enum class EModuleFormat { kVst2, kVst3, kClap };

// "vst2", "vst3" or "clap", as the list names formats.
const char* FormatName(EModuleFormat format);
bool FormatFromName(const std::string& name, EModuleFormat& format);

// The format a server reads a module path as: ".vst3" (a bundle's folder or
// binary, or an older single-file module) VST3, ".clap" CLAP, anything else
// VST 2; the extension in any case.
EModuleFormat FormatOfModulePath(const std::wstring& path);
// The same for a request line, whose module path may be followed by a
// sub-plug-in id.
EModuleFormat FormatOfRequest(const std::string& request);

// The format of a file found on disk; false for a file that is no module
// (VST 2 modules are ".dll" files).
bool FormatOfModuleFile(const std::wstring& name, EModuleFormat& format);

}  // namespace heliodrum
