#pragma once
// The CLAP test modules' event file, for tests that run them in another
// process (the scan server) and still want to know in which order the host
// called the entry and when the module left memory. When the environment
// variable below names a file, every module appends one line per event to it,
// "<module file name>: <event>":
//   "init <path>"       each call of the entry's init, with the path it was given
//   "get_factory <id>"  each call of the entry's get_factory, with the id
//   "deinit"            each call of the entry's deinit
//   "destroy <id>"      an instance's destroy, for plug-ins that ask for it
//   "unload"            the module is freed (FreeLibrary)
//   "process exit"      the process ends with the module still loaded
// Without the variable nothing is written.
constexpr wchar_t kTestClapEventsVariable[] = L"HELIODRUM_TEST_CLAP_EVENTS";
