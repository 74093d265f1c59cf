#pragma once
// What the kit's objects share among themselves (the plug-ins' own sources
// use vst3_kit.h only): the module's description and counters, the buses of a
// class, the host context as a component or controller keeps it, the settings
// a component saves (and its controller mirrors), and the makers of the
// objects that process and control.
#include <windows.h>

#include <cstdint>

#include "probe/vst3/vst3_object_base.h"
#include "tests/plugins/vst3/vst3_kit.h"

STestVst3Counters& KitCounters();
const STestVst3Plugin& KitPlugin();

bool IsKitAudioClass(const STestVst3Class& description);
int32_t CountKitBuses(const STestVst3Class& description, vst3::MediaType type, vst3::BusDirection dir);
// Null for a bus that is not there.
const STestVst3Bus* FindKitBus(const STestVst3Class& description, vst3::MediaType type, vst3::BusDirection dir,
                               int32_t index);
// getBusInfo's answer: kResultTrue, or kInvalidArgument for a bus that is not there.
vst3::tresult FillKitBusInfo(const STestVst3Class& description, vst3::MediaType type, vst3::BusDirection dir,
                             int32_t index, vst3::BusInfo& bus);

// The host context from initialize to terminate, with a reference of its own.
// initialize asks it for IHostApplication and its name (counted in
// hostNameAnswers) and, where the plug-in says so, starts the late thread
// (STestVst3Plugin::lateHostThread).
class CKitHostLink {
public:
    CKitHostLink() = default;
    CKitHostLink(const CKitHostLink&) = delete;
    CKitHostLink& operator=(const CKitHostLink&) = delete;
    // Released without terminate: the late thread still gets its turn.
    ~CKitHostLink();

    // kResultFalse when initialised already.
    vst3::tresult Initialize(vst3::FUnknown* context, bool lateThread);
    void Terminate();
    vst3::FUnknown* Context() const { return m_context; }

private:
    void StartLateThread();

    vst3::FUnknown* m_context = nullptr;
    HANDLE m_terminated = nullptr;
};

// What a processing component saves and its controller mirrors.
struct SKitSettings {
    float gain = 1.0f;
    int32_t lastNote = -1;  // the key of the last note-on, -1 before any
    uint32_t blocks = 0;    // process calls with frames
};

// "HDck", the payload's length, the payload. The length is written last,
// after a seek back, so a stream that cannot seek gets it wrong.
vst3::tresult WriteKitSettings(vst3::IBStream* stream, const SKitSettings& settings);
// kResultFalse for anything but such a state, a short one included.
vst3::tresult ReadKitSettings(vst3::IBStream* stream, SKitSettings& settings);

// New objects with one reference (the caller's) for an audio class with
// STestVst3Class::audio and a controller class with editController.
vst3::FUnknown* NewKitAudioComponent(const STestVst3Class& description);
vst3::FUnknown* NewKitController(const STestVst3Class& description);
// The objects of a compatibility class and an ARA main factory class; null
// for any other class.
vst3::FUnknown* NewKitBrowseObject(const STestVst3Class& description);
// The editor view of such a controller (STestVst3Controller), with one
// reference (the caller's); null when there was no memory for it.
vst3::IPlugView* NewKitEditorView(ETestVst3Fault fault);
