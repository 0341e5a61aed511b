#pragma once
// Where a movie goes: what an output name stands for once its links are followed, and how the
// movie's bytes reach it. A regular file is replaced whole, never written in place; a device,
// FIFO or socket is written through, as any program writes to it; an open file of this process
// (/dev/stdout, /dev/fd/N) is written through its descriptor.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace addin {

struct COutputTarget {
    enum Kind {
        kNewFile,      // nothing there yet: a new regular file
        kRegularFile,  // a regular file: replaced whole
        kStream,       // a character device, FIFO or socket: written through
        kDescriptor,   // an open file of this process: written through its descriptor
        kFolder,       // refused: a movie cannot take a folder's place
        kOther,        // refused: a block device, or a name whose links cannot be followed
    };
    Kind kind = kOther;
    std::string path;     // the name the links lead to (UTF-8)
    int descriptor = -1;  // kDescriptor
    // What is there now (not for kNewFile): to tell whether it is the presentation itself.
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string refusal;  // kFolder, kOther: why no movie can be written there

    bool Writable() const { return kind != kFolder && kind != kOther; }
    // The same file as the one at `path` (links followed).
    bool IsFile(const std::string& path) const;
};

// Follows the links of `path` (a whole path, UTF-8) one at a time, through the file system, and
// says what is at the end. The folders of a new name need not exist; a name longer than any
// file system takes is refused all the same.
COutputTarget ResolveOutputTarget(const std::string& path);

// Why the target cannot take the movie before any work is done (its folder or itself cannot be
// written: the system's reason); empty when it can.
std::string OutputProblem(const COutputTarget& target);

// Writes the bytes to the target. A regular file or new name is replaced through a new file
// beside it (base::files::CFileBeside: a name that always fits, made exclusively), flushed and
// renamed over the name: readers see the earlier file or the whole movie, and a file replaced
// keeps its permission bits and group. With replaceExisting false a file found at the name by then is kept and
// EEXIST returned; waitCheck is called once the new file is complete, before it takes the name
// (it may throw to stop: the earlier file stays). Streams and descriptors are written through;
// while one waits for its reader, waitCheck is called about every 100 ms (it may throw to stop). Returns 0 or the errno
// of the step that failed; the target is then as it was, and nothing is left beside it.
int WriteOutput(const COutputTarget& target, const std::vector<std::uint8_t>& bytes, bool replaceExisting,
                const std::function<void()>& waitCheck = nullptr);

}  // namespace addin
