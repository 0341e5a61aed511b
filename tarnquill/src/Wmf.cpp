/*
 * Reads a Windows metafile into a Drawing of paths and bitmaps in frame coordinates. Parser::Run
 * reads the header and hands each record to Record. Record either updates the device context
 * (window, viewport, map mode, selected pen and brush, object table) or turns a drawing record
 * into a RawPath holding logical coordinates and the view in force at that moment. Bitmap records
 * go through CopyBitmap into filled rectangles. Only after the last record does Finish choose a
 * frame and map every path into it. DashContours cuts a stroked path into dash contours, and
 * LooksLikeWmf tests a file's first bytes.
 */
#include "tarnquill/Wmf.h"

#include "Pictures.h"
#include "base/metafile/Dib.h"
#include "base/metafile/WmfDeviceContext.h"
#include "base/metafile/WmfRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace tarnquill::wmf {
namespace {

using base::bytes::ByteView;
using base::metafile::kPlaceableKey;
using base::metafile::WmfFunction;
using base::metafile::WmfObjectKind;

// One entry of the device context's object table. visible is false for a null pen, for hollow and
// pattern brushes, and for every palette, font or region, so such an object neither fills nor
// strokes.
struct Object {
    WmfObjectKind kind = WmfObjectKind::kOther;
    bool visible = false;
    std::uint32_t rgb = 0;
    double width = 0;
    int style = 0;  // a pen's
};

using DeviceContext = base::metafile::WmfDeviceContext<Object>;

// The mapping a path was drawn under.
struct View {
    base::metafile::WmfWindow window;
    base::metafile::WmfViewport viewport;
    int mapMode = 1;
    // Set from the device context's frame when it has one, and passed to MapToFrame in Finish.
    std::optional<base::metafile::WmfViewport> frame;
};

// A path kept in logical coordinates until Finish, together with the mapping in force when it was
// drawn, so a later change of window or viewport does not move it.
struct RawPath {
    Path path;  // logical coordinates
    View view;
};

// The low word holds red and green and the high word holds blue; the result is 0xRRGGBB, so words
// 0x00FF and 0x0000 give 0xFF0000.
std::uint32_t Rgb(std::uint16_t lo, std::uint16_t hi) {
    std::uint32_t ref = lo | (static_cast<std::uint32_t>(hi) << 16);  // 0x00BBGGRR
    return ((ref & 0xff) << 16) | (ref & 0xff00) | ((ref >> 16) & 0xff);
}

void AddEllipse(Contour& c, double cx, double cy, double rx, double ry) {
    // Eight 45-degree quadratic pieces. Each control point lies on the mid angle at 1/cos(pi/8),
    // about 1.0824 radii, where the tangents at the piece's two ends meet.
    const double pi = 3.14159265358979323846, k = 1.0 / std::cos(pi / 8);
    c.start = Point{cx + rx, cy};
    for (int i = 0; i < 8; ++i) {
        double mid = (i + 0.5) * pi / 4, end = (i + 1) * pi / 4;
        c.segments.push_back(Segment{true, Point{cx + rx * k * std::cos(mid), cy + ry * k * std::sin(mid)},
                                     Point{cx + rx * std::cos(end), cy + ry * std::sin(end)}});
    }
    // The last end is set exactly to the start, so rounding in cos and sin leaves no gap when the
    // contour closes.
    c.segments.back().to = c.start;
    c.closed = true;
}

// Quarter ellipse from the current end point, as two quadratic pieces.
void AddCorner(Contour& c, double cx, double cy, double rx, double ry, double fromAngle) {
    const double pi = 3.14159265358979323846, k = 1.0 / std::cos(pi / 8);
    // Covers 90 degrees from fromAngle and assumes the contour already ends at that angle's point:
    // from -pi/2 around (cx, cy), it runs from (cx, cy - ry) to (cx + rx, cy).
    for (int i = 0; i < 2; ++i) {
        double mid = fromAngle + (i + 0.5) * pi / 4, end = fromAngle + (i + 1) * pi / 4;
        c.segments.push_back(Segment{true, Point{cx + rx * k * std::cos(mid), cy + ry * k * std::sin(mid)},
                                     Point{cx + rx * std::cos(end), cy + ry * std::sin(end)}});
    }
}

// Reads one metafile: construct it over the bytes, then call Run once. The state below builds up
// over the records in file order.
class Parser {
public:
    Parser(const std::uint8_t* data, std::size_t size) : reader_(ByteView(data, size)) {}

    Drawing Run() {
        using base::metafile::WmfStatus;
        base::metafile::WmfHeader header;
        switch (reader_.ReadHeader(header)) {
        case WmfStatus::kOk:
            break;
        case WmfStatus::kPlaceableCutShort:
            throw WmfError("damaged metafile: placeable header cut short");
        case WmfStatus::kHeaderCutShort:
            throw WmfError("damaged metafile: header cut short");
        default:
            throw WmfError("not a Windows metafile (bad header)");
        }
        // The placeable bounds as left, top, right and bottom; they matter only when the header is
        // placeable.
        const double bbox[4] = {double(header.boundsLeft), double(header.boundsTop), double(header.boundsRight),
                                double(header.boundsBottom)};
        // The player's own window is the placeable bounds, as the renderer's is: records may move or
        // scale it before they set one.
        if (header.placeable && bbox[2] != bbox[0] && bbox[3] != bbox[1])
            dc_.state.window = {bbox[0], bbox[1], bbox[2] - bbox[0], bbox[3] - bbox[1]};
        // The starting pen and brush before any selection: a visible black pen of width 0 and a
        // visible white brush.
        dc_.state.pen = Object{WmfObjectKind::kPen, true, 0, 0, 0};
        dc_.state.brush = Object{WmfObjectKind::kBrush, true, 0xffffff, 0, 0};

        bool ended = false;
        base::metafile::WmfRecordView record;
        // Records are counted from 1, so cancellation is checked at the 1024th record and every
        // 1024 after, while each record is reported as a unit of work.
        for (std::size_t records = 1;; ++records) {
            if (records % 1024 == 0) ThrowIfCancelled();
            NoteWork(WorkUnit::MetafileRecord);
            const std::size_t pos = reader_.Position();
            const WmfStatus status = reader_.Next(record);
            if (status == WmfStatus::kEnd) break;
            if (status == WmfStatus::kRecordCutShort)
                throw WmfError("damaged metafile: record header cut short at byte " + std::to_string(pos));
            if (status != WmfStatus::kOk)
                throw WmfError("damaged metafile: record at byte " + std::to_string(pos) + " has a bad size");
            // A record's parameters follow its three-word header of size and function, so count_
            // is the parameter word count that every P read is checked against.
            params_ = record.params;
            count_ = record.words - 3;
            if (record.function == WmfFunction::kEof) {
                ended = true;
                break;
            }
            Record(record.function);
        }
        // A file that ends without its end record is still drawn, with a warning.
        if (!ended) Warn("the metafile has no end record");
        return Finish(header.placeable, bbox);
    }

private:
    // Every parameter read goes through P, so a record shorter than its fields throws here instead
    // of reading the next record's bytes.
    std::int16_t P(std::size_t i) const {
        if (i >= count_) throw WmfError("damaged metafile: a record is shorter than its contents");
        return params_.I16(2 * i);
    }
    std::uint16_t W(std::size_t i) const { return static_cast<std::uint16_t>(P(i)); }

    // Repeats of the same text are counted, and Finish reports each text once with its count.
    void Warn(const std::string& text) { warnings_[text]++; }

    // Every created object takes a slot, even kinds never drawn, so later select and delete
    // indices match the file's. A refused creation is treated as a damaged file.
    void Create(const Object& object) {
        if (!dc_.Create(object)) throw WmfError("damaged metafile: too many objects");
    }

    [[noreturn]] static void NoObject(std::uint16_t index) {
        throw WmfError("damaged metafile: object " + std::to_string(index) + " does not exist");
    }

    // A copy of the mapping in force now, with the frame included only when the context has one.
    View CurrentView() const {
        const DeviceContext::State& s = dc_.state;
        View view{s.window, s.viewport, s.mapMode, std::nullopt};
        if (dc_.Frame()) view.frame = *dc_.Frame();
        return view;
    }

    // Fill and stroke depend on both the record kind and the selected brush and pen: a polyline
    // asks for no fill, and a null pen turns the stroke off. The returned reference points into
    // paths_ and holds only until the next path is added.
    RawPath& NewPath(bool fill, bool stroke) {
        const DeviceContext::State& s = dc_.state;
        RawPath raw;
        raw.view = CurrentView();
        raw.path.filled = fill && s.brush.visible;
        raw.path.fillRgb = s.brush.rgb;
        raw.path.evenOdd = !s.winding;
        raw.path.stroked = stroke && s.pen.visible;
        raw.path.strokeRgb = s.pen.rgb;
        raw.path.strokeWidth = s.pen.width;
        raw.path.penStyle = s.pen.style;
        paths_.push_back(std::move(raw));
        return paths_.back();
    }

    // Parameters store x before y, so a point at xIndex takes that word and the next.
    Point Pt(std::size_t xIndex) const {
        return Point{static_cast<double>(P(xIndex)), static_cast<double>(P(xIndex + 1))};
    }

    // Reads n points from parameter first, two words each; a closed contour gets an extra segment
    // back to its start.
    void Polygon(std::size_t first, std::size_t n, Contour& c, bool closed) {
        c.start = Pt(first);
        for (std::size_t i = 1; i < n; ++i) c.segments.push_back(Segment{false, {}, Pt(first + 2 * i)});
        c.closed = closed;
        if (closed) c.segments.push_back(Segment{false, {}, c.start});
    }

    // Rectangle parameters are stored bottom, right, top, left, starting at word at.
    void Box(std::int16_t& left, std::int16_t& top, std::int16_t& right, std::int16_t& bottom, std::size_t at) {
        bottom = P(at);
        right = P(at + 1);
        top = P(at + 2);
        left = P(at + 3);
    }

    void Record(WmfFunction f) {
        DeviceContext::State& s = dc_.state;
        base::metafile::WmfWindow& window = s.window;
        switch (f) {
        case WmfFunction::kSetMapMode:
            s.mapMode = P(0);
            break;
        // Origin and extent records store y before x, hence P(1) for x and P(0) for y.
        case WmfFunction::kSetViewportOrg:
            dc_.SetViewportOrg(P(1), P(0));
            break;
        case WmfFunction::kOffsetViewportOrg:
            dc_.OffsetViewportOrg(P(1), P(0));
            break;
        case WmfFunction::kSetViewportExt:
            if (!dc_.SetViewportExt(P(1), P(0))) Warn("a viewport extent of zero is ignored");
            break;
        case WmfFunction::kScaleViewportExt:  // y denominator, y numerator, x denominator, x numerator
            dc_.ScaleViewportExt(P(3), P(2), P(1), P(0));
            break;
        // Mode 2 is winding; any other value gives even-odd filling for later paths.
        case WmfFunction::kSetPolyFillMode:
            s.winding = P(0) == 2;
            break;
        case WmfFunction::kSetWindowOrg:
            window.orgY = P(0);
            window.orgX = P(1);
            break;
        case WmfFunction::kOffsetWindowOrg:
            window.orgY += P(0);
            window.orgX += P(1);
            break;
        case WmfFunction::kSetWindowExt:
            window.extY = P(0);
            window.extX = P(1);
            windowGiven_ = true;
            if (!window.HasExtent()) Warn("a window extent of zero is ignored");
            break;
        // Parameters are y denominator, y numerator, x denominator, x numerator. A zero
        // denominator leaves both extents unchanged; an x extent of 1000 scaled by 3/2 becomes
        // 1500.
        case WmfFunction::kScaleWindowExt:
            if (P(0) && P(2)) {
                window.extY = window.extY * P(1) / P(0);
                window.extX = window.extX * P(3) / P(2);
            }
            break;
        case WmfFunction::kSaveDC:
            dc_.Save();
            break;
        case WmfFunction::kRestoreDC:
            dc_.Restore(P(0));
            break;
        case WmfFunction::kCreatePenIndirect: {
            // The low four bits hold the pen style, and style 5 draws nothing. The width is the x
            // of the width point with its sign dropped, and the colour is in words 3 and 4.
            const int style = W(0) & 0x0f;
            Create(
                Object{WmfObjectKind::kPen, style != 5, Rgb(W(3), W(4)), static_cast<double>(std::abs(P(1))), style});
            break;
        }
        case WmfFunction::kCreateBrushIndirect: {
            // Style 0 is solid, 1 is hollow, and 2 is hatched but drawn solid in its colour; any
            // other style gives an invisible brush.
            int style = W(0);
            bool visible = style == 0 || style == 2;
            if (style == 2)
                Warn("hatched brushes are drawn as solid colour");
            else if (style != 0 && style != 1)
                Warn("pattern brushes are not drawn");
            Create(Object{WmfObjectKind::kBrush, visible, Rgb(W(1), W(2)), 0, 0});
            break;
        }
        // Pattern brushes become invisible brushes, so shapes drawn with them keep their outline
        // but get no fill.
        case WmfFunction::kCreatePatternBrush:
        case WmfFunction::kDIBCreatePatternBrush:
            Warn("pattern brushes are not drawn");
            Create(Object{WmfObjectKind::kBrush, false, 0, 0, 0});
            break;
        case WmfFunction::kCreatePalette:
        case WmfFunction::kCreateFontIndirect:
        case WmfFunction::kCreateRegion:
            Create(Object{WmfObjectKind::kOther, false, 0, 0, 0});
            break;
        // Select and delete name a slot by index; an index the context refuses makes the file
        // damaged.
        case WmfFunction::kSelectObject:
            if (!dc_.Select(W(0))) NoObject(W(0));
            break;
        case WmfFunction::kDeleteObject:
            if (!dc_.Delete(W(0))) NoObject(W(0));
            break;
        case WmfFunction::kMoveTo:
            s.x = P(1);
            s.y = P(0);
            break;
        case WmfFunction::kLineTo: {
            // A line extends the last path only when the previous record was also a LineTo, the
            // pen is unchanged, and this line starts where the last one ended. Otherwise it starts
            // a new stroked path from the current position.
            const Point from{s.x, s.y}, to{static_cast<double>(P(1)), static_cast<double>(P(0))};
            RawPath* last = paths_.empty() ? nullptr : &paths_.back();
            bool extend = last && lineRun_ && last->path.contours.size() == 1 && last->path.stroked == s.pen.visible &&
                          last->path.strokeRgb == s.pen.rgb && last->path.strokeWidth == s.pen.width &&
                          last->path.penStyle == s.pen.style && lastEnd_.x == from.x && lastEnd_.y == from.y;
            if (!extend) {
                RawPath& raw = NewPath(false, true);
                raw.path.contours.push_back(Contour{from, {}, false});
                last = &raw;
            }
            last->path.contours[0].segments.push_back(Segment{false, {}, to});
            lastEnd_ = to;
            s.x = to.x;
            s.y = to.y;
            lineRun_ = true;
            // Returns rather than breaks so lineRun_ stays set. Every other record clears it at
            // the end of Record, so a MoveTo between lines starts a new path.
            return;
        }
        case WmfFunction::kPolygon:
        case WmfFunction::kPolyline: {
            // Word 0 is the point count, and all the points must fit before any is read. A count
            // below 2 draws nothing.
            std::size_t n = W(0);
            if (count_ < 1 + 2 * n) throw WmfError("damaged metafile: polygon points cut short");
            if (n < 2) break;
            // A polygon is closed and may be filled; a polyline stays open and unfilled.
            const bool closed = f == WmfFunction::kPolygon;
            RawPath& raw = NewPath(closed, true);
            raw.path.contours.emplace_back();
            Polygon(1, n, raw.path.contours.back(), closed);
            break;
        }
        case WmfFunction::kPolyPolygon: {
            // Word 0 counts polygons, the next words give each polygon's point count, and all the
            // points follow. The counts are summed to check that the points fit before any path is
            // made.
            std::size_t polygons = W(0), total = 0;
            if (count_ < 1 + polygons) throw WmfError("damaged metafile: poly-polygon counts cut short");
            for (std::size_t i = 0; i < polygons; ++i) total += W(1 + i);
            if (count_ < 1 + polygons + 2 * total) throw WmfError("damaged metafile: poly-polygon points cut short");
            RawPath& raw = NewPath(true, true);
            std::size_t at = 1 + polygons;
            for (std::size_t i = 0; i < polygons; ++i) {
                std::size_t n = W(1 + i);
                // Polygons with fewer than two points are left out, but their points are still
                // stepped over.
                if (n >= 2) {
                    raw.path.contours.emplace_back();
                    Polygon(at, n, raw.path.contours.back(), true);
                }
                at += 2 * n;
            }
            break;
        }
        case WmfFunction::kRectangle:
        case WmfFunction::kEllipse: {
            std::int16_t l, t, r, b;
            Box(l, t, r, b, 0);
            RawPath& raw = NewPath(true, true);
            raw.path.contours.emplace_back();
            Contour& c = raw.path.contours.back();
            // The ellipse is inscribed in the box. The rectangle goes from the top-left corner
            // through top-right, bottom-right and bottom-left, then back.
            if (f == WmfFunction::kEllipse) {
                AddEllipse(c, (l + r) / 2.0, (t + b) / 2.0, (r - l) / 2.0, (b - t) / 2.0);
            } else {
                c.start = Point{double(l), double(t)};
                for (Point p : {Point{double(r), double(t)}, Point{double(r), double(b)}, Point{double(l), double(b)},
                                Point{double(l), double(t)}})
                    c.segments.push_back(Segment{false, {}, p});
                c.closed = true;
            }
            break;
        }
        case WmfFunction::kRoundRect: {
            // Words 0 and 1 are the corner ellipse's height and width, halved to radii and held to
            // half the box: corners of 40 by 80 on a box 100 wide and 50 high give radii 20 and
            // 25.
            double h = std::abs(P(0)) / 2.0, w = std::abs(P(1)) / 2.0;
            std::int16_t l, t, r, b;
            Box(l, t, r, b, 2);
            // The box is ordered low to high, so the corners are placed the same whichever order
            // the file gives.
            double x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
            w = std::min(w, (x1 - x0) / 2);
            h = std::min(h, (y1 - y0) / 2);
            const double pi = 3.14159265358979323846;
            RawPath& raw = NewPath(true, true);
            raw.path.contours.emplace_back();
            Contour& c = raw.path.contours.back();
            // Starts just after the top-left corner and goes along the top, down the right side,
            // along the bottom and up the left side, each edge followed by its corner.
            c.start = Point{x0 + w, y0};
            c.segments.push_back(Segment{false, {}, Point{x1 - w, y0}});
            AddCorner(c, x1 - w, y0 + h, w, h, -pi / 2);
            c.segments.push_back(Segment{false, {}, Point{x1, y1 - h}});
            AddCorner(c, x1 - w, y1 - h, w, h, 0);
            c.segments.push_back(Segment{false, {}, Point{x0 + w, y1}});
            AddCorner(c, x0 + w, y1 - h, w, h, pi / 2);
            c.segments.push_back(Segment{false, {}, Point{x0, y0 + h}});
            AddCorner(c, x0 + w, y0 + h, w, h, pi);
            // The last corner's end is set exactly to the start, so the closed contour has no gap.
            c.segments.back().to = c.start;
            c.closed = true;
            break;
        }
        case WmfFunction::kStretchDIB:
        case WmfFunction::kDIBStretchBlt:
        case WmfFunction::kDIBBitBlt:
        case WmfFunction::kSetDIBToDev:
            CopyBitmap(f);
            break;
        // State that does not change what we draw.
        case WmfFunction::kSetBkMode:
        case WmfFunction::kSetBkColor:
        case WmfFunction::kSetTextColor:
        case WmfFunction::kSetROP2:
        case WmfFunction::kSetRelAbs:
        case WmfFunction::kSetStretchBltMode:
        case WmfFunction::kSetTextAlign:
        case WmfFunction::kSetTextCharExtra:
        case WmfFunction::kSetTextJustification:
        case WmfFunction::kSetMapperFlags:
        case WmfFunction::kSelectPalette:
        case WmfFunction::kRealizePalette:
        case WmfFunction::kEscape:
            break;
        // Any other record only warns, giving its function number and its name when known.
        default: {
            const char* name = base::metafile::WmfFunctionName(f);
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "records 0x%04X%s%s%s are not drawn", static_cast<unsigned>(f),
                          name ? " (" : "", name ? name : "", name ? ")" : "");
            Warn(buffer);
            break;
        }
        }
        lineRun_ = false;
    }

    // A bitmap record: the part of its bitmap it copies becomes a rectangle filled with it. The
    // operation is taken as a plain copy; records that copy from the picture itself paint nothing.
    void CopyBitmap(WmfFunction f) {
        // The four record kinds put the same fields at different words. The counts below are the
        // least each layout needs before a bitmap can follow; shorter DIBStretchBlt and DIBBitBlt
        // records carry no bitmap.
        double sx, sy, sw, sh, dx, dy, dw, dh;
        std::size_t dibWord;
        switch (f) {
        case WmfFunction::kStretchDIB:  // operation, colour use, source height, width, y, x, destination the same
            if (count_ <= 11) throw WmfError("damaged metafile: a bitmap record is cut short");
            sh = P(3), sw = P(4), sy = P(5), sx = P(6), dh = P(7), dw = P(8), dy = P(9), dx = P(10);
            dibWord = 11;
            break;
        case WmfFunction::kDIBStretchBlt:  // as above without the colour use
            if (count_ <= 11) {
                Warn("bitmap copies from the picture itself are not drawn");
                return;
            }
            sh = P(2), sw = P(3), sy = P(4), sx = P(5), dh = P(6), dw = P(7), dy = P(8), dx = P(9);
            dibWord = 10;
            break;
        case WmfFunction::kDIBBitBlt:  // operation, source y, x, height, width, destination y, x
            if (count_ <= 9) {
                Warn("bitmap copies from the picture itself are not drawn");
                return;
            }
            sy = P(2), sx = P(3), sh = dh = P(4), sw = dw = P(5), dy = P(6), dx = P(7);
            dibWord = 8;
            break;
        default:  // colour use, rows, first row, source y, x, height, width, destination y, x
            if (count_ <= 9) throw WmfError("damaged metafile: a bitmap record is cut short");
            sy = P(3), sx = P(4), sh = dh = P(5), sw = dw = P(6), dy = P(7), dx = P(8);
            dibWord = 9;
            break;
        }
        // A zero destination size or a non-positive source size copies nothing. A negative
        // destination size is kept, which swaps the rectangle's corners.
        if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0) return;
        // The bitmap is every parameter word from dibWord to the end of the record.
        const ByteView dib = params_.Sub(2 * dibWord, 2 * (count_ - dibWord));
        base::metafile::DibPixels px;
        // Decoding refuses bitmaps of a kind it does not read and bitmaps above the picture side
        // and pixel limits.
        if (!base::metafile::DecodeDib(dib.data(), dib.size(), px, kMaxPictureSide,
                                       static_cast<std::int64_t>(kMaxPicturePixels))) {
            Warn("bitmaps of a kind not read are not drawn");
            return;
        }
        // The part copied, inside the bitmap.
        const int x0 = static_cast<int>(std::clamp(sx, 0.0, double(px.width)));
        const int y0 = static_cast<int>(std::clamp(sy, 0.0, double(px.height)));
        const int x1 = static_cast<int>(std::clamp(sx + sw, 0.0, double(px.width)));
        const int y1 = static_cast<int>(std::clamp(sy + sh, 0.0, double(px.height)));
        // A source x of -10 and width 50 on a 30-pixel bitmap clamps to columns 0 to 30; a source
        // wholly outside the bitmap leaves an empty range and nothing is drawn.
        if (x1 <= x0 || y1 <= y0) return;
        const std::uint64_t pixels = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0);
        // The limit counts pixels over all bitmap records in the file, not per record.
        if (bitmapPixels_ + pixels > kMaxPicturePixels) {
            Warn("bitmaps beyond the size a metafile may hold are not drawn");
            return;
        }
        bitmapPixels_ += pixels;
        Bitmap bitmap;
        bitmap.width = x1 - x0;
        bitmap.height = y1 - y0;
        bitmap.rgba.resize(pixels * 4);
        // The copied part is taken one row at a time from the decoded pixels, four bytes per
        // pixel.
        for (int y = y0; y < y1; ++y)
            std::copy_n(&px.rgba[(static_cast<std::size_t>(y) * px.width + x0) * 4], std::size_t(bitmap.width) * 4,
                        &bitmap.rgba[static_cast<std::size_t>(y - y0) * bitmap.width * 4]);
        // Where the part lands: the destination box, shrunk where the source ran past the bitmap.
        const double kx = dw / sw, ky = dh / sh;
        // With destination x 100, source x -10 and scale 2, the part that starts at bitmap column
        // 0 lands at 100 + 10 × 2 = 120.
        const double left = dx + (x0 - sx) * kx, top = dy + (y0 - sy) * ky;
        const double right = left + bitmap.width * kx, bottom = top + bitmap.height * ky;
        RawPath raw;
        raw.view = CurrentView();
        raw.path.filled = true;
        // The path names its bitmap by the index the bitmap gets when pushed below. Bitmap paths
        // are always filled, so Finish keeps them and the indices stay right.
        raw.path.bitmap = static_cast<int>(bitmaps_.size());
        raw.path.bitmapOrigin = Point{left, top};
        raw.path.bitmapCorner = Point{right, bottom};
        Contour c;
        c.start = Point{left, top};
        for (Point p : {Point{right, top}, Point{right, bottom}, Point{left, bottom}, Point{left, top}})
            c.segments.push_back(Segment{false, {}, p});
        c.closed = true;
        raw.path.contours.push_back(std::move(c));
        paths_.push_back(std::move(raw));
        bitmaps_.push_back(std::move(bitmap));
    }

    Drawing Finish(bool placeable, const double bbox[4]) {
        Drawing out;
        // The frame: the window the drawing was made in, else the placeable bounds, else
        // what the drawing covers.
        using base::metafile::WmfWindow;
        // The first path drawn under a window with an extent fixes the frame; failing that, the
        // window in force at the end of the file.
        const WmfWindow* window = nullptr;
        for (const RawPath& raw : paths_)
            if (raw.view.window.HasExtent()) {
                window = &raw.view.window;
                break;
            }
        if (!window && dc_.state.window.HasExtent()) window = &dc_.state.window;
        // These are used only when no window is found. They take the placeable bounds or the
        // drawing's extent, and stay at 0, 0 and 1 by 1 when those are degenerate.
        double left = 0, top = 0, width = 1, height = 1;
        // Metric and English mapping modes count y upwards in a frame the records did not give.
        const int mode = paths_.empty() ? dc_.state.mapMode : paths_.front().view.mapMode;
        // The flip applies only to modes 2 to 6, and not when a window was found and a window
        // extent record came.
        const bool flip = mode >= 2 && mode <= 6 && !(window && windowGiven_);
        if (window) {
            out.frameWidth = std::fabs(window->extX);
            out.frameHeight = std::fabs(window->extY);
        } else {
            if (placeable && bbox[2] != bbox[0] && bbox[3] != bbox[1]) {
                left = bbox[0];
                top = bbox[1];
                width = bbox[2] - bbox[0];
                height = bbox[3] - bbox[1];
            } else {
                // Bounds over all points, control points included; with no paths, or no spread
                // along one axis, that axis keeps origin 0 and size 1.
                double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
                auto grow = [&](const Point& p) {
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                };
                for (const RawPath& raw : paths_)
                    for (const Contour& c : raw.path.contours) {
                        grow(c.start);
                        for (const Segment& s : c.segments) {
                            grow(s.to);
                            if (s.curve) grow(s.control);
                        }
                    }
                if (x1 > x0) left = x0, width = x1 - x0;
                if (y1 > y0) top = y0, height = y1 - y0;
            }
            out.frameWidth = std::fabs(width);
            out.frameHeight = std::fabs(height);
        }
        for (RawPath& raw : paths_) {
            const View& view = raw.view;
            // A path drawn with no window extent of its own is mapped through the chosen window.
            const WmfWindow& v = window && !view.window.HasExtent() ? *window : view.window;
            // A window maps through the viewport onto the frame (the first viewport with an extent).
            base::metafile::WmfFrameMapping mapping;
            if (window)
                mapping =
                    *base::metafile::MapToFrame(v, view.viewport, view.mapMode, view.frame ? &*view.frame : nullptr);
            // Without a window, points are scaled into 0 to 1 of the frame, so bounds of 100 to
            // 300 put x = 200 at 0.5. With flip set, y becomes 1 - y.
            auto map = [&](Point& p) {
                if (window) {
                    p.x = mapping.sx * p.x + mapping.tx;
                    p.y = mapping.sy * p.y + mapping.ty;
                } else {
                    p.x = (p.x - left) / width;
                    p.y = (p.y - top) / height;
                }
                if (flip) p.y = 1 - p.y;
            };
            // A bitmap's corners move with its rectangle, so the image stays on it.
            if (raw.path.bitmap >= 0) {
                map(raw.path.bitmapOrigin);
                map(raw.path.bitmapCorner);
            }
            for (Contour& c : raw.path.contours) {
                map(c.start);
                for (Segment& s : c.segments) {
                    map(s.to);
                    if (s.curve) map(s.control);
                }
            }
            // The stroke width is divided by the logical units across one frame unit, so it scales
            // as x does: width 4 with 200 units across gives 0.02.
            const double unitsAcross = window ? 1 / std::fabs(mapping.sx) : std::fabs(width);
            raw.path.strokeWidth = unitsAcross > 0 ? raw.path.strokeWidth / unitsAcross : 0;
            // Paths that neither fill nor stroke, such as those drawn with a null pen and a hollow
            // brush, are dropped here.
            if (raw.path.filled || raw.path.stroked) out.paths.push_back(std::move(raw.path));
        }
        out.bitmaps = std::move(bitmaps_);
        // Warnings come out in the map's order, sorted by text, each once and with its count when
        // repeated.
        for (const auto& [text, n] : warnings_)
            out.warnings.push_back(n > 1 ? text + " (" + std::to_string(n) + " times)" : text);
        return out;
    }

    base::metafile::WmfRecordReader reader_;
    ByteView params_;
    std::size_t count_ = 0;
    DeviceContext dc_;
    std::vector<RawPath> paths_;
    std::map<std::string, int> warnings_;
    std::vector<Bitmap> bitmaps_;
    std::uint64_t bitmapPixels_ = 0;
    bool lineRun_ = false;
    bool windowGiven_ = false;  // a window extent record came
    Point lastEnd_;
};

}  // namespace

// Cuts a stroked path into open dash contours that follow its pen style. Lengths are measured
// after scaling x by width and y by height, so dashes keep their length on a frame that is not
// square, and the pattern restarts at each contour. A solid or unstroked path, a pattern of no
// length, a non-finite total, or more dashes than kMaxDashes gives an empty result.
std::vector<Contour> DashContours(const Path& path, double width, double height, double lineWidth, double thinnest) {
    const base::metafile::WmfDashPattern pattern = base::metafile::WmfPenDashes(path.penStyle);
    if (!path.stroked || pattern.count == 0) return {};
    // The dash unit depends on the line width and the thinnest line, and the period is one pass
    // through the pattern in those units.
    const double unit = base::metafile::WmfDashUnit(lineWidth, thinnest);
    double period = 0;
    for (std::size_t i = 0; i < pattern.count; ++i) period += pattern.lengths[i] * unit;
    // Each contour as lines, curves cut into eight.
    std::vector<std::vector<Point>> lines;
    double total = 0;
    auto length = [&](const Point& a, const Point& b) { return std::hypot((b.x - a.x) * width, (b.y - a.y) * height); };
    for (const Contour& c : path.contours) {
        std::vector<Point> points{c.start};
        for (const Segment& s : c.segments) {
            const Point from = points.back();
            // A curve is replaced by points at t = 1/8 to 7/8 of the quadratic and then its end,
            // so it becomes eight lines.
            if (s.curve)
                for (int k = 1; k < 8; ++k) {
                    const double t = k / 8.0, u = 1 - t;
                    points.push_back(Point{u * u * from.x + 2 * u * t * s.control.x + t * t * s.to.x,
                                           u * u * from.y + 2 * u * t * s.control.y + t * t * s.to.y});
                    total += length(points[points.size() - 2], points.back());
                }
            points.push_back(s.to);
            total += length(points[points.size() - 2], points.back());
        }
        lines.push_back(std::move(points));
    }
    // The dash count is estimated as the total length over the period times the pattern's entries,
    // before any dash is made.
    if (!(period > 0) || !std::isfinite(total) || total / period * pattern.count > double(kMaxDashes)) return {};
    std::vector<Contour> dashes;
    for (const std::vector<Point>& points : lines) {
        std::size_t index = 0;
        double left = pattern.lengths[0] * unit;  // of the current dash or gap
        bool on = true;
        Contour dash{points.front(), {}, false};
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Point a = points[i - 1], b = points[i];
            const double l = length(a, b);
            double done = 0;
            // Each boundary that falls inside this line ends a dash when on, or starts one there
            // when off. Because the test is strictly greater, a boundary exactly at the line's end
            // is left for the next line.
            while (l - done > left) {
                done += left;
                const Point at{a.x + (b.x - a.x) * done / l, a.y + (b.y - a.y) * done / l};
                if (on) {
                    dash.segments.push_back(Segment{false, {}, at});
                    dashes.push_back(std::move(dash));
                }
                dash = Contour{at, {}, false};
                on = !on;
                index = (index + 1) % pattern.count;
                left = pattern.lengths[index] * unit;
            }
            left -= l - done;
            if (on) dash.segments.push_back(Segment{false, {}, b});
        }
        // An unfinished dash at the end of the contour is kept when it has at least one segment.
        if (on && !dash.segments.empty()) dashes.push_back(std::move(dash));
    }
    return dashes;
}

// True for a placeable key in the first four bytes, or for a standard header: type 1 or 2, a
// header size of 9 words, and version 0x0100 or 0x0300.
bool LooksLikeWmf(const std::uint8_t* data, std::size_t size) {
    const ByteView head(data, size);
    if (size >= 4 && head.U32(0) == kPlaceableKey) return true;
    return size >= 6 && (head.U16(0) == 1 || head.U16(0) == 2) && head.U16(2) == 9 &&
           (head.U16(4) == 0x0100 || head.U16(4) == 0x0300);
}

Drawing ParseWmf(const std::uint8_t* data, std::size_t size) {
    // A null pointer or zero size is refused before the header reader sees the bytes.
    if (!data || size == 0) throw WmfError("empty metafile");
    return Parser(data, size).Run();
}

}  // namespace tarnquill::wmf
