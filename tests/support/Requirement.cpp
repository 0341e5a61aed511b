#include "Requirement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace bctest {

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

std::string WhyMissing(const std::string& path, const std::string& what, bool mustRun) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return what + " is missing: no " + path;
    if (S_ISDIR(info.st_mode)) return what + " is missing: " + path + " is a folder";
    if (mustRun && ::access(path.c_str(), X_OK) != 0) return what + " is missing: " + path + " is not executable";
    return std::string();
}

namespace {

// The shared folder beside the clone (corpus, player) that a path in `why` names, where that
// folder is absent; empty otherwise.
std::string AbsentSharedFolder(const std::string& why) {
    const std::string shared = "/../shared";
    const std::size_t at = why.find(shared + "/");
    if (at == std::string::npos) return std::string();
    const std::size_t begin = why.rfind(' ', at) == std::string::npos ? 0 : why.rfind(' ', at) + 1;
    const std::string folder = why.substr(begin, at + shared.size() - begin);
    struct stat info {};
    return ::stat(folder.c_str(), &info) != 0 ? folder : std::string();
}

}  // namespace

void ReportMissing(const std::string& why) {
    // The shared folder is the developers' own: a clone without it, CI's included, skips what
    // needs it, as the corpus tests do.
    if (const std::string folder = AbsentSharedFolder(why); !folder.empty())
        GTEST_SKIP() << why << "; there is no " << folder << " beside this clone";
    // Fatal, so that a fixture's SetUp that reports it keeps the test body from running.
    if (InCi()) FAIL() << why << " (CI=true: a check that cannot run fails)";
    GTEST_SKIP() << why << "; the check that needs it did not run";
}

bool Have(const std::string& path, const std::string& what, bool mustRun) {
    const std::string why = WhyMissing(path, what, mustRun);
    if (why.empty()) return true;
    ReportMissing(why);
    return false;
}

}  // namespace bctest
