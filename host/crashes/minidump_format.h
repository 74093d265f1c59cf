#pragma once
// The records of a minidump file as the format publishes them, for the reader
// that takes them from a file's bytes: the MINIDUMP_* records of <dbghelp.h>
// (little-endian, packed to four bytes, the same for a dump of either
// architecture), and the parts of the x86 and x64 thread contexts that hold the
// instruction and stack pointers.
//
// A build declares only its own architecture's CONTEXT, and a dump can be of
// either: the x86 one is WOW64_CONTEXT, which both builds declare; the start of
// the x64 one is declared here. Where the build's own CONTEXT is the same
// record, the checks hold the two together.
//
// The checks also hold each record to the size and field places the format
// publishes: a header that laid a record out otherwise would not build, instead
// of making the reader take the wrong bytes.
#include <windows.h>
#include <dbghelp.h>

#include <cstddef>
#include <cstdint>

namespace heliodrum {
namespace minidump {

// "MDMP" read as a little-endian number (MINIDUMP_SIGNATURE).
constexpr uint32_t kSignature = 0x504D444D;

// A module path longer than this many UTF-16 units is a damaged record: Windows
// paths stop at 32767.
constexpr uint32_t kMostNameUnits = 32767;

// The most parameters an exception record holds.
constexpr uint32_t kMostExceptionParameters =
    sizeof(MINIDUMP_EXCEPTION::ExceptionInformation) / sizeof(MINIDUMP_EXCEPTION::ExceptionInformation[0]);

// The list streams (threads, modules, memory ranges) are a 32-bit count and
// then the records, all of one size.
constexpr size_t kListRecordsAt = offsetof(MINIDUMP_MODULE_LIST, Modules);

// The x64 CONTEXT from its start to the instruction pointer, as the 64-bit
// platform lays it out (the whole record is 1232 bytes).
struct SX64ContextStart {
    uint64_t P1Home, P2Home, P3Home, P4Home, P5Home, P6Home;
    uint32_t ContextFlags;
    uint32_t MxCsr;
    uint16_t SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
    uint32_t EFlags;
    uint64_t Dr0, Dr1, Dr2, Dr3, Dr6, Dr7;
    uint64_t Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
    uint64_t R8, R9, R10, R11, R12, R13, R14, R15;
    uint64_t Rip;
};

// How much of a context the reader needs to find both pointers.
constexpr size_t kX86RegistersEnd = offsetof(WOW64_CONTEXT, Esp) + sizeof(WOW64_CONTEXT::Esp);
constexpr size_t kX64RegistersEnd = offsetof(SX64ContextStart, Rip) + sizeof(SX64ContextStart::Rip);

// The published sizes of the fixed records.
static_assert(sizeof(MINIDUMP_HEADER) == 32, "MINIDUMP_HEADER");
static_assert(sizeof(MINIDUMP_DIRECTORY) == 12, "MINIDUMP_DIRECTORY");
static_assert(sizeof(MINIDUMP_LOCATION_DESCRIPTOR) == 8, "MINIDUMP_LOCATION_DESCRIPTOR");
static_assert(sizeof(MINIDUMP_EXCEPTION_STREAM) == 168, "MINIDUMP_EXCEPTION_STREAM");
static_assert(sizeof(MINIDUMP_MODULE) == 108, "MINIDUMP_MODULE: packed to four bytes, not 112");
static_assert(sizeof(MINIDUMP_THREAD) == 48, "MINIDUMP_THREAD");
static_assert(sizeof(MINIDUMP_MEMORY_DESCRIPTOR) == 16, "MINIDUMP_MEMORY_DESCRIPTOR");
static_assert(sizeof(MINIDUMP_SYSTEM_INFO) == 56, "MINIDUMP_SYSTEM_INFO");
static_assert(kMostExceptionParameters == 15, "MINIDUMP_EXCEPTION::ExceptionInformation");

// The published places of the fields the reader takes.
static_assert(offsetof(MINIDUMP_HEADER, Signature) == 0 && offsetof(MINIDUMP_HEADER, Version) == 4 &&
                  offsetof(MINIDUMP_HEADER, NumberOfStreams) == 8 &&
                  offsetof(MINIDUMP_HEADER, StreamDirectoryRva) == 12 && offsetof(MINIDUMP_HEADER, Flags) == 24,
              "MINIDUMP_HEADER fields");
static_assert(offsetof(MINIDUMP_DIRECTORY, StreamType) == 0 && offsetof(MINIDUMP_DIRECTORY, Location) == 4,
              "MINIDUMP_DIRECTORY fields");
static_assert(offsetof(MINIDUMP_LOCATION_DESCRIPTOR, DataSize) == 0 && offsetof(MINIDUMP_LOCATION_DESCRIPTOR, Rva) == 4,
              "MINIDUMP_LOCATION_DESCRIPTOR fields");
static_assert(offsetof(MINIDUMP_EXCEPTION_STREAM, ThreadId) == 0 &&
                  offsetof(MINIDUMP_EXCEPTION_STREAM, ExceptionRecord) == 8 &&
                  offsetof(MINIDUMP_EXCEPTION_STREAM, ThreadContext) == 160,
              "MINIDUMP_EXCEPTION_STREAM fields");
static_assert(offsetof(MINIDUMP_EXCEPTION, ExceptionCode) == 0 && offsetof(MINIDUMP_EXCEPTION, ExceptionFlags) == 4 &&
                  offsetof(MINIDUMP_EXCEPTION, ExceptionAddress) == 16 &&
                  offsetof(MINIDUMP_EXCEPTION, NumberParameters) == 24 &&
                  offsetof(MINIDUMP_EXCEPTION, ExceptionInformation) == 32,
              "MINIDUMP_EXCEPTION fields");
static_assert(offsetof(MINIDUMP_MODULE, BaseOfImage) == 0 && offsetof(MINIDUMP_MODULE, SizeOfImage) == 8 &&
                  offsetof(MINIDUMP_MODULE, ModuleNameRva) == 20,
              "MINIDUMP_MODULE fields");
static_assert(offsetof(MINIDUMP_THREAD, ThreadId) == 0 && offsetof(MINIDUMP_THREAD, Stack) == 24 &&
                  offsetof(MINIDUMP_THREAD, ThreadContext) == 40,
              "MINIDUMP_THREAD fields");
static_assert(offsetof(MINIDUMP_MEMORY_DESCRIPTOR, StartOfMemoryRange) == 0 &&
                  offsetof(MINIDUMP_MEMORY_DESCRIPTOR, Memory) == 8,
              "MINIDUMP_MEMORY_DESCRIPTOR fields");
static_assert(offsetof(MINIDUMP_SYSTEM_INFO, ProcessorArchitecture) == 0, "MINIDUMP_SYSTEM_INFO fields");
static_assert(offsetof(MINIDUMP_STRING, Length) == 0 && offsetof(MINIDUMP_STRING, Buffer) == 4 &&
                  sizeof(MINIDUMP_STRING::Buffer[0]) == 2,
              "MINIDUMP_STRING: a byte count, then UTF-16 units");
static_assert(kListRecordsAt == 4 && offsetof(MINIDUMP_THREAD_LIST, Threads) == kListRecordsAt &&
                  offsetof(MINIDUMP_MEMORY_LIST, MemoryRanges) == kListRecordsAt,
              "the list streams' records follow their count");

// The contexts' pointers.
static_assert(offsetof(WOW64_CONTEXT, Eip) == 184 && offsetof(WOW64_CONTEXT, Esp) == 196 && kX86RegistersEnd == 200,
              "x86 CONTEXT");
static_assert(offsetof(SX64ContextStart, Rsp) == 152 && offsetof(SX64ContextStart, Rip) == 248 &&
                  kX64RegistersEnd == 256,
              "x64 CONTEXT");
#if defined(_WIN64)
static_assert(offsetof(CONTEXT, Rsp) == offsetof(SX64ContextStart, Rsp) &&
                  offsetof(CONTEXT, Rip) == offsetof(SX64ContextStart, Rip) && sizeof(CONTEXT) == 1232,
              "the platform's x64 CONTEXT");
#else
static_assert(offsetof(CONTEXT, Eip) == offsetof(WOW64_CONTEXT, Eip) &&
                  offsetof(CONTEXT, Esp) == offsetof(WOW64_CONTEXT, Esp) && sizeof(CONTEXT) == sizeof(WOW64_CONTEXT),
              "the platform's x86 CONTEXT");
#endif

}  // namespace minidump
}  // namespace heliodrum
