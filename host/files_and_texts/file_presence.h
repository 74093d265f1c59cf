#pragma once
// Whether a path names an existing file or folder, asked of the file system
// (a missing path, or one that cannot be looked at, is neither).
#include <string>

namespace heliodrum {

bool IsExistingFile(const std::wstring& path);
bool IsExistingFolder(const std::wstring& path);

}  // namespace heliodrum
