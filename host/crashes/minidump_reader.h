#pragma once
// Reads the minidumps our servers leave (a crash: the filter in crash/ writes
// one; a hang: the scanner writes one of the hung server) from their bytes,
// without dbghelp, so a dump can be read on any architecture the scanner runs
// as and tests can feed made-up bytes. Every read is checked against the end
// of the buffer: a truncated or damaged file gives a reason, never a crash.
//
// The layouts are Microsoft's published minidump format (MINIDUMP_HEADER,
// MINIDUMP_DIRECTORY, the exception, module, thread, memory and system-info
// streams), all little-endian and packed.
#include <cstdint>
#include <string>
#include <vector>

namespace heliodrum {

// Stream types of the directory that the reader looks at.
constexpr uint32_t kDumpThreadListStream = 3;
constexpr uint32_t kDumpModuleListStream = 4;
constexpr uint32_t kDumpMemoryListStream = 5;
constexpr uint32_t kDumpExceptionStream = 6;
constexpr uint32_t kDumpSystemInfoStream = 7;

// PROCESSOR_ARCHITECTURE_* of the system-info stream.
constexpr uint16_t kDumpArchitectureX86 = 0;
constexpr uint16_t kDumpArchitectureX64 = 9;

// Sizes of the fixed records, as the file lays them out.
constexpr size_t kDumpHeaderSize = 32;
constexpr size_t kDumpDirectoryEntrySize = 12;
constexpr size_t kDumpExceptionStreamSize = 168;
constexpr size_t kDumpModuleSize = 108;
constexpr size_t kDumpThreadSize = 48;
constexpr size_t kDumpMemoryRangeSize = 16;
constexpr size_t kDumpSystemInfoSize = 56;
// The most parameters an exception record holds.
constexpr uint32_t kDumpMostExceptionParameters = 15;

// Where a piece lies in the file.
struct SDumpLocation {
    uint32_t size = 0;
    uint32_t rva = 0;
};

struct SDumpStream {
    uint32_t type = 0;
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
};

// Reads the header, the directory and the streams above. A stream missing from
// the directory leaves its has* flag false; a stream that is there but does not
// fit the buffer, or holds counts it cannot hold, makes the dump unreadable.
bool ReadMinidump(const std::vector<uint8_t>& bytes, SMinidump& dump, std::string& problem);

// False with the reason when the file cannot be read.
bool LoadDumpFile(const std::wstring& path, std::vector<uint8_t>& bytes, std::string& problem);

// The module whose image holds the address; null outside every module.
const SDumpModule* ModuleAt(const SMinidump& dump, uint64_t address);
// The file name of a module's path (after the last backslash or slash).
std::string ModuleFileName(const SDumpModule& module);

// The instruction and stack pointers of a thread, read from its CONTEXT laid
// out for the dump's architecture (the system-info stream: x86 Eip/Esp, x64
// Rip/Rsp). False with the reason when the dump has no system info, another
// architecture, or a context too short for those registers.
bool ThreadRegisters(const std::vector<uint8_t>& bytes, const SMinidump& dump, const SDumpThread& thread,
                     uint64_t& instruction, uint64_t& stack, std::string& problem);

// The pointer-sized values on a thread's kept stack memory from `from` (its
// stack pointer) upwards, at most `most` of them, that fall inside a module:
// the return addresses among them name the callers, nearest first. Stale
// values left by finished calls can be among them too.
std::vector<uint64_t> CodeAddressesOnStack(const std::vector<uint8_t>& bytes, const SMinidump& dump,
                                           const SDumpThread& thread, uint64_t from, size_t most);

// What a crash dump says, in words a person reads in the plug-in list.
struct SCrashDescription {
    bool readable = false;
    std::string problem;  // why it is not readable
    uint32_t code = 0;
    std::string kind;  // "access violation reading 0x00000000", "stack overflow", ...
    uint64_t address = 0;  // of the faulting instruction
    std::string module;    // file name only; empty: outside any module
    uint64_t offset = 0;   // from the module's base
    // The fault happened on the process's first thread (the server's own);
    // otherwise on a thread the plug-in started.
    bool onMainThread = false;
    // e.g. "access violation reading 0x00000000 in plug.dll+0x1A2B on a
    // thread the plug-in started"
    std::string text;
};

// The exception code in words, with the access kind and address of an access
// violation or in-page error. `parameters` are the exception record's.
std::string ExceptionKind(uint32_t code, const std::vector<uint64_t>& parameters);
// "plug.dll+0x1A2B", or "0x00401000 outside any module".
std::string CodePlace(const SMinidump& dump, uint64_t address);

// Needs the exception, module and thread streams.
SCrashDescription DescribeCrash(const SMinidump& dump);
SCrashDescription DescribeCrash(const std::vector<uint8_t>& bytes);
SCrashDescription DescribeCrashFile(const std::wstring& path);

}  // namespace heliodrum
