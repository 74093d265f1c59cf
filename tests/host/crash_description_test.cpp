// A crash dump in words: the exception, the module and offset of the fault,
// and the thread it happened on, over made-up dumps.
#include <gtest/gtest.h>

#include "host/crashes/crash_description.h"
#include "host/scanner/request_outcome.h"
#include "tests/host/dump_builder.h"

namespace heliodrum {
namespace {

TEST(CrashDescription, ACrashNeedsTheExceptionModuleAndThreadStreams) {
    const struct {
        bool CDumpBuilder::*stream;
        const char* problem;
    } cases[] = {{&CDumpBuilder::withException, "the dump holds no exception stream"},
                 {&CDumpBuilder::withModules, "the dump holds no module list"},
                 {&CDumpBuilder::withThreads, "the dump holds no thread list"}};
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.*test.stream = false;
        SMinidump dump;
        std::string problem;
        EXPECT_TRUE(ReadMinidump(builder.Build(), dump, problem)) << "a missing stream is no damage: " << problem;
        const SCrashDescription crash = DescribeCrash(dump);
        EXPECT_FALSE(crash.readable);
        EXPECT_EQ(test.problem, crash.problem);
    }
}


TEST(CrashDescription, ExceptionCodesInWords) {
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


TEST(CrashDescription, TheCrashTextNamesTheModuleAndTheThread) {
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
        EXPECT_EQ(test.thread == 100, crash.onMainThread);
    }
}


TEST(CrashDescription, AFileThatCannotBeReadSaysSo) {
    const SCrashDescription crash = DescribeCrashFile(L"Z:\\no\\such\\folder\\x.mdmp");
    EXPECT_FALSE(crash.readable);
    EXPECT_EQ(0u, crash.problem.find("cannot read Z:\\no\\such\\folder\\x.mdmp")) << crash.problem;
}

// An x64 context stopped at `instruction` with its stack pointer at `stack`.
std::vector<uint8_t> X64Context(uint64_t instruction, uint64_t stack) {
    std::vector<uint8_t> context(1232, 0);
    for (int i = 0; i < 8; ++i) {
        context[248 + i] = static_cast<uint8_t>(instruction >> (8 * i));  // Rip
        context[152 + i] = static_cast<uint8_t>(stack >> (8 * i));        // Rsp
    }
    return context;
}

std::vector<uint8_t> StackOf(const std::vector<uint64_t>& slots) {
    std::vector<uint8_t> stack;
    for (uint64_t value : slots)
        for (int i = 0; i < 8; ++i) stack.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return stack;
}

// A fault inside a system module is followed down the faulting thread's stack
// to the nearest frame outside the system's modules; a fault in the plug-in's
// own code is its own place.
TEST(CrashDescription, AnExceptionRaisedInASystemModuleNamesWhereItWasRaisedFrom) {
    const uint64_t kernelbase = 0x7FF100000000, ntdll = 0x7FF000000000, exe = 0x140000000, plug = 0x10000000;
    const struct {
        const char* what;
        uint64_t address;
        std::vector<uint64_t> slots;  // from the stack pointer up
        uint32_t faultingThread;
        const char* text;
        const char* module;
        uint64_t offset;
    } cases[] = {
        {"raised by the plug-in", kernelbase + 0x13D7E, {0x5000, ntdll + 0x40, plug + 0x1A2B, exe + 0x1200}, 100,
         "heap corruption in kernelbase.dll+0x13D7E, raised from plug.dll+0x1A2B", "plug.dll", 0x1A2B},
        {"a stale frame of the server's below the plug-in's", kernelbase + 0x10,
         {kernelbase + 0x99, exe + 0x1200, plug + 0x1010}, 100,
         "heap corruption in kernelbase.dll+0x10, raised from plug.dll+0x1010", "plug.dll", 0x1010},
        {"raised by the server", kernelbase + 0x10, {kernelbase + 0x99, exe + 0x1200, ntdll + 0x10}, 100,
         "heap corruption in kernelbase.dll+0x10, raised from ScanServer-x64.exe+0x1200", "ScanServer-x64.exe",
         0x1200},
        {"on a plug-in's thread", ntdll + 0x20, {plug + 0x1030}, 200,
         "heap corruption in ntdll.dll+0x20, raised from plug.dll+0x1030 on a thread the plug-in started", "plug.dll",
         0x1030},
        // the module's handle, which the loader keeps on the stack while
        // DllMain runs, and a pointer to its headers: no code lies there
        {"the plug-in's handle and headers", ntdll + 0x20, {plug, plug + 0xF0, plug + 0x1030}, 200,
         "heap corruption in ntdll.dll+0x20, raised from plug.dll+0x1030 on a thread the plug-in started", "plug.dll",
         0x1030},
        {"nothing but the system's frames", kernelbase + 0x10, {ntdll + 0x40, 0x5000}, 100,
         "heap corruption in kernelbase.dll+0x10", "", 0},
        {"the plug-in's own code", plug + 0x77, {plug + 0x1A2B}, 100, "heap corruption in plug.dll+0x77", "", 0},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.code = 0xC0000374;
        builder.parameters = {};
        builder.address = test.address;
        builder.exceptionThread = test.faultingThread;
        builder.modules = {{exe, 0x10000, u"C:\\heliodrum\\ScanServer-x64.exe"},
                           {plug, 0x8000, u"C:\\plugins\\plug.dll"},
                           {kernelbase, 0x100000, u"C:\\windows\\system32\\kernelbase.dll"},
                           {ntdll, 0x100000, u"C:\\windows\\system32\\ntdll.dll"}};
        // the stack pointer at the fault is 16 bytes above the kept stack's start
        builder.exceptionContext = X64Context(test.address, 0x220010);
        for (CDumpBuilder::SThread& thread : builder.threads) {
            thread.stackStart = 0x220000;
            std::vector<uint64_t> slots = {plug + 0x500, plug + 0x600};  // below the stack pointer: not walked
            slots.insert(slots.end(), test.slots.begin(), test.slots.end());
            thread.stack = StackOf(slots);
        }
        const SCrashDescription crash = DescribeCrash(builder.Build());
        ASSERT_TRUE(crash.readable) << crash.problem;
        EXPECT_EQ(test.text, crash.text) << test.what;
        EXPECT_EQ(test.module, crash.raisedFromModule) << test.what;
        EXPECT_EQ(test.offset, crash.raisedFromOffset) << test.what;
    }
}

// The crash filter's note names what the code hides (under the x86 emulator a
// stack overflow and a fast fail arrive as illegal instructions); the code
// itself stays.
TEST(CrashDescription, TheFiltersNoteNamesWhatTheCodeHides) {
    const struct {
        const char* comment;
        const char* text;
    } cases[] = {
        {"heliodrum: stack-overflow", "stack overflow in plug.dll+0x1A2B"},
        {"heliodrum: fast-fail", "a fast fail (the plug-in ended the process at once) in plug.dll+0x1A2B"},
        {"some other writer's comment", "illegal instruction in plug.dll+0x1A2B"},
        {"", "illegal instruction in plug.dll+0x1A2B"},
        // a check's audio thread is the server's own, whichever thread of
        // the dump it is; notes come one a line
        {"heliodrum: audio-thread", "illegal instruction in plug.dll+0x1A2B on the check's audio thread"},
        {"heliodrum: stack-overflow\nheliodrum: audio-thread",
         "stack overflow in plug.dll+0x1A2B on the check's audio thread"},
        {"heliodrum: audio-thread-ish", "illegal instruction in plug.dll+0x1A2B on a thread the plug-in started"},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.code = 0xC000001D;
        builder.parameters = {};
        builder.comment = test.comment;
        // on a thread other than the first, as the audio thread is
        builder.exceptionThread = std::string(test.comment).find("audio") != std::string::npos ? 200 : 100;
        const SCrashDescription crash = DescribeCrash(builder.Build());
        ASSERT_TRUE(crash.readable) << crash.problem;
        EXPECT_EQ(test.text, crash.text) << test.comment;
        EXPECT_EQ(0xC000001Du, crash.code) << test.comment;
        // nor is a crash there another module's, to be asked again elsewhere
        if (crash.onAudioThread) {
            EXPECT_FALSE(heliodrum::CrashMayBeAnothers(crash, L"other.dll")) << test.comment;
        }
    }
}

// The server names in the UTF-16 comment stream where within a check it was
// (its stage and block); it sits beside the filter's note and changes nothing
// of what the crash is called.
TEST(CrashDescription, TheDumpsPlaceIsTakenAsItSaysIt) {
    const struct {
        const char* what;
        std::u16string place;
        bool unterminated;
        const char* note;
        std::string expected;
        const char* text;
    } cases[] = {
        {"a place", u"process, block 3 (1 frame)", false, "", "process, block 3 (1 frame)",
         "illegal instruction in plug.dll+0x1A2B"},
        {"a place beside the note", u"restart at 96000 Hz, block 5 (128 frames)", false, "heliodrum: stack-overflow",
         "restart at 96000 Hz, block 5 (128 frames)", "stack overflow in plug.dll+0x1A2B"},
        {"beyond ASCII", u"\u00e9tat, bloc 2", false, "", "\xC3\xA9tat, bloc 2", "illegal instruction in plug.dll+0x1A2B"},
        {"without its zero: up to the stream's end", u"state", true, "", "state",
         "illegal instruction in plug.dll+0x1A2B"},
        {"none", u"", false, "", "", "illegal instruction in plug.dll+0x1A2B"},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder;
        builder.code = 0xC000001D;
        builder.parameters = {};
        builder.place = test.place;
        builder.placeUnterminated = test.unterminated;
        builder.comment = test.note;
        const SCrashDescription crash = DescribeCrash(builder.Build());
        ASSERT_TRUE(crash.readable) << test.what << ": " << crash.problem;
        EXPECT_EQ(test.expected, crash.place) << test.what;
        EXPECT_EQ(test.text, crash.text) << test.what;
    }
}

}  // namespace
}  // namespace heliodrum
