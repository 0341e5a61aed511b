#include "tarnquill/Curves.h"

#include <algorithm>
#include <cmath>

namespace tarnquill::curves {
namespace {

Point Lerp(Point a, Point b, double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The cubic at t by de Casteljau's construction.
Point At(const Point p[4], double t) {
    const Point a = Lerp(p[0], p[1], t), b = Lerp(p[1], p[2], t), c = Lerp(p[2], p[3], t);
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

// The derivative at t.
Point Slope(const Point p[4], double t) {
    const double u = 1 - t;
    const double k0 = 3 * u * u, k1 = 6 * u * t, k2 = 3 * t * t;
    return Point{k0 * (p[1].x - p[0].x) + k1 * (p[2].x - p[1].x) + k2 * (p[3].x - p[2].x),
                 k0 * (p[1].y - p[0].y) + k1 * (p[2].y - p[1].y) + k2 * (p[3].y - p[2].y)};
}

// How far p lies from the segment from a to b.
double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

}  // namespace

int CubicToQuadratics(Point start, Point c1, Point c2, Point end, double tolerance, std::vector<Quadratic>& out) {
    const Point p[4] = {start, c1, c2, end};
    // Controls within the tolerance of the chord keep the whole curve there (it lies in their
    // hull): the chord itself serves, however unevenly the cubic runs along it.
    if (tolerance > 0 && SegmentDistance(c1, start, end) <= tolerance && SegmentDistance(c2, start, end) <= tolerance) {
        out.push_back(Quadratic{Point{(start.x + end.x) / 2, (start.y + end.y) / 2}, end});
        return 1;
    }
    // The quadratic with control (3 (c1 + c2) - start - end) / 4 strays from the cubic by at most
    // sqrt(3) / 36 of the third difference end - 3 c2 + 3 c1 - start; a piece of 1/n of the
    // parameter has 1/n^3 of that difference.
    const double dx = end.x - 3 * c2.x + 3 * c1.x - start.x, dy = end.y - 3 * c2.y + 3 * c1.y - start.y;
    const double stray = std::sqrt(3.0) / 36.0 * std::hypot(dx, dy);
    int pieces = kMaxPieces;
    if (!(stray == stray)) {
        pieces = 1;  // not a number: nothing to follow
    } else if (tolerance > 0) {
        const double n = std::ceil(std::cbrt(stray / tolerance) - 1e-9);
        pieces = n >= kMaxPieces ? kMaxPieces : std::max(1, int(n));
    }
    Point from = start;
    Point fromSlope = Slope(p, 0);
    for (int i = 1; i <= pieces; ++i) {
        const double t = double(i) / pieces, step = 1.0 / pieces;
        const Point to = i == pieces ? end : At(p, t);
        const Point toSlope = Slope(p, t);
        // The piece's own cubic controls, from the slopes at its ends.
        const Point q1{from.x + fromSlope.x * step / 3, from.y + fromSlope.y * step / 3};
        const Point q2{to.x - toSlope.x * step / 3, to.y - toSlope.y * step / 3};
        out.push_back(
            Quadratic{Point{(3 * (q1.x + q2.x) - from.x - to.x) / 4, (3 * (q1.y + q2.y) - from.y - to.y) / 4}, to});
        from = to;
        fromSlope = toSlope;
    }
    return pieces;
}

}  // namespace tarnquill::curves
