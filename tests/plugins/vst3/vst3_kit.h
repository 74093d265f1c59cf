#pragma once
// The common part of every VST 3 test plug-in: the module exports, one factory
// and one component implementation that answer from a description, and the
// counters. Each plug-in's own source describes what sets it apart in
// DescribeVst3TestPlugin.
#include <cstdint>

#include "probe/vst3/vst3_interface.h"
#include "tests/plugins/vst3/vst3_test_counters.h"

struct STestVst3Bus {
    vst3::MediaType mediaType;
    vst3::BusDirection direction;
    int32_t channelCount;
    const char16_t* name;
    vst3::BusType busType;
    uint32_t flags;
};

struct STestVst3Class {
    vst3::STuid cid{};
    const char* category = vst3::kVstAudioEffectClass;
    // For PClassInfo and PClassInfo2; the unicode record widens it unless
    // unicodeName is given.
    const char* name = "";
    const char16_t* unicodeName = nullptr;
    const char* vendor = "Heliodrum Test Plug-ins";
    const char* version = "1.0.0";
    const char* sdkVersion = "VST 3.7.9";
    const char* subCategories = "Fx";
    uint32_t classFlags = 0;
    int32_t cardinality = vst3::PClassInfo::kManyInstances;
    // getClassInfo and getClassInfo2 answer kResultFalse (and an all-zero
    // record) for it; only getClassInfoUnicode describes it.
    bool unicodeOnly = false;
    // createInstance answers kNoInterface and stores null.
    bool createFails = false;
    const STestVst3Bus* buses = nullptr;
    int32_t busCount = 0;
    // The answer of getControllerClassId; null: kResultFalse.
    const vst3::STuid* controller = nullptr;
};

struct STestVst3Plugin {
    const char* vendor = "Heliodrum Test Plug-ins";
    const char* url = "https://heliodrum.example/test-plugins";
    const char* email = "mailto:test-plugins@heliodrum.example";
    int32_t factoryFlags = vst3::PFactoryInfo::kUnicode;
    // The richest factory interface queryInterface admits to: 1, 2 or 3.
    int32_t factoryLevel = 3;
    const STestVst3Class* classes = nullptr;
    int32_t classCount = 0;
    // What InitDll answers.
    bool initDllResult = true;
    // The class records are reached through a table that only InitDll sets up,
    // so reading one without InitDll faults.
    bool classesNeedInitDll = false;
    // Each component starts a thread in initialize that, once terminate came
    // (or the component went away without it), waits a moment and calls the
    // host context's IHostApplication::getName through a reference of its own.
    bool lateHostThread = false;
    // Runs inside GetPluginFactory; what it returns is what GetPluginFactory
    // returns (the factory comes with the caller's reference already added).
    vst3::IPluginFactory* (*onGetPluginFactory)(vst3::IPluginFactory* factory) = nullptr;
    // Runs at the start of every component's initialize.
    void (*onInitialize)() = nullptr;
};

// Defined by each plug-in's source; called once, at the module's first export
// call, on a description in its default state.
void DescribeVst3TestPlugin(STestVst3Plugin& plugin);

// A real access violation: a write through a null pointer the compiler cannot see.
void WriteThroughNullVst3();
