#pragma once
// Sorts the lines of one server answer (the prompt excluded) into progress
// lines by tag and the report's lines, for the answer parsers of every format.
#include <string>
#include <vector>

namespace heliodrum {

struct SAnswerLines {
    std::vector<std::string> info;    // progress lines, without their tags
    std::vector<std::string> warn;
    std::vector<std::string> errors;  // the error line of a failed request
    std::vector<std::string> report;  // result lines, without their tag
};

// Progress lines may come before and between report lines (a plug-in's own
// threads also call the host); a line without a tag continues the line
// before it, which is how a message holding a line feed arrives.
SAnswerLines SplitAnswerLines(const std::vector<std::string>& lines);

// True once the lines hold a report's closing line: a prompt seen before
// that is text a plug-in wrote, not the server's prompt.
bool AnswerIsComplete(const std::vector<std::string>& lines);

}  // namespace heliodrum
