// Our output read by the independent parser agrees, tag by tag, with what we read back
// ourselves: kinds, order, character ids, depths, clip depths, bitmap sizes, frame counts.
#include "MediaFixtures.h"
#include "Requirement.h"
#include "SwfTestReader.h"
#include "TempDir.h"
#include "tarnquill/Compiler.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using base::metafile::WmfFunction;

const std::string kTools = BC_BINARY_DIR "/node-tools";

// Maps a tag code to the name the parser's summary prints, so both descriptions compare as plain
// strings. Codes 35 and 36 share one name, and a code not listed prints as its number: code 7
// gives "7", and both sides must then print it that way.
std::string Name(int code) {
    switch (code) {
    case 1:
        return "ShowFrame";
    case 9:
        return "SetBackgroundColor";
    case 12:
        return "DoAction";
    case 26:
        return "PlaceObject";
    case 28:
        return "RemoveObject";
    case 32:
        return "DefineShape";
    case 34:
        return "DefineButton";
    case 35:
    case 36:
        return "DefineBitmap";
    case 39:
        return "DefineSprite";
    case 43:
        return "FrameLabel";
    case 69:
        return "FileAttributes";
    case 75:
        return "DefineFont";
    case 37:
        return "DefineDynamicText";
    case 14:
        return "DefineSound";
    case 15:
        return "StartSound";
    default:
        return std::to_string(code);
    }
}

// Turns each tag into one line in the parser summary's form and appends it to out in file order,
// so line i here matches line i there. A sprite's own tags follow its line, indented two more
// spaces.
void Describe(const std::vector<swftest::Tag>& tags, const std::string& indent, std::vector<std::string>& out) {
    for (const auto& t : tags) {
        // Code 0 ends a tag list and gets no line, so the two descriptions line up only while the
        // summary skips it too.
        if (t.code == 0) continue;
        std::string s = indent + Name(t.code);
        // Only defining tags give a nonzero id; zero adds nothing to the line.
        if (int id = swftest::DefinedId(t)) s += " id=" + std::to_string(id);
        // The lossless bitmap body holds the id in bytes 0 and 1 and a format byte in 2, then
        // little-endian width and height. Width bytes 0x28 0x00 read as 40.
        if (t.code == 36)
            s += " size=" + std::to_string(t.body[3] | (t.body[4] << 8)) + "x" +
                 std::to_string(t.body[5] | (t.body[6] << 8));
        if (t.code == 35) s += " size=?";  // the JPEG's own header holds it; compared below
        // A sprite's frame count is the little-endian word right after its two-byte id.
        if (t.code == 39) s += " frames=" + std::to_string(t.body[2] | (t.body[3] << 8));
        // A place may omit its character, as it does when it moves what is already at a depth, so
        // char= is written only when present. clip= is written only when the depth is nonzero.
        if (t.code == 26) {
            auto p = swftest::ReadPlace(t);
            s += " depth=" + std::to_string(p.depth);
            if (p.hasCharacter) s += " char=" + std::to_string(p.character);
            if (p.clipDepth) s += " clip=" + std::to_string(p.clipDepth);
        }
        // The remove tag's body starts with the little-endian depth it clears.
        if (t.code == 28) s += " depth=" + std::to_string(t.body[0] | (t.body[1] << 8));
        // In the font body, byte 4 is the name's length, the name starts at byte 5, and the glyph
        // count follows it. With the name "fnt0" (length 4), the count is bytes 9 and 10.
        if (t.code == 75) {
            std::size_t nameLength = t.body[4];
            s += " glyphs=" + std::to_string(t.body[5 + nameLength] | (t.body[6 + nameLength] << 8)) +
                 " name=" + std::string(t.body.begin() + 5, t.body.begin() + 5 + nameLength);
        }
        // The id and the bounds rectangle are read and dropped to reach the two flag bytes. A font
        // id and size follow them only when bit 0 of the first flag byte is set.
        if (t.code == 37) {
            swftest::Bits b(t.body);
            b.U16();
            b.SkipRect();
            int f1 = b.U8(), f2 = b.U8();
            s += " html=" + std::to_string((f2 >> 1) & 1) + " outlines=" + std::to_string(f2 & 1) +
                 " noSelect=" + std::to_string((f2 >> 4) & 1);
            if (f1 & 1) {
                int font = b.U16();
                s += " font=" + std::to_string(font) + " size=" + std::to_string(b.U16());
            } else {
                s += " font=undefined size=undefined";
            }
        }
        // The byte after the id packs the format in its top four bits, a rate index in bits 2-3,
        // the sample size in bit 1 and stereo in bit 0. For 0x3A this gives format 3, index 2
        // (22000), 16 bits and mono. The sample count follows as a 32-bit value from byte 3.
        if (t.code == 14) {
            int f = t.body[2];
            static const int kRates[4] = {5500, 11000, 22000, 44000};
            s += " format=" + std::to_string(f >> 4) + " rate=" + std::to_string(kRates[(f >> 2) & 3]) +
                 " bits=" + std::to_string(f & 2 ? 16 : 8) + " stereo=" + std::to_string(f & 1) +
                 " samples=" + std::to_string(swftest::Bits(t.body, 3).U32());
        }
        // Bit 5 of the byte after the sound id is the stop flag, the one set for a start that
        // stops a sound.
        if (t.code == 15)
            s += " sound=" + std::to_string(t.body[0] | (t.body[1] << 8)) +
                 " stop=" + std::to_string((t.body[2] >> 5) & 1);
        out.push_back(s);
        // Children are added after the sprite's own line, so a sprite's tags sit directly below it
        // in both listings.
        if (t.code == 39) Describe(t.children, indent + "  ", out);
    }
}

// Splits on line breaks. A final newline adds no empty last line, so the count equals the number
// of tags plus the header.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Declared here because the tests below use it before its definition further down.
void CompareWithParser(const std::vector<std::uint8_t>& swf, const std::string& fixture);

// The set-up step (scripts/bc.sh test) installs the parser.
#define REQUIRE_PARSER()                                              \
    BC_REQUIRE_FILE(kTools + "/node_modules/swf-parser/package.json", \
                    "the independent parser swf-parser (scripts/bc.sh test installs it)")

// Two fixtures from the source tree, compiled with default options; the fixture name only labels
// failures.
TEST(CompilerSwfParser, IndependentParserReadsWhatWeWrote) {
    REQUIRE_PARSER();
    for (const char* fixture : {"slides.xml", "masks.xml"})
        CompareWithParser(tarnquill::CompileFile(BC_SOURCE_DIR "/tests/data/compiler/" + std::string(fixture), {}).swf,
                          fixture);
}

// Fonts, text, sounds and their starts and stops, a metafile sprite and an imported movie.
TEST(CompilerSwfParser, MediaAsTheIndependentParserReadsThem) {
    REQUIRE_PARSER();
    // Without this font the test reports it as missing and passes, rather than failing on the
    // machine.
    std::string font = media::SystemFont("DejaVuSans.ttf");
    if (font.empty()) {
        bctest::ReportMissing("DejaVu Sans (fonts-dejavu-core) is missing");
        return;
    }
    CScratchFolder dir;
    std::filesystem::copy_file(font, dir / "sans.ttf");
    // Every input goes into one scratch folder, so the movie's relative src names resolve there
    // once baseFolder points at it below.
    media::Write(dir / "a.wav", media::Wav(2, 22050, 16, 4410));
    media::Write(dir / "b.mp3", media::Mp3(12));
    media::WmfWriter wmf;
    // Draws a filled ellipse and a rectangle, so the metafile sprite holds real shapes.
    wmf.Record(WmfFunction::kCreateBrushIndirect, {0, 0x00ff, 0, 0});
    wmf.Record(WmfFunction::kSelectObject, {0});
    wmf.Record(WmfFunction::kEllipse, {100, 200, 0, 0});
    wmf.Record(WmfFunction::kRectangle, {50, 100, 0, 0});
    media::Write(dir / "p.wmf", wmf.Bytes());
    tarnquill::CompileOptions options;
    options.baseFolder = BC_SOURCE_DIR "/tests/data/compiler";
    // The inner movie is compiled while baseFolder still points at the fixtures, where slides.xml
    // finds its own files. Only then is baseFolder moved to the scratch folder.
    media::Write(dir / "inner.swf",
                 tarnquill::CompileFile(BC_SOURCE_DIR "/tests/data/compiler/slides.xml", options).swf);
    std::string xml =
        "<movie width=\"200\" height=\"100\" frameRate=\"10\"><objects>"
        "<font id=\"fnt0\" src=\"sans.ttf\" name=\"fnt0\" chars=\"Hello \"/>"
        "<htmlText id=\"t\" width=\"100\" height=\"20\" fontId=\"fnt0\" "
        "fontSize=\"240tw\"><![CDATA[<B>Hello</B>]]></htmlText>"
        "<sound id=\"s1\" src=\"a.wav\"/><sound id=\"s2\" src=\"b.mp3\"/>"
        "<sprite id=\"w\" src=\"p.wmf\" width=\"50\" height=\"25\"/><sprite id=\"m\" src=\"inner.swf\"/>"
        "</objects><layers><layer><frame index=\"0\"><show id=\"a\" objectId=\"t\"/><show id=\"b\" objectId=\"w\"/>"
        "<show id=\"c\" objectId=\"m\"/><startSoundStream objectId=\"s1\" stopOnFinish=\"1\"/>"
        "<startSoundStream objectId=\"s2\" trimFrames=\"1\"/></frame></layer></layers></movie>";
    options.baseFolder = dir.Native();
    CompareWithParser(tarnquill::CompileText(xml, options).swf, "media");
}

// Every rectangle of the movie as the independent parser reads it: "header xMin xMax yMin yMax",
// "DefineShape id=N ...", "DefineFont id=N glyph=G ..." (twips, or font units for glyphs).
std::vector<std::string> ParsedRectangles(const std::vector<std::uint8_t>& swf) {
    // The process id in the name keeps concurrent test processes from writing the same file; the
    // file is removed after the parser reads it.
    std::string path = kTools + "/rects-" + std::to_string(::getpid()) + ".swf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(swf.data()), swf.size());
    // --rects asks the summary for rectangles instead of tags. stderr is merged so a parser error
    // shows in the failure message.
    std::string command = "node " + kTools + "/swfsummary.mjs " + path + " --rects 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    while (pipe && fread(buffer, 1, sizeof buffer, pipe) > 0) text.append(buffer);
    int status = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    // EXPECT rather than ASSERT because this function returns a value; on failure the caller still
    // gets whatever lines were printed.
    EXPECT_EQ(status, 0) << text;
    return Lines(text);
}

void CompareWithParser(const std::vector<std::uint8_t>& swf, const std::string& fixture) {
    {
        // A different prefix from the rectangle file, so both helpers can run in one process
        // without clashing.
        std::string path = kTools + "/check-" + std::to_string(::getpid()) + ".swf";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(swf.data()), swf.size());
        std::string command = "node " + kTools + "/swfsummary.mjs " + path + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        // Without a pipe there is nothing to compare, so this ends the comparison at once.
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        int status = pclose(pipe);
        std::remove(path.c_str());
        // A nonzero exit means the parser rejected the file; its merged output is the message.
        ASSERT_EQ(status, 0) << text;

        auto movie = swftest::Read(swf);
        // The header line uses the summary's form: a fixed 8, the frame count, then width x height
        // as read back by our own reader.
        std::vector<std::string> ours = {"header 8 " + std::to_string(movie.frameCount) + " " +
                                         std::to_string(movie.width) + "x" + std::to_string(movie.height)};
        Describe(movie.tags, "", ours);
        auto theirs = Lines(text);
        // Equal counts are required first, so the loop below never indexes past the parser's
        // lines.
        ASSERT_EQ(theirs.size(), ours.size()) << fixture << "\n" << text;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            // For a JPEG bitmap only the part before " size=" must match, as a prefix of their
            // line. Their line must then show 20x20: for "DefineBitmap id=3 size=?", theirs must
            // start with "DefineBitmap id=3" and contain "size=20x20".
            if (ours[i].find("size=?") != std::string::npos) {
                EXPECT_EQ(theirs[i].rfind(ours[i].substr(0, ours[i].find(" size=")), 0), 0u) << fixture;
                EXPECT_NE(theirs[i].find("size=20x20"), std::string::npos) << theirs[i];
            } else {
                EXPECT_EQ(theirs[i], ours[i]) << fixture << " line " << i;
            }
        }
    }
}

// Movies and shapes taller than wide, and wider than tall: each rectangle the compiler writes
// (the header, shape and text bounds, the glyph boxes of an embedded font) reads back as the
// description gave it. A rectangle's bit width must fit its largest value, whichever it is.
TEST(CompilerSwfParser, RectanglesOfEveryShapeReadBackAsWritten) {
    REQUIRE_PARSER();
    // Without the font, ReportMissing ends the test early without running any case.
    std::string font = media::SystemFont("DejaVuSans.ttf");
    if (font.empty()) return bctest::ReportMissing("DejaVu Sans (fonts-dejavu-core) is missing");
    CScratchFolder dir;
    std::filesystem::copy_file(font, dir / "sans.ttf");
    std::filesystem::copy_file(BC_SOURCE_DIR "/tests/data/compiler/red40x30.png", dir / "red.png");
    struct Case {
        int width, height;  // pixels
    } cases[] = {{300, 800}, {800, 300}, {1, 2880}, {2880, 1}, {100, 100}};
    for (const Case& c : cases) {
        const std::string w = std::to_string(c.width), h = std::to_string(c.height);
        SCOPED_TRACE(w + "x" + h);
        const std::string xml =
            "<movie width=\"" + w + "\" height=\"" + h +
            "\" frameRate=\"12\">"
            "<styles><solidFillStyle id=\"s\" color=\"#112233\"/></styles><objects>"
            "<rectangle id=\"r\" width=\"" +
            w + "\" height=\"" + h +
            "\" fillStyle=\"s\"/>"
            "<image id=\"i\" src=\"red.png\" width=\"" +
            w + "\" height=\"" + h +
            "\"/>"
            "<font id=\"f\" src=\"sans.ttf\" name=\"f\" chars=\"l|_-\"/>"
            "<htmlText id=\"t\" width=\"" +
            w + "\" height=\"" + h +
            "\" fontId=\"f\" fontSize=\"240tw\">l|_-</htmlText>"
            "</objects><layers><layer><frame index=\"0\"><show id=\"a\" objectId=\"r\"/>"
            "<show id=\"b\" objectId=\"i\"/><show id=\"c\" objectId=\"t\"/></frame></layer></layers></movie>";
        tarnquill::CompileOptions options;
        options.baseFolder = dir.Native();
        // Each case compiles its own movie and reads back only its rectangles.
        const auto rects = ParsedRectangles(tarnquill::CompileText(xml, options).swf);
        // A rectangle prints as xMin xMax yMin yMax in twips, 20 to a pixel; 300x800 gives " 0
        // 6000 0 16000".
        const std::string wholeMovie = " 0 " + std::to_string(c.width * 20) + " 0 " + std::to_string(c.height * 20);
        // Indexing the first line below needs at least one line.
        ASSERT_FALSE(rects.empty());
        EXPECT_EQ(rects[0], "header" + wholeMovie);
        int shapes = 0, texts = 0, glyphs = 0;
        for (const std::string& line : rects) {
            std::istringstream in(line);
            std::string kind, id;
            long xMin = 0, xMax = 0, yMin = 0, yMax = 0;
            in >> kind;
            if (kind != "header") in >> id;
            if (line.find(" glyph=") != std::string::npos) in >> id;
            in >> xMin >> xMax >> yMin >> yMax;
            // A box written with its corners swapped, or misread because its bit width was too
            // small, shows as a minimum above a maximum.
            EXPECT_LE(xMin, xMax) << line;
            EXPECT_LE(yMin, yMax) << line;
            // A prefix test, so any DefineShape variant counts.
            if (kind.rfind("DefineShape", 0) == 0) {
                // The rectangle and the picture's frame both fill the movie exactly.
                ++shapes;
                // Everything after the id token must be exactly the whole movie's box.
                EXPECT_EQ(line.substr(line.find(' ', line.find("id="))), wholeMovie) << line;
            } else if (kind == "DefineDynamicText") {
                ++texts;
                // Only the text's size is checked, not its position.
                EXPECT_EQ(xMax - xMin, c.width * 20L) << line;
                EXPECT_EQ(yMax - yMin, c.height * 20L) << line;
            } else if (line.find(" glyph=") != std::string::npos) {
                // A glyph's box lies within an em or two of its origin (1024 units an em, by 20).
                ++glyphs;
                // The limit is 2 x 1024 x 20 = 40960 units in either direction from the origin.
                EXPECT_LT(std::max({std::labs(xMin), std::labs(xMax), std::labs(yMin), std::labs(yMax)}), 2 * 1024 * 20)
                    << line;
            }
        }
        // Two shapes, the rectangle's and the image's frame; one text field; and one glyph for
        // each of the four characters "l|_-".
        EXPECT_EQ(shapes, 2);
        EXPECT_EQ(texts, 1);
        EXPECT_EQ(glyphs, 4);
    }
}

}  // namespace
