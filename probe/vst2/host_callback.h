#pragma once
// The host as every plug-in sees it: a VST 2.4 host working offline at
// 44100 Hz in blocks of 512 samples. Answers a fixed set of questions, logs
// every call, hands shell plug-ins the requested sub-plug-in id and notes when
// a plug-in asks for MIDI.
#include <cstdint>

#include <windows.h>

#include "probe/check/checked_plugin.h"
#include "probe/vst2/vst_interface.h"
#include "toolkit/shared_text.h"

// The sub-plug-in id of the current request while its probe runs, 0 otherwise;
// the request handler sets it around each probe.
extern int32_t g_currentShellId;
// Set when a plug-in sends audioMasterWantMidi; the probe clears it before the
// entry point and reads it when it decides whether the plug-in takes MIDI.
extern bool g_wantsMidiRequested;

// The host a check shows its plug-in, set while a check runs and null
// otherwise: the check's sample rate and block size, the transport of the
// block being processed, and what it counts. The callback logs nothing while
// it is set: a plug-in may ask for the time at every block, and the check
// reports in words instead. Calls made while no instance lives (the last one
// destroyed, no entry point running) are counted: only a thread of the
// plug-in's own can make them.
struct SCheckHost {
    double sampleRate = 48000;
    int32_t blockSize = 512;
    // audioMasterGetCurrentProcessLevel: realtime on the check's audio
    // thread, user elsewhere, offline on every thread while it renders
    // offline.
    volatile DWORD audioThread = 0;
    volatile bool offline = false;
    VstTimeInfo time = {};
    volatile long liveInstances = 0;
    volatile long creating = 0;  // inside the entry point
    volatile long callsWithoutInstance = 0;
    // The window an open editor lives in, and the thread that owns it: an
    // editor's audioMasterSizeWindow from that thread resizes it.
    IEditorFrame* editorFrame = nullptr;
    DWORD editorThread = 0;
};
extern SCheckHost* volatile g_checkHost;

// Runs on whatever thread the plug-in calls it from and takes no lock: it
// reads only the opcode and the data pointer and keeps no state of its own.
VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, void* ptr,
                                   float opt);

// The name of a host-callback opcode for the log; "<unknown>" for one without.
CWideString GetOpcodeName(int32_t opcode);
