#include "host/answers/module_conduct.h"

#include <cstdio>
#include <cstdlib>

#include "host/files_and_texts/utf8_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

// The server's progress line just before it has the loader load a module:
// the one line of its that the host reads by text without a constant of the
// pipe protocol's, so it is spelt here once.
const char kLoadingLibrary[] = "Loading library...";

// A text of the plug-in's that a warning line quotes (a window's title, a
// fault's description), as the list keeps it.
constexpr size_t kLongestQuote = 200;
// The windows that would not close named one by one; the rest are counted.
constexpr size_t kMostStubbornWindowsNamed = 4;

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

// The rest of the first of `lines` that begins with `prefix`; false when none does.
bool RestAfter(const std::vector<std::string>& lines, const char* prefix, std::string& rest) {
    for (const std::string& line : lines) {
        if (!StartsWith(line, prefix)) continue;
        rest = line.substr(std::char_traits<char>::length(prefix));
        return true;
    }
    return false;
}

// "a window" or "3 windows".
std::string Counted(unsigned long count, const char* one, const char* many) {
    return count == 1 ? std::string(one) : GroupedCount(count) + " " + many;
}

// ASCII letters folded: program file names compare as Windows compares them.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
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
        left.push_back("left " + Counted(windows, "a window", "windows") +
                       " open after it was closed (destroyed before its module was freed)");
    if (const unsigned long windows = CountAfter(warn, pipe_protocol::kThreadWindowsClosed))
        left.push_back("left " + Counted(windows, "a window", "windows") + " open on " +
                       (windows == 1 ? "a thread" : "threads") + " of its own, closed before it was freed");
    size_t stubborn = 0;
    for (const std::string& line : warn) {
        if (!StartsWith(line, pipe_protocol::kWindowWouldNotClose)) continue;
        if (++stubborn > kMostStubbornWindowsNamed) continue;
        std::string title = line.substr(std::char_traits<char>::length(pipe_protocol::kWindowWouldNotClose));
        if (!title.empty() && title.back() == '\'') title.pop_back();
        left.push_back("a window its own thread made would not close: '" + Utf8Prefix(title, kLongestQuote) + "'");
    }
    if (stubborn > kMostStubbornWindowsNamed)
        left.push_back("and " + Counted(static_cast<unsigned long>(stubborn - kMostStubbornWindowsNamed),
                                        "another window", "more windows") +
                       " its own threads made would not close");
    const char* rest = nullptr;
    if (const unsigned long threads = CountAfter(warn, pipe_protocol::kThreadsLeft, &rest)) {
        const char* places = StartsWith(rest, pipe_protocol::kThreadsStartedAt)
                                 ? rest + std::char_traits<char>::length(pipe_protocol::kThreadsStartedAt)
                                 : "";
        left.push_back("left " + (threads == 1 ? std::string("a thread") : GroupedCount(threads) + " threads") +
                       " running after it was closed" +
                       (*places ? " (started at " + std::string(places) + ")" : std::string()));
    }
    std::string fault;
    if (RestAfter(warn, pipe_protocol::kFarewellFault, fault) && !fault.empty())
        left.push_back("its farewell code (DllMain) faulted as it was freed: " + Utf8Prefix(fault, kLongestQuote));
    return left;
}

SProgramsStarted ProgramsStarted(const std::vector<std::string>& warn) {
    SProgramsStarted started;
    for (const std::string& line : warn) {
        if (!StartsWith(line, pipe_protocol::kProgramStarted)) continue;
        const std::string name =
            Utf8Prefix(line.substr(std::char_traits<char>::length(pipe_protocol::kProgramStarted)), kLongestProgramName);
        if (name.empty()) continue;
        ++started.count;
        if (started.names.size() >= kMostProgramNames) continue;
        bool known = false;
        for (const std::string& seen : started.names) known = known || SameName(seen, name);
        if (!known) started.names.push_back(name);
    }
    return started;
}

std::string ProgramsInWords(const std::vector<std::string>& names, size_t count) {
    if (count == 0 || names.empty()) return std::string();
    if (count == 1) return "started " + names.front();
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
    // a full list may have left names out; a shorter one names them all
    return "started " + GroupedCount(count) + " programs" +
           (names.size() >= kMostProgramNames ? ", among them " : ": ") + listed;
}

std::string StartupHangInWords(const std::vector<std::string>& lines) {
    // the last tagged line: a text holding a line feed continues untagged
    for (size_t at = lines.size(); at > 0; --at) {
        const std::string& line = lines[at - 1];
        const bool tagged = StartsWith(line, Tagged(pipe_protocol::kTagInfo, "").c_str()) ||
                            StartsWith(line, Tagged(pipe_protocol::kTagWarning, "").c_str()) ||
                            StartsWith(line, Tagged(pipe_protocol::kTagError, "").c_str());
        if (!tagged) continue;
        if (line != Tagged(pipe_protocol::kTagInfo, kLoadingLibrary)) return std::string();
        return "the module hung in its start-up code (DllMain) as it was loaded";
    }
    return std::string();
}

std::string StartupFaultInWords(const std::vector<std::string>& warn) {
    std::string fault;
    if (!RestAfter(warn, pipe_protocol::kStartupFault, fault) || fault.empty()) return std::string();
    return "its start-up code (DllMain) faulted: " + Utf8Prefix(fault, kLongestQuote);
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
