#pragma once
// Reads a whole file as bytes.
#include <string>

namespace heliodrum {

// False with the system's error code when the file cannot be opened or read.
bool ReadFileText(const std::wstring& path, std::string& text, unsigned long& error);

}  // namespace heliodrum
