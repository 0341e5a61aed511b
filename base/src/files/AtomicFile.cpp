#include "base/files/AtomicFile.h"
#include "base/files/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>

namespace base::files {

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int CreateTemporaryBeside(const std::string& path, unsigned mode, std::string& temp) {
    // The first name is plain (path.tmp<pid>); a name already taken, by a stale file or a link
    // someone planted, moves on to the next.
    static std::atomic<unsigned> counter{0};
    const std::string stem = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    temp = stem;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0) temp = stem + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) break;
    }
    return fd;
}

namespace {

// 0 where a file may be put in the name's place: nothing is there, a file, or a link (replaced
// itself) that leads to no device. A device, a FIFO or a socket, there or where a link leads,
// is someone else's: as root a rename over /dev/null would take it from everyone.
int ReplaceableError(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return 0;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (S_ISLNK(info.st_mode) && (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return 0;
    return ENOTSUP;
}

}  // namespace

int WriteFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode, Sync sync) {
    if (path.empty()) return ENOENT;
    if (const int refused = ReplaceableError(path)) return refused;
    std::string temp;
    const int fd = CreateTemporaryBeside(path, mode, temp);
    if (fd < 0) return errno;

    int err = 0;
    const bool flush = sync == Sync::ToDisk;
    if (!WriteAll(fd, data, size) || (flush && ::fsync(fd) != 0)) err = errno ? errno : EIO;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return err;
    }
    if (!flush) return 0;
    // The rename lasts once the folder is on disk; a folder that cannot be flushed (some
    // file systems refuse) leaves the file written all the same.
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int WriteScratchFile(const std::string& path, const void* data, std::size_t size, unsigned mode) {
    if (path.empty()) return ENOENT;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        if (errno == EEXIST) return WriteFileAtomically(path, data, size, mode, Sync::None);
        return errno;
    }
    int err = 0;
    if (!WriteAll(fd, data, size)) err = errno ? errno : EIO;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) ::unlink(path.c_str());
    return err;
}

}  // namespace base::files
