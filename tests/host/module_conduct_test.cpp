// The words an answer's progress lines give for what a module left behind
// and for a shell that never ended its list; the lines as servers write them.
#include <gtest/gtest.h>

#include "host/answers/module_conduct.h"

namespace heliodrum_test {
namespace {

using heliodrum::EndlessShellInWords;
using heliodrum::LeftBehindInWords;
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
    };
    for (const auto& c : cases) EXPECT_EQ(c.words, LeftBehindInWords(c.warn)) << c.warn.front();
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
