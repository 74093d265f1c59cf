#pragma once
// The plug-in format a request's module path names.
#include "toolkit/shared_text.h"

enum class EPluginFormat { kVst2, kVst3, kClap };

// ".vst3" is VST3 and ".clap" CLAP, in any letter case; every other path is a
// VST 2 module, as it always was.
EPluginFormat FormatOfModulePath(const CWideString& path);
