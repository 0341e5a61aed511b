#pragma once
// A full disk for one test, without touching anything outside its scratch folder: while the
// object lives, a write of this process past `bytes` into any file fails with EFBIG (the signal
// such a write would raise is ignored). Root is held to the limit as well. Writes to pipes and
// devices are not limited.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes) {
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        m_held = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        m_held = m_held && ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
        EXPECT_TRUE(m_held) << "the file size limit could not be set";
    }
    ~CFileSizeLimit() {
        if (m_held) ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_handler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    bool m_held = false;
    sighandler_t m_handler;
};
