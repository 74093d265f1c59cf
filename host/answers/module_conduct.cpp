#include "host/answers/module_conduct.h"

#include <cstdio>
#include <cstdlib>

#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

bool StartsWith(const std::string& text, const char* start) {
    return text.compare(0, std::char_traits<char>::length(start), start) == 0;
}

std::string Tagged(const char* tag, const char* text) {
    return std::string(tag) + pipe_protocol::kTagSeparator + text;
}

// The first of `lines` that is `prefix` and a count above 0: the count, with
// `rest` at what follows it. 0 when there is none.
unsigned long CountAfter(const std::vector<std::string>& lines, const char* prefix, const char** rest = nullptr) {
    for (const std::string& line : lines) {
        if (!StartsWith(line, prefix)) continue;
        const char* digits = line.c_str() + std::char_traits<char>::length(prefix);
        char* end = nullptr;
        const unsigned long count = std::strtoul(digits, &end, 10);
        if (end == digits || count == 0) continue;
        if (rest) *rest = end;
        return count;
    }
    return 0;
}

}  // namespace

std::string GroupedCount(size_t count) {
    std::string digits = std::to_string(count);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::vector<std::string> LeftBehindInWords(const std::vector<std::string>& warn) {
    std::vector<std::string> left;
    if (const unsigned long windows = CountAfter(warn, pipe_protocol::kWindowsLeft))
        left.push_back("left " + (windows == 1 ? std::string("a window") : GroupedCount(windows) + " windows") +
                       " open after it was closed (destroyed before its module was freed)");
    const char* rest = nullptr;
    if (const unsigned long threads = CountAfter(warn, pipe_protocol::kThreadsLeft, &rest)) {
        const char* places = StartsWith(rest, pipe_protocol::kThreadsStartedAt)
                                 ? rest + std::char_traits<char>::length(pipe_protocol::kThreadsStartedAt)
                                 : "";
        left.push_back("left " + (threads == 1 ? std::string("a thread") : GroupedCount(threads) + " threads") +
                       " running after it was closed" +
                       (*places ? " (started at " + std::string(places) + ")" : std::string()));
    }
    return left;
}

bool LeavesServerSpent(const std::vector<std::string>& warn, const std::vector<std::string>& info) {
    if (CountAfter(warn, pipe_protocol::kThreadsLeft)) return true;
    for (const std::string& line : info)
        if (StartsWith(line, pipe_protocol::kCachedThreadsLeft)) return true;
    return false;
}

std::string EndlessShellInWords(const std::vector<std::string>& info, size_t distinct) {
    const unsigned long answers = CountAfter(info, pipe_protocol::kShellStopped);
    if (answers == 0) return std::string();
    const std::string named = distinct == answers ? "named " + GroupedCount(answers) + " sub-plug-ins"
                                                  : "gave " + GroupedCount(answers) + " answers (" +
                                                        GroupedCount(distinct) + " different sub-plug-ins)";
    return "its shell " + named + " without ending its list: it was stopped there";
}

std::string UnendedShellInWords(const std::vector<std::string>& lines, double timeoutSeconds) {
    const std::string found = Tagged(pipe_protocol::kTagInfo, pipe_protocol::kFoundShell);
    const std::string finished = Tagged(pipe_protocol::kTagInfo, pipe_protocol::kFinished);
    size_t named = 0;
    for (const std::string& line : lines) {
        // a shell that ended its list and then hung elsewhere is another matter
        if (line == finished) return std::string();
        if (StartsWith(line, found.c_str())) ++named;
    }
    // the line last seen tells whether it was still naming them at the cut
    size_t last = lines.size();
    while (last > 0 && !StartsWith(lines[last - 1], pipe_protocol::kTagInfo) &&
           !StartsWith(lines[last - 1], pipe_protocol::kTagWarning))
        --last;  // a name's line feed continues a line
    if (named == 0 || last == 0 || !StartsWith(lines[last - 1], found.c_str())) return std::string();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", timeoutSeconds);
    return "its shell named " + GroupedCount(named) + " sub-plug-ins in " + seconds +
           " s without ending its list: it was stopped there";
}

}  // namespace heliodrum
