#pragma once
// What a host's browser shows of a VST3 module beside its classes: the ARA
// factories of its ARA main factory classes and the compatibility list that
// names the older plug-ins its classes replace (a module request); a class's
// program lists and its .vstpreset files (a class request).
#include <windows.h>

#include "probe/browse/browse_record.h"
#include "probe/vst3/vst3_factory.h"

// The largest moduleinfo.json read; a larger file is a problem, not a text.
constexpr DWORD kLargestModuleInfoBytes = 1u << 20;

// ARA factories and the compatibility text of the module whose binary lies at
// `modulePath`, its classes listed in `classes`.
void ReadVst3ModuleBrowse(const SVst3Factory& factory, const CVst3ClassList& classes, const CWideString& modulePath,
                          CBrowseRecord& record);

// The program lists of an audio class's edit controller, made and initialised
// for this and terminated after, then the class's preset files.
void ReadVst3ClassBrowse(const SVst3Factory& factory, vst3::IComponent* component, const CVst3Class& found,
                         CBrowseRecord& record);
