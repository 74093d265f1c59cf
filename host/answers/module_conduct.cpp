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

}  // namespace

std::string GroupedCount(size_t count) {
    std::string digits = std::to_string(count);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string ThreadsLeftInWords(const std::vector<std::string>& warn) {
    for (const std::string& line : warn) {
        if (!StartsWith(line, pipe_protocol::kThreadsLeft)) continue;
        const char* rest = line.c_str() + std::char_traits<char>::length(pipe_protocol::kThreadsLeft);
        char* end = nullptr;
        const unsigned long count = std::strtoul(rest, &end, 10);
        if (end == rest || count == 0) continue;
        std::string places = end;
        if (StartsWith(places, pipe_protocol::kThreadsStartedAt))
            places.erase(0, std::char_traits<char>::length(pipe_protocol::kThreadsStartedAt));
        else
            places.clear();
        const std::string threads = count == 1 ? "a thread" : GroupedCount(count) + " threads";
        return "left " + threads + " running after it was closed" +
               (places.empty() ? std::string() : " (started at " + places + ")");
    }
    return std::string();
}

bool KeepsEarlierModuleForItsThreads(const std::vector<std::string>& info) {
    for (const std::string& line : info)
        if (StartsWith(line, pipe_protocol::kCachedThreadsLeft)) return true;
    return false;
}

std::vector<std::string> LeftBehindInWords(const std::vector<std::string>& warn) {
    std::vector<std::string> left;
    for (const std::string& line : warn) {
        if (!StartsWith(line, pipe_protocol::kWindowsLeft)) continue;
        const unsigned long count =
            std::strtoul(line.c_str() + std::char_traits<char>::length(pipe_protocol::kWindowsLeft), nullptr, 10);
        if (count == 0) continue;
        left.push_back("left " + (count == 1 ? std::string("a window") : GroupedCount(count) + " windows") +
                       " open after it was closed (destroyed before its module was freed)");
        break;
    }
    const std::string threads = ThreadsLeftInWords(warn);
    if (!threads.empty()) left.push_back(threads);
    return left;
}

std::string EndlessShellInWords(const std::vector<std::string>& info, size_t distinct) {
    for (const std::string& line : info) {
        if (!StartsWith(line, pipe_protocol::kShellStopped)) continue;
        const size_t answers = std::strtoul(line.c_str() + std::char_traits<char>::length(pipe_protocol::kShellStopped),
                                            nullptr, 10);
        const std::string named = distinct == answers
                                      ? "named " + GroupedCount(answers) + " sub-plug-ins"
                                      : "gave " + GroupedCount(answers) + " answers (" + GroupedCount(distinct) +
                                            " different sub-plug-ins)";
        return "its shell " + named + " without ending its list: it was stopped there";
    }
    return std::string();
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
