#pragma once
// What an answer's progress lines tell of how a module behaved beyond its
// report: threads it left running when it was closed (the server kept the
// module loaded and is spent), and a VST 2 shell that never ended its list of
// sub-plug-ins. Plain functions over the lines, in words for the list.
#include <cstddef>
#include <string>
#include <vector>

namespace heliodrum {

// "left a thread running after it was closed (started at plug.dll+0x1A2B)"
// from an answer's warning lines (without their tags); empty when the server
// freed the module, or kept it for the next request.
std::string ThreadsLeftInWords(const std::vector<std::string>& warn);

// What the module left when the server was done with it, each in words: the
// threads above, and the windows it left open on the server's thread (which
// the server destroyed before it freed the module).
std::vector<std::string> LeftBehindInWords(const std::vector<std::string>& warn);

// Whether an answer's progress lines (without their tags) say that the
// server kept the module of an earlier request loaded under threads that
// still run: the answer is this request's own, but the server is spent.
bool KeepsEarlierModuleForItsThreads(const std::vector<std::string>& info);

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
