// Preloaded into the command-line host by the Ctrl-C tests: raises SIGINT in the host once, just
// before the first call that reaches the point BC_INTERRUPT_AT names, as
//   mkdir:<text>    a folder whose path holds <text> is about to be made
//   create:<text>   a file whose path holds <text> is about to be created
//   read:<text>     a file whose path holds <text> is about to be opened for reading
// (a name opened under a folder's descriptor is taken with that folder's path)
// and appends the call it stopped at to the file BC_INTERRUPT_LOG, so that a test knows the
// point was reached. A Ctrl-C lands at a known step of the run, without any timing. With
// BC_INTERRUPT_MAKES set, the point makes that file instead, as another program would (an empty
// file, new or not), and no signal is raised.

// The calls are defined here by their plain names; no checked inline variants may stand in.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Call { kMkdir, kCreate, kRead };

std::atomic<bool> g_raised{false};

// Raises SIGINT when this call is the one the point names and none was raised before.
void Reached(Call call, const char* path) {
    if (!path || g_raised.load()) return;
    const char* point = std::getenv("BC_INTERRUPT_AT");
    if (!point) return;
    const char* colon = std::strchr(point, ':');
    if (!colon) return;
    static const char* const kNames[] = {"mkdir", "create", "read"};
    const std::size_t nameLength = static_cast<std::size_t>(colon - point);
    if (std::strlen(kNames[call]) != nameLength || std::strncmp(point, kNames[call], nameLength) != 0) return;
    if (!std::strstr(path, colon + 1)) return;
    if (g_raised.exchange(true)) return;
    if (const char* log = std::getenv("BC_INTERRUPT_LOG")) {
        // Through this file's own open, which lets it pass: the point was taken.
        const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::size_t pointLength = std::strlen(point), pathLength = std::strlen(path);
            (void)!::write(fd, point, pointLength);
            (void)!::write(fd, " ", 1);
            (void)!::write(fd, path, pathLength);
            (void)!::write(fd, "\n", 1);
            ::close(fd);
        }
    }
    if (const char* other = std::getenv("BC_INTERRUPT_MAKES")) {
        const int fd = ::open(other, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        return;
    }
    ::raise(SIGINT);
}

Call OpenCall(int flags) { return (flags & O_CREAT) ? kCreate : kRead; }

Call StreamCall(const char* mode) {
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a')) ? kCreate : kRead;
}

// The next definition of a function: the C library's.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, std::va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, unsigned)) : 0;
}

// The path an *at call names, whole: a relative name is joined to the path of its folder's
// descriptor, as /proc tells it.
const char* AtPath(int dir, const char* path, char* buffer, std::size_t size) {
    if (!path || path[0] == '/' || dir == AT_FDCWD) return path;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t n = ::readlink(link, buffer, size - 1);
    if (n <= 0) return path;
    std::snprintf(buffer + n, size - static_cast<std::size_t>(n), "/%s", path);
    return buffer;
}

}  // namespace

extern "C" {

int mkdir(const char* path, mode_t mode) {
    Reached(kMkdir, path);
    static const auto real = Next<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

int open(const char* path, int flags, ...) {
    std::va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    Reached(OpenCall(flags), path);
    static const auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    std::va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    Reached(OpenCall(flags), path);
    static const auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    std::va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    char whole[2 * PATH_MAX];
    Reached(OpenCall(flags), AtPath(dir, path, whole, sizeof whole));
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    std::va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    char whole[2 * PATH_MAX];
    Reached(OpenCall(flags), AtPath(dir, path, whole, sizeof whole));
    static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    Reached(StreamCall(mode), path);
    static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    Reached(StreamCall(mode), path);
    static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

}  // extern "C"
