// Reading and playing Windows metafiles: the records the renderer writes, plus the common
// drawing records of metafile pictures (lines, poly-lines, round rectangles, bitmaps).

#include "Internal.h"

#include "base/bytes/ByteView.h"
#include "base/encodings/TextEncoding.h"
#include "base/metafile/WmfDeviceContext.h"
#include "base/metafile/WmfRecords.h"

#include <algorithm>
#include <cmath>

namespace render {

using base::metafile::WmfFunction;

namespace {

// Stores the message only when the caller passed somewhere to put it, and always returns false, so
// a failing check can `return Fail(...)` in one step.
bool Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

}  // namespace

// Clears `out` first, then copies the header fields and collects every record up to and including
// the end-of-file record. On failure, `out` may still hold the header fields and the records read
// so far. Each record's first three words, which hold its size and function, are not copied into
// `params`, so `params[0]` is the record's first parameter word.
bool ReadWmf(const std::vector<std::uint8_t>& bytes, WmfFile& out, std::string* error) {
    using base::metafile::WmfStatus;
    out = WmfFile();
    base::metafile::WmfRecordReader reader(bytes);
    base::metafile::WmfHeader header;
    // Only `kOk` goes on. Any status other than `kNotMetafile` is reported as a header that is too
    // short.
    switch (reader.ReadHeader(header)) {
    case WmfStatus::kOk:
        break;
    case WmfStatus::kNotMetafile:
        return Fail(error, "not a metafile header");
    default:
        return Fail(error, "too short for a metafile header");
    }
    // The checksum is checked only for placeable files. A plain header has no checksum to compare.
    if (header.placeable && !header.placeableChecksumOk) return Fail(error, "placeable header checksum is wrong");
    out.placeable = header.placeable;
    out.boundsLeft = header.boundsLeft;
    out.boundsTop = header.boundsTop;
    out.boundsRight = header.boundsRight;
    out.boundsBottom = header.boundsBottom;
    out.unitsPerInch = header.unitsPerInch;
    out.sizeWords = header.sizeWords;
    out.numberOfObjects = header.numberOfObjects;
    base::metafile::WmfRecordView view;
    // The loop ends only at an end-of-file record or at a failing status. A file whose records
    // stop without that record is rejected, even if every record before it was well formed.
    for (;;) {
        const WmfStatus status = reader.Next(view);
        if (status == WmfStatus::kBadRecordSize) return Fail(error, "record size runs past the end");
        if (status != WmfStatus::kOk) return Fail(error, "records end without an end-of-file record");
        WmfRecord rec;
        rec.function = view.function;
        rec.params.reserve(view.words - 3);
        // Each parameter is the 16-bit little-endian word at byte offset 2 * (i - 3) of the
        // record's parameter bytes.
        for (std::uint32_t i = 3; i < view.words; ++i) rec.params.push_back(view.params.U16(2 * (i - 3)));
        out.records.push_back(std::move(rec));
        // The end-of-file record is appended before the break, so a successful read always ends
        // `records` with it.
        if (view.function == WmfFunction::kEof) break;
    }
    return true;
}

namespace detail {

namespace {

using base::metafile::WmfObjectKind;

// One rectangle of a clip region in logical units. `RegionOf` keeps only boxes with left < right
// and top < bottom.
struct ClipBox {
    double left, top, right, bottom;
};

// One entry of the metafile's object table. A pen uses style, width and colour; a brush uses style
// and colour; a font uses only `font`; a region sets `region` and fills `boxes`.
struct WmfObject {
    WmfObject() = default;
    // The argument order (kind, style, width, colour, font) is the one the brace initialisers in
    // `PlayWmf` rely on.
    WmfObject(WmfObjectKind k, int s, double w, std::uint32_t c, MetafileFont f)
        : kind(k), style(s), width(w), color(c), font(std::move(f)) {}
    WmfObjectKind kind = WmfObjectKind::kOther;
    int style = 0;
    double width = 0;
    std::uint32_t color = 0;
    MetafileFont font;
    bool region = false;
    std::vector<ClipBox> boxes;  // a region's rectangles, logical units
};

// A region record: its header, bounds, then scans of a top, a bottom, left and right pairs.
WmfObject RegionOf(const WmfRecord& r) {
    // The scan count is word 5 and the scans start at word 11. Each scan is an x-count, a top, a
    // bottom, that many x values taken as (left, right) pairs, and one trailing word. For example,
    // a scan at word 11 holding 2, 0, 10, 5, 20 gives the box {5, 0, 20, 10}, and the next scan
    // starts at word 17.
    WmfObject o;
    o.region = true;
    // The word is read as unsigned, so a count with its high bit set is large rather than
    // negative.
    const std::size_t scans = static_cast<std::uint16_t>(r.Param(5));
    std::size_t at = 11;
    // The loop stops early when a scan's count, top and bottom would run past the record.
    for (std::size_t i = 0; i < scans && at + 3 <= r.params.size(); ++i) {
        const std::size_t xs = static_cast<std::uint16_t>(r.Param(at));
        const double top = r.Param(at + 1), bottom = r.Param(at + 2);
        // An odd final x value has no partner and is skipped. Each right value is bounds-checked
        // before it is read.
        for (std::size_t k = 0; k + 1 < xs && at + 4 + k < r.params.size(); k += 2)
            if (r.Param(at + 3 + k) < r.Param(at + 4 + k) && top < bottom)
                o.boxes.push_back({double(r.Param(at + 3 + k)), top, double(r.Param(at + 4 + k)), bottom});
        // Moves past the count, the top, the bottom, the `xs` x values and the trailing word.
        at += 4 + xs;
    }
    return o;
}

// The text style is the rest of the state this player saves and restores.
using DeviceContext = base::metafile::WmfDeviceContext<WmfObject, MetafileTextStyle>;

// The bytes of a record's words from word `first` on.
std::vector<std::uint8_t> ParamBytes(const WmfRecord& r, size_t first) {
    // Each word is split low byte first, which gives the bytes back in file order. When `first` is
    // at or past the end, the result is empty.
    std::vector<std::uint8_t> b;
    for (size_t i = first; i < r.params.size(); ++i) {
        b.push_back(r.params[i] & 0xFF);
        b.push_back(r.params[i] >> 8);
    }
    return b;
}

// The first n bytes of a text record's string, read in its font's character set.
std::wstring TextOf(const std::vector<std::uint8_t>& bytes, std::size_t n, const MetafileFont& font) {
    // Takes at most as many bytes as the record holds, so a count larger than the string cannot
    // read past it.
    return base::encodings::WideFromCharsetBytes(
        std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::min(n, bytes.size()))), font.charset);
}

// Word 0 is the height, 2 the escapement and 4 the weight. Word 5 carries italic in its low byte
// and underline in its high byte, and word 6 carries the character set in its high byte.
MetafileFont FontOf(const WmfRecord& r) {
    MetafileFont f;
    f.height = r.Param(0);
    f.escapement = r.Param(2);
    f.weight = r.Param(4);
    f.italic = (r.Param(5) & 0xFF) != 0;
    // The cast to unsigned before the shift keeps a set top bit from sign-extending into the
    // result.
    f.underline = (static_cast<std::uint16_t>(r.Param(5)) >> 8) != 0;
    f.charset = static_cast<std::uint16_t>(r.Param(6)) >> 8;
    // The face name: bytes from word 9 on, in the ANSI code page (Latin-1 is near enough here).
    for (std::uint8_t c : ParamBytes(r, 9)) {
        // The face name ends at its first zero byte, or after 32 characters if no zero byte comes
        // first.
        if (c == 0) break;
        f.face.push_back(static_cast<wchar_t>(c));
        if (f.face.size() >= 32) break;
    }
    return f;
}

// Where a bitmap record puts its bitmap: the part of it (source, in its pixels) and the box it is
// drawn into (destination, logical units; negative sizes mirror).
struct BitmapCopy {
    // Source values are in the bitmap's pixels; destination values are in logical units.
    double srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    double dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    // `ParamBytes(r, dibWord)` yields the bitmap bytes, starting with its header.
    size_t dibWord = 0;  // where the bitmap starts among the record's words
};

// Fills `c` in the order srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH, dibWord, from each
// record's own word positions. For example, a `kStretchDIB` record takes its source from words 6
// to 3, its destination from words 10 to 7, and its bitmap from word 11. A false result means
// nothing is drawn.
bool BitmapCopyOf(const WmfRecord& r, BitmapCopy& c) {
    auto p = [&](size_t i) { return static_cast<double>(r.Param(i)); };
    switch (r.function) {
    case WmfFunction::kStretchDIB:
        // At least one word must follow word 10, or there would be no bitmap bytes.
        if (r.params.size() <= 11) return false;
        c = {p(6), p(5), p(4), p(3), p(10), p(9), p(8), p(7), 11};
        return true;
    case WmfFunction::kDIBStretchBlt:
        if (r.params.size() <= 11) return false;  // the form that copies from the picture itself
        c = {p(5), p(4), p(3), p(2), p(9), p(8), p(7), p(6), 10};
        return true;
    case WmfFunction::kDIBBitBlt:
        if (r.params.size() <= 9) return false;
        // Words 5 and 4 serve as both the source and the destination size, so the bitmap is copied
        // one unit per pixel.
        c = {p(3), p(2), p(5), p(4), p(7), p(6), p(5), p(4), 8};
        return true;
    case WmfFunction::kSetDIBToDev:
        if (r.params.size() <= 9) return false;
        // As with `kDIBBitBlt`, words 6 and 5 give both sizes.
        c = {p(4), p(3), p(6), p(5), p(8), p(7), p(6), p(5), 9};
        return true;
    default:
        return false;
    }
}

void DrawBitmapCopy(cairo_t* cr, const WmfRecord& r, const BitmapCopy& c, const ToneMap& tone) {
    // Nothing is drawn for an empty destination or a non-positive source size. A negative
    // destination size still draws, mirrored.
    if (c.dstW == 0 || c.dstH == 0 || c.srcW <= 0 || c.srcH <= 0) return;
    PictureData pic;
    pic.bytes = ParamBytes(r, c.dibWord);
    pic.format = PictureFormat::Dib;
    tone.CopyTo(pic);
    // The source rectangle becomes a crop of the whole bitmap.
    const base::bytes::ByteView dib(pic.bytes);
    // A header size of 12 marks the short header, with 16-bit width and height at bytes 4 and 6.
    // Every other header is read with 32-bit width and height at bytes 4 and 8.
    const bool core = dib.U32(0) == 12;
    // The height's sign is dropped, so a bitmap stored top-down gets the same crop arithmetic as
    // one stored bottom-up.
    const double bw = core ? dib.U16(4) : dib.I32(4), bh = std::fabs(core ? dib.I16(6) : double(dib.I32(8)));
    if (bw > 0 && bh > 0) {
        // A source reaching past the bitmap stretches what it holds; it pads nothing.
        pic.cropLeft = std::max(0.0, c.srcX / bw);
        pic.cropTop = std::max(0.0, c.srcY / bh);
        pic.cropRight = std::max(0.0, 1 - (c.srcX + c.srcW) / bw);
        pic.cropBottom = std::max(0.0, 1 - (c.srcY + c.srcH) / bh);
    }
    cairo_save(cr);
    // Moves to the destination corner, then flips an axis for each negative size. The picture is
    // drawn at the absolute size, so a negative width runs leftwards from dstX.
    cairo_translate(cr, c.dstX, c.dstY);
    cairo_scale(cr, c.dstW < 0 ? -1 : 1, c.dstH < 0 ? -1 : 1);
    DrawPicture(cr, pic, std::fabs(c.dstW), std::fabs(c.dstH));
    cairo_restore(cr);
}

// The colour is laid out as 0x00BBGGRR, so red is the low byte. It goes through the tone map
// before being split.
void SetColor(cairo_t* cr, std::uint32_t bgr, const ToneMap& tone) {
    bgr = tone.ApplyRgb(bgr);
    cairo_set_source_rgb(cr, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0);
}

}  // namespace

// A style with no dash pattern returns early and leaves cairo's dash setting untouched. The
// pattern lengths are scaled by a unit derived from the line width, which the caller passes in
// device pixels.
void SetPenDashes(cairo_t* cr, int penStyle, double lineWidth) {
    const base::metafile::WmfDashPattern dashes = base::metafile::WmfPenDashes(penStyle);
    if (!dashes.count) return;
    const double unit = base::metafile::WmfDashUnit(lineWidth, 1.0);
    double lengths[8];
    for (std::size_t i = 0; i < dashes.count; ++i) lengths[i] = dashes.lengths[i] * unit;
    cairo_set_dash(cr, lengths, static_cast<int>(dashes.count), 0);
}

bool UsableMapping(const cairo_matrix_t& m, double finest) {
    // The determinant is the pixel area of one logical unit square. A degenerate matrix gives
    // zero, and a NaN fails both comparisons, so both are rejected.
    const double area = std::fabs(m.xx * m.yy - m.xy * m.yx);  // of a logical unit, in pixels
    return area >= finest * finest && area <= 1e12;
}

// Plays the records onto `cr` with `w` by `h` as the picture's frame under the matrix in effect on
// entry. Drawing state lives in `dc`, and every saved device-context level also pushes a cairo
// save. The end of the function pops every remaining level, so the caller's state comes back
// unchanged.
void PlayWmf(cairo_t* cr, const WmfFile& wmf, double w, double h, const ToneMap& tone) {
    DeviceContext dc;
    DeviceContext::State& s = dc.state;
    // The clip the picture starts with, in device space: a null clip region goes back to it.
    std::vector<cairo_rectangle_t> startClip;
    bool startClipKnown = false;
    {
        // The clip is read under the identity matrix, so the rectangles are in device pixels. If
        // the clip cannot be listed as rectangles, `startClipKnown` stays false and resetting a
        // clip removes it entirely.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        if (list->status == CAIRO_STATUS_SUCCESS) {
            startClip.assign(list->rectangles, list->rectangles + list->num_rectangles);
            startClipKnown = true;
        }
        cairo_rectangle_list_destroy(list);
        cairo_restore(cr);
    }
    base::metafile::WmfWindow& window = s.window;
    // For a placeable file, the window starts as the header's bounds. This holds until a window
    // record replaces it.
    if (wmf.placeable) {
        window.orgX = wmf.boundsLeft;
        window.orgY = wmf.boundsTop;
        window.extX = wmf.boundsRight - wmf.boundsLeft;
        window.extY = wmf.boundsBottom - wmf.boundsTop;
    }
    // The pen starts with style 0, width 0 and black; the brush starts with style 0 and white.
    s.pen = {WmfObjectKind::kPen, 0, 0, 0, {}};
    s.brush = {WmfObjectKind::kBrush, 0, 0, 0xFFFFFF, {}};
    MetafileTextStyle& text = s.extra;
    // A local rather than part of `dc`'s state, so `kRestoreDC` does not bring back an earlier
    // background colour. It is used only by opaque `kExtTextOut`.
    std::uint32_t bkColor = 0xFFFFFF;
    cairo_save(cr);
    cairo_matrix_t box;
    // `box` is the entry matrix. Every mapping is built on it anew rather than on the current
    // matrix, so repeated calls do not compound.
    cairo_get_matrix(cr, &box);
    // Maps logical coordinates onto the box through the window, the viewport and the frame; a
    // mapping no drawing survives keeps the last one (a millionth of a pixel a unit puts all the
    // 16-bit coordinates on one point).
    auto applyMapping = [&]() {
        cairo_matrix_t full = box;
        // Without a frame mapping, logical units map straight onto `box`. The mapping's scale and
        // offset are fractions of the frame, which is why they are multiplied by `w` and `h`.
        if (const auto m = dc.FrameMapping()) {
            cairo_matrix_t frame;
            cairo_matrix_init(&frame, m->sx * w, 0, 0, m->sy * h, m->tx * w, m->ty * h);
            cairo_matrix_multiply(&full, &frame, &box);
            if (!UsableMapping(full, 1e-6)) return;
        }
        cairo_set_matrix(cr, &full);
    };
    // Drops every clip, then clips back to the starting rectangles drawn under the identity
    // matrix. The path is not part of cairo's saved state, so those rectangles survive the restore
    // before `cairo_clip`. A known but empty starting clip clips everything away again.
    auto resetClip = [&]() {
        cairo_reset_clip(cr);
        if (!startClipKnown) return;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (const cairo_rectangle_t& b : startClip) cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        cairo_restore(cr);
        cairo_clip(cr);
    };
    // Sets the mapping before any record, so drawing that comes before every mapping record still
    // lands on the frame.
    applyMapping();
    // Fills unless the brush has style 1, strokes unless the pen style's low four bits are 5, and
    // always clears the path afterwards. The stroke runs under the identity matrix, so an unequal
    // x and y scale does not distort it. The pen width becomes pixels through the square root of
    // the determinant, with a minimum of one pixel. For example, width 3 under a scale of 2 on
    // both axes strokes 6 pixels wide.
    auto fillAndStroke = [&](bool fill) {
        if (fill && s.brush.style != 1 /* null brush */) {
            SetColor(cr, s.brush.color, tone);
            cairo_set_fill_rule(cr, s.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill_preserve(cr);
        }
        if ((s.pen.style & 0x0F) != 5 /* null pen */) {
            SetColor(cr, s.pen.color, tone);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            double lw = s.pen.width > 0 ? s.pen.width : 0;
            double devW = lw * std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, std::max(devW, 1.0));
            SetPenDashes(cr, s.pen.style, devW);
            cairo_stroke_preserve(cr);
            cairo_restore(cr);
        }
        cairo_new_path(cr);
    };
    std::size_t played = 0;
    for (const WmfRecord& r : wmf.records) {
        // Cancellation is checked once every 1024 records; work is counted once per record.
        if (++played % 1024 == 0) ThrowIfCancelled();
        NoteWork(WorkUnit::WmfRecord);
        switch (r.function) {
        case WmfFunction::kSetWindowOrg:
            // Records store their arguments last first, so word 0 is y and word 1 is x. The same
            // holds for the other coordinate records below.
            window.orgY = r.Param(0);
            window.orgX = r.Param(1);
            applyMapping();
            break;
        case WmfFunction::kSetWindowExt:
            window.extY = r.Param(0);
            window.extX = r.Param(1);
            applyMapping();
            break;
        case WmfFunction::kOffsetWindowOrg:
            window.orgY += r.Param(0);
            window.orgX += r.Param(1);
            applyMapping();
            break;
        case WmfFunction::kScaleWindowExt:  // y denominator, y numerator, x denominator, x numerator
            // A short record or a zero denominator leaves the extents unchanged, which avoids
            // dividing by zero.
            if (r.params.size() < 4 || r.Param(0) == 0 || r.Param(2) == 0) break;
            window.extY = window.extY * r.Param(1) / r.Param(0);
            window.extX = window.extX * r.Param(3) / r.Param(2);
            applyMapping();
            break;
        case WmfFunction::kSetMapMode:
            s.mapMode = r.Param(0);
            applyMapping();
            break;
        case WmfFunction::kSetViewportOrg:
            dc.SetViewportOrg(r.Param(1), r.Param(0));
            applyMapping();
            break;
        case WmfFunction::kOffsetViewportOrg:
            dc.OffsetViewportOrg(r.Param(1), r.Param(0));
            applyMapping();
            break;
        case WmfFunction::kSetViewportExt:
            // The mapping is rebuilt only when `SetViewportExt` accepts the new extents.
            if (dc.SetViewportExt(r.Param(1), r.Param(0))) applyMapping();
            break;
        case WmfFunction::kScaleViewportExt:  // the same order as the window's
            if (r.params.size() >= 4 && dc.ScaleViewportExt(r.Param(3), r.Param(2), r.Param(1), r.Param(0)))
                applyMapping();
            break;
        case WmfFunction::kSetPolyFillMode:
            // Mode 2 selects the winding rule; any other value selects even-odd.
            s.winding = r.Param(0) == 2;
            break;
        case WmfFunction::kCreatePenIndirect:
            // Word 0 is the style and word 1 the width. Words 3 and 4 form the colour, low word
            // first, masked to 24 bits; a record too short for them gives a black pen.
            dc.Create({WmfObjectKind::kPen,
                       r.Param(0),
                       static_cast<double>(r.Param(1)),
                       std::uint32_t(r.params.size() > 4 ? r.params[3] | (r.params[4] << 16) : 0) & 0xFFFFFF,
                       {}});
            break;
        case WmfFunction::kCreateBrushIndirect:
            dc.Create({WmfObjectKind::kBrush,
                       r.Param(0),
                       0,
                       std::uint32_t(r.params.size() > 2 ? r.params[1] | (r.params[2] << 16) : 0) & 0xFFFFFF,
                       {}});
            break;
        case WmfFunction::kCreateFontIndirect: {
            WmfObject o;
            o.kind = WmfObjectKind::kFont;
            o.font = FontOf(r);
            dc.Create(std::move(o));
            break;
        }
        // The bitmap starts at word 2. The colour starts as mid grey, and `AverageDibColor` may
        // replace it before it is masked to 24 bits.
        case WmfFunction::kDIBCreatePatternBrush: {  // drawn in its bitmap's mean colour
            const std::vector<std::uint8_t> dib = ParamBytes(r, 2);
            WmfObject o{WmfObjectKind::kBrush, 0, 0, 0x808080, {}};
            AverageDibColor(dib.data(), dib.size(), o.color);
            o.color &= 0xFFFFFF;
            dc.Create(std::move(o));
            break;
        }
        case WmfFunction::kCreatePalette:
        case WmfFunction::kCreatePatternBrush:
            // These still take a table entry, so later object numbers keep counting them.
            dc.Create(WmfObject{});
            break;
        case WmfFunction::kCreateRegion:
            dc.Create(RegionOf(r));
            break;
        case WmfFunction::kSelectClipRegion: {  // the region becomes the clip; no region or an empty one resets it
            const WmfObject* o = dc.Find(static_cast<std::uint16_t>(r.Param(0)));
            // The clip is reset before the region's boxes are added, so a region replaces the clip
            // instead of intersecting it. The boxes are drawn under the current mapping, and the
            // winding rule joins overlapping boxes into one union.
            resetClip();
            if (o && o->region && !o->boxes.empty()) {
                for (const ClipBox& b : o->boxes)
                    cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                cairo_clip(cr);
            }
            break;
        }
        case WmfFunction::kSelectObject: {
            const WmfObject* o = dc.Select(static_cast<std::uint16_t>(r.Param(0)));
            // Only a font is copied out here, into the text style that text records draw with.
            if (o && o->kind == WmfObjectKind::kFont) text.font = o->font;
            break;
        }
        case WmfFunction::kDeleteObject:
            dc.Delete(static_cast<std::uint16_t>(r.Param(0)));
            break;
        case WmfFunction::kMoveTo:
            s.y = r.Param(0);
            s.x = r.Param(1);
            break;
        case WmfFunction::kLineTo: {
            double y = r.Param(0), x = r.Param(1);
            // A line record strokes only, from the current position, and then moves the current
            // position to its end.
            cairo_move_to(cr, s.x, s.y);
            cairo_line_to(cr, x, y);
            s.x = x;
            s.y = y;
            fillAndStroke(false);
            break;
        }
        case WmfFunction::kPolygon:
        case WmfFunction::kPolyline: {
            // The count in word 0 is capped by the number of point pairs the record holds, so a
            // short record draws fewer points.
            size_t n = std::min<size_t>(static_cast<std::uint16_t>(r.Param(0)), (r.params.size() - 1) / 2);
            if (r.params.empty() || n == 0) break;
            for (size_t i = 0; i < n; ++i) {
                double x = r.Param(1 + 2 * i), y = r.Param(2 + 2 * i);
                if (i == 0)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
            const bool polygon = r.function == WmfFunction::kPolygon;
            // Only a polygon is closed and filled; a polyline is only stroked.
            if (polygon) cairo_close_path(cr);
            fillAndStroke(polygon);
            break;
        }
        case WmfFunction::kPolyPolygon: {
            if (r.params.empty()) break;
            // Word 0 is the polygon count. A count word per polygon follows, and then all the
            // points.
            size_t polys = static_cast<std::uint16_t>(r.Param(0));
            if (polys >= r.params.size()) break;
            size_t at = 1 + polys;
            for (size_t p = 0; p < polys; ++p) {
                size_t n = static_cast<std::uint16_t>(r.Param(1 + p));
                // Polygons whose points would run past the record are dropped, together with every
                // polygon after them.
                if (at + 2 * n > r.params.size()) break;
                for (size_t i = 0; i < n; ++i) {
                    double x = r.Param(at + 2 * i), y = r.Param(at + 2 * i + 1);
                    if (i == 0)
                        cairo_move_to(cr, x, y);
                    else
                        cairo_line_to(cr, x, y);
                }
                if (n) cairo_close_path(cr);
                at += 2 * n;
            }
            // All the polygons form one path that is filled once, so overlaps follow the fill
            // mode: even-odd leaves holes where polygons overlap.
            fillAndStroke(true);
            break;
        }
        case WmfFunction::kRectangle:
        case WmfFunction::kEllipse:
        case WmfFunction::kRoundRect: {  // corner size first
            // For a round rectangle, words 0 and 1 hold the corner height and width, so the box
            // starts two words later.
            size_t k = r.function == WmfFunction::kRoundRect ? 2 : 0;
            double bottom = r.Param(k), right = r.Param(k + 1), top = r.Param(k + 2), left = r.Param(k + 3);
            if (r.function == WmfFunction::kEllipse) {
                AddEllipse(cr, left, top, right, bottom);
            } else if (r.function == WmfFunction::kRoundRect) {
                AddRoundRect(cr, left, top, right, bottom, r.Param(1), r.Param(0));
            } else {
                cairo_rectangle(cr, left, top, right - left, bottom - top);
            }
            fillAndStroke(true);
            break;
        }
        case WmfFunction::kArc:
        case WmfFunction::kChord:
        case WmfFunction::kPie: {  // end point, start point, box; each from the last parameter back
            // All eight words must be present. An arc is only stroked; a chord or pie is also
            // filled.
            if (r.params.size() < 8) break;
            GdiArc arc;
            arc.kind = r.function == WmfFunction::kArc     ? GdiArc::Arc
                       : r.function == WmfFunction::kChord ? GdiArc::Chord
                                                           : GdiArc::Pie;
            arc.yEnd = r.Param(0), arc.xEnd = r.Param(1), arc.yStart = r.Param(2), arc.xStart = r.Param(3);
            arc.bottom = r.Param(4), arc.right = r.Param(5), arc.top = r.Param(6), arc.left = r.Param(7);
            AddGdiArc(cr, arc);
            fillAndStroke(arc.kind != GdiArc::Arc);
            break;
        }
        case WmfFunction::kSetTextColor:
            text.color = std::uint32_t(r.params.size() > 1 ? r.params[0] | (r.params[1] << 16) : 0) & 0xFFFFFF;
            break;
        case WmfFunction::kSetBkColor:
            bkColor = std::uint32_t(r.params.size() > 1 ? r.params[0] | (r.params[1] << 16) : 0) & 0xFFFFFF;
            break;
        case WmfFunction::kSetTextAlign:
            text.align = static_cast<std::uint16_t>(r.Param(0));
            break;
        case WmfFunction::kSaveDC:  // the clip goes with the drawing state
            // The cairo save is made only when `dc` accepts the save, which keeps the two stacks
            // the same depth.
            if (dc.Save()) cairo_save(cr);
            break;
        case WmfFunction::kRestoreDC:
            // `Restore` returns how many levels it popped, and cairo pops the same number. The
            // mapping is then rebuilt from the restored window and viewport.
            for (std::size_t k = dc.Restore(r.Param(0)); k > 0; --k) cairo_restore(cr);
            applyMapping();
            break;
        case WmfFunction::kIntersectClipRect: {
            const double bottom = r.Param(0), right = r.Param(1), top = r.Param(2), left = r.Param(3);
            cairo_rectangle(cr, left, top, right - left, bottom - top);
            cairo_clip(cr);
            break;
        }
        case WmfFunction::kExcludeClipRect:
            if (r.params.size() < 4) break;
            ExcludeClipRectangle(cr, r.Param(3), r.Param(2), r.Param(1), r.Param(0));
            break;
        case WmfFunction::kPatBlt: {  // a rectangle in the brush (or white or black, as the operation says)
            if (r.params.size() < 6) break;
            // The operation is words 0 and 1, low word first.
            const std::uint32_t rop = r.params[0] | (std::uint32_t(r.params[1]) << 16);
            const double h = r.Param(2), w = r.Param(3), y = r.Param(4), x = r.Param(5);
            // One operation draws nothing. With a null brush, only the two operations that fill
            // with white or black still draw.
            if (rop == 0x00AA0029 || (s.brush.style == 1 && rop != 0x00FF0062 && rop != 0x00000042)) break;
            SetColor(cr, rop == 0x00FF0062 ? 0xFFFFFF : rop == 0x00000042 ? 0 : s.brush.color, tone);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
            break;
        }
        case WmfFunction::kTextOut:
        case WmfFunction::kExtTextOut: {  // with options and advances
            std::wstring chars;
            std::vector<double> dx;
            double x = 0, y = 0;
            if (r.function == WmfFunction::kTextOut) {
                // The string is padded to whole words and followed by y and x. For example, 5
                // characters take 3 words, so y is word 4 and x is word 5.
                const size_t n = static_cast<std::uint16_t>(r.Param(0));
                const size_t words = (n + 1) / 2;
                if (r.params.size() < 1 + words + 2) break;
                const std::vector<std::uint8_t> bytes = ParamBytes(r, 1);
                chars = TextOf(bytes, n, text.font);
                y = r.Param(1 + words);
                x = r.Param(2 + words);
            } else {
                if (r.params.size() < 4) break;
                y = r.Param(0);
                x = r.Param(1);
                const size_t n = static_cast<std::uint16_t>(r.Param(2));
                const int options = r.Param(3);
                size_t at = 4;
                // Option bits 0x2 and 0x4 each mean a four-word rectangle follows the options.
                const bool hasRect = (options & 0x6) != 0;
                if (hasRect) at += 4;
                const size_t words = (n + 1) / 2;
                if (r.params.size() < at + words) break;
                // The background fill needs both the opaque bit and the rectangle.
                if ((options & 0x2) && hasRect) {  // opaque: the rectangle first
                    cairo_rectangle(cr, r.Param(4), r.Param(5), r.Param(6) - r.Param(4), r.Param(7) - r.Param(5));
                    SetColor(cr, bkColor, tone);
                    cairo_fill(cr);
                }
                const std::vector<std::uint8_t> bytes = ParamBytes(r, at);
                chars = TextOf(bytes, n, text.font);
                at += words;
                // Advances are used only when all `n` of them are present; otherwise `dx` stays
                // empty.
                if (r.params.size() >= at + n)
                    for (size_t i = 0; i < n; ++i) dx.push_back(r.Param(at + i));
            }
            // With alignment bit 1 set, text starts at the current position and only its x moves
            // on by the returned advance. Otherwise, the record's own point is used.
            const bool updateCp = (text.align & 1) != 0;
            const double advance = DrawMetafileText(cr, text, chars, dx, updateCp ? s.x : x, updateCp ? s.y : y, tone);
            if (updateCp) s.x += advance;
            break;
        }
        case WmfFunction::kStretchDIB:     // operation, colour use, source, destination, bitmap
        case WmfFunction::kDIBStretchBlt:  // the same without the colour use; a record without a bitmap paints nothing
        case WmfFunction::kDIBBitBlt:      // a bitmap at its own size: operation, source corner, size, destination
        case WmfFunction::kSetDIBToDev: {  // a bitmap's rows at their own size: colour use, rows, source, size,
                                           // destination
            BitmapCopy copy;
            // Records of these kinds that `BitmapCopyOf` rejects are skipped.
            if (BitmapCopyOf(r, copy)) DrawBitmapCopy(cr, r, copy, tone);
            break;
        }
        default:
            break;
        }
    }
    // Pops the levels the file saved and never restored, then the save made before playing, so the
    // caller gets back its matrix and clip.
    for (std::size_t k = dc.SavedCount(); k > 0; --k) cairo_restore(cr);
    cairo_restore(cr);
}

}  // namespace detail
}  // namespace render
