#include "base/system/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace base::system {

int FlushStandardOutput(const char* tool, int status) {
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout;
    const int error = errno;
    if (!failed || status != 0) return status;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", tool,
                 error != 0 ? std::strerror(error) : "write error");
    return 1;
}

}  // namespace base::system
