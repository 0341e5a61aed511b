// The compiler read back: tag kinds and order, frames, depths, clip depths, character ids,
// bitmaps, actions, and the errors bad descriptions give.
#include "FileBytes.h"
#include "LargestAllocation.h"
#include "SwfTestReader.h"
#include "TempDir.h"
#include "tarnquill/Compiler.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

// Fixture descriptions and pictures live here; CompileXml uses this folder as the base, so
// relative src names resolve in it.
const std::string kData = BC_SOURCE_DIR "/tests/data/compiler";
// This is the schema built with the library; CompileFixture validates against it unless validate
// is false.
const std::string kSchema = BC_BINARY_DIR "/lib/tarnquill.xsd";

// Compiles a fixture file, by default checking it against the schema first, and parses the
// resulting bytes into tags.
swftest::Movie CompileFixture(const std::string& name, bool validate = true) {
    tarnquill::CompileOptions options;
    if (validate) options.schemaPath = kSchema;
    return swftest::Read(tarnquill::CompileFile(kData + "/" + name, options).swf);
}

std::vector<std::uint8_t> CompileXml(const std::string& xml) {
    tarnquill::CompileOptions options;
    options.baseFolder = kData;
    return tarnquill::CompileText(xml, options).swf;
}

// Wraps objects and frames in a 100 by 80 movie with one solid style, s, on a single layer. attrs
// is pasted inside the movie start tag, so it must begin with a space.
std::string Movie(const std::string& objects, const std::string& frames, const std::string& attrs = "") {
    return "<movie width=\"100\" height=\"80\" frameRate=\"12\"" + attrs +
           "><styles><solidFillStyle id=\"s\" color=\"#112233\"/></styles><objects>" + objects +
           "</objects><layers><layer>" + frames + "</layer></layers></movie>";
}

// Only counts tags at this level; tags nested inside sprites are not searched.
int Count(const std::vector<swftest::Tag>& tags, int code) {
    int n = 0;
    for (const auto& t : tags) n += t.code == code;
    return n;
}

// Returns the index-th top-level tag of code 39, counting from 0. Because of &&, index is
// decremented only on matching tags, so index 1 returns the second one; the function throws when
// there are fewer.
const swftest::Tag& Sprite(const swftest::Movie& m, int index) {
    for (const auto& t : m.tags)
        if (t.code == 39 && index-- == 0) return t;
    throw std::runtime_error("no such sprite");
}

TEST(CompilerStructure, SlidesAsTheExportWritesThem) {
    auto m = CompileFixture("slides.xml");
    EXPECT_EQ(std::string(m.signature, 3), "CWS");
    EXPECT_EQ(m.version, 8);
    EXPECT_EQ(m.width, 720);
    EXPECT_EQ(m.height, 540);
    EXPECT_DOUBLE_EQ(m.frameRate, 12.0);
    EXPECT_EQ(m.frameCount, 3);
    ASSERT_GE(m.tags.size(), 3u);
    EXPECT_EQ(m.tags[0].code, 69);  // FileAttributes first
    EXPECT_EQ(m.tags[1].code, 9);
    // The tag list must close with the code 0 tag.
    EXPECT_EQ(m.tags.back().code, 0);
    // There are three code-1 tags, one per root frame, which matches frameCount.
    EXPECT_EQ(Count(m.tags, 1), 3);
    std::set<int> defined;
    swftest::ExpectDefinedBeforeUse(m.tags, defined);

    // Slide 0: last command at frame 24 gives 25 frames; its label sits on frame 12.
    const auto& sld0 = Sprite(m, 0);
    // After the two-byte id, bytes 2 and 3 hold the sprite's frame count in little-endian order.
    // It is 25 because commands run from frame 0 to frame 24.
    EXPECT_EQ(sld0.body[2] | (sld0.body[3] << 8), 25);
    EXPECT_EQ(Count(sld0.children, 1), 25);
    // frame counts the code-1 tags passed so far, so a label met after twelve of them belongs to
    // frame 12.
    int frame = 0;
    for (const auto& t : sld0.children) {
        if (t.code == 1) ++frame;
        if (t.code == 43) {
            EXPECT_EQ(frame, 12);
            EXPECT_EQ(swftest::Bits(t.body).Str(), "sequence_0_end");
        }
        if (t.code == 26) {
            auto p = swftest::ReadPlace(t);
            // Placements are absolute: even a modify without attributes carries both.
            EXPECT_TRUE(p.hasMatrix && p.hasColor);
            // The object placed by the sprite's first child sits at depth 1. Every other
            // placement, including modifies that carry no character, is expected at depth 2.
            EXPECT_EQ(p.depth, p.hasCharacter && p.character == swftest::ReadPlace(sld0.children[0]).character ? 1 : 2);
        }
    }

    // Slide 1 swaps one picture for another in place, then removes it.
    const auto& sld1 = Sprite(m, 1);
    std::vector<swftest::Placement> places;
    for (const auto& t : sld1.children)
        if (t.code == 26) places.push_back(swftest::ReadPlace(t));
    ASSERT_EQ(places.size(), 3u);
    // The third placement is a move that carries a character: the swap at depth 2. The single
    // code-28 tag is the removal.
    EXPECT_TRUE(places[2].move && places[2].hasCharacter);
    EXPECT_EQ(places[2].depth, 2);
    EXPECT_EQ(Count(sld1.children, 28), 1);

    // Root: the on-click layer is the lowest; each slide takes the next depth.
    std::vector<int> depths;
    for (const auto& t : m.tags)
        if (t.code == 26) depths.push_back(swftest::ReadPlace(t).depth);
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3}));
}

TEST(CompilerStructure, BitmapsKeepTheirSizeAndKind) {
    auto m = CompileFixture("slides.xml");
    // Entries are keyed by width, which differs for each lossless bitmap in this fixture; a
    // repeated width would overwrite an earlier entry.
    std::map<int, std::pair<int, int>> lossless;
    int jpegs = 0;
    for (const auto& t : m.tags) {
        if (t.code == 36) {
            swftest::Bits b(t.body);
            // Skips the character id.
            b.U16();
            EXPECT_EQ(b.U8(), 5);  // premultiplied ARGB
            // Width and then height follow the format byte, two bytes each.
            int w = b.U16();
            lossless[w] = {w, b.U16()};
        }
        jpegs += t.code == 35;
    }
    EXPECT_EQ(lossless.at(40).second, 30);
    EXPECT_EQ(lossless.at(8).second, 4);  // grey picture expanded to colour
    // Exactly one picture in slides.xml comes out as a code-35 JPEG.
    EXPECT_EQ(jpegs, 1);
}

// Bitmap tags in the order written, without their character ids.
std::vector<std::pair<int, std::vector<std::uint8_t>>> Bitmaps(const std::vector<std::uint8_t>& swf) {
    std::vector<std::pair<int, std::vector<std::uint8_t>>> bitmaps;
    for (const auto& t : swftest::Read(swf).tags)
        if (t.code == 35 || t.code == 36)
            bitmaps.emplace_back(t.code, std::vector<std::uint8_t>(t.body.begin() + 2, t.body.end()));
    return bitmaps;
}

// Files with the same bytes share their bitmap; quality, other bytes and broken files do not.
TEST(CompilerStructure, PicturesWithTheSameBytesGiveTheSameBitmapsAsAlone) {
    CScratchFolder folder;
    auto copy = [&](const std::string& from, const std::string& to) {
        std::filesystem::copy_file(kData + "/" + from, folder / to);
    };
    copy("red40x30.png", "a.png");
    copy("red40x30.png", "b.png");
    copy("blue20x20-alpha.png", "c.png");
    copy("truncated.png", "bad1.png");
    copy("truncated.png", "bad2.png");
    // extra is pasted into the image tag; a jpegQuality there makes the picture a code-35 bitmap,
    // as together[2] checks.
    struct Picture {
        const char* src;
        const char* extra;
    } pictures[] = {{"a.png", ""},
                    {"b.png", ""},
                    {"a.png", " jpegQuality=\"80\""},
                    {"c.png", ""},
                    {"b.png", " jpegQuality=\"80\""},
                    {"bad1.png", ""},
                    {"bad2.png", ""},
                    {"c.png", " jpegQuality=\"30\""}};
    tarnquill::CompileOptions options;
    options.baseFolder = folder.Native();
    // With ignoreErrors, each broken picture becomes a warning instead of an error, so the movie
    // still compiles.
    options.ignoreErrors = true;
    auto image = [](int i, const Picture& p) {
        return "<image id=\"i" + std::to_string(i) + "\" src=\"" + p.src + "\"" + p.extra + "/>";
    };
    std::string objects, frames;
    for (int i = 0; i < int(std::size(pictures)); ++i) {
        objects += image(i, pictures[i]);
        frames += "<show id=\"s" + std::to_string(i) + "\" objectId=\"i" + std::to_string(i) + "\"/>";
    }
    const auto all = tarnquill::CompileText(Movie(objects, "<frame index=\"0\">" + frames + "</frame>"), options);
    // Both copies of the broken file give a warning, in show order, even though their bytes are
    // identical.
    ASSERT_EQ(all.warnings.size(), 2u);
    EXPECT_NE(all.warnings[0].find("bad1.png"), std::string::npos) << all.warnings[0];
    EXPECT_NE(all.warnings[1].find("bad2.png"), std::string::npos) << all.warnings[1];

    // Each picture is compiled in a movie of its own to get the bitmaps it should contribute; the
    // broken ones contribute none.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> alone;
    for (const Picture& p : pictures)
        for (auto& bitmap :
             Bitmaps(tarnquill::CompileText(
                         Movie(image(0, p), "<frame index=\"0\"><show id=\"s\" objectId=\"i0\"/></frame>"), options)
                         .swf))
            alone.push_back(std::move(bitmap));
    const auto together = Bitmaps(all.swf);
    // Six tags come from the six readable pictures, in show order: a, b, a at 80, c, b at 80, c at
    // 30.
    ASSERT_EQ(together.size(), 6u);
    // Compiled together, every bitmap is byte for byte what it is when compiled alone, so no
    // picture changes how another is encoded.
    EXPECT_TRUE(together == alone);
    EXPECT_EQ(together[0], together[1]);
    EXPECT_EQ(together[2], together[4]);
    EXPECT_EQ(together[2].first, 35);
    // The same c.png without and with jpegQuality gives different bitmaps.
    EXPECT_NE(together[3], together[5]);
}

// Builds the reference zlib stream at the given level. compressBound sizes the buffer so compress2
// cannot run out of room, and the result is then trimmed to the length actually written.
std::vector<std::uint8_t> ZlibOf(const std::uint8_t* data, std::size_t size, int level) {
    uLongf length = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> out(length);
    EXPECT_EQ(compress2(out.data(), &length, data, static_cast<uLong>(size), level), Z_OK);
    out.resize(length);
    return out;
}

// length starts as the room uncompress may fill and comes back as the number of bytes written. A
// stream that inflates to more than expected does not return Z_OK.
std::vector<std::uint8_t> Inflated(const std::uint8_t* data, std::size_t size, std::size_t expected) {
    uLongf length = static_cast<uLongf>(expected);
    std::vector<std::uint8_t> out(expected + 1);
    EXPECT_EQ(uncompress(out.data(), &length, data, static_cast<uLong>(size)), Z_OK);
    out.resize(length);
    return out;
}

// Every zlib stream the compiler writes is the one compress2 makes at the same level, however
// many pictures came before it and however the movie was cut while it was compressed.
TEST(CompilerOutput, ZlibStreamsAreThoseOfCompress2) {
    std::string objects, frames;
    const char* pictures[] = {"red40x30.png", "blue20x20-alpha.png", "gray8x4.png"};
    // Sixty pictures cycle through the three files. Every fourth one, i = 3, 7 and so on up to 59,
    // gets its own quality from 43 to 99, which gives the 15 JPEGs and 45 lossless bitmaps counted
    // below.
    for (int i = 0; i < 60; ++i)
        objects += "<image id=\"p" + std::to_string(i) + "\" src=\"" + pictures[i % 3] + "\"" +
                   (i % 4 == 3 ? " jpegQuality=\"" + std::to_string(40 + i) + "\"" : std::string()) + "/>";
    // 3000 rectangles with widths from 1 to 3000, so no two shapes are alike and the movie body
    // grows large.
    for (int i = 0; i < 3000; ++i)
        objects += "<rectangle id=\"r" + std::to_string(i) + "\" width=\"" + std::to_string(i + 1) +
                   "\" height=\"7\" fillStyle=\"s\"/>";
    // There are 30 frames of 100 rectangles each; the first 20 frames also show three pictures
    // each, which covers all 60.
    for (int f = 0; f < 30; ++f) {
        frames += "<frame index=\"" + std::to_string(f) + "\">";
        for (int k = 0; k < 100; ++k) {
            const int i = f * 100 + k;
            frames += "<show id=\"r" + std::to_string(i) + "\" objectId=\"r" + std::to_string(i) + "\"/>";
        }
        if (f < 20)
            for (int k = 0; k < 3; ++k)
                frames +=
                    "<show id=\"p" + std::to_string(f * 3 + k) + "\" objectId=\"p" + std::to_string(f * 3 + k) + "\"/>";
        frames += "</frame>";
    }
    // The same movie is compiled uncompressed and compressed, so the compressed body can be
    // checked against compress2 of the plain one.
    const auto plain = CompileXml(Movie(objects, frames, " compressed=\"0\""));
    const auto packed = CompileXml(Movie(objects, frames, " compressed=\"1\""));
    ASSERT_GT(plain.size(), 130000u);  // compressed in several pieces
    ASSERT_EQ(plain[0], 'F');
    ASSERT_EQ(packed[0], 'C');
    // Bytes 1 to 7 hold the rest of the signature, the version and the file length. They must
    // match, so the length in a compressed movie is the uncompressed one.
    EXPECT_TRUE(std::equal(plain.begin() + 1, plain.begin() + 8, packed.begin() + 1));
    // Everything after the 8-byte header, compressed at level 1 in one call, must equal the packed
    // body exactly, so the way the writer splits its work never shows in the output.
    const auto expected = ZlibOf(plain.data() + 8, plain.size() - 8, 1);
    EXPECT_TRUE(std::vector<std::uint8_t>(packed.begin() + 8, packed.end()) == expected);

    int lossless = 0, jpegs = 0;
    for (const auto& t : swftest::Read(plain).tags) {
        if (t.code != 35 && t.code != 36) continue;
        swftest::Bits b(t.body);
        b.U16();
        std::size_t at = 0, pixels = 0;
        // For a lossless bitmap, the id, format byte, width and height put the zlib stream at
        // offset 7, and it inflates to four bytes per pixel.
        if (t.code == 36) {
            b.U8();
            const std::size_t w = b.U16(), h = b.U16();
            at = 7;
            pixels = w * h * 4;
            ++lossless;
        } else {
            // For a JPEG, the U32 after the id gives the length of the JPEG data, so the zlib
            // stream starts 6 bytes plus that length into the body.
            at = 6 + b.U32();
            ++jpegs;
        }
        ASSERT_LT(at, t.body.size());
        const std::uint8_t* stream = t.body.data() + at;
        const std::size_t size = t.body.size() - at;
        // For JPEGs, the buffer is sized for 40 by 30, the largest of the three pictures; smaller
        // streams simply fill less of it.
        const auto raw = Inflated(stream, size, pixels ? pixels : 40 * 30);
        // Each stream must equal compress2 at the default level applied to what it inflates to.
        EXPECT_TRUE(ZlibOf(raw.data(), raw.size(), Z_DEFAULT_COMPRESSION) ==
                    std::vector<std::uint8_t>(stream, stream + size))
            << "bitmap " << lossless + jpegs;
    }
    EXPECT_EQ(lossless, 45);
    EXPECT_EQ(jpegs, 15);
}

TEST(CompilerStructure, MasksCoverExactlyWhatTheyMask) {
    auto m = CompileFixture("masks.xml");
    // This fixture's movie is written uncompressed, hence FWS.
    EXPECT_EQ(std::string(m.signature, 3), "FWS");
    EXPECT_EQ(m.frameCount, 7);
    std::vector<std::pair<int, int>> shown;  // depth, clip depth of each new placement, in order
    std::vector<swftest::Placement> moves;
    for (const auto& t : m.tags) {
        if (t.code != 26) continue;
        auto p = swftest::ReadPlace(t);
        // A move alters a depth already in use; every other placement is new and goes into shown.
        if (p.move)
            moves.push_back(p);
        else
            shown.emplace_back(p.depth, p.clipDepth);
    }
    // show0 masks show2, show3 masks show4, the sprite show5 masks show6; show1 is unmasked
    // though it came between a mask and its object.
    std::vector<std::pair<int, int>> expected = {{1, 2}, {3, 0}, {2, 0}, {4, 5}, {5, 0}, {6, 7}, {7, 0}};
    // For example, {1, 2} is show0 at depth 1 clipping up to depth 2, where show2 sits, so show1
    // lands at depth 3, outside the clipped range.
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(moves.size(), 1u);  // the replaced wipe mask keeps its clip depth
    EXPECT_EQ(moves[0].depth, 4);
    EXPECT_EQ(moves[0].clipDepth, 5);

    // The frame-with-hole mask uses one fill: the hole toggles it instead of painting alpha 0.
    int holeShape = 0;
    for (const auto& t : m.tags) {
        if (t.code != 32) continue;
        swftest::Bits b(t.body);
        // Skips the id and the bounds, leaving the fill-style count next.
        b.U16();
        b.SkipRect();
        int fills = b.U8();
        // A shape counts as the hole shape when it has exactly one fill, that fill's type byte is
        // 0 (solid), and its body runs past 40 bytes.
        if (t.body.size() > 40 && fills == 1 && b.U8() == 0x00) ++holeShape;
    }
    EXPECT_GE(holeShape, 1);
}

TEST(CompilerStructure, DefinitionsAllFirstWhenAsked) {
    std::string objects =
        "<rectangle id=\"r\" width=\"10\" height=\"10\" fillStyle=\"s\"/>"
        "<oval id=\"o\" width=\"10\" height=\"10\" fillStyle=\"s\"/>";
    std::string frames =
        "<frame index=\"0\"><show id=\"a\" objectId=\"r\"/></frame>"
        "<frame index=\"2\"><show id=\"b\" objectId=\"o\"/></frame>";
    for (bool first : {true, false}) {
        // An empty attrs keeps the default, which writes definitions first.
        auto m = swftest::Read(CompileXml(Movie(objects, frames, first ? "" : " saveObjectsFirst=\"0\"")));
        std::vector<int> codes;
        for (const auto& t : m.tags)
            if (t.code == 32 || t.code == 1) codes.push_back(t.code);
        // With objects first, both shapes come before frames 0, 1 and 2. With objects as needed,
        // the oval is defined only at frame 2, after two frames have ended.
        auto expected = first ? std::vector<int>{32, 32, 1, 1, 1} : std::vector<int>{32, 1, 1, 32, 1};
        EXPECT_EQ(codes, expected) << (first ? "objects first" : "objects as needed");
    }
}

// A part of a shape is no definition of its own; shown by itself it is still defined before the
// frame places it, whichever order the definitions take.
TEST(CompilerStructure, ShapePartShownAloneIsDefinedFirst) {
    std::string objects =
        "<shape id=\"sh\"><rectangle id=\"part\" width=\"10\" height=\"10\" fillStyle=\"s\"/></shape>"
        "<oval id=\"o\" width=\"10\" height=\"10\" fillStyle=\"s\"/>";
    std::string frames =
        "<frame index=\"0\"><show id=\"a\" objectId=\"part\"/><show id=\"b\" objectId=\"o\"/></frame>"
        "<frame index=\"1\"><replace showId=\"b\" objectId=\"part\"/></frame>";
    for (bool first : {true, false}) {
        auto m = swftest::Read(CompileXml(Movie(objects, frames, first ? "" : " saveObjectsFirst=\"0\"")));
        std::set<int> defined;
        ExpectDefinedBeforeUse(m.tags, defined);
        // Three shapes are expected: sh, the oval, and part defined on its own for the show that
        // names it.
        EXPECT_EQ(3, Count(m.tags, 32)) << (first ? "objects first" : "objects as needed");
    }
}

TEST(CompilerStructure, ButtonsCarryStatesAndReleaseActions) {
    std::string objects =
        "<rectangle id=\"r\" width=\"10\" height=\"10\" fillStyle=\"s\"/>"
        "<oval id=\"o\" width=\"10\" height=\"10\" fillStyle=\"s\"/>"
        "<button id=\"b\" type=\"menu\" up=\"r\" over=\"o\" down=\"o\" hit=\"r\">"
        "<actionGetURL url=\"u\" target=\"_blank\"/></button>"
        "<button id=\"c\" up=\"r\" over=\"r\" down=\"r\" hit=\"r\"/>";
    auto m = swftest::Read(CompileXml(Movie(objects, "<frame index=\"0\"><show id=\"x\" objectId=\"b\"/></frame>")));
    std::vector<const swftest::Tag*> buttons;
    for (const auto& t : m.tags)
        if (t.code == 34) buttons.push_back(&t);
    // Both buttons are defined, even though only b is shown.
    ASSERT_EQ(buttons.size(), 2u);
    swftest::Bits b(buttons[0]->body);
    b.U16();
    // The first byte after the id is the tracking mode; 1 means menu.
    EXPECT_EQ(b.U8(), 1);  // track as menu
    // This is the offset to the action records; it is not zero because b has an action.
    int offset = b.U16();
    EXPECT_NE(offset, 0);
    EXPECT_EQ(b.U8(), 0x01 | 0x08);  // r: up and hit
    // Skips the record's character id and depth, its matrix and its colour transform.
    b.U16();
    b.U16();
    b.SkipMatrix();
    b.SkipColor();
    EXPECT_EQ(b.U8(), 0x02 | 0x04);  // o: over and down
    b.U16();
    b.U16();
    b.SkipMatrix();
    b.SkipColor();
    // A zero byte ends the character records.
    EXPECT_EQ(b.U8(), 0);
    EXPECT_EQ(b.U16(), 0);                                           // the only condition record
    EXPECT_EQ(b.U8(), 0x08);                                         // on release
    // Bytes 3 and 4 of c's body hold its action offset, which is zero when no actions follow.
    EXPECT_EQ(buttons[1]->body[3] | (buttons[1]->body[4] << 8), 0);  // no actions, no offset
}

TEST(CompilerActions, EncodedAsTheElementsAsk) {
    // bytes is the whole action tag body. For GoToFrame 258, that is code 0x81, a length of 2
    // written as two bytes, 258 little-endian as 2 and 1, then the closing 0.
    struct Case {
        std::string xml;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"<actionStop/>", {0x07, 0}},
        {"<actionGetURL url=\"a\" target=\"_top\"/>", {0x83, 7, 0, 'a', 0, '_', 't', 'o', 'p', 0, 0}},
        {"<actionGetURL url=\"a\"/>", {0x83, 3, 0, 'a', 0, 0, 0}},
        {"<actionGoToFrame index=\"258\"/>", {0x81, 2, 0, 2, 1, 0}},
        // the target is put back afterwards so that later actions run where they were
        {"<actionSetTarget spriteName=\"..\"/><actionGoToFrame index=\"1\"/>",
         {0x8B, 3, 0, '.', '.', 0, 0x81, 2, 0, 1, 0, 0x8B, 1, 0, 0, 0}},
        {"<actionCallFunction name=\"f\"><paramInteger value=\"3\"/><paramInteger value=\"-1\"/></actionCallFunction>",
         {0x96, 18, 0, 7, 0xff, 0xff, 0xff, 0xff, 7, 3, 0, 0, 0, 7, 2, 0, 0, 0, 0, 'f', 0, 0x3D, 0x17, 0}},
    };
    for (const auto& c : cases) {
        // Each case yields one action tag on frame 0, and its body is compared whole, including
        // the final 0.
        auto m = swftest::Read(CompileXml(Movie("", "<frame index=\"0\"><actions>" + c.xml + "</actions></frame>")));
        const swftest::Tag* action = nullptr;
        for (const auto& t : m.tags)
            if (t.code == 12) action = &t;
        ASSERT_NE(action, nullptr) << c.xml;
        EXPECT_EQ(action->body, c.bytes) << c.xml;
    }
}

TEST(CompilerErrors, BadDescriptionsGiveAClearError) {
    struct Case {
        // expected is a piece of the message and element is the element the error names. An empty
        // element marks a fault that has no line check.
        std::string xml, expected, element;
    } cases[] = {
        {"<movie width=\"10\" height=\"10\"><objects>", "malformed description", ""},
        {"<film width=\"10\" height=\"10\"/>", "root element", "film"},
        {"<movie height=\"10\"/>", "required attribute", "movie"},
        {"<movie width=\"10\" height=\"10\" frameRate=\"0\"/>", "out of range", "movie"},
        {"<movie width=\"99999\" height=\"10\"/>", "out of range", "movie"},
        {Movie("<image id=\"i\" src=\"missing.png\"/>", ""), "cannot open picture", "image"},
        {Movie("<image id=\"i\" src=\"not-a-picture.png\"/>", ""), "unsupported picture", "image"},
        {Movie("<image id=\"i\" src=\"truncated.png\"/>", ""), "damaged or unsupported PNG", "image"},
        {Movie("<image id=\"i\" src=\"huge-claim.png\"/>", ""), "damaged or unsupported PNG", "image"},
        {Movie("<image id=\"i\" src=\"red40x30.png\" jpegQuality=\"101\"/>", ""), "out of range", "image"},
        {Movie("<rectangle id=\"r\" fillStyle=\"nope\"/>", ""), "fill style \"nope\"", "rectangle"},
        {Movie("<rectangle id=\"r\" width=\"9e99\"/>", ""), "length out of range", "rectangle"},
        {Movie("<rectangle id=\"r\"/><oval id=\"r\"/>", ""), "duplicate id", "oval"},
        // Pictures already being made when the reading fails: the reading's error is told.
        {Movie("<image id=\"i\" src=\"red40x30.png\"/><image id=\"j\" src=\"missing.png\"/>"
               "<image id=\"k\" src=\"truncated.png\"/><rectangle id=\"i\"/>",
               ""),
         "duplicate id", "rectangle"},
        {Movie("", "<frame index=\"0\"><show id=\"a\" objectId=\"ghost\"/></frame>"), "has no definition", "show"},
        {Movie("", "<frame index=\"-1\"/>"), "out of range", "frame"},
        {Movie("", "<frame index=\"70000\"/>"), "out of range", "frame"},
        {Movie("<rectangle id=\"r\"/>",
               "<frame index=\"0\"><modify showId=\"a\"/></frame>"
               "<frame index=\"1\"><show id=\"a\" objectId=\"r\"/></frame>"),
         "before its frame", "modify"},
        {Movie("<rectangle id=\"r\"/>",
               "<frame index=\"0\"><show id=\"a\" objectId=\"r\"/>"
               "<show id=\"a\" objectId=\"r\"/></frame>"),
         "duplicate show id", "show"},
        {Movie("<rectangle id=\"r\"/>",
               "<frame index=\"0\"><show id=\"a\" objectId=\"r\" maskId=\"b\"/>"
               "<show id=\"b\" objectId=\"r\" maskId=\"a\"/></frame>"),
         "cycle", "show"},
        {Movie("<sprite id=\"p\"><layers><layer><frame index=\"0\"><show id=\"a\" objectId=\"p\"/></frame>"
               "</layer></layers></sprite>",
               ""),
         "contains itself", "sprite"},
        {Movie("", "<frame index=\"0\"><show id=\"a\" objectId=\"r\" shiftAlpha=\"99999\"/></frame>"), "out of range",
         "show"},
        {Movie("<button id=\"b\" up=\"x\"/>", ""), "has no definition", "button"},
        {Movie("", "<frame index=\"0\"><actions><actionJump/></actions></frame>"), "unknown action", "actionJump"},
    };
    for (const auto& c : cases) {
        try {
            CompileXml(c.xml);
            ADD_FAILURE() << "compiled: " << c.xml;
        } catch (const tarnquill::CompileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_EQ(e.Element(), c.element) << e.what();
            // A line is required only when the error names an element.
            if (!c.element.empty()) {
                EXPECT_GT(e.Line(), 0) << e.what();
            }
        }
    }
}

// A text chunk that claims a gigabyte ends in the damaged-file error without that memory taken.
TEST(CompilerErrors, ChunkLengthsClaimedByAPictureAreNotAllocated) {
    // Tracks the largest single allocation while this object is alive; Bytes is checked only when
    // Watching reports that it can measure.
    testsupport::LargestAllocation largest;
    try {
        CompileXml(Movie("<image id=\"i\" src=\"text-claims-1gb.png\"/>", ""));
        ADD_FAILURE() << "compiled";
    } catch (const tarnquill::CompileError& e) {
        EXPECT_NE(std::string(e.what()).find("damaged or unsupported PNG"), std::string::npos) << e.what();
    }
    if (largest.Watching()) {
        // 64 MiB is far below the gigabyte the chunk claims, so the claim was never allocated.
        EXPECT_LT(largest.Bytes(), 64u << 20);
    }
}

TEST(CompilerErrors, IgnoreErrorsTurnsBadPicturesIntoEmptyShapes) {
    tarnquill::CompileOptions options;
    options.baseFolder = kData;
    options.ignoreErrors = true;
    auto result = tarnquill::CompileText(
        Movie("<image id=\"i\" src=\"missing.png\"/>", "<frame index=\"0\"><show id=\"a\" objectId=\"i\"/></frame>"),
        options);
    // The missing picture gives one warning and an empty shape in its place: one code-32 tag and
    // no lossless bitmap.
    EXPECT_EQ(result.warnings.size(), 1u);
    auto m = swftest::Read(result.swf);
    EXPECT_EQ(Count(m.tags, 32), 1);
    EXPECT_EQ(Count(m.tags, 36), 0);
}

TEST(CompilerSchema, AcceptsTheFixturesAndRefusesStrangers) {
    for (const char* name : {"slides.xml", "masks.xml"}) EXPECT_NO_THROW(CompileFixture(name, true)) << name;
    tarnquill::CompileOptions options;
    options.schemaPath = kSchema;
    // The schema's verdict comes first, whether the compile itself would fail or succeed, and
    // an element's error is told at its start tag, wherever in it the check found the fault.
    const struct {
        const char* xml;
        long line;
    } strangers[] = {
        {"<movie width=\"10\" height=\"10\"><layers><tiers/></layers></movie>", 1},
        {"<movie width=\"10\" height=\"10\">\n<layers>\n<layer><frame index=\"0\" nonsense=\"1\"/></layer>\n"
         "</layers>\n</movie>",
         3},
        {"<movie width=\"10\" height=\"10\" colour=\"red\"/>", 1},
        {"<movie width=\"10\" height=\"10\" colour=\"red\">\n<objects><rectangle id=\"r\"/><rectangle id=\"r\"/>"
         "</objects>\n</movie>",
         1},
        {"<movie width=\"10\" height=\"10\">\n<layers>\n\n<tiers/>\n</layers>\n</movie>", 4},
        {"<movie width=\"10\" height=\"10\">\n<layers>\n\nTEXT\n</layers>\n</movie>", 2},
        {"<movie width=\"10\" height=\"10\">\n<layers>\n<layer/><![CDATA[\nzz\n]]>\n</layers>\n</movie>", 2},
        {"<movie width=\"10\" height=\"10\">\n<objects>\n<htmlText id=\"t\"\n width=\"1\" height=\"1\">\nab\n"
         "<b>x</b>\n</htmlText>\n</objects>\n</movie>",
         4},
        {"<movie width=\"10\" height=\"10\">\n<layers><layer><frame index=\"0\"><actions>\n<actionStop>\nzz\n"
         "</actionStop>\n</actions></frame></layer></layers>\n</movie>",
         3},
    };
    CScratchFolder folder;
    for (const auto& stranger : strangers) {
        const std::string xml = stranger.xml;
        const std::string path = (folder / "movie.xml").string();
        std::ofstream(path, std::ios::binary) << xml;
        // Each stranger is checked both as text and as a file on disk, and must give the same line
        // either way.
        for (bool file : {false, true}) {
            try {
                if (file)
                    tarnquill::CompileFile(path, options);
                else
                    tarnquill::CompileText(xml, options);
                ADD_FAILURE() << "schema accepted " << xml;
            } catch (const tarnquill::CompileError& e) {
                EXPECT_NE(std::string(e.what()).find("schema"), std::string::npos) << e.what();
                EXPECT_EQ(e.Line(), stranger.line) << xml << (file ? " (file)" : " (text)");
            }
        }
    }
    // Lines past 65535 are told as they are.
    try {
        tarnquill::CompileText(
            "<movie width=\"10\" height=\"10\">\n<objects>" + std::string(70000, '\n') + "zz</objects>\n</movie>",
            options);
        ADD_FAILURE() << "schema accepted the text";
    } catch (const tarnquill::CompileError& e) {
        EXPECT_EQ(e.Line(), 2) << e.what();
    }
    try {
        tarnquill::CompileText("<movie width=\"10\" height=\"10\">\n<objects>" + std::string(70000, '\n') +
                                   "<rectangle id=\"r\" bogus=\"1\"/></objects>\n</movie>",
                               options);
        ADD_FAILURE() << "schema accepted the attribute";
    } catch (const tarnquill::CompileError& e) {
        EXPECT_EQ(e.Line(), 70002) << e.what();
    }
    // A malformed description is told as such, before the schema has a say.
    try {
        tarnquill::CompileText("<movie width=\"10\" height=\"10\" colour=\"red\">\n<objects>\n</movie>", options);
        ADD_FAILURE() << "compiled";
    } catch (const tarnquill::CompileError& e) {
        EXPECT_EQ(e.Message().rfind("malformed description", 0), 0u) << e.what();
        EXPECT_EQ(e.Line(), 3) << e.what();
    }
    // A schema path that does not exist fails the compile with a CompileError.
    options.schemaPath = kData + "/no-such.xsd";
    EXPECT_THROW(tarnquill::CompileText("<movie width=\"10\" height=\"10\"/>", options), tarnquill::CompileError);
}

// Attribute values reach the model with their references replaced and their blanks made
// spaces, as the parser gives them; from a file as from the text.
TEST(CompilerReading, AttributeValuesAsTheParserGivesThem) {
    // label is written raw into the frame's label attribute and expected is what the label tag
    // must hold. For example, a, tab, b, newline, c, CRLF, d becomes a b c d, because the CRLF is
    // first read as one newline and every blank then becomes a space.
    const struct {
        std::string label, expected, prolog;
    } cases[] = {
        {"a&amp;b", "a&b", ""},
        {"&#38;&#x26;&amp;amp;", "&&&amp;", ""},
        {"x&#10;y&#13;z&#9;", "x\ny\rz\t", ""},
        {"&lt;&gt;&quot;&apos;", "<>\"'", ""},
        {"\xc3\xa9&#xe9;&#x4e00;", "\xc3\xa9\xc3\xa9\xe4\xb8\x80", ""},
        {"a\tb\nc\r\nd", "a b c d", ""},
        {"&co;!", "Co!", "<!DOCTYPE movie [<!ENTITY co \"Co\">]>\n"},
        {"&amp;", "&", "<!DOCTYPE movie>\n"},
    };
    CScratchFolder folder;
    for (const auto& c : cases) {
        const std::string xml = c.prolog + Movie("", "<frame index=\"0\" label=\"" + c.label + "\"/>");
        const std::string path = (folder / "movie.xml").string();
        std::ofstream(path, std::ios::binary) << xml;
        tarnquill::CompileOptions options;
        options.baseFolder = kData;
        for (bool file : {false, true}) {
            auto m = swftest::Read(file ? tarnquill::CompileFile(path, options).swf : CompileXml(xml));
            const swftest::Tag* label = nullptr;
            for (const auto& t : m.tags)
                if (t.code == 43) label = &t;
            ASSERT_NE(label, nullptr) << xml;
            std::string expected = c.expected;
            // The label tag body is the string followed by its terminating zero byte.
            expected.push_back('\0');
            EXPECT_EQ(std::string(label->body.begin(), label->body.end()), expected) << xml;
        }
    }
}

// What sits between the elements, and where a fault is told.
TEST(CompilerReading, StrayContentAndPlaces) {
    const std::string head = "<movie width=\"10\" height=\"10\">\n";
    const struct {
        std::string xml, message, element;
        long line;
    } cases[] = {
        {head + "<objects>\n</movie>", "malformed description: Opening and ending tag mismatch", "", 3},
        {head + "<layers/>\n</movie>\n\nzz", "malformed description: Extra content", "", 5},
        {head + "<layers>&nope;</layers></movie>", "malformed description: Entity 'nope' not defined", "", 2},
        {head + "<objects>\n<rectangle xml:id=\"a\" id=\"r\"/>\n<oval xml:id=\"a\" id=\"o\"/></objects></movie>",
         "malformed description: ID a already defined", "", 4},
        {head + "<objects>\n  x <rectangle id=\"r\"/></objects></movie>", "unexpected text content", "objects", 2},
        {head + "<objects>x<![CDATA[]]></objects></movie>", "unexpected text content", "objects", 2},
        {head + "<objects><![CDATA[]]>x</objects></movie>", "unexpected character data", "objects", 2},
        {head + "\n<objects><rectangle\n id=\"r\"\n width=\"x\"/></objects></movie>", "not a length", "rectangle", 5},
        {"<!DOCTYPE movie [<!ENTITY t \"x\">]>\n" + head + "<objects>\n&t;<![CDATA[]]></objects></movie>",
         "unexpected character data", "objects", 3},
        {head + "<objects><htmlText id=\"t\">a<b/></htmlText></objects></movie>", "unexpected element in", "b", 2},
        // Lines past 65535 are told as they are.
        {head + "<objects>\n" + std::string(70000, '\n') + "<rectangle id=\"r\" width=\"x\"/></objects></movie>",
         "not a length", "rectangle", 70003},
    };
    for (const auto& c : cases) {
        try {
            CompileXml(c.xml);
            ADD_FAILURE() << "compiled: " << c.xml;
        } catch (const tarnquill::CompileError& e) {
            EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(e.Element(), c.element) << e.what();
            EXPECT_EQ(e.Line(), c.line) << e.what();
        }
    }
    // Comments, instructions and blanks written as references are no stray text.
    EXPECT_NO_THROW(CompileXml(
        Movie("<!-- c --> <?pi x?> &#32;&#10;<rectangle id=\"r\" width=\"1\" height=\"1\" fillStyle=\"s\"/>", "")));
}

// Without a base folder, pictures are read beside the description, whatever its name holds: a
// backslash or a byte that is not UTF-8 is part of the name, never a separator.
TEST(CompilerReading, PicturesAreReadBesideTheDescription) {
    CScratchFolder scratch;
    std::filesystem::copy_file(kData + "/red40x30.png", scratch / "red40x30.png");
    const std::string movie =
        Movie("<image id=\"i\" src=\"red40x30.png\"/>", "<frame index=\"0\"><show id=\"s\" objectId=\"i\"/></frame>");
    // A backslash, and the byte 0xFE, must both stay part of the file name, and red40x30.png must
    // still be found in scratch.
    for (const std::string name : {"movie.xml", "back\\slash.xml", "a\xFE\\.xml"}) {
        SCOPED_TRACE(name);
        const std::string path = scratch.Native() + "/" + name;
        std::ofstream(path) << movie;
        try {
            // Empty options mean no base folder, so the folder holding path is where the picture
            // is looked for.
            const auto result = tarnquill::CompileFile(path, {});
            EXPECT_TRUE(result.warnings.empty());
            EXPECT_EQ(Count(swftest::Read(result.swf).tags, 36), 1);
        } catch (const tarnquill::CompileError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(CompilerShapes, LongEdgesAndLargeOvalsStayWithinRecordLimits) {
    // 4000 px is beyond what one 17-bit edge delta holds; the outline must still close.
    std::string objects =
        "<rectangle id=\"r\" width=\"4000\" height=\"10\" fillStyle=\"s\"/>"
        "<oval id=\"o\" width=\"6000\" height=\"5000\" fillStyle=\"s\"/>";
    auto m = swftest::Read(CompileXml(Movie(objects, "")));
    for (const auto& t : m.tags) {
        if (t.code != 32) continue;
        swftest::Bits b(t.body);
        b.U16();
        b.SkipRect();
        int fills = b.U8();
        for (int i = 0; i < fills; ++i) {
            // Skips each fill: a type byte, then the four bytes read as a U32.
            b.U8();
            b.U32();
        }
        // This is the line-style count byte; the shape records start right after it.
        b.U8();
        // Bit widths of the fill and line indices that style-change records carry.
        int fillBits = b.U(4), lineBits = b.U(4);
        std::int64_t x = 0, y = 0, startX = 0, startY = 0;
        for (;;) {
            // In a style-change record, five flag bits that are all zero end the shape. Flag 1 is
            // a move-to, which sets both the pen and the point the outline must return to.
            if (b.U(1) == 0) {
                int flags = b.U(5);
                if (!flags) break;
                if (flags & 1) {
                    int n = b.U(5);
                    x = startX = b.S(n);
                    y = startY = b.S(n);
                }
                if (flags & 2) b.U(fillBits);
                if (flags & 4) b.U(fillBits);
                if (flags & 8) b.U(lineBits);
            } else if (b.U(1) == 1) {
                // In a straight edge, n is four bits plus 2, so at most 17. A general line moves
                // both axes; otherwise one bit picks the vertical or the horizontal axis. At 20
                // twips per pixel, 4000 px is 80000 twips, past the 65535 that 17 signed bits
                // hold, so the edge must be split.
                int n = b.U(4) + 2;
                if (b.U(1)) {
                    x += b.S(n);
                    y += b.S(n);
                } else if (b.U(1))
                    y += b.S(n);
                else
                    x += b.S(n);
            } else {
                // A curved edge gives control and anchor deltas, and both are summed into the pen.
                int n = b.U(4) + 2;
                x += b.S(n);
                y += b.S(n);
                x += b.S(n);
                y += b.S(n);
            }
        }
        // The pen ends where the last move-to started, so every outline closes however its edges
        // were split.
        EXPECT_EQ(x, startX);
        EXPECT_EQ(y, startY);
    }
}

// Someone who can write to the output folder plants a link where the movie's temporary file
// would go: the write must neither follow it (clobbering what it points at) nor fail.
TEST(CompilerOutput, PlantedLinkAtTheTemporaryNameIsNotFollowed) {
    // The scratch folder goes with everything in it however the test ends.
    CScratchFolder scratch;
    const std::string folder = scratch.Native(), target = folder + "/out.swf", victim = folder + "/victim";
    { std::ofstream(victim) << "keep"; }
    // The test expects the writer to use this temporary name: the target name, then .tmp, then
    // this process id.
    const std::string planted = target + ".tmp" + std::to_string(::getpid());
    // The link points at victim, so following it would overwrite the "keep" it holds.
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

    const std::vector<std::uint8_t> swf =
        CompileXml(Movie("<rectangle id=\"r\" width=\"20\" height=\"20\" fillStyle=\"s\"/>",
                         "<frame index=\"0\"><show id=\"a\" objectId=\"r\"/></frame>"));
    tarnquill::WriteFileAtomically(target, swf);

    EXPECT_EQ(bctest::FileText(victim), "keep");
    EXPECT_EQ(bctest::FileBytes(target), swf);
    char link[256] = {};
    // The link is still there, unchanged, pointing at victim.
    EXPECT_EQ(::readlink(planted.c_str(), link, sizeof link - 1), static_cast<ssize_t>(victim.size()));
    EXPECT_EQ(std::string(link), victim);
    // Nothing else is left beside the movie.
    int entries = 0;
    // Counts names that do not start with a dot; victim, the link and out.swf make 3.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) entries += e->d_name[0] != '.';
        ::closedir(dir);
    }
    EXPECT_EQ(entries, 3);

    // A folder that is not there leaves a clear error, not a file somewhere else.
    EXPECT_THROW(tarnquill::WriteFileAtomically(folder + "/absent/out.swf", swf), tarnquill::CompileError);
}

}  // namespace
