/*
 * Turns a parsed minidump into an SCrashDescription: the exception in words, the module and offset
 * of the fault, the thread it hit, and one sentence of text joining these. DescribeCrashFile loads
 * the file. The bytes overload parses it and builds a return-address check from the module files,
 * then hands both to the SMinidump overload, which does the work. That overload first adds the
 * modules the comment notes as unloaded, then lets the dump's notes override the exception code's
 * words. When bytes are given and the fault lies in a system module, it walks the faulting
 * thread's stack to the frame that raised it.
 */
#include "host/crashes/crash_description.h"

#include <cstdlib>

#include "crash/dump_notes.h"
#include "host/crashes/module_file_code.h"
#include "host/files_and_texts/hex_text.h"
#include "host/stacks/stack_scan.h"

namespace heliodrum {

// Maps the exception code to fixed words. A code the switch does not know falls back to
// "exception" followed by the code in hex, eight digits wide.
std::string ExceptionKind(uint32_t code, const std::vector<uint64_t>& parameters) {
    // For access violations and in-page errors, the record's first parameter is the access kind
    // and the second is the address. With fewer than two parameters only the bare words come back.
    // A kind of 0 reads, 1 writes and 8 executes; any other kind is phrased "at". For example,
    // parameters {1, 0} give "access violation writing " followed by AddressText(0).
    const auto access = [&](const char* what) {
        if (parameters.size() < 2) return std::string(what);
        const char* verb = parameters[0] == 0 ? "reading" : parameters[0] == 1 ? "writing"
                           : parameters[0] == 8                                ? "executing"
                                                                               : "at";
        return std::string(what) + " " + verb + " " + AddressText(parameters[1]);
    };
    switch (code) {
        case 0xC0000005: return access("access violation");
        case 0xC0000006: return access("in-page error");
        case 0xC000001D: return "illegal instruction";
        case 0xC00000FD: return "stack overflow";
        case 0xC0000094: return "integer divide by zero";
        case 0xC0000095: return "integer overflow";
        case 0xC000008E: return "floating-point divide by zero";
        case 0xC0000090: return "invalid floating-point operation";
        case 0xC0000374: return "heap corruption";
        case 0xE06D7363: return "an unhandled C++ exception";
        case 0x20474343: return "an unhandled C++ exception (GCC)";
        case 0x80000003: return "breakpoint";
        case 0x80000002: return "misaligned data access";
        case 0xC0000096: return "privileged instruction";
        case 0xC0000008: return "invalid handle";
        case 0x40000015: return "abort()";  // STATUS_FATAL_APP_EXIT: older MSVC runtimes' abort()
        case 0xC0000409:
            // a fast-fail: its first parameter says why; 7 is the one today's
            // MSVC runtime's abort() raises, 2 a broken stack cookie
            if (parameters.empty() || parameters[0] == 7) return "abort()";
            if (parameters[0] == 2) return "stack buffer overrun";
            // Any other fast-fail reason is given by its number, e.g. a first parameter of 5 gives
            // "fast-fail 5".
            return "fast-fail " + std::to_string(parameters[0]);
        default: return "exception " + HexText(code, 8);
    }
}

// The offset is taken from the containing module's base, e.g. 0x10001A2B in a module based at
// 0x10000000 reads "plug.dll+" followed by 0x1A2B in hex.
std::string CodePlace(const SMinidump& dump, uint64_t address) {
    const SDumpModule* module = ModuleAt(dump, address);
    if (!module) return AddressText(address) + " outside any module";
    return ModuleFileName(*module) + "+" + HexText(address - module->base, 1);
}

namespace {

// The nearest frame outside the system's modules on the faulting thread's
// stack, from the stack pointer at the fault up, that `isReturn` takes for a
// return address; 0 when the fault is not inside a system module or no such
// frame is kept.
uint64_t RaisedFrom(const std::vector<uint8_t>& bytes, const SMinidump& dump, const IsReturnAddress& isReturn) {
    // Without the Windows folder a system module cannot be told apart, so no raiser is looked for.
    // The same holds when the fault lies outside any module or in one outside the system.
    const std::string windowsFolder = WindowsFolderOf(dump);
    const SDumpModule* faulting = ModuleAt(dump, dump.exception.address);
    if (windowsFolder.empty() || !faulting || !IsSystemModule(faulting, windowsFolder)) return 0;
    // A thread record holding only the exception's context lets ThreadRegisters read the stack
    // pointer at the fault, which can differ from the one in the thread list's own context.
    SDumpThread atFault;
    atFault.context = dump.exception.context;
    uint64_t instruction = 0, stackPointer = 0;
    std::string problem;
    if (!ThreadRegisters(bytes, dump, atFault, instruction, stackPointer, problem)) return 0;
    // The stack memory comes from the thread list's record for the faulting thread, scanned upward
    // from the fault's stack pointer and keeping at most kMostKeptCandidates code addresses. No
    // thread with the exception's id gives 0.
    for (const SDumpThread& thread : dump.threads) {
        if (thread.id != dump.exception.threadId) continue;
        return FirstFrameOutsideSystem(dump, CodeAddressesOnStack(bytes, dump, thread, stackPointer, kMostKeptCandidates),
                                       windowsFolder, isReturn);
    }
    return 0;
}

}  // namespace

namespace {

// The dump with the modules its notes name that its module list no longer
// holds (dump_notes::kUnloadedModule): a module the loader unmapped after a
// fault in its start-up code.
SMinidump WithUnloadedModules(const SMinidump& dump) {
    // Works on a copy so the caller's dump is left as given.
    SMinidump complete = dump;
    const std::string prefix = dump_notes::kUnloadedModule;
    // Each comment line is one note; the last line may lack a newline, in which case it runs to
    // the end.
    for (size_t start = 0; start < dump.comment.size();) {
        size_t end = dump.comment.find('\n', start);
        if (end == std::string::npos) end = dump.comment.size();
        const std::string line = dump.comment.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        // "<name> 0x<base> 0x<size>"; the name may hold blanks, the numbers do not
        const size_t sizeAt = line.rfind(" 0x");
        // The sizeAt == 0 test keeps sizeAt - 1 from wrapping. A line with fewer than two numbers,
        // or whose base would start inside the prefix, is skipped.
        const size_t baseAt = sizeAt == std::string::npos || sizeAt == 0 ? std::string::npos : line.rfind(" 0x", sizeAt - 1);
        if (baseAt == std::string::npos || baseAt < prefix.size()) continue;
        SDumpModule module;
        module.path = line.substr(prefix.size(), baseAt - prefix.size());
        char* rest = nullptr;
        // The + 3 skips " 0x"; each conversion stops at the first character that is not hex, so
        // the base ends at the blank before the size.
        module.base = std::strtoull(line.c_str() + baseAt + 3, &rest, 16);
        module.size = static_cast<uint32_t>(std::strtoul(line.c_str() + sizeAt + 3, &rest, 16));
        // A base already inside a listed module is ignored, so a note never duplicates or shadows
        // the module list; empty names and zero sizes are dropped too.
        if (!module.path.empty() && module.size > 0 && !ModuleAt(complete, module.base))
            complete.modules.push_back(module);
    }
    return complete;
}

}  // namespace

SCrashDescription DescribeCrash(const SMinidump& given, const std::vector<uint8_t>* bytes,
                                const IsReturnAddress& isReturn) {
    // The unloaded modules are merged first so that ModuleAt, CodePlace and the raiser search all
    // see them.
    const SMinidump dump = WithUnloadedModules(given);
    SCrashDescription crash;
    // The streams are tested in the order exception, modules, threads. The first one missing names
    // the problem, and readable stays false.
    if (!dump.hasException || !dump.hasModules || !dump.hasThreads) {
        crash.problem = !dump.hasException ? "the dump holds no exception stream"
                        : !dump.hasModules ? "the dump holds no module list"
                                           : "the dump holds no thread list";
        return crash;
    }
    crash.readable = true;
    crash.code = dump.exception.code;
    crash.place = dump.place;
    // the filter's note names what the code may hide: under the x86 emulator
    // a stack overflow or a fast fail arrives as an illegal instruction
    if (HasDumpNote(dump.comment, dump_notes::kStackOverflow))
        crash.kind = "stack overflow";
    else if (HasDumpNote(dump.comment, dump_notes::kFastFail))
        crash.kind = "a fast fail (the plug-in ended the process at once)";
    else
        crash.kind = ExceptionKind(crash.code, dump.exception.parameters);
    crash.address = dump.exception.address;
    // When the fault lies outside every module, module stays empty and offset 0. That switches the
    // text's joiner below from " in " to " at ".
    if (const SDumpModule* module = ModuleAt(dump, crash.address)) {
        crash.module = ModuleFileName(*module);
        crash.offset = crash.address - module->base;
    }
    // The thread list's first entry is taken as the server's own thread; an empty list counts as
    // not the main thread.
    crash.onMainThread = !dump.threads.empty() && dump.threads.front().id == dump.exception.threadId;
    crash.onAudioThread = HasDumpNote(dump.comment, dump_notes::kAudioThread);
    crash.inStartupCode = HasDumpNote(dump.comment, dump_notes::kStartupCode);
    crash.text = crash.kind + (crash.module.empty() ? " at " : " in ") + CodePlace(dump, crash.address);
    if (crash.inStartupCode) crash.text += " in its start-up code (DllMain)";
    // The stack can only be read with the dump's bytes. A nonzero raiser adds its module, its
    // offset and a ", raised from" clause to the text.
    if (const uint64_t raiser = bytes ? RaisedFrom(*bytes, dump, isReturn) : 0) {
        const SDumpModule* module = ModuleAt(dump, raiser);
        crash.raisedFromModule = ModuleFileName(*module);
        crash.raisedFromOffset = raiser - module->base;
        crash.text += ", raised from " + CodePlace(dump, raiser);
    }
    // The audio-thread note takes precedence over the main-thread test; a fault on the main thread
    // without that note adds nothing.
    if (crash.onAudioThread)
        crash.text += " on the check's audio thread";
    else if (!crash.onMainThread)
        crash.text += " on a thread the plug-in started";
    return crash;
}

SCrashDescription DescribeCrash(const std::vector<uint8_t>& bytes) {
    SMinidump dump;
    SCrashDescription crash;
    // A dump that does not parse leaves the description unreadable, with the reader's problem.
    if (!ReadMinidump(bytes, dump, crash.problem)) return crash;
    return DescribeCrash(dump, &bytes, ReturnAddressCheckFromFiles(dump));
}

SCrashDescription DescribeCrashFile(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    SCrashDescription crash;
    // A file that cannot be loaded gives the load problem and nothing more.
    if (!LoadDumpFile(path, bytes, crash.problem)) return crash;
    return DescribeCrash(bytes);
}

}  // namespace heliodrum
