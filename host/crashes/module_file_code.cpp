#include "host/crashes/module_file_code.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>

#include "host/files_and_texts/file_part.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

// A section's place in the image and in its file.
struct SCodeSection {
    uint32_t rva = 0;
    uint32_t size = 0;  // of its bytes in the file, at most its size in memory
    uint32_t fileOffset = 0;
};

// A module file opened once, with its executable sections; not `readable`
// when it is no PE image that can be read.
struct SModuleFile {
    bool readable = false;
    CScopedFileHandle file;
    std::vector<SCodeSection> code;
};

void OpenModuleFile(const std::string& path, SModuleFile& module) {
    module.file.Reset(CreateFileW(FromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!module.file) return;
    const HANDLE file = module.file.Get();
    IMAGE_DOS_HEADER dos;
    if (!ReadFileAt(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return;
    // the signature and the file header, the same for 32- and 64-bit images
    struct {
        DWORD signature;
        IMAGE_FILE_HEADER header;
    } nt;
    const uint32_t ntAt = static_cast<uint32_t>(dos.e_lfanew);
    if (!ReadFileAt(file, ntAt, &nt, sizeof nt) || nt.signature != IMAGE_NT_SIGNATURE) return;
    const uint32_t sectionsAt = ntAt + sizeof nt + nt.header.SizeOfOptionalHeader;
    for (uint32_t i = 0; i < nt.header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        if (!ReadFileAt(file, sectionsAt + i * sizeof section, &section, sizeof section)) return;
        if (!(section.Characteristics & IMAGE_SCN_MEM_EXECUTE)) continue;
        const uint32_t inMemory = section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData;
        module.code.push_back({section.VirtualAddress,
                               section.SizeOfRawData < inMemory ? section.SizeOfRawData : inMemory,
                               section.PointerToRawData});
    }
    module.readable = true;
}

bool EndsWithCallInFile(SModuleFile& module, uint64_t rva) {
    uint8_t before[7];
    for (const SCodeSection& section : module.code) {
        if (rva < section.rva + sizeof before || rva > static_cast<uint64_t>(section.rva) + section.size) continue;
        const uint32_t at = section.fileOffset + static_cast<uint32_t>(rva - section.rva - sizeof before);
        return ReadFileAt(module.file.Get(), at, before, sizeof before) && EndsWithCall(before);
    }
    return false;
}

}  // namespace

IsReturnAddress ReturnAddressCheckFromFiles(const SMinidump& dump) {
    // a few modules are asked about, each many times: each file is opened once
    auto opened = std::make_shared<std::map<uint64_t, SModuleFile>>();
    return [&dump, opened](uint64_t address) {
        const SDumpModule* module = ModuleAt(dump, address);
        if (!module) return false;
        const auto found = opened->find(module->base);
        SModuleFile& file = found != opened->end() ? found->second : (*opened)[module->base];
        if (found == opened->end()) OpenModuleFile(module->path, file);
        if (!file.readable) return true;
        return EndsWithCallInFile(file, address - module->base);
    };
}

}  // namespace heliodrum
