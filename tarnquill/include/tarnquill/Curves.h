// Cubic curves (of CFF glyph outlines) as the quadratic ones movie shapes hold.
#pragma once

#include <vector>

namespace tarnquill::curves {

struct Point {
    double x = 0, y = 0;
};

// One quadratic piece from the end of the previous one (or the cubic's start).
struct Quadratic {
    Point control;
    Point to;
};

// Pieces beyond this many are never made, however tight the tolerance: the outline stays bounded.
constexpr int kMaxPieces = 64;

// Appends to `out` quadratic pieces that follow the cubic from `start` through the controls `c1`,
// `c2` to `end` within `tolerance` (in the points' units: every point of either lies that near the
// other), and returns how many. The first starts at `start`, the last ends at `end` exactly, and
// each ends where the next begins; a cubic that is a quadratic, a line or a point in disguise
// takes one piece. A tolerance that is not positive takes the most pieces.
int CubicToQuadratics(Point start, Point c1, Point c2, Point end, double tolerance, std::vector<Quadratic>& out);

}  // namespace tarnquill::curves
