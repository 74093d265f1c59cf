// When the pool adds a server: only while the work left per server outlasts a
// server's start by a wide margin.
#include <gtest/gtest.h>

#include "host/scanner/server_demand.h"

namespace heliodrum_test {
namespace {

TEST(ServerDemand, AnotherServerOnlyWhenTheWorkLeftPaysForItsStart) {
    struct SCase {
        const char* what;
        heliodrum::SServerDemand demand;
        bool wanted;
    };
    // queued, running, allowed, modules done, their seconds, a start's seconds
    const SCase cases[] = {
        {"the first server", {20, 0, 2, 0, 0, 0}, true},
        {"nothing left", {0, 0, 2, 5, 0.1, 0.2}, false},
        {"no estimate before the first module", {100, 1, 2, 0, 0, 0.2}, false},
        {"20 small modules: 0.2 s of work against a 0.2-s start", {19, 1, 2, 1, 0.01, 0.2}, false},
        {"100 modules of real work", {99, 1, 2, 1, 0.1, 0.2}, true},
        {"1,000 small modules", {990, 1, 2, 10, 0.07, 0.2}, true},
        {"a busy machine's slow start", {80, 1, 2, 1, 0.07, 1.0}, false},
        {"as many as allowed already", {500, 2, 2, 10, 1.0, 0.2}, false},
        {"no more modules than servers", {1, 1, 4, 3, 10.0, 0.2}, false},
    };
    for (const SCase& c : cases) EXPECT_EQ(c.wanted, heliodrum::AnotherServerPays(c.demand)) << c.what;
}

}  // namespace
}  // namespace heliodrum_test
