#pragma once
// Sends a VST3 record to the host as JSON-like result lines, in the syntax
// toolkit/pipe_protocol.h gives for VST3: the common members, the factory's
// information, the classes as a map from class id to class, and for a class
// request the controller's class id and the buses.
#include "probe/vst3/vst3_record.h"

void WriteVst3Report(const CVst3Record& record);
