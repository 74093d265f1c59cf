#pragma once
// What a VST 3 test plug-in counts and how the tests read it back: every
// module export a host calls and every component's life, plus what the plug-in
// heard from the host context. Shared by the plug-ins and the tests, which are
// always built for the same architecture.
#include <cstdint>

struct STestVst3Counters {
    int32_t initDll;            // InitDll calls
    int32_t exitDll;            // ExitDll calls
    int32_t getPluginFactory;   // GetPluginFactory calls
    int32_t factoryReferences;  // the references the host holds on the factory
    int32_t factoryContexts;    // setHostContext calls with a context
    int32_t instancesCreated;   // createInstance calls that made an object
    int32_t instancesAlive;     // made and not yet released for good
    int32_t initializeCalls;
    int32_t terminateCalls;
    int32_t hostNameAnswers;    // initialize's getName calls that succeeded
    int32_t lateNameCalls;      // getName calls made by the late thread
    int32_t lateNameAnswers;    // ... of which answered kResultOk
    char16_t hostName[128];     // the last name the host gave, terminated
    char16_t lateHostName[128];  // the name the late thread got
    // Of the audio classes and controllers (STestVst3Audio, STestVst3Controller):
    int32_t controllersAlive;   // controllers made and not yet released for good
    int32_t controllerInitializeCalls;
    int32_t controllerTerminateCalls;
    int32_t connects;           // connect calls, either half
    int32_t disconnects;
    int32_t messagesReceived;   // parameter messages the controllers got
    int32_t processCalls;
    int32_t notesOn;            // note-on events the processors got
    int32_t hostFaults;         // process and editor calls refused for breaking a rule
    int32_t viewsAlive;         // editor views made and not yet released
    int32_t activeInstances;    // components between setActive(true) and setActive(false)
    int32_t editorsOpen;        // views between attached and removed (their windows alive)
    int32_t editorsOpened;      // attached calls that opened a window
};

// Exported by every VST 3 test plug-in as "TestVst3Counters".
using TestVst3CountersProc = const STestVst3Counters*(__cdecl*)();
