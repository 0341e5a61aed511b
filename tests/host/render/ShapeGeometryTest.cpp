// Shape geometry: the formula engine's operations, the template table, point sets of preset
// shapes at their adjust values, freeforms with curves, and damaged or oversized geometry.

#include "render/BcRender.h"
#include "render/ShapeGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace render;

namespace {

constexpr double kDeg = 65536.0;  // angles are degrees * 65536

Operand F(int i) { return Operand{Operand::Formula, 0, i}; }
Operand A(int i) { return Operand{Operand::Adjust, 0, i}; }
Operand C(double v) { return Operand::Of(v); }

// The points (move, line and curve end points) of an outline's paths, in order.
std::vector<std::pair<double, double>> Points(const Outline& o) {
    std::vector<std::pair<double, double>> out;
    for (const OutlinePath& p : o.paths)
        for (const OutlineSeg& s : p.segs) {
            if (s.kind == OutlineSeg::Close) continue;
            const int k = s.kind == OutlineSeg::Curve ? 2 : 0;
            out.push_back({s.x[k], s.y[k]});
        }
    return out;
}

// A preset shape with adjust values as the file stores them.
Outline Preset(int type, std::vector<double> fileAdjust, double w, double h) {
    ShapeGeometry g;
    EXPECT_TRUE(PresetGeometry(type, g)) << type;
    std::vector<double> adjust;
    EXPECT_TRUE(PresetAdjust(type, fileAdjust, adjust));
    Outline o;
    std::string error;
    EXPECT_TRUE(EvaluateGeometry(g, adjust, w, h, 1, o, &error)) << error;
    return o;
}

void ExpectPoints(const Outline& o, const std::vector<std::pair<double, double>>& expected, double tolerance = 1e-6) {
    const auto got = Points(o);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, tolerance) << "point " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, tolerance) << "point " << i;
    }
}

// A preset at its values in a 216-point frame (100 file units a point) and the points it must
// pass through, in order.
struct PresetPoints {
    const char* name;
    int type;
    std::vector<double> adjust;
    std::vector<std::pair<double, double>> points;
};

std::uint32_t Alpha(const Raster& r, int x, int y) { return r.At(x, y) & 0xFF; }

}  // namespace

TEST(FormulaEngine, EveryOperation) {
    struct Case {
        FormulaOp op;
        double a, b, c, expected;
    } cases[] = {
        {FormulaOp::Sum, 10, 5, 3, 12},
        {FormulaOp::Product, 6, 4, 3, 8},
        {FormulaOp::Product, 6, 4, 0, 0},  // division by zero gives 0, not infinity
        {FormulaOp::Mid, 10, 20, 0, 15},
        {FormulaOp::Abs, -7, 0, 0, 7},
        {FormulaOp::Min, 3, -2, 0, -2},
        {FormulaOp::Max, 3, -2, 0, 3},
        {FormulaOp::If, 1, 5, 9, 5},
        {FormulaOp::If, 0, 5, 9, 9},  // zero is not "greater than 0"
        {FormulaOp::If, -1, 5, 9, 9},
        {FormulaOp::Mod, 3, 4, 12, 13},
        {FormulaOp::Atan2, 1, 1, 0, 45 * kDeg},
        {FormulaOp::Atan2, 0, -1, 0, -90 * kDeg},
        {FormulaOp::Sin, 100, 30 * kDeg, 0, 50},
        {FormulaOp::Cos, 100, 60 * kDeg, 0, 50},
        {FormulaOp::CosAtan2, 10, 3, 4, 6},
        {FormulaOp::SinAtan2, 10, 3, 4, 8},
        {FormulaOp::Sqrt, 81, 0, 0, 9},
        {FormulaOp::Sqrt, -4, 0, 0, 0},
        {FormulaOp::SumAngle, 10 * kDeg, 30, 10, 30 * kDeg},
        {FormulaOp::Ellipse, 6, 10, 100, 80},
        {FormulaOp::Ellipse, 12, 10, 100, 0},  // outside the ellipse
        {FormulaOp::Tan, 10, 45 * kDeg, 0, 10},
        {FormulaOp::Value, 42, 0, 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        EXPECT_NEAR(ApplyFormula(c.op, c.a, c.b, c.c), c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected)));
    }
}

TEST(FormulaEngine, TemplateFormulasParse) {
    struct Case {
        const char* text;
        bool ok;
        FormulaOp op;
        Operand::Kind a, b, c;
    } cases[] = {
        {"sum @1 10800 0", true, FormulaOp::Sum, Operand::Formula, Operand::Constant, Operand::Constant},
        {"prod #0 3 4", true, FormulaOp::Product, Operand::Adjust, Operand::Constant, Operand::Constant},
        {"if @9 width height", true, FormulaOp::If, Operand::Formula, Operand::Width, Operand::Height},
        {"val #2", true, FormulaOp::Value, Operand::Adjust, Operand::Constant, Operand::Constant},
        {"min pixelWidth pixelHeight", true, FormulaOp::Min, Operand::PixelWidth, Operand::PixelHeight,
         Operand::Constant},
        {"", false, FormulaOp::Value, Operand::Constant, Operand::Constant, Operand::Constant},
        {"frobnicate 1 2", false, FormulaOp::Value, Operand::Constant, Operand::Constant, Operand::Constant},
        {"sum 1 2 3 4", false, FormulaOp::Value, Operand::Constant, Operand::Constant, Operand::Constant},
        {"sum @x 1 2", false, FormulaOp::Value, Operand::Constant, Operand::Constant, Operand::Constant},
        {"sum @999999 1 2", false, FormulaOp::Value, Operand::Constant, Operand::Constant, Operand::Constant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Formula f;
        ASSERT_EQ(ParseFormula(c.text, f), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(f.op, c.op);
        EXPECT_EQ(f.a.kind, c.a);
        EXPECT_EQ(f.b.kind, c.b);
        EXPECT_EQ(f.c.kind, c.c);
    }
}

TEST(FormulaEngine, FormulasReferToEachOtherInAnyOrderButNeverInCircles) {
    FormulaContext ctx;
    ctx.adjust = {100};
    std::vector<double> r;
    // @0 uses @1, which comes later; @1 uses the adjust value and the width.
    std::vector<Formula> ok = {{FormulaOp::Sum, F(1), C(1), C(0)},
                               {FormulaOp::Product, A(0), {Operand::Width}, C(100)}};
    ASSERT_TRUE(EvaluateFormulas(ok, ctx, r));
    EXPECT_DOUBLE_EQ(r[1], 21600);
    EXPECT_DOUBLE_EQ(r[0], 21601);

    struct Bad {
        const char* name;
        std::vector<Formula> formulas;
    } bad[] = {
        {"itself", {{FormulaOp::Sum, F(0), C(1), C(0)}}},
        {"a circle of two", {{FormulaOp::Sum, F(1), C(1), C(0)}, {FormulaOp::Sum, F(0), C(1), C(0)}}},
        {"a formula that does not exist", {{FormulaOp::Sum, F(5), C(1), C(0)}}},
        {"an adjust value that does not exist", {{FormulaOp::Sum, A(3), C(1), C(0)}}},
        {"no finite value", {{FormulaOp::Product, C(1e308), C(1e308), C(1e-308)}}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string error;
        EXPECT_FALSE(EvaluateFormulas(b.formulas, ctx, r, &error));
        EXPECT_FALSE(error.empty());
    }
    // A chain deeper than the cap fails instead of recursing without end.
    std::vector<Formula> chain(kMaxFormulaDepth + 10);
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i] = {FormulaOp::Sum, F(int(i) + 1), C(1), C(0)};
    chain.back() = {FormulaOp::Value, C(0), C(0), C(0)};
    EXPECT_FALSE(EvaluateFormulas(chain, ctx, r));
    // A list longer than the cap is refused before anything is evaluated.
    EXPECT_FALSE(EvaluateFormulas(std::vector<Formula>(kMaxFormulas + 1), ctx, r));
}

TEST(ShapeTable, EveryTemplateEvaluatesAndAutoShapeTypesMapBothWays) {
    int templates = 0;
    for (int type = 0; type <= 202; ++type) {
        ShapeGeometry g;
        if (!PresetGeometry(type, g)) continue;
        ++templates;
        SCOPED_TRACE(type);
        EXPECT_FALSE(PresetName(type).empty());
        Outline o;
        std::string error;
        EXPECT_TRUE(EvaluateGeometry(g, {}, 80, 60, 1, o, &error)) << error;
        EXPECT_FALSE(o.paths.empty());
    }
    EXPECT_EQ(templates, 202);
    for (int autoShape = 1; autoShape <= 137; ++autoShape) {
        SCOPED_TRACE(autoShape);
        const int type = ShapeTypeOfAutoShape(autoShape);
        ASSERT_GT(type, 0);
        EXPECT_EQ(AutoShapeOfShapeType(type), autoShape);
    }
    EXPECT_EQ(AutoShapeOfShapeType(202), 1);  // a text box is a rectangle
    EXPECT_EQ(AutoShapeOfShapeType(0), 0);
}

TEST(ShapeTable, EveryPresetTypeDrawsItsOwnOutline) {
    // Types whose outline the format defines as the frame itself; text effects, whose path is the
    // line their text follows and which draw no outline of their own; all others must draw
    // something that is not the frame (a blank action button its bevelled edges).
    auto isFrameType = [](int t) { return t == 1 || t == 75 || t == 109 || t == 201 || t == 202; };
    auto isTextEffect = [](int t) { return (t >= 24 && t <= 31) || (t >= 136 && t <= 175); };
    const double w = 100, h = 80;
    // Straight lines between the frame's four corners only, each of them reached.
    auto isFrame = [&](const Outline& o) {
        unsigned corners = 0;
        for (const OutlinePath& p : o.paths)
            for (const OutlineSeg& s : p.segs) {
                if (s.kind == OutlineSeg::Curve) return false;
                if (s.kind == OutlineSeg::Close) continue;
                const bool left = std::fabs(s.x[0]) < 1e-6, right = std::fabs(s.x[0] - w) < 1e-6;
                const bool top = std::fabs(s.y[0]) < 1e-6, bottom = std::fabs(s.y[0] - h) < 1e-6;
                if (!(left || right) || !(top || bottom)) return false;
                corners |= 1u << ((right ? 1 : 0) + (bottom ? 2 : 0));
            }
        return corners == 15;
    };
    for (int type = 1; type <= 202; ++type) {
        SCOPED_TRACE(std::to_string(type) + " " + PresetName(type));
        ShapeGeometry g;
        ASSERT_TRUE(PresetGeometry(type, g));
        std::vector<double> adjust;
        ASSERT_TRUE(PresetAdjust(type, {}, adjust));
        Outline o;
        std::string error;
        ASSERT_TRUE(EvaluateGeometry(g, adjust, w, h, 1, o, &error)) << error;
        bool drawn = false;
        for (const OutlinePath& p : o.paths) {
            drawn = drawn || p.filled || p.stroked;
            for (const OutlineSeg& s : p.segs)
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GT(s.x[k], -w) << "point far outside the frame";
                    EXPECT_LT(s.x[k], 2 * w) << "point far outside the frame";
                    EXPECT_GT(s.y[k], -h) << "point far outside the frame";
                    EXPECT_LT(s.y[k], 2 * h) << "point far outside the frame";
                }
        }
        if (isTextEffect(type)) {
            EXPECT_FALSE(drawn);
        } else {
            EXPECT_TRUE(drawn);
            EXPECT_EQ(isFrame(o), isFrameType(type));
        }
    }
    ShapeGeometry none;
    EXPECT_FALSE(PresetGeometry(0, none));  // a freeform's outline is its own vertices
    EXPECT_FALSE(PresetGeometry(203, none));
}

TEST(ShapeTable, PointsOfPresetShapesAtTheirAdjustValues) {
    struct Case {
        const char* name;
        int type;
        std::vector<double> adjust;
        double w, h;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {"triangle, apex in the middle by default", 5, {}, 100, 80, {{0, 80}, {50, 0}, {100, 80}}},
        {"triangle, apex at a quarter", 5, {5400}, 100, 80, {{0, 80}, {25, 0}, {100, 80}}},
        {"diamond", 4, {}, 100, 50, {{0, 25}, {50, 0}, {100, 25}, {50, 50}}},
        {"parallelogram", 7, {5400}, 200, 100, {{0, 100}, {50, 0}, {200, 0}, {150, 100}}},
        // The file format's trapezoid stands on its narrow side; the value insets the bottom corners.
        {"trapezoid, narrow at the bottom", 8, {}, 200, 100, {{0, 0}, {50, 100}, {150, 100}, {200, 0}}},
        {"trapezoid at a tenth", 8, {2160}, 200, 100, {{0, 0}, {20, 100}, {180, 100}, {200, 0}}},
        {"right arrow: head from 3/4, shaft from 1/4 down",
         13,
         {16200, 5400},
         100,
         100,
         {{0, 25}, {75, 25}, {75, 0}, {100, 50}, {75, 100}, {75, 75}, {0, 75}}},
        {"right arrow takes the format's defaults",
         13,
         {},
         100,
         100,
         {{0, 25}, {75, 25}, {75, 0}, {100, 50}, {75, 100}, {75, 75}, {0, 75}}},
        {"right arrow with one value given",
         13,
         {10800},
         100,
         100,
         {{0, 25}, {50, 25}, {50, 0}, {100, 50}, {50, 100}, {50, 75}, {0, 75}}},
        {"elbow connector at a third", 34, {7200}, 90, 30, {{0, 0}, {30, 0}, {30, 30}, {90, 30}}},
        // Striped arrow: the format's values are where the head starts and the shaft's top edge.
        {"striped right arrow takes the format's defaults",
         93,
         {},
         100,
         100,
         {{0, 25},
          {3.125, 25},
          {3.125, 75},
          {0, 75},
          {6.25, 25},
          {12.5, 25},
          {12.5, 75},
          {6.25, 75},
          {15.625, 25},
          {75, 25},
          {75, 0},
          {100, 50},
          {75, 100},
          {75, 75},
          {15.625, 75}}},
        // Bent arrow: a head of fixed size from where the first value says, the shaft's top at the
        // second, a quarter ellipse from the left edge up to the shaft.
        {"bent arrow",
         91,
         {},
         216,
         216,
         {{0, 216},
          {0, 121.6},
          {124.27, 29},
          {151, 29},
          {151, 0},
          {216, 60.79},
          {151, 121.58},
          {151, 92.58},
          {124.27, 92.58},
          {63.58, 121.6},
          {63.58, 216}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoints(Preset(c.type, c.adjust, c.w, c.h), c.points);
    }
    // A brace's values are the size of its curls, then where its point lies: here a quarter down.
    for (int type : {87, 88}) {
        SCOPED_TRACE(type);
        const auto points = Points(Preset(type, {3600, 5400}, 20, 100));
        const auto tip = type == 87 ? *std::min_element(points.begin(), points.end())
                                    : *std::max_element(points.begin(), points.end());
        EXPECT_NEAR(tip.second, 25, 1e-6);
    }
    // A rounded rectangle keeps round corners on a wide frame: the radius is a share of the
    // shorter side in both directions.
    const Outline rr = Preset(2, {3600}, 300, 60);
    EXPECT_NEAR(Points(rr)[0].first, 10, 1e-6);
    EXPECT_NEAR(Points(rr)[2].second, 10, 1e-6);
    // Text rectangle and connection sites come with the template.
    const Outline tri = Preset(5, {}, 100, 80);
    ASSERT_EQ(tri.textRects.size(), 1u);
    EXPECT_NEAR(tri.textRects[0].left, 25, 1e-6);
    EXPECT_NEAR(tri.textRects[0].top, 40, 1e-6);
    ASSERT_EQ(tri.connectionSites.size(), 4u);
    EXPECT_NEAR(tri.connectionSites[0].first, 50, 1e-6);
}

TEST(ShapeTable, CalloutsBentUpArrowsAndWavesTakeTheFormatsValues) {
    // Values in the file format's own sense, at 100 units a point of a 216-point frame.
    const double bar = 21600.0 * 12343 / 18514 / 100;  // the bent-up arrow's bar, as its formulas round it
    const PresetPoints cases[] = {
        // Arrow callouts: the box's edge, the head's side, where the head starts, the shaft's side.
        {"right arrow callout",
         78,
         {},
         {{0, 0},
          {0, 216},
          {144, 216},
          {144, 135},
          {180, 135},
          {180, 162},
          {216, 108},
          {180, 54},
          {180, 81},
          {144, 81},
          {144, 0}}},
        {"right arrow callout, box to the middle",
         78,
         {10800},
         {{0, 0},
          {0, 216},
          {108, 216},
          {108, 135},
          {180, 135},
          {180, 162},
          {216, 108},
          {180, 54},
          {180, 81},
          {108, 81},
          {108, 0}}},
        {"up arrow callout",
         79,
         {},
         {{0, 72},
          {81, 72},
          {81, 36},
          {54, 36},
          {108, 0},
          {162, 36},
          {135, 36},
          {135, 72},
          {216, 72},
          {216, 216},
          {0, 216}}},
        // The bent-up arrow: the head's left corner, the shaft's right edge, the head's base.
        {"bent-up arrow",
         90,
         {},
         {{154.285, 0},
          {92.57, 72},
          {123.43, 72},
          {123.43, bar},
          {0, bar},
          {0, 216},
          {185.14, 216},
          {185.14, 72},
          {216, 72}}},
        // Arrows on several arms: a head's side, the shaft's side, where the heads start.
        {"left-up arrow",
         89,
         {},
         {{154.285, 0},
          {92.57, 61.71},
          {123.43, 61.71},
          {123.43, 123.43},
          {61.71, 123.43},
          {61.71, 92.57},
          {0, 154.285},
          {61.71, 216},
          {61.71, 185.14},
          {185.14, 185.14},
          {185.14, 61.71},
          {216, 61.71}}},
        {"quad arrow", 76, {}, {{108, 0},       {64.8, 43.2},   {86.4, 43.2},   {86.4, 86.4},   {43.2, 86.4},
                                {43.2, 64.8},   {0, 108},       {43.2, 151.2},  {43.2, 129.6},  {86.4, 129.6},
                                {86.4, 172.8},  {64.8, 172.8},  {108, 216},     {151.2, 172.8}, {129.6, 172.8},
                                {129.6, 129.6}, {172.8, 129.6}, {172.8, 151.2}, {216, 108},     {172.8, 64.8},
                                {172.8, 86.4},  {129.6, 86.4},  {129.6, 43.2},  {151.2, 43.2}}},
        // The wave: its top edge this far down, the bottom edge as far up; the curves' ends.
        {"wave", 64, {}, {{216, 28.09}, {0, 28.09}, {0, 187.91}, {216, 187.91}}},
    };
    for (const PresetPoints& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoints(Preset(c.type, c.adjust, 216, 216), c.points);
    }
}

TEST(ShapeTable, RibbonsUTurnArrowAndDoubleWaveTakeTheFormatsValues) {
    // The first sub-path's points, at 100 units a point of a 216-point frame.
    const PresetPoints cases[] = {
        // Ribbons: where the middle band's left edge lies, then the band's top (down) or bottom (up).
        {"down ribbon",
         53,
         {},
         {{0, 0},
          {74.25, 0},
          {81, 6.75},
          {81, 27},
          {135, 27},
          {135, 6.75},
          {141.75, 0},
          {216, 0},
          {189, 94.5},
          {216, 189},
          {162, 189},
          {162, 209.25},
          {155.25, 216},
          {60.75, 216},
          {54, 209.25},
          {54, 189},
          {0, 189},
          {27, 94.5}}},
        {"down ribbon, a narrow band lower down",
         53,
         {8100, 5400},
         {{0, 0},
          {101.25, 0},
          {108, 13.5},
          {108, 54},
          {108, 54},
          {108, 13.5},
          {114.75, 0},
          {216, 0},
          {189, 81},
          {216, 162},
          {135, 162},
          {135, 202.5},
          {128.25, 216},
          {87.75, 216},
          {81, 202.5},
          {81, 162},
          {0, 162},
          {27, 81}}},
        {"up ribbon",
         54,
         {},
         {{0, 216},
          {74.25, 216},
          {81, 209.25},
          {81, 189},
          {135, 189},
          {135, 209.25},
          {141.75, 216},
          {216, 216},
          {189, 121.5},
          {216, 27},
          {162, 27},
          {162, 6.75},
          {155.25, 0},
          {60.75, 0},
          {54, 6.75},
          {54, 27},
          {0, 27},
          {27, 121.5}}},
        // Ellipse ribbons: the band's edge, its middle's depth, how far the ends are bent.
        {"curved down ribbon",
         107,
         {},
         {{0, 162},
          {54, 182.6},
          {54, 209.6},
          {162, 209.6},
          {162, 182.6},
          {216, 162},
          {189, 93.29},
          {216, 0},
          {216, 0},
          {135, 25.42},
          {135, 52.42},
          {81, 52.42},
          {81, 25.42},
          {0, 0},
          {27, 93.29}}},
        {"curved up ribbon",
         108,
         {},
         {{0, 54},
          {54, 33.4},
          {54, 6.4},
          {162, 6.4},
          {162, 33.4},
          {216, 54},
          {189, 122.71},
          {216, 216},
          {216, 216},
          {135, 190.58},
          {135, 163.58},
          {81, 163.58},
          {81, 190.58},
          {0, 216},
          {27, 122.71}}},
        // The U-turn arrow has no values; a file's are left aside.
        {"U-turn arrow",
         101,
         {5000, 5000},
         {{156.62, 142.85},
          {216, 83.1},
          {186.3, 83.1},
          {92.5, 0},
          {0, 84.85},
          {0, 216},
          {61.1, 216},
          {61.1, 83.1},
          {89.07, 58.42},
          {97.25, 58.42},
          {125.2, 83.1},
          {97.25, 83.1}}},
        // The double wave, as the wave: its top edge this far down, then the shift across.
        {"double wave", 188, {}, {{216, 14.04}, {108, 14.04}, {0, 14.04}, {0, 201.96}, {108, 201.96}, {216, 201.96}}},
        {"double wave shifted",
         188,
         {1404, 12960},
         {{172.8, 14.04}, {86.4, 14.04}, {0, 14.04}, {43.2, 201.96}, {129.6, 201.96}, {216, 201.96}}},
    };
    for (const PresetPoints& c : cases) {
        SCOPED_TRACE(c.name);
        Outline o = Preset(c.type, c.adjust, 216, 216);
        ASSERT_FALSE(o.paths.empty());
        o.paths.resize(1);
        ExpectPoints(o, c.points, 0.006);  // two decimals are what the arc ends above were worked out to
    }
    // A ribbon's folds behind the band are filled sub-paths of their own, shown darker.
    const Outline ribbon = Preset(53, {}, 216, 216);
    ASSERT_EQ(ribbon.paths.size(), 5u);
    for (size_t i : {1, 2}) {
        EXPECT_TRUE(ribbon.paths[i].filled);
        EXPECT_LT(ribbon.paths[i].shade, 0);
    }
}

TEST(ShapeTable, SmileyMouthLiesWhereItsValueSays) {
    // The value is the height of the mouth's middle: 17520 a smile, 16515 straight, 15510 a frown,
    // whose corners then lie as low as the smile's middle.
    struct Case {
        double value, middle, corners;
    } cases[] = {{17520, 175.2, 155.1}, {16515, 165.15, 165.15}, {15510, 155.1, 175.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Outline o = Preset(96, {c.value}, 216, 216);
        ASSERT_EQ(o.paths.size(), 4u);
        const OutlinePath& mouth = o.paths.back();
        EXPECT_FALSE(mouth.filled);
        ASSERT_EQ(mouth.segs.size(), 2u);
        const OutlineSeg &start = mouth.segs[0], &curve = mouth.segs[1];
        ASSERT_EQ(curve.kind, OutlineSeg::Curve);
        EXPECT_NEAR(start.y[0], c.corners, 1e-6);
        EXPECT_NEAR(curve.y[2], c.corners, 1e-6);
        EXPECT_NEAR((start.y[0] + 3 * curve.y[0] + 3 * curve.y[1] + curve.y[2]) / 8, c.middle, 1e-6);
    }
    // The face, then its two eyes, filled darker.
    const Outline face = Preset(96, {}, 216, 216);
    for (size_t i : {1, 2}) {
        EXPECT_TRUE(face.paths[i].filled);
        EXPECT_LT(face.paths[i].shade, 0);
    }
}

TEST(ShapeTable, ActionButtonsHaveBevelledEdgesAndTheirIcon) {
    // The frame, then its top, right, bottom and left edges, as wide as the value, lit from the top
    // left; the icon sits in a square at the middle whose size follows the value.
    struct Case {
        const char* name;
        int type;
        std::vector<double> adjust;
        double inset;                                 // the edges' width in points
        std::vector<std::pair<double, double>> icon;  // the sixth sub-path's points
    } cases[] = {
        {"blank", 189, {}, 13.5, {}},
        {"blank with wide edges", 189, {5400}, 54, {}},
        {"next", 194, {}, 13.5, {{40.5, 40.5}, {175.5, 108}, {40.5, 175.5}}},
        {"next with wider edges", 194, {2700}, 27, {{54, 54}, {162, 108}, {54, 162}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outline o = Preset(c.type, c.adjust, 216, 216);
        ASSERT_EQ(o.paths.size(), c.icon.empty() ? 5u : 6u);
        const double in = c.inset, out = 216 - c.inset;
        const std::vector<std::vector<std::pair<double, double>>> edges = {
            {{0, 0}, {216, 0}, {out, in}, {in, in}},
            {{216, 0}, {216, 216}, {out, out}, {out, in}},
            {{216, 216}, {0, 216}, {in, out}, {out, out}},
            {{0, 216}, {0, 0}, {in, in}, {in, out}},
        };
        const double shades[] = {0.2, -0.4, -0.2, 0.4};
        for (size_t i = 0; i < edges.size(); ++i) {
            SCOPED_TRACE(i);
            Outline edge;
            edge.paths = {o.paths[i + 1]};
            ExpectPoints(edge, edges[i]);
            EXPECT_DOUBLE_EQ(edge.paths[0].shade, shades[i]);
        }
        if (c.icon.empty()) continue;
        Outline icon;
        icon.paths = {o.paths[5]};
        ExpectPoints(icon, c.icon);
        EXPECT_TRUE(icon.paths[0].filled);
        EXPECT_DOUBLE_EQ(icon.paths[0].shade, -0.4);
    }
}

// An arc drawn from its angles alone against the path a file stores for it: a clockwise arc on
// the ellipse whose box is (-21600, 0)-(21600, 43200), centred at (0, 21600), from the start
// vertex to the end vertex, in a space whose box (geoLeft..geoBottom) is the sector the arc spans
// with the centre. The default quarter fills the frame from its top left to its bottom right corner.
TEST(ShapeTable, ArcsFollowTheirAnglesOnTheEllipseTheirVerticesShow) {
    struct Case {
        const char* name;
        std::vector<double> adjust;  // start and end angles, degrees * 65536
        std::int32_t startX, startY, endX, endY;
        std::int32_t left, top, right, bottom;  // the stored geometry's box
    } cases[] = {
        {"the default quarter", {}, 0, 0, 21600, 21600, 0, 0, 21600, 21600},
        {"the right half", {-90 * kDeg, 90 * kDeg}, 0, 0, 0, 43200, 0, 0, 21600, 43200},
        {"the upper half from the left", {180 * kDeg, 0}, -21600, 21600, 21600, 21600, -21600, 0, 21600, 21600},
        {"an eighth", {-90 * kDeg, -45 * kDeg}, 0, 0, 15274, 6326, 0, 0, 15274, 21600},
        {"three quarters round", {0, -90 * kDeg}, 21600, 21600, 0, 0, -21600, 0, 21600, 43200},
        {"from the lower right round to the upper right",
         {45 * kDeg, -45 * kDeg},
         15274,
         36874,
         15274,
         6326,
         -21600,
         0,
         15274,
         43200},
        {"equal angles: the whole ellipse", {0, 0}, 21600, 21600, 21600, 21600, -21600, 0, 21600, 43200},
        // A start off the quarters: its point alone holds the box's right side.
        {"from 30 degrees down to the bottom", {30 * kDeg, 90 * kDeg}, 18706, 32400, 0, 43200, 0, 21600, 18706, 43200},
    };
    const double w = 200, h = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeformData stored;
        stored.vertices = {-21600, 0, 21600, 43200, c.startX, c.startY, c.endX, c.endY};
        stored.segments = {0xA604, 0x8000};  // a clockwise arc of four points, end
        stored.geoLeft = static_cast<float>(c.left);
        stored.geoTop = static_cast<float>(c.top);
        stored.geoRight = static_cast<float>(c.right);
        stored.geoBottom = static_cast<float>(c.bottom);
        ShapeGeometry fileGeometry;
        std::string error;
        ASSERT_TRUE(FreeformGeometry(stored, fileGeometry, &error)) << error;
        Outline file;
        ASSERT_TRUE(EvaluateGeometry(fileGeometry, {}, w, h, 1, file, &error)) << error;

        ShapeGeometry arc;
        ASSERT_TRUE(PresetGeometry(19, arc));
        std::vector<double> adjust;
        ASSERT_TRUE(PresetAdjust(19, c.adjust, adjust));
        PresetView(19, adjust, arc);
        Outline drawn;
        ASSERT_TRUE(EvaluateGeometry(arc, adjust, w, h, 1, drawn, &error)) << error;
        ASSERT_EQ(drawn.paths.size(), 2u);  // the sector filled, the arc stroked
        EXPECT_FALSE(drawn.paths[1].filled);
        Outline stroked;
        stroked.paths = {drawn.paths[1]};
        ExpectPoints(stroked, Points(file), 0.02);  // the stored vertices are whole units
    }
    const Outline quarter = Preset(19, {}, w, h);
    const auto corners = Points(quarter);
    ASSERT_FALSE(corners.empty());
    EXPECT_NEAR(corners.front().first, 0, 1e-9);
    EXPECT_NEAR(corners.front().second, 0, 1e-9);
    EXPECT_NEAR(corners.back().first, w, 1e-9);
    EXPECT_NEAR(corners.back().second, h, 1e-9);
}

TEST(ShapeTable, DrawnShapesMatchTheirOutlines) {
    // A picture of each shape: inside points filled, outside points clear.
    struct Case {
        const char* name;
        int autoShapeType;
        std::vector<double> adjustments;  // as the object model stores them (value / 21600)
        std::vector<std::pair<int, int>> filled, clear;
    } cases[] = {
        {"triangle", 7, {}, {{50, 70}, {50, 20}}, {{10, 10}, {90, 10}}},
        {"triangle with its apex at the left", 7, {0}, {{5, 10}, {10, 70}}, {{90, 10}, {60, 20}}},
        {"oval", 9, {}, {{50, 40}}, {{2, 2}, {97, 77}}},
        {"donut", 18, {}, {{50, 5}}, {{50, 40}, {1, 1}}},
        {"heart", 21, {}, {{50, 50}}, {{50, 2}, {2, 77}}},
        {"5-point star", 92, {}, {{50, 40}}, {{5, 75}, {50, 75}}},
        {"block arc: the upper half of a ring", 20, {}, {{50, 5}, {5, 38}}, {{50, 40}, {50, 75}}},
        {"moon", 24, {}, {{5, 40}, {30, 20}}, {{60, 40}, {90, 40}}},
        {"curved right arrow: band at the left, head at the lower right",
         45,
         {},
         {{3, 38}, {95, 64}},
         {{50, 40}, {95, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDrawing s;
        s.autoShapeType = c.autoShapeType;
        s.adjustments = c.adjustments;
        s.frame = {0, 0, 100, 80};
        s.fill = FillData::Solid(0x0000FF);
        const Raster r = RenderShapeRaster(s, 1, 1);
        for (auto [x, y] : c.filled) EXPECT_EQ(Alpha(r, x, y), 255u) << x << "," << y;
        for (auto [x, y] : c.clear) EXPECT_EQ(Alpha(r, x, y), 0u) << x << "," << y;
    }
}

TEST(Freeforms, VerticesSegmentsAndGuidesMakeThePath) {
    // Move, a line, one curve, a line back, close, end: a box with a bulging top.
    FreeformData f;
    f.vertices = {0, 100, 0, 40, 30, 0, 70, 0, 100, 40, 100, 100};
    f.segments = {0x4000, 0x0001, 0x2001, 0x0001, 0x6001, 0x8000};
    f.geoRight = 100;
    f.geoBottom = 100;
    ShapeGeometry g;
    std::string error;
    ASSERT_TRUE(FreeformGeometry(f, g, &error)) << error;
    Outline o;
    ASSERT_TRUE(EvaluateGeometry(g, {}, 200, 100, 1, o, &error)) << error;
    ASSERT_EQ(o.paths.size(), 1u);
    const auto& segs = o.paths[0].segs;
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_EQ(segs[2].kind, OutlineSeg::Curve);
    EXPECT_DOUBLE_EQ(segs[2].x[0], 60);  // control points scale with the frame (x2)
    EXPECT_DOUBLE_EQ(segs[2].x[2], 200);
    EXPECT_DOUBLE_EQ(segs[2].y[2], 40);
    EXPECT_EQ(segs[4].kind, OutlineSeg::Close);

    // A guide: vertex x of the second point is guide 0 = geoRight / 2 (0x0142 = geoRight).
    FreeformData guided;
    guided.vertices = {0, 0, static_cast<std::int32_t>(0x80000000u), 100, 100, 100};
    guided.guides = {{static_cast<std::uint16_t>(0x0001 | 0x2000), 0x0142, 1, 2}};
    guided.geoRight = guided.geoBottom = 100;
    ASSERT_TRUE(FreeformGeometry(guided, g, &error)) << error;
    ASSERT_TRUE(EvaluateGeometry(g, {}, 100, 100, 1, o, &error)) << error;
    EXPECT_EQ(Points(o)[1], (std::pair<double, double>(50, 100)));

    // Drawn: inside the bulge filled, the corners above the curve clear.
    ShapeDrawing s;
    s.kind = ShapeKind::Freeform;
    s.frame = {0, 0, 100, 100};
    s.freeform = f;
    s.fill = FillData::Solid(0x00FF00);
    const Raster r = RenderShapeRaster(s, 1, 1);
    EXPECT_EQ(Alpha(r, 50, 50), 255u);
    EXPECT_EQ(Alpha(r, 50, 15), 255u);  // the curve peaks at y = 10
    EXPECT_EQ(Alpha(r, 50, 5), 0u);
    EXPECT_EQ(Alpha(r, 2, 2), 0u);
    EXPECT_EQ(Alpha(r, 97, 2), 0u);
}

TEST(Freeforms, DamagedGeometryDrawsNothingForThatShapeOnly) {
    struct Case {
        const char* name;
        FreeformData data;
    };
    std::vector<Case> cases(5);
    cases[0].name = "a segment runs past the vertices";
    cases[0].data.vertices = {0, 0, 10, 10};
    cases[0].data.segments = {0x4000, 0x0005, 0x8000};
    cases[1].name = "a vertex refers to a guide that does not exist";
    cases[1].data.vertices = {0, 0, static_cast<std::int32_t>(0x80000003u), 10};
    cases[2].name = "a guide refers to an unknown value";
    cases[2].data.vertices = {0, 0, 10, 10};
    cases[2].data.guides = {{0x2000, 0x0999, 0, 0}};
    cases[3].name = "an odd number of coordinates";
    cases[3].data.vertices = {0, 0, 10};
    cases[4].name = "a box out of range";
    cases[4].data.vertices = {0, 0, 10, 10};
    cases[4].data.geoRight = 1e12;
    SlideDrawing slide;
    slide.width = 100;
    slide.height = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeGeometry g;
        std::string error;
        EXPECT_FALSE(FreeformGeometry(c.data, g, &error));
        EXPECT_FALSE(error.empty());
        ShapeDrawing s;
        s.kind = ShapeKind::Freeform;
        s.frame = {0, 0, 100, 100};
        s.freeform = c.data;
        s.fill = FillData::Solid(0x0000FF);
        slide.shapes.push_back(s);
    }
    ShapeDrawing fine;  // drawn after the broken ones
    fine.frame = {40, 40, 20, 20};
    fine.fill = FillData::Solid(0x00FF00);
    slide.shapes.push_back(fine);
    std::vector<std::string> log;
    SetRenderLog([&](const std::string& line, const render::LogPlace&) { log.push_back(line); });
    const Raster r = RenderSlideRaster(slide, 100, 100);
    SetRenderLog(nullptr);
    EXPECT_EQ(r.At(10, 10), 0xFFFFFFFFu);  // nothing of the broken shapes
    EXPECT_EQ(r.At(50, 50), 0x00FF00FFu);
    EXPECT_EQ(log.size(), cases.size() * 1);
}

TEST(Freeforms, CountsOverTheCapsAreRefusedBeforeEvaluation) {
    FreeformData f;
    f.vertices.assign((kMaxVertices + 1) * 2, 0);
    ShapeGeometry g;
    EXPECT_FALSE(FreeformGeometry(f, g));
    f.vertices = {0, 0, 1, 1};
    f.segments.assign(kMaxSegments + 1, 0x0001);
    EXPECT_FALSE(FreeformGeometry(f, g));
    f.segments.clear();
    f.guides.resize(kMaxFormulas + 1);
    EXPECT_FALSE(FreeformGeometry(f, g));
}

TEST(ShapeTable, AShapeWithoutTemplateIsItsFrameAndSaysSo) {
    ShapeDrawing s;
    s.shapeType = 203;  // beyond the format's types, as a damaged file may say
    s.frame = {0, 0, 40, 30};
    s.fill = FillData::Solid(0x0000FF);
    std::vector<std::string> log;
    SetRenderLog([&](const std::string& line, const render::LogPlace&) { log.push_back(line); });
    const Raster r = RenderShapeRaster(s, 1, 1);
    SetRenderLog(nullptr);
    EXPECT_EQ(Alpha(r, 1, 1), 255u);
    EXPECT_EQ(Alpha(r, 38, 28), 255u);
    ASSERT_FALSE(log.empty());
    for (const std::string& line : log) {
        EXPECT_NE(line.find("203"), std::string::npos);
        EXPECT_NE(line.find("frame"), std::string::npos);
    }
}

TEST(ShapeTable, FlipsApplyAfterTheTurn) {
    // A right triangle (right angle bottom-left) turned 90 degrees has its right angle at the
    // top-left; mirrored as well, the right angle goes to the top-right.
    ShapeDrawing s;
    s.autoShapeType = 8;
    s.frame = {0, 0, 100, 100};
    s.fill = FillData::Solid(0x0000FF);
    s.rotation = 90;
    Raster r = RenderShapeRaster(s, 1, 1);
    EXPECT_EQ(Alpha(r, 10, 10), 255u);
    EXPECT_EQ(Alpha(r, 90, 90), 0u);
    s.flipH = true;
    r = RenderShapeRaster(s, 1, 1);
    EXPECT_EQ(Alpha(r, 90, 10), 255u);
    EXPECT_EQ(Alpha(r, 10, 90), 0u);
}

namespace {

// Red, green, blue and alpha of a pixel, each within `tolerance` of the expected.
void ExpectPixel(const Raster& r, int x, int y, std::uint32_t rgba, double tolerance = 1) {
    const std::uint32_t got = r.At(x, y);
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(double((got >> shift) & 0xFF), double((rgba >> shift) & 0xFF), tolerance)
            << x << "," << y << ": " << std::hex << got << " for " << rgba;
}

}  // namespace

TEST(ShapeTable, ShadedPartsShowTheFillLighterOrDarker) {
    // Fill (102, 153, 255): darker keeps the hue and scales the value; lighter also pales it.
    constexpr std::uint32_t kBlue = 0x6699FFFF;
    struct Case {
        const char* name;
        int shapeType;
        std::vector<std::pair<std::pair<int, int>, std::uint32_t>> pixels;
    } cases[] = {
        {"curved right arrow: the band's far side 30% darker, its front as filled",
         102,
         {{{70, 8}, 0x476BB3FF}, {{95, 64}, kBlue}}},
        {"curved down arrow: the band's rising leg is its far side", 105, {{{10, 40}, 0x476BB3FF}, {{72, 40}, kBlue}}},
        {"can: the lid 40% lighter", 22, {{{50, 10}, 0xA3C2FFFF}, {{50, 50}, kBlue}}},
        {"cube: top lighter, side darker, front as filled",
         16,
         {{{50, 10}, 0x85ADFFFF}, {{90, 40}, 0x527ACCFF}, {{30, 50}, kBlue}}},
        {"action button: edges lit from the top left, the face as filled, the icon darker",
         194,
         {{{50, 2}, 0x85ADFFFF},
          {{98, 40}, 0x3D5C99FF},
          {{50, 78}, 0x527ACCFF},
          {{2, 40}, 0xA3C2FFFF},
          {{10, 40}, kBlue},
          {{40, 40}, 0x3D5C99FF}}},
        {"rectangle: no parts of its own", 1, {{{50, 40}, kBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDrawing s;
        s.shapeType = c.shapeType;
        s.frame = {0, 0, 100, 80};
        s.fill = FillData::Solid(0xFF9966);
        const Raster r = RenderShapeRaster(s, 1, 1);
        for (const auto& [at, rgba] : c.pixels) ExpectPixel(r, at.first, at.second, rgba);
    }
    // A fill one sees through is laid once: the lid is as see-through as the body (colours
    // within the rounding of half-covered pixels).
    ShapeDrawing can;
    can.shapeType = 22;
    can.frame = {0, 0, 100, 80};
    can.fill = FillData::Solid(0xFF9966, 0.5);
    const Raster r = RenderShapeRaster(can, 1, 1);
    ExpectPixel(r, 50, 10, 0xA3C2FF80, 2);
    ExpectPixel(r, 50, 50, 0x6699FF80, 2);
}
