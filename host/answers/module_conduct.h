#pragma once
// What an answer's progress lines tell of how a module behaved beyond its
// report: windows, threads and programs it left when it was closed (for
// threads the server kept the module loaded and is spent), its start-up and
// farewell code (DllMain) faulting or hanging, and a VST 2 shell that never
// ended its list of sub-plug-ins. Plain functions over the lines, in words
// for the list. Every text they quote is the plug-in's and is kept within
// bounds here.
#include <cstddef>
#include <string>
#include <vector>

namespace heliodrum {

// What the module left when the server was done with it, each in words,
// from an answer's warning lines (without their tags): the windows it left
// open on the server's thread (destroyed before the module was freed), the
// threads it left running ("left a thread running after it was closed
// (started at plug.dll+0x1A2B)"), for which the module stays loaded, windows
// of its own threads (closed before it was freed) and those that would not
// close, and a fault of its farewell code as it was freed. The programs it
// started are a fact of their own (ProgramsStarted).
std::vector<std::string> LeftBehindInWords(const std::vector<std::string>& warn);

// The programs a module started, from an answer's warning lines (without
// their tags): each file name once, in the order seen, at most
// kMostProgramNames of them (each cut to kLongestProgramName bytes), and how
// many programs were started in all, a name started twice counted twice.
constexpr size_t kMostProgramNames = 32;
constexpr size_t kLongestProgramName = 260;
struct SProgramsStarted {
    std::vector<std::string> names;
    size_t count = 0;
};
SProgramsStarted ProgramsStarted(const std::vector<std::string>& warn);
// "started updater.exe", "started 3 programs: a.exe, b.exe, c.exe",
// "started 40 programs, among them a.exe, ..."; empty when none.
std::string ProgramsInWords(const std::vector<std::string>& names, size_t count);

// A request cut off by its timeout whose last progress line says the server
// was loading the module (raw answer lines, tags included): the module never
// returned from its load, so its start-up code (DllMain), or a library's it
// pulled in, hung. The words for the reason; empty otherwise.
std::string StartupHangInWords(const std::vector<std::string>& lines);
// The fault the server saw in the module's start-up code as the loader ran
// it, from an answer's warning lines (without their tags): "its start-up code
// (DllMain) faulted: access violation at plug.dll+0x1A2B"; empty when none.
// What the crash's dump says is the better account; this stands in for a
// dump that is missing or unreadable.
std::string StartupFaultInWords(const std::vector<std::string>& warn);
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
