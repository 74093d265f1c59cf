/*
 * Checks and sorts the lines of one server answer. AnswerBelongsTo decides whether the lines are
 * exactly one answer to a request, AnswerIsComplete whether the report's closing line has arrived,
 * and SplitAnswerLines sorts them into progress lists and report lines. All three compare lines
 * against strings built from pipe_protocol, some of them once here at start-up.
 */
#include "host/answers/answer_lines.h"

#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

using namespace pipe_protocol;

// a result line starts with the result tag and its separator
const std::string kReportTag = std::string(kTagResult) + kTagSeparator;
// Whole lines are compared against these, so a line with anything after the open or close text
// does not count as a report's start or end.
const std::string kReportEnd = kReportTag + kReportClose;

const std::string kReportStart = kReportTag + kReportOpen;

// Only the four known tags count. The tag is the text before the first separator, and a line with
// no separator is untagged.
bool IsTagged(const std::string& line) {
    const size_t colon = line.find(kTagSeparator);
    if (colon == std::string::npos) return false;
    const std::string tag = line.substr(0, colon);
    return tag == kTagInfo || tag == kTagWarning || tag == kTagError || tag == kTagResult;
}

}  // namespace

bool AnswerBelongsTo(const std::vector<std::string>& lines, const std::string& request, std::string& problem) {
    const std::string first = std::string(kTagInfo) + kTagSeparator + kScanningPlugin + request + "'";
    if (lines.empty() || lines.front() != first) {
        problem = "the answer does not begin with its request";
        return false;
    }
    // Every line is looked at rather than stopping at the first report, so a second report written
    // into the pipe is caught: two reports give "the answer holds 2 report starts and 2 report
    // ends".
    size_t starts = 0, ends = 0;
    for (const std::string& line : lines) {
        if (line == kPromptLine) {
            problem = "a prompt came before the report was complete";
            return false;
        }
        if (!IsTagged(line)) {
            problem = "a line without a tag";
            return false;
        }
        starts += line == kReportStart;
        ends += line == kReportEnd;
    }
    if (starts != 1 || ends != 1) {
        problem = "the answer holds " + std::to_string(starts) + " report starts and " + std::to_string(ends) +
                  " report ends";
        return false;
    }
    return true;
}

bool AnswerIsComplete(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line == kReportEnd) return true;
    return false;
}

SAnswerLines SplitAnswerLines(const std::vector<std::string>& lines) {
    SAnswerLines answer;
    // the progress line an untagged line continues (by list and index: the
    // lists grow, so no pointer into them stays valid)
    std::vector<std::string>* previousList = nullptr;
    for (const std::string& line : lines) {
        // Result lines are taken before the tag split and never set previousList. An untagged line
        // after a result line is therefore appended to the last progress line, not to the report.
        if (line.compare(0, kReportTag.size(), kReportTag) == 0) {
            answer.report.push_back(line.substr(kReportTag.size()));
            continue;
        }
        const size_t colon = line.find(kTagSeparator);
        const std::string tag = colon == std::string::npos ? std::string() : line.substr(0, colon);
        std::vector<std::string>* kind = tag == kTagInfo ? &answer.info
                                         : tag == kTagWarning ? &answer.warn
                                         : tag == kTagError ? &answer.errors
                                                            : nullptr;
        // A tagged line opens a new entry. An untagged one is joined to the last entry with a line
        // feed, or becomes an info entry of its own when no tagged line came before. back() always
        // has an element here, because previousList is only set right after a push.
        if (kind) {
            kind->push_back(line.substr(colon + 1));
            previousList = kind;
        } else if (previousList) {
            previousList->back() += "\n" + line;
        } else {
            answer.info.push_back(line);
            previousList = &answer.info;
        }
    }
    return answer;
}

}  // namespace heliodrum
