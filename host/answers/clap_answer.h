#pragma once
// Reads one CLAP answer: exact about every report line, in the syntax
// toolkit/pipe_protocol.h gives for CLAP (labels, alignment blanks, item
// pieces, the escapes the server writes, decimal unsigned numbers), and as
// tolerant as SplitAnswerLines of progress lines between report lines. The
// report's shape tells the two requests apart: only a plug-in request's
// report holds the port lists.
#include <string>
#include <vector>

#include "host/answers/format_answer.h"

namespace heliodrum {

// A line that cannot be read makes the answer unreadable with the reason,
// never a crash. The report kept for the list:
// - module request: {"format", "platform", "error", "clapVersion",
//   "plugins": [{"id", "name", "vendor", "url", "manualUrl", "supportUrl",
//   "version", "description", "features": [...]}, ...]}, and subPlugins
//   names every plug-in in the report's order;
// - plug-in request: the same common members, the plug-in's descriptor members
//   at the top level (empty when the report lists none), "numInputs" and
//   "numOutputs" (the channels of all audio input and output ports),
//   "wantsMidi" and "sendsMidi" (a note input, a note output), "audioPorts"
//   and "notePorts"; no subPlugins.
// Every report ends with the browse block (browse_answer.h), kept apart in
// `browse`: a report without it cannot be read.
SFormatAnswer ParseClapAnswer(const std::vector<std::string>& lines);

}  // namespace heliodrum
