// Shape metafiles read back: header, record kinds, coordinates, and the reader's refusals.

#include "QuadDib.h"
#include "render/BcRender.h"
#include "render/BcWmf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace render;
using base::metafile::WmfFunction;

namespace {

ShapeDrawing Shape(ShapeKind kind, int type, double w, double h) {
    ShapeDrawing s;
    s.kind = kind;
    s.autoShapeType = type;
    s.frame = {100, 100, w, h};
    s.fill = FillData::Solid(0x336699);
    s.line.visible = true;
    s.line.color = 0x0000FF;
    s.line.weight = 1;
    return s;
}

std::map<WmfFunction, int> Kinds(const WmfFile& f) {
    std::map<WmfFunction, int> n;
    for (const WmfRecord& r : f.records) n[r.function]++;
    return n;
}

WmfFile Read(const std::vector<std::uint8_t>& bytes) {
    WmfFile f;
    std::string error;
    EXPECT_TRUE(ReadWmf(bytes, f, &error)) << error;
    return f;
}

}  // namespace

TEST(RenderWmf, HeaderAndMappingDescribeThePicture) {
    const ShapeDrawing s = Shape(ShapeKind::AutoShape, 1, 100, 50);
    const auto bytes = RenderShapeWmf(s, 1, 1);
    const WmfFile f = Read(bytes);
    EXPECT_TRUE(f.placeable);
    EXPECT_EQ(f.boundsLeft, 0);
    EXPECT_EQ(f.boundsTop, 0);
    EXPECT_EQ(f.boundsRight, 100 * 16);
    EXPECT_EQ(f.boundsBottom, 50 * 16);
    EXPECT_EQ(f.unitsPerInch, 96 * 16);  // the picture's size is its pixel size at 96 per inch
    EXPECT_EQ(f.sizeWords * 2 + 22, bytes.size());
    EXPECT_EQ(f.numberOfObjects, 5);
    ASSERT_GE(f.records.size(), 4u);
    EXPECT_EQ(f.records[0].function, WmfFunction::kSetMapMode);
    EXPECT_EQ(f.records[0].Param(0), 8);
    EXPECT_EQ(f.records[1].function, WmfFunction::kSetWindowOrg);
    EXPECT_EQ(f.records[2].function, WmfFunction::kSetWindowExt);
    EXPECT_EQ(f.records[2].Param(0), 50 * 16);  // height first
    EXPECT_EQ(f.records[2].Param(1), 100 * 16);
    EXPECT_EQ(f.records.back().function, WmfFunction::kEof);
    EXPECT_EQ(RenderShapeWmf(s, 1, 1), bytes);
}

TEST(RenderWmf, RecordKindsByShape) {
    struct Case {
        const char* name;
        ShapeDrawing shape;
        WmfFunction outline;  // the record that carries the outline
    };
    ShapeDrawing line = Shape(ShapeKind::Line, 1, 200, 100);
    line.line.endArrow.style = ArrowTriangle;
    ShapeDrawing freeform = Shape(ShapeKind::Freeform, 1, 100, 100);
    freeform.paths.resize(2);
    for (int k = 0; k < 2; ++k) {
        double o = k * 30;
        freeform.paths[k].segments = {{PathSegment::MoveTo, {{o, o}}},
                                      {PathSegment::LineTo, {{o + 60, o}}},
                                      {PathSegment::LineTo, {{o + 60, o + 60}}},
                                      {PathSegment::Close, {}}};
    }
    const Case cases[] = {
        {"rectangle", Shape(ShapeKind::AutoShape, 1, 100, 50), WmfFunction::kRectangle},
        {"oval", Shape(ShapeKind::AutoShape, 9, 100, 50), WmfFunction::kEllipse},
        {"star", Shape(ShapeKind::AutoShape, 92, 100, 100), WmfFunction::kPolygon},
        {"rounded rectangle", Shape(ShapeKind::AutoShape, 5, 100, 50), WmfFunction::kPolygon},
        {"donut", Shape(ShapeKind::AutoShape, 18, 100, 100), WmfFunction::kPolyPolygon},
        {"two-part freeform", freeform, WmfFunction::kPolyPolygon},
        {"line with an arrowhead", line, WmfFunction::kPolygon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WmfFile f = Read(RenderShapeWmf(c.shape, 1.5, 1.5));
        const auto kinds = Kinds(f);
        EXPECT_EQ(kinds.count(c.outline), 1u);
        EXPECT_EQ(kinds.at(WmfFunction::kCreatePenIndirect), 2);
        EXPECT_EQ(kinds.at(WmfFunction::kCreateBrushIndirect), 3);
        // Nothing outside the set the compiler reads.
        for (const auto& [fn, n] : kinds) {
            const WmfFunction allowed[] = {WmfFunction::kSetMapMode,          WmfFunction::kSetWindowOrg,
                                           WmfFunction::kSetWindowExt,        WmfFunction::kSetBkMode,
                                           WmfFunction::kSetPolyFillMode,     WmfFunction::kCreatePenIndirect,
                                           WmfFunction::kCreateBrushIndirect, WmfFunction::kSelectObject,
                                           WmfFunction::kDeleteObject,        WmfFunction::kPolygon,
                                           WmfFunction::kPolyPolygon,         WmfFunction::kEllipse,
                                           WmfFunction::kRectangle,           WmfFunction::kEof};
            EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), fn), std::end(allowed))
                << std::hex << static_cast<unsigned>(fn);
        }
    }
}

TEST(RenderWmf, PenAndBrushCarryLineAndFill) {
    ShapeDrawing s = Shape(ShapeKind::AutoShape, 1, 100, 50);
    s.line.weight = 3;
    s.line.dashStyle = DashDash;
    const WmfFile f = Read(RenderShapeWmf(s, 1, 1));
    const WmfRecord* pen = nullptr;
    const WmfRecord* brush = nullptr;
    const WmfRecord* rect = nullptr;
    for (const WmfRecord& r : f.records) {
        if (r.function == WmfFunction::kCreatePenIndirect && !pen) pen = &r;
        if (r.function == WmfFunction::kCreateBrushIndirect && !brush) brush = &r;
        if (r.function == WmfFunction::kRectangle) rect = &r;
    }
    ASSERT_TRUE(pen && brush && rect);
    EXPECT_EQ(pen->Param(0), 1);       // dash
    EXPECT_EQ(pen->Param(1), 3 * 16);  // width in logical units
    EXPECT_EQ(static_cast<std::uint16_t>(pen->Param(3)), 0x00FF);
    EXPECT_EQ(brush->Param(0), 0);  // solid
    EXPECT_EQ(static_cast<std::uint16_t>(brush->Param(1)), 0x6699);
    EXPECT_EQ(brush->Param(2), 0x33);
    // The outline is inset by half the line so the pen stays inside: bottom, right, top, left.
    EXPECT_EQ(rect->Param(3), 24);
    EXPECT_EQ(rect->Param(2), 24);
    EXPECT_EQ(rect->Param(1), 100 * 16 - 24);
    EXPECT_EQ(rect->Param(0), 50 * 16 - 24);
}

TEST(RenderWmf, FlippedTriangleIsMirrored) {
    ShapeDrawing s = Shape(ShapeKind::AutoShape, 8, 100, 100);
    s.line.visible = false;
    s.flipH = true;
    const WmfFile f = Read(RenderShapeWmf(s, 1, 1));
    for (const WmfRecord& r : f.records) {
        if (r.function != WmfFunction::kPolygon) continue;
        ASSERT_EQ(r.Param(0), 3);
        // Right angle at the bottom right after the flip.
        bool found = false;
        for (int i = 0; i < 3; ++i) found = found || (r.Param(1 + 2 * i) == 1600 && r.Param(2 + 2 * i) == 1600);
        EXPECT_TRUE(found);
        return;
    }
    FAIL() << "no polygon";
}

// An arc at its default angles is the quarter of the ellipse twice its frame that is centred at the
// frame's bottom left corner: its outline runs from the top left corner to the bottom right one.
// From -90 to 90 degrees it is the right half of the ellipse whose centre is the middle of the
// frame's left side: the frame holds the sector the arc spans.
TEST(RenderWmf, ArcsFollowTheEllipseTheirAnglesPlaceInTheFrame) {
    const double w = 200 * 16, h = 100 * 16;  // the frame in logical units
    struct Case {
        const char* name;
        std::vector<double> adjustments;  // as the object model stores them: the file's value / 21600
        double centreY, radiusY;
    } cases[] = {{"the default quarter", {}, h, h},
                 {"the right half", {-90 * 65536 / 21600.0, 90 * 65536 / 21600.0}, h / 2, h / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDrawing s = Shape(ShapeKind::AutoShape, 25, 200, 100);
        s.shapeType = 19;
        s.adjustments = c.adjustments;
        s.fill = FillData();
        s.line.weight = 0;  // the outline is not inset
        const WmfFile f = Read(RenderShapeWmf(s, 1, 1));
        double x0 = w, y0 = h, x1 = 0, y1 = 0;
        int points = 0;
        for (const WmfRecord& r : f.records) {
            if (r.function != WmfFunction::kPolygon) continue;
            for (int i = 0; i < r.Param(0); ++i) {
                const double x = r.Param(1 + 2 * i), y = r.Param(2 + 2 * i);
                const double u = x / w, v = (y - c.centreY) / c.radiusY;
                EXPECT_NEAR(u * u + v * v, 1, 0.01) << x << "," << y;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                ++points;
            }
        }
        EXPECT_GT(points, 8);
        EXPECT_NEAR(x0, 0, 2);
        EXPECT_NEAR(y0, 0, 2);
        EXPECT_NEAR(x1, w, 2);
        EXPECT_NEAR(y1, h, 2);
    }
}

TEST(RenderWmf, ReaderRefusesBrokenFiles) {
    const auto good = RenderShapeWmf(Shape(ShapeKind::AutoShape, 92, 50, 50), 1, 1);
    // Every truncation fails cleanly.
    for (size_t n = 0; n < good.size(); ++n) {
        WmfFile f;
        EXPECT_FALSE(ReadWmf(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), f)) << n;
    }
    auto badSum = good;
    badSum[20] ^= 1;
    WmfFile f;
    std::string error;
    EXPECT_FALSE(ReadWmf(badSum, f, &error));
    EXPECT_NE(error.find("checksum"), std::string::npos);
    auto hugeRecord = good;
    hugeRecord[22 + 18] = 0xFF;  // first record's size
    hugeRecord[22 + 19] = 0xFF;
    EXPECT_FALSE(ReadWmf(hugeRecord, f));
}

TEST(RenderWmf, MetafilePictureIsPlayed) {
    // A metafile the renderer wrote, shown as a picture shape, draws its fill colour.
    ShapeDrawing rect = Shape(ShapeKind::AutoShape, 1, 100, 100);
    rect.line.visible = false;
    ShapeDrawing pic;
    pic.kind = ShapeKind::Picture;
    pic.frame = {0, 0, 50, 50};
    pic.picture.bytes = RenderShapeWmf(rect, 1, 1);
    const Raster r = RenderShapeRaster(pic, 1, 1);
    EXPECT_EQ(r.At(25, 25), 0x996633FFu);
}

namespace {

// A metafile picture of 100 x 100 logical units made record by record (no placeable header:
// the window records give its extent).
class WmfBuilder {
public:
    WmfBuilder& Record(WmfFunction function, std::vector<std::uint16_t> params) {
        const std::uint32_t words = static_cast<std::uint32_t>(3 + params.size());
        m_words.push_back(static_cast<std::uint16_t>(words & 0xFFFF));
        m_words.push_back(static_cast<std::uint16_t>(words >> 16));
        m_words.push_back(static_cast<std::uint16_t>(function));
        m_words.insert(m_words.end(), params.begin(), params.end());
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint16_t> all = {1, 9, 0x0300, 0, 0, 8, 0, 0, 0};
        all.insert(all.end(), m_words.begin(), m_words.end());
        all.insert(all.end(), {3, 0, 0});  // end of file
        all[3] = static_cast<std::uint16_t>(all.size() & 0xFFFF);
        std::vector<std::uint8_t> b;
        for (std::uint16_t w : all) {
            b.push_back(static_cast<std::uint8_t>(w & 0xFF));
            b.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return b;
    }

private:
    std::vector<std::uint16_t> m_words;
};

// Words of a font record: height, four zero words, weight 400, flags, then the face name.
std::vector<std::uint16_t> FontWords(std::int16_t height, const std::string& face) {
    std::vector<std::uint16_t> w = {static_cast<std::uint16_t>(height), 0, 0, 0, 400, 0, 0, 0, 0};
    std::string name = face;
    name.resize(32, '\0');
    for (size_t i = 0; i < name.size(); i += 2)
        w.push_back(static_cast<std::uint16_t>(std::uint8_t(name[i]) | (std::uint8_t(name[i + 1]) << 8)));
    return w;
}

}  // namespace

TEST(RenderWmf, PicturesDrawFillsAndTextInTheirFonts) {
    WmfBuilder b;
    b.Record(WmfFunction::kSetWindowOrg, {0, 0})
        .Record(WmfFunction::kSetWindowExt, {100, 100})
        .Record(WmfFunction::kCreateBrushIndirect, {0, 0x00FF, 0, 0})  // red brush, object 0
        .Record(WmfFunction::kSelectObject, {0})
        .Record(WmfFunction::kPatBlt, {0x0021, 0x00F0, 100, 50, 0, 0})  // the brush over the left half
        .Record(WmfFunction::kSaveDC, {})                               // save
        .Record(WmfFunction::kIntersectClipRect, {50, 100, 0, 50})      // clip to the top-right quarter
        .Record(WmfFunction::kCreateBrushIndirect, {0, 0xFF00, 0, 0})   // green brush, object 1
        .Record(WmfFunction::kSelectObject, {1})
        .Record(WmfFunction::kPatBlt, {0x0021, 0x00F0, 100, 100, 0, 0})
        .Record(WmfFunction::kRestoreDC, {0xFFFF})  // restore: the clip goes
        .Record(WmfFunction::kCreateFontIndirect, FontWords(-20, "Liberation Sans"))
        .Record(WmfFunction::kSelectObject, {2})
        .Record(WmfFunction::kSetTextColor, {0, 0})  // black text
        .Record(WmfFunction::kSetTextAlign, {24})    // on its baseline
        .Record(WmfFunction::kExtTextOut, {90, 2, 4, 0, 'H' | ('H' << 8), 'H' | ('H' << 8), 11, 11, 11, 11});
    ShapeDrawing s;
    s.kind = ShapeKind::Picture;
    s.frame = {0, 0, 100, 100};
    s.picture.bytes = b.Bytes();
    const Raster r = RenderShapeRaster(s, 1, 1);
    EXPECT_EQ(r.At(10, 10), 0xFF0000FFu);
    EXPECT_EQ(r.At(90, 10), 0x00FF00FFu);
    EXPECT_EQ(r.At(90, 90) & 0xFF, 0u) << "the green fill stays inside its clip";
    int dark = 0, beyond = 0;
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 50; ++x) {
            const std::uint32_t p = r.At(x, y);
            if ((p >> 24) < 0x80 && (p & 0xFF) > 0x80) {
                if (y > 91 || x > 47) ++beyond;
                ++dark;
            }
        }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(beyond, 0);
    // Every cut of the picture plays without reading past its bytes.
    const std::vector<std::uint8_t> bytes = b.Bytes();
    for (size_t n = 0; n < bytes.size(); n += 2) {
        s.picture.bytes.assign(bytes.begin(), bytes.begin() + static_cast<long>(n));
        RenderShapeRaster(s, 0.3, 0.3);
    }
}

// Each bitmap record of a metafile picture lands in its destination box: the bitmap's quarters
// show in the right half of the 100 x 100 picture, the left half stays empty.
TEST(RenderWmf, BitmapRecordsDrawIntoTheirDestination) {
    struct Case {
        const char* name;
        WmfFunction function;
        std::vector<std::uint16_t> params;
        std::uint16_t window;  // the window's width and height
        bool rightColumnOnly;
    };
    const Case cases[] = {
        {"stretched", WmfFunction::kStretchDIB, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 50, 0, 50}, 100, false},
        {"stretched, the right column of the source",
         WmfFunction::kStretchDIB,
         {0x0020, 0x00CC, 0, 2, 1, 0, 1, 100, 50, 0, 50},
         100,
         true},
        {"stretched block transfer",
         WmfFunction::kDIBStretchBlt,
         {0x0020, 0x00CC, 2, 2, 0, 0, 100, 50, 0, 50},
         100,
         false},
        {"rows at their own size", WmfFunction::kSetDIBToDev, {0, 2, 0, 0, 0, 2, 2, 0, 2}, 4, false},
        {"block at its own size", WmfFunction::kDIBBitBlt, {0x0020, 0x00CC, 0, 0, 2, 2, 0, 2}, 4, false},
    };
    for (const Case& c : cases) {
        WmfBuilder b;
        b.Record(WmfFunction::kSetWindowOrg, {0, 0})
            .Record(WmfFunction::kSetWindowExt,
                    {static_cast<std::uint16_t>(c.window / (c.window == 4 ? 2 : 1)), c.window})
            .Record(c.function, bctest::Join(c.params, bctest::QuadDibWords<std::uint16_t>()));
        ShapeDrawing s;
        s.kind = ShapeKind::Picture;
        s.frame = {0, 0, 100, 100};
        s.picture.bytes = b.Bytes();
        const Raster r = RenderShapeRaster(s, 1, 1);
        EXPECT_EQ(r.At(25, 50) & 0xFF, 0u) << c.name << ": the left half is empty";
        if (c.rightColumnOnly) {
            EXPECT_EQ(r.At(75, 10), 0x00FF00FFu) << c.name;
            EXPECT_EQ(r.At(75, 90), 0xFFFFFFFFu) << c.name;
        } else {
            EXPECT_EQ(r.At(60, 10), 0xFF0000FFu) << c.name;
            EXPECT_EQ(r.At(90, 10), 0x00FF00FFu) << c.name;
            EXPECT_EQ(r.At(60, 90), 0x0000FFFFu) << c.name;
            EXPECT_EQ(r.At(90, 90), 0xFFFFFFFFu) << c.name;
        }
    }
}

// Fills no brush can show reach the shape's metafile as a bitmap of the filled area, drawn before
// the outline; a colour stays a brush.
TEST(RenderWmf, PicturesAndFillsBeyondABrushKeepTheirPixels) {
    ShapeDrawing picture = Shape(ShapeKind::Picture, 1, 100, 100);
    picture.frame = {0, 0, 100, 100};
    picture.line.visible = false;
    {
        WmfBuilder quad;
        quad.Record(WmfFunction::kSetWindowOrg, {0, 0})
            .Record(WmfFunction::kSetWindowExt, {2, 2})
            .Record(WmfFunction::kStretchDIB,
                    bctest::Join({0x0020, 0x00CC, 0, 2, 2, 0, 0, 2, 2, 0, 0}, bctest::QuadDibWords<std::uint16_t>()));
        picture.picture.bytes = quad.Bytes();
    }
    ShapeDrawing gradient = Shape(ShapeKind::AutoShape, 9, 100, 100);
    gradient.frame = {0, 0, 100, 100};
    gradient.fill.kind = FillKind::Gradient;
    gradient.fill.color = 0x0000FF;
    gradient.fill.color2 = 0xFF0000;
    gradient.fill.gradientAngle = 0;
    ShapeDrawing seeThrough = Shape(ShapeKind::AutoShape, 1, 100, 100);
    seeThrough.frame = {0, 0, 100, 100};
    seeThrough.fill.transparency = 0.5;
    const ShapeDrawing solid = Shape(ShapeKind::AutoShape, 1, 100, 100);

    struct Case {
        const char* name;
        ShapeDrawing shape;
        bool bitmap;
        std::vector<std::pair<Point, std::uint32_t>> pixels;  // 0xRRGGBBAA, played back at 1:1
    };
    const Case cases[] = {
        {"picture", picture, true, {{{10, 10}, 0xFF0000FF}, {{90, 10}, 0x00FF00FF}, {{90, 90}, 0xFFFFFFFF}}},
        // An oval's corners stay transparent; red runs to blue from left to right.
        {"gradient oval", gradient, true, {{{5, 5}, 0}, {{8, 50}, 0xE90016FF}, {{92, 50}, 0x1300ECFF}}},
        // A metafile has no see-through colours: the brush keeps the colour.
        {"see-through colour", seeThrough, false, {{{50, 50}, 0x996633FF}}},
        {"plain colour", solid, false, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = RenderShapeWmf(c.shape, 1, 1);
        const WmfFile f = Read(bytes);
        const auto kinds = Kinds(f);
        EXPECT_EQ(kinds.count(WmfFunction::kStretchDIB), c.bitmap ? 1u : 0u) << c.name;
        if (c.bitmap) {
            const auto dib = std::find_if(f.records.begin(), f.records.end(),
                                          [](const WmfRecord& r) { return r.function == WmfFunction::kStretchDIB; });
            const auto firstOutline = std::find_if(f.records.begin(), f.records.end(), [](const WmfRecord& r) {
                return r.function == WmfFunction::kPolygon || r.function == WmfFunction::kRectangle ||
                       r.function == WmfFunction::kEllipse;
            });
            EXPECT_LT(dib - f.records.begin(), firstOutline - f.records.begin()) << c.name;
        }
        ShapeDrawing played;
        played.kind = ShapeKind::Picture;
        played.frame = {0, 0, 100, 100};
        played.picture.bytes = bytes;
        const Raster r = RenderShapeRaster(played, 1, 1);
        for (const auto& [at, expected] : c.pixels) {
            const std::uint32_t p = r.At(static_cast<int>(at.x), static_cast<int>(at.y));
            if ((expected & 0xFF) == 0)
                EXPECT_EQ(p & 0xFF, 0u) << c.name << " at " << at.x << ", " << at.y;
            else
                for (int shift = 0; shift < 32; shift += 8)  // within what smoothing shifts
                    EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 12)
                        << c.name << " at " << at.x << ", " << at.y;
        }
    }
}

TEST(RenderWmf, ShadedPartsKeepTheirShade) {
    // The metafile of a can and of a curved arrow, played back, shows the parts as the picture does.
    struct Case {
        int shapeType;
        int x, y;  // in the shaded part
    } cases[] = {{22, 50, 10}, {102, 70, 8}, {16, 90, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shapeType);
        ShapeDrawing s = Shape(ShapeKind::AutoShape, 1, 100, 80);
        s.shapeType = c.shapeType;
        s.frame = {0, 0, 100, 80};
        s.line.visible = false;
        const auto bytes = RenderShapeWmf(s, 1, 1);
        EXPECT_EQ(Read(bytes).numberOfObjects, 6);
        ShapeDrawing pic;
        pic.kind = ShapeKind::Picture;
        pic.frame = s.frame;
        pic.picture.bytes = bytes;
        const std::uint32_t played = RenderShapeRaster(pic, 1, 1).At(c.x, c.y);
        const std::uint32_t drawn = RenderShapeRaster(s, 1, 1).At(c.x, c.y);
        EXPECT_EQ(played, drawn);
        EXPECT_NE(played, 0x996633FFu);  // not the fill as it is
    }
}

// Arcs, chords and pies run counter-clockwise from the ray through their start point to the ray
// through their end point (here from three o'clock to twelve: the top-right quarter); rounded
// rectangles cut their corners; an excluded rectangle keeps later drawing out of it.
TEST(RenderWmf, ArcsRoundCornersAndExcludedClips) {
    const std::vector<std::uint16_t> quarter = {0, 50, 50, 100, 100, 100, 0, 0};  // end, start, box
    struct Case {
        const char* name;
        WmfFunction function;
        std::vector<std::uint16_t> params;
        std::vector<std::pair<int, int>> filled, clear;
    } cases[] = {
        {"pie", WmfFunction::kPie, quarter, {{60, 40}, {80, 20}}, {{25, 25}, {75, 75}, {25, 75}, {97, 3}}},
        {"chord", WmfFunction::kChord, quarter, {{80, 20}}, {{60, 40}, {25, 25}, {75, 75}}},
        {"arc", WmfFunction::kArc, quarter, {{85, 15}}, {{80, 20}, {15, 15}, {85, 85}}},
        {"rounded rectangle",
         WmfFunction::kRoundRect,
         {40, 40, 100, 100, 0, 0},
         {{50, 2}, {2, 50}, {50, 50}},
         {{2, 2}, {97, 97}}},
        {"excluded clip", WmfFunction::kExcludeClipRect, {75, 75, 25, 25}, {{10, 10}, {90, 50}}, {{50, 50}, {30, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b;
        b.Record(WmfFunction::kSetWindowOrg, {0, 0})
            .Record(WmfFunction::kSetWindowExt, {100, 100})
            .Record(WmfFunction::kCreateBrushIndirect, {0, 0x00FF, 0, 0})  // red brush, object 0
            .Record(WmfFunction::kSelectObject, {0})
            .Record(WmfFunction::kCreatePenIndirect, {0, 4, 0, 0x00FF, 0})  // red pen, 4 wide, object 1
            .Record(WmfFunction::kSelectObject, {1})
            .Record(c.function, c.params);
        if (c.function == WmfFunction::kExcludeClipRect)
            b.Record(WmfFunction::kPatBlt, {0x0021, 0x00F0, 100, 100, 0, 0});
        ShapeDrawing s;
        s.kind = ShapeKind::Picture;
        s.frame = {0, 0, 100, 100};
        s.picture.bytes = b.Bytes();
        const Raster r = RenderShapeRaster(s, 1, 1);
        for (auto [x, y] : c.filled) EXPECT_EQ(r.At(x, y), 0xFF0000FFu) << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << x << "," << y;
    }
}

namespace {

Raster PlayPicture(const WmfBuilder& b, double w, double h) {
    ShapeDrawing s;
    s.kind = ShapeKind::Picture;
    s.frame = {0, 0, w, h};
    s.picture.bytes = b.Bytes();
    return RenderShapeRaster(s, 1, 1);
}

// Records that select a red brush (object 0) and a null pen (object 1).
WmfBuilder RedWithoutPen() {
    WmfBuilder b;
    b.Record(WmfFunction::kCreateBrushIndirect, {0, 0x00FF, 0, 0})
        .Record(WmfFunction::kSelectObject, {0})
        .Record(WmfFunction::kCreatePenIndirect, {5, 0, 0, 0, 0})
        .Record(WmfFunction::kSelectObject, {1});
    return b;
}

}  // namespace

// The first viewport given an extent is the picture's frame; later viewports place and scale the
// drawing inside it, in the modes that scale. The picture is 200 x 100, its window 100 x 100
// unless a case sets its own.
TEST(RenderWmf, ViewportsPlaceTheDrawingInsideTheFrame) {
    const std::vector<std::uint16_t> wholePie = {50, 100, 50, 100, 100, 100, 0, 0};  // end, start, box
    struct Step {
        WmfFunction function;
        std::vector<std::uint16_t> params;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // after the window and the brush
        std::vector<std::pair<int, int>> filled, clear;
    } cases[] = {
        {"two pies in two sub-viewports",
         {{WmfFunction::kSetMapMode, {8}},
          {WmfFunction::kSetViewportOrg, {0, 0}},
          {WmfFunction::kSetViewportExt, {100, 200}},  // the frame: y, x
          {WmfFunction::kSetViewportExt, {100, 100}},  // the left half
          {WmfFunction::kPie, wholePie},
          {WmfFunction::kOffsetViewportOrg, {0, 100}},  // the right half
          {WmfFunction::kPie, wholePie}},
         {{50, 50}, {150, 50}, {50, 92}, {150, 8}},
         {{100, 8}, {100, 92}, {5, 5}, {195, 95}}},
        {"a viewport scaled to a half and moved to the middle",
         {{WmfFunction::kSetMapMode, {8}},
          {WmfFunction::kSetViewportExt, {100, 200}},
          {WmfFunction::kScaleViewportExt, {2, 1, 2, 1}},  // y denominator, numerator, x the same
          {WmfFunction::kSetViewportOrg, {25, 50}},
          {WmfFunction::kRectangle, {100, 100, 0, 0}}},
         {{60, 30}, {140, 70}},
         {{40, 50}, {160, 50}, {100, 20}, {100, 80}}},
        {"isotropic: the smaller scale both ways",
         {{WmfFunction::kSetMapMode, {7}},
          {WmfFunction::kSetViewportExt, {100, 200}},
          {WmfFunction::kSetViewportExt, {50, 200}},
          {WmfFunction::kRectangle, {100, 100, 0, 0}}},
         {{10, 10}, {40, 40}},
         {{60, 10}, {10, 60}}},
        {"the default mode keeps the window in the frame; the viewport origin moves it",
         {{WmfFunction::kSetViewportExt, {10, 10}},
          {WmfFunction::kSetViewportOrg, {50, 0}},
          {WmfFunction::kRectangle, {50, 50, 0, 0}}},
         {{10, 60}, {90, 90}},
         {{10, 10}, {110, 60}}},
        {"no viewport: the window fills the frame",
         {{WmfFunction::kSetMapMode, {8}}, {WmfFunction::kRectangle, {50, 50, 0, 0}}},
         {{10, 10}, {90, 40}},
         {{110, 10}, {10, 60}}},
        // Before any extent the viewport is the frame: its scale and its origin move the window.
        {"the frame's viewport scaled twice before the window is set",
         {{WmfFunction::kSetMapMode, {8}},
          {WmfFunction::kScaleViewportExt, {1, 2, 1, 2}},
          {WmfFunction::kSetWindowOrg, {50, 50}},
          {WmfFunction::kSetWindowExt, {100, 100}},
          {WmfFunction::kRectangle, {75, 75, 50, 50}}},  // the window's top left quarter: the frame's
         {{5, 5}, {95, 45}},
         {{105, 25}, {50, 55}}},
        {"the window scaled a third wider and twice as tall: each axis by its own ratio",
         {{WmfFunction::kSetMapMode, {8}},
          {WmfFunction::kScaleWindowExt, {1, 2, 3, 4}},  // y denominator, numerator, x the same
          {WmfFunction::kRectangle, {100, 100, 0, 0}}},
         {{140, 45}},
         {{160, 45}, {140, 55}}},
        {"the window moved across and down, each by its own offset",
         {{WmfFunction::kOffsetWindowOrg, {25, 50}},  // y, x
          {WmfFunction::kRectangle, {75, 100, 25, 50}}},
         {{90, 45}},
         {{110, 45}, {90, 55}}},
        // A zero denominator refuses the record, as the device does; the next scale acts.
        {"a window scale over zero across, then the window halved",
         {{WmfFunction::kScaleWindowExt, {1, 2, 0, 1}},
          {WmfFunction::kScaleWindowExt, {2, 1, 2, 1}},
          {WmfFunction::kRectangle, {25, 25, 0, 0}}},
         {{90, 45}},
         {{110, 45}, {90, 55}}},
        {"a window scale over zero down, then the window halved",
         {{WmfFunction::kScaleWindowExt, {0, 1, 1, 2}},
          {WmfFunction::kScaleWindowExt, {2, 1, 2, 1}},
          {WmfFunction::kRectangle, {25, 25, 0, 0}}},
         {{90, 45}},
         {{110, 45}, {90, 55}}},
        {"the window halved twice in saved states, then the second of them restored",
         {{WmfFunction::kSaveDC, {}},
          {WmfFunction::kScaleWindowExt, {2, 1, 2, 1}},
          {WmfFunction::kSaveDC, {}},
          {WmfFunction::kScaleWindowExt, {2, 1, 2, 1}},
          {WmfFunction::kRestoreDC, {0xFFFE}},  // two back
          {WmfFunction::kRectangle, {50, 50, 0, 0}}},
         {{90, 45}},
         {{110, 45}, {90, 55}}},
        {"the frame's viewport moved, in window units",
         {{WmfFunction::kSetMapMode, {8}},
          {WmfFunction::kOffsetViewportOrg, {10, 20}},  // y, x
          {WmfFunction::kRectangle, {50, 50, 0, 0}}},
         {{45, 15}, {135, 55}},
         {{35, 30}, {145, 30}, {90, 5}, {90, 65}}},
        {"a background's records: a scale of 10653 / 6488 by 9029 / 4328, then its window",
         {{WmfFunction::kSetMapMode, {8}},
          {WmfFunction::kScaleViewportExt, {4328, 9029, 6488, 10653}},
          {WmfFunction::kSetWindowOrg, {873, 1608}},
          {WmfFunction::kSetWindowExt, {4180, 5524}},
          {WmfFunction::kRectangle, {2963, 4370, 873, 1608}}},  // to the window's middle
         {{160, 95}},
         {{170, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b = RedWithoutPen();
        b.Record(WmfFunction::kSetWindowOrg, {0, 0}).Record(WmfFunction::kSetWindowExt, {100, 100});
        for (const Step& step : c.steps) b.Record(step.function, step.params);
        const Raster r = PlayPicture(b, 200, 100);
        for (auto [x, y] : c.filled) EXPECT_EQ(r.At(x, y), 0xFF0000FFu) << "drawn at " << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << "empty at " << x << "," << y;
    }
}

// A window scaled record after record until a unit is nothing or far more than the page, both ways
// or one way until its extent leaves the numbers: the picture keeps the last mapping it can draw
// with, and the page goes on (a shape above the picture is still drawn).
TEST(RenderWmf, AWindowScaledPastThePageLeavesThePageDrawn) {
    const struct {
        const char* name;
        std::vector<std::uint16_t> factors;  // y denominator, numerator, x the same
        int records;
    } cases[] = {
        {"both ways, to nothing", {1, 32767, 1, 32767}, 40},
        {"both ways, past the page", {32767, 1, 32767, 1}, 40},
        {"across, to nothing", {1, 1, 1, 32767}, 70},
        {"down, past the page", {32767, 1, 1, 1}, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b = RedWithoutPen();
        b.Record(WmfFunction::kSetMapMode, {8}).Record(WmfFunction::kSetWindowExt, {100, 100});
        for (int i = 0; i < c.records; ++i) b.Record(WmfFunction::kScaleWindowExt, c.factors);
        b.Record(WmfFunction::kRectangle, {50, 50, 0, 0});
        SlideDrawing slide;
        slide.width = 100;
        slide.height = 100;
        ShapeDrawing picture;
        picture.kind = ShapeKind::Picture;
        picture.frame = {0, 0, 100, 100};
        picture.picture.bytes = b.Bytes();
        ShapeDrawing above;
        above.kind = ShapeKind::AutoShape;
        above.autoShapeType = 1;
        above.frame = {50, 50, 40, 40};
        above.fill = FillData::Solid(0x00FF00);
        slide.shapes = {picture, above};
        EXPECT_EQ(RenderSlideRaster(slide, 100, 100).At(70, 70), 0x00FF00FFu);
    }
}

// A clip region replaces the clip; one that is empty, or an index without a region, takes the clip
// back to the whole picture, so a later clip rectangle shows what lies outside the earlier one.
TEST(RenderWmf, ClipRegionsReplaceTheClip) {
    const std::vector<std::uint16_t> rightHalf = {0, 6, 0, 0, 30, 1, 4, 50, 0, 100, 100, 2, 0, 100, 50, 100, 2};
    const std::vector<std::uint16_t> twoBands = {// two scans within 0,50-100,100
                                                 0, 6, 0, 0, 50, 2, 4, 0, 50, 100, 100,
                                                 // y 50-75: x 50-100
                                                 2, 50, 75, 50, 100, 2,
                                                 // y 75-100: x 0-25 and 75-100
                                                 4, 75, 100, 0, 25, 75, 100, 4};
    struct Case {
        const char* name;
        std::vector<std::uint16_t> region;  // none: the index names nothing
        std::vector<std::pair<int, int>> green, clear;
    } cases[] = {
        {"an empty region", {0, 6, 0, 0, 22, 0, 0, 0, 0, 0, 0}, {{25, 75}, {75, 75}}, {{75, 25}}},
        {"an index without an object", {}, {{25, 75}, {75, 75}}, {{75, 25}}},
        {"a region of the right half", rightHalf, {{75, 75}}, {{75, 25}, {25, 75}}},
        {"a region of two bands, the second of two rectangles",
         twoBands,
         {{75, 60}, {10, 90}, {90, 90}},
         {{25, 60}, {50, 90}, {75, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b;
        b.Record(WmfFunction::kSetWindowOrg, {0, 0})
            .Record(WmfFunction::kSetWindowExt, {100, 100})
            .Record(WmfFunction::kCreateBrushIndirect, {0, 0x00FF, 0, 0})  // red, object 0
            .Record(WmfFunction::kCreateBrushIndirect, {0, 0xFF00, 0, 0})  // green, object 1
            .Record(WmfFunction::kSelectObject, {0})
            .Record(WmfFunction::kIntersectClipRect, {50, 50, 0, 0})  // the top-left quarter
            .Record(WmfFunction::kPatBlt, {0x0021, 0x00F0, 100, 100, 0, 0});
        if (!c.region.empty()) b.Record(WmfFunction::kCreateRegion, c.region);  // object 2
        b.Record(WmfFunction::kSelectClipRegion, {2})
            .Record(WmfFunction::kIntersectClipRect, {100, 100, 50, 0})  // the bottom half
            .Record(WmfFunction::kSelectObject, {1})
            .Record(WmfFunction::kPatBlt, {0x0021, 0x00F0, 100, 100, 0, 0});
        const Raster r = PlayPicture(b, 100, 100);
        EXPECT_EQ(r.At(25, 25), 0xFF0000FFu);
        for (auto [x, y] : c.green) EXPECT_EQ(r.At(x, y), 0x00FF00FFu) << "green at " << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(r.At(x, y) & 0xFF, 0u) << "empty at " << x << "," << y;
    }
}

// Dashed and dotted pens leave gaps along their line; solid and inside-frame pens do not.
TEST(RenderWmf, DashedPensDrawGaps) {
    struct Case {
        int style;
        bool gaps;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        WmfBuilder b;
        b.Record(WmfFunction::kSetWindowOrg, {0, 0})
            .Record(WmfFunction::kSetWindowExt, {20, 200})
            .Record(WmfFunction::kCreatePenIndirect, {static_cast<std::uint16_t>(c.style), 2, 0, 0x00FF, 0})
            .Record(WmfFunction::kSelectObject, {0})
            .Record(WmfFunction::kMoveTo, {10, 0})
            .Record(WmfFunction::kLineTo, {10, 200});
        const Raster r = PlayPicture(b, 200, 20);
        int on = 0, off = 0;
        for (int x = 2; x < 198; ++x) ((r.At(x, 10) & 0xFF) > 0x80 ? on : off)++;
        EXPECT_GT(on, 40);
        if (c.gaps)
            EXPECT_GT(off, 20) << "a dashed pen leaves gaps";
        else
            EXPECT_EQ(off, 0);
    }
}
