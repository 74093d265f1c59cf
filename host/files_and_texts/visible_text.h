#pragma once
// Texts that came from a plug-in (its names, its reasons, the titles of its
// windows) or from the disk (file names) are shown to a person, on a terminal
// or a page, with every character that would act instead of show written as a
// visible escape: C0 controls but tab (an escape sequence could retitle the
// terminal, clear it or overwrite the progress line), DEL, C1 controls, and
// the bidirectional controls that reorder what follows them on screen. The
// list and the events keep the exact text; only what people read is changed.
#include <string>

namespace heliodrum {

// The UTF-8 text with those characters as "\x1b" (one byte below 0x80 or a
// C1 control) or "\u202e" (a bidirectional control); a byte that is not part
// of valid UTF-8 becomes "\xff". Everything else, backslashes included, stays.
// With `keepLineFeeds` a line feed stays itself: a page shows a dialog's
// lines as lines, where on a terminal it would start a line of its own.
std::string VisibleControls(const std::string& text, bool keepLineFeeds = false);

}  // namespace heliodrum
