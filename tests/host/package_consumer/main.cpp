// Uses the installed host library the way a host does: reads a plug-in list
// and a server's answer, and says what it found, one fact per line.
#include <cstdio>
#include <string>
#include <vector>

#include "host/discovery/display_path.h"
#include "host/list/plugin_list.h"

int main() {
    const std::string list =
        "{\"list\": \"Heliodrum plug-in list\", \"version\": 2, \"plugins\": [{\"format\": \"clap\", "
        "\"path\": \"C:\\\\x.clap\", \"subId\": null, \"architecture\": \"x64\", \"status\": \"ok\", "
        "\"reason\": \"\", \"report\": null, \"info\": [], \"warn\": [], \"seconds\": 0.5, \"size\": 7, "
        "\"modified\": \"\"}]}";
    std::vector<heliodrum::SPluginEntry> entries;
    size_t skipped = 0;
    std::string problem;
    if (!heliodrum::ListFromJsonText(list, entries, skipped, problem)) {
        std::printf("list: %s\n", problem.c_str());
        return 1;
    }
    std::printf("arch %s\n", HELIODRUM_ARCH_NAME);
    std::printf("entries %u, skipped %u, first %s %s %s\n", static_cast<unsigned>(entries.size()),
                static_cast<unsigned>(skipped), heliodrum::FormatName(entries[0].format), entries[0].path.c_str(),
                heliodrum::StatusName(entries[0].status));
    std::printf("linux %s\n",
                heliodrum::LinuxPathForDisplay(entries[0].path, heliodrum::WinePathMapFromText("c:=/p/drive_c")).c_str());
    return 0;
}
