// Plug-ins take for granted what every host gives the thread that loads and
// calls them; the server gives the same, so such plug-ins scan as they would
// in a host.
#include <gtest/gtest.h>

#include "host/files_and_texts/utf8_text.h"
#include "tests/end_to_end/plugin_names.h"
#include "tests/end_to_end/server_session.h"

namespace heliodrum_test {
namespace {

TEST(HostEnvironment, AnEntryPointThatUsesCOMAndOLEFindsThemReady) {
    CServerSession server;
    const std::string path = heliodrum::ToUtf8(TestPluginPath(kNeedsComPlugin));
    const std::vector<std::string> answer = server.Ask(path);
    EXPECT_EQ("", Field(answer, "error"));
    EXPECT_EQ("Needs Host COM", Field(answer, "name"));
    EXPECT_EQ("436F4D78", Field(answer, "id"));
    DWORD exitCode = 1;
    server.Stop(exitCode);
    EXPECT_EQ(0u, exitCode);
}

}  // namespace
}  // namespace heliodrum_test
