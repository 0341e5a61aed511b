// Who else could change a file: the registry's and the component loader's trust test.

#include "registry/Ownership.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace registry {

namespace {

std::string UserName(uid_t uid) {
    std::vector<char> buffer(4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return found->gr_name;
    return std::to_string(gid);
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

std::string WhoElseCanChange(const struct stat& info, bool stickyFolderIsSafe) {
    const uid_t me = geteuid();
    if (info.st_uid != me && info.st_uid != 0) return "it belongs to user " + UserName(info.st_uid);
    if (stickyFolderIsSafe && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) return std::string();
    if (info.st_mode & S_IWOTH) return "every user can write to it";
    // A group of root's alone (gid 0) is root.
    if ((info.st_mode & S_IWGRP) && info.st_gid != 0) return "the group " + GroupName(info.st_gid) + " can write to it";
    return std::string();
}

std::string WhoElseCanChangePath(const std::string& path, std::string* resolved) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return Quoted(path) + ": " + std::strerror(errno);
    const std::string real = buffer;
    if (resolved) *resolved = real;
    // The file itself, then each folder up to the root: whoever can write a folder can put
    // another file in the place of what it holds.
    std::string current = real;
    bool first = true;
    for (;;) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) return Quoted(current) + ": " + std::strerror(errno);
        const std::string why = WhoElseCanChange(info, !first);
        if (!why.empty()) return Quoted(current) + ": " + why;
        if (current == "/") return std::string();
        const std::size_t slash = current.find_last_of('/');
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
        first = false;
    }
}

std::string OwnershipFix(const std::string& path, bool machineWide) {
    const std::string owner = machineWide ? std::string("root") : UserName(geteuid());
    return (machineWide ? "as root: " : std::string()) + "chown " + owner + " " + Quoted(path) + " && chmod go-w " +
           Quoted(path);
}

}  // namespace registry
