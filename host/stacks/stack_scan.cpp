#include "host/stacks/stack_scan.h"

#include <cstdint>

#include "host/crashes/crash_description.h"

namespace heliodrum {

namespace {

// The length of an FF /2 call whose ModRM byte is `modrm` and whose SIB byte
// (when it has one) is `sib`.
size_t IndirectCallLength(uint8_t modrm, uint8_t sib) {
    const uint8_t mod = modrm >> 6, rm = modrm & 7;
    if (mod == 3) return 2;
    size_t length = 2;
    if (rm == 4) {
        ++length;
        if (mod == 0 && (sib & 7) == 5) length += 4;
    }
    if (mod == 1) length += 1;
    if (mod == 2 || (mod == 0 && rm == 5)) length += 4;
    return length;
}

// Paths compare without case; the folders compared are ASCII.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// No code lies in a module's headers, which take its first 0x200 bytes at
// least (the smallest file alignment). A value there is the module's handle
// (the one DllMain is given, which the loader keeps on the stack while it
// runs) or a pointer to its headers, never a return address: the bytes before
// the base are another mapping or none, so the call check cannot refuse it.
constexpr uint64_t kLeastCodeOffset = 0x200;

// x64 code reserves 32 bytes above each return address for its callee (the
// home space): the callee's spilled arguments and whatever earlier calls left
// there, never a live frame's return address. A thread waiting in a system
// call keeps a stale return address of the plug-in's start-up there, which
// would otherwise be named in place of the plug-in's frame above it.
constexpr size_t kHomeSpaceSlots = 4;

// Whether a value in `module` may be a return address: past the module's
// headers, and taken by `isReturn` when there is one.
bool MayReturnInto(const SDumpModule& module, uint64_t value, const IsReturnAddress& isReturn) {
    return value - module.base >= kLeastCodeOffset && (!isReturn || isReturn(value));
}

// The words of an x64 stack that fall inside a module, at most `most` of
// them, in their order, without those in the home space of a value that may
// be a return address.
std::vector<uint64_t> OutsideHomeSpaces(const SMinidump& dump, const std::vector<uint64_t>& words,
                                        const IsReturnAddress& isReturn, size_t most) {
    std::vector<uint64_t> found;
    size_t home = 0;  // slots of the home space still to pass
    for (uint64_t value : words) {
        if (found.size() >= most) break;
        if (home > 0) {
            --home;
            continue;
        }
        const SDumpModule* module = ModuleAt(dump, value);
        if (!module) continue;
        found.push_back(value);
        if (MayReturnInto(*module, value, isReturn)) home = kHomeSpaceSlots;
    }
    return found;
}

// The words that fall inside a module, at most `most` of them, in their order.
std::vector<uint64_t> InModules(const SMinidump& dump, const std::vector<uint64_t>& words, size_t most) {
    std::vector<uint64_t> found;
    for (uint64_t value : words) {
        if (found.size() >= most) break;
        if (ModuleAt(dump, value)) found.push_back(value);
    }
    return found;
}

}  // namespace

std::vector<uint64_t> CodeAddressesOnStack(const std::vector<uint8_t>& bytes, const SMinidump& dump,
                                           const SDumpThread& thread, uint64_t from, size_t most) {
    return InModules(dump, KeptStackWords(bytes, dump, thread, from), most);
}

bool EndsWithCall(const uint8_t (&before)[7]) {
    if (before[2] == 0xE8) return true;  // call rel32: five bytes
    for (size_t length = 2; length <= 7; ++length) {
        const size_t at = 7 - length;
        if (before[at] != 0xFF) continue;
        const uint8_t modrm = before[at + 1];
        if ((modrm >> 3 & 7) != 2) continue;
        const uint8_t sib = length >= 3 ? before[at + 2] : 0;
        if (IndirectCallLength(modrm, sib) == length) return true;
    }
    return false;
}

bool IsSystemModule(const SDumpModule* module, const std::string& windowsFolder) {
    if (!module) return true;
    const std::string system = LowerAscii(windowsFolder) + "\\";
    return !windowsFolder.empty() && LowerAscii(module->path).compare(0, system.size(), system) == 0;
}

std::string WindowsFolderOf(const SMinidump& dump) {
    for (const SDumpModule& module : dump.modules) {
        if (LowerAscii(ModuleFileName(module)) != "ntdll.dll") continue;
        const size_t file = module.path.find_last_of("\\/");
        if (file == std::string::npos) continue;
        const size_t folder = module.path.find_last_of("\\/", file - 1);
        if (folder == std::string::npos || file == 0) continue;
        return module.path.substr(0, folder);
    }
    return "";
}

uint64_t FirstFrameOutsideSystem(const SMinidump& dump, const std::vector<uint64_t>& candidates,
                                 const std::string& windowsFolder, const IsReturnAddress& isReturn) {
    // The writer lists the process's own executable first.
    const SDumpModule* executable = nullptr;
    if (!dump.modules.empty()) {
        const std::string path = LowerAscii(dump.modules.front().path);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0) executable = &dump.modules.front();
    }
    uint64_t inExecutable = 0;
    for (uint64_t address : candidates) {
        const SDumpModule* module = ModuleAt(dump, address);
        if (IsSystemModule(module, windowsFolder) || !MayReturnInto(*module, address, isReturn)) continue;
        if (!executable || module != executable) return address;
        if (inExecutable == 0) inExecutable = address;
    }
    return inExecutable;
}

uint64_t WaitingAddress(const std::vector<uint8_t>& bytes, const SMinidump& dump, const SDumpThread& thread,
                        const std::string& windowsFolder, const IsReturnAddress& isReturn,
                        const LiveStackReader& liveStack, std::string& problem) {
    uint64_t instruction = 0, stack = 0;
    if (!ThreadRegisters(bytes, dump, thread, instruction, stack, problem)) return 0;
    if (!IsSystemModule(ModuleAt(dump, instruction), windowsFolder)) return instruction;
    // A system function's frame can hold return addresses of calls that ended
    // long ago; the server's own are the likeliest of them, as its code ran on
    // this stack before the plug-in's. So a plug-in's module (or one it
    // loaded) wins over the executable, which is named only when nothing else
    // is found.
    const bool kept = stack >= thread.stackStart && stack - thread.stackStart < thread.stack.size;
    // the live words stand in for a 32-bit server's stack, which has no home spaces
    const std::vector<uint64_t> candidates =
        !kept && liveStack ? InModules(dump, liveStack(stack), SIZE_MAX)
        : dump.processorArchitecture == kDumpArchitectureX64
            ? OutsideHomeSpaces(dump, KeptStackWords(bytes, dump, thread, stack), isReturn, kMostKeptCandidates)
            : CodeAddressesOnStack(bytes, dump, thread, stack, kMostKeptCandidates);
    const uint64_t found = FirstFrameOutsideSystem(dump, candidates, windowsFolder, isReturn);
    if (found != 0) return found;
    problem = "no return address into a module outside " + windowsFolder + " on the thread's stack (at " +
              CodePlace(dump, instruction) + ")";
    return 0;
}

std::string WaitingPlace(const std::vector<uint8_t>& bytes, const SMinidump& dump, const std::string& windowsFolder,
                         const IsReturnAddress& isReturn, const LiveStackReader& liveStack, std::string& problem,
                         uint32_t audioThreadId) {
    if (!dump.hasThreads || dump.threads.empty()) {
        problem = "the dump lists no threads";
        return "";
    }
    // The audio thread first: while it processes, the first thread only
    // waits for it in the server's own code. It is named when it is in a
    // module of the plug-in's (not the server's, not the system's).
    for (const SDumpThread& thread : dump.threads) {
        if (audioThreadId == 0 || thread.id != audioThreadId) continue;
        std::string ignored;
        const uint64_t address = WaitingAddress(bytes, dump, thread, windowsFolder, isReturn, liveStack, ignored);
        const SDumpModule* module = address ? ModuleAt(dump, address) : nullptr;
        const bool executable = module && module == &dump.modules.front() &&
                                LowerAscii(module->path).size() > 4 &&
                                LowerAscii(module->path).compare(module->path.size() - 4, 4, ".exe") == 0;
        if (module && !executable && !IsSystemModule(module, windowsFolder))
            return CodePlace(dump, address) + " on the check's audio thread";
    }
    const uint64_t address =
        WaitingAddress(bytes, dump, dump.threads.front(), windowsFolder, isReturn, liveStack, problem);
    if (address == 0) {
        const size_t whose = problem.find("the thread's stack");
        if (whose != std::string::npos) problem.replace(whose, 18, "the first thread's stack");
        return "";
    }
    return CodePlace(dump, address);
}

}  // namespace heliodrum
