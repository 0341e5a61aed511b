// Outlines that both metafile players draw alike: the ellipse of a box, its arc, chord and pie
// between two rays, the rectangle with rounded corners, and a clip that leaves a rectangle out.

#include "Internal.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace detail {

void AddGdiArc(cairo_t* cr, const GdiArc& a) {
    const double cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    const double rx = std::fabs(a.right - a.left) / 2, ry = std::fabs(a.bottom - a.top) / 2;
    if (!(rx > 1e-9) || !(ry > 1e-9)) return;
    // Each ray runs from the centre through its point; the arc leaves from where the first meets
    // the ellipse and ends where the second does. Counter-clockwise as shown, unless told otherwise:
    // in cairo's space (y down) that is the negative direction while the mapping keeps y down.
    double start = std::atan2((a.yStart - cy) / ry, (a.xStart - cx) / rx);
    double end = std::atan2((a.yEnd - cy) / ry, (a.xEnd - cx) / rx);
    cairo_matrix_t keep;
    cairo_get_matrix(cr, &keep);
    const bool flipped = keep.xx * keep.yy - keep.xy * keep.yx < 0;
    const bool negative = a.clockwise == flipped;
    if (std::fabs(start - end) < 1e-9) end = negative ? start - 2 * M_PI : start + 2 * M_PI;  // the whole ellipse
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (a.kind == GdiArc::Pie) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, std::cos(start), std::sin(start));
    } else if (a.kind == GdiArc::ArcTo) {
        cairo_line_to(cr, std::cos(start), std::sin(start));
    } else {
        cairo_new_sub_path(cr);
    }
    if (negative)
        cairo_arc_negative(cr, 0, 0, 1, start, end);
    else
        cairo_arc(cr, 0, 0, 1, start, end);
    if (a.kind == GdiArc::Pie || a.kind == GdiArc::Chord) cairo_close_path(cr);
    cairo_set_matrix(cr, &keep);
}

void AddEllipse(cairo_t* cr, double left, double top, double right, double bottom) {
    cairo_save(cr);
    cairo_translate(cr, (left + right) / 2, (top + bottom) / 2);
    cairo_scale(cr, std::max(std::fabs(right - left) / 2, 1e-3), std::max(std::fabs(bottom - top) / 2, 1e-3));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void AddRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double cornerW, double cornerH) {
    const double x0 = std::min(left, right), x1 = std::max(left, right), y0 = std::min(top, bottom),
                 y1 = std::max(top, bottom);
    const double rx = std::min(std::fabs(cornerW) / 2, (x1 - x0) / 2),
                 ry = std::min(std::fabs(cornerH) / 2, (y1 - y0) / 2);
    if (!(rx > 0) || !(ry > 0)) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        return;
    }
    const double k = 0.5523;  // a quarter ellipse as one cubic
    cairo_move_to(cr, x0 + rx, y0);
    cairo_line_to(cr, x1 - rx, y0);
    cairo_curve_to(cr, x1 - rx + k * rx, y0, x1, y0 + ry - k * ry, x1, y0 + ry);
    cairo_line_to(cr, x1, y1 - ry);
    cairo_curve_to(cr, x1, y1 - ry + k * ry, x1 - rx + k * rx, y1, x1 - rx, y1);
    cairo_line_to(cr, x0 + rx, y1);
    cairo_curve_to(cr, x0 + rx - k * rx, y1, x0, y1 - ry + k * ry, x0, y1 - ry);
    cairo_line_to(cr, x0, y0 + ry);
    cairo_curve_to(cr, x0, y0 + ry - k * ry, x0 + rx - k * rx, y0, x0 + rx, y0);
    cairo_close_path(cr);
}

void ExcludeClipRectangle(cairo_t* cr, double left, double top, double right, double bottom) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    x0 = std::min({x0, left, right}) - 1;
    y0 = std::min({y0, top, bottom}) - 1;
    x1 = std::max({x1, left, right}) + 1;
    y1 = std::max({y1, top, bottom}) + 1;
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, rule);
}

}  // namespace detail
}  // namespace render
