/*
 * Builds the vector outline of a shape drawing. BuildGeometry picks a route by shape kind: a
 * preset template evaluated through the template table, a freeform from the file's vertices or
 * path segments, a straight line, or a w×h frame. The segments land in the fill, fillOnly,
 * strokeOnly, shaded and arrow lists of a Geometry. CBuilder is the path writer the built-in
 * shapes use; it tracks the current point and whether a sub-path is open. Lines and open freeform
 * paths then get arrowheads, and strokeMargin grows to cover the line weight and arrow reach.
 * Diagnostics go through Report, which is serialized by a mutex and sent to the installed log or
 * to stderr.
 */
#include "Geometry.h"
#include "Internal.h"
#include "base/system/Cancel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace render {
namespace detail {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes segments into a caller's vector held by reference, so that vector must outlive the
// builder; m_open says whether a sub-path has been started and not yet closed.
class CBuilder {
public:
    explicit CBuilder(std::vector<Seg>& out) : m_out(out) {}
    void MoveTo(double x, double y) {
        Add(Seg::Move, x, y);
        m_cur = {x, y};
        m_open = true;
    }
    void LineTo(double x, double y) {
        // With no open sub-path the point starts one, so nothing is drawn from a stale current
        // point.
        if (!m_open) {
            MoveTo(x, y);
            return;
        }
        Add(Seg::Line, x, y);
        m_cur = {x, y};
    }
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
        // A curve with no open sub-path starts at its first control point, so the curve leaves
        // from there.
        if (!m_open) MoveTo(x1, y1);
        m_out.push_back(Seg{Seg::Curve, {{x1, y1}, {x2, y2}, {x, y}}});
        m_cur = {x, y};
    }
    void Close() {
        // A second Close in a row adds nothing, which lets callers close before starting a new
        // shape without leaving an empty Close behind.
        if (m_open) m_out.push_back(Seg{Seg::Close, {}});
        m_open = false;
    }
    // MoveTo on the first point leaves any sub-path already open unclosed; only the polygon itself
    // gets the Close at the end.
    void Polygon(std::initializer_list<Point> pts) {
        bool first = true;
        for (const Point& p : pts) {
            if (first)
                MoveTo(p.x, p.y);
            else
                LineTo(p.x, p.y);
            first = false;
        }
        Close();
    }
    void Polygon(const std::vector<Point>& pts) {
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0)
                MoveTo(pts[i].x, pts[i].y);
            else
                LineTo(pts[i].x, pts[i].y);
        }
        Close();
    }
    // Elliptic arc about (cx, cy) from angle a0 to a1 (degrees, either direction); joins the
    // current point with a line, or starts there.
    void Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
        double t0 = a0 * kPi / 180, t1 = a1 * kPi / 180;
        double sx = cx + rx * std::cos(t0), sy = cy + ry * std::sin(t0);
        if (m_open)
            LineTo(sx, sy);
        else
            MoveTo(sx, sy);
        // Splits the sweep into pieces of at most a quarter turn, each approximated by one cubic.
        // The epsilon keeps an exact multiple from gaining a piece: 0 to 360 degrees gives
        // 2π/(π/2) = 4 pieces, not 5. A zero sweep still yields one degenerate piece.
        int n = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (kPi / 2) - 1e-9)));
        double step = (t1 - t0) / n;
        // Control-point distance for a cubic on a unit circular arc of angle step,
        // 4/3·tan(step/4), about 0.5523 for a quarter turn. A negative step gives a negative k, so
        // a reversed sweep works unchanged; scaling by rx and ry afterwards makes the arc
        // elliptic.
        double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < n; ++i) {
            double u0 = t0 + step * i, u1 = u0 + step;
            double c0 = std::cos(u0), s0 = std::sin(u0), c1 = std::cos(u1), s1 = std::sin(u1);
            // Control points sit along the tangent (−sin, cos) at u0, forwards, and at u1,
            // backwards.
            CurveTo(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1),
                    cx + rx * c1, cy + ry * s1);
        }
    }
    void Ellipse(double left, double top, double w, double h) {
        // Closing first makes the ellipse start its own sub-path with MoveTo instead of being
        // joined to an open one by a line.
        Close();
        Arc(left + w / 2, top + h / 2, w / 2, h / 2, 0, 360);
        Close();
    }
    void Segment(double x0, double y0, double x1, double y1) {
        Close();
        MoveTo(x0, y0);
        LineTo(x1, y1);
        // Ends the sub-path without a Close segment, so the segment stays open and the next
        // drawing starts a new sub-path.
        m_open = false;
    }
    Point Current() const { return m_cur; }

private:
    // Only p[0] is set; Move and Line segments carry their point there.
    void Add(Seg::Kind k, double x, double y) { m_out.push_back(Seg{k, {{x, y}, {}, {}}}); }
    std::vector<Seg>& m_out;
    Point m_cur;
    bool m_open = false;
};

// Appends an evaluated outline: filled-and-stroked paths to g.fill, the others where they belong.
void AddOutline(const Outline& o, Geometry& g) {
    for (const OutlinePath& p : o.paths) {
        // Filled and stroked paths go to fill, filled-only ones to fillOnly, stroked-only ones to
        // strokeOnly; a path that is neither is dropped.
        std::vector<Seg>* to = p.filled ? (p.stroked ? &g.fill : &g.fillOnly) : (p.stroked ? &g.strokeOnly : nullptr);
        if (!to) continue;
        Geometry::Shaded* shaded = nullptr;
        // A filled path with a non-zero shade is also copied into its own shaded entry, its shade
        // clamped to [-1, 1]. The pointer is taken right after push_back and used only while this
        // path's segments are copied.
        if (p.filled && p.shade != 0) {
            g.shaded.push_back({{}, std::clamp(p.shade, -1.0, 1.0), p.stroked});
            shaded = &g.shaded.back();
        }
        for (const OutlineSeg& s : p.segs) {
            // The kind is cast numerically, so it carries over only as far as the two enums number
            // their kinds alike.
            Seg seg{static_cast<Seg::Kind>(s.kind), {{s.x[0], s.y[0]}, {s.x[1], s.y[1]}, {s.x[2], s.y[2]}}};
            to->push_back(seg);
            if (shaded) shaded->segs.push_back(seg);
        }
    }
}

// The file's shape type that gives a shape its geometry.
int ShapeTypeOf(const ShapeDrawing& s) {
    // A positive explicit type wins; otherwise a line is mapped by its connector style, and any
    // other shape by its auto-shape type.
    if (s.shapeType > 0) return s.shapeType;
    if (s.kind == ShapeKind::Line) {
        switch (s.connector) {
        case ConnectorKind::Elbow:
            return 34;
        case ConnectorKind::Curved:
            return 38;
        default:
            return 20;
        }
    }
    return ShapeTypeOfAutoShape(s.autoShapeType);
}

// A preset shape's outline from the template table; false for a type without a template (or
// whose formulas fail), which the caller draws as its frame.
bool PresetShape(const ShapeDrawing& s, double w, double h, Geometry& g) {
    const int type = ShapeTypeOf(s);
    ShapeGeometry geometry;
    // Returns before touching g, so a failure leaves the caller's geometry as it was.
    if (type <= 0 || !PresetGeometry(type, geometry)) return false;
    // The file may show only part of the template: its box says which.
    const FreeformData& box = s.freeform;
    // The file's box is used only when it has non-zero width and height and all four edges are
    // finite; otherwise the template's own box stays.
    if (box.geoRight != box.geoLeft && box.geoBottom != box.geoTop && std::isfinite(box.geoLeft) &&
        std::isfinite(box.geoTop) && std::isfinite(box.geoRight) && std::isfinite(box.geoBottom)) {
        geometry.geoLeft = box.geoLeft;
        geometry.geoTop = box.geoTop;
        geometry.geoRight = box.geoRight;
        geometry.geoBottom = box.geoBottom;
    }
    Outline o;
    std::string error;
    std::vector<double> adjust;
    // PresetView is applied only after the adjust values fit. A failed fit is reported like a
    // failed evaluation, with error still empty.
    const bool adjusted = PresetAdjust(type, RawAdjust(s), adjust);
    if (adjusted) PresetView(type, adjust, geometry);
    if (!adjusted || !EvaluateGeometry(geometry, adjust, w, h, s.line.weight, o, &error)) {
        Report("shape type " + std::to_string(type) + " (" + PresetName(type) + "): " + error);
        return false;
    }
    AddOutline(o, g);
    // g.simple is set only for these types; others keep whatever g already held.
    if (type == 1 || type == 202) g.simple = Geometry::Rect;
    if (type == 3) g.simple = Geometry::Ellipse;
    return true;
}

struct ArrowSize {
    double length, halfWidth;
};

// Width and length settings are clamped to 1..3, and the base is the weight but never below 1.5.
// For example, weight 1, width 2 and length 3 give base 1.5, length 1.5·5 = 7.5 and half width
// 1.5·3/2 = 2.25.
ArrowSize SizeOf(const Arrowhead& a, double weight) {
    static const double factor[4] = {3, 2, 3, 5};
    double base = std::max(weight, 1.5);
    int wi = std::clamp(a.width, 1, 3), li = std::clamp(a.length, 1, 3);
    return {base * factor[li], base * factor[wi] / 2};
}

// Adds the arrowhead whose tip is at `tip`, pointing along (dx, dy); returns how far the line
// should stop short of the tip.
double AddArrow(Geometry& g, const Arrowhead& a, double weight, Point tip, double dx, double dy) {
    // An unknown style or a zero direction draws nothing and returns 0, so the line keeps its full
    // length.
    if (a.style <= ArrowNone || a.style > ArrowOval) return 0;
    double len = std::hypot(dx, dy);
    if (len <= 0) return 0;
    dx /= len;
    dy /= len;
    ArrowSize sz = SizeOf(a, weight);
    // (nx, ny) is the unit normal. base lies sz.length behind the tip, and c1 and c2 are the wing
    // corners on either side of it.
    double nx = -dy, ny = dx;
    Point base{tip.x - dx * sz.length, tip.y - dy * sz.length};
    Point c1{base.x + nx * sz.halfWidth, base.y + ny * sz.halfWidth};
    Point c2{base.x - nx * sz.halfWidth, base.y - ny * sz.halfWidth};
    CBuilder fill(g.arrowFill), stroke(g.arrowStroke);
    switch (a.style) {
    case ArrowTriangle:
        fill.Polygon({tip, c1, c2});
        // The line stops 0.9 of the length back, inside the head, so it ends under the filled
        // triangle.
        return sz.length * 0.9;
    case ArrowStealth: {
        // The notch sits 0.6 of the length behind the tip, giving a concave back; the line stops
        // exactly there.
        Point notch{tip.x - dx * sz.length * 0.6, tip.y - dy * sz.length * 0.6};
        fill.Polygon({tip, c1, notch, c2});
        return sz.length * 0.6;
    }
    case ArrowOpen:
        // The open head is an unclosed polyline in arrowStroke; returning 0 lets the line run all
        // the way to the tip.
        stroke.MoveTo(c1.x, c1.y);
        stroke.LineTo(tip.x, tip.y);
        stroke.LineTo(c2.x, c2.y);
        return 0;
    case ArrowDiamond: {
        // The diamond is centred on the line end and reaches half its length forward and back.
        Point mid{tip.x, tip.y};
        fill.Polygon({{mid.x + dx * sz.length / 2, mid.y + dy * sz.length / 2},
                      {mid.x + nx * sz.halfWidth, mid.y + ny * sz.halfWidth},
                      {mid.x - dx * sz.length / 2, mid.y - dy * sz.length / 2},
                      {mid.x - nx * sz.halfWidth, mid.y - ny * sz.halfWidth}});
        return sz.length * 0.4;
    }
    case ArrowOval: {
        // An ellipse along the line's direction, centred on the end.
        CBuilder& f = fill;
        const int n = 4;
        double rx = sz.length / 2, ry = sz.halfWidth;
        // In P, u runs along the line and v across it, so rx lies along the direction and ry is
        // the half width.
        double k = 4.0 / 3.0 * std::tan(kPi / 8);
        auto P = [&](double u, double v) { return Point{tip.x + dx * u + nx * v, tip.y + dy * u + ny * v}; };
        Point p0 = P(rx, 0);
        f.MoveTo(p0.x, p0.y);
        for (int i = 0; i < n; ++i) {
            double t0 = kPi / 2 * i, t1 = t0 + kPi / 2;
            Point q1 = P(rx * (std::cos(t0) - k * std::sin(t0)), ry * (std::sin(t0) + k * std::cos(t0)));
            Point q2 = P(rx * (std::cos(t1) + k * std::sin(t1)), ry * (std::sin(t1) - k * std::cos(t1)));
            Point q3 = P(rx * std::cos(t1), ry * std::sin(t1));
            f.CurveTo(q1.x, q1.y, q2.x, q2.y, q3.x, q3.y);
        }
        f.Close();
        return sz.length * 0.4;
    }
    default:
        return 0;
    }
}

// The farthest an arrowhead reaches from a line end. Heads behind the tip count only their half
// width; diamonds and ovals are centred on the end and also reach half their length past it.
double ArrowReach(const LineData& line) {
    double r = 0;
    for (const Arrowhead* a : {&line.beginArrow, &line.endArrow}) {
        if (a->style > ArrowNone && a->style <= ArrowOval) {
            ArrowSize sz = SizeOf(*a, line.weight);
            r = std::max(
                r, std::max(sz.halfWidth, a->style == ArrowDiamond || a->style == ArrowOval ? sz.length / 2 : 0.0));
        }
    }
    return r;
}

// Puts arrowheads on the ends of every open sub-path of g.fill and shortens straight ends.
void AddArrowsToOpenPaths(Geometry& g, std::vector<Seg>& p, const LineData& line) {
    if (!line.visible) return;
    bool any = (line.beginArrow.style > ArrowNone && line.beginArrow.style <= ArrowOval) ||
               (line.endArrow.style > ArrowNone && line.endArrow.style <= ArrowOval);
    if (!any) return;
    // Walks p one sub-path at a time: each runs from start up to the next Move or Close. Closed
    // ones are skipped past their Close, and only open ones with at least two segments get arrows.
    size_t i = 0;
    while (i < p.size()) {
        size_t start = i, end = i + 1;
        while (end < p.size() && p[end].kind != Seg::Move && p[end].kind != Seg::Close) ++end;
        bool closed = end < p.size() && p[end].kind == Seg::Close;
        if (!closed && end - start >= 2) {
            // Begin: tip at the first point, pointing away from the next one.
            Seg& first = p[start];
            Seg& second = p[start + 1];
            Point next = second.p[0];  // the next point, or the first control point
            double back =
                AddArrow(g, line.beginArrow, line.weight, first.p[0], first.p[0].x - next.x, first.p[0].y - next.y);
            // Pulls the start toward the next point by back, only when the first piece is a
            // straight line longer than back; curve ends stay at the tip.
            if (back > 0 && second.kind == Seg::Line) {
                double dx = next.x - first.p[0].x, dy = next.y - first.p[0].y, l = std::hypot(dx, dy);
                if (l > back) {
                    first.p[0].x += dx / l * back;
                    first.p[0].y += dy / l * back;
                }
            }
            Seg& last = p[end - 1];
            Point tip = last.kind == Seg::Curve ? last.p[2] : last.p[0];
            Point prev;
            if (last.kind == Seg::Curve)
                prev = last.p[1];
            else {
                // A straight end takes the previous end point as its direction; end - 2 exists
                // because the sub-path has at least two segments.
                const Seg& b4 = p[end - 2];
                prev = b4.kind == Seg::Curve ? b4.p[2] : b4.p[0];
            }
            double back2 = AddArrow(g, line.endArrow, line.weight, tip, tip.x - prev.x, tip.y - prev.y);
            if (back2 > 0 && last.kind == Seg::Line) {
                double dx = prev.x - tip.x, dy = prev.y - tip.y, l = std::hypot(dx, dy);
                if (l > back2) {
                    last.p[0].x += dx / l * back2;
                    last.p[0].y += dy / l * back2;
                }
            }
        }
        // Past a Close the walk skips it; an open sub-path ends at the next Move or the end of p.
        i = closed ? end + 1 : end;
    }
}

// A freeform from the file's own vertices; false (nothing drawn) when they are damaged.
bool FileFreeform(const ShapeDrawing& s, double w, double h, Geometry& g) {
    ShapeGeometry geometry;
    Outline o;
    std::string error;
    FreeformData data = s.freeform;
    ShapeGeometry preset;
    // A freeform without its own guides borrows the formulas and adjust defaults of its shape
    // type's template, when there is one.
    if (data.guides.empty() && s.shapeType > 0 && PresetGeometry(s.shapeType, preset)) {
        data.presetFormulas = preset.formulas;
        data.presetAdjust = preset.adjustDefaults;
    }
    if (!FreeformGeometry(data, geometry, &error) ||
        !EvaluateGeometry(geometry, RawAdjust(s), w, h, s.line.weight, o, &error)) {
        Report("freeform not drawn: " + error);
        return false;
    }
    // An open path is filled as if closed but stroked open.
    AddOutline(o, g);
    g.evenOdd = true;
    return true;
}

void Freeform(const ShapeDrawing& s, double w, double h, Geometry& g) {
    CBuilder b(g.fill);
    double sx = 1, sy = 1, ox = 0, oy = 0;
    // Maps the path box onto w×h. For example, a box at (10, 20) sized 100×50, drawn into 200×100,
    // sends (60, 45) to (100, 50). An empty box leaves the coordinates as they are.
    if (s.pathBox.width > 0 && s.pathBox.height > 0) {
        sx = w / s.pathBox.width;
        sy = h / s.pathBox.height;
        ox = s.pathBox.left;
        oy = s.pathBox.top;
    }
    auto X = [&](const Point& p) { return (p.x - ox) * sx; };
    auto Y = [&](const Point& p) { return (p.y - oy) * sy; };
    for (const Path& path : s.paths) {
        // Closing before each path keeps separate paths from being joined by a line.
        b.Close();
        for (const PathSegment& seg : path.segments) {
            bool finite = true;
            for (const Point& p : seg.p) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            // A segment with any non-finite point in p is skipped whole, and drawing continues
            // from the last good point.
            if (!finite) continue;
            switch (seg.kind) {
            case PathSegment::MoveTo:
                b.Close();
                b.MoveTo(X(seg.p[0]), Y(seg.p[0]));
                break;
            case PathSegment::LineTo:
                b.LineTo(X(seg.p[0]), Y(seg.p[0]));
                break;
            case PathSegment::CurveTo:
                b.CurveTo(X(seg.p[0]), Y(seg.p[0]), X(seg.p[1]), Y(seg.p[1]), X(seg.p[2]), Y(seg.p[2]));
                break;
            case PathSegment::Close:
                b.Close();
                break;
            }
        }
    }
    // A path left open is not closed here: the painter fills it as if closed but strokes it open.
    g.evenOdd = true;
}

}  // namespace

Geometry BuildGeometry(const ShapeDrawing& s, double w, double h) {
    Geometry g;
    switch (s.kind) {
    case ShapeKind::Line: {
        g.fillable = false;
        Geometry preset;
        // The preset is built into its own Geometry so that all its lists can be merged into
        // strokes.
        if (PresetShape(s, w, h, preset)) {
            // Lines and connectors are strokes only, whatever their template fills.
            for (auto* part : {&preset.fill, &preset.fillOnly, &preset.strokeOnly})
                g.strokeOnly.insert(g.strokeOnly.end(), part->begin(), part->end());
        } else {
            // With no usable template, the line runs diagonally from (0, 0) to (w, h).
            CBuilder b(g.strokeOnly);
            b.MoveTo(0, 0);
            b.LineTo(w, h);
        }
        // A line's closing marks would join its ends.
        g.strokeOnly.erase(std::remove_if(g.strokeOnly.begin(), g.strokeOnly.end(),
                                          [](const Seg& seg) { return seg.kind == Seg::Close; }),
                           g.strokeOnly.end());
        AddArrowsToOpenPaths(g, g.strokeOnly, s.line);
        break;
    }
    case ShapeKind::Freeform:
        // Freeforms with file vertices or segments use FileFreeform, and a failure returns an
        // empty Geometry, margin included. Otherwise the shape's paths are drawn.
        if (!s.freeform.vertices.empty() || !s.freeform.segments.empty()) {
            if (!FileFreeform(s, w, h, g)) return Geometry();  // damaged: nothing drawn
        } else {
            Freeform(s, w, h, g);
        }
        // Arrows are looked for only in g.fill.
        AddArrowsToOpenPaths(g, g.fill, s.line);
        break;
    case ShapeKind::AutoShape:
        if (PresetShape(s, w, h, g)) break;
        Report("shape type " + std::to_string(ShapeTypeOf(s)) +
               (PresetName(ShapeTypeOf(s)).empty() ? std::string() : " (" + PresetName(ShapeTypeOf(s)) + ")") +
               " is drawn as its frame");
        // Resets g so the frame below starts from a default Geometry.
        g = Geometry();
        [[fallthrough]];
    case ShapeKind::Picture:
    case ShapeKind::TextOnly:
        CBuilder(g.fill).Polygon({{0, 0}, {w, 0}, {w, h}, {0, h}});
        g.simple = Geometry::Rect;
        break;
    }
    if (s.line.visible) {
        // The margin is half the line weight, a negative weight counting as 0, widened to the
        // arrow reach when arrows were drawn. For example, weight 1 with a width-2 head gives
        // max(0.5, 2.25) = 2.25.
        g.strokeMargin = std::max(0.0, s.line.weight) / 2;
        if (!g.arrowFill.empty() || !g.arrowStroke.empty())
            g.strokeMargin = std::max(g.strokeMargin, ArrowReach(s.line));
    }
    return g;
}

// The value of the colour moves towards 1 or 0 by the fraction, its hue kept; lightening also
// takes the same fraction off its saturation.
std::uint32_t ShadeColor(std::uint32_t bgr, double shade) {
    // c[0] is the low byte, and the packing below uses the same order, so channel order is kept.
    double c[3] = {(bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0};
    const double v = std::max({c[0], c[1], c[2]});
    for (double& k : c) {
        // Darkening scales every channel by 1 + shade; shade −0.25 multiplies by 0.75.
        if (shade < 0) {
            k *= 1 + shade;
        } else {
            // Each channel keeps its gap to the maximum v, shrunk by (1 − shade), under the new
            // value. For example, v = 0.5, k = 0.25 and shade 0.5 give value 0.75 and k = 0.5625.
            // Black becomes grey at the shade itself.
            const double value = shade + (1 - shade) * v;
            k = v > 0 ? value * (1 - (1 - shade) * (v - k) / v) : value;
        }
    }
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= static_cast<std::uint32_t>(std::lround(std::clamp(c[i], 0.0, 1.0) * 255)) << (8 * i);
    return out;
}

std::vector<double> RawAdjust(const ShapeDrawing& s) { return RawAdjustValues(s.adjustments); }

}  // namespace detail

// An auto-shape counts as drawn when its mapped type has a template.
bool IsAutoShapeDrawn(int autoShapeType) {
    ShapeGeometry g;
    return PresetGeometry(ShapeTypeOfAutoShape(autoShapeType), g);
}

namespace {
// The lock is held while the log runs, so the log must not call Report or SetRenderLog on the same
// thread.
std::mutex g_logMutex;
RenderLog g_log;
}  // namespace

void SetRenderLog(RenderLog log) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // A log that tests false sends reports back to stderr.
    g_log = std::move(log);
}

namespace detail {
void Report(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_log)
        g_log(text);
    else
        std::fprintf(stderr, "render: %s\n", text.c_str());
}

void ThrowIfCancelled() {
    if (base::system::CancelRequested()) throw CRenderCancelled();
}

// Atomic so the observer can be swapped while other threads read it; it starts as null.
std::atomic<void (*)(WorkUnit)> g_workObserver{nullptr};
}  // namespace detail

void SetWorkObserver(void (*observer)(WorkUnit unit)) { detail::g_workObserver.store(observer); }

void ReportToRenderLog(const std::string& line) { detail::Report(line); }

}  // namespace render
