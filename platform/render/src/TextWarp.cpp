// A text effect's letters bent along its shape type's text path. The templates of the text
// effect types draw nothing themselves: their sub-paths are guides. With two guides the letters
// fill the band between them (waves, arches poured between two arcs, slants, cans, inflated and
// deflated forms): their top edge follows the higher guide and their bottom edge the lower.

#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Types whose text fills the band between their first and last guide, with each guide running
// across the frame once. The others run straight (plain text), along one guide (arches, the
// circle) or around closed or banded guides (rings, buttons, the stacked forms).
bool BendsBetweenGuides(int shapeType) {
    switch (shapeType) {
    case 137:  // stop
    case 138:  // triangle
    case 139:  // triangle inverted
    case 140:  // chevron
    case 141:  // chevron inverted
    case 148:  // arch up, poured
    case 149:  // arch down, poured
    case 152:  // curve up
    case 153:  // curve down
    case 154:  // cascade up
    case 155:  // cascade down
    case 156:  // wave 1
    case 157:  // wave 2
    case 158:  // double wave 1
    case 159:  // double wave 2
    case 160:  // inflate
    case 161:  // deflate
    case 162:  // inflate bottom
    case 163:  // deflate bottom
    case 164:  // inflate top
    case 165:  // deflate top
    case 168:  // fade right
    case 169:  // fade left
    case 170:  // fade up
    case 171:  // fade down
    case 172:  // slant up
    case 173:  // slant down
    case 174:  // can up
    case 175:  // can down
        return true;
    default:
        return false;
    }
}

// A guide as a polyline with the length run up to each point.
class CGuide {
public:
    explicit CGuide(const OutlinePath& path) {
        Point at{0, 0};
        for (const OutlineSeg& s : path.segs) {
            switch (s.kind) {
            case OutlineSeg::Move:
                at = {s.x[0], s.y[0]};
                if (m_points.empty()) Add(at);
                break;
            case OutlineSeg::Line:
                at = {s.x[0], s.y[0]};
                Add(at);
                break;
            case OutlineSeg::Curve: {
                constexpr int kSteps = 24;
                const Point p0 = at;
                for (int i = 1; i <= kSteps; ++i) {
                    const double t = double(i) / kSteps, m = 1 - t;
                    const double a = m * m * m, b = 3 * m * m * t, c = 3 * m * t * t, d = t * t * t;
                    Add({a * p0.x + b * s.x[0] + c * s.x[1] + d * s.x[2],
                         a * p0.y + b * s.y[0] + c * s.y[1] + d * s.y[2]});
                }
                at = {s.x[2], s.y[2]};
                break;
            }
            case OutlineSeg::Close:
                break;
            }
        }
        // Read from left to right, as the letters go.
        if (m_points.size() > 1 && m_points.front().x > m_points.back().x) {
            std::reverse(m_points.begin(), m_points.end());
            const double total = m_run.back();
            std::reverse(m_run.begin(), m_run.end());
            for (double& r : m_run) r = total - r;
        }
    }

    bool Usable() const { return m_points.size() > 1 && m_run.back() > 0; }

    // How high the guide runs on the whole (its mean height along its length).
    double MeanY() const {
        constexpr int kSamples = 16;
        double sum = 0;
        for (int i = 0; i <= kSamples; ++i) sum += At(double(i) / kSamples).y;
        return sum / (kSamples + 1);
    }

    // The point at a fraction of the guide's length (clamped to its ends).
    Point At(double fraction) const {
        const double want = std::clamp(fraction, 0.0, 1.0) * m_run.back();
        const auto it = std::lower_bound(m_run.begin(), m_run.end(), want);
        const std::size_t i = std::clamp<std::size_t>(std::size_t(it - m_run.begin()), 1, m_run.size() - 1);
        const double span = m_run[i] - m_run[i - 1];
        const double t = span > 0 ? (want - m_run[i - 1]) / span : 0;
        return {m_points[i - 1].x + (m_points[i].x - m_points[i - 1].x) * t,
                m_points[i - 1].y + (m_points[i].y - m_points[i - 1].y) * t};
    }

private:
    void Add(Point p) {
        if (!m_points.empty() && p.x == m_points.back().x && p.y == m_points.back().y) return;
        m_run.push_back(m_points.empty() ? 0.0
                                         : m_run.back() + std::hypot(p.x - m_points.back().x, p.y - m_points.back().y));
        m_points.push_back(p);
    }

    std::vector<Point> m_points;
    std::vector<double> m_run;
};

// Maps points of the straight letters (spanning width x height) into the band between two guides.
class CBand {
public:
    CBand(const CGuide& top, const CGuide& bottom, double width, double height)
        : m_top(top), m_bottom(bottom), m_width(width), m_height(height) {}

    Point Map(Point p) const {
        const double u = p.x / m_width, v = p.y / m_height;
        const Point t = m_top.At(u), b = m_bottom.At(u);
        return {t.x + (b.x - t.x) * v, t.y + (b.y - t.y) * v};
    }

    // A path with its straight edges cut into pieces, so that they bend with the band; a curve's
    // control points are mapped as they are (letters' curves are short beside the guides').
    Path Bend(const Path& path) const {
        constexpr int kPieces = 8;
        Path out;
        Point at{0, 0}, start{0, 0};
        auto lineTo = [&](Point to) {
            for (int i = 1; i <= kPieces; ++i) {
                const double t = double(i) / kPieces;
                PathSegment seg;
                seg.kind = PathSegment::LineTo;
                seg.p[0] = Map({at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t});
                out.segments.push_back(seg);
            }
            at = to;
        };
        for (const PathSegment& s : path.segments) {
            switch (s.kind) {
            case PathSegment::MoveTo: {
                at = start = s.p[0];
                PathSegment seg = s;
                seg.p[0] = Map(s.p[0]);
                out.segments.push_back(seg);
                break;
            }
            case PathSegment::LineTo:
                lineTo(s.p[0]);
                break;
            case PathSegment::CurveTo: {
                PathSegment seg = s;
                for (Point& q : seg.p) q = Map(q);
                out.segments.push_back(seg);
                at = s.p[2];
                break;
            }
            case PathSegment::Close:
                if (at.x != start.x || at.y != start.y) lineTo(start);
                out.segments.push_back(s);
                at = start;
                break;
            }
        }
        return out;
    }

private:
    const CGuide& m_top;
    const CGuide& m_bottom;
    double m_width, m_height;
};

}  // namespace

bool BendTextToPath(const ShapeDrawing& shape, std::vector<Path>& paths) {
    const int type = shape.shapeType;
    const double w = shape.frame.width, h = shape.frame.height;
    if (!BendsBetweenGuides(type) || !(w > 0) || !(h > 0) || paths.empty()) return false;
    ShapeGeometry geometry;
    std::vector<double> adjust;
    Outline outline;
    if (!PresetGeometry(type, geometry) || !PresetAdjust(type, detail::RawAdjust(shape), adjust) ||
        !EvaluateGeometry(geometry, adjust, w, h, shape.line.weight, outline))
        return false;
    std::vector<CGuide> guides;
    for (const OutlinePath& p : outline.paths) {
        CGuide g(p);
        if (g.Usable()) guides.push_back(std::move(g));
    }
    if (guides.size() < 2) return false;
    // The letters stand upright: their tops take the higher of the two guides (an arch poured
    // downwards lists its outer, lower arc first).
    const bool upright = guides.front().MeanY() <= guides.back().MeanY();
    const CBand band(upright ? guides.front() : guides.back(), upright ? guides.back() : guides.front(), w, h);
    for (Path& p : paths) p = band.Bend(p);
    return true;
}

}  // namespace render
