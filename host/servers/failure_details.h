#pragma once
// The members of a list entry that explain a failure beyond its reason, made
// from what the minidump reader and the hang diagnosis found. The list keeps
// them as they are; the report page shows them.
//
//   "crash":   {"code": "0xC0000005", "kind": "access violation reading 0x00000000",
//               "address": "0x6FE81A2B", "module": "plug.dll" (empty: outside any module),
//               "offset": "0x1A2B", "thread": "main" | "plug-in",
//               "text": "access violation reading 0x00000000 in plug.dll+0x1A2B",
//               "raisedFrom": {"module": "plug.dll", "offset": "0x1A2B"} (only for a fault
//                             inside a system module, when the stack names a frame outside them),
//               "place": "process, block 3 (1 frame)" (only when the dump names where the server
//                        was within a longer course: a check's stage and block)}
//              or, for a dump that cannot be read, {"problem": "..."}
//   "windows": [{"title": "Licence", "className": "#32770",
//                "texts": ["Enter your serial number.", "OK"],
//                "message": "Enter your serial number.",
//                "picture": "C:\\dumps\\plug.dll-2026-12-12-19-48-59-4242-window-1.png" (empty: none taken)}, ...]
//   "hang":    {"text": "the server waits in plug.dll+0x1234", "waitingIn": "plug.dll+0x1234",
//               "dump": "C:\\dumps\\plug.dll-2026-12-12-19-48-59-4242-hang.mdmp"}
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/crashes/crash_description.h"
#include "host/files_and_texts/hex_text.h"  // HexText: the codes, addresses and offsets above
#include "host/servers/hang_diagnosis.h"

namespace heliodrum {

nlohmann::json CrashToJson(const SCrashDescription& crash);
nlohmann::json WindowsToJson(const std::vector<SWindowSeen>& windows);
nlohmann::json HangToJson(const SHangDiagnosis& hang);

}  // namespace heliodrum
