// The output of an export: what its name stands for, and how the movie reaches it.

#include "addin/converter/OutputFile.h"

#include "base/encodings/TextEncoding.h"
#include "base/files/AtomicFile.h"
#include "base/files/Paths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace addin {

namespace {

using base::files::FolderOf;
using base::files::NameOf;
using base::files::WriteAll;

constexpr int kMaxLinks = 40;  // as the kernel's own limit for one path

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "/proc/<this process>/fd" or "/proc/<this process>/task/<thread>/fd": the folder of this
// process's open files, as /dev/fd and /proc/self/fd resolve.
bool IsOwnDescriptorFolder(const std::string& folder) {
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (folder.compare(0, own.size(), own) != 0) return false;
    const std::string rest = folder.substr(own.size());
    if (rest == "fd") return true;
    if (rest.compare(0, 5, "task/") != 0) return false;
    const std::size_t slash = rest.find('/', 5);
    return slash != std::string::npos && AllDigits(rest.substr(5, slash - 5)) && rest.substr(slash) == "/fd";
}

COutputTarget Refused(COutputTarget::Kind kind, const std::string& path, const std::string& why) {
    COutputTarget target;
    target.kind = kind;
    target.path = path;
    target.refusal = why;
    return target;
}

void Identify(COutputTarget& target, const struct stat& info) {
    target.identified = true;
    target.device = info.st_dev;
    target.inode = info.st_ino;
}

// Waits up to 100 ms for room to write; false with errno when the descriptor fails.
bool WaitToWrite(int fd, const std::function<void()>& waitCheck) {
    struct pollfd entry {};
    entry.fd = fd;
    entry.events = POLLOUT;
    const int ready = ::poll(&entry, 1, 100);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL))) {
        errno = entry.revents & POLLNVAL ? EBADF : EPIPE;
        return false;
    }
    if (ready <= 0 && waitCheck) waitCheck();
    return true;
}

// Writes through a descriptor that a reader drains at its own pace: in pieces a pipe takes
// whole, checking between them while it waits.
bool WriteThrough(int fd, const std::vector<std::uint8_t>& bytes, const std::function<void()>& waitCheck) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitToWrite(fd, waitCheck)) return false;
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, PIPE_BUF);
        const ssize_t n = ::write(fd, bytes.data() + done, piece);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A reader that goes away mid-movie is a failed write (EPIPE), not the end of the program: the
// export still cleans up. SIGPIPE is held back in this thread while the movie is written.
class CPipeSignalHeld {
public:
    CPipeSignalHeld() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, &m_previous);
    }
    ~CPipeSignalHeld() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const struct timespec now {};
        while (::sigtimedwait(&pipe, nullptr, &now) > 0) {}
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    CPipeSignalHeld(const CPipeSignalHeld&) = delete;
    CPipeSignalHeld& operator=(const CPipeSignalHeld&) = delete;

private:
    sigset_t m_previous;
};

class CDescriptor {
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    ~CDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes, keeping the first error.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

int ConnectSocket(const std::string& path) {
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// A FIFO opens for writing only once it has a reader; until then the export waits, checking.
int OpenStream(const std::string& path, const std::function<void()>& waitCheck) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    if (S_ISSOCK(info.st_mode)) return ConnectSocket(path);
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || !S_ISFIFO(info.st_mode)) return fd;
        if (waitCheck) waitCheck();
        ::poll(nullptr, 0, 100);
    }
}

int WriteStream(const COutputTarget& target, const std::vector<std::uint8_t>& bytes,
                const std::function<void()>& waitCheck) {
    CPipeSignalHeld held;
    if (target.kind == COutputTarget::kDescriptor) return WriteThrough(target.descriptor, bytes, waitCheck) ? 0 : errno;
    CDescriptor fd(OpenStream(target.path, waitCheck));
    if (fd.Get() < 0) return errno;
    if (!WriteThrough(fd.Get(), bytes, waitCheck)) return errno;
    return fd.Close();
}

int WriteFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replaceExisting,
                   const std::function<void()>& beforePublish) {
    base::files::CFileBeside file;
    if (const int err = file.Create(path, 0666)) return err;
    int err = 0;
    if (!WriteAll(file.Descriptor(), bytes.data(), bytes.size()) || ::fsync(file.Descriptor()) != 0)
        err = errno ? errno : EIO;
    if (const int closed = file.Close(); !err) err = closed;
    if (err) return err;
    // The last moment a cancel keeps the earlier file: the new one is complete but not yet named.
    if (beforePublish) beforePublish();
    if (const int published = file.Publish(replaceExisting)) return published;
    file.SyncFolder();
    return 0;
}

std::string Reason(int err) { return std::strerror(err); }

// Why no file system takes `path`: a name in it longer than a name may be. Found before the
// export, where its folders are still to be made as well.
std::string LongNameProblem(const std::string& path) {
    std::size_t longest = 0;
    for (std::size_t start = 0, end; start <= path.size(); start = end + 1) {
        end = std::min(path.find('/', start), path.size());
        longest = std::max(longest, end - start);
    }
    if (longest <= NAME_MAX) return std::string();
    return Reason(ENAMETOOLONG) + ": a name in it has " + std::to_string(longest) + " bytes, more than the " +
           std::to_string(NAME_MAX) + " a file name may have";
}

}  // namespace

bool COutputTarget::IsFile(const std::string& other) const {
    struct stat info {};
    return identified && !other.empty() && ::stat(other.c_str(), &info) == 0 && info.st_dev == device &&
           info.st_ino == inode;
}

COutputTarget ResolveOutputTarget(const std::string& path) {
    if (path.empty() || path[0] != '/') return Refused(COutputTarget::kOther, path, "it is not a whole path");
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        if (const std::string problem = LongNameProblem(current); !problem.empty())
            return Refused(COutputTarget::kOther, current, problem);
        const std::string name = NameOf(current);
        if (name.empty()) return Refused(COutputTarget::kFolder, current, "a name that ends in '/' is a folder");
        if (name == "." || name == "..") return Refused(COutputTarget::kFolder, current, "it is a folder");
        // The folder through the file system, so that ".." after a link goes where the link went.
        char buffer[PATH_MAX];
        if (!::realpath(FolderOf(current).c_str(), buffer)) {
            // Folders still to be made: the name is new.
            COutputTarget target;
            target.kind = COutputTarget::kNewFile;
            target.path = current;
            return target;
        }
        const std::string folder = buffer;
        if (IsOwnDescriptorFolder(folder)) {
            COutputTarget target;
            target.path = current;
            struct stat info {};
            if (!AllDigits(name) || ::fstat(std::atoi(name.c_str()), &info) != 0)
                return Refused(COutputTarget::kOther, current, "it is not an open file of this program");
            target.kind = COutputTarget::kDescriptor;
            target.descriptor = std::atoi(name.c_str());
            if (S_ISDIR(info.st_mode)) return Refused(COutputTarget::kFolder, current, "it is a folder");
            Identify(target, info);
            return target;
        }
        const std::string full = Join(folder, name);
        struct stat info {};
        if (::lstat(full.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                COutputTarget target;
                target.kind = COutputTarget::kNewFile;
                target.path = full;
                return target;
            }
            return Refused(COutputTarget::kOther, full, Reason(errno));
        }
        if (S_ISLNK(info.st_mode)) {
            std::vector<char> link(static_cast<std::size_t>(PATH_MAX) + 1);
            const ssize_t length = ::readlink(full.c_str(), link.data(), link.size() - 1);
            if (length <= 0) return Refused(COutputTarget::kOther, full, Reason(length < 0 ? errno : ENOENT));
            const std::string to(link.data(), static_cast<std::size_t>(length));
            current = to[0] == '/' ? to : Join(folder, to);
            continue;
        }
        COutputTarget target;
        target.path = full;
        Identify(target, info);
        if (S_ISREG(info.st_mode)) {
            target.kind = COutputTarget::kRegularFile;
        } else if (S_ISDIR(info.st_mode)) {
            return Refused(COutputTarget::kFolder, full, "it is a folder");
        } else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
            target.kind = COutputTarget::kStream;
        } else {
            // A disk or partition: a movie written there would destroy what it holds.
            return Refused(COutputTarget::kOther, full, "it is a block device");
        }
        return target;
    }
    return Refused(COutputTarget::kOther, path, Reason(ELOOP));
}

std::string OutputProblem(const COutputTarget& target) {
    switch (target.kind) {
    case COutputTarget::kFolder:
    case COutputTarget::kOther:
        return target.refusal;
    case COutputTarget::kStream:
        return ::access(target.path.c_str(), W_OK) == 0 ? std::string() : Reason(errno);
    case COutputTarget::kDescriptor: {
        const int flags = ::fcntl(target.descriptor, F_GETFL);
        if (flags < 0) return Reason(errno);
        return (flags & O_ACCMODE) == O_RDONLY ? "it is open for reading only" : std::string();
    }
    case COutputTarget::kNewFile:
    case COutputTarget::kRegularFile:
        break;
    }
    // The movie is made beside its name and renamed over it: the folder must take new files. The
    // first folder that exists on the way up decides (the rest are made on the way down).
    std::string folder = FolderOf(target.path);
    for (;;) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0) {
            const std::string shown = base::encodings::ShownName(folder);
            if (!S_ISDIR(info.st_mode)) return "'" + shown + "' is not a folder";
            if (::access(folder.c_str(), W_OK | X_OK) != 0) return "its folder '" + shown + "': " + Reason(errno);
            return std::string();
        }
        if (errno != ENOENT) return "its folder '" + base::encodings::ShownName(folder) + "': " + Reason(errno);
        if (folder == "/") return std::string();
        folder = FolderOf(folder);
    }
}

int WriteOutput(const COutputTarget& target, const std::vector<std::uint8_t>& bytes, bool replaceExisting,
                const std::function<void()>& waitCheck) {
    switch (target.kind) {
    case COutputTarget::kNewFile:
    case COutputTarget::kRegularFile:
        return WriteFileWhole(target.path, bytes, replaceExisting, waitCheck);
    case COutputTarget::kStream:
    case COutputTarget::kDescriptor:
        return WriteStream(target, bytes, waitCheck);
    case COutputTarget::kFolder:
        return EISDIR;
    case COutputTarget::kOther:
        break;
    }
    return EINVAL;
}

}  // namespace addin
