// The child processes the whole-export tests start: a child that does not end by its time limit
// is ended, with every process it started, and the test goes on.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// True while the process runs (a process ended but not yet collected by its parent has ended).
bool Runs(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// Whether the process has ended within `limit`: a kill takes effect a moment after it is sent.
bool EndsWithin(int pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Runs(pid)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ProcessRun, AChildPastItsTimeLimitIsEndedWithWhatItStarted) {
    CScratchFolder work;
    const std::string started = work.Native() + "/started";
    // A shell that starts a process of its own and waits for it, which never ends by itself. On
    // a busy machine the shell may not have started it by the time limit: the limit grows until
    // it has, so the check never rests on how fast the shell was.
    e2e::ProcessOptions options;
    e2e::ProcessResult r;
    int grandchild = 0;
    for (const int ms : {300, 1000, 5000, 60000}) {
        options.timeLimit = std::chrono::milliseconds(ms);
        r = e2e::Run(
            {"/bin/sh", "-c",
             "sleep 100000 & echo $! > '" + started + ".part'; mv '" + started + ".part' '" + started + "'; wait"},
            options);
        grandchild = std::atoi(e2e::ReadText(started).c_str());
        if (grandchild > 0) break;
    }
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_NE(r.err.find("was ended after"), std::string::npos) << r.err;
    ASSERT_GT(grandchild, 0) << "the shell never started its process";
    // A guard against a process left running, not a judge of how soon the kill is seen.
    const bool ended = EndsWithin(grandchild, std::chrono::minutes(1));
    EXPECT_TRUE(ended) << "the process it started still runs";
    if (!ended) ::kill(grandchild, SIGKILL);

    // One that ends well within its limit, however busy the machine.
    options.timeLimit = std::chrono::minutes(1);
    const e2e::ProcessResult quick = e2e::Run({"/bin/sh", "-c", "echo done"}, options);
    EXPECT_FALSE(quick.timedOut);
    EXPECT_EQ(quick.status, 0);
    EXPECT_EQ(quick.out, "done\n");
}

}  // namespace
