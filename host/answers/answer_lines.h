#pragma once
// Sorts the lines of one server answer (the prompt excluded) into progress
// lines by tag and the report's lines, for the answer parsers of every format.
#include <string>
#include <utility>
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

// Moves an answer's progress lines into `answer` (any of the answer types:
// info, warn, errors, problem) and its result lines into `report`; false,
// with the problem set, when the answer holds no report.
template <typename TAnswer>
bool TakeAnswerLines(const std::vector<std::string>& lines, TAnswer& answer, std::vector<std::string>& report) {
    SAnswerLines sorted = SplitAnswerLines(lines);
    answer.info = std::move(sorted.info);
    answer.warn = std::move(sorted.warn);
    answer.errors = std::move(sorted.errors);
    report = std::move(sorted.report);
    if (report.empty()) answer.problem = "the answer holds no report";
    return !report.empty();
}

// True once the lines hold a report's closing line: a prompt seen before
// that is text a plug-in wrote, not the server's prompt.
bool AnswerIsComplete(const std::vector<std::string>& lines);

// The first line of every answer names the request it answers. A server
// whose answer pipe a plug-in writes into sends more: a line that does not
// start the answer to this request, a second report, a prompt before the
// report is complete, a line without a tag. True when the lines are exactly
// one answer to `request`; otherwise `problem` says what was wrong.
bool AnswerBelongsTo(const std::vector<std::string>& lines, const std::string& request, std::string& problem);

}  // namespace heliodrum
