// Text as the loader hands it to the layout: text that shrinks to fit its frame, a run whose
// colour the file leaves undefined, and an exact line spacing.

#include "CfbBuilder.h"
#include "DeckBuilder.h"
#include "fonts/layout/TextLayout.h"
#include "powerpoint/layout/HostTextLayout.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace PowerPoint::Loader;
using namespace testdeck;
using testrec::Atom;
using testrec::Bytes;
using testrec::Cat;
using testrec::U16s;
using testrec::U32s;

namespace {

const CHostShape& LoadOne(const Deck& deck) {
    static LoadResult r;
    r = LoadPresentationFromMemory(deck.SavedFile(), L"deck.ppt");
    if (r.document->Slides().empty() || r.document->Slides()[0]->shapes.empty()) throw std::runtime_error("no shape");
    return *r.document->Slides()[0]->shapes.front();
}

// A text box one inch wide and half an inch tall.
Deck OneTextBox(const std::u16string& text, const std::vector<std::pair<uint16_t, uint32_t>>& props,
                std::initializer_list<Bytes> textRecords = {}) {
    Deck deck;
    deck.slides.push_back(Slide(
        {SpShape(202, 1025, 0xA00, {Opt(props), ClientAnchor(576, 576, 1152, 864), TextBox(4, text, textRecords)})}));
    return deck;
}

// How far the shape's laid-out lines reach down.
float TextHeight(const CHostShape& shape) {
    fonts::layout::TextLayoutInput in;
    std::vector<fonts::layout::RunStyle> styles;
    for (const FontData& f : shape.data.text.charFonts) {
        fonts::layout::RunStyle s;
        s.fontName = f.name;
        s.size = f.size;
        styles.push_back(s);
    }
    fonts::layout::Frame frame;
    frame.left = shape.data.left;
    frame.top = shape.data.top;
    frame.width = shape.data.width;
    frame.height = shape.data.height;
    std::vector<fonts::layout::ParagraphFormat> formats;
    for (const ParagraphData& p : shape.data.text.paragraphs) {
        fonts::layout::ParagraphFormat f;
        f.spaceWithin = p.spaceWithin;
        formats.push_back(f);
    }
    fonts::layout::CTextLayout layout;
    layout.SetInput(fonts::layout::TextLayoutInput::FromCharacters(shape.data.text.text, styles, formats, frame));
    const auto& lines = layout.Lines();
    return lines.empty() ? 0.0f : lines.back().bounds.top + lines.back().bounds.height - lines.front().bounds.top;
}

}  // namespace

TEST(TextFromFile, TextThatShrinksToFitIsLaidOutAtTheSizeShown) {
    const std::u16string longText = u"one two three four five six seven eight nine ten";
    const uint32_t fitText = 0x10001;  // the use bit and the flag of fitting text to the shape
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<std::pair<uint16_t, uint32_t>> props;
        bool shrunk;   // smaller than the 18 points the text has
        float size;    // 0: any size that lets the text fit
        float within;  // line spacing as stored afterwards
    } cases[] = {
        {"the scale the file kept", u"short", {{0xBF, fitText}, {0x86, 0x8000}}, true, 9.0f, 1.0f},
        {"a kept scale shows the nearest whole point", u"short", {{0xBF, fitText}, {0x86, 0xC000}}, true, 14.0f, 1.0f},
        {"a scale found for overflowing text", longText, {{0xBF, fitText}}, true, 0.0f, 0.8f},
        {"text that fits stays as it is", u"short", {{0xBF, fitText}}, false, 18.0f, 1.0f},
        {"overflowing text without the flag", longText, {}, false, 18.0f, 1.0f},
        {"the flag's use bit unset", longText, {{0xBF, 0x1}}, false, 18.0f, 1.0f},
        {"a scale of 1 or more is none", u"short", {{0xBF, fitText}, {0x86, 0x10000}}, false, 18.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CHostShape& shape = LoadOne(OneTextBox(c.text, c.props));
        const TextData& t = shape.data.text;
        ASSERT_FALSE(t.charFonts.empty());
        for (const FontData& f : t.charFonts) {
            if (c.size > 0)
                EXPECT_FLOAT_EQ(f.size, c.size);
            else
                EXPECT_LT(f.size, 18.0f);
        }
        ASSERT_FALSE(t.paragraphs.empty());
        EXPECT_NEAR(t.paragraphs[0].spaceWithin, c.within, 1e-5);
        const float room = shape.data.height - t.marginTop - t.marginBottom;
        if (c.shrunk) {
            EXPECT_LE(TextHeight(shape), room);
        } else if (c.text == longText) {
            EXPECT_GT(TextHeight(shape), room);  // the case shows overflowing text
        }
    }
}

TEST(TextFromFile, AnUndefinedRunColourTakesTheInheritedOne) {
    // The master's style of other text is red; the run's own colour has the index of "undefined".
    Deck deck =
        OneTextBox(u"Hello", {}, {StyleRuns({ParagraphRun(6, 0, 0)}, {CharacterRun(6, 0x40000, U32s({0xFFFFFFFF}))})});
    deck.masterRecords.push_back(Atom(4003, Cat({U16s({1}), U32s({0}), U32s({0x40000}), U32s({0xFE0000FF})}), 4));
    const TextData& t = LoadOne(deck).data.text;
    ASSERT_EQ(t.charFonts.size(), 5u);
    for (const FontData& f : t.charFonts) EXPECT_EQ(f.color.rgb, 0x0000FFu);

    // A defined colour of the run still wins.
    Deck own =
        OneTextBox(u"Hello", {}, {StyleRuns({ParagraphRun(6, 0, 0)}, {CharacterRun(6, 0x40000, U32s({0xFE00FF00}))})});
    own.masterRecords = deck.masterRecords;
    EXPECT_EQ(LoadOne(own).data.text.charFonts[0].color.rgb, 0x00FF00u);
}

namespace {

// One slide shape two inches wide and one tall, with the text of the given type (body: 1).
Deck OneSlideShape(std::initializer_list<Bytes> clientData, const std::vector<std::pair<uint16_t, uint32_t>>& props,
                   const std::u16string& text, uint32_t textType) {
    Bytes client = clientData.size() ? ClientData(clientData) : Bytes();
    Deck deck;
    deck.slides.push_back(Slide(
        {SpShape(1, 1025, 0xA00, {Opt(props), ClientAnchor(576, 576, 1728, 1152), client, TextBox(textType, text)})}));
    return deck;
}

}  // namespace

TEST(TextFromFile, OverflowingBodyTextIsFittedToItsPlaceholder) {
    const std::u16string longText =
        u"one two three four five six\rseven eight nine ten eleven\rtwelve thirteen fourteen\rfifteen sixteen";
    const std::u16string shortText = u"short";
    const std::u16string blankLinesAtTheEnd = u"short\rtext\r\r\r\r";
    struct Case {
        const char* what;
        std::vector<Bytes> client;
        std::vector<std::pair<uint16_t, uint32_t>> props;
        std::u16string text;
        uint32_t textType;
        bool fitted;
    } cases[] = {
        {"a body placeholder whose text overflows", {Placeholder(14, 1)}, {}, longText, 1, true},
        {"a body placeholder a line too long", {Placeholder(14, 1)}, {}, u"one\rtwo\rthree\rfour", 1, true},
        {"an object placeholder whose text overflows", {Placeholder(19, 1)}, {}, longText, 1, true},
        {"a body placeholder whose text fits", {Placeholder(14, 1)}, {}, shortText, 1, false},
        {"a body placeholder overflowing by blank lines only", {Placeholder(14, 1)}, {}, blankLinesAtTheEnd, 1, false},
        {"a body placeholder that grows with its text", {Placeholder(14, 1)}, {{0xBF, 0x20002}}, longText, 1, false},
        {"a title placeholder", {Placeholder(13, 0)}, {}, longText, 0, false},
        {"a text box", {}, {}, longText, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deck deck = c.client.empty() ? OneSlideShape({}, c.props, c.text, c.textType)
                                     : OneSlideShape({c.client[0]}, c.props, c.text, c.textType);
        const CHostShape& shape = LoadOne(deck);
        const TextData& t = shape.data.text;
        ASSERT_EQ(t.text.size(), c.text.size());
        const float room = shape.data.height - t.marginTop - t.marginBottom;
        const float height = TextHeight(shape);
        if (c.fitted) {
            // Every paragraph by the same factor, and what is drawn lies inside the placeholder.
            const float size = t.charFonts.front().size;
            EXPECT_LT(size, 18.0f);
            EXPECT_GT(size, 4.5f);
            for (const FontData& f : t.charFonts) EXPECT_FLOAT_EQ(f.size, size);
            EXPECT_FLOAT_EQ(size, std::round(size)) << "a fitted size is shown in whole points";
            // The lines closer as well, by half as much as the font is smaller (the size shown is
            // the nearest whole point), by a fifth of a line at most.
            auto closer = [](float scale) { return std::min(0.2f, (1.0f - scale) / 2); };
            for (const ParagraphData& p : t.paragraphs) {
                EXPECT_LE(p.spaceWithin, 1.0f - closer((size + 0.5f) / 18.0f) + 1e-4f);
                EXPECT_GE(p.spaceWithin, 1.0f - closer((size - 0.5f) / 18.0f) - 1e-4f);
            }
            EXPECT_LE(height, room + 0.01f);
        } else {
            for (const FontData& f : t.charFonts) EXPECT_FLOAT_EQ(f.size, 18.0f);
            for (const ParagraphData& p : t.paragraphs) EXPECT_FLOAT_EQ(p.spaceWithin, 1.0f);
            if (c.text != shortText) {
                EXPECT_GT(height, room);  // the case shows overflowing text
            }
        }
    }
}

// A bulleted list stored with an exact spacing of 27 points and 6 after each paragraph, its
// bullets in a face that stands taller than the text's: each paragraph starts 33 points below
// the one before, as the file states.
TEST(TextFromFile, AnExactLineSpacingIsThePitchOfABulletedList) {
    const std::u16string text = u"one\rtwo\rthree\rfour\rfive";
    const uint32_t count = static_cast<uint32_t>(text.size() + 1);
    // Bullet shown in its own face (the first of the deck's fonts, the text's is the second);
    // line spacing -216 and space after -48: master units, 27 and 6 points.
    const Bytes style =
        StyleRuns({ParagraphRun(count, 0, 0xF | 0x10 | 0x80 | 0x1000 | 0x4000, U16s({0x3, 0x2022, 0, 0xFF28, 0xFFD0}))},
                  {CharacterRun(count, 0x10000 | 0x20000, U16s({1, 20}))});
    Deck deck;
    deck.slides.push_back(
        Slide({SpShape(202, 1025, 0xA00, {Opt({}), ClientAnchor(576, 576, 4032, 2304), TextBox(4, text, {style})})}));
    const LoadResult r = LoadPresentationFromMemory(deck.SavedFile(), L"deck.ppt");
    ASSERT_FALSE(r.document->Slides().empty());
    ASSERT_FALSE(r.document->Slides()[0]->shapes.empty());
    CHostShape* shape = r.document->Slides()[0]->shapes.front();
    ASSERT_EQ(shape->data.text.paragraphs.size(), 5u);
    for (const ParagraphData& p : shape->data.text.paragraphs) {
        ASSERT_EQ(p.bullet.visible, msoTrue);
        ASSERT_EQ(p.lineRuleWithin, msoFalse);
        ASSERT_FLOAT_EQ(p.spaceWithin, 27.0f);
    }
    const auto& lines = LayoutOf(shape).Lines();
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i].bounds.top - lines[i - 1].bounds.top, 33.0f, 1e-3) << "paragraph " << i + 1;
}
