#include "base/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace base::files {

namespace {

// Reads `fd` onto the end of `out` until the file ends, or until `out` holds `limit` bytes; then
// with `pastLimit` one byte more tells a file that ends there from one that goes on (EFBIG).
int ReadOnto(int fd, std::vector<std::uint8_t>& out, std::uint64_t limit, bool pastLimit) {
    struct stat info {};
    const int error = ::fstat(fd, &info) != 0 ? errno : out.size() > limit ? EFBIG : 0;
    if (error != 0) {
        out.clear();
        return error;
    }
    if (S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        std::uint64_t left = at >= 0 && at < info.st_size ? std::uint64_t(info.st_size - at) : 0;
        if (left > limit - out.size()) {
            if (pastLimit) {
                out.clear();
                return EFBIG;
            }
            left = limit - out.size();
        }
        // The byte beyond lets the read that finds the end land without growing the buffer.
        out.reserve(out.size() + static_cast<std::size_t>(left) + 1);
    }
    // Read in pieces until the end: the size seen above is only a hint for a file that changes
    // while it is read, and other files have none.
    constexpr std::size_t kPiece = 64 * 1024;
    for (;;) {
        const std::size_t have = out.size();
        const std::uint64_t room = limit - std::min<std::uint64_t>(have, limit);
        if (room == 0 && !pastLimit) return 0;
        std::size_t want = room < kPiece ? static_cast<std::size_t>(room) + (pastLimit ? 1 : 0) : kPiece;
        if (out.capacity() > have) want = std::min(want, out.capacity() - have);
        out.resize(have + want);
        const ssize_t n = ::read(fd, out.data() + have, want);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) {
                out.resize(have);
                continue;
            }
            out.clear();
            return error;
        }
        out.resize(have + static_cast<std::size_t>(n));
        if (out.size() > limit) {
            out.clear();
            return EFBIG;
        }
        if (n == 0) return 0;
    }
}

}  // namespace

int ReadWholeFile(int fd, std::vector<std::uint8_t>& out, std::uint64_t maxBytes) {
    out.clear();
    return ReadOnto(fd, out, maxBytes, true);
}

int ReadRestOfFile(int fd, std::vector<std::uint8_t>& out, std::uint64_t maxBytes) {
    return ReadOnto(fd, out, maxBytes, true);
}

int ReadFileUpTo(int fd, std::vector<std::uint8_t>& out, std::uint64_t count) {
    return ReadOnto(fd, out, count, false);
}

int ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::uint64_t maxBytes) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ReadWholeFile(fd, out, maxBytes);
    ::close(fd);
    return result;
}

}  // namespace base::files
