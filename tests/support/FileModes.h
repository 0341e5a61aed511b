#pragma once
// A file's permission bits and group, and a umask set for one test and put back afterwards.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

class CUmask {
public:
    explicit CUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~CUmask() { ::umask(m_old); }
    CUmask(const CUmask&) = delete;
    CUmask& operator=(const CUmask&) = delete;

private:
    mode_t m_old;
};

// The permission bits of the file at `path` (links not followed) in octal, as ls and chmod
// show them ("644"), or "none".
inline std::string ModeOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

inline gid_t GroupOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_gid : static_cast<gid_t>(-1);
}
