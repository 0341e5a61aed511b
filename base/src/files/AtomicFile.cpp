#include "base/files/AtomicFile.h"
#include "base/files/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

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

// The temporary name for `name` in a folder whose names take at most `limit` bytes: the target's
// own, cut where needed (at a character's start, where the bytes are UTF-8) to leave room for
// the suffix.
std::string NameBeside(const std::string& name, const std::string& suffix, long limit) {
    const std::size_t room =
        limit > static_cast<long>(suffix.size()) ? static_cast<std::size_t>(limit) - suffix.size() : 0;
    if (name.size() <= room) return name + suffix;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + suffix;
}

// The permission bits a new file takes from the file it replaces: set-id bits are not handed on
// to new contents, and a group that could not be kept gets no more than others had.
mode_t KeptMode(mode_t old, bool groupKept) {
    mode_t mode = old & 0777;
    if (!groupKept) mode &= ~(static_cast<mode_t>(070) & ~((old & 07) << 3));
    return mode;
}

}  // namespace

CFileBeside::~CFileBeside() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temp.empty()) ::unlinkat(m_folder, m_temp.c_str(), 0);
    if (m_folder >= 0) ::close(m_folder);
}

int CFileBeside::Create(const std::string& path, unsigned mode) {
    if (m_folder >= 0) return EBUSY;
    m_name = NameOf(path);
    if (m_name.empty()) return EISDIR;
    m_folder = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) return errno;
    struct stat old {};
    const bool replacing = ::fstatat(m_folder, m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    long limit = ::fpathconf(m_folder, _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;

    // The first name is plain (name.tmp<pid>); a name already taken, by a stale file or a link
    // someone planted, moves on to the next. A replacement starts closed to all but its owner
    // and opens up to the old file's bits once it has the old file's group.
    static std::atomic<unsigned> counter{0};
    const std::string pid = ".tmp" + std::to_string(static_cast<long>(::getpid()));
    const mode_t created = replacing ? 0600 : static_cast<mode_t>(mode);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const std::string temp = NameBeside(m_name, attempt == 0 ? pid : pid + "-" + std::to_string(counter++), limit);
        m_fd = ::openat(m_folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created);
        if (m_fd >= 0)
            m_temp = temp;
        else if (errno != EEXIST)
            return errno;
    }
    if (m_fd < 0) return errno;
    if (!replacing) return 0;
    struct stat made {};
    if (::fstat(m_fd, &made) != 0) return errno;
    bool groupKept = made.st_gid == old.st_gid;
    if (!groupKept) {
        groupKept = ::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        if (!groupKept && errno != EPERM) return errno;
    }
    return ::fchmod(m_fd, KeptMode(old.st_mode, groupKept)) == 0 ? 0 : errno;
}

int CFileBeside::Close() {
    const int fd = m_fd;
    m_fd = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

int CFileBeside::Publish(bool replaceExisting) {
    if (m_temp.empty()) return EINVAL;
    const char* temp = m_temp.c_str();
    const char* name = m_name.c_str();
    if (replaceExisting) {
        if (::renameat(m_folder, temp, m_folder, name) != 0) return errno;
    } else if (::renameat2(m_folder, temp, m_folder, name, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system without that rename: a new hard link fails as well where a name is taken.
        if (::linkat(m_folder, temp, m_folder, name, 0) != 0) return errno;
        ::unlinkat(m_folder, temp, 0);
    }
    m_temp.clear();
    return 0;
}

void CFileBeside::SyncFolder() const {
    const int folder = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

int WriteFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode, Sync sync) {
    if (path.empty()) return ENOENT;
    if (const int refused = ReplaceableError(path)) return refused;
    CFileBeside file;
    if (const int err = file.Create(path, mode)) return err;

    int err = 0;
    const bool flush = sync == Sync::ToDisk;
    if (!WriteAll(file.Descriptor(), data, size) || (flush && ::fsync(file.Descriptor()) != 0))
        err = errno ? errno : EIO;
    if (const int closed = file.Close(); !err) err = closed;
    if (!err) err = file.Publish(true);
    if (err) return err;
    if (flush) file.SyncFolder();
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
