// What the user sees: a few decks converted, played in a real player slide by slide, clicked on
// (a slide stays until clicked, however slow the machine), each slide's picture taken and
// compared with the stand-in's drawing of the same slide and with the reference pictures. The
// floors sit below today's scores by a margin that anti-aliasing does not reach, and above what a
// missing background or shape scores. And one deck played as a user plays it by default, by
// clicks: on the slide, on a link and on an action.
#include "CairoPng.h"
#include "DeckBuilder.h"
#include "E2eSupport.h"
#include "FileBytes.h"
#include "Requirement.h"
#include "base/encodings/TextEncoding.h"
#include "libpptparser/RecordTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

const std::string kScript = BC_SOURCE_DIR "/scripts/corpus-scores.py";

struct Row {
    std::string outcome;
    double pptrender = 0, worst = 0, reference = -1;  // reference -1: none
};

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The script's table: | deck | slides | outcome | KiB | seconds | vs pptrender | worst | vs reference |
std::map<std::string, Row> ReadTable(const std::string& out) {
    std::map<std::string, Row> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(Trim(cell));
        if (cells.size() < 9 || cells[1] == "deck" || cells[1].rfind("---", 0) == 0) continue;
        Row row;
        row.outcome = cells[3];
        row.pptrender = std::atof(cells[6].c_str());
        row.worst = std::atof(cells[7].c_str());
        if (cells[8] != "-") row.reference = std::atof(cells[8].c_str());
        rows[cells[1]] = row;
    }
    return rows;
}

TEST(PlayedMovie, SlidesLookAsTheyAreDrawn) {
    std::string why;
    if (e2e::CorpusDir(why).empty()) GTEST_SKIP() << why;
    BC_REQUIRE_PROGRAM(BC_SWFSHOT, "the player");
    BC_REQUIRE_PROGRAM("/usr/bin/python3", "python3, for the scoring script");
    // Title and body text, bullets, and a deck with a master's shapes and a coloured background.
    const struct {
        const char* deck;
        double pptrender, worst, reference;
    } floors[] = {
        {"basic_test_ppt_file", 0.95, 0.95, 0.90},
        {"bullets", 0.95, 0.95, 0.90},
        {"SampleShow", 0.95, 0.95, 0.90},
    };
    CScratchFolder work;
    std::vector<std::string> args{"/usr/bin/python3", kScript,  "--build",     BC_BINARY_DIR, "--shared",
                                  BC_SHARED_DIR,      "--work", work.Native(), "--by-clicks", "--only"};
    for (const auto& f : floors) args.push_back(f.deck);
    // A guard against a hang, short of the run's own limit for one test: three decks converted
    // and played click by click take several minutes on a loaded two-core machine.
    e2e::ProcessOptions guard;
    guard.timeLimit = std::chrono::minutes(9);
    const e2e::ProcessResult r = e2e::Run(args, guard);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::map<std::string, Row> rows = ReadTable(r.out);
    for (const auto& f : floors) {
        SCOPED_TRACE(f.deck);
        const auto row = rows.find(f.deck);
        ASSERT_NE(row, rows.end()) << r.out;
        EXPECT_EQ(row->second.outcome, "converted");
        EXPECT_GE(row->second.pptrender, f.pptrender) << "mean similarity to the stand-in's drawing";
        EXPECT_GE(row->second.worst, f.worst)
            << "least similar slide (scripts/corpus-scores.py --work DIR keeps the pictures)";
        EXPECT_GE(row->second.reference, f.reference) << "mean similarity to the reference";
    }
}

// Five slides, each of its own colour (0x00BBGGRR). Slide 2 holds a button linked to slide 4,
// slide 4 a button whose action is "next slide"; both cover the middle of the slide, where the
// player clicks. Slide 4 moves on by itself only after ten minutes, so it has no click of its
// own to advance by: only its button takes the movie on.
const std::uint32_t kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};

testdeck::Bytes InteractiveInfo(std::uint8_t action, std::uint8_t jump, std::uint32_t link) {
    testdeck::Bytes atom = testrec::U32s({0, link});
    for (std::uint8_t b : {action, std::uint8_t(0), jump, std::uint8_t(0), std::uint8_t(0), std::uint8_t(0),
                           std::uint8_t(0), std::uint8_t(0)})
        atom.push_back(b);
    return testrec::Record(0xF, 0, libpptparser::kRecordInteractiveInfo,
                           testrec::Atom(libpptparser::kRecordInteractiveInfoAtom, atom));
}

testdeck::Bytes MiddleButton(std::uint32_t id, const testdeck::Bytes& interactive) {
    // Master units: 576 to the inch, the slide 5760 x 4320; the button covers its middle half.
    return testdeck::SpShape(1, id, 0xA00,
                             {testdeck::Opt({{0x0181, 0x808080}}), testdeck::ClientAnchor(1440, 1080, 4320, 3240),
                              testdeck::ClientData({interactive})});
}

testdeck::Bytes ClickDeck() {
    testdeck::Deck deck;
    for (std::uint32_t i = 0; i < 5; ++i) {
        testdeck::Slide slide({}, 256 + i);
        slide.flags = 0x3;  // a background of its own
        slide.background = testdeck::Opt({{0x0181, kColours[i]}});
        deck.slides.push_back(slide);
    }
    // Slide 2: a link to slide 4 (its id, position and title), as the link list holds it.
    deck.slides[1].shapes.push_back(MiddleButton(2049, InteractiveInfo(4, 0, 1)));
    deck.documentRecords.push_back(testrec::Container(
        libpptparser::kRecordExObjList,
        {testrec::Atom(1034, testrec::U32s({1})),
         testrec::Container(libpptparser::kRecordExHyperlink,
                            {testrec::Atom(libpptparser::kRecordExHyperlinkAtom, testrec::U32s({1})),
                             testdeck::CString(0, u"Slide 4"), testdeck::CString(3, u"259,4,Slide 4")})}));
    // Slide 4: the "next slide" action, on a slide that waits ten minutes before it moves on.
    deck.slides[3].shapes.push_back(MiddleButton(4097, InteractiveInfo(3, 1, 0)));
    testdeck::Bytes timing = testrec::U32s({600000, 0});
    for (std::uint8_t b : {std::uint8_t(0), std::uint8_t(0), std::uint8_t(0x00), std::uint8_t(0x04), std::uint8_t(0),
                           std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
        timing.push_back(b);
    deck.slides[3].records.push_back(testrec::Atom(libpptparser::kRecordSlideShowSlideInfoAtom, timing));
    return deck.SavedFile();
}

// The colour of a screenshot's top left corner, as 0x00BBGGRR; 0xFFFFFFFF when unreadable.
std::uint32_t CornerColour(const std::string& png) {
    const render::Raster r = bctest::DecodeWithCairo(bctest::FileBytes(png));
    if (r.width < 30 || r.height < 30) return 0xFFFFFFFF;
    const std::size_t at = (static_cast<std::size_t>(20) * r.width + 20) * 4;
    return r.rgba[at] | (r.rgba[at + 1] << 8) | (r.rgba[at + 2] << 16);
}

TEST(PlayedMovie, ClicksLinksAndActionsMoveThroughTheSlides) {
    BC_REQUIRE_PROGRAM(BC_SWFSHOT, "the player");
    e2e::CInstallation install;
    CScratchFolder work;
    const std::string deck = base::encodings::Utf8FromWide(work.Write("clicks.ppt", ClickDeck()));
    const std::string movie = work.Native() + "/clicks.swf";
    // The host's default: no automatic advance.
    const e2e::ProcessResult converted = e2e::Run({BC_BINARY_DIR "/bin/brindlecast", deck, "-o", movie});
    ASSERT_EQ(converted.status, 0) << converted.err;

    // Loaded, then a click on slide 1, on slide 2's link and on slide 4's action.
    const std::string shots = work.Native() + "/shot";
    const e2e::ProcessResult played =
        e2e::Run({"/usr/bin/flock", BC_SWFSHOT, "/bin/bash", BC_SWFSHOT, movie, shots, "--clicks", "3"});
    ASSERT_EQ(played.status, 0) << played.err << played.out;
    const struct {
        const char* after;
        int slide;  // from 1
    } seen[] = {{"loading", 1}, {"a click on the slide", 2}, {"a click on the link", 4}, {"a click on the action", 5}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string("after ") + seen[i].after);
        const std::uint32_t colour = CornerColour(shots + "-" + std::to_string(i) + ".png");
        int shown = 0;
        for (int k = 0; k < 5; ++k) {
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                const int want = static_cast<int>((kColours[k] >> (8 * c)) & 0xFF);
                const int got = static_cast<int>((colour >> (8 * c)) & 0xFF);
                near = near && std::abs(want - got) <= 16;
            }
            if (near) shown = k + 1;
        }
        EXPECT_EQ(shown, seen[i].slide) << "corner colour " << std::hex << colour << " (" << shots << "-" << i
                                        << ".png)";
    }
}

}  // namespace
