#pragma once
// What an answer's progress lines tell of how a module behaved beyond its
// report: windows and threads it left when it was closed (for threads the
// server kept the module loaded and is spent), and a VST 2 shell that never
// ended its list of sub-plug-ins. Plain functions over the lines, in words
// for the list.
#include <cstddef>
#include <string>
#include <vector>

namespace heliodrum {

// What the module left when the server was done with it, each in words,
// from an answer's warning lines (without their tags): the windows it left
// open on the server's thread (destroyed before the module was freed), and
// the threads it left running ("left a thread running after it was closed
// (started at plug.dll+0x1A2B)"), for which the module stays loaded.
std::vector<std::string> LeftBehindInWords(const std::vector<std::string>& warn);
// Before what a plug-in's check left, beside what its scan left.
constexpr char kLeftWhenChecked[] = "when checked, ";

// Whether an answer's progress lines (without their tags) say that the
// server kept a module loaded under threads that still run: this request's
// module, or an earlier one held for its sub-plug-ins that this request would
// have freed. No other module is to be scanned beside those threads.
bool LeavesServerSpent(const std::vector<std::string>& warn, const std::vector<std::string>& info);

// From a VST 2 module answer's progress lines (without their tags): the words
// of a shell the server stopped asking because it never ended its list, with
// `distinct` sub-plug-ins among its answers; empty for a shell that ended it.
std::string EndlessShellInWords(const std::vector<std::string>& info, size_t distinct);

// The same for a module request cut off by its timeout while the shell was
// still naming sub-plug-ins (raw answer lines, tags included); empty when the
// lines show no shell being listed at the cut.
std::string UnendedShellInWords(const std::vector<std::string>& lines, double timeoutSeconds);

// 65536 as "65,536": counts people read.
std::string GroupedCount(size_t count);

}  // namespace heliodrum
