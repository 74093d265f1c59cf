// The words an answer's progress lines give for what a module left behind
// and for a shell that never ended its list; the lines as servers write them.
#include <gtest/gtest.h>

#include "host/answers/module_conduct.h"

namespace heliodrum_test {
namespace {

using heliodrum::EndlessShellInWords;
using heliodrum::LeftBehindInWords;
using heliodrum::ProgramsInWords;
using heliodrum::ProgramsStarted;
using heliodrum::UnendedShellInWords;

TEST(ModuleConduct, WhatAModuleLeftIsPutIntoWordsFromItsWarnings) {
    const struct {
        std::vector<std::string> warn;
        std::vector<std::string> words;
    } cases[] = {
        {{"something else"}, {}},
        {{"Threads left running after the plug-in was closed: 1, started at a.dll+0x1A2B"},
         {"left a thread running after it was closed (started at a.dll+0x1A2B)"}},
        {{"Threads left running after the plug-in was closed: 1200, started at a.dll+0x10, 0x00401000, ..."},
         {"left 1,200 threads running after it was closed (started at a.dll+0x10, 0x00401000, ...)"}},
        // a count that is no number, or none: nothing made up
        {{"Threads left running after the plug-in was closed: x, started at a.dll+0x10"}, {}},
        {{"Threads left running after the plug-in was closed: 0"}, {}},
        {{"Windows left open after the plug-in was closed, now destroyed: 2",
          "Threads left running after the plug-in was closed: 1, started at b.dll+0x20"},
         {"left 2 windows open after it was closed (destroyed before its module was freed)",
          "left a thread running after it was closed (started at b.dll+0x20)"}},
        {{"Windows its own threads left open, now closed: 3"},
         {"left 3 windows open on threads of its own, closed before it was freed"}},
        {{"Windows its own threads left open, now closed: 1", "A window its own thread made would not close: 'Tip'"},
         {"left a window open on a thread of its own, closed before it was freed",
          "a window its own thread made would not close: 'Tip'"}},
        // a title is the plug-in's: kept within bounds, whatever it holds
        {{"A window its own thread made would not close: '" + std::string(300, 'x') + "'"},
         {"a window its own thread made would not close: '" + std::string(200, 'x') + "'"}},
        {{"A window its own thread made would not close: '" + std::string(199, 'x') + "\xC3\xA9'"},
         {"a window its own thread made would not close: '" + std::string(199, 'x') + "'"}},
        {std::vector<std::string>(6, "A window its own thread made would not close: 'W'"),
         {"a window its own thread made would not close: 'W'", "a window its own thread made would not close: 'W'",
          "a window its own thread made would not close: 'W'", "a window its own thread made would not close: 'W'",
          "and 2 more windows its own threads made would not close"}},
        {{"Its farewell code (DllMain) faulted as it was freed: access violation at plug.dll+0x1A2B"},
         {"its farewell code (DllMain) faulted as it was freed: access violation at plug.dll+0x1A2B"}},
        // the programs are a fact of their own, and the start-up fault is a crash's
        {{"Started a program: updater.exe", "Its start-up code (DllMain) faulted: access violation at a.dll+0x10"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.words, LeftBehindInWords(c.warn)) << c.warn.front();
}

TEST(ModuleConduct, TheProgramsAModuleStartedAreNamedOnceAndCountedAll) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("Started a program: p" + std::to_string(i) + ".exe");
    const struct {
        const char* what;
        std::vector<std::string> warn;
        std::vector<std::string> names;
        size_t count;
        const char* words;
    } cases[] = {
        {"none", {"Threads left running after the plug-in was closed: 1"}, {}, 0, ""},
        {"one", {"Started a program: updater.exe"}, {"updater.exe"}, 1, "started updater.exe"},
        {"one name started twice, in any case",
         {"Started a program: Helper.exe", "Started a program: helper.EXE", "Started a program: "},
         {"Helper.exe"}, 2, "started 2 programs: Helper.exe"},
        {"two", {"Started a program: a.exe", "other", "Started a program: b.exe"}, {"a.exe", "b.exe"}, 2,
         "started 2 programs: a.exe, b.exe"},
        {"a long name cut", {"Started a program: " + std::string(300, 'n')}, {std::string(260, 'n')}, 1, nullptr},
    };
    for (const auto& c : cases) {
        const heliodrum::SProgramsStarted started = ProgramsStarted(c.warn);
        EXPECT_EQ(c.names, started.names) << c.what;
        EXPECT_EQ(c.count, started.count) << c.what;
        if (c.words) {
            EXPECT_EQ(c.words, ProgramsInWords(started.names, started.count)) << c.what;
        }
    }
    // more than are named: the first 32 by name, all 40 counted
    const heliodrum::SProgramsStarted bounded = ProgramsStarted(many);
    ASSERT_EQ(heliodrum::kMostProgramNames, bounded.names.size());
    EXPECT_EQ("p31.exe", bounded.names.back());
    EXPECT_EQ(40u, bounded.count);
    EXPECT_EQ(0u, ProgramsInWords(bounded.names, bounded.count).find("started 40 programs, among them p0.exe, p1.exe"));
}

TEST(ModuleConduct, AShellStoppedAtTheLimitOrCutOffWhileNamingIsNamedSo) {
    EXPECT_EQ("its shell named 65,536 sub-plug-ins without ending its list: it was stopped there",
              EndlessShellInWords({"Found shell: 00000001 - ", "Shell enumeration stopped after 65536 answers"}, 65536));
    EXPECT_EQ("its shell gave 65,536 answers (3 different sub-plug-ins) without ending its list: it was stopped there",
              EndlessShellInWords({"Shell enumeration stopped after 65536 answers"}, 3));
    EXPECT_EQ("", EndlessShellInWords({"Found shell: 00000001 - One", "Finished"}, 1));

    const std::vector<std::string> naming = {"info:Scanning plugin: 'Z:\\s.dll'", "info:Found shell: 00000001 - One",
                                             "info:Found shell: 00000002 - Two", "lines"};
    EXPECT_EQ("its shell named 2 sub-plug-ins in 10 s without ending its list: it was stopped there",
              UnendedShellInWords(naming, 10));
    // hung after its list, or before any name: a hang like any other
    std::vector<std::string> ended = naming;
    ended.push_back("info:Finished");
    EXPECT_EQ("", UnendedShellInWords(ended, 10));
    std::vector<std::string> after = naming;
    after.push_back("info:Loading something else");
    EXPECT_EQ("", UnendedShellInWords(after, 10));
    EXPECT_EQ("", UnendedShellInWords({"info:Scanning plugin: 'Z:\\s.dll'"}, 10));
}

}  // namespace
}  // namespace heliodrum_test
