#pragma once
// What a piece of a test writes on standard error (descriptor 2), read through a pipe: a file
// in the scratch folder would count against a file-size limit the test sets meanwhile.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

inline std::string StandardErrorOf(const std::function<void()>& fn) {
    std::fflush(stderr);
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe for standard error";
        fn();
        return std::string();
    }
    std::string said;
    // Read as it comes, so that a long text never fills the pipe and stops the writer.
    std::thread reader([&said, in = ends[0]] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n > 0)
                said.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                return;
        }
    });
    const int saved = ::dup(2);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    fn();
    std::fflush(stderr);
    // The pipe's last write end goes: the reader meets its end.
    ::dup2(saved, 2);
    ::close(saved);
    reader.join();
    ::close(ends[0]);
    return said;
}
