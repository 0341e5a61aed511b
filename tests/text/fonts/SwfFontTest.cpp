// SwfFont: symbol folding, used characters, widths, markup, stand-by faces, font files and the
// "font" element, over fonts made in memory and a real system font.
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "FontsFixture.h"

#include "Requirement.h"
#include "TempDir.h"
#include "base/encodings/TextEncoding.h"
#include "fonts/FontMetrics.h"
#include "fonts/SystemFonts.h"
#include "genswf/fonts/FontTable.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace genswf;
using namespace fontstest;

namespace {

// Reorders the arguments for the tests: the kind comes first and defaults to 1, so most cases name
// only a face, while SwfFont::Create takes bold and italic before the kind.
std::shared_ptr<SwfFont> Make(const std::shared_ptr<CMovie>& movie, const std::wstring& face, int kind = 1,
                              bool bold = false, bool italic = false) {
    return SwfFont::Create(movie.get(), face, bold, italic, kind);
}

}  // namespace

TEST(SwfFont, SymbolFoldingOnlyInFacesWithASymbolMap) {
    FakeFonts fake;
    // Only "Sym" is built with a symbol map; "Private" has the same 0xF041 code but a plain map,
    // which is what separates the two in the cases below.
    fake.Add(L"Sym", SimpleFont("Sym", L"\xF041\xF0A7", false, false, true));
    fake.Add(L"Plain", SimpleFont("Plain", L"A"));
    fake.Add(L"Private", SimpleFont("Private", L"\xF041"));
    auto movie = CMovie::CreateEmpty();

    struct Case {
        const wchar_t* face;
        std::uint32_t code;
        bool has;
    } cases[] = {
        {L"Sym", 0xF041, true},    {L"Sym", 0x41, true},   {L"Sym", 0xA7, true},       {L"Sym", 0x42, false},
        {L"Plain", 0xF041, false}, {L"Plain", 0x41, true}, {L"Private", 0xF041, true}, {L"Private", 0x41, false},
    };
    // Each case creates its own font from the one movie, so the pair {face, code} alone decides
    // the answer.
    for (const Case& c : cases) {
        auto font = Make(movie, c.face);
        ASSERT_TRUE(font);
        // The cases show that folding works in both directions only for a symbol-mapped face:
        // "Sym" answers for 0x41 and for 0xF041, "Plain" has no 0xF041 although it has 'A', and
        // "Private" has 0xF041 but not 0x41.
        EXPECT_EQ(c.has, font->HasChar(c.code)) << std::hex << c.code;
    }

    auto sym = Make(movie, L"Sym");
    EXPECT_TRUE(sym->GetFace().HasSymbolCharmap());
    // Both codes fold to the same character, so it is recorded once and reported as plain 'A'.
    sym->AddChar(0xF041);
    sym->AddChar(0x41);
    EXPECT_EQ(L"A", sym->GetUsedChars());
    // ToHtml applies the same folding, so the markup and the used characters agree on 'A'.
    EXPECT_EQ(L"A", sym->ToHtml(L"\xF041"));

    auto priv = Make(movie, L"Private");
    // Without a symbol map nothing is folded: the private-use code is kept as it stands, in the
    // used characters and in the markup.
    priv->AddChar(0xF041);
    EXPECT_EQ(L"\xF041", priv->GetUsedChars());
    EXPECT_EQ(L"\xF041", priv->ToHtml(L"\xF041"));
}

TEST(SwfFont, UsedCharactersInFirstUseOrderOnce) {
    FakeFonts fake;
    fake.Add(L"Plain", SimpleFont("Plain", L"ab"));
    auto movie = CMovie::CreateEmpty();
    auto font = Make(movie, L"Plain");
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->HasUsedChars());
    EXPECT_EQ(L"", font->GetUsedChars());
    // "baba" adds each letter twice but records it once, in first-use order, which gives "ba".
    for (wchar_t c : std::wstring(L"baba")) font->AddChar(c);
    // Beyond 16 bits nothing is recorded (and nothing is written out of the bitmap).
    font->AddChar(0x1F600);
    // Both ends of the 16-bit range are kept, 0xFFFF and then 0, in call order after "ba".
    font->AddChar(0xFFFF);
    font->AddChar(0);
    EXPECT_EQ(std::wstring(L"ba") + wchar_t(0xFFFF) + wchar_t(0), font->GetUsedChars());
}

TEST(SwfFont, CodesBeyondSixteenBitsPoseAsNoOtherCharacter) {
    FakeFonts fake;
    TestFontSpec spec;
    spec.glyphs = {{0x41, 500, 0, 0, 400, 700}, {0x1D400, 900, 0, 0, 800, 700}};
    fake.Add(L"Math", BuildTestFont(spec));
    auto movie = CMovie::CreateEmpty();
    auto font = Make(movie, L"Math");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasChar(0x41));
    // 0x1D400 truncated would be 0xD400.
    EXPECT_FALSE(font->HasChar(0xD400));
    EXPECT_FALSE(font->HasChar(0x1D400));
    // A character the face lacks adds no width, even when it is the only one.
    EXPECT_EQ(0.0f, font->GetTextWidth(std::wstring(1, wchar_t(0xD400))));
}

// A font's Macintosh map gives codes of its own (0xAD is "not equal to" there): only the Unicode
// and symbol maps, which the compiler embeds from, say which characters the font has.
TEST(SwfFont, OnlyTheUnicodeAndSymbolMapsSayWhatAFontHas) {
    FakeFonts fake;
    TestFontSpec spec;
    spec.glyphs = {{0x41, 500, 0, 0, 400, 700}, {0x2260, 500, 0, 0, 400, 700}};
    spec.macRoman = {{0x41, 0x41}, {0xAD, 0x2260}};
    fake.Add(L"Mac", BuildTestFont(spec));
    auto movie = CMovie::CreateEmpty();
    auto font = Make(movie, L"Mac");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasChar(0x41));
    EXPECT_TRUE(font->HasChar(0x2260));
    // 0xAD could only come from the Macintosh map, so a false answer shows that map is not
    // consulted.
    EXPECT_FALSE(font->HasChar(0xAD));
}

TEST(SwfFont, TextWidthWidensOnlyTheLastCharacter) {
    FakeFonts fake;
    TestFontSpec spec;
    spec.unitsPerEm = 1000;
    // 'W' reaches past its advance; 'i' does not.
    spec.glyphs = {{L'W', 600, -50, 0, 750, 700}, {L'i', 250, 50, 0, 200, 700}, {L' ', 300}};
    fake.Add(L"Wide", BuildTestFont(spec));
    auto movie = CMovie::CreateEmpty();
    auto font = Make(movie, L"Wide");
    ASSERT_TRUE(font);

    struct Case {
        const wchar_t* text;
        float ems;
    } cases[] = {
        {L"", 0.0f},    {L"W", 0.8f},   {L"i", 0.25f},      {L"WW", 1.4f},
        {L"Wi", 0.85f}, {L"iW", 1.05f}, {L"W\x263A", 0.6f},  // an unknown last character adds nothing
        {L" ", 0.3f},
    };
    // Each case shows how the last character is widened: "WW" is 0.6 + 0.8 and "iW" is 0.25 + 0.8,
    // but "Wi" is 0.6 + 0.25, so 'W' counts at 0.8 only when it ends the text.
    for (const Case& c : cases)
        EXPECT_NEAR(c.ems, font->GetTextWidth(c.text), 1e-5f) << "'" << base::encodings::Utf8FromWide(c.text) << "'";
}

TEST(SwfFont, MarkupEscapesDropsControlsAndWrapsStyles) {
    FakeFonts fake;
    fake.Add(L"Plain", SimpleFont("Plain", L"a"));
    fake.Add(L"Both", SimpleFont("Both", L"a", true, true));
    fake.Add(L"Bold", SimpleFont("Bold", L"a", true, false));
    auto movie = CMovie::CreateEmpty();
    auto plain = Make(movie, L"Plain");
    ASSERT_TRUE(plain);

    struct Case {
        const wchar_t* text;
        const wchar_t* html;
    } cases[] = {
        {L"one\ntwo", L"onetwo"},
        {L"a<b & \"c\"", L"a&lt;b &amp; &quot;c&quot;"},
        {L"x>y 'q'", L"x&gt;y 'q'"},
        {L"\t\r\x0B\x1F end", L" end"},
        {L"", L""},
    };
    // Newlines, tabs and other control codes are dropped; <, >, & and double quotes are escaped;
    // the apostrophe is left as it is.
    for (const Case& c : cases) EXPECT_EQ(c.html, plain->ToHtml(c.text));

    // Bold and italic come from the face, not from the request.
    auto both = Make(movie, L"Both");
    EXPECT_TRUE(both->IsBold());
    EXPECT_TRUE(both->IsItalic());
    EXPECT_EQ(L"<B><I>x</I></B>", both->ToHtml(L"x"));
    // The request asks for italic without bold, yet the font reports bold and not italic, and the
    // markup wraps only in <B>.
    auto bold = Make(movie, L"Bold", 1, false, true);
    EXPECT_TRUE(bold->IsBold());
    EXPECT_FALSE(bold->IsItalic());
    EXPECT_EQ(L"<B>x</B>", bold->ToHtml(L"x"));
}

TEST(SwfFont, MetricsFamilyAndIds) {
    FakeFonts fake;
    TestFontSpec spec;
    spec.family = "Metric Face";
    spec.unitsPerEm = 2048;
    spec.ascender = 1854;
    spec.descender = -434;
    spec.glyphs = {{L'a', 1000}};
    fake.Add(L"Metric", BuildTestFont(spec));
    auto movie = CMovie::CreateEmpty();
    // Ids are numbered per movie in creation order, so the second font made from the same face
    // still gets its own id, fnt1.
    auto first = Make(movie, L"Metric");
    auto second = Make(movie, L"Metric");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(L"fnt0", first->GetId());
    EXPECT_EQ(L"fnt1", second->GetId());
    EXPECT_EQ(L"Metric Face", first->GetFamilyName());
    EXPECT_EQ(L"metric face", first->GetLowerCaseFamilyName());
    EXPECT_EQ(2048, first->GetUnitsPerEm());
    EXPECT_EQ(1854, first->GetAscender());
    EXPECT_EQ(-434, first->GetDescender());
    // The height is the ascender minus the descender: 1854 - (-434) = 2288 font units, and 2288 /
    // 2048 is the line height in ems.
    EXPECT_EQ(2288, first->GetHeight());
    EXPECT_FLOAT_EQ(1854.0f / 2048.0f, first->GetAscent());
    EXPECT_FLOAT_EQ(-434.0f / 2048.0f, first->GetDescent());
    EXPECT_FLOAT_EQ(2288.0f / 2048.0f, first->GetLineHeight());
    EXPECT_FALSE(first->IsFallback());
    EXPECT_EQ(0, first->GetFallbackKind());
    // The two fonts have different ids but the same face.
    EXPECT_TRUE(first->IsSameFace(*second));
}

TEST(SwfFont, StandByFaceOfTheKind) {
    auto movie = CMovie::CreateEmpty();
    struct Case {
        int kind;
        std::vector<std::uint8_t> requestedData;  // empty: the system has no data
        const wchar_t* standBy;
        bool valid;
    } cases[] = {
        {0, {}, L"Arial", true},
        {1, {}, L"Arial", true},
        {1, {1, 2, 3, 4, 5, 6, 7, 8}, L"Arial", true},  // data FreeType cannot read
        {2, {}, L"Wingdings", true},
        {3, SimpleFont("Plain", L"A"), L"Symbol", true},  // no symbol map: not a symbol font
        {7, {}, L"Asked", false},                         // other kinds keep their name
    };
    // A fresh FakeFonts per case keeps its request list to this case's lookups: first the asked
    // name, then the stand-by the kind chooses.
    for (const Case& c : cases) {
        FakeFonts fake;
        // An empty data vector leaves "Asked" unregistered, so the first lookup finds nothing.
        if (!c.requestedData.empty()) fake.Add(L"Asked", c.requestedData);
        fake.Add(L"Arial", SimpleFont("Liberation Sans", L"A"));
        fake.Add(L"Wingdings", SimpleFont("Wingdings", L"A"));
        fake.Add(L"Symbol", SimpleFont("Symbol", L"\xF041", false, false, true));
        auto font = Make(movie, L"Asked", c.kind);
        ASSERT_EQ(2u, fake.requests.size()) << c.kind;
        EXPECT_EQ(L"Asked", fake.requests[0]);
        EXPECT_EQ(c.standBy, fake.requests[1]);
        // Kind 7 still makes a second request, under the asked name, and ends with no font; kinds
        // 0 to 3 end with a font that reports itself a fallback of the asked kind.
        ASSERT_EQ(c.valid, font != nullptr) << c.kind;
        if (font) {
            EXPECT_TRUE(font->IsFallback());
            EXPECT_EQ(c.kind, font->GetFallbackKind());
        }
    }

    // Neither face usable: no font.
    FakeFonts none;
    EXPECT_FALSE(Make(movie, L"Asked", 2));
    // A symbol request met by a symbol face is no fallback.
    FakeFonts sym;
    sym.Add(L"Sym", SimpleFont("Sym", L"\xF0A7", false, false, true));
    // Kind 3 asked of a face that already has a symbol map needs no second lookup, so the request
    // list holds one name.
    auto font = Make(movie, L"Sym", 3);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->IsFallback());
    EXPECT_EQ(1u, sym.requests.size());
}

TEST(SwfFont, DamagedFontDataIsRefused) {
    auto movie = CMovie::CreateEmpty();
    std::vector<std::uint8_t> good = SimpleFont("Plain", L"abc");
    std::vector<std::vector<std::uint8_t>> bad = {
        std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
        std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
        std::vector<std::uint8_t>(200, 0xFF),
    };
    TestFontSpec zeroEm;
    zeroEm.unitsPerEm = 0;
    zeroEm.glyphs = {{L'a', 500}};
    bad.push_back(BuildTestFont(zeroEm));
    // The data is cut short at 40 bytes, cut in half, replaced by 0xFF filler, or given a zero
    // units-per-em; refusal is allowed, but a font that is made must keep units-per-em at least 1
    // and a bounded width.
    for (const auto& data : bad) {
        FakeFonts fake;
        fake.Add(L"Broken", data);
        auto font = Make(movie, L"Broken", 1);
        if (font) {
            // Whatever FreeType salvages, widths stay finite.
            EXPECT_GE(font->GetUnitsPerEm(), 1);
            EXPECT_LT(font->GetTextWidth(L"abc"), 1000.0f);
        }
    }
}

TEST(SwfFont, SavesTheWholeFontAndWritesItsElement) {
    FakeFonts fake;
    std::vector<std::uint8_t> data = SimpleFont("Plain", L"ab");
    fake.Add(L"Plain", data);
    auto movie = CMovie::CreateEmpty();
    auto font = Make(movie, L"Plain");
    ASSERT_TRUE(font);
    // Added as 'b' then 'a', so the element's chars attribute must read "ba".
    font->AddChar(L'b');
    font->AddChar(L'a');

    CScratchFolder scratch;
    const std::wstring folder = scratch.Path();
    // The whole font data is written under the font's id, fnt0.ttf, and compared byte for byte
    // with what was registered.
    font->SaveFontFile(folder);
    EXPECT_TRUE(font->IsFileSaved());
    EXPECT_EQ(IncludeTrailingBackslash(folder) + L"fnt0.ttf", font->GetFileName());
    std::vector<std::uint8_t> written;
    ASSERT_TRUE(ReadWholeFile(font->GetFileName(), written));
    EXPECT_EQ(data, written);

    auto objects = movie->GetObjectsElement();
    font->WriteXml(objects);
    const std::wstring xml = objects->xml();
    EXPECT_NE(std::wstring::npos,
              xml.find(L"<font id=\"fnt0\" src=\"" + font->GetFileName() + L"\" name=\"fnt0\" chars=\"ba\"/>"))
        << base::encodings::Utf8FromWide(xml);

    // A folder that does not exist: code 2, the path, the system's reason, the place; nothing
    // left behind.
    const std::wstring missing = IncludeTrailingBackslash(folder) + L"missing";
    try {
        font->SaveFontFile(missing);
        ADD_FAILURE() << "no exception";
    } catch (const CTempFileException& e) {
        // Code 2 plus the errno value and the path in the message let the caller report why the
        // save failed, not only that it did.
        EXPECT_EQ(2, e.GetCode());
        EXPECT_EQ(ENOENT, e.GetError());
        const std::wstring prefix =
            L"Cannot save font file " + missing +
            L"/fnt0.ttf: No such file or directory in file genswf/src/fonts/SwfFont.cpp at line ";
        EXPECT_EQ(prefix, e.GetMessage().substr(0, prefix.size())) << base::encodings::Utf8FromWide(e.GetMessage());
    } catch (const CBaseException& e) {
        ADD_FAILURE() << "the save failed without its reason: " << e.what();
    }
    // A failed save clears the saved state even though the earlier save to the scratch folder
    // succeeded.
    EXPECT_FALSE(font->IsFileSaved());

    // A full disk: no half-written font is left, and an earlier file at the name keeps its bytes.
    const std::vector<std::uint8_t> earlier = {1, 2, 3};
    // Runs once over an empty folder and once over a folder holding a three-byte file already
    // called fnt0.ttf.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "an earlier file" : "a new name");
        CScratchFolder full;
        if (before) full.Write("fnt0.ttf", earlier);
        {
            // Files are capped at 16 bytes for this block only, so the write fails with EFBIG; the
            // cap ends before the file checks below.
            CFileSizeLimit limit(16);
            try {
                font->SaveFontFile(full.Path());
                ADD_FAILURE() << "no exception";
            } catch (const CTempFileException& e) {
                EXPECT_EQ(EFBIG, e.GetError());
                EXPECT_EQ(full.Path() + L"/fnt0.ttf", e.GetPath());
            } catch (const CBaseException& e) {
                ADD_FAILURE() << "the save failed without its reason: " << e.what();
            }
        }
        EXPECT_FALSE(font->IsFileSaved());
        // An earlier file keeps its three bytes; a new name leaves no file behind.
        if (before)
            EXPECT_EQ(bctest::FileBytes(full / "fnt0.ttf"), earlier);
        else
            EXPECT_FALSE(std::filesystem::exists(full / "fnt0.ttf"));
    }
}

// The real system through the platform font lookup: "Arial" comes back as its metric equivalent.
TEST(SwfFont, SystemFontThroughThePlatformLookup) {
    auto movie = CMovie::CreateEmpty();
    auto regular = Make(movie, L"Arial");
    // Without a system face the test reports the missing package and stops, instead of failing on
    // the checks below.
    if (!regular) return bctest::ReportMissing("no system font for Arial (fonts-liberation missing)");
    EXPECT_FALSE(regular->IsFallback());
    EXPECT_FALSE(regular->GetFamilyName().empty());
    EXPECT_TRUE(regular->HasChar(L'A'));
    EXPECT_TRUE(regular->HasChar(0x20AC));
    // A face with no symbol map does not answer for a private-use symbol code.
    EXPECT_FALSE(regular->HasChar(0xF041));
    EXPECT_FALSE(regular->IsBold());
    // Arial's metrics: 'A' is 1366/2048 em wide.
    if (regular->GetLowerCaseFamilyName() == L"liberation sans") {
        // Halving the width of "AA" gives the advance of one 'A'.
        EXPECT_NEAR(1366.0f / 2048.0f, regular->GetTextWidth(L"AA") / 2.0f, 0.01f);
    }

    auto bold = Make(movie, L"arial", 1, true);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->IsBold());
    EXPECT_FALSE(regular->IsSameFace(*bold));
    // A lookup under "ARIAL" gives the same face as "Arial", so case in the asked name makes no
    // difference.
    EXPECT_TRUE(regular->IsSameFace(*Make(movie, L"ARIAL")));
    EXPECT_GT(bold->GetTextWidth(L"Hello"), regular->GetTextWidth(L"Hello"));
    EXPECT_GT(regular->GetAscent(), 0.5f);
    EXPECT_LT(regular->GetDescent(), 0.0f);
}

// A face installed only with CFF outlines is the movie's font for the names it stands in for: the
// very bytes the layout measured, whole, for the compiler to embed, and as wide as the layout says.
TEST(SwfFont, AFaceWithCubicOutlinesIsEmbeddedWhole) {
    // The test goes on only when the lookup for "P052" returns that family itself, not some other
    // face in its place.
    if (fonts::FindSystemFont(L"P052", false, false)->familyName != L"P052")
        return bctest::ReportMissing("P052 (fonts-urw-base35) is missing");
    auto movie = CMovie::CreateEmpty();
    auto font = Make(movie, L"Palatino Linotype");
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->IsFallback());
    EXPECT_EQ(font->GetFamilyName(), L"P052");
    const auto file = fonts::FindSystemFont(L"Palatino Linotype", false, false);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->cubic);
    // The movie embeds exactly the bytes the system lookup returned for the asked name.
    EXPECT_EQ(font->GetFontData(), file->bytes);
    const std::vector<std::uint8_t> otto = {'O', 'T', 'T', 'O'};
    // The first four bytes are the OTTO tag that OpenType files with CFF outlines begin with.
    EXPECT_EQ(std::vector<std::uint8_t>(font->GetFontData().begin(), font->GetFontData().begin() + 4), otto);
    const auto metrics = fonts::GetFontMetrics(L"Palatino Linotype", false, false);
    const std::wstring text = L"Palatino";
    float width = 0;
    // The width the layout's metrics give is the sum of the advances in ems, which the movie font
    // must match within 1e-4.
    for (wchar_t c : text) width += metrics->AdvanceEm(char32_t(c));
    EXPECT_NEAR(font->GetTextWidth(text), width, 1e-4f);
}
