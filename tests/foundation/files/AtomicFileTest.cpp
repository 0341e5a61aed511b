#include "base/files/AtomicFile.h"
#include "base/files/WholeFile.h"

#include "FileModes.h"
#include "FileSizeLimit.h"
#include "LongNames.h"
#include "TempDir.h"

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using base::files::Sync;
using base::files::WriteFileAtomically;

std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(base::files::ReadWholeFile(path.string(), out, 1 << 20), 0);
    return out;
}

// A socket file at `path`, as a program that listens there leaves it.
void MakeSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.string().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

std::vector<std::string> Names(const CScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Fs()))
        names.push_back(entry.path().filename().string());
    return names;
}

// Flushed or not, a file is created or replaced whole and no temporary file stays beside it;
// a folder that is not there is an error that writes nothing.
TEST(AtomicFileTest, WritesAndReplacesWithOrWithoutFlushing) {
    for (const Sync sync : {Sync::ToDisk, Sync::None}) {
        SCOPED_TRACE(sync == Sync::ToDisk ? "flushed" : "not flushed");
        CScratchFolder folder;
        const std::string target = (folder / "picture.png").string();
        const std::vector<std::uint8_t> first(70000, 0x11), second{1, 2, 3};
        ASSERT_EQ(WriteFileAtomically(target, first, 0666, sync), 0);
        EXPECT_EQ(Read(target), first);
        ASSERT_EQ(WriteFileAtomically(target, second, 0666, sync), 0);
        EXPECT_EQ(Read(target), second);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"picture.png"});
        EXPECT_EQ(WriteFileAtomically((folder / "absent" / "x.png").string(), second, 0666, sync), ENOENT);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"picture.png"});
    }
}

// A scratch file is written in place under a new name; a name already taken, a planted link
// included (one that leads nowhere too), is replaced whole and the link's target is never written
// through.
TEST(AtomicFileTest, ScratchFilesAreNewOrReplacedWhole) {
    CScratchFolder folder;
    const std::vector<std::uint8_t> first(70000, 0x22), second{4, 5, 6};
    const std::string target = (folder / "bg1.png").string();
    ASSERT_EQ(base::files::WriteScratchFile(target, first.data(), first.size()), 0);
    EXPECT_EQ(Read(target), first);
    ASSERT_EQ(base::files::WriteScratchFile(target, second.data(), second.size()), 0);
    EXPECT_EQ(Read(target), second);

    const std::filesystem::path victim = folder / "victim.txt", link = folder / "bg2.png";
    ASSERT_EQ(WriteFileAtomically(victim.string(), first, 0666, Sync::None), 0);
    std::filesystem::create_symlink(victim, link);
    ASSERT_EQ(base::files::WriteScratchFile(link.string(), second.data(), second.size()), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(link), second);
    EXPECT_EQ(Read(victim), first);
    // A link that leads nowhere is replaced as well.
    const std::filesystem::path dangling = folder / "bg3.png";
    std::filesystem::create_symlink(folder / "gone.png", dangling);
    ASSERT_EQ(base::files::WriteScratchFile(dangling.string(), second.data(), second.size()), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(Read(dangling), second);

    EXPECT_EQ(base::files::WriteScratchFile((folder / "absent" / "x.png").string(), second.data(), second.size()),
              ENOENT);
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bg1.png", "bg2.png", "bg3.png", "victim.txt"}));
}

// A write that fails removes only what it made: an earlier file keeps its bytes, and a device,
// a FIFO or a socket at the name (or where a link there leads) is never replaced, by either
// writer. Only a file the scratch writer made itself goes when its write fails.
TEST(AtomicFileTest, AFailureRemovesOnlyWhatTheWriteMade) {
    namespace fs = std::filesystem;
    const std::vector<std::uint8_t> earlier{7, 7, 7}, movie(4096, 0x33);
    struct Writer {
        const char* name;
        std::function<int(const std::string&)> write;
    };
    const Writer writers[] = {
        {"replaced whole", [&](const std::string& path) { return WriteFileAtomically(path, movie); }},
        {"scratch file",
         [&](const std::string& path) { return base::files::WriteScratchFile(path, movie.data(), movie.size()); }},
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& target)> before;
        rlim_t room;  // bytes a file may take; 0: no limit
        int error;
        std::vector<std::string> left;
        std::function<void(const fs::path& target)> check;
    };
    const auto isFifo = [](const fs::path& target) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target))); };
    const Case cases[] = {
        {"a new name on a full disk", [](const fs::path&) {}, 1000, EFBIG, {}, nullptr},
        {"an earlier file on a full disk",
         [&](const fs::path& target) { ASSERT_EQ(WriteFileAtomically(target.string(), earlier), 0); },
         1000,
         EFBIG,
         {"movie.swf"},
         [&](const fs::path& target) { EXPECT_EQ(Read(target), earlier); }},
        {"a FIFO",
         [](const fs::path& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); },
         0,
         ENOTSUP,
         {"movie.swf"},
         isFifo},
        {"a link to a FIFO",
         [](const fs::path& target) {
             ASSERT_EQ(::mkfifo((target.parent_path() / "pipe").c_str(), 0600), 0);
             fs::create_symlink("pipe", target);
         },
         0,
         ENOTSUP,
         {"movie.swf", "pipe"},
         [&](const fs::path& target) {
             EXPECT_TRUE(fs::is_symlink(target));
             isFifo(target.parent_path() / "pipe");
         }},
        {"a socket",
         [](const fs::path& target) { MakeSocket(target); },
         0,
         ENOTSUP,
         {"movie.swf"},
         [](const fs::path& target) { EXPECT_TRUE(fs::is_socket(fs::symlink_status(target))); }},
        {"a folder",
         [](const fs::path& target) { fs::create_directory(target); },
         0,
         EISDIR,
         {"movie.swf"},
         [](const fs::path& target) { EXPECT_TRUE(fs::is_directory(target)); }},
    };
    for (const Writer& w : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            CScratchFolder folder;
            const fs::path target = folder / "movie.swf";
            c.before(target);
            {
                std::unique_ptr<CFileSizeLimit> full(c.room ? new CFileSizeLimit(c.room) : nullptr);
                EXPECT_EQ(w.write(target.string()), c.error);
            }
            std::vector<std::string> names = Names(folder);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, c.left);
            if (c.check) c.check(target);
        }
    }
}

// A name as long as a folder takes, or a path as long as the system takes, is written and
// replaced: the temporary file beside it fits wherever the target does. Nothing else stays.
TEST(AtomicFileTest, TheLongestNamesAndPathsAreWrittenAndReplaced) {
    namespace fs = std::filesystem;
    // 255 bytes of two-byte characters after one or two plain ones: wherever the cut falls, in
    // one of them it falls inside a character.
    const auto accents = [](const std::string& plain) {
        std::string name = plain;
        while (name.size() + 2 <= NAME_MAX) name += "\xC3\xA9";
        return name + std::string(NAME_MAX - name.size(), 'b');
    };
    std::vector<LongNameCase> cases = NamesAtTheLimit();
    cases.push_back({"255 bytes of two-byte characters", accents("a")});
    cases.push_back({"the same, one byte along", accents("aa")});
    const std::vector<std::uint8_t> first{1, 2, 3}, second(5000, 0x44);
    for (const LongNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder scratch;
        const std::string folder = c.Folder(scratch.Native());
        const std::string target = folder + "/" + c.name;
        ASSERT_LE(target.size(), std::size_t{PATH_MAX - 1});
        // Made, replaced, and replaced by the scratch writer, which takes a name taken the same way.
        const std::function<int()> writes[] = {
            [&] { return WriteFileAtomically(target, first); },
            [&] { return WriteFileAtomically(target, second, 0666, Sync::None); },
            [&] { return base::files::WriteScratchFile(target, first.data(), first.size()); },
        };
        int err = 0;
        for (const auto& write : writes)
            if (!err) err = write();
        EXPECT_EQ(err, 0) << std::strerror(err);
        if (err) continue;
        EXPECT_EQ(Read(target), first);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.name});

        // The temporary name fits the folder and cuts the target's name at a character's start.
        base::files::CFileBeside beside;
        ASSERT_EQ(beside.Create(target, 0666), 0);
        const std::string temp = beside.TemporaryName();
        EXPECT_LE(temp.size(), std::size_t{NAME_MAX});
        const std::string kept = temp.substr(0, temp.rfind(".tmp"));
        EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0) << temp;
        if (kept.size() < c.name.size())
            EXPECT_NE(static_cast<unsigned char>(c.name[kept.size()]) & 0xC0, 0x80) << "cut inside a character";
    }
}

// A replaced file keeps its permission bits, set-id bits aside, and its group, whatever the
// umask; a new file, or one that replaces a link, has the mode asked for less the umask.
TEST(AtomicFileTest, AReplacedFileKeepsItsModeAndGroupANewOneFollowsTheUmask) {
    const bool root = ::geteuid() == 0;
    // A group the file may be given other than this process's own: any, as root; otherwise
    // one of this user's other groups, where there is one.
    gid_t otherGroup = static_cast<gid_t>(-1);
    if (root) {
        otherGroup = ::getegid() + 4242;
    } else {
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(
            static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        for (gid_t g : groups)
            if (g != ::getegid()) otherGroup = g;
    }
    struct Case {
        const char* what;
        int before;  // the earlier file's mode; -1: none, -2: a link to a file of mode 600
        mode_t umask;
        const char* after;
        bool otherGroup = false;  // the earlier file is of otherGroup
    };
    const Case cases[] = {
        {"600 kept", 0600, 022, "600"},
        {"640 kept", 0640, 022, "640"},
        {"604 kept", 0604, 077, "604"},
        {"400 kept, though nobody may write it", 0400, 022, "400"},
        {"set-id bits are not handed on", 06755, 022, "755"},
        {"640 and its group kept", 0640, 022, "640", true},
        {"a new file under umask 022", -1, 022, "644"},
        {"a new file under umask 077", -1, 077, "600"},
        {"a link is replaced by a new file", -2, 022, "644"},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherGroup && otherGroup == static_cast<gid_t>(-1)) {
            skipped = std::string(c.what) + ": this user has no second group to give the file";
            continue;
        }
        CScratchFolder folder;
        const std::string target = (folder / "movie.swf").string();
        const std::string linked = (folder / "linked.swf").string();
        if (c.before >= 0) {
            ASSERT_EQ(WriteFileAtomically(target, {9}), 0);
            if (c.otherGroup)
                ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), otherGroup), 0) << std::strerror(errno);
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.before)), 0);
        } else if (c.before == -2) {
            ASSERT_EQ(WriteFileAtomically(linked, {9}, 0600), 0);
            ASSERT_EQ(::symlink("linked.swf", target.c_str()), 0);
        }
        {
            CUmask mask(c.umask);
            ASSERT_EQ(WriteFileAtomically(target, {1, 2, 3}), 0);
        }
        EXPECT_EQ(Read(target), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(ModeOf(target), c.after);
        if (c.otherGroup) EXPECT_EQ(GroupOf(target), otherGroup);
        if (c.before == -2) {
            EXPECT_EQ(ModeOf(linked), "600");
            EXPECT_EQ(Read(linked), std::vector<std::uint8_t>{9});
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "not run here: " << skipped;
}

// A user who may not give the new file the earlier file's group gets it in their own group,
// and that group no more than others had: a file of another group's members is not opened to
// the writer's.
TEST(AtomicFileTest, AGroupThatCannotBeKeptGetsNoMoreThanOthers) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of a group the writer is not in is made by root";
    CScratchFolder scratch;
    // The writer, a user without an account, must reach and change the folder.
    ASSERT_EQ(::chmod(scratch.Native().c_str(), 0711), 0);
    const std::string folder = (scratch / "shared").string();
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const uid_t writer = 65534;
    struct Case {
        const char* what;
        mode_t before;
        const char* after;
    };
    for (const Case c : {Case{"640", 0640, "600"}, Case{"664", 0664, "644"}, Case{"666", 0666, "666"}}) {
        SCOPED_TRACE(std::string("an earlier file of mode ") + c.what);
        const std::string target = folder + "/movie.swf";
        ASSERT_EQ(WriteFileAtomically(target, {9}), 0);
        ASSERT_EQ(::chown(target.c_str(), writer, 0), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(writer) != 0 || ::setuid(writer) != 0) ::_exit(200);
            ::_exit(WriteFileAtomically(target, {1, 2, 3}));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == EACCES)
            GTEST_SKIP() << "the scratch folder " << scratch.Native() << " is closed to other users on its way";
        ASSERT_EQ(WEXITSTATUS(status), 0) << std::strerror(WEXITSTATUS(status));
        EXPECT_EQ(Read(target), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(GroupOf(target), writer);
        EXPECT_EQ(ModeOf(target), c.after);
    }
}

}  // namespace
