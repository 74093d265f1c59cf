#pragma once
// A picture of a window as the screen shows it, kept as a PNG file: what a
// person at the desktop would have seen of the window a hung plug-in shows.
#include <windows.h>

#include <string>

namespace heliodrum {

// Copies what the screen shows of the window into a PNG file. False with the
// reason when the window has no picture on the screen or the file cannot be
// written.
bool SaveWindowPicture(HWND window, const std::wstring& path, std::string& problem);

}  // namespace heliodrum
