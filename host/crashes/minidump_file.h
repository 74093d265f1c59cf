#pragma once
// Reads the minidumps our servers leave (a crash: the filter in crash/ writes
// one; a hang: the scanner writes one of the hung server) from their bytes,
// without dbghelp, so a dump can be read on any architecture the scanner runs
// as and tests can feed made-up bytes. Every read is checked against the end
// of the buffer: a truncated or damaged file gives a reason, never a crash.
//
// The records are those of the published minidump format (minidump_format.h);
// what this header hands out is what the host uses of them.
#include <cstdint>
#include <string>
#include <vector>

namespace heliodrum {

// PROCESSOR_ARCHITECTURE_* of the system-info stream.
constexpr uint16_t kDumpArchitectureX86 = 0;
constexpr uint16_t kDumpArchitectureX64 = 9;

// Where a piece lies in the file.
struct SDumpLocation {
    uint32_t size = 0;
    uint32_t rva = 0;
};

struct SDumpStream {
    uint32_t type = 0;  // MINIDUMP_STREAM_TYPE
    SDumpLocation location;
};

struct SDumpException {
    uint32_t threadId = 0;  // the thread that faulted, whichever thread wrote the dump
    uint32_t code = 0;
    uint32_t flags = 0;
    uint64_t address = 0;  // of the faulting instruction
    std::vector<uint64_t> parameters;
    SDumpLocation context;  // the faulting thread's CONTEXT at the fault
};

struct SDumpModule {
    uint64_t base = 0;
    uint32_t size = 0;
    std::string path;  // UTF-8, as the dump names it (a full Windows path)
};

struct SDumpThread {
    uint32_t id = 0;
    uint64_t stackStart = 0;  // the lowest address of the stack memory kept
    SDumpLocation stack;      // that memory in the file
    SDumpLocation context;    // the thread's CONTEXT
};

struct SDumpMemoryRange {
    uint64_t start = 0;
    SDumpLocation location;
};

struct SMinidump {
    uint32_t version = 0;  // the low word is the format's version, 0xA793
    uint32_t streamCount = 0;
    uint32_t directoryRva = 0;
    uint64_t flags = 0;  // the MINIDUMP_TYPE the writer was asked for
    std::vector<SDumpStream> streams;
    bool hasException = false;
    SDumpException exception;
    bool hasModules = false;
    std::vector<SDumpModule> modules;
    bool hasThreads = false;
    // In the order the writer listed them: the first is the process's first
    // thread, which in a server is its own request loop.
    std::vector<SDumpThread> threads;
    std::vector<SDumpMemoryRange> memory;
    bool hasSystemInfo = false;
    uint16_t processorArchitecture = 0xFFFF;
    // The comment stream (CommentStreamA) up to its first zero; our crash
    // filter's notes (crash/dump_notes.h), one per line. Empty without one.
    std::string comment;
    // The UTF-16 comment stream (CommentStreamW) up to its first zero, as
    // UTF-8: where the server was within a longer course when it crashed (a
    // check's stage and block, "process, block 3 (1 frame)"). Empty without
    // one.
    std::string place;
};

// Reads the header, the directory and the thread, module, memory, exception,
// system-info and both comment streams. A stream missing from the directory leaves its has*
// flag false; a stream that is there but does not fit the buffer, or holds
// counts it cannot hold, makes the dump unreadable.
bool ReadMinidump(const std::vector<uint8_t>& bytes, SMinidump& dump, std::string& problem);

// False with the reason when the file cannot be read.
bool LoadDumpFile(const std::wstring& path, std::vector<uint8_t>& bytes, std::string& problem);

// The module whose image holds the address; null outside every module.
const SDumpModule* ModuleAt(const SMinidump& dump, uint64_t address);
// Whether `comment` (SMinidump::comment) holds `note` as one of its lines.
bool HasDumpNote(const std::string& comment, const char* note);
// The file name of a module's path (after the last backslash or slash).
std::string ModuleFileName(const SDumpModule& module);

// The instruction and stack pointers of a thread, read from its CONTEXT laid
// out for the dump's architecture (the system-info stream: x86 Eip/Esp, x64
// Rip/Rsp). False with the reason when the dump has no system info, another
// architecture, or a context too short for those registers.
bool ThreadRegisters(const std::vector<uint8_t>& bytes, const SMinidump& dump, const SDumpThread& thread,
                     uint64_t& instruction, uint64_t& stack, std::string& problem);

// The pointer-sized words (32-bit ones in a dump of an x86 process) of a
// thread's kept stack memory from the aligned slot at or above `from` to the
// end of that memory. Empty when the dump has no system info, another
// architecture, or stack memory outside the file.
std::vector<uint64_t> KeptStackWords(const std::vector<uint8_t>& bytes, const SMinidump& dump,
                                     const SDumpThread& thread, uint64_t from);

}  // namespace heliodrum
