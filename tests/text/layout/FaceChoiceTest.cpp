// Characters a run's face lacks: measured and placed in a face that has them (the one answer
// pictures and movie fonts take too), or kept in place when no installed face has them.
#include "LayoutFixture.h"

#include "fonts/FaceChoice.h"

using namespace fonts;
using namespace fonts::layout;
using namespace layouttest;

namespace {

constexpr char32_t kKanji = 0x8868;      // 表
constexpr char32_t kCheck = 0x2713;      // ✓: in DejaVu Sans, not in the Arial stand-in
constexpr char32_t kNowhere = 0x10FFFD;  // a private-use character no face has

}  // namespace

TEST(FaceChoice, TheRunsFaceThenTheFarEastFaceThenOneThatHasTheCharacter) {
    REQUIRE_FONTS();
    const CharFace own = FaceForChar(L"Arial", L"", false, false, L'a');
    EXPECT_TRUE(own.found);
    EXPECT_EQ(own.faceName, L"Arial");

    if (!Metrics(L"DejaVu Sans")->HasChar(kCheck) || Metrics(L"Arial")->HasChar(kCheck))
        GTEST_SKIP() << "the check mark is not where this test expects it";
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
    const CharFace kanji = FaceForChar(L"Arial", L"", false, false, kKanji);
    if (!kanji.found) GTEST_SKIP() << "no installed face has CJK characters (fonts-droid-fallback)";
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
