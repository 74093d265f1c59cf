#pragma once
// The windows a hung server shows (a licence dialog, an error box that waits
// for a click) and what they say, read while it still runs.
//
// Windows need a display: without one a plug-in's message box returns at once
// instead of waiting, so a hang without windows is the only kind seen there.
#include <windows.h>

#include <string>
#include <vector>

namespace heliodrum {

struct SWindowSeen {
    std::string title;      // UTF-8, as the title bar shows it
    std::string className;  // "#32770" for a dialog or message box
    // The non-empty texts of its visible child controls, in their order: a
    // message box's message, then its buttons.
    std::vector<std::string> texts;
    // What the window says: the texts of its static controls on one line (a
    // message box's message); empty when it has none.
    std::string message;
    std::string picturePath;     // UTF-8; empty when no picture could be taken
    std::string pictureProblem;  // why not
};

// The visible top-level windows of a process, in z-order, the badge (the
// server's own) left out.
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// Title, class and control texts; never waits long on a window that does not
// answer its messages. Leaves the picture alone.
SWindowSeen DescribeWindow(HWND window);

// A window's text on one line: line breaks and runs of blanks become one
// blank, and a text longer than a list reader takes in is cut with "...".
std::string OneLine(const std::string& text);

}  // namespace heliodrum
