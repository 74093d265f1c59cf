#pragma once
// The parts of a Windows path, for either separator.
#include <string>

namespace heliodrum {

// The last part of a path: the file (or folder) name; the path itself when it has no separator.
std::wstring FileNameOf(const std::wstring& path);
std::string FileNameOf(const std::string& path);

// The folder a path is in, without a trailing separator; "." when it names none.
std::wstring FolderOf(const std::wstring& path);

}  // namespace heliodrum
