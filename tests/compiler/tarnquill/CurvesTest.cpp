// Cubic curves as quadratic pieces: how far the pieces stray, measured on both curves, where they
// start and end, and how many a curve takes.
#include "tarnquill/Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using tarnquill::curves::CubicToQuadratics;
using tarnquill::curves::kMaxPieces;
using tarnquill::curves::Point;
using tarnquill::curves::Quadratic;

Point Cubic(const Point p[4], double t) {
    const double u = 1 - t;
    return Point{u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x,
                 u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y};
}

Point Quad(Point from, const Quadratic& q, double t) {
    const double u = 1 - t;
    return Point{u * u * from.x + 2 * u * t * q.control.x + t * t * q.to.x,
                 u * u * from.y + 2 * u * t * q.control.y + t * t * q.to.y};
}

// The distance from p to a curve given as a function of its parameter: every local minimum of a
// coarse sampling narrowed down (a loop brings another branch near).
template <typename Curve>
double CurveDistance(Point p, Curve curve) {
    auto at = [&](double t) {
        const Point c = curve(t);
        return std::hypot(c.x - p.x, c.y - p.y);
    };
    const int steps = 64;
    std::vector<double> coarse;
    for (int i = 0; i <= steps; ++i) coarse.push_back(at(double(i) / steps));
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= steps; ++i) {
        if ((i > 0 && coarse[i - 1] < coarse[i]) || (i < steps && coarse[i + 1] < coarse[i])) continue;
        double lo = std::fmax(0, (i - 1.0) / steps), hi = std::fmin(1, (i + 1.0) / steps);
        for (int k = 0; k < 60; ++k) {
            const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            if (at(a) < at(b))
                hi = b;
            else
                lo = a;
        }
        best = std::fmin(best, std::fmin(coarse[i], at((lo + hi) / 2)));
    }
    return best;
}

// The farther of the two one-sided distances between the cubic and the pieces.
double Distance(const Point p[4], const std::vector<Quadratic>& pieces) {
    std::vector<Point> starts{p[0]};
    for (const Quadratic& q : pieces) starts.push_back(q.to);
    auto toPieces = [&](Point c) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < pieces.size(); ++i)
            best = std::fmin(best, CurveDistance(c, [&](double t) { return Quad(starts[i], pieces[i], t); }));
        return best;
    };
    double worst = 0;
    for (int i = 0; i <= 300; ++i) worst = std::fmax(worst, toPieces(Cubic(p, i / 300.0)));
    for (std::size_t k = 0; k < pieces.size(); ++k)
        for (int i = 0; i <= 50; ++i)
            worst = std::fmax(
                worst, CurveDistance(Quad(starts[k], pieces[k], i / 50.0), [&](double t) { return Cubic(p, t); }));
    return worst;
}

}  // namespace

TEST(Curves, CubicsBecomeQuadraticPiecesWithinTheToleranceEndingExactlyAtTheEnd) {
    const struct Case {
        const char* name;
        Point p[4];
        double tolerance;
        int minPieces, maxPieces;  // how many pieces the curve may take
    } cases[] = {
        // A glyph's quarter circle of radius 7000 EM-square units.
        {"quarter circle", {{7000, 0}, {7000, 3866}, {3866, 7000}, {0, 7000}}, 5, 2, 6},
        {"quarter circle, loose", {{7000, 0}, {7000, 3866}, {3866, 7000}, {0, 7000}}, 200, 1, 1},
        {"s bend", {{0, 0}, {3000, -2000}, {-1000, 4000}, {2000, 2000}}, 5, 2, 16},
        {"loop", {{0, 0}, {4000, 4000}, {-2000, 4000}, {2000, 0}}, 5, 2, 24},
        {"cusp", {{0, 0}, {3000, 3000}, {0, 3000}, {3000, 0}}, 5, 2, 24},
        {"small", {{10, 10}, {12, 14}, {15, 14}, {17, 10}}, 5, 1, 1},
        {"fractional", {{0.1, 0.7}, {1234.567, 2000.3}, {3000.9, -1500.11}, {4321.123, 0.3}}, 0.5, 2, 24},
        // Degenerate: a quadratic in disguise, a straight line, a point; one piece each.
        {"elevated quadratic", {{0, 0}, {2000, 4000}, {4000, 4000}, {6000, 0}}, 0.01, 1, 1},
        {"line, controls on it", {{0, 0}, {1000, 500}, {3000, 1500}, {4000, 2000}}, 0.01, 1, 1},
        {"point", {{50, -50}, {50, -50}, {50, -50}, {50, -50}}, 0.01, 1, 1},
        // Controls on the ends: straight, but not evenly paced.
        {"line, controls on the ends", {{0, 0}, {0, 0}, {3000, 0}, {3000, 0}}, 5, 1, 1},
        // One control on the chord is not enough: the other bends the curve away from it.
        {"first control on the chord", {{0, 0}, {1000, 0}, {3000, 3000}, {4000, 0}}, 5, 2, 16},
        {"second control on the chord", {{0, 0}, {1000, 3000}, {3000, 0}, {4000, 0}}, 5, 2, 16},
        // No tolerance to keep: the most pieces, never more.
        {"no tolerance", {{0, 0}, {3000, -2000}, {-1000, 4000}, {2000, 2000}}, 0, kMaxPieces, kMaxPieces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Quadratic> pieces{Quadratic{}};  // appended to, not replaced
        const int count = CubicToQuadratics(c.p[0], c.p[1], c.p[2], c.p[3], c.tolerance, pieces);
        ASSERT_EQ(pieces.size(), std::size_t(count) + 1);
        pieces.erase(pieces.begin());
        EXPECT_GE(count, c.minPieces);
        EXPECT_LE(count, c.maxPieces);
        EXPECT_EQ(pieces.back().to.x, c.p[3].x);
        EXPECT_EQ(pieces.back().to.y, c.p[3].y);
        if (c.tolerance > 0) {
            EXPECT_LE(Distance(c.p, pieces), c.tolerance);
        } else {
            EXPECT_LE(Distance(c.p, pieces), 0.05);
        }
    }
    // A disguised quadratic comes back as itself.
    std::vector<Quadratic> one;
    CubicToQuadratics({0, 0}, {2000, 4000}, {4000, 4000}, {6000, 0}, 0.01, one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].control.x, 3000, 1e-9);
    EXPECT_NEAR(one[0].control.y, 6000, 1e-9);
}

// A curve of absurd size still ends in a bounded number of pieces, at its end.
TEST(Curves, HugeCurvesTakeABoundedNumberOfPieces) {
    std::vector<Quadratic> pieces;
    const Point end{-1e12, 3e12};
    EXPECT_EQ(CubicToQuadratics({0, 0}, {1e12, 1e12}, {-2e12, 1e12}, end, 5, pieces), kMaxPieces);
    ASSERT_EQ(pieces.size(), std::size_t(kMaxPieces));
    EXPECT_EQ(pieces.back().to.x, end.x);
    EXPECT_EQ(pieces.back().to.y, end.y);
}
