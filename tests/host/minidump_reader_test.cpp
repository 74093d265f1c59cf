// The minidump reader over made-up dumps: each stream it reads, every prefix of
// a dump cut short, damaged offsets and counts, the crash in words. Dumps that
// real servers write are read in server_dump_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

#include "host/crashes/minidump_reader.h"
#include "host/servers/hang_diagnosis.h"

namespace heliodrum {
namespace {

// Writes a minidump the way the format lays it out: header, directory, then
// each stream, the module names, contexts and stack memory last (so that any
// cut removes something a stream points at).
class CDumpBuilder {
public:
    // A module record's fields; path is written as UTF-16 after all the streams.
    struct SModule {
        uint64_t base;
        uint32_t size;
        std::u16string path;
    };
    // stackStart is the address at which the stack blob begins; an empty stack or context leaves
    // its location descriptor at zero.
    struct SThread {
        uint32_t id;
        uint64_t stackStart;
        std::vector<uint8_t> stack;
        std::vector<uint8_t> context;
    };

    // The signature the reader accepts; a test replaces it to check that any other value is
    // refused.
    uint32_t signature = 0x504D444D;
    // Clearing a flag drops both the stream and its directory entry, and the header count shrinks
    // with it.
    bool withException = true, withModules = true, withThreads = true, withSystemInfo = true;
    uint16_t architecture = kDumpArchitectureX64;
    uint32_t exceptionThread = 100;
    uint32_t code = 0xC0000005;
    uint64_t address = 0x10001A2B;
    // The default access-violation parameters, 1 then 0, are what the crash text tests render as a
    // write to address zero.
    std::vector<uint64_t> parameters = {1, 0};
    std::vector<SModule> modules = {{0x10000000, 0x8000, u"C:\\plugins\\plug.dll"},
                                    {0x7FF000000000, 0x100000, u"C:\\windows\\system32\\ntdll.dll"}};
    // Threads 100 and 200, with no stack or context kept.
    std::vector<SThread> threads = {{100, 0, {}, {}}, {200, 0, {}, {}}};

    // Offsets of the pieces in the last Build(), for tests that damage them.
    size_t directoryAt = 0, exceptionAt = 0, modulesAt = 0, threadsAt = 0, systemAt = 0;
    // The offset of each module name's byte-length field, in module order.
    std::vector<size_t> nameAt;

    // Default layout: 32-byte header, 48-byte directory at 32, exception at 80 (168 bytes), system
    // info at 248 (56), thread list at 304 (4 + 2×48), module list at 404 (4 + 2×108), then the
    // names from 624.
    std::vector<uint8_t> Build() {
        std::vector<std::pair<uint32_t, std::function<void()>>> streams;
        // Clearing the buffer lets Build run again on changed fields; each call overwrites the
        // recorded offsets.
        bytes.clear();
        // Each true flag counts as 1, so with all four set the count is 4.
        const uint32_t count = static_cast<uint32_t>(withException) + withModules + withThreads + withSystemInfo;
        Put32(signature);
        Put32(0xA793);
        Put32(count);
        // The directory's offset is the header's size, since the directory follows it at once.
        Put32(32);
        Put32(0);
        Put32(0);
        Put64(0);  // MiniDumpNormal
        directoryAt = bytes.size();
        // The directory is reserved as zeros and filled in by stream() as each stream is finished.
        bytes.resize(bytes.size() + count * kDumpDirectoryEntrySize);
        size_t entry = 0;
        // stream() must run after a stream's bytes are appended, because the size is the current
        // end minus the start. Entries go in the order written, exception, system info, threads,
        // modules, so a test that patches the second entry (directoryAt + 12 + 4) hits the system
        // info's size.
        const auto stream = [&](uint32_t type, size_t at) {
            const size_t slot = directoryAt + entry++ * kDumpDirectoryEntrySize;
            Set32(slot, type);
            Set32(slot + 4, static_cast<uint32_t>(bytes.size() - at));
            Set32(slot + 8, static_cast<uint32_t>(at));
        };
        // The offsets of descriptors whose targets are appended later, once all the streams are in
        // place.
        std::vector<size_t> contextSlots, stackSlots;
        if (withException) {
            exceptionAt = bytes.size();
            Put32(exceptionThread);
            Put32(0);
            Put32(code);
            Put32(0);  // flags
            Put64(0);  // nested record
            Put64(address);
            // The count lies 32 bytes into the record; the damage test pokes exceptionAt + 32 to
            // raise it to 16.
            Put32(static_cast<uint32_t>(parameters.size()));
            Put32(0);
            // The array always takes the fixed number of slots, and slots past the given
            // parameters are zero.
            for (size_t i = 0; i < kDumpMostExceptionParameters; ++i) Put64(i < parameters.size() ? parameters[i] : 0);
            Put32(0);  // the context's location: left empty
            Put32(0);
            stream(kDumpExceptionStream, exceptionAt);
        }
        if (withSystemInfo) {
            systemAt = bytes.size();
            // Zero-filled to the stream's size; only the architecture, in its first two bytes, is
            // set.
            bytes.resize(bytes.size() + kDumpSystemInfoSize);
            Set16(systemAt, architecture);
            stream(kDumpSystemInfoStream, systemAt);
        }
        if (withThreads) {
            threadsAt = bytes.size();
            Put32(static_cast<uint32_t>(threads.size()));
            for (const SThread& thread : threads) {
                Put32(thread.id);
                Put32(0);
                Put32(0);
                Put32(0);
                Put64(0);  // TEB
                // With the stack descriptor that follows, this tells the reader which addresses
                // the kept stack bytes cover.
                Put64(thread.stackStart);
                // Records where this thread's stack descriptor sits, so Place can point it at the
                // stack blob.
                stackSlots.push_back(bytes.size());
                Put32(0);
                Put32(0);
                // Records where this thread's context descriptor sits, so Place can point it at
                // the context blob.
                contextSlots.push_back(bytes.size());
                Put32(0);
                Put32(0);
            }
            stream(kDumpThreadListStream, threadsAt);
        }
        std::vector<size_t> nameSlots;
        if (withModules) {
            modulesAt = bytes.size();
            // A test overwrites this count at modulesAt to make the list not fit.
            Put32(static_cast<uint32_t>(modules.size()));
            for (const SModule& module : modules) {
                const size_t start = bytes.size();
                Put64(module.base);
                Put32(module.size);
                Put32(0);
                Put32(0);
                // The name offset sits 20 bytes into the record, so module 0's is at modulesAt + 4
                // + 20.
                nameSlots.push_back(bytes.size());
                Put32(0);
                // Pads each record to the fixed record size with zeros, so the records sit 108
                // bytes apart.
                bytes.resize(start + kDumpModuleSize);
            }
            stream(kDumpModuleListStream, modulesAt);
        }
        // Names come after every stream, so a cut dump loses a name before it loses any record.
        nameAt.clear();
        for (size_t i = 0; i < nameSlots.size(); ++i) {
            nameAt.push_back(bytes.size());
            // Patches the module record to point at the name's length field.
            Set32(nameSlots[i], static_cast<uint32_t>(bytes.size()));
            // The length counts the UTF-16 bytes without the terminator: 19 units give 38.
            Put32(static_cast<uint32_t>(modules[i].path.size() * 2));
            for (char16_t unit : modules[i].path) Put16(unit);
            // The terminator is written but not counted, so a cut that removes only it may still
            // read in full.
            Put16(0);
        }
        // Contexts and stacks go last; contextSlots is empty when no thread list was written, so
        // nothing is placed.
        for (size_t i = 0; i < contextSlots.size(); ++i) {
            Place(contextSlots[i], threads[i].context);
            Place(stackSlots[i], threads[i].stack);
        }
        return bytes;
    }

private:
    // Little-endian, low byte first; the lower 16 bits of value are the ones written.
    void Put16(uint32_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    // The low half is written before the high half, which keeps 32-bit values little-endian.
    void Put32(uint32_t value) {
        Put16(value & 0xFFFF);
        Put16(value >> 16);
    }
    // The low 32 bits are written first, then the high 32 bits.
    void Put64(uint64_t value) {
        Put32(static_cast<uint32_t>(value));
        Put32(static_cast<uint32_t>(value >> 32));
    }
    // Overwrites bytes that are already there, so at + 1 must lie inside the buffer.
    void Set16(size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    // The in-place counterpart of Put32, used to patch directory entries and descriptors.
    void Set32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // Appends a blob and points a location descriptor at it.
    void Place(size_t slot, const std::vector<uint8_t>& blob) {
        // An empty blob leaves the descriptor at size 0 and offset 0, which the reader treats as a
        // zero-byte context.
        if (blob.empty()) return;
        // The size is written first and the offset second, matching the two 32-bit fields written
        // at the slot.
        Set32(slot, static_cast<uint32_t>(blob.size()));
        Set32(slot + 4, static_cast<uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), blob.begin(), blob.end());
    }

    // The dump being built; Build returns a copy of it, so the tests can damage the copy.
    std::vector<uint8_t> bytes;
};

// Lets the test cases patch a built dump from outside the builder, at offsets that Build recorded.
void Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Same check as in the file test: every field the reader takes from the default dump.
TEST(MinidumpReader, ReadsEachStreamOfAWholeDump) {
    CDumpBuilder builder;
    builder.parameters = {0, 0x1234};
    SMinidump dump;
    std::string problem;
    ASSERT_TRUE(ReadMinidump(builder.Build(), dump, problem)) << problem;
    EXPECT_EQ(0xA793u, dump.version);
    EXPECT_EQ(4u, dump.streamCount);
    EXPECT_EQ(32u, dump.directoryRva);
    ASSERT_TRUE(dump.hasException);
    EXPECT_EQ(100u, dump.exception.threadId);
    EXPECT_EQ(0xC0000005u, dump.exception.code);
    EXPECT_EQ(0x10001A2Bu, dump.exception.address);
    // Only the counted parameters come back, here 0 and 0x1234.
    EXPECT_EQ((std::vector<uint64_t>{0, 0x1234}), dump.exception.parameters);
    ASSERT_TRUE(dump.hasModules);
    ASSERT_EQ(2u, dump.modules.size());
    EXPECT_EQ(0x10000000u, dump.modules[0].base);
    EXPECT_EQ(0x8000u, dump.modules[0].size);
    EXPECT_EQ("C:\\plugins\\plug.dll", dump.modules[0].path);
    EXPECT_EQ(0x7FF000000000u, dump.modules[1].base) << "the module records are 108 bytes apart, not 112";
    EXPECT_EQ("C:\\windows\\system32\\ntdll.dll", dump.modules[1].path);
    ASSERT_TRUE(dump.hasThreads);
    ASSERT_EQ(2u, dump.threads.size());
    EXPECT_EQ(100u, dump.threads[0].id);
    EXPECT_EQ(200u, dump.threads[1].id);
    ASSERT_TRUE(dump.hasSystemInfo);
    EXPECT_EQ(kDumpArchitectureX64, dump.processorArchitecture);
}

// The UTF-16 to UTF-8 conversion of module names, with a two-byte and a three-byte character.
TEST(MinidumpReader, ModuleNamesAreUtf16AndComeOutAsUtf8) {
    CDumpBuilder builder;
    builder.modules = {{0x400000, 0x1000, u"C:\\Programme\\Klang\u00E4nge\\\u58F0.dll"}};
    SMinidump dump;
    std::string problem;
    ASSERT_TRUE(ReadMinidump(builder.Build(), dump, problem)) << problem;
    ASSERT_EQ(1u, dump.modules.size());
    EXPECT_EQ("C:\\Programme\\Klang\xC3\xA4nge\\\xE5\xA3\xB0.dll", dump.modules[0].path);
    EXPECT_EQ("\xE5\xA3\xB0.dll", ModuleFileName(dump.modules[0]));
}

// Every prefix of the default dump is either refused with a reason or described exactly like the
// whole dump.
TEST(MinidumpReader, EveryPrefixIsRefusedWithAReasonOrReadInFull) {
    CDumpBuilder builder;
    const std::vector<uint8_t> whole = builder.Build();
    const SCrashDescription full = DescribeCrash(whole);
    ASSERT_TRUE(full.readable) << full.problem;
    for (size_t length = 0; length <= whole.size(); ++length) {
        const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const SCrashDescription crash = DescribeCrash(prefix);
        if (crash.readable) {
            EXPECT_EQ(full.text, crash.text) << "cut at " << length;
        } else {
            EXPECT_FALSE(crash.problem.empty()) << "cut at " << length;
        }
    }
}

// Each case damages one field of a fresh dump; the reader and DescribeCrash must both refuse it
// with the same message.
TEST(MinidumpReader, DamagedDumpsAreRefusedWithTheirReason) {
    struct SCase {
        const char* what;
        std::function<void(CDumpBuilder&)> setUp;
        std::function<void(const CDumpBuilder&, std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    const auto none = [](CDumpBuilder&) {};
    const auto untouched = [](const CDumpBuilder&, std::vector<uint8_t>&) {};
    const SCase cases[] = {
        {"empty file", none, [](const CDumpBuilder&, std::vector<uint8_t>& b) { b.clear(); },
         "too short for a minidump (0 bytes)"},
        {"another signature", [](CDumpBuilder& d) { d.signature = 0x5A4D; }, untouched, "does not start with MDMP"},
        {"header cut at 20", none, [](const CDumpBuilder&, std::vector<uint8_t>& b) { b.resize(20); },
         "header is cut short (20 of 32 bytes)"},
        {"directory beyond the end", none,
         [](const CDumpBuilder&, std::vector<uint8_t>& b) { Poke32(b, 12, static_cast<uint32_t>(b.size())); },
         "stream directory"},
        {"huge stream count", none, [](const CDumpBuilder&, std::vector<uint8_t>& b) { Poke32(b, 8, 0xFFFFFFFF); },
         "(4294967295 streams at 0x00000020) lies outside the file"},
        {"stream whose offset wraps around", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) {
             Poke32(b, d.directoryAt + 4, 0x20);
             Poke32(b, d.directoryAt + 8, 0xFFFFFFF0);
         },
         "the exception stream (32 bytes at 0xFFFFFFF0) lies outside the file"},
        {"exception stream too short", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.directoryAt + 4, 100); },
         "the exception stream: 100 bytes are fewer than its 168"},
        {"16 exception parameters", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.exceptionAt + 32, 16); },
         "16 parameters are more than a record holds (15)"},
        {"huge module count", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.modulesAt, 0x7FFFFFFF); },
         "the module list: 2147483647 records of 108 bytes do not fit"},
        {"module name offset beyond the end", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.modulesAt + 4 + 20, 0x7FFFFFF0); },
         "module 0's name at 0x7FFFFFF0 lies outside the file"},
        {"module name longer than the file", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.nameAt[1], 0x100000); },
         "module 1's name at"},
        {"module name of an odd byte count", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.nameAt[0], 7); }, "of 7 bytes does not fit"},
        {"huge thread count", none, [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.threadsAt, 0xFFFFFFFF); },
         "the thread list: 4294967295 records of 48 bytes"},
        {"system info too short", none,
         [](const CDumpBuilder& d, std::vector<uint8_t>& b) { Poke32(b, d.directoryAt + 12 + 4, 20); },
         "the system info: 20 bytes are fewer than its 56"},
    };
    for (const SCase& test : cases) {
        CDumpBuilder builder;
        test.setUp(builder);
        std::vector<uint8_t> bytes = builder.Build();
        test.damage(builder, bytes);
        SMinidump dump;
        std::string problem;
        // A fresh problem string per case means the checked reason comes only from this read.
        EXPECT_FALSE(ReadMinidump(bytes, dump, problem)) << test.what;
        EXPECT_NE(std::string::npos, problem.find(test.reason)) << test.what << ": " << problem;
        const SCrashDescription crash = DescribeCrash(bytes);
        EXPECT_FALSE(crash.readable) << test.what;
        EXPECT_EQ(problem, crash.problem) << test.what;
    }
}

// A missing stream is not damage to the reader, but without it DescribeCrash cannot describe the
// crash.
TEST(MinidumpReader, ACrashNeedsTheExceptionModuleAndThreadStreams) {
    const struct {
        // A pointer to one of the builder's stream flags, so one loop can switch off each of the
        // three streams in turn.
        bool CDumpBuilder::*stream;
        const char* problem;
    } cases[] = {{&CDumpBuilder::withException, "the dump holds no exception stream"},
                 {&CDumpBuilder::withModules, "the dump holds no module list"},
                 {&CDumpBuilder::withThreads, "the dump holds no thread list"}};
    for (const auto& test : cases) {
        CDumpBuilder builder;
        // Clears exactly one flag; the other three streams are still written.
        builder.*test.stream = false;
        SMinidump dump;
        std::string problem;
        EXPECT_TRUE(ReadMinidump(builder.Build(), dump, problem)) << "a missing stream is no damage: " << problem;
        // This overload works on the already parsed dump, so the refusal comes from the describer
        // and not from the reader.
        const SCrashDescription crash = DescribeCrash(dump);
        EXPECT_FALSE(crash.readable);
        EXPECT_EQ(test.problem, crash.problem);
    }
}

// Maps codes and parameters to words. For access violation and in-page error, parameter 0 picks
// reading (0), writing (1) or executing (8) and parameter 1 is the address; with no parameters
// only the kind is named.
TEST(MinidumpReader, ExceptionCodesInWords) {
    const struct {
        uint32_t code;
        std::vector<uint64_t> parameters;
        const char* kind;
    } cases[] = {
        {0xC0000005, {0, 0}, "access violation reading 0x00000000"},
        {0xC0000005, {1, 0xDEADBEEF}, "access violation writing 0xDEADBEEF"},
        {0xC0000005, {8, 0x7FF612345678}, "access violation executing 0x00007FF612345678"},
        {0xC0000005, {}, "access violation"},
        {0xC0000006, {0, 0x5000, 0xC000009C}, "in-page error reading 0x00005000"},
        {0xC000001D, {}, "illegal instruction"},
        {0xC00000FD, {1, 0x32000}, "stack overflow"},
        {0xC0000094, {}, "integer divide by zero"},
        {0xC0000374, {}, "heap corruption"},
        {0xE06D7363, {0x19930520, 0, 0}, "an unhandled C++ exception"},
        {0x40000015, {}, "abort()"},
        {0xC0000409, {7}, "abort()"},
        {0xC0000409, {2}, "stack buffer overrun"},
        {0xC0000409, {23}, "fast-fail 23"},
        {0x80000003, {0}, "breakpoint"},
        {0xC0000096, {}, "privileged instruction"},
        {0xC0000135, {}, "exception 0xC0000135"},
        {0x00000001, {}, "exception 0x00000001"},
    };
    for (const auto& test : cases) EXPECT_EQ(test.kind, ExceptionKind(test.code, test.parameters)) << std::hex << test.code;
}

// The crash text adds where the address lies and on which thread.
TEST(MinidumpReader, TheCrashTextNamesTheModuleAndTheThread) {
    const struct {
        uint64_t address;
        uint32_t thread;
        const char* text;
        const char* module;
        uint64_t offset;
    } cases[] = {
        {0x10001A2B, 100, "access violation writing 0x00000000 in plug.dll+0x1A2B", "plug.dll", 0x1A2B},
        {0x10000000, 200, "access violation writing 0x00000000 in plug.dll+0x0 on a thread the plug-in started",
         "plug.dll", 0},
        {0x10008000, 100, "access violation writing 0x00000000 at 0x10008000 outside any module", "", 0},
        {0x7FF000000010, 100, "access violation writing 0x00000000 in ntdll.dll+0x10", "ntdll.dll", 0x10},
        {0, 300, "access violation writing 0x00000000 at 0x00000000 outside any module on a thread the plug-in started",
         "", 0},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.address = test.address;
        builder.exceptionThread = test.thread;
        const SCrashDescription crash = DescribeCrash(builder.Build());
        ASSERT_TRUE(crash.readable) << crash.problem;
        EXPECT_EQ(test.text, crash.text);
        EXPECT_EQ(test.module, crash.module);
        EXPECT_EQ(test.offset, crash.offset);
        EXPECT_EQ(test.address, crash.address);
        EXPECT_EQ(0xC0000005u, crash.code);
        // As the expectations show, only thread 100, the first listed thread, counts as the main
        // thread.
        EXPECT_EQ(test.thread == 100, crash.onMainThread);
    }
}

// A CONTEXT of this build's own architecture, as the platform declares it:
// the reader's offsets must agree with it.
std::vector<uint8_t> OwnContext(uint64_t instruction, uint64_t stack) {
    CONTEXT context;
    std::memset(&context, 0, sizeof context);
#ifdef _WIN64
    context.Rip = instruction;
    context.Rsp = stack;
#else
    context.Eip = static_cast<DWORD>(instruction);
    context.Esp = static_cast<DWORD>(stack);
#endif
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&context);
    return std::vector<uint8_t>(raw, raw + sizeof context);
}

constexpr uint16_t kOwnArchitecture = sizeof(void*) == 8 ? kDumpArchitectureX64 : kDumpArchitectureX86;

// Registers are read at the offsets of the dump's architecture; the failure checks follow, in the
// reader's own order of checks.
TEST(MinidumpReader, ThreadRegistersComeFromTheContextOfTheDumpsArchitecture) {
    CDumpBuilder builder;
    builder.architecture = kOwnArchitecture;
    builder.threads[0].context = OwnContext(0x10001000, 0x0012FF00);
    SMinidump dump;
    std::string problem;
    const std::vector<uint8_t> bytes = builder.Build();
    ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
    uint64_t instruction = 0, stack = 0;
    ASSERT_TRUE(ThreadRegisters(bytes, dump, dump.threads[0], instruction, stack, problem)) << problem;
    EXPECT_EQ(0x10001000u, instruction);
    EXPECT_EQ(0x0012FF00u, stack);

    // what cannot give registers says why
    EXPECT_FALSE(ThreadRegisters(bytes, dump, dump.threads[1], instruction, stack, problem));
    // Thread 1 has no context kept, so its zero-byte location fails the size check.
    EXPECT_NE(std::string::npos, problem.find("context is too short (0 bytes)")) << problem;
    dump.processorArchitecture = 12;  // ARM64
    EXPECT_FALSE(ThreadRegisters(bytes, dump, dump.threads[0], instruction, stack, problem));
    EXPECT_EQ("the dump's processor architecture 12 is neither x86 nor x64", problem);
    // With system info missing, its absence is reported even though the architecture value is
    // still invalid.
    dump.hasSystemInfo = false;
    EXPECT_FALSE(ThreadRegisters(bytes, dump, dump.threads[0], instruction, stack, problem));
    EXPECT_EQ("the dump names no processor architecture", problem);
    SDumpThread outside = dump.threads[0];
    // The offset is set to the file size and the real size is kept, so the context cannot lie
    // inside the file.
    outside.context.rva = static_cast<uint32_t>(bytes.size());
    dump.hasSystemInfo = true;
    dump.processorArchitecture = kOwnArchitecture;
    EXPECT_FALSE(ThreadRegisters(bytes, dump, outside, instruction, stack, problem));
    EXPECT_EQ("the thread's context lies outside the file", problem);
}

// Scans the kept stack from the stack pointer upwards for values inside a module, up to a maximum
// count, at the architecture's word width.
TEST(MinidumpReader, CodeAddressesOnTheStackFromTheStackPointerUp) {
    const struct {
        uint16_t architecture;
        size_t width;
    } cases[] = {{kDumpArchitectureX86, 4}, {kDumpArchitectureX64, 8}};
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.architecture = test.architecture;
        builder.modules = {{0x10000000, 0x8000, u"plug.dll"}, {0x20000000, 0x1000, u"kernel32.dll"}};
        // slots: below the stack pointer, then from it upwards
        const uint64_t slots[] = {0x10000100, 0x20000010, 0x12345678, 0x10007FFF, 0x10008000, 0x20000020, 0x10000004};
        std::vector<uint8_t> stack;
        for (uint64_t value : slots)
            for (size_t i = 0; i < test.width; ++i) stack.push_back(static_cast<uint8_t>(value >> (8 * i)));
        // The stack blob covers 0x120000 up to 7 × width bytes: 28 for x86, 56 for x64.
        builder.threads[0].stackStart = 0x00120000;
        builder.threads[0].stack = stack;
        const std::vector<uint8_t> bytes = builder.Build();
        SMinidump dump;
        std::string problem;
        ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
        // One word above the start, so slot 0 (0x10000100) lies below the stack pointer and is
        // skipped.
        const uint64_t stackPointer = 0x00120000 + test.width;
        // Hits in stack order: 0x20000010, 0x10007FFF, 0x20000020, 0x10000004, which is four hits,
        // below the limit of 10.
        EXPECT_EQ((std::vector<uint64_t>{0x20000010, 0x10007FFF, 0x20000020, 0x10000004}),
                  CodeAddressesOnStack(bytes, dump, dump.threads[0], stackPointer, 10))
            << test.width;
        // A limit of 2 keeps the first two hits in stack order.
        EXPECT_EQ((std::vector<uint64_t>{0x20000010, 0x10007FFF}),
                  CodeAddressesOnStack(bytes, dump, dump.threads[0], stackPointer, 2));
        // Start + 100 lies above the 28 or 56 kept bytes, so nothing is read.
        EXPECT_TRUE(CodeAddressesOnStack(bytes, dump, dump.threads[0], 0x00120000 + 100, 10).empty())
            << "a stack pointer above the kept memory";
        // Thread 1 has no stack blob, so even a stack pointer of 0 gives nothing.
        EXPECT_TRUE(CodeAddressesOnStack(bytes, dump, dump.threads[1], 0, 10).empty()) << "no stack kept";
    }
}

// The hang diagnosis's choice of the waiting place, on a dump whose first
// thread stands at `instruction` with `slots` on its stack.
TEST(WaitingPlace, PrefersThePluginOverTheServerAndSystemModules) {
    // Addresses in the three modules below; data lies inside plug.dll's range, but the cases
    // refuse it as a return address.
    const uint64_t exe = 0x140001000, ntdll = 0x170000100, plug = 0x10001234, data = 0x10007000;
    const struct {
        const char* what;
        uint64_t instruction;
        std::vector<uint64_t> slots;
        std::vector<uint64_t> refused;  // what the call check says is no return address
        bool live;                      // the slots are not in the dump but in the running process
        const char* place;
    } cases[] = {
        {"spinning in the plug-in", plug, {exe}, {}, false, "plug.dll+0x1234"},
        {"in a system call, called by the plug-in", ntdll, {ntdll + 8, exe, 0x5000, plug, exe}, {}, false,
         "plug.dll+0x1234"},
        {"the call check skips data", ntdll, {data, plug}, {data}, false, "plug.dll+0x1234"},
        {"only the server's own code", ntdll, {ntdll + 8, exe}, {}, false, "ScanServer-x64.exe+0x1000"},
        {"a refused plug-in value leaves the server", ntdll, {plug, exe}, {plug}, false, "ScanServer-x64.exe+0x1000"},
        {"nothing but system code", ntdll, {ntdll + 8, 0x42}, {}, false, ""},
        {"a stack the dump does not keep is read live", ntdll, {ntdll + 8, 0x5000, plug}, {}, true, "plug.dll+0x1234"},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.architecture = kDumpArchitectureX64;
        // The server, a system module and the plug-in; ntdll's path differs in case from the
        // folder passed below, yet the system-code case still treats it as system.
        builder.modules = {{0x140000000, 0x40000, u"Z:\\bin\\ScanServer-x64.exe"},
                           {0x170000000, 0x360000, u"C:\\windows\\system32\\ntdll.dll"},
                           {0x10000000, 0x8000, u"Z:\\plugins\\plug.dll"}};
        // The context is built by hand at fixed x64 offsets, so the test does not depend on the
        // build's own CONTEXT layout.
        std::vector<uint8_t> context(1232, 0);
        for (int i = 0; i < 8; ++i) {
            context[248 + i] = static_cast<uint8_t>(test.instruction >> (8 * i));  // Rip
            context[152 + i] = static_cast<uint8_t>(uint64_t{0x220000} >> (8 * i));  // Rsp
        }
        builder.threads[0].context = context;
        builder.threads[0].stackStart = 0x220000;
        // In the live case the dump keeps only two zero words, so the slots can come from the
        // callback alone.
        for (uint64_t slot : test.live ? std::vector<uint64_t>{0, 0} : test.slots)
            for (int i = 0; i < 8; ++i) builder.threads[0].stack.push_back(static_cast<uint8_t>(slot >> (8 * i)));
        // Moving the kept stack away from the stack pointer 0x220000 makes the dump's memory
        // useless, which forces the live read.
        if (test.live) builder.threads[0].stackStart = 0x5C2000;  // another range than the stack pointer's
        const std::vector<uint8_t> bytes = builder.Build();
        SMinidump dump;
        std::string problem;
        ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
        // Every value counts as a return address except those the case lists as refused.
        const auto isReturn = [&](uint64_t address) {
            return std::find(test.refused.begin(), test.refused.end(), address) == test.refused.end();
        };
        uint64_t readFrom = 0;
        // Records the stack pointer it was asked for, so the test can tell whether, and from
        // where, the running process was read.
        const auto liveStack = [&](uint64_t stackPointer) {
            readFrom = stackPointer;
            return test.slots;
        };
        problem.clear();
        // A fresh problem string per case keeps a message from one case out of the check on the
        // next.
        EXPECT_EQ(test.place, WaitingPlace(bytes, dump, "C:\\Windows", isReturn, liveStack, problem)) << test.what;
        // readFrom stays 0 unless the dump lacks the stack, and then it must be the context's Rsp,
        // 0x220000.
        EXPECT_EQ(test.live ? 0x220000u : 0u, readFrom) << test.what << ": the running process only when needed";
        // An empty place must come with a reason, and a found place with none.
        EXPECT_EQ(std::string(test.place).empty(), !problem.empty()) << test.what << ": " << problem;
    }
}

// An unreadable path yields a refused description rather than an error thrown.
TEST(MinidumpReader, AFileThatCannotBeReadSaysSo) {
    const SCrashDescription crash = DescribeCrashFile(L"Z:\\no\\such\\folder\\x.mdmp");
    EXPECT_FALSE(crash.readable);
    // find returning 0 requires the problem to begin with this text, the full path included.
    EXPECT_EQ(0u, crash.problem.find("cannot read Z:\\no\\such\\folder\\x.mdmp")) << crash.problem;
}

}  // namespace
}  // namespace heliodrum
