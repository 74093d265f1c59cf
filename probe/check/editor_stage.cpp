// The editor stage: the plug-in's editor opened as a user opens it, on an
// instance that is set up and started, left to draw, pictured, and closed.
#include "probe/check/check_stages.h"

#include <initializer_list>

#include "probe/check/editor_frame.h"
#include "probe/check/editor_picture.h"
#include "crash/crash_dump.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

namespace {

// An editor draws for this long before it is pictured (many draw on a timer
// of their own), and for up to the longer time while it shows one colour
// only (a blank editor that is still starting up).
constexpr DWORD kEditorDrawMs = 500;
constexpr DWORD kEditorBlankPatienceMs = 3000;
constexpr DWORD kEditorLookAgainMs = 250;
// Messages its close posted are handled before the frame goes.
constexpr DWORD kEditorCloseMs = 50;
// How often an open editor is given the host's idle call, as hosts give it.
constexpr DWORD kEditorIdleMs = 30;

// Lets an open editor draw for `milliseconds`: its messages handled, its
// idle calls given.
void LetEditorDraw(ICheckedInstance& instance, CEditorFrame& frame, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += kEditorIdleMs) {
        frame.Pump(kEditorIdleMs);
        instance.IdleEditor();
    }
}

// Whether the server has a GPU drawing library loaded, which only a plug-in
// brings into it.
bool DrawsWithTheGpu() {
    for (const wchar_t* library : {L"opengl32.dll", L"d3d9.dll", L"d3d10.dll", L"d3d10_1.dll", L"d3d11.dll",
                                   L"d3d12.dll"})
        if (GetModuleHandleW(library)) return true;
    return false;
}

void PictureEditor(CCheckRecord& record, ICheckedInstance& instance, CEditorFrame& frame,
                   const CWideString& picturePath) {
    SetCrashPlace(L"editor, drawing");
    LetEditorDraw(instance, frame, kEditorDrawMs);
    CFramePixels pixels;
    CWideString problem;
    bool copied = frame.Copy(pixels, problem);
    for (DWORD waited = 0; copied && !HasMoreThanOneColour(pixels) && waited < kEditorBlankPatienceMs;
         waited += kEditorLookAgainMs) {
        LetEditorDraw(instance, frame, kEditorLookAgainMs);
        copied = frame.Copy(pixels, problem);
    }
    if (copied && !HasMoreThanOneColour(pixels)) {
        if (DrawsWithTheGpu()) {
            // a GPU-drawn editor gives Wine's window nothing to copy: its
            // one colour is no picture of it
            record.editorGpu = 1;
            LogInfo(L"Its editor draws with OpenGL or Direct3D: no picture under Wine\n");
            return;
        }
        LogInfo(L"Its editor showed one colour only\n");
    }
    record.editorGpu = 0;
    // a picture that cannot be taken or kept is ours to explain, not the plug-in's fault
    if (!copied || !SavePixelsAsPng(pixels, picturePath.Text(), problem)) {
        LogWarning(L"The editor is not pictured: %s\n", problem);
        return;
    }
    record.picture = picturePath;
    // the size it drew at, which an editor may have asked for after it opened
    record.editorWidth = pixels.Width();
    record.editorHeight = pixels.Height();
}

}  // namespace

void RunEditorStage(CCheckRun& run, ICheckedInstance& instance, const CWideString& picturePath) {
    run.Enter(ECheckStage::kEditor);
    CCheckRecord& record = run.Record();
    CEditorFrame frame;
    CWideString problem;
    if (!frame.Create(problem)) {
        LogWarning(L"The editor is not opened: %s\n", problem);
        return;
    }
    SetCrashPlace(L"editor, opening");
    if (!instance.OpenEditor(frame, problem)) {
        record.AddProblem(Format(L"its editor did not open: %s", problem));
        return;
    }
    if (frame.Width() > 0 && frame.Height() > 0) {
        record.editorWidth = frame.Width();
        record.editorHeight = frame.Height();
        frame.Show();
        PictureEditor(record, instance, frame, picturePath);
    } else {
        record.AddProblem(CWideString::From(L"its editor opened without a size a window could show"));
    }
    SetCrashPlace(L"editor, closing");
    instance.CloseEditor();
    frame.Pump(kEditorCloseMs);
    frame.Destroy();
    run.PlaceAtStage();
}
