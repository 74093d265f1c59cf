#pragma once
// The programs a VST 2 plug-in brings, as a host's browser lists them: the
// count it claims and the names it gives by index, read without switching
// the plug-in to any of them (a program change at scan time may load
// samples, reset its state, or never come back).
#include "probe/browse/browse_record.h"
#include "probe/vst2/vst_interface.h"

void ReadProgramNames(AEffect* effect, CBrowseRecord& record);
