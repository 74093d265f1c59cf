#include "host/files_and_texts/file_part.h"

namespace heliodrum {

bool ReadFileAt(HANDLE file, uint64_t offset, void* into, DWORD bytes) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ReadFile(file, into, bytes, &read, nullptr) &&
           read == bytes;
}

}  // namespace heliodrum
