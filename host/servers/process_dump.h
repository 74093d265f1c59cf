#pragma once
// A minidump of another process, written while it runs: the scanner keeps one
// of each hung server to find where it waits.
#include <windows.h>

#include <string>

namespace heliodrum {

// MiniDumpWriteDump from dbghelp.dll, loaded by name, with MiniDumpNormal.
// `process` needs query and read access. Takes seconds under Wine. A dump that
// could not be written whole is deleted again.
bool WriteProcessDump(DWORD processId, HANDLE process, const std::wstring& path, std::string& problem);

}  // namespace heliodrum
