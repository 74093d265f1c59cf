// One pool worker against real servers of this build's architecture, with a
// pool of the test's own: what the worker is handed and what it gives back are
// the test's to choose and to see.
#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/scanner/pool_worker.h"
#include "host/files_and_texts/utf8_text.h"
#include "tests/support/test_files.h"

namespace heliodrum_test {
namespace {

using heliodrum::SModuleWork;
using heliodrum::SPluginEntry;

heliodrum::SModuleFile TestModule(const char* name) {
    heliodrum::SModuleFile module;
    module.path = TestPluginPath(name);
    module.format = heliodrum::EModuleFormat::kVst2;
    module.kind = BuildArch() == "x86" ? heliodrum::EModuleKind::kX86 : heliodrum::EModuleKind::kX64;
    return module;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& candidate : lines)
        if (candidate == line) return true;
    return false;
}

// Hands out the work given, in order; completes background requests at once
// on the worker's thread; never lets a request count as slow.
class CGivenWork : public heliodrum::IPoolWork {
public:
    CGivenWork() {
        m_options.serverX86 = m_options.serverX64 = ServerOfThisBuild();
        m_options.timeoutSeconds = 60;
    }

    std::deque<SModuleWork> work;
    std::vector<std::vector<SPluginEntry>> recorded;

    const heliodrum::SPoolOptions& Options() const override { return m_options; }
    HANDLE Job() const override { return nullptr; }
    bool TakeWork(heliodrum::EModuleKind, SModuleWork& next) override {
        if (work.empty()) return false;
        next = std::move(work.front());
        work.pop_front();
        return true;
    }
    void Continue(SModuleWork more) override { work.push_back(std::move(more)); }
    bool Stopped() const override { return false; }
    void AddRequests(size_t) override {}
    void SetCurrent(size_t, const std::string&) override {}
    void CountServerStart(double) override {}
    DWORD PatienceMs() const override { return 600000; }
    bool MayWaitInBackground() override { return false; }
    void Tell(const heliodrum::SPoolEvent&) override {}
    void Finish(const SPluginEntry&) override {}
    void CompleteInBackground(heliodrum::SUnfinishedRequest request,
                              std::function<void(SPluginEntry)> done) override {
        heliodrum::CompleteRequest(request);
        done(std::move(request.entry));
    }
    void Record(std::vector<SPluginEntry> entries, bool) override { recorded.push_back(std::move(entries)); }
    void StartServersWith(heliodrum::ServerStarter start) { m_options.startServer = std::move(start); }

    // The rest of a shell module whose own request was answered elsewhere.
    void ContinueShell(const heliodrum::SModuleFile& shell, const std::vector<heliodrum::SSubPluginRef>& subs) {
        SModuleWork rest;
        rest.module = shell;
        rest.continuation = true;
        rest.parent.hasReport = true;
        rest.parent.subPlugins = subs;
        rest.entries = std::make_shared<heliodrum::CModuleEntries>(
            [this](std::vector<SPluginEntry> entries, bool whole) { Record(std::move(entries), whole); });
        work.push_back(std::move(rest));
    }

private:
    heliodrum::SPoolOptions m_options;
};

// A shell's own request that went to the background leaves its sub-plug-ins
// to whichever worker is free next, whose server has never loaded the shell:
// that server loads it by its own path first, so each sub-plug-in finds the
// shell loaded as on the server that listed them.
TEST(PoolWorker, AShellContinuedOnAServerThatRanAnotherModuleIsLoadedThereFirst) {
    CGivenWork pool;
    SModuleWork first;
    first.module = TestModule("plain_effect");
    pool.work.push_back(first);
    pool.ContinueShell(TestModule("shell"), {{"00000011", "Shell Alpha"}, {"0000002A", "Shell Gamma"}});

    heliodrum::CPoolWorker(pool, 0).Run();

    ASSERT_EQ(2u, pool.recorded.size());
    const std::vector<SPluginEntry>& subs = pool.recorded[1];
    ASSERT_EQ(2u, subs.size());
    for (const SPluginEntry& sub : subs) {
        EXPECT_EQ(heliodrum::EScanStatus::kOk, sub.status) << sub.subId << ": " << sub.reason;
        EXPECT_TRUE(Holds(sub.info, "Re-using previous library instance...")) << sub.subId;
        EXPECT_FALSE(Holds(sub.info, "Loading library...")) << sub.subId;
    }
}

// Stands in for the way servers start: the first `failures` starts fail (for
// a lasting reason or a passing one), the rest start a real server; notes
// when each start was asked for.
struct SFailingStarts {
    int failures = 0;
    bool lasting = false;
    std::vector<ULONGLONG> asked;

    heliodrum::ServerStarter Starter() {
        return [this](const heliodrum::SSlotLaunch& launch, std::string& error, bool& lasting_) {
            asked.push_back(GetTickCount64());
            if (static_cast<int>(asked.size()) > failures) return heliodrum::CServerSlot::Start(launch, error, &lasting_);
            error = "CreateProcess failed, error 1359 (An internal error occurred.)";
            lasting_ = lasting;
            return std::unique_ptr<heliodrum::CServerSlot>();
        };
    }
};

// A server that does not start is tried again, after 200 ms and after 500 ms,
// unless what failed will not change; a module whose server never started is
// an error that says why, and the modules after it on that worker are tried
// once each until a server starts.
TEST(PoolWorker, AServerThatDoesNotStartIsTriedAgainBeforeItsModulesAreGivenUp) {
    const struct {
        const char* what;
        int failures;
        bool lasting;
        size_t tries;  // for the first module
        const char* reason;  // of the first module; empty: it scanned
    } cases[] = {
        {"started at the third try", 2, false, 3, ""},
        {"never started", 100, false, 3,
         "the x64 server could not be started: CreateProcess failed, error 1359 (An internal error occurred.) (3 "
         "tries)"},
        {"a failure that does not pass", 100, true, 1,
         "the x64 server could not be started: CreateProcess failed, error 1359 (An internal error occurred.)"},
    };
    for (const auto& c : cases) {
        CGivenWork pool;
        SFailingStarts starts;
        starts.failures = c.failures;
        starts.lasting = c.lasting;
        pool.StartServersWith(starts.Starter());
        for (const char* name : {"plain_effect", "main_only"}) {
            SModuleWork work;
            work.module = TestModule(name);
            pool.work.push_back(work);
        }
        heliodrum::CPoolWorker(pool, 0).Run();

        ASSERT_EQ(2u, pool.recorded.size()) << c.what;
        const SPluginEntry& first = pool.recorded[0].front();
        std::string reason = c.reason;
        if (!reason.empty() && BuildArch() == "x86") reason.replace(reason.find("x64"), 3, "x86");
        EXPECT_EQ(reason.empty() ? heliodrum::EScanStatus::kOk : heliodrum::EScanStatus::kError, first.status)
            << c.what << ": " << first.reason;
        EXPECT_EQ(reason, first.reason) << c.what;
        ASSERT_LE(c.tries, starts.asked.size()) << c.what;
        if (c.tries == 3) {
            // the tick count moves in steps of up to 16 ms
            EXPECT_GE(starts.asked[1] - starts.asked[0], 184u) << c.what;
            EXPECT_GE(starts.asked[2] - starts.asked[1], 484u) << c.what;
        }
        // the second module: on the server that started, or one try more
        const size_t second = reason.empty() ? 0 : 1;
        EXPECT_EQ(c.tries + second, starts.asked.size()) << c.what;
        EXPECT_EQ(reason.empty() ? heliodrum::EScanStatus::kOk : heliodrum::EScanStatus::kError,
                  pool.recorded[1].front().status)
            << c.what;
    }
}

}  // namespace
}  // namespace heliodrum_test
