#include "host/crashes/minidump_reader.h"

#include <cstdio>

#include "host/file_text.h"
#include "host/utf8_text.h"

namespace heliodrum {

namespace {

constexpr uint32_t kSignature = 0x504D444D;  // "MDMP" as a little-endian number
// A module path longer than this many UTF-16 units is a damaged record: Windows
// paths stop at 32767.
constexpr uint32_t kMostNameUnits = 32767;

// Offsets in the x86 and x64 CONTEXT records.
constexpr uint32_t kX86EspOffset = 196;
constexpr uint32_t kX86EipOffset = 184;
constexpr uint32_t kX64RspOffset = 152;
constexpr uint32_t kX64RipOffset = 248;

// Bounds-checked little-endian reads: each says false instead of reading past
// the end, with sizes compared by subtraction so that no sum can wrap.
class CBytes {
public:
    explicit CBytes(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    bool Fits(const SDumpLocation& location) const { return Fits(location.rva, location.size); }

    bool U16(uint64_t offset, uint16_t& value) const {
        if (!Fits(offset, 2)) return false;
        value = static_cast<uint16_t>(m_bytes[offset] | m_bytes[offset + 1] << 8);
        return true;
    }
    bool U32(uint64_t offset, uint32_t& value) const {
        if (!Fits(offset, 4)) return false;
        value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | m_bytes[offset + i];
        return true;
    }
    bool U64(uint64_t offset, uint64_t& value) const {
        if (!Fits(offset, 8)) return false;
        value = 0;
        for (int i = 7; i >= 0; --i) value = value << 8 | m_bytes[offset + i];
        return true;
    }
    bool Location(uint64_t offset, SDumpLocation& location) const {
        return U32(offset, location.size) && U32(offset + 4, location.rva);
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

std::string Hex(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// Addresses as wide as they need: eight digits for 32-bit ones.
std::string Address(uint64_t value) { return Hex(value, value > 0xFFFFFFFFull ? 16 : 8); }

std::string StreamName(uint32_t type) {
    switch (type) {
        case kDumpThreadListStream: return "thread list";
        case kDumpModuleListStream: return "module list";
        case kDumpMemoryListStream: return "memory list";
        case kDumpExceptionStream: return "exception stream";
        case kDumpSystemInfoStream: return "system info";
        default: return "stream " + std::to_string(type);
    }
}

// A count of fixed-size records after a 32-bit count field; the records must
// lie inside both the stream and the buffer, so a huge count is refused
// before anything is allocated.
bool RecordTable(const CBytes& data, const SDumpLocation& stream, size_t recordSize, uint32_t& count,
                 std::string& problem) {
    if (stream.size < 4 || !data.U32(stream.rva, count)) {
        problem = "too short for its count";
        return false;
    }
    const uint64_t needed = 4 + static_cast<uint64_t>(count) * recordSize;
    if (needed > stream.size) {
        problem = std::to_string(count) + " records of " + std::to_string(recordSize) + " bytes do not fit in its " +
                  std::to_string(stream.size) + " bytes";
        return false;
    }
    return true;
}

bool ReadName(const CBytes& data, uint32_t rva, std::string& name, std::string& problem) {
    uint32_t length = 0;  // in bytes, without the terminating zero
    if (!data.U32(rva, length)) {
        problem = "name at " + Hex(rva, 8) + " lies outside the file";
        return false;
    }
    if (length % 2 != 0 || length / 2 > kMostNameUnits || !data.Fits(static_cast<uint64_t>(rva) + 4, length)) {
        problem = "name at " + Hex(rva, 8) + " of " + std::to_string(length) + " bytes does not fit the file";
        return false;
    }
    std::wstring wide(length / 2, L'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        uint16_t unit = 0;
        data.U16(rva + 4 + i * 2ull, unit);
        wide[i] = static_cast<wchar_t>(unit);
    }
    name = ToUtf8(wide);
    return true;
}

bool ReadException(const CBytes& data, const SDumpLocation& stream, SDumpException& exception,
                   std::string& problem) {
    if (stream.size < kDumpExceptionStreamSize) {
        problem = std::to_string(stream.size) + " bytes are fewer than its " +
                  std::to_string(kDumpExceptionStreamSize);
        return false;
    }
    const uint64_t at = stream.rva;
    uint32_t count = 0;
    // ThreadId, alignment, then MINIDUMP_EXCEPTION: code, flags, record, address,
    // parameter count, alignment, 15 parameters; then the context's location
    data.U32(at, exception.threadId);
    data.U32(at + 8, exception.code);
    data.U32(at + 12, exception.flags);
    data.U64(at + 24, exception.address);
    data.U32(at + 32, count);
    if (count > kDumpMostExceptionParameters) {
        problem = std::to_string(count) + " parameters are more than a record holds (" +
                  std::to_string(kDumpMostExceptionParameters) + ")";
        return false;
    }
    exception.parameters.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) data.U64(at + 40 + i * 8ull, exception.parameters[i]);
    data.Location(at + 160, exception.context);
    return true;
}

bool ReadModules(const CBytes& data, const SDumpLocation& stream,
                 std::vector<SDumpModule>& modules, std::string& problem) {
    uint32_t count = 0;
    if (!RecordTable(data, stream, kDumpModuleSize, count, problem)) return false;
    modules.assign(count, SDumpModule());
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = stream.rva + 4 + static_cast<uint64_t>(i) * kDumpModuleSize;
        uint32_t nameRva = 0;
        // BaseOfImage, SizeOfImage, CheckSum, TimeDateStamp, ModuleNameRva, ...
        data.U64(at, modules[i].base);
        data.U32(at + 8, modules[i].size);
        data.U32(at + 20, nameRva);
        std::string why;
        if (!ReadName(data, nameRva, modules[i].path, why)) {
            problem = "module " + std::to_string(i) + "'s " + why;
            return false;
        }
    }
    return true;
}

bool ReadThreads(const CBytes& data, const SDumpLocation& stream, std::vector<SDumpThread>& threads,
                 std::string& problem) {
    uint32_t count = 0;
    if (!RecordTable(data, stream, kDumpThreadSize, count, problem)) return false;
    threads.assign(count, SDumpThread());
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = stream.rva + 4 + static_cast<uint64_t>(i) * kDumpThreadSize;
        // ThreadId, SuspendCount, PriorityClass, Priority, Teb, Stack
        // (start, location), ThreadContext
        data.U32(at, threads[i].id);
        data.U64(at + 24, threads[i].stackStart);
        data.Location(at + 32, threads[i].stack);
        data.Location(at + 40, threads[i].context);
    }
    return true;
}

bool ReadMemory(const CBytes& data, const SDumpLocation& stream, std::vector<SDumpMemoryRange>& ranges,
                std::string& problem) {
    uint32_t count = 0;
    if (!RecordTable(data, stream, kDumpMemoryRangeSize, count, problem)) return false;
    ranges.assign(count, SDumpMemoryRange());
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = stream.rva + 4 + static_cast<uint64_t>(i) * kDumpMemoryRangeSize;
        data.U64(at, ranges[i].start);
        data.Location(at + 8, ranges[i].location);
    }
    return true;
}

bool IsStreamRead(uint32_t type) {
    return type == kDumpThreadListStream || type == kDumpModuleListStream || type == kDumpMemoryListStream ||
           type == kDumpExceptionStream || type == kDumpSystemInfoStream;
}

}  // namespace

bool ReadMinidump(const std::vector<uint8_t>& bytes, SMinidump& dump, std::string& problem) {
    dump = SMinidump();
    const CBytes data(bytes);
    uint32_t signature = 0;
    if (!data.U32(0, signature) || signature != kSignature) {
        problem = bytes.size() < 4 ? "the file is too short for a minidump (" + std::to_string(bytes.size()) + " bytes)"
                                   : "the file does not start with MDMP";
        return false;
    }
    if (!data.Fits(0, kDumpHeaderSize)) {
        problem = "the minidump header is cut short (" + std::to_string(bytes.size()) + " of 32 bytes)";
        return false;
    }
    data.U32(4, dump.version);
    data.U32(8, dump.streamCount);
    data.U32(12, dump.directoryRva);
    data.U64(24, dump.flags);
    if (!data.Fits(dump.directoryRva, static_cast<uint64_t>(dump.streamCount) * kDumpDirectoryEntrySize)) {
        problem = "the stream directory (" + std::to_string(dump.streamCount) + " streams at " +
                  Hex(dump.directoryRva, 8) + ") lies outside the file of " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    dump.streams.resize(dump.streamCount);
    for (uint32_t i = 0; i < dump.streamCount; ++i) {
        const uint64_t at = dump.directoryRva + static_cast<uint64_t>(i) * kDumpDirectoryEntrySize;
        data.U32(at, dump.streams[i].type);
        data.Location(at + 4, dump.streams[i].location);
    }

    // The first stream of each type counts; later ones of the same type and
    // streams the reader has no use for are left alone.
    std::vector<uint32_t> seen;
    for (const SDumpStream& stream : dump.streams) {
        if (!IsStreamRead(stream.type)) continue;
        bool again = false;
        for (uint32_t type : seen) again = again || type == stream.type;
        if (again) continue;
        seen.push_back(stream.type);
        const std::string name = StreamName(stream.type);
        if (!data.Fits(stream.location)) {
            problem = "the " + name + " (" + std::to_string(stream.location.size) + " bytes at " +
                      Hex(stream.location.rva, 8) + ") lies outside the file of " + std::to_string(bytes.size()) +
                      " bytes";
            return false;
        }
        std::string why;
        bool read = true;
        switch (stream.type) {
            case kDumpExceptionStream:
                read = dump.hasException = ReadException(data, stream.location, dump.exception, why);
                break;
            case kDumpModuleListStream:
                read = dump.hasModules = ReadModules(data, stream.location, dump.modules, why);
                break;
            case kDumpThreadListStream:
                read = dump.hasThreads = ReadThreads(data, stream.location, dump.threads, why);
                break;
            case kDumpMemoryListStream:
                read = ReadMemory(data, stream.location, dump.memory, why);
                break;
            case kDumpSystemInfoStream:
                read = dump.hasSystemInfo = stream.location.size >= kDumpSystemInfoSize;
                if (read)
                    data.U16(stream.location.rva, dump.processorArchitecture);
                else
                    why = std::to_string(stream.location.size) + " bytes are fewer than its 56";
                break;
            default:
                break;
        }
        if (!read) {
            problem = "the " + name + ": " + why;
            return false;
        }
    }
    return true;
}

bool LoadDumpFile(const std::wstring& path, std::vector<uint8_t>& bytes, std::string& problem) {
    std::string text;
    unsigned long error = 0;
    if (!ReadFileText(path, text, error)) {
        problem = "cannot read " + ToUtf8(path) + " (error " + std::to_string(error) + ")";
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

const SDumpModule* ModuleAt(const SMinidump& dump, uint64_t address) {
    for (const SDumpModule& module : dump.modules)
        if (address >= module.base && address - module.base < module.size) return &module;
    return nullptr;
}

std::string ModuleFileName(const SDumpModule& module) {
    const size_t slash = module.path.find_last_of("\\/");
    return slash == std::string::npos ? module.path : module.path.substr(slash + 1);
}

bool ThreadRegisters(const std::vector<uint8_t>& bytes, const SMinidump& dump, const SDumpThread& thread,
                     uint64_t& instruction, uint64_t& stack, std::string& problem) {
    if (!dump.hasSystemInfo) {
        problem = "the dump names no processor architecture";
        return false;
    }
    const CBytes data(bytes);
    const SDumpLocation& context = thread.context;
    if (!data.Fits(context)) {
        problem = "the thread's context lies outside the file";
        return false;
    }
    if (dump.processorArchitecture == kDumpArchitectureX86) {
        uint32_t eip = 0, esp = 0;
        if (context.size < kX86EspOffset + 4 || !data.U32(context.rva + kX86EipOffset, eip) ||
            !data.U32(context.rva + kX86EspOffset, esp)) {
            problem = "the thread's x86 context is too short (" + std::to_string(context.size) + " bytes)";
            return false;
        }
        instruction = eip;
        stack = esp;
        return true;
    }
    if (dump.processorArchitecture == kDumpArchitectureX64) {
        if (context.size < kX64RipOffset + 8 || !data.U64(context.rva + kX64RipOffset, instruction) ||
            !data.U64(context.rva + kX64RspOffset, stack)) {
            problem = "the thread's x64 context is too short (" + std::to_string(context.size) + " bytes)";
            return false;
        }
        return true;
    }
    problem = "the dump's processor architecture " + std::to_string(dump.processorArchitecture) +
              " is neither x86 nor x64";
    return false;
}

std::vector<uint64_t> CodeAddressesOnStack(const std::vector<uint8_t>& bytes, const SMinidump& dump,
                                           const SDumpThread& thread, uint64_t from, size_t most) {
    std::vector<uint64_t> found;
    const CBytes data(bytes);
    if (!dump.hasSystemInfo || !data.Fits(thread.stack)) return found;
    const bool wide = dump.processorArchitecture == kDumpArchitectureX64;
    if (!wide && dump.processorArchitecture != kDumpArchitectureX86) return found;
    const uint32_t step = wide ? 8 : 4;
    uint64_t skip = 0;  // bytes of kept stack below `from`
    if (from > thread.stackStart) skip = from - thread.stackStart;
    // return addresses are pushed at aligned slots
    skip = (skip + step - 1) / step * step;
    for (uint64_t at = skip; at + step <= thread.stack.size && found.size() < most; at += step) {
        uint64_t value = 0;
        if (wide) {
            data.U64(thread.stack.rva + at, value);
        } else {
            uint32_t narrow = 0;
            data.U32(thread.stack.rva + at, narrow);
            value = narrow;
        }
        if (ModuleAt(dump, value)) found.push_back(value);
    }
    return found;
}

std::string ExceptionKind(uint32_t code, const std::vector<uint64_t>& parameters) {
    const auto access = [&](const char* what) {
        if (parameters.size() < 2) return std::string(what);
        const char* verb = parameters[0] == 0 ? "reading" : parameters[0] == 1 ? "writing"
                           : parameters[0] == 8                                ? "executing"
                                                                               : "at";
        return std::string(what) + " " + verb + " " + Address(parameters[1]);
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
            return "fast-fail " + std::to_string(parameters[0]);
        default: return "exception " + Hex(code, 8);
    }
}

std::string CodePlace(const SMinidump& dump, uint64_t address) {
    const SDumpModule* module = ModuleAt(dump, address);
    if (!module) return Address(address) + " outside any module";
    char offset[24];
    std::snprintf(offset, sizeof offset, "+0x%llX", static_cast<unsigned long long>(address - module->base));
    return ModuleFileName(*module) + offset;
}

SCrashDescription DescribeCrash(const SMinidump& dump) {
    SCrashDescription crash;
    if (!dump.hasException || !dump.hasModules || !dump.hasThreads) {
        crash.problem = !dump.hasException ? "the dump holds no exception stream"
                        : !dump.hasModules ? "the dump holds no module list"
                                           : "the dump holds no thread list";
        return crash;
    }
    crash.readable = true;
    crash.code = dump.exception.code;
    crash.kind = ExceptionKind(crash.code, dump.exception.parameters);
    crash.address = dump.exception.address;
    if (const SDumpModule* module = ModuleAt(dump, crash.address)) {
        crash.module = ModuleFileName(*module);
        crash.offset = crash.address - module->base;
    }
    crash.onMainThread = !dump.threads.empty() && dump.threads.front().id == dump.exception.threadId;
    crash.text = crash.kind + (crash.module.empty() ? " at " : " in ") + CodePlace(dump, crash.address);
    if (!crash.onMainThread) crash.text += " on a thread the plug-in started";
    return crash;
}

SCrashDescription DescribeCrash(const std::vector<uint8_t>& bytes) {
    SMinidump dump;
    SCrashDescription crash;
    if (!ReadMinidump(bytes, dump, crash.problem)) return crash;
    return DescribeCrash(dump);
}

SCrashDescription DescribeCrashFile(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    SCrashDescription crash;
    if (!LoadDumpFile(path, bytes, crash.problem)) return crash;
    return DescribeCrash(bytes);
}

}  // namespace heliodrum
