#include "host/servers/process_dump.h"

#include <mutex>

#include "host/files_and_texts/hex_text.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/dbghelp_functions.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

// dbghelp's functions are single-threaded: two workers must not write dumps at
// the same time.
std::mutex g_dbghelpLock;

}  // namespace

bool WriteProcessDump(DWORD processId, HANDLE process, const std::wstring& path, std::string& problem) {
    const CScopedModule dbghelp(LoadLibraryW(L"dbghelp.dll"));
    if (!dbghelp) {
        problem = "dbghelp.dll cannot be loaded (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    const MiniDumpWriteDumpFunction writeDump = FindMiniDumpWriter(dbghelp.Get());
    if (!writeDump) {
        problem = "dbghelp.dll has no MiniDumpWriteDump";
        return false;
    }
    bool written = false;
    {
        const CScopedFileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            problem = "cannot create " + ToUtf8(path) + " (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        const std::lock_guard<std::mutex> hold(g_dbghelpLock);
        // The server's Linux libraries stay listed: DBGHELP_NOLIVE in the
        // scanner's environment, even for a moment, would be inherited by a
        // server that another worker starts in that moment.
        const bool ready = SetUpSymbolHandler(dbghelp.Get(), process, EWineHostLibraries::kListed);
        written = writeDump(process, processId, file.Get(), MiniDumpNormal, nullptr, nullptr, nullptr) != FALSE;
        if (!written) {
            // its last error is an HRESULT, read in hexadecimal
            problem = "MiniDumpWriteDump failed (error " + HexText(GetLastError(), 8) + ")";
        }
        if (ready) CleanUpSymbolHandler(dbghelp.Get(), process);
    }
    if (!written) DeleteFileW(path.c_str());  // half a dump would pass for a whole one
    return written;
}

}  // namespace heliodrum
