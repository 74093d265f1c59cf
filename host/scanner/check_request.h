#pragma once
// One check on one server: its request sent, its answer waited for within
// the check's own time, and what became of it judged into a check
// (servers/check_verdict.h). A crashed server is waited for to its end (its
// dump written) and a hung one looked at and ended, both here, on the
// caller's thread: a check takes seconds anyway, so the pool's background
// path buys it nothing. Whatever becomes of a check, the entry it belongs to
// keeps its scan.
#include <memory>
#include <string>
#include <vector>

#include "host/discovery/module_discovery.h"
#include "host/list/plugin_check.h"
#include "host/list/plugin_list.h"
#include "host/scanner/pool_work.h"
#include "host/servers/server_slot.h"

namespace heliodrum {

struct SCheckAsked {
    SPluginCheck check;
    // Why the server is gone ("crashed", "hung", "answer not its own",
    // "threads left"); null while it still serves.
    const char* serverGone = nullptr;
    // What the plug-in's module left once the check was done with it, and
    // the programs it started (module_conduct.h); empty when nothing.
    std::vector<std::string> leftBehind;
};

// How long a check may take: `seconds` up to its editor stage, and from the
// moment that stage begins `editorSeconds` (0: the check opens no editor).
struct SCheckTimes {
    double seconds = 30;
    double editorSeconds = 0;
};

// Asks `server` for the check `line` names and waits for it within `times`.
// A hung server's pictures and dump go to `hangFolder` (empty: it is ended
// without being looked at), named after `modulePath`. `server` is null on
// return when the check cost it.
SCheckAsked AskCheck(std::unique_ptr<CServerSlot>& server, const std::string& line, const SCheckTimes& times,
                     const std::wstring& hangFolder, const std::wstring& modulePath);

// The file a plug-in's editor picture is kept in: in `folder`, named after
// the module's file and the sub-plug-in, with a short hash of the whole path
// and id so that modules of one name in different folders keep a picture
// each.
std::wstring EditorPicturePath(const std::wstring& folder, const std::wstring& modulePath, bool isSubPlugin,
                               const std::string& subId);

// Who asks for a check, and tells whoever watches the scan.
struct SCheckAsker {
    IPoolWork& pool;
    size_t worker = 0;
    std::wstring hangFolder;  // the worker's: no server dumps into it
    // The server is the worker's own: whoever watches hears that it is
    // retired when the check costs it. A server already let go (a slow scan
    // answered in the background) was told of then.
    bool ownServer = true;
};

// Checks the plug-in `entry` describes (IsCheckable) on `server`, a server of
// its architecture, and gives the entry its check; whoever watches hears of
// the check's start and end. `server` is null on return when the check cost
// it.
void CheckEntryOn(const SCheckAsker& asker, const SModuleFile& module, std::unique_ptr<CServerSlot>& server,
                  SPluginEntry& entry);

// Gives `entry` a check that could not be run, `reason` saying why, and
// tells whoever watches.
void TellCheckWithoutServer(IPoolWork& pool, size_t worker, SPluginEntry& entry, const std::string& reason);

// Gives `entry`, just scanned ok, the check the last list kept for it (its
// module's file is unchanged); true when it is owed a new check instead: it
// can be checked, has none kept, and the scan asks for checks.
bool OwesNewCheck(const IPoolWork& pool, const TKeptChecks& kept, SPluginEntry& entry);

}  // namespace heliodrum
