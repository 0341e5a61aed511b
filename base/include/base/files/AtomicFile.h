// Replacing a file whole: readers see the old contents or the new, never a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace base::files {

// Writes `size` bytes to `path`: a new file is made beside it (CFileBeside below), written,
// flushed to disk and renamed over the target; then the folder is flushed so that the rename
// lasts. A file replaced keeps its permission bits and group; `mode` is a new file's permission
// before the umask. Returns 0, or the errno of the step that failed, in which case the
// temporary file is gone and the target untouched.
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

// A new file made beside a target to take the target's name once complete: the one way a file
// is replaced whole.
//
// Its name is the target's with ".tmp<pid>" (then "-<n>" for the next free one), the target's
// part cut short where the whole would pass the folder's name limit, so a target of the longest
// name the folder takes still has one. It is made exclusively (an entry already there, a planted
// link included, is never opened), and every step goes through the folder's descriptor: a
// temporary name never fails where the target's path fits.
//
// A regular file at the name hands on its permission bits (set-id bits aside) and its group;
// where the user may not set that group, the group gets no more than others had. The new file
// is never open to more users than the target meanwhile. Anything else at the name (nothing, a
// link, which is replaced itself) gives a new file of `mode` less the umask.
class CFileBeside {
public:
    CFileBeside() = default;
    // Closes the new file, and removes it unless it took the target's name.
    ~CFileBeside();
    CFileBeside(const CFileBeside&) = delete;
    CFileBeside& operator=(const CFileBeside&) = delete;

    // Opens the target's folder and makes the new file there: 0 or the errno of the step that
    // failed, with nothing made.
    int Create(const std::string& path, unsigned mode);
    int Descriptor() const { return m_fd; }
    // Closes the new file: 0, or the errno of the close.
    int Close();
    // The new file takes the target's name: over what is there, or only where nothing is
    // (EEXIST otherwise). 0 or the errno of the step that failed.
    int Publish(bool replaceExisting);
    // Flushes the folder so that the rename lasts; a folder that cannot be flushed (some file
    // systems refuse) leaves the file written all the same.
    void SyncFolder() const;
    const std::string& TemporaryName() const { return m_temp; }

private:
    int m_folder = -1;
    int m_fd = -1;
    std::string m_name;
    std::string m_temp;  // in the folder; empty once it took the name
};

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
