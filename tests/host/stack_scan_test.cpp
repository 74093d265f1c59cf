// The stack scan that names where a hung server waits, over made-up dumps,
// and the call instructions that tell a return address.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/stacks/stack_scan.h"
#include "tests/host/dump_builder.h"

namespace heliodrum {
namespace {

TEST(StackScan, CodeAddressesOnTheStackFromTheStackPointerUp) {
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
        builder.threads[0].stackStart = 0x00120000;
        builder.threads[0].stack = stack;
        const std::vector<uint8_t> bytes = builder.Build();
        SMinidump dump;
        std::string problem;
        ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
        const uint64_t stackPointer = 0x00120000 + test.width;
        EXPECT_EQ((std::vector<uint64_t>{0x20000010, 0x10007FFF, 0x20000020, 0x10000004}),
                  CodeAddressesOnStack(bytes, dump, dump.threads[0], stackPointer, 10))
            << test.width;
        EXPECT_EQ((std::vector<uint64_t>{0x20000010, 0x10007FFF}),
                  CodeAddressesOnStack(bytes, dump, dump.threads[0], stackPointer, 2));
        EXPECT_TRUE(CodeAddressesOnStack(bytes, dump, dump.threads[0], 0x00120000 + 100, 10).empty())
            << "a stack pointer above the kept memory";
        EXPECT_TRUE(CodeAddressesOnStack(bytes, dump, dump.threads[1], 0, 10).empty()) << "no stack kept";
    }
}


// An x64 server's dump: its executable, ntdll and a plug-in.
CDumpBuilder ServerDump() {
    CDumpBuilder builder;
    builder.architecture = kDumpArchitectureX64;
    builder.modules = {{0x140000000, 0x40000, u"Z:\\bin\\ScanServer-x64.exe"},
                       {0x170000000, 0x360000, u"C:\\windows\\system32\\ntdll.dll"},
                       {0x10000000, 0x8000, u"Z:\\plugins\\plug.dll"}};
    return builder;
}

// A call chain as an x64 stack holds it: each value followed by the 32 bytes
// of home space its caller reserved, here empty.
std::vector<uint64_t> WithHomeSpaces(const std::vector<uint64_t>& values) {
    std::vector<uint64_t> slots;
    for (uint64_t value : values) {
        slots.push_back(value);
        slots.insert(slots.end(), 4, 0);
    }
    return slots;
}

// Gives `made` an x64 CONTEXT at `instruction` with its stack pointer at
// `stackStart`, where `slots` are kept.
void StandThread(uint64_t instruction, uint64_t stackStart, const std::vector<uint64_t>& slots,
                 CDumpBuilder::SThread& made) {
    std::vector<uint8_t> context(1232, 0);
    for (int i = 0; i < 8; ++i) {
        context[248 + i] = static_cast<uint8_t>(instruction >> (8 * i));  // Rip
        context[152 + i] = static_cast<uint8_t>(stackStart >> (8 * i));   // Rsp
    }
    made.context = context;
    made.stackStart = stackStart;
    made.stack.clear();
    for (uint64_t slot : slots)
        for (int i = 0; i < 8; ++i) made.stack.push_back(static_cast<uint8_t>(slot >> (8 * i)));
}

// The hang diagnosis's choice of the waiting place, on a dump whose first
// thread stands at `instruction` with `slots` on its stack.
TEST(WaitingPlace, PrefersThePluginOverTheServerAndSystemModules) {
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
        CDumpBuilder builder = ServerDump();
        StandThread(test.instruction, 0x220000, test.live ? std::vector<uint64_t>{0, 0} : WithHomeSpaces(test.slots),
                    builder.threads[0]);
        if (test.live) builder.threads[0].stackStart = 0x5C2000;  // another range than the stack pointer's
        const std::vector<uint8_t> bytes = builder.Build();
        SMinidump dump;
        std::string problem;
        ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
        const auto isReturn = [&](uint64_t address) {
            return std::find(test.refused.begin(), test.refused.end(), address) == test.refused.end();
        };
        uint64_t readFrom = 0;
        const auto liveStack = [&](uint64_t stackPointer) {
            readFrom = stackPointer;
            return test.slots;
        };
        problem.clear();
        EXPECT_EQ(test.place, WaitingPlace(bytes, dump, "C:\\Windows", isReturn, liveStack, problem)) << test.what;
        EXPECT_EQ(test.live ? 0x220000u : 0u, readFrom) << test.what << ": the running process only when needed";
        EXPECT_EQ(std::string(test.place).empty(), !problem.empty()) << test.what << ": " << problem;
    }
}

// A module hung in its DllMain, as an x64 server's dump lays it out: the
// thread in a system call, the home space above its return address holding
// what the module's start-up code left there (a stale return address, data,
// the module's handle), then the frames that wait: the plug-in's loop, the
// loader, the server. Neither the stale address nor the handle is a place.
TEST(WaitingPlace, AHangInStartUpCodeIsPlacedInTheLoopThatWaits) {
    const uint64_t exe = 0x140001000, ntdll = 0x170000100, kernelbase = 0x7FF100000000, plug = 0x10000000;
    const uint64_t stale = plug + 0x1569, loop = plug + 0x1397, data = plug + 0x7000;
    const struct {
        const char* what;
        std::vector<uint64_t> slots;
        const char* place;
    } cases[] = {
        {"waiting in Sleep", {kernelbase + 0x75AEC, 0x42, data, stale, 0, plug, 0, loop, 0, 0, 0, 0, ntdll + 0x2C9F4, exe},
         "plug.dll+0x1397"},
        {"only the handle of the plug-in's", {kernelbase + 0x75AEC, 0, 0, 0, 0, plug, exe, 0, 0, 0, 0},
         "ScanServer-x64.exe+0x1000"},
        // a value in the home space of one the call check refuses is looked at
        {"behind data", {data, stale, 0, 0, 0, 0, exe}, "plug.dll+0x1569"},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder = ServerDump();
        builder.modules.push_back({kernelbase, 0x100000, u"C:\\windows\\system32\\kernelbase.dll"});
        StandThread(ntdll, 0x220000, test.slots, builder.threads[0]);
        const std::vector<uint8_t> bytes = builder.Build();
        SMinidump dump;
        std::string problem;
        ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
        const auto isReturn = [&](uint64_t address) { return address != data; };
        EXPECT_EQ(test.place, WaitingPlace(bytes, dump, "C:\\Windows", isReturn, nullptr, problem)) << test.what;
    }
}

// While a check's audio thread processes, the first thread only waits for it
// in the server's code: the audio thread is looked at first, and named when
// it is in the plug-in's code.
TEST(WaitingPlace, LooksAtTheChecksAudioThreadFirst) {
    const uint64_t exe = 0x140001000, ntdll = 0x170000100, plug = 0x10001234;
    const struct {
        const char* what;
        uint64_t audioInstruction;
        std::vector<uint64_t> audioSlots;
        uint32_t audioThread;
        const char* place;
    } cases[] = {
        {"it sleeps, called by the plug-in", ntdll, {ntdll + 8, plug, exe}, 200,
         "plug.dll+0x1234 on the check's audio thread"},
        {"it spins in the plug-in", plug, {exe}, 200, "plug.dll+0x1234 on the check's audio thread"},
        {"it only waits for its next run: the first thread is where", ntdll, {ntdll + 8, exe}, 200,
         "ScanServer-x64.exe+0x1000"},
        {"no audio thread named", plug, {exe}, 0, "ScanServer-x64.exe+0x1000"},
        {"an audio thread the dump does not hold", plug, {exe}, 300, "ScanServer-x64.exe+0x1000"},
    };
    for (const auto& test : cases) {
        CDumpBuilder builder = ServerDump();
        StandThread(ntdll, 0x220000, WithHomeSpaces({ntdll + 8, exe}), builder.threads[0]);
        StandThread(test.audioInstruction, 0x320000, WithHomeSpaces(test.audioSlots), builder.threads[1]);
        const std::vector<uint8_t> bytes = builder.Build();
        SMinidump dump;
        std::string problem;
        ASSERT_TRUE(ReadMinidump(bytes, dump, problem)) << problem;
        EXPECT_EQ(test.place, WaitingPlace(bytes, dump, "C:\\Windows", nullptr, nullptr, problem, test.audioThread))
            << test.what;
    }
}

TEST(StackScan, CallInstructionsBeforeAReturnAddress) {
    const struct {
        uint8_t before[7];
        bool call;
        const char* what;
    } cases[] = {
        {{0x90, 0x90, 0xE8, 0x10, 0x20, 0x30, 0x40}, true, "call rel32"},
        {{0x90, 0xFF, 0x15, 0x10, 0x20, 0x30, 0x40}, true, "call [rip+disp32]"},
        {{0x90, 0x90, 0x90, 0x90, 0x41, 0xFF, 0xD3}, true, "call r11"},
        {{0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0x10}, true, "call [rax]"},
        {{0x90, 0x90, 0x90, 0x90, 0xFF, 0x50, 0x08}, true, "call [rax+8]"},
        {{0x90, 0x90, 0x90, 0xFF, 0x54, 0x24, 0x08}, true, "call [rsp+8]"},
        {{0x90, 0xFF, 0x90, 0x00, 0x01, 0x00, 0x00}, true, "call [rax+0x100]"},
        {{0xFF, 0x94, 0x24, 0x00, 0x01, 0x00, 0x00}, true, "call [rsp+0x100]"},
        {{0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0xE0}, false, "jmp rax"},
        {{0x90, 0x90, 0x90, 0x90, 0x90, 0xFF, 0x50}, false, "FF 50 needs a displacement byte"},
        {{0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xC3}, false, "ret"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false, "zeros"},
    };
    for (const auto& test : cases) EXPECT_EQ(test.call, EndsWithCall(test.before)) << test.what;
}

}  // namespace
}  // namespace heliodrum
