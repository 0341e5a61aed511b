#include "base/files/AtomicFile.h"
#include "base/files/WholeFile.h"

#include "FileSizeLimit.h"
#include "TempDir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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
// included, is replaced whole and the link's target is never written through.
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

    EXPECT_EQ(base::files::WriteScratchFile((folder / "absent" / "x.png").string(), second.data(), second.size()),
              ENOENT);
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bg1.png", "bg2.png", "victim.txt"}));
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

}  // namespace
