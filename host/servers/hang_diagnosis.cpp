/*
 * Diagnoses a hung server in two stages: it first describes and photographs each visible window of
 * the process, then writes a minidump, reads it back and asks the stack scan where the server
 * waits. The scan gets the system folder, a return-address check and a live stack reader built on
 * the same process handle. Each failure on the way goes into the diagnosis's problem fields and
 * into a reason handed to HangText, so the result always carries a non-empty sentence.
 */
#include "host/servers/hang_diagnosis.h"

#include "host/crashes/minidump_file.h"
#include "host/servers/live_stack.h"
#include "host/servers/process_dump.h"
#include "host/stacks/stack_scan.h"
#include "host/servers/window_picture.h"
#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

namespace {

// A failed call returns 0, and a buffer that is too small returns the size it would need (at least
// MAX_PATH); both cases give an empty string.
std::string WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return ToUtf8(std::wstring(folder, length < MAX_PATH ? length : 0));
}

}  // namespace

// With no windows, the sentence comes from the waiting place or from the unknown reason. With
// windows, each is named in turn and joined by " and ", e.g. `a dialog "Licence" — "Enter your
// serial number." and a window without a title`, and the waiting place follows in parentheses.
std::string HangText(const std::vector<SWindowSeen>& windows, const std::string& waitingIn,
                     const std::string& unknownWhy) {
    if (windows.empty()) {
        if (!waitingIn.empty()) return "the server waits in " + waitingIn;
        return "the server shows no window and where it waits is unknown" +
               (unknownWhy.empty() ? std::string() : ": " + unknownWhy);
    }
    std::string text = "the plug-in shows ";
    for (size_t i = 0; i < windows.size(); ++i) {
        const SWindowSeen& window = windows[i];
        if (i > 0) text += " and ";
        text += window.className == "#32770" ? "a dialog" : "a window";
        text += window.title.empty() ? " without a title" : " \"" + OneLine(window.title) + "\"";
        if (!window.message.empty()) text += " \xE2\x80\x94 \"" + window.message + "\"";
    }
    if (!waitingIn.empty()) text += " (the server waits in " + waitingIn + ")";
    return text;
}

SHangDiagnosis DiagnoseHungServer(DWORD processId, HANDLE process, const std::wstring& folder,
                                  const std::wstring& namePrefix, DWORD audioThreadId) {
    SHangDiagnosis diagnosis;
    // the windows first: writing the dump holds the process's threads for seconds
    int number = 0;
    for (HWND window : VisibleWindowsOf(processId)) {
        SWindowSeen seen = DescribeWindow(window);
        // n counts every visible window from 1, including those whose picture fails, so the file
        // numbers follow the order of the windows list.
        const std::wstring path = folder + L"\\" + namePrefix + L"-window-" + std::to_wstring(++number) + L".png";
        if (SaveWindowPicture(window, path, seen.pictureProblem)) seen.picturePath = ToUtf8(path);
        diagnosis.windows.push_back(seen);
    }

    const std::wstring dumpPath = folder + L"\\" + namePrefix + L"-hang.mdmp";
    std::string unknownWhy;
    if (WriteProcessDump(processId, process, dumpPath, diagnosis.dumpProblem)) {
        diagnosis.dumpPath = ToUtf8(dumpPath);
        std::vector<uint8_t> bytes;
        SMinidump dump;
        // Both calls write into dumpProblem, and the short-circuit stops at the first failure, so
        // the text names that one.
        if (!LoadDumpFile(dumpPath, bytes, diagnosis.dumpProblem) ||
            !ReadMinidump(bytes, dump, diagnosis.dumpProblem)) {
            unknownWhy = "the dump cannot be read: " + diagnosis.dumpProblem;
        } else {
            diagnosis.waitingIn = WaitingPlace(bytes, dump, WindowsFolder(), ReturnAddressCheck(process),
                                               LiveStackOf(process), unknownWhy, audioThreadId);
        }
    } else {
        unknownWhy = "no dump: " + diagnosis.dumpProblem;
    }
    diagnosis.text = HangText(diagnosis.windows, diagnosis.waitingIn, unknownWhy);
    return diagnosis;
}

}  // namespace heliodrum
