// Both text paths over the same slides: the written sprites of plain, linked, shadowed and
// embossed text, linked characters counted alike end to end, and every stretch placed where the
// host's layout drew it, by either path.
#include "TextPathFixture.h"

#include "fonts/FaceChoice.h"
#include "genswf/movie/SlideActions.h"

using namespace textpaths;

namespace {

// Selects which one decoration LookBox puts on its text. Plain sets none of them, and it is tried
// only by the index-path test. SCOPED_TRACE prints the value as a number, so a failure shows 0 for
// Plain, 1 for Linked, 2 for Shadowed and 3 for Embossed.
enum Look { Plain, Linked, Shadowed, Embossed };

// "Hi there" in 20-point text, "there" linked when asked.
CHostShape* LookBox(TextSlide& deck, Look look) {
    // The box's left edge of 100 points becomes moveX 1960 twips in every golden, as (100 - 2) x
    // 20. The top of 50 points feeds the y of 49.342 worked out above the tests.
    CHostShape* box = deck.AddText(L"Body", 100, 50, 300, 100);
    FontData font = TextFont(20);
    // The goldens write this value as #c00000 on every face field. Shadow, emboss and link fields
    // show other colours, so a wrong field colour points at the decoration rather than at this
    // run.
    font.color.rgb = 0x0000C0;
    // Shadow and emboss are set from the one look, so at most one of them is on. Plain and Linked
    // leave both off.
    font.shadow = look == Shadowed ? msoTrue : msoFalse;
    font.emboss = look == Embossed ? msoTrue : msoFalse;
    box->data.text.AddRun(L"Hi there", font);
    if (look == Linked) {
        TextLinkData link;
        // Start 3 and length 5 cover "there", characters 3 to 7 of "Hi there". That is why every
        // golden splits the run into a "Hi " field and a "there" field even when nothing is
        // linked.
        link.start = 3;
        link.length = 5;
        // The hyperlink action gives the link non-empty click settings. That is what turns "there"
        // into a button in the Linked goldens.
        link.click.action = ppActionHyperlink;
        link.click.hyperlink.address = L"http://example.com/";
        box->data.text.links.push_back(link);
    }
    // Each test calls MakeMovie on the deck after this and before reading either path, so the
    // movie sees the finished text.
    return box;
}

// Builds the text-frame path for the box and exports only paragraph 0 into a fresh parent. It
// returns that parent as XML. The context is built from the raw content pointer, so it is used
// only while the FramePath local is alive.
std::string FrameSprite(TextSlide& deck, CHostShape* box) {
    FramePath path = deck.Frame(box);
    CTextExportContext context(path.content.get());
    auto parent = deck.Parent();
    // Only the first paragraph is written. LookBox's text has no paragraph break, so it holds the
    // whole text.
    path.content->GetParagraph(0)->ExportSprite(context)->Write(parent);
    return Xml(parent);
}

// Gets the shape built for the box and writes text sprite 0 of its text index. If there is no
// index, the EXPECT records the failure and the empty string makes the golden comparison fail too,
// so nothing is read through a null index.
std::string IndexSprite(TextSlide& deck, CHostShape* box) {
    std::shared_ptr<CShape> shape = deck.SlideShape(box);
    EXPECT_TRUE(shape->GetTextIndex());
    if (!shape->GetTextIndex()) return std::string();
    auto parent = deck.Parent();
    shape->GetTextIndex()->GetTextSprite(0)->Write(parent);
    return Xml(parent);
}

// Despite its name, this keeps the faces whose bullet flag equals the argument. With false it
// returns the text faces, and with true the bullet faces, in their original order. The pairwise
// comparison below relies on that order.
std::vector<Face> Without(const std::vector<Face>& faces, bool bullets) {
    std::vector<Face> out;
    for (const Face& face : faces)
        if (face.bullet == bullets) out.push_back(face);
    return out;
}

}  // namespace

// Worked out by hand for both paths: the line is 1.2 x 20 = 24 points tall and its baseline
// 24 x 1854 / 2288 = 19.448 down, so a field's top is 19.448 - 18.105 (the ascent) = 1.342 below
// the line's and y = 50 + 1.342 - 2 = 49.342 (986 twips, cut to whole twips). A shadow stands
// 20 x 0.0405 = 0.81 units right of and below its face (+16 twips); the emboss copies one unit
// either side (+-20 twips) in 3/5 of white (#999999), white and the white behind the text. The
// field sizes are the text's plus 5 (face), 10 (shadow, light and base copies) or 0 (dark copy)
// on the text-frame path and plus 10 everywhere on the other. Linked text takes the slide's
// hyperlink colour (white in the builder's colour scheme), is underlined and shown by a button.

// The written sprite of each look on the text-frame path.
TEST(BothPaths, FrameSpriteOfEachLook) {
    REQUIRE_TEXT_FONTS();
    struct Case {
        Look look;
        const char* golden;
    };
    // There is no Plain case here. Horizontal steps show the shared layout: "there" starts at 2448
    // = 1960 + 488, the advance of "Hi " at 20 points. Frame fields are that text size plus 100
    // twips: 488 + 100 = 588 wide and 480 + 100 = 580 tall, where 480 twips is the 24-point line.
    // Decoration fields are written first, so they stand beneath the face.
    const Case cases[] = {
        {Linked,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"588tw\" height=\"580tw\" color=\"#c00000\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"1011tw\" height=\"580tw\" color=\"#ffffff\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" "
         "wordWrap=\"0\"><![CDATA[<U>there</U>]]></htmlText>"
         "<button id=\"button0\" type=\"push\" up=\"txt1\" over=\"txt1\" down=\"txt1\" hit=\"txt1\"/>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show1\" objectId=\"button0\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "</frame></layer></layers></sprite></test>"},
        {Shadowed,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#c0c0c0\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#c0c0c0\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" "
         "wordWrap=\"0\"><![CDATA[there]]></htmlText>"
         "<htmlText id=\"txt2\" x=\"0tw\" y=\"0tw\" width=\"588tw\" height=\"580tw\" color=\"#c00000\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt3\" x=\"0tw\" y=\"0tw\" width=\"1011tw\" height=\"580tw\" color=\"#c00000\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" "
         "wordWrap=\"0\"><![CDATA[there]]></htmlText>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1976tw\" moveY=\"1003tw\"/>"
         "<show id=\"show1\" objectId=\"txt1\" moveX=\"2465tw\" moveY=\"1003tw\"/>"
         "<show id=\"show2\" objectId=\"txt2\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show3\" objectId=\"txt3\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "</frame></layer></layers></sprite></test>"},
        {Embossed,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"488tw\" height=\"480tw\" color=\"#999999\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"911tw\" height=\"480tw\" color=\"#999999\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[there]]></htmlText>"
         "<htmlText id=\"txt2\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#ffffff\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt3\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#ffffff\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" "
         "wordWrap=\"0\"><![CDATA[there]]></htmlText>"
         "<htmlText id=\"txt4\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#ffffff\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" wordWrap=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt5\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#ffffff\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" selectable=\"0\" "
         "wordWrap=\"0\"><![CDATA[there]]></htmlText>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1980tw\" moveY=\"1006tw\"/>"
         "<show id=\"show1\" objectId=\"txt1\" moveX=\"2468tw\" moveY=\"1006tw\"/>"
         "<show id=\"show2\" objectId=\"txt2\" moveX=\"1940tw\" moveY=\"966tw\"/>"
         "<show id=\"show3\" objectId=\"txt3\" moveX=\"2428tw\" moveY=\"966tw\"/>"
         "<show id=\"show4\" objectId=\"txt4\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show5\" objectId=\"txt5\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "</frame></layer></layers></sprite></test>"},
    };
    // Each case gets a new deck, which is why sprite, text and show ids start again at spr0, txt0
    // and show0 in every golden.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.look));
        TextSlide deck;
        CHostShape* box = LookBox(deck, c.look);
        // The frame-path test builds with the default arguments. The index-path tests pass a scale
        // of 1 and true.
        deck.MakeMovie();
        EXPECT_EQ(c.golden, FrameSprite(deck, box));
    }
}

// The written text sprite of each look on the shape-text-index path.
TEST(BothPaths, IndexSpriteOfEachLook) {
    REQUIRE_TEXT_FONTS();
    struct Case {
        Look look;
        const char* golden;
    };
    // Index goldens differ from frame ones in four ways. Every field is text size plus 200 twips
    // (488 → 688, 480 → 680). wordWrap is written before selectable. The frame ends with
    // actionStop. Field ids go run by run, each run's decoration fields first, while the shows
    // keep the drawing order: shadow then face, or dark, light, face.
    const Case cases[] = {
        {Plain,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#c00000\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#c00000\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[there]]></htmlText>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show1\" objectId=\"txt1\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "<actions><actionStop/></actions>"
         "</frame></layer></layers></sprite></test>"},
        {Linked,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#c00000\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#ffffff\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[<U>there</U>]]></htmlText>"
         "<button id=\"button0\" type=\"push\" up=\"txt1\" over=\"txt1\" down=\"txt1\" hit=\"txt1\"/>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show1\" objectId=\"button0\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "<actions><actionStop/></actions>"
         "</frame></layer></layers></sprite></test>"},
        {Shadowed,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#c0c0c0\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#c00000\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt2\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#c0c0c0\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[there]]></htmlText>"
         "<htmlText id=\"txt3\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#c00000\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[there]]></htmlText>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1976tw\" moveY=\"1003tw\"/>"
         "<show id=\"show1\" objectId=\"txt2\" moveX=\"2465tw\" moveY=\"1003tw\"/>"
         "<show id=\"show2\" objectId=\"txt1\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show3\" objectId=\"txt3\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "<actions><actionStop/></actions>"
         "</frame></layer></layers></sprite></test>"},
        {Embossed,
         "<test><sprite id=\"spr0\"><objects>"
         "<htmlText id=\"txt0\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#999999\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt1\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#ffffff\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt2\" x=\"0tw\" y=\"0tw\" width=\"688tw\" height=\"680tw\" color=\"#ffffff\" fontId=\"fnt0\" "
         "fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" selectable=\"0\"><![CDATA[Hi ]]></htmlText>"
         "<htmlText id=\"txt3\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#999999\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[there]]></htmlText>"
         "<htmlText id=\"txt4\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#ffffff\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[there]]></htmlText>"
         "<htmlText id=\"txt5\" x=\"0tw\" y=\"0tw\" width=\"1111tw\" height=\"680tw\" color=\"#ffffff\" "
         "fontId=\"fnt0\" fontSize=\"400tw\" multiline=\"0\" wordWrap=\"0\" "
         "selectable=\"0\"><![CDATA[there]]></htmlText>"
         "</objects><layers><layer><frame index=\"0\">"
         "<show id=\"show0\" objectId=\"txt0\" moveX=\"1980tw\" moveY=\"1006tw\"/>"
         "<show id=\"show1\" objectId=\"txt3\" moveX=\"2468tw\" moveY=\"1006tw\"/>"
         "<show id=\"show2\" objectId=\"txt1\" moveX=\"1940tw\" moveY=\"966tw\"/>"
         "<show id=\"show3\" objectId=\"txt4\" moveX=\"2428tw\" moveY=\"966tw\"/>"
         "<show id=\"show4\" objectId=\"txt2\" moveX=\"1960tw\" moveY=\"986tw\"/>"
         "<show id=\"show5\" objectId=\"txt5\" moveX=\"2448tw\" moveY=\"986tw\"/>"
         "<actions><actionStop/></actions>"
         "</frame></layer></layers></sprite></test>"},
    };
    for (const Case& c : cases) {
        // The trace prints the enum number of the look, so 0 marks the Plain case that only this
        // test has.
        SCOPED_TRACE(int(c.look));
        TextSlide deck;
        CHostShape* box = LookBox(deck, c.look);
        // Passes the same scale of 1 together with the true flag that the link-counting test also
        // uses.
        deck.MakeMovie(1.0f, true);
        EXPECT_EQ(c.golden, IndexSprite(deck, box));
    }
}

// A link over characters [3, 8) links exactly those characters on both paths: no stretch
// reaches one character before or after it.
TEST(BothPaths, LinkedCharactersCountFromZeroOnBothPaths) {
    REQUIRE_TEXT_FONTS();
    // Links of three characters over "one two three": start 0 covers "one", 3 covers " tw" and 5
    // covers "wo ". Links that begin at a space or mid-word expose a count that is off by one,
    // such as "ne " or "e t" for start 0 or 3.
    for (LONG start : {0, 3, 5}) {
        SCOPED_TRACE(start);
        TextSlide deck;
        // Box 400 points wide. The loops below walk every line anyway, so the checks hold however
        // the text wraps.
        CHostShape* box = deck.AddText(L"Body", 100, 50, 400, 100);
        box->data.text.AddRun(L"one two three", TextFont(18));
        TextLinkData link;
        link.start = start;
        link.length = 3;
        link.click.action = ppActionHyperlink;
        link.click.hyperlink.address = L"http://example.com/";
        box->data.text.links.push_back(link);
        deck.MakeMovie(1.0f, true);
        // The expected text is cut from the shape's own text by the same start and length. It is
        // turned to UTF-8 so both sides compare as narrow strings.
        const std::string linked = U8(box->data.text.text.substr(std::size_t(start), 3));

        FramePath frame = deck.Frame(box);
        std::string fromFrame;
        // Joins, in order, every piece of paragraph 0 that carries non-empty action settings.
        // However the link is split into pieces, the join must be exactly the linked characters,
        // with no neighbour on either side.
        for (std::size_t l = 0; l < frame.content->GetParagraph(0)->GetLineCount(); ++l)
            for (const auto& piece : frame.content->GetParagraph(0)->GetLine(l)->GetPieces())
                if (piece->GetActionSettings() && !piece->GetActionSettings()->IsEmpty())
                    fromFrame += U8(piece->GetText());
        EXPECT_EQ(linked, fromFrame);

        std::shared_ptr<CShape> shape = deck.SlideShape(box);
        // ASSERT ends the test here, since the loop below would read through a missing index.
        ASSERT_TRUE(shape->GetTextIndex());
        std::string fromIndex;
        // The index path nests paragraphs, lines, words and fields. Only fields that report a text
        // hyperlink count, joined in document order.
        for (const auto& paragraph : shape->GetTextIndex()->GetTextSprite(0)->GetParagraphs())
            for (const auto& line : paragraph->lines)
                for (const auto& word : line->words)
                    for (const auto& field : word->fields)
                        if (field->HasTextHyperlink()) fromIndex += U8(field->GetText());
        EXPECT_EQ(linked, fromIndex);
    }
}

// Wrapped, aligned, mixed, vertical and bulleted text at several scales: the shape-text-index
// path puts every stretch where the layout drew it, and both paths place the same slide alike.
TEST(BothPaths, SameSlideSamePlaces) {
    REQUIRE_TEXT_FONTS();
    struct Case {
        const char* name;
        PpParagraphAlignment alignment;
        MsoTextOrientation orientation;
        float scale;
        bool mixed;
        PpBulletType bullet;
    };
    const Case cases[] = {
        {"wrapped", ppAlignLeft, msoTextOrientationHorizontal, 1.0f, false, ppBulletNone},
        {"right-aligned", ppAlignRight, msoTextOrientationHorizontal, 1.0f, false, ppBulletNone},
        {"centred at scale 2", ppAlignCenter, msoTextOrientationHorizontal, 2.0f, false, ppBulletNone},
        {"mixed sizes", ppAlignLeft, msoTextOrientationHorizontal, 1.0f, true, ppBulletNone},
        {"vertical", ppAlignLeft, msoTextOrientationVerticalFarEast, 1.0f, false, ppBulletNone},
        {"vertical mixed at scale 1.5", ppAlignLeft, msoTextOrientationVerticalFarEast, 1.5f, true, ppBulletNone},
        {"bullets at scale 0.5", ppAlignLeft, msoTextOrientationHorizontal, 0.5f, false, ppBulletUnnumbered},
        {"numbers", ppAlignLeft, msoTextOrientationHorizontal, 1.0f, true, ppBulletNumbered},
        {"vertical numbers at scale 2", ppAlignLeft, msoTextOrientationVerticalFarEast, 2.0f, false, ppBulletNumbered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSlide deck;
        // A box only 160 points wide, so the 18-point paragraph must wrap onto several lines.
        CHostShape* box = deck.AddText(L"Body", 100, 50, 160, 240);
        box->data.text.orientation = c.orientation;
        box->data.text.rulerLevels[0] = {0, 27};
        ParagraphData format;
        format.alignment = c.alignment;
        if (c.bullet != ppBulletNone) {
            format.bullet.visible = msoTrue;
            format.bullet.type = c.bullet;
        }
        // All three runs share the one paragraph format. The "\r" in the last run starts a second
        // paragraph, so bulleted cases have exactly two bullets. In the mixed cases the middle run
        // is 30 points and the last 12.
        box->data.text.AddRun(L"A paragraph long enough ", TextFont(18), format);
        box->data.text.AddRun(L"to wrap ", TextFont(c.mixed ? 30 : 18), format);
        box->data.text.AddRun(L"onto further lines\rAnd one more.", TextFont(c.mixed ? 12 : 18), format);
        // Only the scale is passed here. The index path is still checked below, on the movie this
        // builds.
        deck.MakeMovie(c.scale);

        std::shared_ptr<CShape> shape = deck.SlideShape(box);
        ASSERT_TRUE(shape->GetTextIndex());
        // Only the index faces are checked against the layout directly. The frame faces are then
        // held to match them one by one, so both are tied to the layout.
        const std::vector<Face> index = IndexFaces(*shape->GetTextIndex(), deck.Parent());
        ExpectAtLayout(index, box, c.scale);
        const std::vector<Face> frame = FrameFaces(deck.Frame(box));

        for (bool bullets : {false, true}) {
            const std::vector<Face> a = Without(frame, bullets), b = Without(index, bullets);
            // For text faces the check reduces to both paths having the same count. For bullet
            // faces the index path must show exactly 2 (one per paragraph) when bullets are on,
            // and none when they are off.
            EXPECT_EQ(bullets && c.bullet != ppBulletNone ? 2u : bullets ? 0u : a.size(), b.size());
            // ASSERT stops before the loop could index past the shorter list. It also ends the
            // whole test, so later cases do not run after a mismatch.
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                SCOPED_TRACE(U8(a[i].text));
                EXPECT_EQ(U8(a[i].text), U8(b[i].text));
                EXPECT_EQ(a[i].color, b[i].color);
                EXPECT_EQ(U8(a[i].html), U8(b[i].html));
                // The six matrix components are compared one by one within 1e-3. The streamed k
                // names the one that differs: 0 to 3 for a to d, 4 for tx, 5 for ty.
                const float m[6] = {a[i].matrix.a, a[i].matrix.b,  a[i].matrix.c,
                                    a[i].matrix.d, a[i].matrix.tx, a[i].matrix.ty};
                const float n[6] = {b[i].matrix.a, b[i].matrix.b,  b[i].matrix.c,
                                    b[i].matrix.d, b[i].matrix.tx, b[i].matrix.ty};
                for (int k = 0; k < 6; ++k) EXPECT_NEAR(m[k], n[k], 1e-3f) << k;
            }
        }
        // Bullets of the index path stand where the layout drew them too.
        auto layout = TextSlide::Layout(box);
        int k = 0;
        for (const Face& face : Without(index, true)) {
            const fonts::layout::BulletPlacement expected = layout->BulletOf(k++);
            EXPECT_EQ(U8(expected.text), U8(face.text));
            // The bullet's baseline origin is worked out from the face at the case's scale. It is
            // held within 0.05 of where the layout put that bullet.
            const Baseline at = BaselineOf(face, c.scale);
            EXPECT_NEAR(expected.originX, at.x, 0.05f);
            EXPECT_NEAR(expected.originY, at.y, 0.05f);
        }
    }
}

// Characters the run's face lacks come from the face the host's layout measured them in, by
// either path, and sit where the layout put them; a character no installed face has stays in the
// text, in a field of its own, and one warning names the slide, the shape and the character.
TEST(BothPaths, EveryCharacterInTheFaceTheLayoutChoseOrKeptWithAWarning) {
    REQUIRE_TEXT_FONTS();
    const wchar_t kanji = 0x8868, nowhere = wchar_t(0x10FFFD);
    REQUIRE_CJK_FACE();
    // The face the font lookup picks for the kanji when asked from a plain Arial run. The embedded
    // font that holds the kanji must carry this face's family name.
    const fonts::CharFace face = fonts::FaceForChar(L"Arial", L"", false, false, char32_t(kanji));
    // Seven characters: "ab ", the kanji, "c", the character no face is expected to have, then
    // "d".
    const std::wstring text = std::wstring(L"ab ") + kanji + L"c" + nowhere + L"d";
    TextSlide deck;
    CHostShape* box = deck.AddText(L"Body", 100, 50, 300, 100);
    box->data.text.AddRun(text, TextFont(20));
    deck.MakeMovie();

    std::shared_ptr<CShape> shape = deck.SlideShape(box);
    ASSERT_TRUE(shape->GetTextIndex());
    const std::vector<Face> index = IndexFaces(*shape->GetTextIndex(), deck.Parent());
    ExpectAtLayout(index, box);
    const std::vector<Face> frame = FrameFaces(deck.Frame(box));
    ExpectAtLayout(frame, box);
    for (const std::vector<Face>* faces : {&index, &frame}) {
        std::wstring shown;
        for (const Face& f : *faces) shown += f.text;
        // Joining every face's text must give back the whole text on each path, so no character is
        // dropped, doubled or reordered. That includes the one no face has.
        EXPECT_EQ(U8(shown), U8(text));
        bool sawKanji = false, sawNowhere = false;
        for (const Face& f : *faces) {
            sawKanji = sawKanji || f.text.find(kanji) != std::wstring::npos;
            // That character must be a face whose text is exactly it, not part of a longer field.
            sawNowhere = sawNowhere || f.text == std::wstring(1, nowhere);
            // Each face's markup must contain its text's last character, so no field is written
            // with its text lost.
            EXPECT_NE(std::wstring::npos, f.html.find(f.text.back())) << U8(f.text);
        }
        EXPECT_TRUE(sawKanji);
        EXPECT_TRUE(sawNowhere);  // a field of its own
    }
    // The kanji's embedded font is the layout's face; nothing records the character none has.
    std::shared_ptr<SwfFont> kanjiFont;
    // Every font entry is checked. The last one using the kanji is kept, and no entry may list the
    // character without a face among its used characters.
    for (const FontEntry& entry : deck.movie->GetFontManager()->GetEntries()) {
        if (entry.font->GetUsedChars().find(kanji) != std::wstring::npos) kanjiFont = entry.font;
        EXPECT_EQ(std::wstring::npos, entry.font->GetUsedChars().find(nowhere));
    }
    ASSERT_TRUE(kanjiFont);
    EXPECT_EQ(U8(kanjiFont->GetFamilyName()), U8(face.metrics->FamilyName()));

    // Warnings are read only after the fonts are exported.
    deck.movie->GetFontManager()->ExportFonts(deck.scratch.FolderPath());
    const std::vector<std::wstring>& warnings = deck.movie->GetProgressSink()->GetWarnings();
    // Exactly one warning, although both paths met the character.
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 can only match at the start, so this checks that the warning begins
    // with the slide, shape and name prefix.
    EXPECT_EQ(0u, warnings[0].rfind(L"Slide 1, shape 1 (Body): ", 0)) << U8(warnings[0]);
    EXPECT_NE(std::wstring::npos, warnings[0].find(L"U+10FFFD"));
}

// Characters no face has, in two runs of one shape in two fonts: each run's are warned with its
// own font, once whichever path met them first.
TEST(BothPaths, CharactersMissingFromTwoFontsOfAShapeAreWarnedEachWithItsFont) {
    REQUIRE_TEXT_FONTS();
    TextSlide deck;
    CHostShape* box = deck.AddText(L"Body", 100, 50, 300, 100);
    // Two runs in two fonts, each ending in its own character that no face is expected to have.
    box->data.text.AddRun(L"ab" + std::wstring(1, wchar_t(0x10FFFD)), TextFont(20, L"Arial"));
    box->data.text.AddRun(L"cd" + std::wstring(1, wchar_t(0x10FFFC)), TextFont(20, L"Times New Roman"));
    deck.MakeMovie();
    std::shared_ptr<CShape> shape = deck.SlideShape(box);
    ASSERT_TRUE(shape->GetTextIndex());
    // Both paths are built only for the warnings they record, and their faces are dropped. The
    // expected list below must hold whichever path met each character first.
    IndexFaces(*shape->GetTextIndex(), deck.Parent());
    FrameFaces(deck.Frame(box));
    deck.movie->GetFontManager()->ExportFonts(deck.scratch.FolderPath());
    std::vector<std::string> warnings;
    for (const std::wstring& warning : deck.movie->GetProgressSink()->GetWarnings()) warnings.push_back(U8(warning));
    const std::string start = "Slide 1, shape 1 (Body): no font the movie can embed has the character(s) ";
    // The whole list is compared: two warnings in run order, each naming its own character, its
    // code and its run's font, with neither repeated for the second path.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{start + U8(std::wstring(1, wchar_t(0x10FFFD))) +
                                            " (U+10FFFD) of its text in Arial; their places stay blank.",
                                        start + U8(std::wstring(1, wchar_t(0x10FFFC))) +
                                            " (U+10FFFC) of its text in Times New Roman; their places stay blank."}));
}

// A soft hyphen reaches the movie only where its line breaks after it, as a hyphen, by either
// path: inside its line the word shows without it. No embedded font holds it, so it is never a
// character the movie lacks.
TEST(BothPaths, ASoftHyphenShowsOnlyAsTheHyphenOfABrokenLine) {
    REQUIRE_TEXT_FONTS();
    // "ab out", a soft hyphen, then "side". At a width of 300 it stays on one line, so the word
    // should show as "outside".
    const std::wstring text = L"ab out" + std::wstring(1, fonts::layout::kSoftHyphen) + L"side";
    const auto metrics = fonts::GetFontMetrics(L"Arial", false, false);
    // The running total starts at one point of slack. It adds each advance of "ab out-" scaled
    // from font units to 20 points, as advance / unitsPerEm x 20. A box this wide fits "ab out-"
    // but not "ab outside", so the line breaks at the soft hyphen.
    float brokenWidth = 1.0f;  // of "ab out-", the first line when the word breaks
    for (wchar_t c : std::wstring(L"ab out-"))
        brokenWidth += float(metrics->Advance(char32_t(c))) / float(metrics->UnitsPerEm()) * 20.0f;
    // Shorthand for the soft hyphen, used by the last case.
    const std::wstring shy(1, fonts::layout::kSoftHyphen);
    // shown lists each face's text in order. In the earlier-hyphen case only the hyphen at the
    // break shows. In the last case the soft hyphen ends the first run "ab o", but the break comes
    // after "ut" in the second run. That is why "o" and "ut-" are separate faces and the first
    // soft hyphen is dropped.
    const struct {
        const char* name;
        std::wstring text;
        float width;
        std::vector<std::string> shown;
        std::wstring second = L"";  // a run after it, in another colour
    } cases[] = {
        {"inside its line", text, 300, {"ab ", "outside"}},
        {"where its line breaks", text, brokenWidth, {"ab ", "out-", "side"}},
        {"where its line breaks after an earlier one",
         L"ab o" + std::wstring(1, fonts::layout::kSoftHyphen) + L"ut" + std::wstring(1, fonts::layout::kSoftHyphen) +
             L"side",
         brokenWidth,
         {"ab ", "out-", "side"}},
        {"ending its paragraph",
         text + std::wstring(1, fonts::layout::kSoftHyphen) + L"\rnext",
         300,
         {"ab ", "outside", "next"}},
        {"ending the text", text + std::wstring(1, fonts::layout::kSoftHyphen), 300, {"ab ", "outside"}},
        {"ending a run inside a line that breaks later",
         L"ab o" + shy,
         brokenWidth,
         {"ab ", "o", "ut-", "side"},
         L"ut" + shy + L"side"},
    };
    // Each case builds a new deck, so warnings and font entries from one case cannot reach the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextSlide deck;
        CHostShape* box = deck.AddText(L"Body", 100, 50, c.width, 200);
        box->data.text.AddRun(c.text, TextFont(20));
        // The second run, when given, is written in a different colour. That keeps its text in
        // faces of its own, apart from the first run's.
        if (!c.second.empty()) {
            FontData red = TextFont(20);
            red.color.rgb = 0x0000FF;
            box->data.text.AddRun(c.second, red);
        }
        deck.MakeMovie();
        std::shared_ptr<CShape> shape = deck.SlideShape(box);
        ASSERT_TRUE(shape->GetTextIndex());
        const std::vector<Face> index = IndexFaces(*shape->GetTextIndex(), deck.Parent());
        const std::vector<Face> frame = FrameFaces(deck.Frame(box));
        for (const std::vector<Face>* faces : {&index, &frame}) {
            std::vector<std::string> shown;
            for (const Face& f : *faces) shown.push_back(U8(f.text));
            // The streamed label names which path's list differs.
            EXPECT_EQ(shown, c.shown) << (faces == &index ? "index path" : "frame path");
        }
        // The soft hyphen must not be recorded as used by any embedded font, whether or not its
        // line broke.
        for (const FontEntry& entry : deck.movie->GetFontManager()->GetEntries())
            EXPECT_EQ(std::wstring::npos, entry.font->GetUsedChars().find(fonts::layout::kSoftHyphen));
        deck.movie->GetFontManager()->ExportFonts(deck.scratch.FolderPath());
        // There are no warnings at all after export, so the soft hyphen is never reported as a
        // character the movie lacks.
        EXPECT_TRUE(deck.movie->GetProgressSink()->GetWarnings().empty());
    }
}
