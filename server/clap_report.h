#pragma once
// Sends a CLAP record to the host as JSON-like result lines, in the syntax
// toolkit/pipe_protocol.h gives for CLAP: the common members, the entry's
// version, the plug-ins as a map from id to descriptor, and for a plug-in
// request its audio and note ports.
#include "probe/clap/clap_record.h"

void WriteClapReport(const CClapRecord& record);
