#pragma once
// The browse block of a report (toolkit/pipe_protocol.h): presets, ARA
// factories, the compatibility text and the problems found with them.
#include "probe/browse/browse_record.h"

void WriteBrowseBlock(const CBrowseRecord& record);
