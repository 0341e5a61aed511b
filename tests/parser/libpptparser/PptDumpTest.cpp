// The pptdump tool: options, exit status, one line on failure, recovered files, every corpus file.

#include "CfbBuilder.h"
#include "DeckBuilder.h"
#include "Requirement.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell with its output sent to two files, then reads both files back.
// Only the tool path is quoted here, so callers quote any path they pass in `arguments`.
ToolRun Dump(const std::string& arguments) {
    const fs::path tool = fs::path(BC_BINARY_DIR) / "bin" / "pptdump";
    // One scratch folder serves every run in the process. Each run overwrites the "out" and "err"
    // files of the run before it.
    static const CScratchFolder folder;
    const fs::path dir = folder.Fs();
    const std::string command = "'" + tool.string() + "' " + arguments + " >'" + (dir / "out").string() + "' 2>'" +
                                (dir / "err").string() + "'";
    ToolRun run;
    const int raw = std::system(command.c_str());
    // A run killed by a signal, or a shell that did not exit normally, gives -1. No expected
    // status is -1, so such a run always fails the check.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    run.out = slurp(dir / "out");
    run.err = slurp(dir / "err");
    return run;
}

// Counts newline characters, so the "exactly one line" checks need one message ending in a single
// '\n'. An unterminated message counts as 0.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Usage mistakes exit with 2 and files that cannot be opened or read exit with 1. Each failure
// writes exactly one line to stderr and nothing to stdout.
TEST(PptDump, OptionsAndFailures) {
    BC_REQUIRE_PROGRAM(BC_BINARY_DIR "/bin/pptdump", "pptdump");
    ToolRun help = Dump("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pptdump FILE.ppt"), std::string::npos);
    ToolRun version = Dump("--version");
    EXPECT_EQ(version.status, 0);
    // rfind with start position 0 can only match at the beginning, so comparing to 0 is a
    // starts-with check.
    EXPECT_EQ(version.out.rfind("pptdump ", 0), 0u);

    const struct {
        const char* arguments;
        int status;
        const char* message;
    } failures[] = {
        {"/nonexistent/x.ppt", 1, "Failed to open file"},
        {"'" BC_SOURCE_DIR "/tests/parser/libpptparser/CMakeLists.txt'", 1, "not a PowerPoint 97-2003 presentation"},
        {"", 2, "no file given"},
        {"--frobnicate", 2, "unknown option"},
        {"-- /nonexistent/x.ppt", 1, "Failed to open file"},
        {"a.ppt b.ppt", 2, "one file at a time"},
    };
    for (const auto& f : failures) {
        ToolRun run = Dump(f.arguments);
        EXPECT_EQ(run.status, f.status) << f.arguments;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(f.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

// Each corpus file either prints a whole XML tree with status 0, or fails with status 1, an empty
// stdout and a single error line. The test is skipped when the corpus folder is missing.
TEST(PptDump, EveryCorpusFilePrintsItsTreeOrOneLine) {
    BC_REQUIRE_PROGRAM(BC_BINARY_DIR "/bin/pptdump", "pptdump");
    const fs::path dir(BC_CORPUS_DIR);
    if (!fs::is_directory(dir)) GTEST_SKIP() << "corpus folder " << BC_CORPUS_DIR << " is absent";
    int dumped = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".ppt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ToolRun run = Dump("'" + entry.path().string() + "'");
        if (run.status == 0) {
            ++dumped;
            EXPECT_EQ(run.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Presentation>\n", 0), 0u);
            EXPECT_NE(run.out.find("</Presentation>\n"), std::string::npos);
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.out.empty());
            EXPECT_EQ(Lines(run.err), 1u) << run.err;
        }
    }
    // Requiring one success keeps a tool that rejects every file from passing.
    EXPECT_GT(dumped, 0) << "no corpus file dumped";
}

TEST(PptDump, SaysWhenAFileWasRecovered) {
    BC_REQUIRE_PROGRAM(BC_BINARY_DIR "/bin/pptdump", "pptdump");
    testdeck::Deck deck;
    deck.slides.push_back(testdeck::Slide());
    uint32_t edit = 0;
    const testrec::Bytes stream = deck.Stream(edit);
    // The first pass points the Current User record at the real last edit. The second points it
    // far past the end of the stream, so the tool must recover and still print slide 0 with status
    // 0.
    for (const uint32_t pointsAt : {edit, 0x7FFFFFF0u}) {
        const testrec::Bytes user = testdeck::CurrentUser(pointsAt);
        ToolRun run = Dump("'" + testcfb::WriteTemp(testdeck::File(stream, &user), "deck.ppt") + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("<Slide index=\"0\">"), std::string::npos);
        // "recovered" must appear on stderr exactly when the pointer was wrong, and never for the
        // intact file.
        EXPECT_EQ(run.err.find("recovered") != std::string::npos, pointsAt != edit) << run.err;
    }
}

// Text is written as it reads, in UTF-8, with XML's escapes where the characters would break the
// document.
TEST(PptDump, WritesTextAsUtf8Xml) {
    // The text mixes two-, three- and four-byte UTF-8 characters (the last from a surrogate pair)
    // with the XML specials, a tab and a vertical tab. This covers every path of the escaper.
    BC_REQUIRE_PROGRAM(BC_BINARY_DIR "/bin/pptdump", "pptdump");
    testdeck::Deck deck;
    deck.slides = {testdeck::Slide({testdeck::SpShape(
        202, 1025, 0xA00,
        {testdeck::ClientAnchor(576, 576, 1152, 864),
         testdeck::TextBox(4, u"Gr\u00FC\u00DFe \u4E2D\u6587 \U0001F600 a<b>c & \"c\"\td\u000Be")})})};
    const testdeck::Bytes bytes = deck.SavedFile();
    ToolRun run = Dump("'" + testcfb::WriteTemp(bytes, "text.ppt") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // A starts-with check; only the first 60 characters are shown on failure.
    EXPECT_EQ(run.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << run.out.substr(0, 60);
    // A control character XML has no form for is a question mark.
    EXPECT_NE(run.out.find("text=\"Gr\xC3\xBC\xC3\x9F"
                           "e \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 a&lt;b&gt;c &amp; &quot;c&quot;&#9;d?e\""),
              std::string::npos)
        << run.out;
}
