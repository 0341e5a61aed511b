// The command-line host as a user runs it: relative paths, its options, its exit statuses, the
// presentations it refuses, and an earlier movie and the saved choices kept when a run fails or
// is cancelled.
#include "DeckBuilder.h"
#include "E2eSupport.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "MediaFixtures.h"
#include "NoisePng.h"
#include "Requirement.h"
#include "addin/settings/Settings.h"
#include "base/encodings/TextEncoding.h"
#include "base/metafile/WmfRecords.h"
#include "libpptparser/RecordTypes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

using namespace addin;

namespace {

const std::string kHost = BC_BINARY_DIR "/bin/brindlecast";
// The bundled sample, copied before any test runs (and so outside every test's temporary
// folder): whatever a host under test does to its input, the source tree's copy stays as it is.
const CScratchFolder kSampleFolder;
const std::string kSample = base::encodings::Utf8FromWide(
    kSampleFolder.Write("sample.ppt", bctest::FileBytes(BC_SOURCE_DIR "/examples/sample.ppt")));

e2e::ProcessResult Host(const std::vector<std::string>& args, const e2e::ProcessOptions& options = {}) {
    std::vector<std::string> all{kHost};
    all.insert(all.end(), args.begin(), args.end());
    return e2e::Run(all, options);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

CSettings SavedSettings() {
    registry::ResetForTesting();
    CSettings settings;
    settings.Load();
    return settings;
}

TEST(HostCommand, ConvertsTheSampleIntoRelativePaths) {
    e2e::CInstallation install;
    CScratchFolder work;
    e2e::ProcessOptions inWork;
    inWork.folder = work.Native();
    for (const std::string output : {"sample.swf", "./sub/deep/../deck.swf"}) {
        const e2e::ProcessResult r = Host({kSample, "-o", output}, inWork);
        EXPECT_EQ(r.status, 0) << output << ": " << r.err;
        // Not a terminal: nothing but errors, and there are none.
        EXPECT_EQ(r.out, "") << output;
        EXPECT_EQ(r.err, "") << output;
    }
    EXPECT_TRUE(Exists(work.Native() + "/sample.swf"));
    EXPECT_TRUE(Exists(work.Native() + "/sub/deck.swf"));
    EXPECT_EQ(e2e::CountEntries(install.Temp().Native(), "bclite"), 0);

    // The sample's four slides and the end frame.
    std::string why;
    const int frames = e2e::ParsedFrameCount(work.Native() + "/sample.swf", why);
    if (frames == -1) return bctest::ReportMissing(why);
    EXPECT_EQ(frames, 5) << why;
}

TEST(HostCommand, OptionsAndExitStatuses) {
    e2e::CInstallation install;
    CScratchFolder work;
    ASSERT_EQ(::mkdir((work.Native() + "/deck.ppt").c_str(), 0700), 0);
    e2e::ProcessOptions inWork;
    inWork.folder = work.Native();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;  // in stdout for 0, stderr otherwise
    } cases[] = {
        {{"--help"}, 0, "Usage: brindlecast"},
        {{"-h"}, 0, "--no-auto-advance"},
        {{"--version"}, 0, "brindlecast "},
        {{}, 2, "no presentation given"},
        {{kSample}, 2, "no output file given"},
        {{kSample, "-o"}, 2, "-o needs a value"},
        {{kSample, "--output"}, 2, "--output needs a value"},
        {{kSample, "-o", "a.swf", "--colour=red"}, 2, "unknown option --colour"},
        {{kSample, "-o", "a.swf", "-x"}, 2, "unknown option -x"},
        {{kSample, "--output=a.swf", "--width=0"}, 2, "--width needs a number"},
        {{kSample, "-o", "a.swf", "--auto-advance", "soon"}, 2, "--auto-advance needs seconds"},
        // Every option that takes no value says so when given one, a windowed command's alone
        // too, and one shortened as getopt allows.
        {{kSample, "-o", "a.swf", "--help=1"}, 2, "brindlecast: --help takes no value (try --help)\n"},
        {{"--version=1"}, 2, "brindlecast: --version takes no value"},
        {{kSample, "-o", "a.swf", "--no-auto-advance=1"}, 2, "brindlecast: --no-auto-advance takes no value"},
        {{kSample, "-o", "a.swf", "--debug=1"}, 2, "brindlecast: --debug takes no value"},
        {{kSample, "-o", "a.swf", "--deb=1"}, 2, "brindlecast: --debug takes no value"},
        {{kSample, "-o", "a.swf", "--yes=1"}, 2, "brindlecast: --yes takes no value"},
        {{kSample, "-o", "a.swf", "--open=1"}, 2, "brindlecast: --open takes no value"},
        {{kSample, "-o", "a.swf", "--quiet=1"}, 2, "brindlecast: --quiet takes no value"},
        {{"--about=1"}, 2, "brindlecast: --about takes no value"},
        {{"--options=yes"}, 2, "brindlecast: --options takes no value"},
        {{"--gui=1", kSample}, 2, "brindlecast: --gui takes no value"},
        {{"--gui", "--abo=1"}, 2, "brindlecast: --about takes no value"},
        {{kSample, "other.ppt", "-o", "a.swf"}, 2, "more than one presentation"},
        {{kSample, "-o", "a.swf", "--slides", "3-1"}, 2, "--slides needs"},
        {{kSample, "-o", "a.swf", "--slides", "1-99"}, 2, "the presentation has"},
        {{kSample, "-o", "."}, 2, "is a folder"},
        // After "--" a name that looks like an option is a file name.
        {{"-o", "a.swf", "--", "--deck.ppt"}, 1, "--deck.ppt"},
        {{"deck.ppt", "-o", "a.swf"}, 1, "'deck.ppt' is a folder, not a presentation file."},
    };
    for (const Case& c : cases) {
        const e2e::ProcessResult r = Host(c.args, inWork);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.status, c.status) << line << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.said), std::string::npos)
            << line << "\nsays: " << r.out << r.err << "wanted: " << c.said;
        if (c.status != 0) {
            EXPECT_EQ(r.out, "") << line;
        }
    }
    EXPECT_FALSE(Exists(work.Native() + "/a.swf"));
}

// Every tool shows a name as the others do: its control characters as bytes, like the bytes that
// are not UTF-8, so that each message stays one line and no escape sequence reaches a terminal.
TEST(HostCommand, EveryToolShowsANamesControlCharactersAsBytes) {
    CScratchFolder work;
    const std::string missing = work.Native() + "/no\n\x1B[2Jne\x9B";
    const std::string shown = work.Native() + "/no\\x0A\\x1B[2Jne\\x9B";
    const struct {
        const char* tool;
        std::vector<std::string> args;
        int status;
        std::string said;  // on standard error for a failure, else on standard output
    } cases[] = {
        {"brindlecast", {missing, "-o", work.Native() + "/out.swf"}, 1, "'" + shown + "' does not exist."},
        {"pptdump", {missing}, 1, "pptdump: " + shown + ": "},
        {"pptrender", {missing, "--slide", "1", "-o", work.Native() + "/out.png"}, 1, "\"" + shown + "\""},
        {"tarnquill", {missing, "-o", work.Native() + "/out.swf"}, 1, "tarnquill: " + shown + ": "},
        {"bcregsvr", {missing}, 1, "bcregsvr: cannot load " + shown + ": "},
        {"pptrender",
         {kSample, "--slide", "1", "-o", work.Native() + "/a\tb.png"},
         0,
         work.Native() + "/a\\x09b.png: slide 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{std::string(BC_BINARY_DIR "/bin/") + c.tool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const e2e::ProcessResult r = e2e::Run(args);
        const std::string& said = c.status == 0 ? r.out : r.err;
        SCOPED_TRACE(std::string(c.tool) + " says: " + said);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(said.find(c.said), std::string::npos) << "wanted: " << c.said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
        EXPECT_EQ(said.find('\x1B'), std::string::npos);
    }

    // The registry's own lines name its files the same way: here a registry folder that is a
    // file, one line for each of its three files after the failure's.
    WriteBytes(missing, "x");
    const e2e::ProcessResult r = e2e::Run({BC_BINARY_DIR "/bin/bcregsvr", BC_BINARY_DIR "/lib/libtarnquill.so"},
                                          {std::string(), {{"BRINDLECAST_REGISTRY", missing}}, nullptr});
    SCOPED_TRACE("bcregsvr says: " + r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
    std::istringstream lines(r.err);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line.rfind("bcregsvr: ", 0), 0u) << line;
    EXPECT_EQ(count, 4);
    EXPECT_NE(r.err.find("the registry file '" + shown + "/HKEY_CLASSES_ROOT.reg' is not used: '" + shown +
                         "' is not a folder"),
              std::string::npos);
}

// Text a tool leaves on standard output that cannot be written there (here a closed one) fails
// the run with a line that says so; a run that wrote nothing there, or failed already with its
// own line, keeps its status and says nothing more.
TEST(HostCommand, EveryToolSaysWhenItsStandardOutputCannotBeWritten) {
    e2e::CInstallation install;  // the conversion's registry and temporary folder
    CScratchFolder work;
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;  // all of standard error
    } cases[] = {
        {{"brindlecast", "--version"}, 1, "brindlecast: cannot write to standard output: Bad file descriptor\n"},
        {{"brindlecast", "--help"}, 1, "brindlecast: cannot write to standard output: Bad file descriptor\n"},
        {{"pptdump", "--version"}, 1, "pptdump: cannot write to standard output: Bad file descriptor\n"},
        {{"pptrender", "--help"}, 1, "pptrender: cannot write to standard output: Bad file descriptor\n"},
        {{"tarnquill", "--version"}, 1, "tarnquill: cannot write to standard output: Bad file descriptor\n"},
        {{"bcregsvr", "--help"}, 1, "bcregsvr: cannot write to standard output: Bad file descriptor\n"},
        {{"pptdump", kSample}, 1, "pptdump: cannot write the dump\n"},
        {{"brindlecast", kSample, "-o", work.Native() + "/deck.swf"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args[0] = BC_BINARY_DIR "/bin/" + args[0];
        e2e::ProcessOptions closed;
        closed.closedOut = true;
        const e2e::ProcessResult r = e2e::Run(args, closed);
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.said);
    }
    EXPECT_EQ(e2e::CountEntries(install.Temp().Native(), "bclite"), 0);
}

TEST(HostCommand, RefusedPresentationsGiveTheirMessageAndNoMovie) {
    std::string why;
    if (e2e::CorpusDir(why).empty()) GTEST_SKIP() << why;
    e2e::CInstallation install;
    CScratchFolder work;
    const struct {
        const char* deck;
        const char* said;
    } cases[] = {
        {"Password_Protected-hello.ppt", "password"},
        {"pp40only.ppt", "only PowerPoint 97-2003"},
        {"PPT95.ppt", "only PowerPoint 97-2003"},
    };
    for (const auto& c : cases) {
        const std::string movie = work.Native() + "/" + c.deck + ".swf";
        const e2e::ProcessResult r = Host({e2e::CorpusFile(c.deck), "-o", movie});
        EXPECT_EQ(r.status, 1) << c.deck << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.deck << ": " << r.err;
        EXPECT_FALSE(Exists(movie)) << c.deck;
    }
    EXPECT_EQ(e2e::CountEntries(install.Temp().Native(), "bclite"), 0);
}

TEST(HostCommand, AFailedRunKeepsTheEarlierMovieAndTheSavedChoices) {
    e2e::CInstallation install;
    CScratchFolder work;
    const std::string movie = work.Native() + "/deck.swf";
    ASSERT_EQ(Host({kSample, "-o", movie, "--auto-advance", "3"}).status, 0);
    // The command line's answers hold for their run only.
    EXPECT_FALSE(SavedSettings().AutomaticSlideTransition);
    WriteBytes(movie, "earlier");

    // No temporary folder can be made: the export fails after Publish.
    e2e::ProcessOptions noTemp;
    noTemp.env = {{"TMPDIR", "/proc/no-such-folder"}};
    const e2e::ProcessResult failed = Host({kSample, "-o", movie, "--yes", "--no-auto-advance"}, noTemp);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(failed.err,
              "brindlecast: cannot make a temporary folder in '/proc/no-such-folder' (TMPDIR): No such file or "
              "directory\n");
    EXPECT_EQ(e2e::ReadText(movie), "earlier");
    const CSettings kept = SavedSettings();
    EXPECT_FALSE(kept.AutomaticSlideTransition);
    EXPECT_EQ(kept.AutomaticSlideTransitionDelay, CSettings::kDefaultTransitionDelay);

    // --no-auto-advance is the way back once a run succeeds.
    ASSERT_EQ(Host({kSample, "-o", movie, "--yes", "--no-auto-advance"}).status, 0);
    EXPECT_FALSE(SavedSettings().AutomaticSlideTransition);
    EXPECT_NE(e2e::ReadText(movie), "earlier");
}

TEST(HostCommand, CtrlCCancelsCleanlyAtEveryStep) {
    // Ctrl-C is pressed inside the host (a library preloaded into it raises SIGINT) at named steps
    // of the run: whatever the step, the earlier movie stays as it was and nothing is left in
    // the temporary folder or beside the movie.
    struct Case {
        const char* step;
        const char* point;  // BC_INTERRUPT_AT: the call and a part of its path
        bool cancelled;     // the run is cancelled; otherwise the new movie was already complete
    } cases[] = {
        {"before the temporary folder exists", "mkdir:/bclite", true},
        // The first picture of a slide's shape that the export writes.
        {"during the slides", "create:.tmp/img0.png", true},
        // The compiler reads the fonts the export wrote once the description is complete.
        {"during the compile", "read:.tmp/fnt0.ttf", true},
        // The movie is complete but not yet under its name: the cancel still holds.
        {"at the write of the movie", "create:/deck.swf.tmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The test's own folders lie outside the host's temporary folder, which must end empty.
        CScratchFolder work, notes;
        e2e::CInstallation install;
        const std::string movie = work.Native() + "/deck.swf";
        const std::string log = notes.Native() + "/points";
        WriteBytes(movie, "earlier");
        e2e::ProcessOptions interrupt;
        interrupt.env = {{"LD_PRELOAD", BC_INTERRUPT_AT_LIBRARY},
                         {"BC_INTERRUPT_AT", c.point},
                         {"BC_INTERRUPT_LOG", log},
                         {"ASAN_OPTIONS", e2e::AsanOptionsForPreload()}};
        const e2e::ProcessResult r = Host({kSample, "-o", movie, "--yes"}, interrupt);
        const std::string reached = e2e::ReadText(log);
        ASSERT_NE(reached, "") << "the run never reached " << c.point << "; status " << r.status << ": " << r.err;
        if (c.cancelled) {
            EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
            EXPECT_NE(r.err.find("cancelled"), std::string::npos) << r.err;
            EXPECT_EQ(e2e::ReadText(movie), "earlier");
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(e2e::ReadText(movie), "earlier");
        }
        EXPECT_EQ(e2e::Entries(install.Temp().Native()), std::set<std::string>()) << "left in the temporary folder";
        EXPECT_EQ(e2e::Entries(work.Native()), std::set<std::string>{"deck.swf"}) << "left beside the movie";
    }
}

// A deck of one slide holding one text box of `length` characters, in paragraphs of a few hundred,
// and the streams `more` beside its own.
std::vector<std::uint8_t> LongTextDeck(std::size_t length,
                                       const std::vector<std::pair<std::string, testdeck::Bytes>>& more = {}) {
    std::u16string text;
    while (text.size() < length) text += (text.size() % 600 < 590) ? u"pasted words " : u"end\r";
    testdeck::Deck deck;
    deck.slides.push_back(testdeck::Slide({testdeck::SpShape(
        202, 1026, 0xA00, {testdeck::ClientAnchor(576, 576, 5184, 3744), testdeck::TextBox(4, text)})}));
    return deck.SavedFile(more);
}

// Converts `deck` (with the `options` given) over an earlier movie and sends `signal` once the
// export's temporary folder holds `marker`, with a long step ahead: the run ends by the signal,
// keeps the earlier movie and leaves nothing behind. How soon a cancel is taken is counted in the
// steps' own tests; here a run that never ends fails at the process's time limit.
void ExpectASignalEndsTheRun(const std::string& deck, int signal, const std::string& marker,
                             const std::vector<std::string>& options = {}) {
    SCOPED_TRACE(::strsignal(signal));
    CScratchFolder work;
    e2e::CInstallation install;
    const std::string movie = work.Native() + "/deck.swf";
    WriteBytes(movie, "earlier");
    bool sent = false;
    e2e::ProcessOptions run;
    run.whileRunning = [&](int pid) {
        for (const std::string& name : e2e::Entries(install.Temp().Native()))
            if (Exists(install.Temp().Native() + "/" + name + "/" + marker)) {
                sent = true;
                ::kill(pid, signal);
                return true;
            }
        return false;
    };
    std::vector<std::string> args{deck, "-o", movie, "--yes"};
    args.insert(args.end(), options.begin(), options.end());
    const e2e::ProcessResult r = Host(args, run);
    ASSERT_FALSE(r.timedOut) << "the run did not end after " << marker;
    ASSERT_TRUE(sent) << "the export ended before its folder held " << marker << "; status " << r.status << ": "
                      << r.err;
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(e2e::ReadText(movie), "earlier");
    EXPECT_EQ(e2e::Entries(install.Temp().Native()), std::set<std::string>()) << "left in the temporary folder";
    EXPECT_EQ(e2e::Entries(work.Native()), std::set<std::string>{"deck.swf"}) << "left beside the movie";
}

TEST(HostCommand, ASignalDuringALongTextEndsTheRun) {
    // The signal comes as the export starts on the slides (its copy of the deck is saved), with
    // the text's layout and its passes ahead.
    const CScratchFolder decks;
    const std::string deck = base::encodings::Utf8FromWide(decks.Write("long.ppt", LongTextDeck(200000)));
    for (const int signal : {SIGTERM, SIGINT}) ExpectASignalEndsTheRun(deck, signal, "~tmp.ppt");
}

// One metafile picture over the whole slide, of many large ellipses: its drawing is a long step
// without a cancel check of the export's own.
std::string LargePictureDeck(const CScratchFolder& folder, int ellipses) {
    media::WmfWriter wmf;
    wmf.Record(base::metafile::WmfFunction::kCreateBrushIndirect, {0, 0x00FF, 0x0000, 0});
    wmf.Record(base::metafile::WmfFunction::kSelectObject, {0});
    std::uint32_t seed = 12345;
    for (int i = 0; i < ellipses; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>(seed >> 20) % 8000, y = static_cast<int>(seed >> 8) % 6000;
        wmf.Record(base::metafile::WmfFunction::kEllipse, {y + 3000, x + 4000, y, x});
    }
    const testdeck::PictureStore store =
        testdeck::Pictures({{libpptparser::kRecordEscherBlipWmf, wmf.Bytes(true, 12000, 9000)}});
    testdeck::Deck deck;
    deck.documentRecords.push_back(store.drawingGroup);
    deck.slides.push_back(testdeck::Slide({testdeck::PictureFrame(1026, 1, testdeck::ClientAnchor(0, 0, 5760, 4320))}));
    return base::encodings::Utf8FromWide(folder.Write("picture.ppt", deck.SavedFile({{"Pictures", store.stream}})));
}

TEST(HostCommand, ASignalDuringALargePictureEndsTheRun) {
    // Sent once the export has made its temporary folder, with the picture's drawing ahead.
    const CScratchFolder decks;
    ExpectASignalEndsTheRun(LargePictureDeck(decks, 30000), SIGTERM, "export.log");
}

// Slides covered by pictures of noise, each its own, of `width` x `height` pixels: drawn at a
// large movie size they make the compile's long step, reading them and compressing them as JPEG
// far past a first buffer.
std::string NoisePicturesDeck(const CScratchFolder& folder, int slides, std::uint32_t width = 640,
                              std::uint32_t height = 480) {
    std::vector<std::pair<std::uint16_t, testdeck::Bytes>> pictures;
    testdeck::Deck deck;
    for (int i = 0; i < slides; ++i) {
        pictures.emplace_back(libpptparser::kRecordEscherBlipPng,
                              noise::Png(width, height, static_cast<std::uint32_t>(i)));
        deck.slides.push_back(testdeck::Slide(
            {testdeck::PictureFrame(1026, static_cast<std::uint32_t>(i + 1), testdeck::ClientAnchor(0, 0, 5760, 4320))},
            256u + static_cast<std::uint32_t>(i)));
    }
    const testdeck::PictureStore store = testdeck::Pictures(pictures);
    deck.documentRecords.push_back(store.drawingGroup);
    return base::encodings::Utf8FromWide(folder.Write("noise.ppt", deck.SavedFile({{"Pictures", store.stream}})));
}

TEST(HostCommand, ASignalDuringTheCompileEndsTheRun) {
    // Sent once the movie's description is in the folder (it appears whole, as the compile
    // begins), with the reading and compressing of the pictures ahead.
    const CScratchFolder decks;
    ExpectASignalEndsTheRun(NoisePicturesDeck(decks, 4), SIGTERM, "movie.xml", {"--width", "1600", "--height", "1200"});
}

// One slide of `count` small rectangles, each its own colour: its description outweighs its copy.
std::string BoxesDeck(const CScratchFolder& folder, int count) {
    std::vector<testdeck::Bytes> boxes;
    for (int i = 0; i < count; ++i) {
        const auto left = static_cast<std::int16_t>(10 * (i % 40)), top = static_cast<std::int16_t>(10 * (i / 40));
        boxes.push_back(testdeck::SpShape(1, 1026u + static_cast<std::uint32_t>(i), 0xA00,
                                          {testdeck::Opt({{0x0181, 0x010101u * static_cast<std::uint32_t>(i % 200)}}),
                                           testdeck::ClientAnchor(left, top, left + 100, top + 100)}));
    }
    testdeck::Deck deck;
    deck.slides.push_back(testdeck::Slide(boxes));
    return base::encodings::Utf8FromWide(folder.Write("boxes.ppt", deck.SavedFile()));
}

// A temporary file the file system will not take (a full disk; here a file size limit the host
// inherits) is said in one line that names the folder TMPDIR gave and the system's reason, as a
// movie that cannot be written is: status 1, no mail link, no place in the source, nothing left
// in the temporary folder and the earlier movie kept. Each deck makes the file of its case the
// first one written past the limit; a second run with --debug keeps the export's log, whose
// failure names that file.
TEST(HostCommand, AFullDiskForTheTemporaryFilesIsOneLineAndLeavesNothing) {
    const CScratchFolder decks;
    // A picture of its text box and a copy of some 8 KB, and a font of some 140 KB; with a stream
    // nothing reads, a copy of some 56 KB.
    const std::string text = base::encodings::Utf8FromWide(decks.Write("text.ppt", LongTextDeck(40)));
    const std::string padded = base::encodings::Utf8FromWide(
        decks.Write("padded.ppt", LongTextDeck(40, {{"Padding", testdeck::Bytes(48 * 1024, 0x5A)}})));
    // Pictures of noise of 64 x 48 pixels: each drawn at the slide's size is some 140 KB.
    const std::string noise = NoisePicturesDeck(decks, 1, 64, 48);
    const CScratchFolder moreDecks;
    const std::string noises = NoisePicturesDeck(moreDecks, 4, 64, 48);
    // Metafiles of a few hundred bytes and a description of some 65 KB; no copy is parsed.
    const std::string boxes = BoxesDeck(decks, 300);
    const struct {
        const char* what;
        std::string deck;
        std::vector<std::string> options;
        rlim_t limit;
        const char* file;  // the temporary file that fails; null: the movie itself
    } cases[] = {
        {"the presentation's copy", padded, {}, 32 * 1024, "~tmp.ppt"},
        {"a picture", noise, {"--width", "240"}, 64 * 1024, "img0.png"},
        {"a font", text, {}, 64 * 1024, "fnt0.ttf"},
        {"the description", boxes, {}, 52 * 1024, "movie.xml"},
        // Four pictures kept whole make a movie larger than any of its files.
        {"the compiled movie", noises, {"--width", "240", "--image-quality", "original"}, 256 * 1024, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder work;
        e2e::CInstallation install;
        const std::string tmp = install.Temp().Native();
        const std::string movie = work.Native() + "/deck.swf";
        WriteBytes(movie, "earlier");
        std::vector<std::string> args{c.deck, "-o", movie, "--yes"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        e2e::ProcessResult r;
        {
            CFileSizeLimit full(c.limit);
            r = Host(args);
        }
        const std::string line = c.file ? "brindlecast: cannot write temporary files in '" + tmp +
                                              "' (TMPDIR): " + std::strerror(EFBIG) + "\n"
                                        : "brindlecast: cannot write '" + movie + "': " + std::strerror(EFBIG) + "\n";
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, line);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(e2e::ReadText(movie), "earlier");
        EXPECT_EQ(e2e::Entries(tmp), std::set<std::string>()) << "left in the temporary folder";
        EXPECT_EQ(e2e::Entries(work.Native()), std::set<std::string>{"deck.swf"}) << "left beside the movie";
        if (!c.file) continue;

        // The file the case is about is the one that failed, and it was not left half-written.
        args.push_back("--debug");
        {
            CFileSizeLimit full(c.limit);
            r = Host(args);
        }
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
        const std::set<std::string> kept = e2e::Entries(tmp);
        ASSERT_EQ(kept.size(), 1u);
        const std::string folder = tmp + "/" + *kept.begin();
        const std::string log = e2e::ReadText(folder + "/export.log");
        const std::size_t failed = log.find("The export failed: ");
        ASSERT_NE(failed, std::string::npos) << log;
        EXPECT_NE(log.find(folder + "/" + c.file + ": " + std::strerror(EFBIG), failed), std::string::npos)
            << log.substr(failed);
        EXPECT_FALSE(Exists(folder + "/" + c.file));
        EXPECT_EQ(e2e::ReadText(movie), "earlier");
    }
}

// TMPDIR is taken byte for byte: a backslash is part of the folder's name, not a separator, and a
// byte that is not UTF-8 stays itself. --debug names the folder that holds the files, and the
// movie, whose compile read them through that name, is the one a plain TMPDIR gives.
TEST(HostCommand, TmpdirIsTakenByteForByte) {
    const CScratchFolder decks;
    const std::string deck = base::encodings::Utf8FromWide(decks.Write("text.ppt", LongTextDeck(40)));
    CScratchFolder work;
    e2e::CInstallation install;
    const std::string plain = work.Native() + "/plain.swf";
    ASSERT_EQ(Host({deck, "-o", plain}).status, 0);
    for (const std::string name : {"a\\b", "c\xFF"}) {
        SCOPED_TRACE(base::encodings::ShownUtf8(name));
        const std::string tmp = work.Native() + "/" + name;
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        e2e::ProcessOptions named;
        named.env = {{"TMPDIR", tmp}};
        const std::string movie = work.Native() + "/deck.swf";
        const e2e::ProcessResult r = Host({deck, "-o", movie, "--yes", "--debug"}, named);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::set<std::string> made = e2e::Entries(tmp);
        ASSERT_EQ(made.size(), 1u);
        const std::string folder = tmp + "/" + *made.begin();
        EXPECT_TRUE(Exists(folder + "/movie.xml"));
        const std::string shown = base::encodings::ShownUtf8(folder);
        EXPECT_EQ(r.err,
                  "The temporary files are kept in '" + shown + "'; the full log is '" + shown + "/export.log'.\n");
        EXPECT_TRUE(e2e::ReadText(movie) == e2e::ReadText(plain)) << "the movie differs from the one of a plain TMPDIR";
    }
    EXPECT_EQ(e2e::Entries(work.Native()), (std::set<std::string>{"a\\b", "c\xFF", "deck.swf", "plain.swf"}))
        << "a folder was made where a name held a backslash";
}

}  // namespace
