#pragma once
// Made-up minidumps for the tests of the reader, the crash description and the
// stack scan.
#include <windows.h>
#include <dbghelp.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/crashes/minidump_file.h"

namespace heliodrum {

// The published sizes, written out here rather than taken from the
// declarations the reader uses, so that a wrong declaration shows.
constexpr size_t kDirectoryEntryBytes = 12;
constexpr size_t kModuleBytes = 108;
constexpr size_t kSystemInfoBytes = 56;
constexpr size_t kExceptionParameters = 15;

// Writes a minidump the way the format lays it out: header, directory, then
// each stream, the module names, contexts and stack memory last (so that any
// cut removes something a stream points at).
class CDumpBuilder {
public:
    struct SModule {
        uint64_t base;
        uint32_t size;
        std::u16string path;
    };
    struct SThread {
        uint32_t id;
        uint64_t stackStart;
        std::vector<uint8_t> stack;
        std::vector<uint8_t> context;
    };

    uint32_t signature = 0x504D444D;
    bool withException = true, withModules = true, withThreads = true, withSystemInfo = true;
    uint16_t architecture = kDumpArchitectureX64;
    uint32_t exceptionThread = 100;
    uint32_t code = 0xC0000005;
    uint64_t address = 0x10001A2B;
    std::vector<uint64_t> parameters = {1, 0};
    std::string comment;  // a comment stream (CommentStreamA) with this text and its zero; empty: none
    // a UTF-16 comment stream (CommentStreamW) with these units and, unless
    // `placeUnterminated`, their zero; empty: none
    std::u16string place;
    bool placeUnterminated = false;
    std::vector<uint8_t> exceptionContext;  // the faulting thread's CONTEXT at the fault; empty: none
    std::vector<SModule> modules = {{0x10000000, 0x8000, u"C:\\plugins\\plug.dll"},
                                    {0x7FF000000000, 0x100000, u"C:\\windows\\system32\\ntdll.dll"}};
    std::vector<SThread> threads = {{100, 0, {}, {}}, {200, 0, {}, {}}};

    // Offsets of the pieces in the last Build(), for tests that damage them.
    size_t directoryAt = 0, exceptionAt = 0, modulesAt = 0, threadsAt = 0, systemAt = 0;
    std::vector<size_t> nameAt;

    std::vector<uint8_t> Build() {
        std::vector<std::pair<uint32_t, std::function<void()>>> streams;
        bytes.clear();
        const uint32_t count =
            static_cast<uint32_t>(withException) + withModules + withThreads + withSystemInfo + !comment.empty() +
            !place.empty();
        Put32(signature);
        Put32(0xA793);
        Put32(count);
        Put32(32);
        Put32(0);
        Put32(0);
        Put64(0);  // MiniDumpNormal
        directoryAt = bytes.size();
        bytes.resize(bytes.size() + count * kDirectoryEntryBytes);
        size_t entry = 0;
        const auto stream = [&](uint32_t type, size_t at) {
            const size_t slot = directoryAt + entry++ * kDirectoryEntryBytes;
            Set32(slot, type);
            Set32(slot + 4, static_cast<uint32_t>(bytes.size() - at));
            Set32(slot + 8, static_cast<uint32_t>(at));
        };
        std::vector<size_t> contextSlots, stackSlots;
        size_t exceptionContextSlot = 0;
        if (withException) {
            exceptionAt = bytes.size();
            Put32(exceptionThread);
            Put32(0);
            Put32(code);
            Put32(0);  // flags
            Put64(0);  // nested record
            Put64(address);
            Put32(static_cast<uint32_t>(parameters.size()));
            Put32(0);
            for (size_t i = 0; i < kExceptionParameters; ++i) Put64(i < parameters.size() ? parameters[i] : 0);
            exceptionContextSlot = bytes.size();
            Put32(0);  // the context's location: placed at the end
            Put32(0);
            stream(ExceptionStream, exceptionAt);
        }
        if (!comment.empty()) {
            const size_t at = bytes.size();
            bytes.insert(bytes.end(), comment.begin(), comment.end());
            bytes.push_back(0);
            stream(CommentStreamA, at);
        }
        if (!place.empty()) {
            const size_t at = bytes.size();
            for (char16_t unit : place) Put16(unit);
            if (!placeUnterminated) Put16(0);
            stream(CommentStreamW, at);
        }
        if (withSystemInfo) {
            systemAt = bytes.size();
            bytes.resize(bytes.size() + kSystemInfoBytes);
            Set16(systemAt, architecture);
            stream(SystemInfoStream, systemAt);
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
                Put64(thread.stackStart);
                stackSlots.push_back(bytes.size());
                Put32(0);
                Put32(0);
                contextSlots.push_back(bytes.size());
                Put32(0);
                Put32(0);
            }
            stream(ThreadListStream, threadsAt);
        }
        std::vector<size_t> nameSlots;
        if (withModules) {
            modulesAt = bytes.size();
            Put32(static_cast<uint32_t>(modules.size()));
            for (const SModule& module : modules) {
                const size_t start = bytes.size();
                Put64(module.base);
                Put32(module.size);
                Put32(0);
                Put32(0);
                nameSlots.push_back(bytes.size());
                Put32(0);
                bytes.resize(start + kModuleBytes);
            }
            stream(ModuleListStream, modulesAt);
        }
        nameAt.clear();
        for (size_t i = 0; i < nameSlots.size(); ++i) {
            nameAt.push_back(bytes.size());
            Set32(nameSlots[i], static_cast<uint32_t>(bytes.size()));
            Put32(static_cast<uint32_t>(modules[i].path.size() * 2));
            for (char16_t unit : modules[i].path) Put16(unit);
            Put16(0);
        }
        for (size_t i = 0; i < contextSlots.size(); ++i) {
            Place(contextSlots[i], threads[i].context);
            Place(stackSlots[i], threads[i].stack);
        }
        if (withException) Place(exceptionContextSlot, exceptionContext);
        return bytes;
    }

private:
    void Put16(uint32_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void Put32(uint32_t value) {
        Put16(value & 0xFFFF);
        Put16(value >> 16);
    }
    void Put64(uint64_t value) {
        Put32(static_cast<uint32_t>(value));
        Put32(static_cast<uint32_t>(value >> 32));
    }
    void Set16(size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    void Set32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // Appends a blob and points a location descriptor at it.
    void Place(size_t slot, const std::vector<uint8_t>& blob) {
        if (blob.empty()) return;
        Set32(slot, static_cast<uint32_t>(blob.size()));
        Set32(slot + 4, static_cast<uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), blob.begin(), blob.end());
    }

    std::vector<uint8_t> bytes;
};

inline void Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace heliodrum
