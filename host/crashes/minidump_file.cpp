/*
 * Parses a Windows minidump held in memory into an SMinidump and offers the lookups the crash
 * description relies on. ReadMinidump checks the signature and header and copies the stream
 * directory. It then reads the first stream of each type it knows through bounds-checked CBytes
 * reads, stopping at the first failing stream with a problem that names it. The list streams share
 * ReadList, which checks the record count against the stream's size before allocating.
 * ThreadRegisters and KeptStackWords go back to the raw bytes for a thread's context and kept
 * stack, and both need the system-info stream's architecture.
 */
#include "host/crashes/minidump_file.h"

#include <cstring>
#include <type_traits>

#include "host/crashes/minidump_format.h"
#include "host/files_and_texts/file_text.h"
#include "host/files_and_texts/hex_text.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

// ThreadRegisters and KeptStackWords compare the stream's value with the dump constants, so a
// build where these differ from the SDK's numbers fails to compile.
static_assert(kDumpArchitectureX86 == PROCESSOR_ARCHITECTURE_INTEL && kDumpArchitectureX64 == PROCESSOR_ARCHITECTURE_AMD64,
              "the system-info stream's architecture numbers");

using namespace minidump;

namespace {

// Bounds-checked reads: each says false instead of reading past the end, with
// sizes compared by subtraction so that no sum can wrap. A record is copied
// whole: the file is little-endian, as every Windows the host runs on.
class CBytes {
public:
    // Only a reference is held, so the vector must outlive the reader; each Read copies out of it.
    explicit CBytes(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    // offset <= size is tested first, so size - offset cannot underflow. With 100 bytes, Fits(96,
    // 4) is true and Fits(97, 4) false, and an offset near 2^64 is refused without any sum.
    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    bool Fits(const SDumpLocation& location) const { return Fits(location.rva, location.size); }

    // On a short buffer the record is left untouched and false comes back; callers that ignore the
    // result have already checked the range.
    template <typename TRecord>
    bool Read(uint64_t offset, TRecord& record) const {
        static_assert(std::is_trivially_copyable<TRecord>::value, "a record of the file");
        if (!Fits(offset, sizeof record)) return false;
        std::memcpy(&record, m_bytes.data() + offset, sizeof record);
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

SDumpLocation Location(const MINIDUMP_LOCATION_DESCRIPTOR& descriptor) {
    SDumpLocation location;
    location.size = descriptor.DataSize;
    location.rva = descriptor.Rva;
    return location;
}

// Names a stream for problem messages; unknown types show their number.
std::string StreamName(uint32_t type) {
    switch (type) {
        case ThreadListStream: return "thread list";
        case ModuleListStream: return "module list";
        case MemoryListStream: return "memory list";
        case ExceptionStream: return "exception stream";
        case SystemInfoStream: return "system info";
        case CommentStreamA: return "comment";
        case CommentStreamW: return "UTF-16 comment";
        default: return "stream " + std::to_string(type);
    }
}

// A list stream: a 32-bit count, then the records. They must lie inside both
// the stream and the buffer, so a huge count is refused before anything is
// allocated. `take` turns record `index` into its item, or says why it cannot.
template <typename TRecord, typename TItem, typename TTake>
bool ReadList(const CBytes& data, const SDumpLocation& stream, std::vector<TItem>& items, std::string& problem,
              TTake take) {
    uint32_t count = 0;
    // The count lies at the stream's start; ReadMinidump has already checked that the whole stream
    // fits the buffer.
    if (stream.size < kListRecordsAt || !data.Read(stream.rva, count)) {
        problem = "too short for its count";
        return false;
    }
    // The product is computed in 64 bits so it cannot wrap. For example, 3 records of 48 bytes
    // need kListRecordsAt + 144 bytes, and a count near 2^32 is refused against the stream's size
    // instead of being allocated.
    const uint64_t needed = kListRecordsAt + static_cast<uint64_t>(count) * sizeof(TRecord);
    if (needed > stream.size) {
        problem = std::to_string(count) + " records of " + std::to_string(sizeof(TRecord)) +
                  " bytes do not fit in its " + std::to_string(stream.size) + " bytes";
        return false;
    }
    // Items are sized before the loop so `take` fills each in place; after a failure they hold the
    // entries read so far.
    items.assign(count, TItem());
    for (uint32_t i = 0; i < count; ++i) {
        TRecord record;
        // The result is ignored: the needed check keeps every record inside the stream, and the
        // stream inside the buffer.
        data.Read(stream.rva + kListRecordsAt + static_cast<uint64_t>(i) * sizeof record, record);
        if (!take(record, i, items[i], problem)) return false;
    }
    return true;
}

// A MINIDUMP_STRING: its byte count without the terminating zero, then UTF-16.
bool ReadName(const CBytes& data, uint32_t rva, std::string& name, std::string& problem) {
    uint32_t length = 0;
    if (!data.Read(rva + offsetof(MINIDUMP_STRING, Length), length)) {
        problem = "name at " + HexText(rva, 8) + " lies outside the file";
        return false;
    }
    const uint64_t unitsAt = static_cast<uint64_t>(rva) + offsetof(MINIDUMP_STRING, Buffer);
    // An odd byte count is not whole UTF-16. A count over kMostNameUnits units is refused, and
    // Fits works on the 64-bit position so rva plus the header cannot wrap.
    if (length % 2 != 0 || length / 2 > kMostNameUnits || !data.Fits(unitsAt, length)) {
        problem = "name at " + HexText(rva, 8) + " of " + std::to_string(length) + " bytes does not fit the file";
        return false;
    }
    // Units are read one at a time, so the result does not depend on the buffer's alignment; each
    // read lies inside the range just checked.
    std::wstring wide(length / 2, L'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        uint16_t unit = 0;
        data.Read(unitsAt + i * sizeof unit, unit);
        wide[i] = static_cast<wchar_t>(unit);
    }
    name = ToUtf8(wide);
    return true;
}

bool ReadException(const CBytes& data, const SDumpLocation& stream, SDumpException& exception,
                   std::string& problem) {
    MINIDUMP_EXCEPTION_STREAM record;
    // A stream shorter than a full exception record is refused rather than read in part.
    if (stream.size < sizeof record || !data.Read(stream.rva, record)) {
        problem = std::to_string(stream.size) + " bytes are fewer than its " + std::to_string(sizeof record);
        return false;
    }
    const MINIDUMP_EXCEPTION& fault = record.ExceptionRecord;
    // A count beyond the record's fixed parameter array would copy past it, so it is refused.
    if (fault.NumberParameters > kMostExceptionParameters) {
        problem = std::to_string(fault.NumberParameters) + " parameters are more than a record holds (" +
                  std::to_string(kMostExceptionParameters) + ")";
        return false;
    }
    exception.threadId = record.ThreadId;
    exception.code = fault.ExceptionCode;
    exception.flags = fault.ExceptionFlags;
    exception.address = fault.ExceptionAddress;
    exception.parameters.assign(fault.ExceptionInformation, fault.ExceptionInformation + fault.NumberParameters);
    // Only the context's location is kept; ThreadRegisters reads it later, when needed.
    exception.context = Location(record.ThreadContext);
    return true;
}

bool ReadModules(const CBytes& data, const SDumpLocation& stream, std::vector<SDumpModule>& modules,
                 std::string& problem) {
    return ReadList<MINIDUMP_MODULE>(
        data, stream, modules, problem,
        [&data](const MINIDUMP_MODULE& record, uint32_t index, SDumpModule& module, std::string& why) {
            // A module whose name cannot be read fails the whole list, with the problem naming its
            // index, e.g. "module 2's name at ...".
            module.base = record.BaseOfImage;
            module.size = record.SizeOfImage;
            std::string nameProblem;
            if (ReadName(data, record.ModuleNameRva, module.path, nameProblem)) return true;
            why = "module " + std::to_string(index) + "'s " + nameProblem;
            return false;
        });
}

bool ReadThreads(const CBytes& data, const SDumpLocation& stream, std::vector<SDumpThread>& threads,
                 std::string& problem) {
    return ReadList<MINIDUMP_THREAD>(data, stream, threads, problem,
                                     [](const MINIDUMP_THREAD& record, uint32_t, SDumpThread& thread, std::string&) {
                                         // Nothing is checked here: the stack and context
                                         // locations are bounds-checked when KeptStackWords or
                                         // ThreadRegisters use them.
                                         thread.id = record.ThreadId;
                                         thread.stackStart = record.Stack.StartOfMemoryRange;
                                         thread.stack = Location(record.Stack.Memory);
                                         thread.context = Location(record.ThreadContext);
                                         return true;
                                     });
}

bool ReadMemory(const CBytes& data, const SDumpLocation& stream, std::vector<SDumpMemoryRange>& ranges,
                std::string& problem) {
    return ReadList<MINIDUMP_MEMORY_DESCRIPTOR>(
        data, stream, ranges, problem,
        [](const MINIDUMP_MEMORY_DESCRIPTOR& record, uint32_t, SDumpMemoryRange& range, std::string&) {
            range.start = record.StartOfMemoryRange;
            range.location = Location(record.Memory);
            return true;
        });
}

bool ReadSystemInfo(const CBytes& data, const SDumpLocation& stream, uint16_t& architecture, std::string& problem) {
    // Only the processor architecture is kept from this record.
    MINIDUMP_SYSTEM_INFO record;
    if (stream.size < sizeof record || !data.Read(stream.rva, record)) {
        problem = std::to_string(stream.size) + " bytes are fewer than its " + std::to_string(sizeof record);
        return false;
    }
    architecture = record.ProcessorArchitecture;
    return true;
}

// A comment longer than this is no note of ours; the rest is left unread.
constexpr uint32_t kMostCommentBytes = 4096;

// Reads straight from the buffer, relying on ReadMinidump having checked that the stream fits. It
// stops at the first zero or at kMostCommentBytes, so a 10000-byte stream gives at most 4096
// characters.
void ReadComment(const std::vector<uint8_t>& bytes, const SDumpLocation& stream, std::string& comment) {
    const uint32_t size = stream.size < kMostCommentBytes ? stream.size : kMostCommentBytes;
    const char* const text = reinterpret_cast<const char*>(bytes.data() + stream.rva);
    size_t length = 0;
    while (length < size && text[length] != 0) ++length;
    comment.assign(text, length);
}

// The same for the UTF-16 one, in code units; an odd last byte is left out.
void ReadWideComment(const CBytes& data, const SDumpLocation& stream, std::string& comment) {
    // at + 2 <= size leaves an odd last byte out, e.g. a 7-byte stream gives at most 3 units.
    const uint32_t size = stream.size < kMostCommentBytes ? stream.size : kMostCommentBytes;
    std::wstring wide;
    for (uint32_t at = 0; at + sizeof(uint16_t) <= size; at += sizeof(uint16_t)) {
        uint16_t unit = 0;
        data.Read(static_cast<uint64_t>(stream.rva) + at, unit);
        if (unit == 0) break;
        wide += static_cast<wchar_t>(unit);
    }
    comment = ToUtf8(wide);
}

// The stream types ReadMinidump handles. Others are skipped before their fit is checked, so a
// malformed stream of an unused type never fails the read.
bool IsStreamRead(uint32_t type) {
    return type == ThreadListStream || type == ModuleListStream || type == MemoryListStream ||
           type == ExceptionStream || type == SystemInfoStream || type == CommentStreamA || type == CommentStreamW;
}

}  // namespace

bool ReadMinidump(const std::vector<uint8_t>& bytes, SMinidump& dump, std::string& problem) {
    // Starts from an empty SMinidump so that nothing of a previously read dump remains.
    dump = SMinidump();
    const CBytes data(bytes);
    uint32_t signature = 0;
    // The signature is read before the full header, so a file that is merely short is told apart
    // from one that is not a minidump.
    if (!data.Read(offsetof(MINIDUMP_HEADER, Signature), signature) || signature != kSignature) {
        problem = bytes.size() < sizeof signature
                      ? "the file is too short for a minidump (" + std::to_string(bytes.size()) + " bytes)"
                      : "the file does not start with MDMP";
        return false;
    }
    MINIDUMP_HEADER header;
    if (!data.Read(0, header)) {
        problem = "the minidump header is cut short (" + std::to_string(bytes.size()) + " of " +
                  std::to_string(sizeof header) + " bytes)";
        return false;
    }
    dump.version = header.Version;
    dump.streamCount = header.NumberOfStreams;
    dump.directoryRva = header.StreamDirectoryRva;
    dump.flags = header.Flags;
    // The product is computed in 64 bits, so a huge stream count cannot wrap past the file's size.
    if (!data.Fits(dump.directoryRva, static_cast<uint64_t>(dump.streamCount) * sizeof(MINIDUMP_DIRECTORY))) {
        problem = "the stream directory (" + std::to_string(dump.streamCount) + " streams at " +
                  HexText(dump.directoryRva, 8) + ") lies outside the file of " + std::to_string(bytes.size()) +
                  " bytes";
        return false;
    }
    dump.streams.resize(dump.streamCount);
    for (uint32_t i = 0; i < dump.streamCount; ++i) {
        MINIDUMP_DIRECTORY entry;
        // Each entry lies inside the directory range just checked.
        data.Read(dump.directoryRva + static_cast<uint64_t>(i) * sizeof entry, entry);
        dump.streams[i].type = entry.StreamType;
        dump.streams[i].location = Location(entry.Location);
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
        // A stream of a used type that lies outside the file fails the whole read; ReadComment
        // depends on this check having passed.
        if (!data.Fits(stream.location)) {
            problem = "the " + name + " (" + std::to_string(stream.location.size) + " bytes at " +
                      HexText(stream.location.rva, 8) + ") lies outside the file of " + std::to_string(bytes.size()) +
                      " bytes";
            return false;
        }
        std::string why;
        bool read = true;
        switch (stream.type) {
            case ExceptionStream:
                // Each has-flag records whether its stream parsed; on failure the read stops below
                // anyway.
                read = dump.hasException = ReadException(data, stream.location, dump.exception, why);
                break;
            case ModuleListStream:
                read = dump.hasModules = ReadModules(data, stream.location, dump.modules, why);
                break;
            case ThreadListStream:
                read = dump.hasThreads = ReadThreads(data, stream.location, dump.threads, why);
                break;
            case MemoryListStream:
                read = ReadMemory(data, stream.location, dump.memory, why);
                break;
            case SystemInfoStream:
                read = dump.hasSystemInfo = ReadSystemInfo(data, stream.location, dump.processorArchitecture, why);
                break;
            case CommentStreamA:  // checked to fit above
                ReadComment(bytes, stream.location, dump.comment);
                break;
            case CommentStreamW:
                // The UTF-16 comment carries the server's place within a check and goes to
                // `place`. The ANSI comment holds the notes that HasDumpNote and
                // WithUnloadedModules look for.
                ReadWideComment(data, stream.location, dump.place);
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
    // The whole file is read as text and copied byte for byte; a failure reports the system's
    // error number.
    if (!ReadFileText(path, text, error)) {
        problem = "cannot read " + ToUtf8(path) + " (error " + std::to_string(error) + ")";
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// Returns the first module in list order that contains the address. Testing address - base < size
// avoids the overflow base + size could cause. With base 0x1000 and size 0x500, 0x14FF is inside
// and 0x1500 is not.
const SDumpModule* ModuleAt(const SMinidump& dump, uint64_t address) {
    for (const SDumpModule& module : dump.modules)
        if (address >= module.base && address - module.base < module.size) return &module;
    return nullptr;
}

// A note matches only a whole line equal to it, e.g. "b" is found in "a\nb" but not in "a\nbc".
bool HasDumpNote(const std::string& comment, const char* note) {
    const std::string wanted(note);
    for (size_t start = 0; start <= comment.size();) {
        size_t end = comment.find('\n', start);
        if (end == std::string::npos) end = comment.size();
        if (comment.compare(start, end - start, wanted) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string ModuleFileName(const SDumpModule& module) { return FileNameOf(module.path); }

// Needs the system-info stream's architecture. On x86 it reads Eip and Esp at their WOW64_CONTEXT
// offsets and widens them. On x64 it reads Rip and Rsp. In each case the context must reach the
// end of those registers.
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
        DWORD eip = 0, esp = 0;
        if (context.size < kX86RegistersEnd || !data.Read(context.rva + offsetof(WOW64_CONTEXT, Eip), eip) ||
            !data.Read(context.rva + offsetof(WOW64_CONTEXT, Esp), esp)) {
            problem = "the thread's x86 context is too short (" + std::to_string(context.size) + " bytes)";
            return false;
        }
        instruction = eip;
        stack = esp;
        return true;
    }
    if (dump.processorArchitecture == kDumpArchitectureX64) {
        if (context.size < kX64RegistersEnd ||
            !data.Read(context.rva + offsetof(SX64ContextStart, Rip), instruction) ||
            !data.Read(context.rva + offsetof(SX64ContextStart, Rsp), stack)) {
            problem = "the thread's x64 context is too short (" + std::to_string(context.size) + " bytes)";
            return false;
        }
        return true;
    }
    problem = "the dump's processor architecture " + std::to_string(dump.processorArchitecture) +
              " is neither x86 nor x64";
    return false;
}

// Returns the kept stack words from `from` up to the end of the kept memory; a `from` below the
// stack's start begins at its first word. The result is empty when there is no system info, when
// the stack lies outside the file, when the architecture is unknown, or when `from` is past the
// kept range.
std::vector<uint64_t> KeptStackWords(const std::vector<uint8_t>& bytes, const SMinidump& dump,
                                     const SDumpThread& thread, uint64_t from) {
    std::vector<uint64_t> words;
    const CBytes data(bytes);
    if (!dump.hasSystemInfo || !data.Fits(thread.stack)) return words;
    const bool wide = dump.processorArchitecture == kDumpArchitectureX64;
    if (!wide && dump.processorArchitecture != kDumpArchitectureX86) return words;
    const uint32_t step = wide ? sizeof(uint64_t) : sizeof(uint32_t);
    uint64_t skip = 0;  // bytes of kept stack below `from`
    if (from > thread.stackStart) skip = from - thread.stackStart;
    // values are pushed at aligned slots
    skip = (skip + step - 1) / step * step;
    // A partial word at the end of the kept stack is left out.
    for (uint64_t at = skip; at + step <= thread.stack.size; at += step) {
        uint64_t value = 0;
        if (wide) {
            data.Read(thread.stack.rva + at, value);
        } else {
            uint32_t narrow = 0;
            data.Read(thread.stack.rva + at, narrow);
            value = narrow;
        }
        words.push_back(value);
    }
    return words;
}

}  // namespace heliodrum
