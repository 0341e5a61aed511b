// A deck that converts with warnings, as the command-line host shows it: the movie is written
// and the run succeeds; standard error has each warning once, one line each, on a terminal or a
// pipe, --quiet silences them, and the export log keeps them.
#include "DeckBuilder.h"
#include "E2eSupport.h"
#include "PictFixtures.h"
#include "Requirement.h"
#include "TimelineRecords.h"
#include "base/encodings/TextEncoding.h"
#include "libpptparser/RecordTypes.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>

namespace {

using namespace testdeck;
using testrec::Atom;
using testrec::Container;

const std::string kHost = BC_BINARY_DIR "/bin/brindlecast";

// One slide whose sound (a slide tag names it) is no sound, and a shape of a type beyond the
// format's own, which the renderer can only draw as its frame.
std::string WriteWarningDeck(const std::string& folder) {
    const std::string soundPath = folder + "/ding.wav";
    WriteBytes(soundPath, "this is no sound at all");
    Slide slide({SpShape(203, 1026, 0xA00, {ClientAnchor(1440, 576, 2880, 1152)})});
    slide.records.push_back(SlideSoundTag(soundPath));
    Deck deck;
    deck.slides = {slide};
    const Bytes bytes = deck.SavedFile();
    const std::string path = folder + "/warned.ppt";
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// The deck's file in `folder`.
std::string WriteDeck(const std::string& folder, const Deck& deck) {
    const Bytes bytes = deck.SavedFile();
    const std::string path = folder + "/deck.ppt";
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

struct TerminalRun {
    int status = -1;
    std::string output;
    long peakKb = 0;  // the host's largest resident size
};

// The host on a pseudo-terminal: what a user watching it sees.
TerminalRun RunOnTerminal(const std::vector<std::string>& args) {
    TerminalRun run;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) break;  // the child has gone and the terminal is closed
            run.output.append(buffer, static_cast<std::size_t>(got));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKb = usage.ru_maxrss;
    ::close(master);
    return run;
}

std::string FindExportLog(const std::string& temp) {
    DIR* dir = ::opendir(temp.c_str());
    std::string found;
    while (dir) {
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name.rfind("bclite", 0) == 0) found = temp + "/" + name + "/export.log";
    }
    if (dir) ::closedir(dir);
    return found;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

TEST(HostWarnings, AMovieWithWarningsIsWrittenAndSaysSoOneLineEach) {
    e2e::CInstallation install;
    CScratchFolder work;
    const std::string deck = WriteWarningDeck(work.Native());
    const char* const warnings[] = {"Slide 1: its sound cannot be played and is left out.",
                                    "Slide 1, shape 1 (AutoShape 2): Drawing: shape type 203 is drawn as its frame"};

    // Output to pipes, as a script has it: each warning on a line of its own.
    const std::string piped = work.Native() + "/piped.swf";
    const e2e::ProcessResult scripted = e2e::Run({kHost, deck, "-o", piped});
    EXPECT_EQ(scripted.status, 0) << scripted.err;
    EXPECT_EQ(scripted.out, "");
    for (const char* warning : warnings)
        EXPECT_NE(scripted.err.find(std::string("Warning: ") + warning + "\n"), std::string::npos) << warning << "\n"
                                                                                                   << scripted.err;
    EXPECT_TRUE(Exists(piped));
    const e2e::ProcessResult quiet = e2e::Run({kHost, deck, "-o", piped, "--yes", "--quiet"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    // On a terminal: each warning once; the export log (kept by --debug) too.
    const std::string shown = work.Native() + "/shown.swf";
    const TerminalRun run = RunOnTerminal({kHost, deck, "-o", shown, "--debug"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Exists(shown));
    for (const char* warning : warnings) {
        const std::size_t first = run.output.find(warning);
        EXPECT_NE(first, std::string::npos) << warning << "\n" << run.output;
        EXPECT_EQ(run.output.find(warning, first + 1), std::string::npos) << warning << " twice\n" << run.output;
    }
    const std::string logPath = FindExportLog(install.Temp().Native());
    ASSERT_FALSE(logPath.empty()) << "no export kept in " << install.Temp().Native();
    // --debug says where the kept files and the log are.
    EXPECT_NE(run.output.find("the full log is '" + logPath + "'"), std::string::npos) << run.output;
    const std::string logBytes = e2e::ReadText(logPath);
    const std::string& log = logBytes;  // UTF-8, as a user reads it
    EXPECT_NE(log.find("Movie written with 2 warnings:"), std::string::npos) << log;
    for (const char* warning : warnings) EXPECT_NE(log.find(warning), std::string::npos) << warning << "\n" << log;
}

// Repeats of one kind on one slide show as one line naming how many shapes and the first few,
// each by its own number; the log (kept by --debug) has each: three shapes drawn as their
// frames, and animations that name six shapes their slide does not hold.
TEST(HostWarnings, RepeatsOnASlideShowAsOneLineAndTheLogKeepsEach) {
    Deck frames;
    frames.slides = {Slide({SpShape(203, 1026, 0xA00, {ClientAnchor(0, 0, 576, 576)}),
                            SpShape(203, 1027, 0xA00, {ClientAnchor(576, 0, 1152, 576)}),
                            SpShape(203, 1028, 0xA00, {ClientAnchor(1152, 0, 1728, 576)})})};
    const std::uint32_t missing[] = {117841, 117818, 117820, 117822, 117823, 117830};
    std::vector<Bytes> groups;
    for (std::uint32_t shape : missing)
        groups.push_back(testtimeline::Group({{1, 1, 10, 0, 0, {testtimeline::Behaviour(shape, 500)}}}));
    Deck animated;
    animated.slides = {Slide({SpShape(1, 1026, 0xA00, {ClientAnchor(0, 0, 576, 576)})})};
    animated.slides[0].records.push_back(testtimeline::Timeline(groups, {}));
    const std::string drawn = "Drawing: shape type 203 is drawn as its frame";
    const std::string named = "Reading the presentation: an animation names a shape its slide does not hold";

    const struct {
        const char* what;
        const Deck& deck;
        std::string shown;
        std::vector<std::string> logged;
    } cases[] = {
        {"shapes drawn as their frames",
         frames,
         "Slide 1: " + drawn + " (3 shapes: 1 (AutoShape 2), 2 (AutoShape 3), 3 (AutoShape 4))",
         {"Slide 1, shape 1 (AutoShape 2): " + drawn, "Slide 1, shape 2 (AutoShape 3): " + drawn,
          "Slide 1, shape 3 (AutoShape 4): " + drawn}},
        {"shapes named by animations",
         animated,
         "Slide 1: " + named + " (6 shapes: 117841, 117818, 117820, \u2026)",
         {"Slide 1: " + named + " (shape 117841)", "Slide 1: " + named + " (shape 117818)",
          "Slide 1: " + named + " (shape 117820)", "Slide 1: " + named + " (shape 117822)",
          "Slide 1: " + named + " (shape 117823)", "Slide 1: " + named + " (shape 117830)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::CInstallation install;
        CScratchFolder work;
        const std::string path = WriteDeck(work.Native(), c.deck);
        const e2e::ProcessResult r = e2e::Run({kHost, path, "-o", work.Native() + "/deck.swf", "--debug"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.rfind("Warning: " + c.shown + "\nThe temporary files are kept in '", 0), 0u) << r.err;
        const std::string log = e2e::ReadText(FindExportLog(install.Temp().Native()));
        for (const std::string& line : c.logged)
            EXPECT_NE(log.find("  " + line + "\r\n"), std::string::npos) << line << "\n" << log;
    }
}

// Soft hyphens in text whose face (Calibri, drawn in Carlito) has no U+00AD, inside a line and
// where the line breaks: the movie is written without a word of warning.
TEST(HostWarnings, ASoftHyphenIsNeverAMissingCharacter) {
    e2e::CInstallation install;
    CScratchFolder work;
    Deck deck;
    deck.fonts = {u"Calibri"};
    deck.slides = {Slide({SpShape(202, 1026, 0xA00,
                                  {ClientAnchor(576, 576, 1400, 2000),
                                   TextBox(4, u"Donau\u00ADdampf\u00ADschiff\u00ADfahrts\u00ADgesell\u00ADschaft")})})};
    const e2e::ProcessResult r = e2e::Run({kHost, WriteDeck(work.Native(), deck), "-o", work.Native() + "/deck.swf"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// A picture whose header claims 60000 x 60000 pixels is left out with a warning that names its
// slide and shape, and the deck converts; an 18000 x 2000 JPEG shown on the slide is decoded at
// the size it is drawn, so the whole export stays far below what its pixels would take (about
// 280 MB, twice over while a picture is decoded and made into a surface).
TEST(HostWarnings, AnOversizedPictureIsLeftOutAndALargeOneCostsItsDrawnSize) {
    e2e::CInstallation install;
    CScratchFolder work;
    // A PNG of 2 x 2 pixels whose header is made to claim 60000 x 60000.
    render::Raster quad;
    quad.width = quad.height = 2;
    quad.rgba.assign(16, 200);
    const std::vector<std::uint8_t> png = pict::PngClaiming(render::EncodePng(quad, true), 60000, 60000);
    const std::vector<std::uint8_t> large = pict::Jpeg(
        18000, 2000, [](int x, int) { return x < 9000 ? 0x3366CCu : 0xCC6633u; }, 70);
    const PictureStore store =
        Pictures({{libpptparser::kRecordEscherBlipPng, png}, {libpptparser::kRecordEscherBlipJpeg, large}});
    Deck deck;
    deck.documentRecords.push_back(store.drawingGroup);
    deck.slides.push_back(Slide({PictureFrame(1026, 1, ClientAnchor(576, 576, 1728, 1728)),
                                 PictureFrame(1027, 2, ClientAnchor(0, 2304, 5760, 2944))}));
    const Bytes bytes = deck.SavedFile({{"Pictures", store.stream}});
    const std::string path = work.Native() + "/pictures.ppt";
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));

    const std::string movie = work.Native() + "/pictures.swf";
    const TerminalRun run = RunOnTerminal({kHost, path, "-o", movie});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Exists(movie));
    const std::string warning =
        "Warning: Slide 1, shape 1 (Picture 2): Drawing: its PNG picture cannot be drawn (its 60000 x 60000 pixels are "
        "more than "
        "pictures may have";
    EXPECT_NE(run.output.find(warning), std::string::npos) << run.output;
    std::printf("the export's peak resident size: %ld kB\n", run.peakKb);
    EXPECT_LT(run.peakKb, 240L * 1024) << "kB at the peak";
    std::string why;
    const int frames = e2e::ParsedFrameCount(movie, why);
    if (frames == -1) return bctest::ReportMissing(why);
    EXPECT_GT(frames, 0) << why;
}

}  // namespace
