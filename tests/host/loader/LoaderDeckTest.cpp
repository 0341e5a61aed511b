// The loader over small files written here: the edit chain, group geometry, drawing properties,
// text resolved through the master, fields and links, and damaged records.

#include "CfbBuilder.h"
#include "DeckBuilder.h"
#include "base/encodings/TextEncoding.h"
#include "libpptparser/RecordTypes.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace PowerPoint::Loader;
using namespace testdeck;
using testrec::Atom;
using testrec::Bytes;
using testrec::Cat;
using testrec::Container;
using testrec::U16s;
using testrec::U32s;

namespace {

LoadResult LoadStream(const Bytes& stream, uint32_t edit) {
    const Bytes user = CurrentUser(edit);
    return LoadPresentationFromMemory(File(stream, &user), L"deck.ppt");
}

LoadResult LoadDeck(const Deck& deck) {
    uint32_t edit = 0;
    const Bytes stream = deck.Stream(edit);
    return LoadStream(stream, edit);
}

Bytes TextShape(uint32_t id, const std::u16string& text, std::initializer_list<Bytes> rest = {}) {
    return SpShape(202, id, 0xA00, {ClientAnchor(576, 576, 1152, 864), TextBox(4, text, rest)});
}

const CHostShape& OnlyShape(const LoadResult& r, size_t slide = 0) {
    const auto& slides = r.document->Slides();
    if (slide >= slides.size() || slides[slide]->shapes.empty()) throw std::runtime_error("no shape");
    return *slides[slide]->shapes.front();
}

bool HasWarning(const LoadResult& r, const std::wstring& part) {
    for (const LoadWarning& w : r.warnings)
        if (w.Text().find(part) != std::wstring::npos) return true;
    return false;
}

}  // namespace

TEST(LoaderEditChain, TheLatestSaveWinsAndOlderEditsFillTheRest) {
    Deck deck;
    deck.slides.push_back(Slide({TextShape(1025, u"old")}));
    deck.slides.push_back(Slide({TextShape(2049, u"second")}, 257));
    uint32_t first = 0;
    Bytes stream = deck.Stream(first);
    Deck changed = deck;
    changed.slides[0].shapes = {TextShape(1025, u"new")};
    const uint32_t second = AppendEdit(stream, first, 3, changed.SlideRecord(0));

    const LoadResult latest = LoadStream(stream, second);
    ASSERT_EQ(latest.document->Slides().size(), 2u);
    EXPECT_TRUE(latest.usedEditChain);
    EXPECT_EQ(OnlyShape(latest, 0).data.text.text, L"new");
    EXPECT_EQ(OnlyShape(latest, 1).data.text.text, L"second");  // only in the older edit's directory

    // The current-user record decides, not the order of the stream.
    EXPECT_EQ(OnlyShape(LoadStream(stream, first), 0).data.text.text, L"old");

    // Without the current-user stream the stream is walked; the file still loads.
    const LoadResult linear = LoadPresentationFromMemory(File(stream, nullptr), L"deck.ppt");
    EXPECT_FALSE(linear.usedEditChain);
    ASSERT_EQ(linear.document->Slides().size(), 2u);
    EXPECT_EQ(OnlyShape(linear, 0).data.text.text, L"new");
    EXPECT_TRUE(HasWarning(linear, L"Current User"));
}

TEST(LoaderEditChain, ACyclicOrBrokenChainEndsWithAWarning) {
    Deck deck;
    deck.slides.push_back(Slide({TextShape(1025, u"old")}));
    uint32_t first = 0;
    Bytes stream = deck.Stream(first);
    Deck changed = deck;
    changed.slides[0].shapes = {TextShape(1025, u"new")};
    const uint32_t second = AppendEdit(stream, first, 3, changed.SlideRecord(0));

    struct Case {
        const char* name;
        uint32_t previous;  // the newest edit's link to the one before
    } cases[] = {{"points at itself", second}, {"points outside the stream", 0x7FFFFFF0u}, {"points into a record", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = stream;
        testcfb::PutU32(damaged, second + 8 + 8, c.previous);
        const LoadResult r = LoadStream(damaged, second);
        // The document and master come from the older edit, which is now out of reach: the
        // directories are read in stream order instead, later ones over earlier ones.
        EXPECT_FALSE(r.usedEditChain);
        ASSERT_EQ(r.document->Slides().size(), 1u);
        EXPECT_EQ(OnlyShape(r).data.text.text, L"new");
    }

    // A current-user record that points nowhere falls back to the walk as well.
    const LoadResult r = LoadStream(stream, 3);
    EXPECT_FALSE(r.usedEditChain);
    ASSERT_EQ(r.document->Slides().size(), 1u);
    EXPECT_EQ(OnlyShape(r).data.text.text, L"new");
}

// A slide the persist directory points past is left out with a warning; a deck whose every listed
// slide is lost, one slide as more, is refused rather than loaded empty.
TEST(LoaderEditChain, ASlideMissingFromThePersistDirectoryIsLeftOutWithAWarning) {
    const struct Case {
        const char* name;
        std::size_t slides;
        std::vector<std::size_t> lost;
        const wchar_t* refusal;  // nullptr: loads
    } cases[] = {
        {"the second of two", 2, {1}, nullptr},
        {"the only slide", 1, {0}, L"none of its 1 slide can be read"},
        {"both of two", 2, {0, 1}, L"none of its 2 slides can be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck deck;
        for (std::size_t i = 0; i < c.slides; ++i)
            deck.slides.push_back(
                Slide({TextShape(1025 + 1024 * std::uint32_t(i), i == 0 ? u"one" : u"two")}, 256 + std::uint32_t(i)));
        uint32_t edit = 0;
        Bytes stream = deck.Stream(edit);
        // The directory's offsets: document, master, then the slides.
        const uint32_t dirAt = testcfb::GetU32(stream, edit + 8 + 12);
        for (const std::size_t i : c.lost)
            testcfb::PutU32(stream, dirAt + 8 + 4 + std::uint32_t(2 + i) * 4, 0x00FFFFFF);
        try {
            const LoadResult r = LoadStream(stream, edit);
            if (c.refusal) {
                ADD_FAILURE() << "loaded, with " << r.document->Slides().size() << " slides";
                continue;
            }
            ASSERT_EQ(r.document->Slides().size(), 1u);
            EXPECT_EQ(r.document->Slides()[0]->slideId, 256);
            EXPECT_TRUE(HasWarning(r, L"slide 257"));
            // Named by its id, never as a place: not the slide read before it.
            for (const LoadWarning& w : r.warnings) EXPECT_EQ(w.slide, 0) << base::encodings::Utf8FromWide(w.Text());
        } catch (const CPptLoadError& e) {
            if (!c.refusal) {
                ADD_FAILURE() << "refused: " << base::encodings::Utf8FromWide(e.GetMessage());
                continue;
            }
            EXPECT_EQ(e.GetKind(), CPptLoadError::kDamaged);
            EXPECT_NE(e.GetMessage().find(c.refusal), std::wstring::npos)
                << base::encodings::Utf8FromWide(e.GetMessage());
        }
    }
}

TEST(LoaderShapes, GroupsAreFlattenedIntoSlideCoordinates) {
    // Group space 0..1000 shown at 100..200 points; an inner group halves it again.
    Deck deck;
    deck.slides.push_back(Slide({Group(1030, 0, 0, 1000, 1000, ClientAnchor(800, 800, 1600, 1600),
                                       {SpShape(1, 1031, 0xA02, {ChildAnchor(500, 0, 1000, 500)}),
                                        Group(1032, 0, 0, 100, 100, ChildAnchor(0, 500, 500, 1000),
                                              {SpShape(3, 1033, 0xA02, {ChildAnchor(50, 50, 100, 100)})})})}));
    const LoadResult r = LoadDeck(deck);
    const auto& shapes = r.document->Slides()[0]->shapes;
    ASSERT_EQ(shapes.size(), 2u);
    struct Box {
        float left, top, width, height;
    } expected[] = {{150, 100, 50, 50}, {125, 175, 25, 25}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(shapes[i]->data.left, expected[i].left) << i;
        EXPECT_FLOAT_EQ(shapes[i]->data.top, expected[i].top) << i;
        EXPECT_FLOAT_EQ(shapes[i]->data.width, expected[i].width) << i;
        EXPECT_FLOAT_EQ(shapes[i]->data.height, expected[i].height) << i;
    }
    EXPECT_EQ(shapes[1]->data.autoShapeType, msoShapeOval);
    EXPECT_EQ(shapes[1]->data.id, 1033);
}

TEST(LoaderShapes, AGroupsTurnFlipsAndScaleReachItsChildren) {
    // Group space 0..1000 shown at 100..200 points, turned a quarter and mirrored left to right.
    // Turned first and mirrored after, the top-left strip of the group stays at the top-left,
    // now standing upright: the child keeps the group's turn and flip.
    Deck deck;
    const Bytes turned = Opt({{0x0004, 90u << 16}});
    deck.slides.push_back(
        Slide({Group(1030, 0, 0, 1000, 1000, ClientAnchor(800, 800, 1600, 1600),
                     {SpShape(6, 1031, 0xA02, {ChildAnchor(0, 0, 500, 250)}),
                      SpShape(6, 1032, 0xA42, {Opt({{0x0004, 30u << 16}}), ChildAnchor(0, 0, 500, 250)})},
                     0x241, turned)}));
    const LoadResult r = LoadDeck(deck);
    const auto& shapes = r.document->Slides()[0]->shapes;
    ASSERT_EQ(shapes.size(), 2u);
    const ShapeData& d = shapes[0]->data;
    EXPECT_FLOAT_EQ(d.left, 87.5f);
    EXPECT_FLOAT_EQ(d.top, 112.5f);
    EXPECT_FLOAT_EQ(d.width, 50.0f);
    EXPECT_FLOAT_EQ(d.height, 25.0f);
    EXPECT_FLOAT_EQ(d.rotation, 90.0f);
    EXPECT_EQ(d.horizontalFlip, msoTrue);
    EXPECT_EQ(d.verticalFlip, msoFalse);
    // A child mirrored itself takes the group's turn the other way; the two mirrors cancel.
    const ShapeData& m = shapes[1]->data;
    EXPECT_FLOAT_EQ(m.rotation, 300.0f);
    EXPECT_EQ(m.horizontalFlip, msoFalse);
    EXPECT_EQ(m.autoShapeType, msoShapeRightTriangle);
}

TEST(LoaderShapes, FreeformsGradientsShadowsAndLineStylesAreRead) {
    // Vertices as 16-bit pairs, segments, and one guide; a shaded fill with its colours; a shadow.
    const Bytes vertices = {3, 0, 3, 0, 0xF0, 0xFF, 0, 0, 0, 0, 100, 0, 0, 0, 50, 0, 100, 0};
    const Bytes segments = {4, 0, 4, 0, 2, 0, 0x00, 0x40, 0x02, 0x00, 0x01, 0x60, 0x00, 0x80};
    const Bytes guides = {1, 0, 1, 0, 8, 0, 0x01, 0x20, 0x42, 0x01, 1, 0, 2, 0};
    // One text rectangle: 25, guide 0, 75, 75.
    const Bytes textRects = {1, 0, 1, 0, 16, 0, 25, 0, 0, 0, 0, 0, 0, 0x80, 75, 0, 0, 0, 75, 0, 0, 0};
    Bytes complex = vertices;
    complex.insert(complex.end(), segments.begin(), segments.end());
    complex.insert(complex.end(), guides.begin(), guides.end());
    complex.insert(complex.end(), textRects.begin(), textRects.end());
    Deck d2;
    d2.slides.push_back(Slide({SpShape(0, 1025, 0xA00,
                                       {Opt({{0x0142, 100},
                                             {0x0143, 100},
                                             {0x8145, static_cast<uint32_t>(vertices.size())},
                                             {0x8146, static_cast<uint32_t>(segments.size())},
                                             {0x8156, static_cast<uint32_t>(guides.size())},
                                             {0x8157, static_cast<uint32_t>(textRects.size())},
                                             {0x0180, 7},           // shaded
                                             {0x0181, 0x00FF0000},  // blue
                                             {0x0183, 0x100101F0},  // the fill colour darkened to 1/255
                                             {0x018B, 90u << 16},   // across
                                             {0x018C, 50},          // back colour in the middle
                                             {0x01CD, 1},           // double line
                                             {0x01D1, 1},           // triangle at the end
                                             {0x023F, 0x00020002},  // shadow on
                                             {0x0205, 38100}},      // 3 points to the right
                                            complex),
                                        ClientAnchor(0, 0, 800, 800)})}));
    const LoadResult r = LoadDeck(d2);
    const ShapeData& d = OnlyShape(r).data;
    EXPECT_EQ(d.type, msoFreeform);
    EXPECT_EQ(d.geometry.vertices, (std::vector<std::int32_t>{0, 0, 100, 0, 50, 100}));
    EXPECT_EQ(d.geometry.segments, (std::vector<std::uint16_t>{0x4000, 0x0002, 0x6001, 0x8000}));
    ASSERT_EQ(d.geometry.guides.size(), 4u);
    EXPECT_EQ(d.geometry.guides[1], 0x0142);
    EXPECT_EQ(d.geometry.textRects, (std::vector<std::int32_t>{25, static_cast<std::int32_t>(0x80000000u), 75, 75}));
    EXPECT_FLOAT_EQ(d.geometry.geoRight, 100.0f);
    EXPECT_EQ(d.fill.type, msoFillGradient);
    EXPECT_FLOAT_EQ(d.fill.gradientAngle, 0.0f);
    ASSERT_EQ(d.fill.gradientStops.size(), 4u);
    EXPECT_EQ(d.fill.gradientStops[0].color.rgb, 0xFF0000u);
    EXPECT_FLOAT_EQ(d.fill.gradientStops[1].position, 0.5f);
    EXPECT_EQ(d.fill.gradientStops[1].color.rgb, 0x010000u);  // derived, not white
    EXPECT_EQ(d.line.compound, 1);
    EXPECT_EQ(d.line.endArrowheadStyle, 2);
    EXPECT_EQ(d.shadow.visible, msoTrue);
    EXPECT_FLOAT_EQ(d.shadow.offsetX, 3.0f);
    EXPECT_FLOAT_EQ(d.shadow.offsetY, 2.0f);
}

// Any array property may state its size without its 6-byte header, which is there all the same:
// the value after it (the shape's name) is read from where it starts. A size that counts the
// header is taken as it is.
TEST(LoaderShapes, EveryArrayPropertyIsReadWholeWhateverSizeItStates) {
    const uint16_t arrays[] = {0x0145, 0x0146, 0x0151, 0x0152, 0x0155, 0x0156, 0x0157, 0x0197, 0x01CF,
                               0x054F, 0x058F, 0x05CF, 0x060F, 0x0383, 0x03A0, 0x0505, 0x0508};
    const Bytes array = {2, 0, 2, 0, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0};  // two elements of 4 bytes
    Bytes name;
    for (char16_t c : u"Kept") testrec::Append16(name, c);  // with its terminating zero
    Bytes complex = array;
    complex.insert(complex.end(), name.begin(), name.end());
    for (uint16_t id : arrays)
        for (uint32_t stated : {8u, 14u}) {
            SCOPED_TRACE(testing::Message() << "property 0x" << std::hex << id << std::dec << ", stated " << stated);
            Deck deck;
            deck.slides.push_back(Slide({SpShape(
                1, 1025, 0xA00,
                {Opt({{static_cast<uint16_t>(0x8000 | id), stated}, {0x8380, static_cast<uint32_t>(name.size())}},
                     complex),
                 ClientAnchor(0, 0, 800, 800)})}));
            EXPECT_EQ(OnlyShape(LoadDeck(deck)).data.name, L"Kept");
        }
}

TEST(LoaderShapes, GeometryAndDrawingPropertiesBecomeHostValues) {
    Deck deck;
    // Rotated a quarter turn: the stored box is the rotated one, so width and height swap.
    deck.slides.push_back(Slide(
        {SpShape(1, 1025, 0xAC0,
                 {Opt({{0x0004, 90u << 16},
                       {0x0147, 5400},
                       {0x0181, 0x08000004},  // fill: scheme colour 4
                       {0x0182, 0x8000},      // half opaque
                       {0x01C0, 0x000000FF},
                       {0x01CB, 25400},
                       {0x01CE, 1},
                       {0x03BF, 0x00020002}}),  // hidden
                  ClientAnchor(0, 0, 800, 400)}),
         SpShape(1, 1026, 0xA00, {Opt({{0x01BF, 0x00100000}, {0x01FF, 0x00080000}}), ClientAnchor(0, 0, 80, 80)})}));
    const LoadResult r = LoadDeck(deck);
    const auto& shapes = r.document->Slides()[0]->shapes;
    ASSERT_EQ(shapes.size(), 2u);
    const ShapeData& d = shapes[0]->data;
    EXPECT_FLOAT_EQ(d.rotation, 90.0f);
    EXPECT_FLOAT_EQ(d.width, 50.0f);
    EXPECT_FLOAT_EQ(d.height, 100.0f);
    EXPECT_FLOAT_EQ(d.left, 25.0f);
    EXPECT_FLOAT_EQ(d.top, -25.0f);
    EXPECT_EQ(d.horizontalFlip, msoTrue);
    EXPECT_EQ(d.verticalFlip, msoTrue);
    ASSERT_EQ(d.adjustments.size(), 1u);
    EXPECT_FLOAT_EQ(d.adjustments[0], 0.25f);
    EXPECT_EQ(d.fill.foreColor.scheme, ppFill);
    EXPECT_EQ(d.fill.foreColor.rgb, 0xBBE0E3u);
    EXPECT_NEAR(d.fill.transparency, 0.5f, 1e-4);
    EXPECT_EQ(d.line.foreColor.rgb, 0x0000FFu);
    EXPECT_FLOAT_EQ(d.line.weight, 2.0f);
    EXPECT_EQ(d.line.dashStyle, msoLineDash);
    EXPECT_EQ(d.visible, msoFalse);
    // Fill and line switched off by their boolean properties.
    EXPECT_EQ(shapes[1]->data.fill.visible, msoFalse);
    EXPECT_EQ(shapes[1]->data.line.visible, msoFalse);
    EXPECT_EQ(shapes[1]->data.visible, msoTrue);
}

TEST(LoaderShapes, DottedLinesAreRoundOnlyWithRoundEnds) {
    // The file's dash styles; a line's ends are flat unless it says otherwise, and flat dots are
    // squares.
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> props;
        MsoLineDashStyle expected;
    } cases[] = {
        {"no dashing", {}, msoLineSolid},
        {"dots", {{0x01CE, 2}}, msoLineSquareDot},
        {"dots with round ends", {{0x01CE, 2}, {0x01D7, 0}}, msoLineRoundDot},
        {"dots with square ends", {{0x01CE, 2}, {0x01D7, 1}}, msoLineSquareDot},
        {"long dots with round ends", {{0x01CE, 5}, {0x01D7, 0}}, msoLineRoundDot},
        {"dash dot", {{0x01CE, 8}}, msoLineDashDot},
        {"long dash dot dot", {{0x01CE, 10}}, msoLineDashDotDot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck deck;
        deck.slides.push_back(Slide({SpShape(20, 1025, 0xA00, {Opt(c.props), ClientAnchor(0, 0, 800, 0)})}));
        EXPECT_EQ(OnlyShape(LoadDeck(deck)).data.line.dashStyle, c.expected);
    }
}

TEST(LoaderShapes, TextEffectsKeepTheirTextAndFont) {
    // The effect's text (its breaks read as line feeds), font, size, bold and alignment.
    const Bytes text = testrec::Utf16(u"Fin\rdu jeu"), font = testrec::Utf16(u"Arial Black");
    Bytes complex = text;
    complex.insert(complex.end(), font.begin(), font.end());
    Deck deck;
    deck.slides.push_back(Slide({SpShape(136, 1025, 0xA00,
                                         {Opt({{0x80C0, static_cast<uint32_t>(text.size())},
                                               {0x00C2, 3},          // right
                                               {0x00C3, 54u << 16},  // 54 points
                                               {0x80C5, static_cast<uint32_t>(font.size())},
                                               {0x00FF, 0x00200020}},  // bold
                                              complex),
                                          ClientAnchor(0, 0, 800, 400)})}));
    const LoadResult r = LoadDeck(deck);
    const ShapeData& d = OnlyShape(r).data;
    EXPECT_EQ(d.type, msoTextEffect);
    EXPECT_EQ(d.textEffect.text, L"Fin\ndu jeu");
    EXPECT_EQ(d.textEffect.fontName, L"Arial Black");
    EXPECT_FLOAT_EQ(d.textEffect.fontSize, 54.0f);
    EXPECT_EQ(d.textEffect.fontBold, msoTrue);
    EXPECT_EQ(d.textEffect.fontItalic, msoFalse);
    EXPECT_EQ(d.textEffect.alignment, 3);

    // A damaged file's endless text is cut to its start.
    const std::u16string endless(100000, u'x');
    const Bytes big = testrec::Utf16(endless);
    Deck damaged;
    damaged.slides.push_back(Slide({SpShape(
        136, 1025, 0xA00, {Opt({{0x80C0, static_cast<uint32_t>(big.size())}}, big), ClientAnchor(0, 0, 800, 400)})}));
    EXPECT_EQ(OnlyShape(LoadDeck(damaged)).data.textEffect.text.size(), 1024u);
}

TEST(LoaderSheets, BackgroundsFollowTheMasterOrAreTheSlidesOwn) {
    Deck deck;
    deck.masterBackground = Opt({{0x0181, 0xFF0000}});  // blue (0x00BBGGRR)
    Slide follows({}, 256);
    follows.background = Opt({{0x0181, 0x00FF00}});  // ignored: the slide follows its master
    Slide own({}, 257);
    own.flags = 0x3;
    own.background = Opt({{0x0181, 0x0000FF}});
    Slide damaged({}, 258);  // says it has a background of its own, but holds none
    damaged.flags = 0x3;
    deck.slides = {follows, own, damaged};
    const LoadResult r = LoadDeck(deck);
    EXPECT_EQ(r.document->Master()->background.fill.foreColor.rgb, 0xFF0000u);
    const auto& slides = r.document->Slides();
    ASSERT_EQ(slides.size(), 3u);
    struct Expect {
        MsoTriState follows;
        ULONG color;
    } expected[] = {{msoTrue, 0xFF0000}, {msoFalse, 0x0000FF}, {msoFalse, 0xFF0000}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slides[i]->followMasterBackground, expected[i].follows);
        EXPECT_EQ(slides[i]->background.fill.type, msoFillSolid);
        EXPECT_EQ(slides[i]->background.fill.foreColor.rgb, expected[i].color);
    }
}

TEST(LoaderSheets, ASlideShowsItsMastersGraphicsUnlessItsFlagsLeaveThemOff) {
    Deck deck;
    for (const uint16_t flags : {0x7, 0x6, 0x1}) {
        Slide slide({}, static_cast<uint32_t>(256 + deck.slides.size()));
        slide.flags = flags;
        deck.slides.push_back(slide);
    }
    const LoadResult r = LoadDeck(deck);
    const auto& slides = r.document->Slides();
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[0]->displayMasterShapes, msoTrue);
    EXPECT_EQ(slides[1]->displayMasterShapes, msoFalse);
    EXPECT_EQ(slides[2]->displayMasterShapes, msoTrue);
}

// "Don't show on title slide" hides the date, footer and slide number of title slides that take
// the document's headers and footers; a title slide with its own keeps them, as do other slides.
TEST(LoaderSheets, TitleSlidesCanLeaveTheDocumentsHeadersAndFootersOff) {
    const auto headersFooters = [](uint16_t instance) {
        return Container(libpptparser::kRecordHeadersFooters,
                         {Atom(libpptparser::kRecordHeadersFootersAtom, U16s({0, 0x29})), CString(2, u"foot")},
                         instance);  // date, slide number and footer
    };
    for (const bool omit : {true, false}) {
        SCOPED_TRACE(omit ? "omitted on title slides" : "shown everywhere");
        Deck deck;
        deck.omitOnTitleSlides = omit;
        deck.documentRecords.push_back(headersFooters(3));
        Slide title({}, 256), body({}, 257), ownTitle({}, 258);
        body.layout = 1;
        ownTitle.records.push_back(headersFooters(0));
        deck.slides = {title, body, ownTitle};
        const LoadResult r = LoadDeck(deck);
        const auto& slides = r.document->Slides();
        ASSERT_EQ(slides.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const HeadersFootersData& hf = slides[i]->headersFooters;
            const MsoTriState shown = omit && i == 0 ? msoFalse : msoTrue;
            EXPECT_EQ(hf.dateAndTime.visible, shown);
            EXPECT_EQ(hf.footer.visible, shown);
            EXPECT_EQ(hf.slideNumber.visible, shown);
            EXPECT_EQ(hf.footer.text, L"foot");
        }
    }
}

TEST(LoaderSheets, PlaceholdersTellWhichKindTheyAre) {
    // The file's placeholder ids and the object model's types for them.
    const std::pair<uint8_t, LONG> kinds[] = {
        {1, 1},   {2, 2},   {7, 16},  {8, 13},  {9, 15}, {10, 14}, {13, 1},  {14, 2},
        {15, 3},  {16, 4},  {17, 5},  {18, 6},  {19, 7}, {20, 8},  {21, 12}, {22, 9},
        {23, 11}, {24, 10}, {25, 17}, {26, 18}, {5, 0},  {27, 0},  {255, 0},
    };
    Deck deck;
    std::vector<Bytes> shapes;
    uint32_t id = 1025;
    for (const auto& kind : kinds)
        shapes.push_back(SpShape(1, id++, 0xA00, {ClientAnchor(0, 0, 80, 80), ClientData({Placeholder(kind.first)})}));
    shapes.push_back(SpShape(1, id++, 0xA00, {ClientAnchor(0, 0, 80, 80)}));
    deck.slides.push_back(Slide(shapes));
    const LoadResult r = LoadDeck(deck);
    const auto& loaded = r.document->Slides().at(0)->shapes;
    ASSERT_EQ(loaded.size(), std::size(kinds) + 1);
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(loaded[i]->data.type, msoPlaceholder) << int(kinds[i].first);
        EXPECT_EQ(loaded[i]->data.placeholderType, kinds[i].second) << int(kinds[i].first);
    }
    EXPECT_EQ(loaded.back()->data.type, msoAutoShape);
    EXPECT_EQ(loaded.back()->data.placeholderType, 0);
}

// A placeholder's fill and line come from itself or its master placeholder; with neither saying
// (a master without a placeholder of its kind, or no master at all) it shows no box, while any
// other shape is filled and framed unless it says otherwise.
TEST(LoaderSheets, APlaceholderShowsABoxOnlyWhereItOrItsMasterPlaceholderAsks) {
    const Bytes filledAndFramed = Opt({{0x01BF, 0x00100010}, {0x01FF, 0x00080008}});
    const Bytes anchor = ClientAnchor(0, 0, 800, 400);
    Deck deck;
    deck.masterShapes.push_back(SpShape(1, 1025, 0xA00, {filledAndFramed, anchor, ClientData({Placeholder(2)})}));
    deck.slides.push_back(Slide({
        SpShape(1, 2049, 0xA00, {anchor, ClientData({Placeholder(14)})}),  // body: as its master's
        SpShape(1, 2050, 0xA00, {anchor, ClientData({Placeholder(15)})}),  // centred title: no master's
        SpShape(1, 2051, 0xA00, {filledAndFramed, anchor, ClientData({Placeholder(16)})}),  // its own say
        SpShape(1, 2052, 0xA00, {anchor}),                                                  // not a placeholder
    }));
    const LoadResult r = LoadDeck(deck);
    const auto& shapes = r.document->Slides().at(0)->shapes;
    ASSERT_EQ(shapes.size(), 4u);
    const MsoTriState expected[] = {msoTrue, msoFalse, msoTrue, msoTrue};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i]->data.fill.visible, expected[i]);
        EXPECT_EQ(shapes[i]->data.line.visible, expected[i]);
    }
}

TEST(LoaderText, FormatsResolveThroughTheMasterStylesAndTheDefaults) {
    Deck deck;
    // Body text: level 1 is 32 points, level 2 is 28 points and bold, bullets on level 1.
    deck.masterRecords.push_back(Atom(4003,
                                      Cat({U16s({2}), U32s({0x1}), U16s({1}), U32s({0x20000}), U16s({32}), U32s({0}),
                                           U32s({0x20001}), U16s({1, 28})}),
                                      1));
    const Bytes style = StyleRuns({ParagraphRun(6, 0, 0), ParagraphRun(3, 1, 0)},
                                  {CharacterRun(2, 0), CharacterRun(3, 0x10002, U16s({2, 1})), CharacterRun(4, 0)});
    // Wide enough for each paragraph to keep to one line: the body placeholder's text fits as it is.
    deck.slides.push_back(Slide(
        {SpShape(1, 1025, 0xA00,
                 {ClientAnchor(0, 0, 2400, 800), ClientData({Placeholder(14)}), TextBox(1, u"Hello\rAB", {style})})}));
    const LoadResult r = LoadDeck(deck);
    const TextData& t = OnlyShape(r).data.text;
    ASSERT_EQ(t.text, L"Hello\rAB");
    ASSERT_EQ(t.paragraphs.size(), 2u);
    EXPECT_EQ(t.paragraphs[0].indentLevel, 1);
    EXPECT_EQ(t.paragraphs[1].indentLevel, 2);
    EXPECT_EQ(t.paragraphs[0].bullet.visible, msoTrue);
    EXPECT_EQ(t.paragraphs[0].bullet.type, ppBulletUnnumbered);
    EXPECT_EQ(t.paragraphs[1].bullet.visible, msoTrue);  // inherited from level 1
    EXPECT_FLOAT_EQ(t.charFonts[0].size, 32.0f);
    EXPECT_EQ(t.charFonts[0].name, L"Arial");
    EXPECT_EQ(t.charFonts[0].italic, msoFalse);
    EXPECT_EQ(t.charFonts[2].name, L"Courier New");  // the run's own font
    EXPECT_EQ(t.charFonts[2].italic, msoTrue);
    EXPECT_EQ(t.charFonts[5].italic, msoFalse);  // the paragraph mark ends that run
    EXPECT_FLOAT_EQ(t.charFonts[6].size, 28.0f);
    EXPECT_EQ(t.charFonts[6].bold, msoTrue);
    EXPECT_EQ(t.charFonts[0].bold, msoFalse);
    EXPECT_EQ(t.charFonts[0].color.scheme, ppForeground);
}

// The numbering records of later versions hold one entry per character run (each entry has
// character formats too), and a paragraph is numbered as the run it starts in says: a run that
// spans two paragraphs numbers both, however the paragraph runs are cut.
TEST(LoaderText, NumberingGoesWithTheCharacterRunsAParagraphStartsIn) {
    const auto numbered = [](uint16_t scheme, int16_t start) {
        return Cat({U32s({0x03000000}), U16s({1, scheme, static_cast<uint16_t>(start)}), U32s({0, 0})});
    };
    const Bytes none = U32s({0, 0, 0});
    const Bytes nine = Atom(libpptparser::kRecordStyleTextProp9Atom, Cat({numbered(3, 4), none, numbered(1, 2)}));
    const Bytes tags = Container(libpptparser::kRecordProgTags,
                                 {Container(libpptparser::kRecordProgBinaryTag,
                                            {CString(0, u"___PPT9"), Atom(libpptparser::kRecordBinaryTagData, nine)})});
    // "One\r", "Two\r", "Three\r", "Four" and the final mark: one paragraph run per paragraph,
    // all bulleted; character runs "One\rTwo\r" | "Three\r" | "Four".
    const Bytes bullet = U16s({1});
    const Bytes style = StyleRuns({ParagraphRun(4, 0, 0x1, bullet), ParagraphRun(4, 0, 0x1, bullet),
                                   ParagraphRun(6, 0, 0x1, bullet), ParagraphRun(5, 0, 0x1, bullet)},
                                  {CharacterRun(8, 0), CharacterRun(6, 0), CharacterRun(5, 0)});
    Deck deck;
    deck.slides.push_back(Slide({SpShape(
        202, 1025, 0xA00,
        {ClientAnchor(0, 0, 2400, 1600), ClientData({tags}), TextBox(4, u"One\rTwo\rThree\rFour", {style})})}));
    const LoadResult r = LoadDeck(deck);
    const TextData& t = OnlyShape(r).data.text;
    ASSERT_EQ(t.paragraphs.size(), 4u);
    struct Expect {
        PpBulletType type;
        int style, start;
    } expected[] = {
        {ppBulletNumbered, 3, 4}, {ppBulletNumbered, 3, 4}, {ppBulletUnnumbered, -1, 0}, {ppBulletNumbered, 1, 2}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const BulletData& b = t.paragraphs[i].bullet;
        EXPECT_EQ(b.visible, msoTrue);
        EXPECT_EQ(b.type, expected[i].type);
        if (expected[i].style < 0) continue;
        EXPECT_EQ(b.style, expected[i].style);
        EXPECT_EQ(b.startValue, expected[i].start);
    }
}

TEST(LoaderText, TabStopsComeFromTheTextsRulerOrElseTheMasterStyle) {
    Deck deck;
    // Body text, level 1: default tabs every half inch (288 master units) and a right stop at an
    // inch; level 2 names other tabs, which are not the text's.
    deck.masterRecords.push_back(Atom(4003,
                                      Cat({U16s({2}), U32s({0x108000}), U16s({288, 1, 576, 2}), U32s({0}),
                                           U32s({0x100000}), U16s({1, 1152, 0}), U32s({0})}),
                                      1));
    // The ruler: default tabs every quarter inch; a centred stop at half an inch and a left one
    // left of the edge, as stored.
    const Bytes ruler = Atom(libpptparser::kRecordTextRulerAtom, Cat({U32s({0x5}), U16s({144, 2, 288, 1, 0xFFF8, 0})}));
    deck.slides.push_back(
        Slide({SpShape(1, 1025, 0xA00, {ClientAnchor(0, 0, 2400, 800), TextBox(1, u"a\tb")}),
               SpShape(1, 1026, 0xA00, {ClientAnchor(0, 800, 2400, 1600), TextBox(1, u"a\tb", {ruler})})}));
    const LoadResult r = LoadDeck(deck);
    ASSERT_EQ(r.document->Slides().size(), 1u);
    const auto& shapes = r.document->Slides()[0]->shapes;
    ASSERT_EQ(shapes.size(), 2u);
    const TextData& master = shapes[0]->data.text;
    EXPECT_FLOAT_EQ(master.defaultTabSize, 36.0f);
    EXPECT_EQ(master.tabStops, (std::vector<TabStopData>{{72.0f, 3}}));
    const TextData& own = shapes[1]->data.text;
    EXPECT_FLOAT_EQ(own.defaultTabSize, 18.0f);
    EXPECT_EQ(own.tabStops, (std::vector<TabStopData>{{36.0f, 2}, {-1.0f, 1}}));
}

TEST(LoaderText, FieldsAreExpandedAndLinksFollowThem) {
    Deck deck;
    const Bytes link =
        Container(4055, {Atom(4051, U32s({7})), CString(0, u"Example"), CString(1, u"http://example.org/")});
    deck.documentRecords.push_back(Container(1033, {Atom(1034, U32s({7})), link}));
    const Bytes action = Container(4082, {Atom(4083, Cat({U32s({0, 7}), Bytes{4, 0, 0, 0, 8, 0, 0, 0}}))});
    const Bytes range = Atom(4063, U32s({8, 12}));
    auto slide = [&](uint32_t id) {
        return Slide({TextShape(id, u"Page * of link", {Atom(4056, U32s({5})), action, range})}, id);
    };
    deck.slides = {slide(256), slide(257)};
    deck.slides[1].shapes = {TextShape(2049, u"Page * of link", {Atom(4056, U32s({5})), action, range})};
    deck.slides.push_back(slide(258));
    for (int i = 0; i < 8; ++i)  // the tenth slide's number is two characters long
        deck.slides.push_back(slide(259 + static_cast<uint32_t>(i)));
    const LoadResult r = LoadDeck(deck);
    ASSERT_EQ(r.document->Slides().size(), 11u);
    const TextData& first = OnlyShape(r, 0).data.text;
    EXPECT_EQ(first.text, L"Page 1 of link");
    const TextData& tenth = OnlyShape(r, 9).data.text;
    EXPECT_EQ(tenth.text, L"Page 10 of link");
    ASSERT_EQ(tenth.links.size(), 1u);
    EXPECT_EQ(tenth.links[0].start, 9);  // moved on by the longer number
    EXPECT_EQ(tenth.links[0].length, 4);
    EXPECT_EQ(tenth.links[0].click.action, ppActionHyperlink);
    EXPECT_EQ(tenth.links[0].click.hyperlink.address, L"http://example.org/");
    EXPECT_EQ(tenth.charFonts.size(), tenth.text.size());
}

// The file counts text in UTF-16 units: a surrogate pair is one character of the text, and the
// style runs and links after it move back by one. A code a user took from a symbol face (0xF0xx)
// is in the run's symbol font; the letters around it keep the run's font.
TEST(LoaderText, SurrogatePairsAreOneCharacterAndSymbolCodesTakeTheSymbolFont) {
    Deck deck;
    deck.fonts = {u"Arial", u"Courier New", u"Wingdings"};
    const Bytes link =
        Container(4055, {Atom(4051, U32s({7})), CString(0, u"Example"), CString(1, u"http://example.org/")});
    deck.documentRecords.push_back(Container(1033, {Atom(1034, U32s({7})), link}));
    const Bytes action = Container(4082, {Atom(4083, Cat({U32s({0, 7}), Bytes{4, 0, 0, 0, 8, 0, 0, 0}}))});
    const Bytes range = Atom(4063, U32s({4, 5}));  // "b", in units
    // Units: a, the pair, the symbol code, b and the mark | c, d (and the final mark) in Courier New.
    const Bytes style =
        StyleRuns({ParagraphRun(9, 0, 0)}, {CharacterRun(6, 0x800000, U16s({2})), CharacterRun(3, 0x10000, U16s({1}))});
    deck.slides.push_back(Slide(
        {SpShape(1, 1025, 0xA00,
                 {ClientAnchor(0, 0, 800, 800), TextBox(4, u"a\U00020B9F\uF0E8b\rcd", {style, action, range})})}));
    const LoadResult r = LoadDeck(deck);
    const TextData& t = OnlyShape(r).data.text;
    EXPECT_EQ(t.text, (std::wstring{L'a', wchar_t(0x20B9F), wchar_t(0xF0E8), L'b', L'\r', L'c', L'd'}));
    ASSERT_EQ(t.charFonts.size(), t.text.size());
    const wchar_t* const names[] = {L"Arial", L"Arial",       L"Wingdings",  L"Arial",
                                    L"Arial", L"Courier New", L"Courier New"};
    for (std::size_t k = 0; k < t.text.size(); ++k) EXPECT_EQ(t.charFonts[k].name, names[k]) << k;
    ASSERT_EQ(t.links.size(), 1u);
    EXPECT_EQ(t.links[0].start, 3);
    EXPECT_EQ(t.links[0].length, 1);
}

TEST(LoaderBadRecords, DamagedRecordsAreSkippedAndTheRestLoads) {
    struct Case {
        const char* name;
        Bytes shape;
    } cases[] = {
        // A property table that claims more properties than its record holds.
        {"property table too short", SpShape(1, 1025, 0xA00,
                                             {testrec::Record(3, 50, libpptparser::kRecordEscherOPT, U32s({0x181, 0})),
                                              ClientAnchor(0, 0, 80, 80)})},
        // Style runs that run past their atom, and a run of zero characters.
        {"style runs cut short", TextShape(1025, u"abc", {Atom(4001, U32s({4, 0x20000}))})},
        {"style run of no characters", TextShape(1025, u"abc", {StyleRuns({ParagraphRun(0, 0, 0)}, {})})},
        // A picture and a link that the file does not hold.
        {"picture missing", SpShape(75, 1025, 0xA00, {Opt({{0x4104, 9}}), ClientAnchor(0, 0, 80, 80)})},
        {"link missing", SpShape(1, 1025, 0xA00,
                                 {ClientAnchor(0, 0, 80, 80),
                                  ClientData({Container(4082, {Atom(4083, Cat({U32s({0, 99}), Bytes(8, 0)}))})})})},
        // A shape without its shape atom, and one without an anchor.
        {"shape atom missing", Container(libpptparser::kRecordEscherSpContainer, {ClientAnchor(0, 0, 80, 80)})},
        {"anchor missing", SpShape(1, 1025, 0xA00, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck deck;
        deck.slides.push_back(Slide({c.shape, TextShape(2000, u"after")}));
        const LoadResult r = LoadDeck(deck);
        ASSERT_EQ(r.document->Slides().size(), 1u);
        const auto& shapes = r.document->Slides()[0]->shapes;
        ASSERT_FALSE(shapes.empty());
        EXPECT_EQ(shapes.back()->data.text.text, L"after");
        for (const CHostShape* s : shapes) EXPECT_EQ(s->data.text.charFonts.size(), s->data.text.text.size());
    }
}

// A text whose record claims more than its box holds keeps the characters that are there, 8-bit
// text as 16-bit, and the warning counts characters, not bytes.
TEST(LoaderBadRecords, ATextCutAtItsBoxsEndKeepsItsCharactersWithAWarning) {
    const struct Case {
        const char* name;
        uint16_t type;
        Bytes held;
        uint32_t claimedBytes;
    } cases[] = {
        {"16-bit", libpptparser::kRecordTextCharsAtom, testrec::Utf16(u"kept"), 80},
        {"8-bit", libpptparser::kRecordTextBytesAtom, {'k', 'e', 'p', 't'}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes text = Atom(c.type, c.held);
        for (int i = 0; i < 4; ++i) text[4 + i] = static_cast<uint8_t>(c.claimedBytes >> (8 * i));
        const Bytes box = testrec::Record(0xF, 0, libpptparser::kRecordEscherClientTextbox,
                                          Cat({Atom(libpptparser::kRecordTextHeaderAtom, U32s({4})), text}));
        Deck deck;
        deck.slides.push_back(Slide({SpShape(202, 1025, 0xA00, {ClientAnchor(576, 576, 1152, 864), box})}));
        const LoadResult r = LoadDeck(deck);
        EXPECT_EQ(OnlyShape(r).data.text.text, L"kept");
        EXPECT_TRUE(HasWarning(
            r, L"Slide 1: a shape's text claims 40 characters but the file holds 4; only those are shown (shape 1025)"))
            << base::encodings::Utf8FromWide(r.warnings.empty() ? L"no warning" : r.warnings.front().Text());
    }
}

TEST(LoaderAnimation, TheTimelineWinsOverOlderSettingsWhichBuildOneOtherwise) {
    // Older settings: fly from the left, on click, by first-level paragraphs, dim after.
    const Bytes info =
        Container(4116, {Atom(4081, Cat({U32s({0xFE0000FF, 0, 0, 0}), U16s({1, 1}), Bytes{2, 12, 0, 1, 0, 0, 0, 0}}))});
    auto animated = [&](uint32_t id) {
        return SpShape(1, id, 0xA00,
                       {ClientAnchor(0, 0, 800, 800), ClientData({info}), TextBox(4, u"one\rtwo\rthree")});
    };
    // A timeline whose main sequence fades the shape out on click.
    auto variant = [](uint16_t id, int32_t value) {
        return Atom(0xF142, Cat({Bytes{1}, U32s({static_cast<uint32_t>(value)})}), id);
    };
    const Bytes effect = Container(0xF144, {Container(0xF13D, {variant(0x14, 1), variant(0x09, 10), variant(0x0B, 2)}),
                                            Container(0xF13C, {Atom(11003, U32s({0, 1, 2049, 0, 0}))})});
    const Bytes main = Container(0xF144, {Container(0xF13D, {variant(0x14, 4)}), effect});
    const Bytes tags =
        Container(5000, {Container(5002, {CString(0, u"___PPT10"), Container(5003, {Container(0xF144, {main})})})});
    Deck deck;
    deck.slides.push_back(Slide({animated(1025)}, 256));
    deck.slides.push_back(Slide({animated(2049)}, 257));
    deck.slides[1].records.push_back(tags);
    const LoadResult r = LoadDeck(deck);
    ASSERT_EQ(r.document->Slides().size(), 2u);

    const AnimationData& a = OnlyShape(r, 0).data.animation;
    EXPECT_EQ(a.animate, msoTrue);
    EXPECT_EQ(a.entryEffect, 3329);  // fly from the left
    EXPECT_EQ(a.afterEffect, ppAfterEffectDim);
    EXPECT_EQ(a.dimColor.rgb, 0x0000FFu);
    EXPECT_EQ(a.textLevelEffect, ppAnimateByFirstLevel);
    const auto& built = r.document->Slides()[0]->effects;
    ASSERT_EQ(built.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(built[i]->data.effectType, msoAnimEffectFly);
        EXPECT_EQ(built[i]->data.direction, msoAnimDirectionLeft);
        EXPECT_EQ(built[i]->data.paragraph, static_cast<LONG>(i + 1));
        EXPECT_EQ(built[i]->data.triggerType, msoAnimTriggerOnPageClick);
    }

    const auto& own = r.document->Slides()[1]->effects;
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->data.effectType, msoAnimEffectFade);
    EXPECT_EQ(own[0]->data.exit, msoTrue);
    EXPECT_EQ(own[0]->data.shape, r.document->Slides()[1]->shapes[0]);
}

TEST(LoaderPictures, TheBlipStoreFindsPicturesInTheStreamAndCopiesStayBounded) {
    // One picture of 100 000 bytes in the "Pictures" stream, shown by ten shapes.
    Bytes png(100000, 0x42);
    png[0] = 0x89;
    png[1] = 'P';
    const Bytes blip =
        testrec::Record(0, 0x6E0, libpptparser::kRecordEscherBlipPng, Cat({Bytes(16, 0), Bytes{0xFF}, png}));
    Bytes entry = {6, 6};
    entry.resize(18, 0);
    entry = Cat({entry, U16s({0xFF}), U32s({static_cast<uint32_t>(blip.size()), 10, 0}), Bytes{0, 0, 0, 0}});
    const Bytes store = testrec::Record(0xF, 1, libpptparser::kRecordEscherBStoreContainer,
                                        testrec::Record(2, 6, libpptparser::kRecordEscherBSE, entry));
    Deck deck;
    deck.documentRecords.push_back(
        Container(libpptparser::kRecordPPDrawingGroup, {Container(libpptparser::kRecordEscherDggContainer, {store})}));
    std::vector<Bytes> shapes;
    for (uint32_t i = 0; i < 10; ++i)
        shapes.push_back(SpShape(75, 1025 + i, 0xA00, {Opt({{0x4104, 1}}), ClientAnchor(0, 0, 80, 80)}));
    deck.slides.push_back(Slide(shapes));
    const Bytes file = deck.SavedFile({{"Pictures", blip}});

    LoadOptions options;
    options.maxCopiedBytes = 350000;
    const LoadResult r = LoadPresentationFromMemory(file, L"pictures.ppt", options);
    const auto& loaded = r.document->Slides()[0]->shapes;
    ASSERT_EQ(loaded.size(), 10u);
    size_t withPicture = 0;
    for (const CHostShape* s : loaded) {
        EXPECT_EQ(s->data.type, msoPicture);
        if (!s->data.picture.imageBytes.empty()) {
            ++withPicture;
            EXPECT_EQ(s->data.picture.imageBytes, png);
        }
    }
    EXPECT_EQ(withPicture, 3u);
    EXPECT_TRUE(HasWarning(r, L"copies were left out"));

    // Without a limit in reach every shape has its picture.
    const LoadResult all = LoadPresentationFromMemory(file, L"pictures.ppt");
    for (const CHostShape* s : all.document->Slides()[0]->shapes)
        EXPECT_EQ(s->data.picture.imageBytes.size(), png.size());
}

TEST(LoaderPictures, ColourModeBrightnessContrastAndTransparentColourAsStored) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> props;
        MsoPictureColorType colorType;
        float brightness, contrast;
        bool transparent;
        ULONG transparentColor;
    };
    const Case cases[] = {
        {"nothing stored", {}, msoPictureAutomatic, 0.5f, 0.5f, false, 0},
        {"brightest and no contrast", {{0x109, 0x8000}, {0x108, 0}}, msoPictureAutomatic, 1.0f, 0.0f, false, 0},
        {"darkest, contrast doubled",
         {{0x109, 0xFFFF8000}, {0x108, 0x20000}},
         msoPictureAutomatic,
         0.0f,
         0.75f,
         false,
         0},
        {"washout", {{0x109, 0x599A}, {0x108, 0x4CCD}}, msoPictureWatermark, 0.85f, 0.15f, false, 0},
        // Bit 2 grey, bit 1 black and white, each with its use bit 16 higher.
        {"grayscale", {{0x13F, 0x00040004}}, msoPictureGrayscale, 0.5f, 0.5f, false, 0},
        {"black and white", {{0x13F, 0x00020002}}, msoPictureBlackAndWhite, 0.5f, 0.5f, false, 0},
        {"grey bit without its use bit", {{0x13F, 0x00000004}}, msoPictureAutomatic, 0.5f, 0.5f, false, 0},
        {"transparent green", {{0x107, 0x0000FF00}}, msoPictureAutomatic, 0.5f, 0.5f, true, 0x00FF00},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint16_t, uint32_t>> props = {{0x4104, 1}};
        props.insert(props.end(), c.props.begin(), c.props.end());
        Deck deck;
        deck.slides.push_back(Slide({SpShape(75, 1025, 0xA00, {Opt(props), ClientAnchor(0, 0, 80, 80)})}));
        const LoadResult loaded = LoadDeck(deck);
        const PictureData& p = OnlyShape(loaded).data.picture;
        EXPECT_EQ(p.colorType, c.colorType) << c.name;
        EXPECT_NEAR(p.brightness, c.brightness, 1e-3) << c.name;
        EXPECT_NEAR(p.contrast, c.contrast, 1e-3) << c.name;
        EXPECT_EQ(p.hasTransparencyColor, c.transparent) << c.name;
        if (c.transparent) {
            EXPECT_EQ(p.transparencyColor, c.transparentColor) << c.name;
        }
    }
}

// A shaded fill's back colour is opaque unless stored otherwise, and each colour keeps its
// transparency where the focus puts it.
TEST(LoaderFills, GradientColoursKeepTheirOwnTransparency) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> props;
        std::vector<std::pair<float, float>> stops;  // position, transparency
    };
    const Case cases[] = {
        {"back colour at the end", {{0x18C, 100}}, {{0.0f, 0.5f}, {1.0f, 0.0f}}},
        {"back colour at the start", {{0x18C, 0}}, {{0.0f, 0.0f}, {1.0f, 0.5f}}},
        {"back colour in the middle", {{0x18C, 50}}, {{0.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.5f}}},
        {"back colour's own opacity", {{0x18C, 100}, {0x184, 0x4000}}, {{0.0f, 0.5f}, {1.0f, 0.75f}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint16_t, uint32_t>> props = {
            {0x180, 7}, {0x181, 0x0000FF}, {0x182, 0x8000}, {0x183, 0xFF0000}};
        props.insert(props.end(), c.props.begin(), c.props.end());
        Deck deck;
        deck.slides.push_back(Slide({SpShape(1, 1025, 0xA00, {Opt(props), ClientAnchor(0, 0, 80, 80)})}));
        const LoadResult loaded = LoadDeck(deck);
        const FillData& f = OnlyShape(loaded).data.fill;
        ASSERT_EQ(f.type, msoFillGradient) << c.name;
        ASSERT_EQ(f.gradientStops.size(), c.stops.size()) << c.name;
        for (size_t i = 0; i < c.stops.size(); ++i) {
            EXPECT_NEAR(f.gradientStops[i].position, c.stops[i].first, 1e-3) << c.name << " stop " << i;
            EXPECT_NEAR(f.gradientStops[i].transparency, c.stops[i].second, 1e-3) << c.name << " stop " << i;
        }
    }
}

// The stored angle (16.16 degrees) turns the shading counter-clockwise from top-to-bottom; a
// negative one shades as its positive counterpart, so -90 and 270 run opposite ways.
TEST(LoaderFills, TheShadeAngleGivesTheDirectionOnTheSlide) {
    struct Case {
        double stored;  // degrees
        float angle;    // the host's: clockwise, 90 top to bottom
    };
    const Case cases[] = {{0, 90}, {90, 0}, {-90, 0}, {270, 180}, {45, 45}, {-45, 45}, {180, 270}};
    for (const Case& c : cases) {
        const auto fixed = static_cast<uint32_t>(static_cast<int32_t>(c.stored * 65536));
        Deck deck;
        deck.slides.push_back(
            Slide({SpShape(1, 1025, 0xA00, {Opt({{0x180, 7}, {0x18B, fixed}}), ClientAnchor(0, 0, 80, 80)})}));
        const LoadResult loaded = LoadDeck(deck);
        EXPECT_FLOAT_EQ(OnlyShape(loaded).data.fill.gradientAngle, c.angle) << "stored " << c.stored;
    }
}

// A warning raised while a slide is read names that slide, and the shape it is about, as data
// beside its text; one of a master names the master.
TEST(LoaderWarnings, NameTheSlideTheyWereRaisedOn) {
    Deck deck;
    deck.slides = {Slide({TextShape(1026, u"kept")}), Slide({SpShape(1, 2050, 0xA00, {})})};
    deck.masterShapes = {SpShape(1, 1030, 0xA00, {})};
    const LoadResult r = LoadDeck(deck);
    ASSERT_EQ(r.warnings.size(), 2u);
    // The master is read first; it is no slide, so its text names it.
    EXPECT_EQ(r.warnings[0].text, L"a master: a shape has no anchor; it is placed at 0,0");
    EXPECT_EQ(r.warnings[0].slide, 0);
    EXPECT_EQ(r.warnings[0].shapeId, 1030u);
    EXPECT_EQ(r.warnings[1].text, L"a shape has no anchor; it is placed at 0,0");
    EXPECT_EQ(r.warnings[1].slide, 2);
    EXPECT_EQ(r.warnings[1].shapeId, 2050u);
    EXPECT_EQ(r.warnings[1].Text(), L"Slide 2: a shape has no anchor; it is placed at 0,0 (shape 2050)");
}
