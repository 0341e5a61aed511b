// Face lookup, collections rebuilt as standalone fonts, and metrics read from the font files.
#include "Requirement.h"
#include "fonts/FontMetrics.h"
#include "fonts/FreeType.h"
#include "fonts/SystemFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace fonts;

namespace {

// Reads four bytes as one big-endian 32-bit value. The caller must make sure p has at least four
// readable bytes.
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
// Writes x big-endian into v[at] to v[at + 3]. operator[] does no bounds check, so the vector must
// already hold at + 4 bytes.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    v[at] = std::uint8_t(x >> 24);
    v[at + 1] = std::uint8_t(x >> 16);
    v[at + 2] = std::uint8_t(x >> 8);
    v[at + 3] = std::uint8_t(x);
}

// A collection holding the given standalone fonts, each keeping its own tables.
std::vector<std::uint8_t> MakeCollection(const std::vector<const std::vector<std::uint8_t>*>& fonts) {
    // Header layout: the tag, a version, the face count, then one 32-bit face offset per font. The
    // offsets stay zero until each font is appended. For two fonts that is 12 + 8 = 20 bytes.
    std::vector<std::uint8_t> out(12 + 4 * fonts.size(), 0);
    Put32(out, 0, 0x74746366);  // 'ttcf'
    Put32(out, 4, 0x00010000);
    Put32(out, 8, std::uint32_t(fonts.size()));
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const std::vector<std::uint8_t>& font = *fonts[f];
        const std::size_t base = out.size();
        // A face's offset is the output's size just before its bytes are appended. With two fonts
        // the first starts at 20, and the second starts after the first, padded to a multiple of
        // four.
        Put32(out, 12 + 4 * f, std::uint32_t(base));
        // The font's offsets are relative to its own start; in the collection they are absolute.
        out.insert(out.end(), font.begin(), font.end());
        // numTables sits big-endian in bytes 4 and 5 of the font's offset table. Table records
        // follow at byte 12, 16 bytes each, with the table's offset at byte 8 of its record. For
        // example, table 2's offset lies at base + 12 + 32 + 8.
        const std::uint16_t tables = std::uint16_t((font[4] << 8) | font[5]);
        for (std::uint16_t t = 0; t < tables; ++t) {
            std::size_t rec = base + 12 + 16 * std::size_t(t);
            // Reads the offset back from out, where it was just copied, and adds base. A table at
            // font offset 300 in a face placed at 20 becomes 320.
            Put32(out, rec + 8, Be32(&out[rec + 8]) + std::uint32_t(base));
        }
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

// Liberation Sans answers a request for Arial, so a failed lookup is the tests' sign that the
// system has no fonts. Tests that need fonts then report that and return.
bool Fonts() { return FindSystemFont(L"Arial", false, false) != nullptr; }

}  // namespace

TEST(SystemFonts, SubstitutesTheNamesUsersExpect) {
    const struct {
        const wchar_t* asked;
        const wchar_t* expected;
    } cases[] = {
        {L"Arial", L"Liberation Sans"},
        {L"times new roman", L"Liberation Serif"},
        {L" Courier New ", L"Liberation Mono"},
        {L"DejaVu Sans", L"DejaVu Sans"},
        {L"Arial Black", L"Arial Black"},
        {L"StarSymbol", L"OpenSymbol"},
        {L"", L""},
    };
    // Leading and trailing blanks and letter case must not change the result. A face with no
    // substitute keeps its own name, and an empty name maps to an empty name.
    for (const auto& c : cases) EXPECT_EQ(SubstituteFaceName(c.asked), c.expected) << std::wstring(c.asked).c_str();
}

TEST(SystemFonts, FindsFacesByNameWeightAndSlant) {
    if (!Fonts()) return bctest::ReportMissing("no system fonts (fonts-liberation missing)");
    const struct {
        const wchar_t* name;
        bool bold, italic;
        const wchar_t* family;
    } cases[] = {
        {L"Arial", false, false, L"Liberation Sans"},
        {L"Arial", true, false, L"Liberation Sans"},
        {L"Arial", false, true, L"Liberation Sans"},
        {L"Arial", true, true, L"Liberation Sans"},
        {L"Times New Roman", false, false, L"Liberation Serif"},
        {L"Courier New", true, false, L"Liberation Mono"},
    };
    for (const auto& c : cases) {
        auto face = FindSystemFont(c.name, c.bold, c.italic);
        ASSERT_TRUE(face) << std::wstring(c.name).c_str();
        EXPECT_EQ(face->familyName, c.family);
        EXPECT_EQ(face->bold, c.bold);
        EXPECT_EQ(face->italic, c.italic);
        // Starts at kNone so that a passing check must write the outline kind. kQuadratic is the
        // kind TrueType glyf outlines have.
        SfntOutlines outlines = SfntOutlines::kNone;
        EXPECT_TRUE(CheckSfnt(face->bytes.data(), face->bytes.size(), &outlines));
        EXPECT_EQ(outlines, SfntOutlines::kQuadratic);
        // FreeType reads the same style from the bytes the movie will embed.
        auto metrics = CFontMetrics::FromData(face->bytes.data(), face->bytes.size());
        ASSERT_TRUE(metrics);
        EXPECT_EQ(metrics->IsBold(), c.bold);
        EXPECT_EQ(metrics->IsItalic(), c.italic);
    }
    // Cached: the same object again, under any spelling of the name.
    EXPECT_EQ(FindSystemFont(L"Arial", false, false), FindSystemFont(L"ARIAL ", false, false));
    // A name the system lacks still gets fontconfig's nearest face.
    auto unknown = FindSystemFont(L"No Such Face 1234", false, false);
    // Only the presence of a face is checked, not which family fontconfig picked.
    ASSERT_TRUE(unknown);
    std::vector<std::uint8_t> data;
    // The bytes handed out by name must equal the cached face's bytes for the same style.
    EXPECT_TRUE(GetFontData(L"Arial", false, false, data));
    EXPECT_EQ(data, FindSystemFont(L"Arial", false, false)->bytes);
}

TEST(SystemFonts, MetricsComeFromTheFontFile) {
    if (!Fonts()) return bctest::ReportMissing("no system fonts (fonts-liberation missing)");
    // Liberation Sans 2.x: the metric twin of Arial, values from its head, hhea and hmtx tables.
    auto m = GetFontMetrics(L"Arial", false, false);
    // The expected numbers below are exact font units, so they hold only when the metrics come
    // from the file.
    ASSERT_FALSE(m->IsSynthetic());
    EXPECT_EQ(m->UnitsPerEm(), 2048);
    EXPECT_EQ(m->Ascender(), 1854);
    EXPECT_EQ(m->Descender(), -434);
    EXPECT_EQ(m->LineGap(), 67);
    EXPECT_EQ(m->Advance(U'A'), 1366);
    EXPECT_EQ(m->Advance(U' '), 569);
    EXPECT_EQ(m->Advance(U'i'), 455);
    EXPECT_TRUE(m->HasChar(U'A'));
    // U+F041 is a private-use code point that the font is expected not to map.
    EXPECT_FALSE(m->HasChar(0xF041));
    // A missing character advances like the missing-glyph box, not zero.
    EXPECT_GT(m->Advance(0x10FFFD), 0);
    // A differently cased name must return the same cached metrics object.
    EXPECT_EQ(GetFontMetrics(L"arial", false, false), m);
}

// Every user of FreeType in a shared object makes its faces from one library, from any thread.
TEST(SystemFonts, FacesComeFromOneFreeTypeLibraryOnEveryThread) {
    const FT_Library library = FreeTypeLibrary();
    ASSERT_NE(library, nullptr);
    // Random bytes must fail with a nonzero error and leave the face pointer null. Releasing a
    // null face must do nothing.
    const std::uint8_t junk[64] = {1, 2, 3};
    FT_Face face = nullptr;
    EXPECT_NE(NewFreeTypeMemoryFace(junk, sizeof junk, 0, &face), 0);
    EXPECT_EQ(face, nullptr);
    DoneFreeTypeFace(nullptr);
    if (!Fonts()) return bctest::ReportMissing("no system fonts (fonts-liberation missing)");
    const auto font = FindSystemFont(L"Arial", false, false);
    std::vector<std::thread> threads;
    // Four threads each own one counter, so no counter is written by two threads. Each counter
    // must reach 25.
    std::vector<int> shared(4, 0);
    for (int& count : shared)
        threads.emplace_back([&font, &count, library] {
            for (int i = 0; i < 25; ++i) {
                FT_Face f = nullptr;
                // A face that fails to open is skipped, and the count of 25 then catches the
                // failure.
                if (NewFreeTypeMemoryFace(font->bytes.data(), FT_Long(font->bytes.size()), 0, &f) != 0) continue;
                // The face's glyph slot records the library that created it. It must be the
                // library fetched on the main thread, and this thread's FreeTypeLibrary() must
                // return that same library.
                if (f->glyph->library == library && FreeTypeLibrary() == library) ++count;
                DoneFreeTypeFace(f);
            }
        });
    for (std::thread& t : threads) t.join();
    for (int count : shared) EXPECT_EQ(count, 25);
}

TEST(SystemFonts, CollectionFacesBecomeStandaloneFonts) {
    if (!Fonts()) return bctest::ReportMissing("no system fonts (fonts-liberation missing)");
    auto sans = FindSystemFont(L"Liberation Sans", false, false);
    auto serif = FindSystemFont(L"Liberation Serif", true, false);
    ASSERT_TRUE(sans && serif);
    // Two faces of different family and weight, so extracting the wrong index shows up in the name
    // and bold checks below.
    std::vector<std::uint8_t> ttc = MakeCollection({&sans->bytes, &serif->bytes});
    ASSERT_TRUE(IsFontCollection(ttc.data(), ttc.size()));
    ASSERT_EQ(CollectionFaceCount(ttc.data(), ttc.size()), 2u);

    for (std::uint32_t index : {0u, 1u}) {
        std::vector<std::uint8_t> face;
        std::string error;
        ASSERT_TRUE(ExtractCollectionFace(ttc.data(), ttc.size(), index, face, &error)) << error;
        // An extracted face must be a plain font, no longer carrying the collection tag.
        EXPECT_FALSE(IsFontCollection(face.data(), face.size()));
        SfntOutlines outlines = SfntOutlines::kNone;
        ASSERT_TRUE(CheckSfnt(face.data(), face.size(), &outlines));
        EXPECT_EQ(outlines, SfntOutlines::kQuadratic);
        // The whole file sums to the magic value once head.checkSumAdjustment is right.
        std::uint32_t sum = 0;
        // Any tail shorter than four bytes is left out of the sum.
        for (std::size_t i = 0; i + 4 <= face.size(); i += 4) sum += Be32(&face[i]);
        EXPECT_EQ(sum, 0xB1B0AFBAu);
        auto metrics = CFontMetrics::FromData(face.data(), face.size());
        ASSERT_TRUE(metrics);
        auto original = CFontMetrics::FromData(index == 0 ? sans->bytes.data() : serif->bytes.data(),
                                               index == 0 ? sans->bytes.size() : serif->bytes.size());
        EXPECT_EQ(metrics->FamilyName(), index == 0 ? L"Liberation Sans" : L"Liberation Serif");
        // Only index 1, the Liberation Serif face fetched bold, should read as bold.
        EXPECT_EQ(metrics->IsBold(), index == 1);
        // Advances, including the euro sign's, must match the standalone original, so the
        // character map and widths survived the move.
        for (char32_t c : {U'A', U'g', U'W', U' ', U'\u20AC'}) EXPECT_EQ(metrics->Advance(c), original->Advance(c));
    }
}

TEST(SystemFonts, MalformedContainersAreRefused) {
    std::vector<std::uint8_t> out;
    std::string error;
    // sizeof counts the terminating NUL as well, giving 26 bytes.
    const std::uint8_t notFont[] = "this is not a font at all";
    EXPECT_FALSE(CheckSfnt(notFont, sizeof notFont, nullptr, &error));
    // Null data with zero size must be refused, not read.
    EXPECT_FALSE(CheckSfnt(nullptr, 0));
    EXPECT_FALSE(ExtractCollectionFace(notFont, sizeof notFont, 0, out, &error));
    // A failed extraction must leave the output empty.
    EXPECT_TRUE(out.empty());

    // Header claims many faces but holds no offsets for them.
    std::vector<std::uint8_t> ttc(12, 0);
    Put32(ttc, 0, 0x74746366);
    // A face count of 0x7FFFFFFF would need about 8 GB of offsets, yet the data is only 12 bytes,
    // so the usable count is 0.
    Put32(ttc, 8, 0x7FFFFFFF);
    EXPECT_EQ(CollectionFaceCount(ttc.data(), ttc.size()), 0u);
    EXPECT_FALSE(ExtractCollectionFace(ttc.data(), ttc.size(), 0, out, &error));

    // One face whose directory points past the end, then one whose table does.
    ttc.assign(16 + 12 + 16, 0);
    Put32(ttc, 0, 0x74746366);
    Put32(ttc, 8, 1);
    // An offset of 1000 lies past the 44-byte buffer.
    Put32(ttc, 12, 1000);
    EXPECT_FALSE(ExtractCollectionFace(ttc.data(), ttc.size(), 0, out, &error));
    // Index 5 is past the single face the header declares.
    EXPECT_FALSE(ExtractCollectionFace(ttc.data(), ttc.size(), 5, out, &error));
    // The face directory now starts at 16. The table count sits at bytes 20 and 21, and the record
    // at 28 holds the tag, then the checksum at 32, the offset at 36 and the length at 40.
    Put32(ttc, 12, 16);
    Put32(ttc, 16, 0x00010000);
    ttc[20] = 0;
    ttc[21] = 1;                 // one table
    Put32(ttc, 28, 0x68656164);  // 'head'
    Put32(ttc, 36, 40);          // offset inside
    Put32(ttc, 40, 0xFFFFFFF0);  // length far outside
    EXPECT_FALSE(ExtractCollectionFace(ttc.data(), ttc.size(), 0, out, &error));
    EXPECT_FALSE(error.empty());
    // Table count larger than the data can hold.
    ttc[21] = 0xFF;
    EXPECT_FALSE(ExtractCollectionFace(ttc.data(), ttc.size(), 0, out, &error));

    // Metrics parsing must refuse text and null input just as the container checks do.
    EXPECT_FALSE(CFontMetrics::FromData(notFont, sizeof notFont));
    EXPECT_FALSE(CFontMetrics::FromData(nullptr, 0));
}
