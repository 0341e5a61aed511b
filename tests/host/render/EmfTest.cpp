// Enhanced metafile pictures: a small metafile made record by record is drawn with its page
// mapping, objects, clipping, bitmaps (blended, or with a colour left out), gradient fills and
// text; damaged ones never read past their bytes.

#include "EmfBuilder.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace render;

namespace {

// A gradient vertex: position and colour (0x00BBGGRR) as the record's 16-bit channels, alpha 0.
std::vector<std::int32_t> Vertex(std::int32_t x, std::int32_t y, std::uint32_t bgr) {
    const std::uint32_t red = (bgr & 0xFF) << 8, green = ((bgr >> 8) & 0xFF) << 8, blue = ((bgr >> 16) & 0xFF) << 8;
    return {x, y, static_cast<std::int32_t>(red | green << 16), static_cast<std::int32_t>(blue)};
}

// The values of a gradient fill record after its header: bounds, counts, mode, then the
// vertices and the objects' indexes as given.
std::vector<std::int32_t> Gradient(std::uint32_t nVer, std::uint32_t nTri, std::uint32_t mode,
                                   const std::vector<std::vector<std::int32_t>>& vertices,
                                   const std::vector<std::int32_t>& indexes) {
    std::vector<std::int32_t> values = {0, 0, 1000, 1000};
    for (std::uint32_t v : {nVer, nTri, mode}) values.push_back(static_cast<std::int32_t>(v));
    for (const auto& v : vertices) values.insert(values.end(), v.begin(), v.end());
    values.insert(values.end(), indexes.begin(), indexes.end());
    return values;
}

// A pixel or a colour in failure messages.
std::string Hex(std::uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

// Channels (r, g, b) of a pixel each within `tolerance` of the colour's (0x00RRGGBB).
::testing::AssertionResult Near(std::uint32_t rgba, std::uint32_t rgb, int tolerance = 3) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((rgba >> (shift + 8)) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure() << "pixel " << Hex(rgba, 8) << " is not near " << Hex(rgb, 6);
    return ::testing::AssertionSuccess();
}

ShapeDrawing Picture(std::vector<std::uint8_t> bytes) {
    ShapeDrawing s;
    s.kind = ShapeKind::Picture;
    s.frame = {0, 0, 100, 100};
    s.picture.bytes = std::move(bytes);
    return s;
}

// A scene in logical units of 0..1000 mapped onto the picture: a red rectangle over the left
// half (no outline), a green one clipped to the top-right quarter, the bitmap in the
// bottom-right quarter, and a line of text in the bottom-left quarter.
std::vector<std::uint8_t> Scene() {
    EmfBuilder b;
    b.LogicalThousandRedBrush()
        .Record(37, {static_cast<std::int32_t>(0x80000008u)})  // the null pen
        .Record(43, {0, 0, 500, 1000})
        .Record(33, {})                   // save
        .Record(30, {500, 0, 1000, 500})  // clip
        .Record(39, {2, 0, 0x00FF00, 0})
        .Record(37, {2})
        .Record(43, {0, 0, 1000, 1000})
        .Record(34, {-1})  // restore: the clip and the red brush come back
        .Bitmap(500, 500, 500, 500)
        .Font(3, -200, u"Liberation Sans")
        .Record(37, {3})
        .Record(22, {24})  // baseline
        .Record(24, {0x000000})
        .Text(20, 900, u"HHHH", 110);
    return b.Bytes();
}

// The colours (0x00RRGGBB) at the middles of a 100-pixel picture's four quarters.
void ExpectQuarters(const Raster& r, std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                    std::uint32_t bottomRight) {
    EXPECT_TRUE(Near(r.At(20, 20), topLeft));
    EXPECT_TRUE(Near(r.At(80, 20), topRight));
    EXPECT_TRUE(Near(r.At(20, 80), bottomLeft));
    EXPECT_TRUE(Near(r.At(80, 80), bottomRight));
}

}  // namespace

TEST(RenderEmf, SceneDrawsWithItsMappingClipBitmapAndText) {
    const Raster r = RenderShapeRaster(Picture(Scene()), 1, 1);
    EXPECT_EQ(r.At(10, 10), 0xFF0000FFu);  // red, left half
    EXPECT_EQ(r.At(10, 40), 0xFF0000FFu);
    EXPECT_EQ(r.At(90, 10), 0x00FF00FFu);  // green only inside the clip
    EXPECT_EQ(r.At(60, 40), 0x00FF00FFu);
    EXPECT_EQ(r.At(60, 60), 0xFF0000FFu);  // the bitmap's top-left pixel is red
    EXPECT_EQ(r.At(90, 60), 0x00FF00FFu);  // top-right green
    EXPECT_EQ(r.At(60, 90), 0x0000FFFFu);  // bottom-left blue
    EXPECT_EQ(r.At(90, 90), 0xFFFFFFFFu);  // bottom-right white
    // The text's glyphs stand on the baseline at y 90 in the red half, within their advances.
    int dark = 0, beyond = 0;
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 50; ++x) {
            const std::uint32_t p = r.At(x, y);
            if ((p >> 24) < 0x80 && ((p >> 16) & 0xFF) < 0x80) {
                if (y > 91 || x > 47) ++beyond;
                ++dark;
            }
        }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(beyond, 0);
}

TEST(RenderEmf, DamagedMetafilesNeverReadPastTheirBytes) {
    std::vector<std::string> log;
    SetRenderLog([&](const std::string& line, const render::LogPlace&) { log.push_back(line); });
    const std::vector<std::uint8_t> scene = Scene();
    for (std::size_t n = 0; n < scene.size(); n += 2) {
        std::vector<std::uint8_t> cut(scene.begin(), scene.begin() + static_cast<long>(n));
        RenderShapeRaster(Picture(cut), 0.3, 0.3);
    }
    // Records claiming more points, polygons, characters or bitmap bytes than they hold.
    for (std::uint32_t type : {3u, 8u, 86u, 91u, 84u, 81u, 76u, 75u, 82u, 114u, 116u, 118u}) {
        EmfBuilder b;
        b.Record(type, {0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
        RenderShapeRaster(Picture(b.Bytes()), 1, 1);
    }
    // A poly-polygon too short for its own counts, and a font taller than any picture: nothing
    // drawn, promptly.
    {
        EmfBuilder b;
        b.Record(8, {0, 0, 0, 0, -1}).Record(91, {0, 0, 0, 0, -1});
        b.Font(1, -2000000000, u"Liberation Sans").Record(37, {1}).Text(0, 0, u"H", 0);
        RenderShapeRaster(Picture(b.Bytes()), 1, 1);
    }
    // A clip whose sides lie near the ends of 32 bits: its width does not fit in 32 bits.
    {
        EmfBuilder b;
        b.Record(30, {-1442840575, -2000000000, 1879048192, 2000000000}).Record(27, {0, 0}).Record(54, {10, 10});
        RenderShapeRaster(Picture(b.Bytes()), 1, 1);
    }
    // Text under a mapping that stretches one axis ten thousand times more than the other: each
    // axis alone is past any glyph size, though the area scale is not.
    {
        EmfBuilder b;
        b.Record(17, {8}).Record(9, {1000000, 1}).Record(11, {100, 100});
        b.Font(1, -800, u"Liberation Sans").Record(37, {1}).Text(0, 0, u"HHHH", 0);
        RenderShapeRaster(Picture(b.Bytes()), 1, 1);
    }
    // A header that is not one: nothing is drawn, and that is said.
    std::vector<std::uint8_t> bad = scene;
    bad[40] = 'X';
    log.clear();
    EXPECT_EQ(RenderShapeRaster(Picture(bad), 1, 1).At(50, 20) & 0xFF, 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot be drawn"), std::string::npos) << log[0];
    SetRenderLog(nullptr);
}

// The enhanced records of the same outlines, in logical units of 0..1000: a pie, chord and arc
// from three o'clock counter-clockwise to twelve (the top-right quarter), or clockwise once the
// picture says so; an excluded rectangle keeps later drawing out of it.
TEST(RenderEmf, ArcsAndExcludedClips) {
    const std::vector<std::int32_t> quarter = {0, 0, 1000, 1000, 1000, 500, 500, 0};  // box, start, end
    struct Case {
        const char* name;
        std::uint32_t type;
        std::vector<std::int32_t> values;
        bool clockwise;
        std::vector<std::pair<int, int>> filled, clear;
    } cases[] = {
        {"pie", 47, quarter, false, {{60, 40}, {80, 20}}, {{25, 25}, {75, 75}, {25, 75}}},
        {"pie drawn clockwise", 47, quarter, true, {{25, 25}, {75, 75}, {25, 75}}, {{80, 20}}},
        {"chord", 46, quarter, false, {{80, 20}}, {{60, 40}, {25, 25}}},
        {"arc", 45, quarter, false, {{85, 15}}, {{80, 20}, {15, 15}}},
        {"excluded clip", 29, {250, 250, 750, 750}, false, {{10, 10}, {90, 50}}, {{50, 50}, {30, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.LogicalThousandRedBrush()
            .Record(38, {2, 0, 40, 0, 0x0000FF})  // red pen, 40 units wide, in slot 2
            .Record(37, {2});
        if (c.clockwise) b.Record(57, {2});
        b.Record(c.type, c.values);
        if (c.type == 29) b.Record(43, {0, 0, 1000, 1000});
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        for (auto [x, y] : c.filled) EXPECT_EQ(r.At(x, y), 0xFF0000FFu) << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << x << "," << y;
    }
}

// Records that scale the viewport's or the window's extent: x numerator, denominator, y the same.
// A rectangle over the logical 0..1000 lands where the scaled mapping puts it; a zero factor is
// refused as the device refuses it, and leaves the extent to scale later.
TEST(RenderEmf, ScaledExtentsScaleTheDrawing) {
    struct Scale {
        std::uint32_t type;
        std::vector<std::int32_t> factors;
    };
    struct Case {
        const char* name;
        std::vector<Scale> scales;
        std::vector<std::pair<int, int>> filled, clear;
    } cases[] = {
        {"the viewport halved", {{31, {1, 2, 1, 2}}}, {{45, 45}}, {{55, 55}, {55, 10}, {10, 55}}},
        {"the window doubled across, halved down", {{32, {2, 1, 1, 2}}}, {{45, 95}}, {{55, 50}}},
        {"a zero factor, then the viewport halved", {{31, {0, 2, 1, 2}}, {31, {1, 2, 1, 2}}}, {{45, 45}}, {{55, 55}}},
        {"a zero denominator across, then the viewport halved",
         {{31, {1, 0, 1, 2}}, {31, {1, 2, 1, 2}}},
         {{45, 45}},
         {{55, 55}}},
        {"a zero factor down, then the viewport halved",
         {{31, {1, 2, 0, 2}}, {31, {1, 2, 1, 2}}},
         {{45, 45}},
         {{55, 55}}},
        {"a zero denominator down, then the viewport halved",
         {{31, {1, 2, 1, 0}}, {31, {1, 2, 1, 2}}},
         {{45, 45}},
         {{55, 55}}},
        // Each axis by its own ratio: the drawing ends at 75 across and 50 down.
        {"the viewport three quarters across, half down", {{31, {3, 4, 1, 2}}}, {{70, 45}}, {{80, 45}, {70, 55}}},
        {"the window a third wider, twice as tall", {{32, {4, 3, 2, 1}}}, {{70, 45}}, {{80, 45}, {70, 55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.LogicalThousandRedBrush().Record(37, {static_cast<std::int32_t>(0x80000008u)});  // the null pen
        for (const Scale& scale : c.scales) b.Record(scale.type, scale.factors);
        b.Record(43, {0, 0, 1000, 1000});
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        for (auto [x, y] : c.filled) EXPECT_EQ(r.At(x, y), 0xFF0000FFu) << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << x << "," << y;
    }
}

// The metric and English modes map a logical unit to its length at the reference device's
// resolution (1000 pixels per 254 mm here), y counting upwards: with the viewport's origin at the
// bottom left, a square of half the picture's side fills the bottom-left quarter.
TEST(RenderEmf, MetricAndEnglishModesCountUpwardsInTheirUnits) {
    const struct {
        const char* name;
        std::int32_t mode, half;  // the units in 50 pixels (half an inch)
    } cases[] = {
        {"tenths of a millimetre", 2, 127},
        {"hundredths of a millimetre", 3, 1270},
        {"hundredths of an inch", 4, 50},
        {"thousandths of an inch", 5, 500},
        {"twips", 6, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.Record(17, {c.mode})
            .Record(12, {0, 100})  // the viewport's origin
            .Record(39, {1, 0, 0x0000FF, 0})
            .Record(37, {1})
            .Record(37, {static_cast<std::int32_t>(0x80000008u)})  // the null pen
            .Record(43, {0, 0, c.half, c.half});
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        for (auto [x, y] : {std::pair{45, 55}, {5, 95}})
            EXPECT_EQ(r.At(x, y), 0xFF0000FFu) << "drawn at " << x << "," << y;
        for (auto [x, y] : {std::pair{55, 55}, {45, 45}})
            EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << "empty at " << x << "," << y;
    }
}

// A viewport scaled down record after record until a unit is far below a pixel keeps the last
// mapping the page can take: a shape above the picture is still drawn.
TEST(RenderEmf, AViewportScaledToNothingLeavesThePageDrawn) {
    EmfBuilder b;
    b.LogicalThousandRedBrush();
    for (int i = 0; i < 40; ++i) b.Record(31, {1, 32767, 1, 32767});
    b.Record(43, {0, 0, 500, 500});
    SlideDrawing slide;
    slide.width = 100;
    slide.height = 100;
    slide.shapes = {Picture(b.Bytes()), ShapeDrawing()};
    ShapeDrawing& above = slide.shapes.back();
    above.kind = ShapeKind::AutoShape;
    above.autoShapeType = 1;
    above.frame = {50, 50, 40, 40};
    above.fill = FillData::Solid(0x00FF00);
    const Raster r = RenderSlideRaster(slide, 100, 100);
    EXPECT_EQ(r.At(70, 70), 0x00FF00FFu);
    EXPECT_EQ(r.At(20, 20), 0xFFFFFFFFu);
}

// A clip region of two rectangles (in device units) holds both: copied, it replaces the clip
// before it; intersected, it keeps only what lies in both.
TEST(RenderEmf, ClipRegionsHoldEachOfTheirRectangles) {
    struct Case {
        const char* name;
        std::int32_t mode;
        std::vector<std::pair<int, int>> filled, clear;
    } cases[] = {
        {"copied over a clip of the left half", 5, {{20, 20}, {80, 80}}, {{80, 20}, {20, 80}, {50, 50}}},
        {"intersected with a clip of the left half", 1, {{20, 20}}, {{80, 80}, {80, 20}, {20, 80}, {50, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.LogicalThousandRedBrush()
            .Record(30, {0, 0, 500, 1000})
            // The region's size and mode, its header (size, kind, count, bytes, bounds), its rectangles.
            .Record(75, {64, c.mode, 32, 1, 2, 32, 0, 0, 100, 100, 0, 0, 40, 40, 60, 60, 100, 100})
            .Record(43, {0, 0, 1000, 1000});
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        for (auto [x, y] : c.filled) EXPECT_EQ(r.At(x, y), 0xFF0000FFu) << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << x << "," << y;
    }
}

// Dashed and dotted pens of the enhanced records leave gaps along their line; a solid one does not.
// An extended pen's style carries its kind, caps and joins above the dash style.
TEST(RenderEmf, DashedPensDrawGaps) {
    constexpr std::int32_t kGeometricFlatMitred = 0x00012200;
    for (int style : {0, 1, 2, 3, 4, kGeometricFlatMitred | 1}) {
        SCOPED_TRACE("pen style " + Hex(static_cast<std::uint32_t>(style), 5));
        EmfBuilder b;
        b.LogicalThousandRedBrush();
        if (style & kGeometricFlatMitred)  // slot, bitmap offsets and sizes, style, width, brush, colour
            b.Record(95, {2, 0, 0, 0, 0, style, 20, 0, 0x0000FF, 0, 0});
        else
            b.Record(38, {2, style, 20, 0, 0x0000FF});  // red pen, 2 pixels wide, in slot 2
        b.Record(37, {2}).Record(27, {0, 500}).Record(54, {1000, 500});
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        int on = 0, off = 0;
        for (int x = 2; x < 98; ++x) ((r.At(x, 50) & 0xFF) > 0x80 ? on : off)++;
        EXPECT_GT(on, 20);
        if (style == 0)
            EXPECT_EQ(off, 0);
        else
            EXPECT_GT(off, 10) << "a dashed pen leaves gaps";
    }
}

// 8-bit text reads in its font's character set: Cyrillic bytes draw the letters the same text
// draws from its 16-bit record, and an ANSI font's curly quotes are Windows-1252's.
TEST(RenderEmf, EightBitTextReadsInItsFontsCharacterSet) {
    auto draw = [](std::uint8_t charset, const std::u16string& text, bool bytes) {
        EmfBuilder b;
        b.Font(1, -30, u"Liberation Sans", charset).Record(37, {1}).Record(22, {24}).Record(24, {0});
        b.Text(10, 60, text, 25, bytes);
        return RenderShapeRaster(Picture(b.Bytes()), 1, 1).rgba;
    };
    const struct {
        const char* name;
        std::uint8_t charset;
        std::u16string bytes, wide;
    } cases[] = {
        {"Cyrillic", 204, u"\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
        {"ANSI quotes", 0,
         u"\x93"
         u"a\x94",
         u"\u201C"
         u"a\u201D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> fromBytes = draw(c.charset, c.bytes, true);
        EXPECT_EQ(fromBytes, draw(0, c.wide, false));
        EXPECT_NE(fromBytes, draw(0, u"", false)) << "the letters are drawn";
    }
}

// A bitmap blended over a red backdrop, its 2 x 2 pixels each filling a quarter: (top row) blue
// and blue at half alpha, (bottom row) clear and white at a quarter alpha, stored with their
// colours multiplied by their alpha as blending by the pixels' own alpha expects. Without that
// flag the fourth byte is no alpha and the stored colours are drawn as they are.
TEST(RenderEmf, AlphaBlendedBitmaps) {
    const std::vector<std::uint8_t> rows = {0,   0, 0, 0,   64,  64, 64, 64,    // bottom: clear, white at 1/4
                                            255, 0, 0, 255, 128, 0,  0,  128};  // top: blue, blue at 1/2
    constexpr std::uint32_t kOwnAlpha = 1u << 24;
    const struct {
        const char* name;
        std::uint32_t blend;  // constant alpha in the third byte, format in the fourth
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight;  // 0x00RRGGBB
    } cases[] = {
        {"own alpha", kOwnAlpha | 255u << 16, 0x0000FF, 0x7F0080, 0xFF0000, 0xFF4040},
        {"own alpha at half", kOwnAlpha | 128u << 16, 0x7F0080, 0xBF0040, 0xFF0000, 0xFF2020},
        {"constant alpha 128", 128u << 16, 0x7F0080, 0x7F0040, 0x7F0000, 0x9F2020},
        {"opaque", 255u << 16, 0x0000FF, 0x000080, 0x000000, 0x404040},
        {"constant alpha 0", kOwnAlpha, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.Backdrop(0x0000FF).Blit(114, c.blend, 32, rows);
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        ExpectQuarters(r, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
    }
}

// A bitmap copied with one colour left out shows the backdrop (grey) where that colour is: red,
// green over blue, white, as 24 bits a pixel.
TEST(RenderEmf, TransparentColourBitmaps) {
    const std::vector<std::uint8_t> rows = {255, 0, 0,   255, 255, 255, 0, 0,   // bottom: blue, white
                                            0,   0, 255, 0,   255, 0,   0, 0};  // top: red, green
    const struct {
        const char* name;
        std::uint32_t transparent;  // 0x00BBGGRR
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"green left out", 0x00FF00, 0xFF0000, 0x808080, 0x0000FF, 0xFFFFFF},
        {"white left out", 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080},
        {"a colour it does not hold", 0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.Backdrop(0x808080).Blit(116, c.transparent, 24, rows);
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        ExpectQuarters(r, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
    }
}

// Rectangles shade from their first vertex's colour (red) to the second's (blue), across or down,
// and stay one colour the other way; a record may carry padding after its rectangles.
TEST(RenderEmf, RectangleGradients) {
    const std::vector<std::vector<std::int32_t>> corners = {Vertex(0, 0, 0x0000FF), Vertex(1000, 1000, 0xFF0000)};
    const struct {
        const char* name;
        std::uint32_t mode;
        bool padding;
        int dx, dy;  // the direction of the shading in pixels
    } cases[] = {
        {"across", 0, false, 1, 0},
        {"down", 1, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> indexes = {0, 1};
        if (c.padding) indexes.push_back(0);
        EmfBuilder b;
        b.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {100, 100});
        b.Record(118, Gradient(2, 1, c.mode, corners, indexes));
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        EXPECT_TRUE(Near(r.At(0, 0), 0xFF0000));
        EXPECT_TRUE(Near(r.At(99, 99), 0x0000FF));
        for (int along = 1; along < 100; ++along) {
            const std::uint32_t before = r.At((along - 1) * c.dx + 50 * c.dy, (along - 1) * c.dy + 50 * c.dx);
            const std::uint32_t here = r.At(along * c.dx + 50 * c.dy, along * c.dy + 50 * c.dx);
            EXPECT_LE(here >> 24, before >> 24) << along;                  // red falls
            EXPECT_GE((here >> 8) & 0xFF, (before >> 8) & 0xFF) << along;  // blue rises
            EXPECT_EQ(here & 0xFF, 0xFFu) << along;
            EXPECT_EQ(r.At(along * c.dx + 10 * c.dy, along * c.dy + 10 * c.dx), here) << "one colour across";
        }
        EXPECT_TRUE(Near(r.At(50 * c.dx, 50 * c.dy), 0x7F0080, 4));
    }
}

// Two triangles of one record over the picture: each corner shows its vertex's colour, the
// centre of the first triangle the mean of its three, and the second reads its own indexes.
TEST(RenderEmf, TriangleGradients) {
    EmfBuilder b;
    b.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {100, 100});
    b.Record(118, Gradient(4, 2, 2,
                           {Vertex(0, 0, 0x0000FF), Vertex(1000, 0, 0x00FF00), Vertex(0, 1000, 0xFF0000),
                            Vertex(1000, 1000, 0xFFFFFF)},
                           {0, 1, 2, 1, 3, 2}));
    const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
    EXPECT_TRUE(Near(r.At(0, 0), 0xFF0000, 8));
    EXPECT_TRUE(Near(r.At(99, 0), 0x00FF00, 8));
    EXPECT_TRUE(Near(r.At(0, 99), 0x0000FF, 8));
    EXPECT_TRUE(Near(r.At(99, 99), 0xFFFFFF, 8));
    EXPECT_TRUE(Near(r.At(33, 33), 0x555555, 8));
    EXPECT_TRUE(Near(r.At(66, 66), 0x54AAAA, 8));  // a third each of green, white and blue
}

// The picture's colour mode reaches what these records draw: a grey picture shows its gradient
// and its bitmaps in grey, and a colour left out is still matched on the bitmap's own colours.
TEST(RenderEmf, PictureToneReachesGradientsAndBlendedBitmaps) {
    const std::vector<std::uint8_t> rows = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    EmfBuilder b;
    b.Backdrop(0xFFFFFF);
    b.Record(118, Gradient(2, 1, 0, {Vertex(0, 0, 0x0000FF), Vertex(1000, 500, 0xFF0000)}, {0, 1}));
    b.Record(12, {0, 50}).Blit(116, 0x00FF00, 24, rows);  // in the bottom half
    ShapeDrawing picture = Picture(b.Bytes());
    picture.picture.color = PictureColor::Grayscale;
    const Raster r = RenderShapeRaster(picture, 1, 1);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{5, 20}, {95, 20}, {20, 60}, {20, 90}, {90, 90}}) {
        const std::uint32_t p = r.At(x, y);
        EXPECT_EQ(p >> 24, (p >> 16) & 0xFF) << x << "," << y;
        EXPECT_EQ(p >> 24, (p >> 8) & 0xFF) << x << "," << y;
    }
    EXPECT_NE(r.At(5, 20), r.At(95, 20));  // still shaded
    EXPECT_EQ(r.At(20, 60) >> 24, 76u);    // red's grey
    EXPECT_EQ(r.At(80, 60), 0xFFFFFFFFu);  // green left out: the white backdrop
}

// Objects whose corners lie at the ends of 32 bits shade the picture as their middle: drawn
// whole, a triangle that size takes minutes and a rectangle's sides overflow the drawing's
// fixed point.
TEST(RenderEmf, GradientsReachingTheEndsOf32Bits) {
    constexpr std::int32_t lo = -2147483647 - 1, hi = 2147483647;
    const struct {
        const char* name;
        std::vector<std::int32_t> values;
        std::uint32_t middle;  // 0x00RRGGBB
    } cases[] = {
        {"across", Gradient(2, 1, 0, {Vertex(lo, lo, 0x0000FF), Vertex(hi, hi, 0xFF0000)}, {0, 1}), 0x800080},
        {"down", Gradient(2, 1, 1, {Vertex(lo, lo, 0x0000FF), Vertex(hi, hi, 0xFF0000)}, {0, 1}), 0x800080},
        // blue at half the height, red and green a quarter each
        {"triangle",
         Gradient(3, 1, 2, {Vertex(lo, lo, 0x0000FF), Vertex(hi, lo, 0x00FF00), Vertex(0, hi, 0xFF0000)}, {0, 1, 2}),
         0x404080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {100, 100}).Record(118, c.values);
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        EXPECT_TRUE(Near(r.At(10, 10), c.middle));
        EXPECT_TRUE(Near(r.At(90, 90), c.middle));
    }
}

// Gradient records whose counts run past their bytes (also where the counts' byte sizes wrap in
// 32 bits), name vertices they do not have, or give no known mode draw nothing, promptly; each
// holds vertices that would cover the picture.
TEST(RenderEmf, DamagedGradientsDrawNothing) {
    const std::vector<std::vector<std::int32_t>> corners = {Vertex(0, 0, 0x0000FF), Vertex(1000, 1000, 0xFF0000),
                                                            Vertex(0, 1000, 0x00FF00)};
    const struct {
        const char* name;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"one rectangle more than it holds", Gradient(2, 2, 0, {corners[0], corners[1]}, {0, 1})},
        {"one vertex more than it holds", Gradient(3, 1, 0, {corners[0], corners[1]}, {0, 1})},
        {"vertices' size wrapping", Gradient(0x10000000, 1, 1, {corners[0], corners[1]}, {0, 1})},
        {"rectangles' size wrapping", Gradient(2, 0x20000000, 0, {corners[0], corners[1]}, {0, 1})},
        {"triangles' size wrapping", Gradient(3, 0x15555556, 2, corners, {0, 1, 2, 0, 1, 2})},
        {"a triangle of a missing vertex", Gradient(3, 1, 2, corners, {0, 1, 3})},
        {"a rectangle of a missing vertex", Gradient(2, 1, 0, {corners[0], corners[1]}, {0, -1})},
        {"an unknown mode", Gradient(3, 1, 3, corners, {0, 1, 2})},
        {"no room for the counts", {0, 0, 1000, 1000, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {100, 100}).Record(118, c.values);
        const Raster r = RenderShapeRaster(Picture(b.Bytes()), 1, 1);
        int drawn = 0;
        for (std::size_t i = 3; i < r.rgba.size(); i += 4) drawn += r.rgba[i] != 0;
        EXPECT_EQ(drawn, 0);
    }
}
