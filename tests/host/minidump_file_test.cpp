// The minidump reader over made-up dumps: each stream it reads, every prefix of
// a dump cut short, damaged offsets and counts, the registers of a thread.
// Dumps that real servers write are read in server_dump_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "host/crashes/crash_description.h"
#include "host/crashes/minidump_file.h"
#include "tests/host/dump_builder.h"

namespace heliodrum {
namespace {

// The default builder's dump, read stream by stream; only the exception parameters are changed, so
// the list can be told apart from the builder's default one.
TEST(MinidumpReader, ReadsEachStreamOfAWholeDump) {
    CDumpBuilder builder;
    builder.parameters = {0, 0x1234};
    SMinidump dump;
    std::string problem;
    ASSERT_TRUE(ReadMinidump(builder.Build(), dump, problem)) << problem;
    // The field values here are the builder's defaults; the reader keeps the header's version
    // unchanged.
    EXPECT_EQ(0xA793u, dump.version);
    // Four streams: exception, module list, thread list and system info.
    EXPECT_EQ(4u, dump.streamCount);
    // The directory starts right after the 32-byte header.
    EXPECT_EQ(32u, dump.directoryRva);
    ASSERT_TRUE(dump.hasException);
    EXPECT_EQ(100u, dump.exception.threadId);
    EXPECT_EQ(0xC0000005u, dump.exception.code);
    EXPECT_EQ(0x10001A2Bu, dump.exception.address);
    // Only as many parameters come back as the record's count names, here two, not the whole
    // fixed-size array.
    EXPECT_EQ((std::vector<uint64_t>{0, 0x1234}), dump.exception.parameters);
    ASSERT_TRUE(dump.hasModules);
    // Two modules are in the builder's default list: the plug-in and ntdll.dll.
    ASSERT_EQ(2u, dump.modules.size());
    EXPECT_EQ(0x10000000u, dump.modules[0].base);
    EXPECT_EQ(0x8000u, dump.modules[0].size);
    // The name comes back as a plain narrow string, with the backslashes of the path kept.
    EXPECT_EQ("C:\\plugins\\plug.dll", dump.modules[0].path);
    EXPECT_EQ(0x7FF000000000u, dump.modules[1].base) << "the module records are 108 bytes apart, not 112";
    EXPECT_EQ("C:\\windows\\system32\\ntdll.dll", dump.modules[1].path);
    ASSERT_TRUE(dump.hasThreads);
    // Threads 100 and 200 are listed; the exception's thread id, 100, is the first of them.
    ASSERT_EQ(2u, dump.threads.size());
    EXPECT_EQ(100u, dump.threads[0].id);
    EXPECT_EQ(200u, dump.threads[1].id);
    ASSERT_TRUE(dump.hasSystemInfo);
    // The architecture comes from the system info stream, so it is only meaningful when
    // hasSystemInfo is set.
    EXPECT_EQ(kDumpArchitectureX64, dump.processorArchitecture);
}


// Names are stored in the dump as UTF-16 and are converted on reading.
TEST(MinidumpReader, ModuleNamesAreUtf16AndComeOutAsUtf8) {
    CDumpBuilder builder;
    builder.modules = {{0x400000, 0x1000, u"C:\\Programme\\Klang\u00E4nge\\\u58F0.dll"}};
    SMinidump dump;
    std::string problem;
    ASSERT_TRUE(ReadMinidump(builder.Build(), dump, problem)) << problem;
    ASSERT_EQ(1u, dump.modules.size());
    // U+00E4 becomes the two bytes C3 A4 and U+58F0 becomes the three bytes E5 A3 B0, as UTF-8
    // encodes them.
    EXPECT_EQ("C:\\Programme\\Klang\xC3\xA4nge\\\xE5\xA3\xB0.dll", dump.modules[0].path);
    // ModuleFileName keeps only what follows the last backslash, so the converted multibyte
    // character survives the cut.
    EXPECT_EQ("\xE5\xA3\xB0.dll", ModuleFileName(dump.modules[0]));
}


// Cuts the dump at every length, from empty to whole, and requires that none of them gives a wrong
// description.
TEST(MinidumpReader, EveryPrefixIsRefusedWithAReasonOrReadInFull) {
    CDumpBuilder builder;
    const std::vector<uint8_t> whole = builder.Build();
    const SCrashDescription full = DescribeCrash(whole);
    ASSERT_TRUE(full.readable) << full.problem;
    // The bound uses <= so that the untouched whole file is also checked through the same loop.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const SCrashDescription crash = DescribeCrash(prefix);
        // A cut may still read if it drops only bytes that no stream counts, such as a name's
        // trailing terminator; then the text must match the whole dump's text exactly.
        if (crash.readable) {
            EXPECT_EQ(full.text, crash.text) << "cut at " << length;
        } else {
            // A refused cut must carry a non-empty reason, so no length may fail silently.
            EXPECT_FALSE(crash.problem.empty()) << "cut at " << length;
        }
    }
}


// Each case builds a fresh dump, damages one field and expects a refusal whose problem contains
// the given reason text.
TEST(MinidumpReader, DamagedDumpsAreRefusedWithTheirReason) {
    struct SCase {
        const char* what;
        std::function<void(CDumpBuilder&)> setUp;
        std::function<void(const CDumpBuilder&, std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    const auto none = [](CDumpBuilder&) {};
    const auto untouched = [](const CDumpBuilder&, std::vector<uint8_t>&) {};
    // Count fields of 0xFFFFFFFF and 0x7FFFFFFF multiplied by record sizes exceed 32 bits, so the
    // reader must bound-check without wrapping.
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
             // The exception stream's size becomes 0x20.
             Poke32(b, d.directoryAt + 4, 0x20);
             // 0xFFFFFFF0 + 0x20 is 0x1_0000_0010, which wraps to 0x10 in 32 bits; a naive end
             // check would pass it as inside the file.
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
    // A new builder per case keeps one case's setUp from reaching the next case.
    for (const SCase& test : cases) {
        CDumpBuilder builder;
        // setUp runs before Build because it changes what is written; damage runs after, because
        // it uses the offsets that Build recorded.
        test.setUp(builder);
        std::vector<uint8_t> bytes = builder.Build();
        test.damage(builder, bytes);
        SMinidump dump;
        std::string problem;
        EXPECT_FALSE(ReadMinidump(bytes, dump, problem)) << test.what;
        EXPECT_NE(std::string::npos, problem.find(test.reason)) << test.what << ": " << problem;
        // DescribeCrash must refuse the same bytes and pass on the reader's reason unchanged.
        const SCrashDescription crash = DescribeCrash(bytes);
        EXPECT_FALSE(crash.readable) << test.what;
        EXPECT_EQ(problem, crash.problem) << test.what;
    }
}


// A CONTEXT of this build's own architecture, as the platform declares it:
// the reader's offsets must agree with it.
std::vector<uint8_t> OwnContext(uint64_t instruction, uint64_t stack) {
    CONTEXT context;
    // Zeroing first leaves every register except the two set below at zero, so only the
    // instruction and stack pointers are read back.
    std::memset(&context, 0, sizeof context);
#ifdef _WIN64
    context.Rip = instruction;
    context.Rsp = stack;
#else
    // On a 32-bit build the registers are 32 bits wide, so the casts drop the high halves; the
    // values used fit in 32 bits.
    context.Eip = static_cast<DWORD>(instruction);
    context.Esp = static_cast<DWORD>(stack);
#endif
    // The CONTEXT's raw bytes become the thread's context blob, with the platform's own layout.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&context);
    return std::vector<uint8_t>(raw, raw + sizeof context);
}

// The architecture that matches OwnContext's layout, picked by pointer size: 8 bytes means x64,
// otherwise x86.
constexpr uint16_t kOwnArchitecture = sizeof(void*) == 8 ? kDumpArchitectureX64 : kDumpArchitectureX86;


TEST(MinidumpReader, ThreadRegistersComeFromTheContextOfTheDumpsArchitecture) {
    CDumpBuilder builder;
    builder.architecture = kOwnArchitecture;
    // Only thread 0 gets a context; thread 1's stays empty, which the failure checks below rely
    // on.
    builder.threads[0].context = OwnContext(0x10001000, 0x0012FF00);
    SMinidump dump;
    std::string problem;
    const std::vector<uint8_t> bytes = builder.Build();
    ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
    // Outputs start at zero so the checks cannot pass on values left over from before.
    uint64_t instruction = 0, stack = 0;
    ASSERT_TRUE(ThreadRegisters(bytes, dump, dump.threads[0], instruction, stack, problem)) << problem;
    EXPECT_EQ(0x10001000u, instruction);
    EXPECT_EQ(0x0012FF00u, stack);

    // what cannot give registers says why
    EXPECT_FALSE(ThreadRegisters(bytes, dump, dump.threads[1], instruction, stack, problem));
    // An empty context is stored as a zero-byte location, so the size check fails before any
    // register is read.
    EXPECT_NE(std::string::npos, problem.find("context is too short (0 bytes)")) << problem;
    dump.processorArchitecture = 12;  // ARM64
    // The architecture value is checked before the context is touched, so thread 0's valid context
    // still fails here.
    EXPECT_FALSE(ThreadRegisters(bytes, dump, dump.threads[0], instruction, stack, problem));
    EXPECT_EQ("the dump's processor architecture 12 is neither x86 nor x64", problem);
    dump.hasSystemInfo = false;
    // The architecture is still 12, yet the message is about missing system info, so that flag is
    // checked first.
    EXPECT_FALSE(ThreadRegisters(bytes, dump, dump.threads[0], instruction, stack, problem));
    EXPECT_EQ("the dump names no processor architecture", problem);
    SDumpThread outside = dump.threads[0];
    // Only the offset is moved to the file's end; the size is kept, so the range runs past the
    // end.
    outside.context.rva = static_cast<uint32_t>(bytes.size());
    // Restoring both fields leaves the context's location as the only fault.
    dump.hasSystemInfo = true;
    dump.processorArchitecture = kOwnArchitecture;
    EXPECT_FALSE(ThreadRegisters(bytes, dump, outside, instruction, stack, problem));
    EXPECT_EQ("the thread's context lies outside the file", problem);
}


}  // namespace
}  // namespace heliodrum
