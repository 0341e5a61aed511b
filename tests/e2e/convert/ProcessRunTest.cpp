// The child processes the whole-export tests start: a child that does not end by its time limit
// is ended, with every process it started, and the test goes on.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// True while the process runs (a process ended but not yet collected by its parent has ended).
bool Runs(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

TEST(ProcessRun, AChildPastItsTimeLimitIsEndedWithWhatItStarted) {
    CScratchFolder work;
    const std::string started = work.Native() + "/started";
    e2e::ProcessOptions options;
    options.timeLimit = std::chrono::milliseconds(300);
    // A shell that starts a process of its own and waits for it, which never ends by itself.
    const e2e::ProcessResult r =
        e2e::Run({"/bin/sh", "-c", "sleep 100000 & echo $! > '" + started + "'; wait"}, options);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_NE(r.err.find("was ended after"), std::string::npos) << r.err;
    const int grandchild = std::atoi(e2e::ReadText(started).c_str());
    ASSERT_GT(grandchild, 0);
    EXPECT_FALSE(Runs(grandchild)) << "the process it started still runs";

    const e2e::ProcessResult quick = e2e::Run({"/bin/sh", "-c", "echo done"}, options);
    EXPECT_FALSE(quick.timedOut);
    EXPECT_EQ(quick.status, 0);
    EXPECT_EQ(quick.out, "done\n");
}

}  // namespace
