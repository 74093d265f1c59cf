// Every call into plug-in code finds the crash filter in place, whatever the
// plug-in's previous call left behind, and leaves it in place after itself,
// whatever this call put there.
#include "probe/plugin_call.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

LONG WINAPI PluginsOwnFilter(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// The filter in force, left in force.
LPTOP_LEVEL_EXCEPTION_FILTER CurrentFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    return current;
}

class PluginCall : public testing::Test {
protected:
    void SetUp() override { m_before = SetUnhandledExceptionFilter(&PluginsOwnFilter); }
    void TearDown() override { SetUnhandledExceptionFilter(m_before); }

private:
    LPTOP_LEVEL_EXCEPTION_FILTER m_before = nullptr;
};

TEST_F(PluginCall, TheFilterIsPutBackBeforeAndAfterACallWithAResult) {
    LPTOP_LEVEL_EXCEPTION_FILTER seenInside = nullptr;
    const int result = CallPluginCode([&] {
        seenInside = SetUnhandledExceptionFilter(&PluginsOwnFilter);  // what a hostile plug-in does
        return 42;
    });
    EXPECT_EQ(42, result);
    EXPECT_EQ(&CrashDumpFilter, seenInside) << "the previous call's filter was still in force";
    EXPECT_EQ(&CrashDumpFilter, CurrentFilter()) << "the plug-in's filter stayed in force";
}

TEST_F(PluginCall, TheFilterIsPutBackBeforeAndAfterACallWithoutAResult) {
    LPTOP_LEVEL_EXCEPTION_FILTER seenInside = nullptr;
    CallPluginCode([&] { seenInside = SetUnhandledExceptionFilter(&PluginsOwnFilter); });
    EXPECT_EQ(&CrashDumpFilter, seenInside);
    EXPECT_EQ(&CrashDumpFilter, CurrentFilter());
}

}  // namespace
