// How a text frame fits its text, as the file states it: the fit flags of the binary properties,
// the shape's XML copy that later versions keep beside them, a fixed line spacing under a shrink,
// and a shape that grows with its text.

#include "DeckBuilder.h"
#include "fonts/layout/TextLayout.h"
#include "powerpoint/layout/HostTextLayout.h"
#include "powerpoint/loader/PptLoader.h"
#include "powerpoint/render/HostRender.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace PowerPoint::Loader;
using namespace testdeck;
using testrec::Append16;
using testrec::Append32;
using testrec::Bytes;
using testrec::U16s;

namespace {

constexpr uint16_t kRotation = 0x04, kTextFlags = 0xBF, kAnchor = 0x87, kFillColor = 0x181, kFillFlags = 0x1BF;
constexpr uint16_t kXmlCopy = 0x83A9;  // complex
const std::u16string kLongText = u"one two three four five six seven eight nine ten";

LoadResult Load(const Deck& deck) { return LoadPresentationFromMemory(deck.SavedFile(), L"deck.ppt"); }

CHostShape* OnlyShape(const LoadResult& r) {
    if (r.document->Slides().empty() || r.document->Slides()[0]->shapes.empty()) throw std::runtime_error("no shape");
    return r.document->Slides()[0]->shapes.front();
}

// A zip package with the shape part the application writes, stored or deflated.
Bytes Package(const std::string& shapeXml, bool deflated, const std::string& partName = "drs/shapexml.xml") {
    struct Entry {
        std::string name, data;
    };
    const Entry entries[] = {{"[Content_Types].xml", "<Types/>"}, {partName, shapeXml}};
    Bytes zip, directory;
    for (const Entry& e : entries) {
        std::string packed = e.data;
        if (deflated) {
            z_stream z{};
            deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            packed.assign(deflateBound(&z, e.data.size()), '\0');
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
            z.avail_in = static_cast<uInt>(e.data.size());
            z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, Z_FINISH);
            packed.resize(z.total_out);
            deflateEnd(&z);
        }
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        const uint32_t at = static_cast<uint32_t>(zip.size());
        auto common = [&](Bytes& b) {
            Append16(b, 20);
            Append16(b, 0);
            Append16(b, deflated ? 8 : 0);
            Append32(b, 0);  // time and date
            Append32(b, crc);
            Append32(b, static_cast<uint32_t>(packed.size()));
            Append32(b, static_cast<uint32_t>(e.data.size()));
            Append16(b, static_cast<uint16_t>(e.name.size()));
            Append16(b, 0);
        };
        Append32(zip, 0x04034B50);
        common(zip);
        zip.insert(zip.end(), e.name.begin(), e.name.end());
        zip.insert(zip.end(), packed.begin(), packed.end());
        Append32(directory, 0x02014B50);
        Append16(directory, 20);
        common(directory);
        Append16(directory, 0);  // comment
        Append16(directory, 0);  // disk
        Append16(directory, 0);  // internal attributes
        Append32(directory, 0);  // external attributes
        Append32(directory, at);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    Append32(zip, 0x06054B50);
    Append32(zip, 0);
    Append16(zip, 2);
    Append16(zip, 2);
    Append32(zip, static_cast<uint32_t>(directory.size()));
    Append32(zip, directoryAt);
    Append16(zip, 0);
    return zip;
}

// The XML copy of a shape whose text body's properties hold `fit` (empty: an empty element).
std::string ShapeXml(const std::string& fit) {
    const std::string a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    const std::string body =
        fit.empty() ? "<a:bodyPr" + a + "/>" : "<a:bodyPr" + a + " rtlCol=\"0\">" + fit + "</a:bodyPr>";
    return "<?xml version=\"1.0\"?><p:sp xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
           "<p:spPr/><p:txBody>" +
           body + "<a:p" + a + "><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>";
}

// A shape's properties, with its XML copy where `package` is not empty.
Bytes Properties(std::vector<std::pair<uint16_t, uint32_t>> props, const Bytes& package) {
    if (!package.empty()) props.emplace_back(kXmlCopy, static_cast<uint32_t>(package.size()));
    return Opt(props, package);
}

// How far the laid-out lines reach across the flow, and the room the frame gives them.
float Extent(CHostShape* shape) {
    const auto& lines = LayoutOf(shape).Lines();
    return lines.empty() ? 0.0f : lines.back().bounds.top + lines.back().bounds.height - lines.front().bounds.top;
}
float Room(const CHostShape* shape) {
    return shape->data.height - shape->data.text.marginTop - shape->data.text.marginBottom;
}

}  // namespace

TEST(TextFit, TheFileDecidesWhetherTextShrinksToItsFrame) {
    const std::string shrink = "<a:normAutofit/>";
    struct Case {
        const char* what;
        bool placeholder;  // a slide's body placeholder, else a text box
        std::vector<std::pair<uint16_t, uint32_t>> props;
        Bytes package;
        std::u16string text;
        bool shrunk;     // else drawn at its stored 18 points, overflowing
        float size = 0;  // what the text shows where the copy kept a scale (0: any that fits)
        float within = 0;
    } cases[] = {
        // A copy that says shrink on overflow records the application's fit, here of 100 %: over
        // the binary flag, which would shrink the text, it is drawn as stored.
        {"a text box whose copy says shrink on overflow",
         false,
         {{kTextFlags, 0x10001}},
         Package(ShapeXml(shrink), false),
         kLongText,
         false},
        {"the same copy deflated, as the application writes it",
         false,
         {{kTextFlags, 0x10001}},
         Package(ShapeXml(shrink), true),
         kLongText,
         false},
        // The runs are stored fitted already: text that fits them is drawn at its stored size.
        {"the scale and line reduction the copy kept",
         false,
         {},
         Package(ShapeXml("<a:normAutofit fontScale=\"50000\" lnSpcReduction=\"20000\"/>"), true),
         u"short",
         true,
         18.0f,
         1.0f},
        {"a text box whose copy says do not autofit over the binary flag",
         false,
         {{kTextFlags, 0x10001}},
         Package(ShapeXml("<a:noAutofit/>"), true),
         kLongText,
         false},
        {"a copy that names no fit leaves the binary flag to decide",
         false,
         {{kTextFlags, 0x10001}},
         Package(ShapeXml(""), false),
         kLongText,
         true},
        {"a copy without a shape part leaves the binary flag to decide",
         false,
         {{kTextFlags, 0x10001}},
         Package(ShapeXml("<a:noAutofit/>"), false, "drs/downrev.xml"),
         kLongText,
         true},
        {"a damaged copy is read as none",
         false,
         {{kTextFlags, 0x10001}},
         [] {
             Bytes p = Package(ShapeXml("<a:noAutofit/>"), true);
             p.resize(p.size() - 30);
             return p;
         }(),
         kLongText,
         true},
        // Later versions set this bit (with its use bit) on shapes whose copy names no fit.
        {"the bit after the fit flags is no shrink", false, {{kTextFlags, 0x40004}}, {}, kLongText, false},
        {"a body placeholder whose copy says do not autofit",
         true,
         {},
         Package(ShapeXml("<a:noAutofit/>"), true),
         kLongText,
         false},
        {"a body placeholder whose copy says shrink on overflow",
         true,
         {{kTextFlags, 0x60000}},
         Package(ShapeXml(shrink), true),
         kLongText,
         false},
        // Older versions write every use bit with the flag clear on body text they fit all the same.
        {"a body placeholder with the flag's use bit and a clear value",
         true,
         {{kTextFlags, 0x1F0010}},
         {},
         kLongText,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deck deck;
        if (c.placeholder)
            deck.slides.push_back(Slide({SpShape(1, 1025, 0xA00,
                                                 {Properties(c.props, c.package), ClientAnchor(576, 576, 1152, 864),
                                                  ClientData({Placeholder(14, 1)}), TextBox(1, c.text)})}));
        else
            deck.slides.push_back(Slide(
                {SpShape(202, 1025, 0xA00,
                         {Properties(c.props, c.package), ClientAnchor(576, 576, 1152, 864), TextBox(4, c.text)})}));
        const LoadResult r = Load(deck);
        CHostShape* shape = OnlyShape(r);
        const bool damaged = std::string(c.what).find("damaged") != std::string::npos;
        EXPECT_EQ(r.warnings.size(), damaged ? 1u : 0u);
        for (const auto& w : r.warnings) EXPECT_NE(w.text.find(L"XML copy that cannot be read"), std::wstring::npos);
        const TextData& t = shape->data.text;
        ASSERT_FALSE(t.charFonts.empty());
        const float size = t.charFonts.front().size;
        if (!c.shrunk) {
            EXPECT_FLOAT_EQ(size, 18.0f) << "the text is fitted by our measure";
            EXPECT_GT(Extent(shape), Room(shape)) << "the case shows overflowing text";
        } else if (c.size > 0) {
            EXPECT_FLOAT_EQ(size, c.size);
            EXPECT_NEAR(t.paragraphs.front().spaceWithin, c.within, 1e-5);
        } else {
            EXPECT_LT(size, 18.0f);
            EXPECT_LE(Extent(shape), Room(shape) + 0.01f);
        }
    }
}

// Where the copy states a shrink, the binary runs and spacing hold the fit the application made:
// 14 points where the style says 18 and the copy 77.5 %, lines at 80 %; without a scale or a
// reduction, a fit of 100 %. They are drawn as stored and never fitted again, even where they
// overflow the frame by our faces' measure (and its trailing empty paragraphs with them): such
// text overflows as its anchor places it. Only where the file states no fit is the text fitted by
// our measure.
TEST(TextFit, TextTheCopySaysWasFittedIsDrawnAsStored) {
    const std::u16string three = u"one\rtwo\rthree";
    const std::string scaled = "<a:normAutofit fontScale=\"77500\" lnSpcReduction=\"20000\"/>";
    constexpr uint8_t kTextBox = 0, kTitle = 13, kBody = 14;
    struct Case {
        const char* what;
        uint8_t placeholder;  // a slide's title or body placeholder, or a text box
        std::string fit;      // the copy's fit; empty: no copy
        std::vector<std::pair<uint16_t, uint32_t>> props;
        std::u16string text;
        int16_t height;   // of the frame, master units: 54 points hold three lines at 14, 36 do not
        uint16_t stored;  // the runs' size
        float size;       // 0: smaller than stored, and the text fits
        float within;     // 0: any
    } cases[] = {
        {"a scale and a reduction", kTextBox, scaled, {}, three, 432, 14, 14, 0.8f},
        {"a body placeholder", kBody, scaled, {}, three, 432, 14, 14, 0.8f},
        // A scale in the binary properties as well is the same fit again.
        {"beside a binary scale", kTextBox, scaled, {{0x86, 0x8000}}, three, 432, 14, 14, 0.8f},
        {"a reduction alone, beside a binary scale",
         kTextBox,
         "<a:normAutofit lnSpcReduction=\"10000\"/>",
         {{0x86, 0x8000}},
         three,
         432,
         14,
         14,
         0.8f},
        {"stored text that still overflows", kTextBox, scaled, {}, three, 288, 14, 14, 0.8f},
        // A line break, the title, a line break: three lines of 40 points in a frame of 72,
        // centred on its middle line.
        {"a title of three lines anchored in the middle",
         kTitle,
         "<a:normAutofit fontScale=\"90000\"/>",
         {{kAnchor, 1}},
         u"\vA title\v",
         576,
         40,
         40,
         0.8f},
        {"a body whose trailing empty paragraphs overflow", kBody, scaled, {}, three + u"\r\r", 432, 14, 14, 0.8f},
        {"a copy without a scale or a reduction", kTextBox, "<a:normAutofit/>", {}, three + u"\r", 432, 14, 14, 0.8f},
        {"a body without a copy is fitted by our measure", kBody, "", {}, three, 288, 14, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t length = static_cast<uint32_t>(c.text.size() + 1);
        const Bytes runs =
            StyleRuns({ParagraphRun(length, 0, 0x1000, U16s({80}))}, {CharacterRun(length, 0x20000, U16s({c.stored}))});
        const Bytes props = Properties(c.props, c.fit.empty() ? Bytes() : Package(ShapeXml(c.fit), true));
        const Bytes anchor = ClientAnchor(576, 576, 4032, static_cast<int16_t>(576 + c.height));
        Deck deck;
        if (c.placeholder != kTextBox)
            deck.slides.push_back(Slide({SpShape(1, 1025, 0xA00,
                                                 {props, anchor, ClientData({Placeholder(c.placeholder, 1)}),
                                                  TextBox(c.placeholder == kTitle ? 0 : 1, c.text, {runs})})}));
        else
            deck.slides.push_back(Slide({SpShape(202, 1025, 0xA00, {props, anchor, TextBox(4, c.text, {runs})})}));
        const LoadResult r = Load(deck);
        EXPECT_TRUE(r.warnings.empty());
        CHostShape* shape = OnlyShape(r);
        const TextData& t = shape->data.text;
        ASSERT_EQ(t.charFonts.size(), t.text.size());
        const float size = t.charFonts.front().size;
        EXPECT_TRUE(
            std::all_of(t.charFonts.begin(), t.charFonts.end(), [size](const FontData& f) { return f.size == size; }));
        if (c.size > 0)
            EXPECT_FLOAT_EQ(size, c.size) << "the stored size is fitted again";
        else
            EXPECT_LT(size, c.stored) << "overflowing text whose file states no fit is not fitted";
        if (c.within > 0)
            for (const ParagraphData& p : t.paragraphs)
                EXPECT_FLOAT_EQ(p.spaceWithin, c.within) << "the stored spacing is reduced again";
        if (c.size == 0) EXPECT_LE(Extent(shape), Room(shape) + 0.01f) << "the text overflows its frame";
        if (t.verticalAnchor == msoAnchorMiddle) {
            const auto& lines = LayoutOf(shape).Lines();
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_GT(Extent(shape), Room(shape)) << "the case shows overflowing text";
            EXPECT_NEAR(lines[1].bounds.top + lines[1].bounds.height / 2, shape->data.top + shape->data.height / 2,
                        0.01f)
                << "the middle line is not at the frame's centre";
        }
    }
}

// Text in a fixed line spacing shrinks with its spacing: were the spacing kept, the lines would
// stay as far apart, and the search would take the font down to its least size.
TEST(TextFit, AFixedLineSpacingShrinksWithTheFont) {
    struct Case {
        const char* what;
        float storedScale;
    } cases[] = {{"a scale found for overflowing text", 0.0f}, {"the scale the file kept", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeData d;
        d.type = msoTextBox;
        d.width = 300;
        d.height = 80;
        d.hasTextFrame = msoTrue;
        d.text.text = L"Fixed spacing keeps its lines apart whatever the size of the text they hold";
        d.text.Normalize();
        d.text.charFonts.ForEachFont([](FontData& f) { f.size = 26; });
        for (ParagraphData& p : d.text.paragraphs) {
            p.lineRuleWithin = msoFalse;
            p.spaceWithin = 31;
        }
        const float scale = ShrinkTextToFit(d, c.storedScale);
        const float size = d.text.charFonts.front().size;
        if (c.storedScale > 0) {
            EXPECT_FLOAT_EQ(size, 13.0f);
        } else {
            // Three lines of 31 points do not fit in 72; at about two thirds they do.
            EXPECT_GT(size, 13.0f) << "the font went further down than the spacing asks";
            EXPECT_LT(size, 26.0f);
        }
        EXPECT_NEAR(d.text.paragraphs.front().spaceWithin, 31 * scale, 1e-3);
        fonts::layout::CTextLayout layout;
        layout.SetInput(LayoutInputOf(d));
        const auto& lines = layout.Lines();
        ASSERT_FALSE(lines.empty());
        if (c.storedScale == 0)
            EXPECT_LE(lines.back().bounds.top + lines.back().bounds.height - lines.front().bounds.top,
                      d.height - d.text.marginTop - d.text.marginBottom + 0.01f);
    }
}

// A shape that grows with its text: its stored height holds one line of the two its text needs.
// It grows about its anchor, in the object model's bounds and in the slide's picture; a turned
// shape grows along its text's own axis.
TEST(TextFit, AShapeThatGrowsWithItsTextGrowsToIt) {
    const std::u16string twoLines = u"one two three\rfour five six";
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, uint32_t>> props;
        Bytes package;
        std::u16string text;
        bool grows;
        float keep;                  // of the growth, how far the top moves up: 0 the top stays, 1 the bottom
        float shift;                 // of the growth, how far the left side moves right
        std::pair<int, int> beyond;  // a point past the stored box that the fill now reaches
        // The box as the slide shows it, in master units: a quarter-turned one is stored upright.
        std::array<std::int16_t, 4> anchor = {576, 576, 1728, 832};
    } cases[] = {
        {"anchored at the top", {{kTextFlags, 0x20002}}, {}, twoLines, true, 0, 0, {74, 108}},
        {"anchored in the middle", {{kTextFlags, 0x60006}, {kAnchor, 1}}, {}, twoLines, true, 0.5f, 0, {74, 108}},
        {"anchored at the bottom", {{kTextFlags, 0x20002}, {kAnchor, 2}}, {}, twoLines, true, 1, 0, {74, 68}},
        {"turned half round: the text's top is the lower edge",
         {{kTextFlags, 0x20002}, {kRotation, 180u << 16}},
         {},
         twoLines,
         true,
         1,
         0,
         {74, 68}},
        // The same box turned about its centre stands from y 16 to 160 between x 128 and 160, the
        // text's top at its right: it grows leftward, beside the start of the lines at its top.
        {"turned a quarter clockwise: the text's top is the right edge",
         {{kTextFlags, 0x20002}, {kRotation, 90u << 16}},
         {},
         twoLines,
         true,
         0.5f,
         -0.5f,
         {122, 19},
         {1024, 128, 1280, 1280}},
        {"by its XML copy", {}, Package(ShapeXml("<a:spAutoFit/>"), true), twoLines, true, 0, 0, {74, 108}},
        {"text that fits: the shape never shrinks", {{kTextFlags, 0x20002}}, {}, u"one", false, 0, 0, {}},
        {"without the flag", {}, {}, twoLines, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<uint16_t, uint32_t>> props = c.props;
        props.emplace_back(kFillColor, 0x00FF0000);  // blue
        props.emplace_back(kFillFlags, 0x00100010);
        Deck deck;
        // 144 x 32 points at 72, 72: room for one line of 18 points.
        deck.slides.push_back(
            Slide({SpShape(1, 1025, 0xA00,
                           {Properties(props, c.package),
                            ClientAnchor(c.anchor[0], c.anchor[1], c.anchor[2], c.anchor[3]), TextBox(4, c.text)})}));
        const LoadResult r = Load(deck);
        CHostShape* shape = OnlyShape(r);
        float left = 0, top = 0, height = 0;
        ASSERT_EQ(S_OK, shape->Interface()->get_Left(&left));
        ASSERT_EQ(S_OK, shape->Interface()->get_Top(&top));
        ASSERT_EQ(S_OK, shape->Interface()->get_Height(&height));
        if (!c.grows) {
            EXPECT_FLOAT_EQ(top, 72.0f);
            EXPECT_FLOAT_EQ(height, 32.0f);
            continue;
        }
        EXPECT_GT(height, 45.0f);
        EXPECT_NEAR(Extent(shape), Room(shape), 0.05f) << "the shape grows to its text, no further";
        EXPECT_NEAR(top, 72.0f - (height - 32.0f) * c.keep, 0.01f);
        EXPECT_NEAR(left, 72.0f + (height - 32.0f) * c.shift, 0.01f);
        // The fill reaches past the stored edge on the side that moved, beside the text.
        const render::Raster picture = render::RenderSlideRaster(SlideDrawingOf(r.document->Slides()[0]), 720, 540);
        EXPECT_EQ(picture.At(c.beyond.first, c.beyond.second), 0x0000FFFFu)
            << "at " << c.beyond.first << ", " << c.beyond.second;
    }
}
