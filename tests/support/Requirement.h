#pragma once
// A tool or file that a test needs and the build does not make (the movie checker, a system
// program) or that another target makes (the compiler's schema). Where it is missing the check
// that needs it is not silently dropped: in CI (CI=true) that is a failure, elsewhere the test
// is skipped and says why.

#include <string>

namespace bctest {

// True when the environment says the run is CI's (CI=true).
bool InCi();

// Empty when the file at path is there (and, with mustRun, executable by us); otherwise what
// is missing, naming `what` the file is for.
std::string WhyMissing(const std::string& path, const std::string& what, bool mustRun = false);

// Reports `why` as a failure in CI and as a skip elsewhere. Called from a helper, the skip marks
// the running test skipped and the caller goes on.
void ReportMissing(const std::string& why);

// True when the file is there; otherwise reports it (above) and returns false.
bool Have(const std::string& path, const std::string& what, bool mustRun = false);

}  // namespace bctest

// Ends the current test (or void helper) when the file is missing, reported as above.
#define BC_REQUIRE_FILE(path, what) \
    if (!::bctest::Have((path), (what), false)) return
#define BC_REQUIRE_PROGRAM(path, what) \
    if (!::bctest::Have((path), (what), true)) return
