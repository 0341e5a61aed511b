// The movie's file as the command line writes it: names at the file system's limit, and the
// rights of a movie replaced. A deck of one empty slide keeps each run short.
#include "DeckBuilder.h"
#include "E2eSupport.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "LongNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kHost = BC_BINARY_DIR "/bin/brindlecast";

std::string SmallDeck(const CScratchFolder& folder) {
    testdeck::Deck deck;
    deck.slides = {testdeck::Slide()};
    const testdeck::Bytes bytes = deck.SavedFile();
    const std::string path = folder.Native() + "/deck.ppt";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

bool IsMovie(const std::string& path) {
    const std::string bytes = bctest::FileText(path);
    return bytes.compare(0, 3, "CWS") == 0 || bytes.compare(0, 3, "FWS") == 0;
}

// Names up to 255 bytes, and the longest path, take the movie; a longer name is refused before
// any work, with the command line's one line, and no folder on its way is made.
TEST(CommandLineOutput, NamesUpTo255BytesTakeTheMovieALongerOneIsRefusedAtOnce) {
    e2e::CInstallation install;
    CScratchFolder scratch;
    const std::string deck = SmallDeck(scratch);
    for (const LongNameCase& c : NamesAtTheLimit()) {
        SCOPED_TRACE(c.what);
        CScratchFolder out;
        const std::string folder = c.Folder(out.Native());
        const e2e::ProcessResult run = e2e::Run({kHost, deck, "-o", folder + "/" + c.name});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(IsMovie(folder + "/" + c.name));
        EXPECT_EQ(e2e::Entries(folder), std::set<std::string>{c.name});
    }

    const std::string tooLong = NameOfLength(NAME_MAX + 1);
    for (const std::string& path : {scratch.Native() + "/" + tooLong, scratch.Native() + "/new/" + tooLong}) {
        SCOPED_TRACE(path.substr(scratch.Native().size()));
        const e2e::ProcessResult run = e2e::Run({kHost, deck, "-o", path});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "brindlecast: -o '" + path +
                               "' cannot take a movie: File name too long: a name in it has 256 bytes, more than the "
                               "255 a file name may have (try --help)\n");
        EXPECT_EQ(e2e::Entries(scratch.Native()), std::set<std::string>{"deck.ppt"});
    }
}

// --yes replaces a movie and keeps its mode, whatever the umask; a new movie follows the umask.
TEST(CommandLineOutput, AReplacedMovieKeepsItsModeANewOneFollowsTheUmask) {
    e2e::CInstallation install;
    CScratchFolder scratch;
    const std::string deck = SmallDeck(scratch);
    struct Case {
        const char* what;
        int before;  // the earlier movie's mode; -1: none
        mode_t umask;
        const char* after;
    };
    const Case cases[] = {
        {"a private movie replaced", 0600, 022, "600"},
        {"a new movie under umask 077", -1, 077, "600"},
        {"a new movie under umask 022", -1, 022, "644"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder out;
        const std::string movie = out.Native() + "/deck.swf";
        if (c.before >= 0) {
            std::ofstream(movie) << "earlier";
            ASSERT_EQ(::chmod(movie.c_str(), static_cast<mode_t>(c.before)), 0);
        }
        e2e::ProcessResult run;
        {
            CUmask mask(c.umask);
            run = e2e::Run({kHost, deck, "-o", movie, "--yes"});
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(IsMovie(movie));
        EXPECT_EQ(ModeOf(movie), c.after);
    }
}

}  // namespace
