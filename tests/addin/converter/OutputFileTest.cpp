// What an output name stands for and how the movie reaches it: regular files replaced whole
// (or kept), links followed, devices, FIFOs, sockets and open files written through, folders
// and disks refused.
#include "FileModes.h"
#include "LongNames.h"
#include "TempDir.h"
#include "addin/converter/OutputFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace addin;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string, because the stream then
// yields nothing.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads until end of file, retrying reads cut short by a signal. On any other read error it
// returns what it gathered so far, so a failure shows up as a short result.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// lstat looks at the name itself, not at what it points to, so this tells whether a link is still
// there after a write through it.
bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Counts every entry, hidden ones included; the tests use it to show that a write left no
// temporary file beside its output.
int EntriesIn(const std::string& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// A block device of this machine, or empty when it has none in /dev.
std::string AnyBlockDevice() {
    // The error_code overloads keep the walk from throwing; the first error simply ends the search
    // with an empty result.
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(
        "/dev", std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        struct stat info {};
        // lstat makes links to devices not count, so the name returned is itself a block device
        // node.
        if (::lstat(entry->path().c_str(), &info) == 0 && S_ISBLK(info.st_mode)) return entry->path().string();
    }
    return std::string();
}

// A short byte vector used as the movie; kMovieText holds the same bytes for comparing file
// contents.
const std::vector<std::uint8_t> kMovie = {'F', 'W', 'S', 8, 1, 2, 3};
const std::string kMovieText(kMovie.begin(), kMovie.end());

TEST(OutputTarget, EachKindOfNameAndWhatTheMovieDoesThere) {
    CScratchFolder scratch;
    const std::string f = scratch.Native();
    // Only root may create a device node, so the block device case depends on this.
    const bool root = ::geteuid() == 0;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // A descriptor open for reading only, named later through /dev/fd to show that such a name is
    // refused.
    const int readOnly = ::open("/dev/null", O_RDONLY);

    struct Case {
        const char* what;
        std::function<std::string()> prepare;  // returns the name, or "" to skip the case
        COutputTarget::Kind kind;
        std::string leadsTo;       // the target's path; empty: not checked
        const char* refusal = "";  // in the refusal or the problem
        int written = 0;           // WriteOutput's result, for writable kinds
        bool replaceExisting = true;
        std::function<void()> check = nullptr;  // after the write
    } cases[] = {
        {"a new name", [&] { return f + "/new.swf"; }, COutputTarget::kNewFile, f + "/new.swf", "", 0, false,
         [&] { EXPECT_EQ(Read(f + "/new.swf"), kMovieText); }},
        {"a regular file, replaced whole",
         [&] {
             // Gives the file different content first, so the check proves it was replaced.
             Write(f + "/old.swf", "old");
             return f + "/old.swf";
         },
         COutputTarget::kRegularFile, f + "/old.swf", "", 0, true,
         [&] { EXPECT_EQ(Read(f + "/old.swf"), kMovieText); }},
        {"a regular file that may not be replaced",
         [&] {
             // The result EEXIST with replaceExisting false shows an existing file is kept, not
             // overwritten.
             Write(f + "/kept.swf", "kept");
             return f + "/kept.swf";
         },
         COutputTarget::kRegularFile, f + "/kept.swf", "", EEXIST, false,
         [&] { EXPECT_EQ(Read(f + "/kept.swf"), "kept"); }},
        {"a link to a file: the file is replaced, the link stays",
         [&] {
             Write(f + "/target.swf", "old");
             // A relative link target resolves inside the scratch folder, so the expected path is
             // f + "/target.swf".
             EXPECT_EQ(::symlink("target.swf", (f + "/link.swf").c_str()), 0);
             return f + "/link.swf";
         },
         COutputTarget::kRegularFile, f + "/target.swf", "", 0, true,
         [&] {
             EXPECT_EQ(Read(f + "/target.swf"), kMovieText);
             EXPECT_TRUE(IsLink(f + "/link.swf"));
         }},
        {"a link to nothing yet: the movie is made where it points",
         [&] {
             // The link points at a name that does not exist yet, so the target counts as new at
             // the link's destination.
             EXPECT_EQ(::symlink("made.swf", (f + "/dangling.swf").c_str()), 0);
             return f + "/dangling.swf";
         },
         COutputTarget::kNewFile, f + "/made.swf", "", 0, false,
         [&] {
             EXPECT_EQ(Read(f + "/made.swf"), kMovieText);
             EXPECT_TRUE(IsLink(f + "/dangling.swf"));
         }},
        {"'..' after a linked folder goes where the link went",
         [&] {
             std::filesystem::create_directories(f + "/real/deep");
             EXPECT_EQ(::symlink("real/deep", (f + "/linkdir").c_str()), 0);
             // The '..' is applied after following linkdir to real/deep, so it leads to real, not
             // back to f.
             return f + "/linkdir/../up.swf";
         },
         COutputTarget::kNewFile, f + "/real/up.swf", "", 0, false,
         [&] {
             EXPECT_EQ(Read(f + "/real/up.swf"), kMovieText);
             EXPECT_FALSE(std::filesystem::exists(f + "/up.swf"));
         }},
        {"links in a loop",
         [&] {
             EXPECT_EQ(::symlink("loop2", (f + "/loop1").c_str()), 0);
             EXPECT_EQ(::symlink("loop1", (f + "/loop2").c_str()), 0);
             // Each link points at the other, so following them never ends and the kernel's error
             // text becomes the refusal.
             return f + "/loop1";
         },
         COutputTarget::kOther, "", "Too many levels of symbolic links"},
        {"a folder",
         [&] {
             std::filesystem::create_directories(f + "/folder");
             return f + "/folder";
         },
         COutputTarget::kFolder, "", "it is a folder"},
        {"a name ending in '/'", [&] { return f + "/newdir/"; }, COutputTarget::kFolder, "", "ends in '/'"},
        {"a name ending in '..'", [&] { return f + "/.."; }, COutputTarget::kFolder, "", "it is a folder"},
        {"a relative name", [&] { return std::string("deck.swf"); }, COutputTarget::kOther, "", "not a whole path"},
        {"/dev/null", [&] { return std::string("/dev/null"); }, COutputTarget::kStream, "/dev/null", "", 0, false,
         [&] {
             // After writing, /dev/null must still be a character device, not replaced by a
             // regular file.
             struct stat info {};
             EXPECT_EQ(::stat("/dev/null", &info), 0);
             EXPECT_TRUE(S_ISCHR(info.st_mode));
         }},
        {"an open file of this program, through /proc/self/fd",
         [&] { return "/proc/self/fd/" + std::to_string(pipeEnds[1]); }, COutputTarget::kDescriptor, "", "", 0, false,
         [&] {
             ::close(pipeEnds[1]);
             // The write end was closed just above, so this read stops at end of file and sees
             // exactly the bytes written.
             EXPECT_EQ(ReadAll(pipeEnds[0]), kMovieText);
         }},
        {"an open file read only, through /dev/fd", [&] { return "/dev/fd/" + std::to_string(readOnly); },
         COutputTarget::kDescriptor, "", "reading only"},
        {"a file descriptor that is not open", [&] { return std::string("/proc/self/fd/987654"); },
         COutputTarget::kOther, "", "not an open file"},
        {"a block device",
         [&] {
             // Only root makes one; anyone else names one the machine has.
             if (!root) return AnyBlockDevice();
             // Root creates a block device node inside the scratch folder, so no real disk is
             // named.
             EXPECT_EQ(::mknod((f + "/disk").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0) << std::strerror(errno);
             return f + "/disk";
         },
         COutputTarget::kOther, "", "block device"},
    };
    std::string skipped;
    for (const Case& c : cases) {
        const std::string name = c.prepare();
        if (name.empty()) {
            // Skipped cases are joined with "; " to be reported once at the end.
            skipped += std::string(skipped.empty() ? "" : "; ") + c.what;
            continue;
        }
        // Resolving happens after prepare, so each case sees the files its own prepare made.
        const COutputTarget target = ResolveOutputTarget(name);
        EXPECT_EQ(target.kind, c.kind) << c.what;
        if (!c.leadsTo.empty()) {
            EXPECT_EQ(target.path, c.leadsTo) << c.what;
        }
        // A writable target reports through OutputProblem, the others through refusal. An empty
        // expected text matches any message, since find("") returns 0.
        const std::string said = target.Writable() ? OutputProblem(target) : target.refusal;
        EXPECT_NE(said.find(c.refusal), std::string::npos) << c.what << ": " << said;
        // Refused targets, targets with a problem, and cases without a check stop here, so only
        // those meant to be written reach WriteOutput.
        if (!target.Writable() || !said.empty() || !c.check) continue;
        EXPECT_EQ(WriteOutput(target, kMovie, c.replaceExisting), c.written) << c.what;
        c.check();
    }
    ::close(pipeEnds[0]);
    ::close(readOnly);
    // Nothing was left beside the outputs: no temporary file of a write.
    for (const auto& entry : std::filesystem::directory_iterator(f))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    // The skip is raised only after every other case ran, so their results still count.
    if (!skipped.empty())
        GTEST_SKIP() << "not run here (no block device to name, and no right to make one): " << skipped;
}

// A FIFO and a socket take the movie as their reader reads it; an open file at the other end
// sees exactly the movie.
TEST(OutputTarget, FifosAndSocketsAreWrittenThrough) {
    CScratchFolder scratch;
    const std::string fifo = scratch.Native() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A movie larger than a pipe holds, so that the writer waits for its reader.
    std::vector<std::uint8_t> movie(300000);
    // Multiplying by 7 gives bytes that vary across the buffer, so lost or reordered data shows in
    // the comparison.
    for (std::size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<std::uint8_t>(i * 7);
    std::string received;
    // Opening a FIFO blocks until the other end opens too, so the reader must run in its own
    // thread while this thread writes.
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        received = ReadAll(fd);
        ::close(fd);
    });
    const COutputTarget target = ResolveOutputTarget(fifo);
    ASSERT_EQ(target.kind, COutputTarget::kStream);
    int checks = 0;
    EXPECT_EQ(WriteOutput(target, movie, false, [&] { ++checks; }), 0);
    // The join must come before the comparison, since the thread fills received.
    reader.join();
    EXPECT_EQ(received, std::string(movie.begin(), movie.end()));

    const std::string socketPath = scratch.Native() + "/socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The length leaves one byte free, so the zero-initialised address keeps a terminating zero.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file, so ResolveOutputTarget finds a socket at that name.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::thread acceptor([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        // received is reused from the FIFO part; it is overwritten here before being compared
        // again.
        received = ReadAll(fd);
        ::close(fd);
    });
    const COutputTarget socketTarget = ResolveOutputTarget(socketPath);
    ASSERT_EQ(socketTarget.kind, COutputTarget::kStream);
    EXPECT_EQ(WriteOutput(socketTarget, kMovie, false), 0);
    acceptor.join();
    ::close(listener);
    EXPECT_EQ(received, kMovieText);

    // A reader that leaves early fails the write; the program goes on.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const COutputTarget gone = ResolveOutputTarget("/proc/self/fd/" + std::to_string(ends[1]));
    // With the read end closed, the write fails with EPIPE, which WriteOutput returns as its
    // result.
    EXPECT_EQ(WriteOutput(gone, kMovie, false), EPIPE);
    ::close(ends[1]);
}

// Two writers of one new name: the first movie stays, the second is refused and leaves nothing.
TEST(OutputTarget, ANameTakenMeanwhileIsKeptUnlessReplacingWasAgreed) {
    CScratchFolder scratch;
    const std::string name = scratch.Native() + "/deck.swf";
    // Both targets are resolved before either write, so both see the name as new.
    const COutputTarget first = ResolveOutputTarget(name);
    const COutputTarget second = ResolveOutputTarget(name);
    ASSERT_EQ(first.kind, COutputTarget::kNewFile);
    EXPECT_EQ(WriteOutput(first, kMovie, false), 0);
    // The second writer finds the name taken, and without replacing agreed it gets EEXIST.
    EXPECT_EQ(WriteOutput(second, {'C', 'W', 'S'}, false), EEXIST);
    EXPECT_EQ(Read(name), kMovieText);
    // A single entry shows the refused write left no temporary file behind.
    EXPECT_EQ(EntriesIn(scratch.Native()), 1);
    // The same stale target succeeds once replacing is allowed.
    EXPECT_EQ(WriteOutput(second, {'C', 'W', 'S'}, true), 0);
    EXPECT_EQ(Read(name), "CWS");
}

// A name of up to 255 bytes, or one ending the longest path, takes a movie, new or over an
// earlier one, whose mode it keeps. A longer name is refused before any work, in a folder that
// is there or one still to be made: no file system would take it.
TEST(OutputTarget, TheLongestNamesTakeAMovieALongerOneIsRefusedAtOnce) {
    for (const LongNameCase& c : NamesAtTheLimit()) {
        SCOPED_TRACE(c.what);
        CScratchFolder scratch;
        // Each case decides where its folder lies under the scratch folder, possibly deep enough
        // for the path to reach its limit.
        const std::string folder = c.Folder(scratch.Native());
        const std::string path = folder + "/" + c.name;
        const COutputTarget fresh = ResolveOutputTarget(path);
        ASSERT_EQ(fresh.kind, COutputTarget::kNewFile) << fresh.refusal;
        EXPECT_EQ(OutputProblem(fresh), "");
        int err = WriteOutput(fresh, kMovie, false);
        EXPECT_EQ(err, 0) << std::strerror(err);
        // A mode set here lets the later check show that the replacing write keeps it rather than
        // using a new file's default.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        const COutputTarget earlier = ResolveOutputTarget(path);
        EXPECT_EQ(earlier.kind, COutputTarget::kRegularFile);
        err = WriteOutput(earlier, {'C', 'W', 'S'}, true);
        EXPECT_EQ(err, 0) << std::strerror(err);
        EXPECT_EQ(Read(path), "CWS");
        EXPECT_EQ(ModeOf(path), "600");
        // One entry shows the replace left only the file itself.
        EXPECT_EQ(EntriesIn(folder), 1);
    }

    CScratchFolder scratch;
    const std::string f = scratch.Native();
    // One byte over NAME_MAX; the expected refusal text below names this length.
    const std::string tooLong = NameOfLength(NAME_MAX + 1);
    // The long part is tried as the last name, under a folder still to be made, and as a folder
    // itself; each must be refused the same way.
    for (const std::string& path : {f + "/" + tooLong, f + "/new/" + tooLong, f + "/" + tooLong + "/deck.swf"}) {
        SCOPED_TRACE(path.substr(f.size()));
        const COutputTarget target = ResolveOutputTarget(path);
        EXPECT_EQ(target.kind, COutputTarget::kOther);
        EXPECT_EQ(target.refusal,
                  "File name too long: a name in it has 256 bytes, more than the 255 a file name may have");
    }
    // Every refusal came before any file or folder was created.
    EXPECT_EQ(EntriesIn(f), 0);
}

}  // namespace
