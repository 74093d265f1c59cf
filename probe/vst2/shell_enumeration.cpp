#include "probe/vst2/shell_enumeration.h"

#include <cstring>
#include <new>

#include "probe/vst2/effect_call.h"
#include "probe/vst2/plugin_strings.h"
#include "toolkit/log_channel.h"
#include "toolkit/ordered_map.h"
#include "toolkit/pipe_protocol.h"

namespace {

using CSeenIds = CMap<int, bool, SValue, SValue, int>;

// Records a sub-plug-in met for the first time. False when memory ran out.
bool AddShell(CShellList& shells, CSeenIds& seen, int32_t id, const char* name) {
    if (!seen.Set(id, true)) return false;
    CShellInfo* shell = new (std::nothrow) CShellInfo;
    if (!shell) return false;
    shell->id = id;
    shell->name = WidenPluginString(name);
    if (!shells.Add(shell)) {
        delete shell;
        return false;
    }
    return true;
}

}  // namespace

void EnumerateShell(AEffect* effect, CShellList& shells) {
    // the plug-in writes each name into the answer buffer, which ends where a
    // guard page begins; the name is copied out of it
    static_assert(kShellNameBytes == kPluginStringBytes, "a name fills the answer buffer exactly");
    char* bytes = PluginAnswerBuffer();
    if (!bytes) return;
    CSeenIds seen;
    for (int32_t answers = 0;; ++answers) {
        if (answers == kMaxShellAnswers) {
            LogInfo(L"" PIPE_PROTOCOL_SHELL_STOPPED "%i answers\n", answers);
            return;
        }
        CNarrowString name;
        char* copy = name.Reserve(kShellNameBytes);
        // without room for the name the plug-in is not asked: keep what was found
        if (!copy) return;
        // a plug-in that answers an id without writing a name gets an empty
        // one, never what the one before wrote
        std::memset(bytes, 0, kShellNameBytes);
        const int32_t id =
            static_cast<int32_t>(CallDispatcher(effect, effShellGetNextPlugin, 0, 0, bytes, 0.0f));
        if (id == 0) return;
        // the copy keeps its terminator after the 512 bytes
        std::memcpy(copy, bytes, kShellNameBytes);
        LogInfo(L"" PIPE_PROTOCOL_FOUND_SHELL "%.8X - %S\n", id, name);
        if (seen.Lookup(id)) {
            LogInfo(L"   - duplicate, ignoring\n");
            continue;
        }
        if (!AddShell(shells, seen, id, copy)) return;
    }
}
