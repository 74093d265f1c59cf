#pragma once
// Reads one VST3 answer: exact about every report line, in the syntax
// toolkit/pipe_protocol.h gives for VST3 (labels, alignment blanks, item
// pieces, upper-case class ids, the escapes the server writes, enumeration
// names or the decimal numbers of unknown values), and as tolerant as
// SplitAnswerLines of progress lines between report lines. The report's shape
// tells the two requests apart: only a class request's report holds the
// controller and the buses.
#include <string>
#include <vector>

#include "host/answers/format_answer.h"

namespace heliodrum {

// A line that cannot be read makes the answer unreadable with the reason,
// never a crash. The report kept for the list:
// - module request: {"format", "platform", "error", "factory": {"vendor",
//   "url", "email", "flags"}, "classes": [{"id", "category", "name",
//   "vendor", "version", "sdkVersion", "subCategories": [...], "classFlags",
//   "cardinality"}, ...]}; subPlugins names the audio module classes in the
//   report's order;
// - class request: the same common members, the class's members at the top
//   level (empty when the report lists none, which only a failed request
//   may), "controller", "numInputs" and "numOutputs" (the channels of all
//   audio input and output buses but control-voltage ones), "cvInputs" and
//   "cvOutputs" (the channels of the control-voltage buses), "wantsMidi" and "sendsMidi" (an event
//   input bus, an event output bus) and "buses": [{"mediaType", "direction",
//   "channelCount", "name", "busType", "flags"}, ...]; no subPlugins.
// subCategories are the class's '|'-separated texts, empty ones left out.
// Every report ends with the browse block (browse_answer.h), kept apart in
// `browse`: a report without it cannot be read.
SFormatAnswer ParseVst3Answer(const std::vector<std::string>& lines);

}  // namespace heliodrum
