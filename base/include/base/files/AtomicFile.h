// Replacing a file whole: readers see the old contents or the new, never a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace base::files {

// Writes `size` bytes to `path`: a temporary file is created exclusively beside it (an entry
// already there, a planted link included, is never opened), written, flushed to disk and
// renamed over the target; then the folder is flushed so that the rename lasts. `mode` is the
// new file's permission before the umask. Returns 0, or the errno of the step that failed,
// in which case the temporary file is gone and the target untouched.
//
// Only a file is replaced (or a link, which is replaced itself, never written through): a
// device, a FIFO or a socket at the name, or one a link there leads to, belongs to someone
// else and is left as it is (ENOTSUP, nothing written); a folder there is EISDIR.
//
// Sync::None leaves out both flushes: the replacement is still whole-or-nothing for readers,
// but a crash may lose it. For scratch files that the next step reads back at once and nobody
// needs after a crash, where two flushes a file cost more than writing it.
enum class Sync { ToDisk, None };

int WriteFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode = 0666,
                        Sync sync = Sync::ToDisk);

inline int WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, unsigned mode = 0666,
                               Sync sync = Sync::ToDisk) {
    return WriteFileAtomically(path, bytes.data(), bytes.size(), mode, sync);
}

// Creates a new file beside `path` for writing (path.tmp<pid>, or the next free name after it),
// exclusively: an entry already there, a planted link included, is never opened. Returns the
// descriptor and sets `temp` to its name, or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, unsigned mode, std::string& temp);

// Writes all `size` bytes to the descriptor, through interruptions and short writes; false with
// errno set (EIO where the descriptor took nothing) when it cannot.
bool WriteAll(int fd, const void* data, std::size_t size);

// Writes a scratch file that the next step reads back at once: a new name is created
// exclusively (an entry already there, a planted link included, is never opened) and written
// in place, and a failed write removes it, the one file this call made; a name already taken
// is replaced as WriteFileAtomically does with Sync::None, so an earlier file is never lost
// and a device or FIFO is never replaced. Nothing is flushed, and a reader may see a new file
// while it is being written. A run that writes hundreds of pictures saves a rename each.
// Returns 0 or the errno of the step that failed.
int WriteScratchFile(const std::string& path, const void* data, std::size_t size, unsigned mode = 0666);

}  // namespace base::files
