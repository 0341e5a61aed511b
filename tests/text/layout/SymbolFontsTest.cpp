// Symbol faces: their codes read as the pictures they name, and the stand-in font the system
// hands out for a symbol face it lacks carries those pictures behind a symbol map.
#include "LayoutFixture.h"

#include "Requirement.h"
#include "fonts/SystemFonts.h"
#include "fonts/symbols/SymbolFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fstream>
#include <map>

using namespace fonts;
using namespace fonts::layout;

namespace {

// An outline glyph's box in font units; empty when the face has no such code.
struct GlyphBox {
    bool found = false;
    long advance = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0, unitsPerEm = 0;
};

GlyphBox BoxOf(const FontFileData& font, FT_Encoding encoding, FT_ULong code) {
    GlyphBox box;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return box;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, font.bytes.data(), FT_Long(font.bytes.size()), 0, &face) == 0) {
        if (FT_Select_Charmap(face, encoding) == 0) {
            FT_UInt index = FT_Get_Char_Index(face, code);
            if (index && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_BBox b;
                FT_Outline_Get_CBox(&face->glyph->outline, &b);
                box = {true, face->glyph->advance.x, b.xMin, b.yMin, b.xMax, b.yMax, face->units_per_EM};
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return box;
}

// The font the stand-ins take their pictures from on this system.
std::shared_ptr<const FontFileData> Donor() {
    for (const wchar_t* name : {L"Symbola", L"DejaVu Sans"}) {
        auto font = FindSystemFont(name, false, false);
        if (font && font->familyName == name) return font;
    }
    return nullptr;
}

}  // namespace

TEST(SymbolFonts, CodesOfEachFaceNameTheirPictures) {
    struct Case {
        const wchar_t* face;
        char32_t code, unicode;
    };
    const Case cases[] = {
        {L"Wingdings", 0x6C, 0x25CF},       // round bullet
        {L"Wingdings", 0xF06C, 0x25CF},     // the same code as a symbol-font text stores it
        {L"wingdings ", 0x6E, 0x25A0},      // square bullet; case and blanks do not matter
        {L"Wingdings", 0xA7, 0x25AA},       // small square bullet
        {L"Wingdings", 0xD8, 0x2B9A},       // arrowhead bullet
        {L"Wingdings", 0xFC, 0x2714},       // check mark
        {L"Wingdings", 0x7F, 0},            // a code the face leaves empty
        {L"Wingdings", 0x1F, 0},            // below the table
        {L"Wingdings", 0xF100, 0},          // beyond the symbol range
        {L"Wingdings 2", 0x96, 0x1F784},    //
        {L"Wingdings 3", 0x75, 0x25B6},     //
        {L"Symbol", 0xB7, 0x2022},          // the bullet of the Symbol face
        {L"Symbol", 0x61, 0x03B1},          // Greek letters where Latin ones stand
        {L"Symbol", 0xE6, 0x239B},          // a bracket piece, not a private-use code
        {L"Monotype Sorts", 0x6C, 0x25CF},  //
        {L"ZapfDingbats", 0x76, 0x2756},    //
        {L"Webdings", 0x67, 0x2B1B},        // square bullet
        {L"Webdings", 0x6E, 0x2B24},        // round bullet
        {L"Webdings", 0xF03D, 0x23FA},      // the record button, by its symbol-font code
        {L"Webdings", 0x7F, 0},             //
        {L"Arial", 0x6C, 0},                // not a symbol face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.face, c.face + wcslen(c.face)) << " 0x" << std::hex
                                        << unsigned(c.code));
        EXPECT_EQ(symbols::SymbolToUnicode(c.face, c.code), c.unicode);
    }
    EXPECT_TRUE(symbols::IsSymbolFace(L"Wingdings"));
    EXPECT_FALSE(symbols::IsSymbolFace(L"Times New Roman"));
}

// Every code of every symbol face against the published tables (tests/data/text), so that one
// wrong entry anywhere shows; the few places where the faces' pictures are given other
// characters are listed here, each with its reason.
TEST(SymbolFonts, EveryCodeShowsThePictureOfThePublishedTable) {
    std::map<std::pair<std::string, unsigned>, char32_t> published;
    std::ifstream file(BC_TEXT_DATA_DIR "/symbol-faces.txt");
    ASSERT_TRUE(file) << "cannot read " BC_TEXT_DATA_DIR "/symbol-faces.txt";
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto bar1 = line.find('|'), bar2 = line.rfind('|');
        ASSERT_NE(bar1, bar2) << line;
        published[{line.substr(0, bar1), unsigned(std::stoul(line.substr(bar1 + 1), nullptr, 16))}] =
            char32_t(std::stoul(line.substr(bar2 + 1), nullptr, 16));
    }
    ASSERT_GT(published.size(), 1200u);

    // Wingdings' list bullets keep the plain shapes text faces carry, drawn at a bullet's size.
    const std::map<std::pair<std::string, unsigned>, char32_t> departures = {
        {{"Wingdings", 0x6C}, 0x25CF},
        {{"Wingdings", 0x6E}, 0x25A0},
        {{"Wingdings", 0x6F}, 0x25A1},
        {{"Wingdings", 0x73}, 0x2B27},
        {{"Wingdings", 0x77}, 0x2B25},
        {{"Wingdings", 0x9E}, 0x00B7},
        {{"Wingdings", 0xFC}, 0x2714},
        // Symbol's 'm' is the Greek letter, not the micro sign of the vendor's table.
        {{"Symbol", 0x6D}, 0x03BC},
    };
    // The vendor's tables put some pictures in the private-use area; they have standard
    // characters now, which any font may carry.
    const std::map<char32_t, char32_t> privateUse = {
        {0xF8E5, 0x203E},
        {0xF8E6, 0x23D0},
        {0xF8E7, 0x23AF},
        {0xF6DA, 0x00AE},
        {0xF6D9, 0x00A9},
        {0xF6DB, 0x2122},
        {0xF8E8, 0x00AE},
        {0xF8E9, 0x00A9},
        {0xF8EA, 0x2122},
        {0xF8EB, 0x239B},
        {0xF8EC, 0x239C},
        {0xF8ED, 0x239D},
        {0xF8EE, 0x23A1},
        {0xF8EF, 0x23A2},
        {0xF8F0, 0x23A3},
        {0xF8F1, 0x23A7},
        {0xF8F2, 0x23A8},
        {0xF8F3, 0x23A9},
        {0xF8F4, 0x23AA},
        {0xF8F5, 0x23AE},
        {0xF8F6, 0x239E},
        {0xF8F7, 0x239F},
        {0xF8F8, 0x23A0},
        {0xF8F9, 0x23A4},
        {0xF8FA, 0x23A5},
        {0xF8FB, 0x23A6},
        {0xF8FC, 0x23AB},
        {0xF8FD, 0x23AC},
        {0xF8FE, 0x23AD},
        // Zapf Dingbats' ornamental brackets
        {0xF8D7, 0x2768},
        {0xF8D8, 0x2769},
        {0xF8D9, 0x276A},
        {0xF8DA, 0x276B},
        {0xF8DB, 0x276C},
        {0xF8DC, 0x276D},
        {0xF8DD, 0x276E},
        {0xF8DE, 0x276F},
        {0xF8DF, 0x2770},
        {0xF8E0, 0x2771},
        {0xF8E1, 0x2772},
        {0xF8E2, 0x2773},
        {0xF8E3, 0x2774},
        {0xF8E4, 0x2775},
    };
    for (const std::string face : {"Wingdings", "Wingdings 2", "Wingdings 3", "Webdings", "Symbol", "Zapf Dingbats"}) {
        const std::wstring wideFace(face.begin(), face.end());
        for (unsigned code = 0x21; code <= 0xFF; ++code) {
            char32_t want = 0;
            if (auto d = departures.find({face, code}); d != departures.end()) {
                want = d->second;
            } else if (auto p = published.find({face, code}); p != published.end()) {
                want = p->second;
                if (auto u = privateUse.find(want); u != privateUse.end()) want = u->second;
            }
            EXPECT_EQ(unsigned(symbols::SymbolToUnicode(wideFace, code)), unsigned(want))
                << face << " code 0x" << std::hex << std::uppercase << code << " shows U+" << unsigned(want)
                << " in the published table";
        }
    }
}

TEST(SymbolFonts, AMissingSymbolFaceComesAsAStandInWithItsPictures) {
    REQUIRE_FONTS();
    auto donor = Donor();
    if (!donor) return bctest::ReportMissing("neither Symbola nor DejaVu Sans is installed");
    auto font = FindSystemFont(L"Wingdings", false, false);
    ASSERT_TRUE(font);
    if (font->familyName != L"Wingdings") GTEST_SKIP() << "the system has a Wingdings face of its own";
    SfntOutlines outlines = SfntOutlines::kNone;
    ASSERT_TRUE(CheckSfnt(font->bytes.data(), font->bytes.size(), &outlines));
    EXPECT_EQ(outlines, SfntOutlines::kQuadratic);
    // Bold and italic requests share the one stand-in.
    EXPECT_EQ(FindSystemFont(L"wingdings", true, true)->bytes, font->bytes);

    // Each code shows the donor's glyph of its picture, at the code a symbol face uses. The
    // round, square and diamond bullets come smaller and raised: a sixth narrower about their
    // middle, centred half an em above the baseline; other pictures come as they are.
    const struct {
        unsigned code;
        char32_t picture;
        bool bulletShape;
    } codes[] = {{0x6C, 0x25CF, true}, {0x6E, 0x25A0, true},  {0xA7, 0x25AA, true},
                 {0x77, 0x2B25, true}, {0xD8, 0x2B9A, false}, {0xFC, 0x2714, false}};
    for (const auto& c : codes) {
        SCOPED_TRACE(testing::Message() << "Wingdings 0x" << std::hex << c.code);
        const GlyphBox want = BoxOf(*donor, FT_ENCODING_UNICODE, c.picture);
        const GlyphBox got = BoxOf(*font, FT_ENCODING_MS_SYMBOL, 0xF000 | c.code);
        ASSERT_TRUE(want.found) << "the donor font has no U+" << std::hex << unsigned(c.picture);
        ASSERT_TRUE(got.found) << "the stand-in has no glyph at its symbol code";
        EXPECT_EQ(got.advance, want.advance);
        if (!c.bulletShape) {
            EXPECT_EQ(got.xMin, want.xMin);
            EXPECT_EQ(got.yMax, want.yMax);
            EXPECT_EQ(got.xMax, want.xMax);
            continue;
        }
        EXPECT_NEAR(got.xMax - got.xMin, 0.83 * (want.xMax - want.xMin), 3);
        EXPECT_NEAR(got.yMax - got.yMin, 0.83 * (want.yMax - want.yMin), 3);
        EXPECT_NEAR(got.xMin + got.xMax, want.xMin + want.xMax, 3);
        EXPECT_NEAR((got.yMin + got.yMax) / 2.0, 0.5 * got.unitsPerEm, 3);
    }
    // The stand-in has no Unicode map, as the face it stands for: a letter 'l' is not in it.
    EXPECT_FALSE(BoxOf(*font, FT_ENCODING_UNICODE, L'l').found);

    // The layout measures the same font, by either form of the code.
    auto metrics = GetFontMetrics(L"Wingdings", false, false);
    EXPECT_TRUE(metrics->HasSymbolCharmap());
    EXPECT_TRUE(metrics->HasChar(0x6C));
    EXPECT_TRUE(metrics->HasChar(0xF06C));
    EXPECT_EQ(metrics->Advance(0x6C), BoxOf(*donor, FT_ENCODING_UNICODE, 0x25CF).advance);
}

TEST(SymbolFonts, ABulletInASymbolFaceDoesNotMakeItsLineTaller) {
    REQUIRE_FONTS();
    TextLayoutInput in;
    in.frame.width = 400;
    in.frame.height = 200;
    ParagraphFormat format;
    format.bullet.visible = true;
    format.bullet.text = L"\x6C";
    format.bullet.fontName = L"Wingdings";
    RunStyle style;
    style.fontName = L"Times New Roman";
    style.size = 24;
    in.AddRun(L"first\rsecond", style, format);
    CTextLayout layout;
    layout.SetInput(in);
    ASSERT_EQ(layout.Lines().size(), 2u);
    for (const LineInfo& line : layout.Lines()) EXPECT_NEAR(line.extent, layouttest::Spacing(24), 1e-3);
    const BulletPlacement bullet = layout.BulletOf(0);
    ASSERT_TRUE(bullet.shown);
    EXPECT_TRUE(bullet.metrics->HasSymbolCharmap() || bullet.metrics->FamilyName() == L"Wingdings");
    EXPECT_GT(bullet.bounds.width, 0.0f);
}

TEST(SymbolFonts, ADamagedDonorGivesNoStandIn) {
    auto donor = Donor();
    if (!donor) return bctest::ReportMissing("neither Symbola nor DejaVu Sans is installed");
    const std::size_t size = donor->bytes.size();
    for (std::size_t keep : {std::size_t(0), std::size_t(12), std::size_t(200), size / 2}) {
        SCOPED_TRACE(keep);
        FontFileData cut;
        cut.bytes.assign(donor->bytes.begin(), donor->bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(symbols::MakeSymbolStandIn(L"Wingdings", cut)) << "a donor cut to " << keep << " bytes";
    }
    EXPECT_FALSE(symbols::MakeSymbolStandIn(L"Arial", *donor));
}
