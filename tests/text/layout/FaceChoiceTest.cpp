// Characters a run's face lacks: measured and placed in a face that has them (the one answer
// pictures and movie fonts take too), or kept in place when no installed face has them.
#include "LayoutFixture.h"

#include "fonts/FaceChoice.h"
#include "fonts/SystemFonts.h"

#include <cwchar>

using namespace fonts;
using namespace fonts::layout;
using namespace layouttest;

namespace {

constexpr char32_t kKanji = 0x8868;      // 表
constexpr char32_t kCheck = 0x2713;      // ✓: in DejaVu Sans, not in the Arial stand-in
constexpr char32_t kNowhere = 0x10FFFD;  // a private-use character no face has

// The faces these tests choose among, as the set-up installs them (fonts-dejavu-core for the check
// mark, fonts-droid-fallback for the kanji): each one's absence is reported, in CI as a failure.
bool HaveCheckMarkFaces() {
    if (!Metrics(L"DejaVu Sans")->HasChar(kCheck) || Metrics(L"DejaVu Sans")->FamilyName() != L"DejaVu Sans") {
        bctest::ReportMissing("DejaVu Sans with the check mark U+2713 (fonts-dejavu-core) is missing");
        return false;
    }
    return true;
}

// True when fontconfig has the family itself; otherwise reports it missing, naming the package.
bool HaveFamily(const wchar_t* family, const std::string& package) {
    const auto face = FindSystemFont(family, false, false);
    if (face && face->familyName == family) return true;
    bctest::ReportMissing(std::string(family, family + std::wcslen(family)) + " (" + package + ") is missing");
    return false;
}

bool HaveKanjiFace() {
    if (!FaceForChar(L"Arial", L"", false, false, kKanji).found) {
        bctest::ReportMissing("no installed face has CJK characters (fonts-droid-fallback)");
        return false;
    }
    return true;
}

}  // namespace

TEST(FaceChoice, TheRunsFaceThenTheFarEastFaceThenOneThatHasTheCharacter) {
    REQUIRE_FONTS();
    const CharFace own = FaceForChar(L"Arial", L"", false, false, L'a');
    EXPECT_TRUE(own.found);
    EXPECT_EQ(own.faceName, L"Arial");

    if (!HaveCheckMarkFaces()) return;
    // The stand-in of Arial has no check mark: the far-east face gives it.
    ASSERT_FALSE(Metrics(L"Arial")->HasChar(kCheck)) << "the face for Arial has the check mark of its own";
    const CharFace farEast = FaceForChar(L"Arial", L"DejaVu Sans", false, false, kCheck);
    EXPECT_TRUE(farEast.found);
    EXPECT_EQ(farEast.faceName, L"DejaVu Sans");

    // Without a far-east face, fontconfig's choice among the faces that have it.
    const CharFace covering = FaceForChar(L"Arial", L"", false, false, kCheck);
    EXPECT_TRUE(covering.found);
    EXPECT_TRUE(covering.metrics->HasChar(kCheck));
    EXPECT_NE(covering.faceName, L"Arial");
    // The same answer every time, whoever asked first.
    EXPECT_EQ(FaceForChar(L"Arial", L"", false, false, kCheck).faceName, covering.faceName);

    const CharFace none = FaceForChar(L"Arial", L"DejaVu Sans", false, false, kNowhere);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.faceName, L"Arial");
}

// "a表b✓?" in Arial: the kanji and the check mark advance as the faces that draw them do, the
// character no face has as the run's missing-glyph box; every later character moves along.
TEST(FaceChoice, TheLayoutMeasuresEachCharacterInTheFaceThatDrawsIt) {
    REQUIRE_FONTS();
    if (!HaveKanjiFace() || !HaveCheckMarkFaces()) return;
    const CharFace kanji = FaceForChar(L"Arial", L"", false, false, kKanji);
    const CharFace check = FaceForChar(L"Arial", L"", false, false, kCheck);
    ASSERT_TRUE(check.found);

    const float size = 20.0f;
    TextLayoutInput in = Input(600);
    const std::wstring text = {L'a', wchar_t(kKanji), L'b', wchar_t(kCheck), wchar_t(kNowhere), L'c'};
    in.AddRun(text, Style(size));
    CTextLayout layout;
    layout.SetInput(in);

    const float expected[] = {Metrics()->AdvanceEm(L'a') * size,     kanji.metrics->AdvanceEm(kKanji) * size,
                              Metrics()->AdvanceEm(L'b') * size,     check.metrics->AdvanceEm(kCheck) * size,
                              Metrics()->AdvanceEm(kNowhere) * size, Metrics()->AdvanceEm(L'c') * size};
    const std::wstring faces[] = {L"Arial", kanji.faceName, L"Arial", check.faceName, L"Arial", L"Arial"};
    float pen = kLeft;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const CharPlacement place = layout.Char(k);
        EXPECT_NEAR(place.bounds.left, pen, kEps);
        EXPECT_NEAR(place.bounds.width, expected[k], kEps);
        EXPECT_EQ(place.faceName, faces[k]);
        EXPECT_EQ(place.hasGlyph, k != 4);
        ASSERT_TRUE(place.metrics);
        if (k != 4) {
            EXPECT_TRUE(place.metrics->HasChar(char32_t(text[std::size_t(k)])));
        }
        pen += expected[k];
    }
    EXPECT_GT(expected[4], 0.0f);  // its place stays
}

// A face installed only with CFF outlines serves the names it is the metric-compatible stand-in
// of, so text in them is measured with their widths; a face that fontconfig offers only as a
// looser likeness (a calligraphic italic for a cursive name) is passed over for the fallback.
TEST(FaceChoice, MetricCompatibleFacesServeWhateverTheirOutlines) {
    REQUIRE_FONTS();
    if (!HaveFamily(L"P052", "fonts-urw-base35") || !HaveFamily(L"C059", "fonts-urw-base35") ||
        !HaveFamily(L"Z003", "fonts-urw-base35") || !HaveFamily(L"Carlito", "fonts-crosextra-carlito") ||
        !HaveFamily(L"Caladea", "fonts-crosextra-caladea"))
        return;
    const struct {
        const wchar_t* asked;
        bool bold, italic;
        const wchar_t* family;  // null: anything but the calligraphic face
        bool cubic;
    } cases[] = {
        {L"Palatino Linotype", false, false, L"P052", true},
        {L"Palatino Linotype", true, true, L"P052", true},
        {L"Book Antiqua", false, false, L"P052", true},
        {L"Century Schoolbook", true, false, L"C059", true},
        {L"Calibri", false, false, L"Carlito", false},
        {L"Calibri", true, false, L"Carlito", false},
        {L"Cambria", false, true, L"Caladea", false},
        {L"Z003", false, true, L"Z003", true},  // asked for by its own name
        {L"Comic Sans MS", false, false, nullptr, false},
        {L"Comic Sans MS", true, false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.asked, c.asked + std::wcslen(c.asked)) << " bold " << c.bold
                                          << " italic " << c.italic);
        const auto file = FindSystemFont(c.asked, c.bold, c.italic);
        ASSERT_TRUE(file);
        const auto metrics = GetFontMetrics(c.asked, c.bold, c.italic);
        const CharFace face = FaceForChar(c.asked, L"", c.bold, c.italic, L'a');
        EXPECT_TRUE(face.found);
        EXPECT_EQ(face.metrics, metrics);
        EXPECT_EQ(file->cubic, c.cubic);
        EXPECT_EQ(file->bold, c.bold);
        if (c.family) {
            EXPECT_EQ(file->familyName, c.family);
            EXPECT_EQ(metrics->FamilyName(), c.family);
            EXPECT_EQ(file->italic, c.italic);
        } else {
            EXPECT_NE(file->familyName, L"Z003");
            EXPECT_FALSE(metrics->IsItalic());
        }
    }
}

// A run in Palatino Linotype advances as P052 does, not as the wider DejaVu Serif it used to fall
// back to, and so it breaks its lines where that face's widths say.
TEST(FaceChoice, ARunInAFaceWithCubicOutlinesIsMeasuredInIt) {
    REQUIRE_FONTS();
    if (!HaveFamily(L"P052", "fonts-urw-base35")) return;
    const float size = 20.0f;
    const std::wstring text = L"Palatino measures";
    TextLayoutInput in = Input(600);
    in.AddRun(text, Style(size, L"Palatino Linotype"));
    CTextLayout layout;
    layout.SetInput(in);
    const auto p052 = Metrics(L"P052");
    ASSERT_EQ(p052->FamilyName(), L"P052");
    float pen = kLeft;
    for (int k = 0; k < int(text.size()); ++k) {
        SCOPED_TRACE(k);
        const CharPlacement place = layout.Char(k);
        EXPECT_EQ(place.faceName, L"Palatino Linotype");
        ASSERT_TRUE(place.metrics);
        EXPECT_EQ(place.metrics->FamilyName(), L"P052");
        EXPECT_NEAR(place.bounds.left, pen, kEps);
        EXPECT_NEAR(place.bounds.width, p052->AdvanceEm(text[std::size_t(k)]) * size, kEps);
        pen += p052->AdvanceEm(text[std::size_t(k)]) * size;
    }
    EXPECT_LT(Advance(text, size, L"P052"), 0.95f * Advance(text, size, L"DejaVu Serif"));
}
