#pragma once
// The notes the crash filter leaves in a dump's comment stream (CommentStreamA)
// about what the exception record alone does not tell, and which the host's
// dump reader puts into words. Plain ASCII, one note per line (joined by line
// feeds when there are several), zero-terminated in the stream.

namespace dump_notes {

// The faulting thread's stack pointer stood within the last pages of its
// stack: the stack was exhausted, whatever code the exception carries (under
// the x86 emulator an overflow arrives as an illegal instruction).
constexpr char kStackOverflow[] = "heliodrum: stack-overflow";

// The faulting instruction is an `int 0x29`, a fast fail: the plug-in meant to
// end the process at once. Only where such a fast fail reaches the filter at
// all (under the x86 emulator, as an illegal instruction).
constexpr char kFastFail[] = "heliodrum: fast-fail";

// The fault happened on the thread a check processes its blocks on: a thread
// of the server's own, not one the plug-in started.
constexpr char kAudioThread[] = "heliodrum: audio-thread";

// The fault happened in a module's start-up code (DllMain) while the loader
// ran it; the loader caught it and let the module go, so the dump is written
// afterwards from the fault's saved record and context.
constexpr char kStartupCode[] = "heliodrum: start-up-code";

// A module the fault lies in that the dump's module list no longer holds (the
// loader unmapped it before the dump was written): this text, the module's
// file name, its base and its size in bytes, the numbers in hexadecimal with
// "0x": "heliodrum: unloaded-module plug.dll 0x6FA80000 0x12000".
constexpr char kUnloadedModule[] = "heliodrum: unloaded-module ";

}  // namespace dump_notes
