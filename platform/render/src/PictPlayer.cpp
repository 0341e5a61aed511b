// QuickDraw pictures: the opcodes of version 1 and 2 pictures with their frame and, for the
// extended version 2 header, the resolution the opcodes are given in; bitmaps (BitsRect,
// PackBitsRect, DirectBitsRect and their forms with a mask region) with their packed rows;
// QuickTime images (JPEG and PNG) in CompressedQuickTime; and the shapes, lines and text drawn
// with the pen, the patterns (shown as the colour they average to) and the clip region.

#include "Pict.h"

#include "base/bytes/ByteView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace render {
namespace detail {

namespace {

using base::bytes::ByteView;

// Size of the header that precedes the picture in its file; FindStart looks past it first and only
// then at the very start of the bytes.
constexpr std::size_t kFileHeader = 512;
// A region of more rectangles than this is drawn as its bounding box.
constexpr std::size_t kMaxRegionRects = 20000;
constexpr double kPi = 3.14159265358979323846;

// The upper half of the Macintosh character set.
const std::uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Fields in QuickDraw's order, top, left, bottom, right, as ReadRect fills them; a rectangle whose
// right is not past its left, or whose bottom is not below its top, counts as empty and drawing
// skips it.
struct Rect {
    double top = 0, left = 0, bottom = 0, right = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    bool Empty() const { return !(right > left && bottom > top); }
};

// Rectangles, or none for a region that is its box.
struct Region {
    // The region's bounding rectangle, drawn in place of rects whenever rects is empty.
    Rect box;
    // Filled by ReadRegion; left empty both for a plain rectangular region and for one past
    // kMaxRegionRects.
    std::vector<Rect> rects;
};

// A pattern as it shows from afar: the share of its pixels in the foreground colour, or a colour
// of its own (a pixel pattern).
struct Pattern {
    // 0 shows only the background colour and 1 only the foreground; hasColor and color replace
    // this for pixel patterns.
    double ink = 1;
    bool hasColor = false;
    std::uint32_t color = 0;
    // Counts the set bits of the 8 x 8 bits; for example, rows alternating 0xAA and 0x55 set 32 of
    // 64, so ink is 0.5 and ColorOf mixes foreground and background halfway.
    static Pattern Of(const std::uint8_t* bits) {
        int set = 0;
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 8; ++b) set += (bits[i] >> b) & 1;
        Pattern p;
        p.ink = set / 64.0;
        return p;
    }
};

// Masks each channel to 8 bits, with red in the low byte, the 0x00BBGGRR layout that SetColor and
// ToneMap read.
std::uint32_t Bgr(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// A weighted blend per channel, share of a and (1 - share) of b, rounded and clamped;
// Mix(0x000000, 0xFFFFFF, 0.5) gives 127.5 per channel, which rounds to 128, so 0x808080.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double share) {
    auto channel = [&](int shift) {
        const double v = ((a >> shift) & 0xFF) * share + ((b >> shift) & 0xFF) * (1 - share);
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// The eight colours of the first QuickDraw (version 1 FgColor and BkColor).
std::uint32_t OldColor(std::uint32_t code) {
    switch (code) {
    case 30:
        return 0xFFFFFF;
    case 205:
        return Bgr(0xDD, 0x08, 0x06);
    case 341:
        return Bgr(0x00, 0x80, 0x11);
    case 409:
        return Bgr(0x00, 0x00, 0xD4);
    case 273:
        return Bgr(0x02, 0xAB, 0xEA);
    case 137:
        return Bgr(0xF2, 0x08, 0x84);
    case 69:
        return Bgr(0xFC, 0xF3, 0x05);
    default:
        return 0;  // black, and codes not known
    }
}

// Consulted only when no font name opcode has given a name for the id (see FaceOf).
std::wstring FaceOfFontId(int id) {
    switch (id) {
    case 2:
        return L"New York";
    case 4:
        return L"Monaco";
    case 20:
        return L"Times";
    case 22:
        return L"Courier";
    case 23:
        return L"Symbol";
    case 21:
        return L"Helvetica";
    default:
        return L"Geneva";  // the system and application fonts, and those not known
    }
}

// Bytes read in order; a read past the end marks the reader bad and gives 0.
class CCursor {
public:
    // The cursor only borrows the bytes, which must outlive it.
    CCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // Written as n <= size - pos so that a huge n cannot overflow pos + n; always false once the
    // cursor is bad.
    bool Has(std::size_t n) const { return !m_bad && n <= m_size - m_pos; }
    bool Bad() const { return m_bad; }
    std::size_t Pos() const { return m_pos; }
    const std::uint8_t* Here() const { return m_data + m_pos; }
    std::size_t Left() const { return m_size - m_pos; }
    // A skip past the end moves nothing but marks the cursor bad, so later reads give 0 and
    // callers stop at their next Bad check.
    void Skip(std::size_t n) {
        if (Has(n))
            m_pos += n;
        else
            m_bad = true;
    }
    // Version 2 opcodes start at even offsets counted from base, the picture's start; with base
    // 512 and position 517 the difference is odd and one pad byte is skipped.
    void Align(std::size_t base) {
        if ((m_pos - base) & 1) Skip(1);
    }
    // Fail gives 0, so a short read yields zeros instead of reading beyond the data.
    std::uint8_t U8() { return Has(1) ? m_data[m_pos++] : Fail(); }
    // Big-endian, as all the picture's numbers are.
    std::uint16_t U16() {
        if (!Has(2)) return Fail();
        const std::uint16_t v = ByteView(m_data, m_size).BeU16(m_pos);
        m_pos += 2;
        return v;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    // Two big-endian halves; if the first read fails the second fails too and the result is 0.
    std::uint32_t U32() {
        const std::uint32_t hi = U16();
        return (hi << 16) | U16();
    }
    // Signed 16.16 fixed point: 0x00018000 gives 1.5.
    double Fixed() { return static_cast<std::int32_t>(U32()) / 65536.0; }
    // Four signed 16-bit values in the order top, left, bottom, right.
    Rect ReadRect() {
        Rect r;
        r.top = I16();
        r.left = I16();
        r.bottom = I16();
        r.right = I16();
        return r;
    }

private:
    std::uint8_t Fail() {
        m_bad = true;
        return 0;
    }
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_bad = false;
};

// Where the picture starts in the bytes (after the file header when there is one), and its version.
bool FindStart(const std::vector<std::uint8_t>& b, std::size_t& start, bool& v2) {
    // Tries the offset after a file header before offset 0; each candidate needs the 2-byte size
    // and the 8-byte frame, after which the version opcode sits at offset 10.
    for (std::size_t at : {kFileHeader, std::size_t(0)}) {
        if (b.size() < at + 12) continue;
        const std::uint8_t* p = b.data() + at + 10;
        // Version 2: the version opcode as a word followed by the word 0x02FF, which needs 14
        // bytes from the candidate start.
        if (b.size() >= at + 14 && p[0] == 0x00 && p[1] == 0x11 && p[2] == 0x02 && p[3] == 0xFF) {
            start = at;
            v2 = true;
            return true;
        }
        // Version 1: the one-byte version opcode 0x11 followed by the version 1.
        if (p[0] == 0x11 && p[1] == 0x01) {
            start = at;
            v2 = false;
            return true;
        }
    }
    return false;
}

// The size word counts itself and the box, 10 bytes, so a size of exactly 10 is a plain rectangle;
// false when the size is below 10 or the data runs past the end, and on success the cursor lands
// past the whole region.
bool ReadRegion(CCursor& c, Region& out) {
    const std::uint16_t size = c.U16();
    out.box = c.ReadRect();
    out.rects.clear();
    if (c.Bad() || size < 10 || !c.Has(size - 10u)) return false;
    const ByteView data(c.Here(), size - 10u);
    c.Skip(size - 10u);
    // Fewer than 2 bytes of line data leave rects empty, so the region is drawn as its box.
    if (data.size() < 2) return true;
    // Each line lists the x where the inside turns to outside or back from that line down.
    std::vector<int> inside, xs, next;
    std::size_t at = 0;
    bool started = false, overflow = false;
    int lastY = 0;
    // Each line is a y, then its x values, each list ended by 0x7FFF, and a y of 0x7FFF ends the
    // region; before a line is applied, the spans inside so far are emitted as rectangles from the
    // previous y down to this one.
    while (at + 2 <= data.size()) {
        const int y = data.BeI16(at);
        at += 2;
        if (y == 0x7FFF) break;
        // Spans are emitted only when y moves down: a line at y 0 with x 0 and 10 makes inside {0,
        // 10}, and a line at y 5 with the same x values emits top 0, left 0, bottom 5, right 10
        // and leaves inside empty.
        if (started && y > lastY && !overflow)
            for (std::size_t i = 0; i + 1 < inside.size(); i += 2) {
                if (out.rects.size() >= kMaxRegionRects) {
                    overflow = true;
                    break;
                }
                out.rects.push_back(Rect{double(lastY), double(inside[i]), double(y), double(inside[i + 1])});
            }
        xs.clear();
        while (at + 2 <= data.size()) {
            const int x = data.BeI16(at);
            at += 2;
            if (x == 0x7FFF) break;
            xs.push_back(x);
        }
        std::sort(xs.begin(), xs.end());
        next.clear();
        // The symmetric difference toggles each x, dropping one already in inside and adding a new
        // one; both inputs must be sorted, xs by the sort above and inside by being an earlier
        // output of this same call.
        std::set_symmetric_difference(inside.begin(), inside.end(), xs.begin(), xs.end(), std::back_inserter(next));
        inside.swap(next);
        lastY = y;
        started = true;
    }
    // Past the limit every rectangle is dropped, so AddRegionPath falls back to the whole box
    // rather than drawing part of the region.
    if (overflow) out.rects.clear();
    return true;
}

// Carriage returns and line feeds are dropped; bytes from 0x80 up go through kMacRoman, lower ones
// map to the same code.
std::wstring MacText(const std::uint8_t* p, std::size_t n) {
    std::wstring text;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = p[i];
        if (c == '\r' || c == '\n') continue;
        text.push_back(c < 0x80 ? static_cast<wchar_t>(c) : static_cast<wchar_t>(kMacRoman[c - 0x80]));
    }
    return text;
}

// Undoes PackBits: a count n below 128 takes the next n + 1 units as they are, one above takes
// the next unit 257 - n times. Units are bytes or, for 16-bit pixels, words. Gives how many bytes
// were made, at most outSize (a run past the row's end is cut there).
std::size_t UnpackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize, int unit) {
    std::size_t i = 0, o = 0;
    while (o < outSize && i < inSize) {
        // The count byte is signed, and -128 is a no-op that only consumes itself.
        const int n = static_cast<std::int8_t>(in[i++]);
        if (n == -128) continue;
        // For example n = 2 copies 3 units as they are, and n = -3 repeats one unit 4 times (1 -
        // n).
        const std::size_t units = n >= 0 ? std::size_t(n) + 1 : std::size_t(1 - n);
        if (n >= 0) {
            // A literal run copies only what input and output still hold, but i advances by the
            // whole run, so a run cut short by the input ends the loop.
            const std::size_t bytes = std::min({units * unit, inSize - i, outSize - o});
            std::memcpy(out + o, in + i, bytes);
            i += units * unit;
            o += bytes;
        } else {
            // A repeat needs one whole unit of input, else unpacking stops; the repeats themselves
            // stop once a whole unit no longer fits the output.
            if (std::size_t(unit) > inSize - i) break;
            for (std::size_t k = 0; k < units && o + unit <= outSize; ++k, o += unit)
                std::memcpy(out + o, in + i, unit);
            i += unit;
        }
    }
    return o;
}

// One pass over the opcodes holding the graphics state later opcodes use: pen, colours, patterns,
// text settings and origin. With a null context it only reads and counts, as CheckPict uses it;
// with one it draws, as PlayPict does. Run is called once per player.
class CPictPlayer {
public:
    CPictPlayer(const std::vector<std::uint8_t>& bytes, cairo_t* cr, const ToneMap& tone)
        : m_bytes(bytes), m_cr(cr), m_tone(tone), m_c(bytes.data(), bytes.size()) {}

    // Finds the start, reads the frame, then plays opcodes until the end opcode, a failed read or
    // the end of the bytes, and leaves the context as it found it.
    PictOutcome Run(double w, double h) {
        bool v2 = false;
        std::size_t start = 0;
        if (!FindStart(m_bytes, start, v2)) return Lost("it is not a QuickDraw picture");
        m_v2 = v2;
        m_start = start;
        // Skips the file header when there is one and the size word, so the cursor lands on the
        // frame.
        m_c.Skip(start + 2);
        m_frame = m_c.ReadRect();
        // m_space is the rectangle of opcode coordinates mapped onto the box; Header may replace
        // it with the extended header's source rectangle.
        m_space = m_frame;
        if (m_frame.Empty()) return Lost("its frame is empty");
        if (m_cr) {
            // The outer save keeps the caller's state, and m_base lets MapSpace rebuild the
            // mapping from scratch each time it is called.
            cairo_save(m_cr);
            cairo_get_matrix(m_cr, &m_base);
            m_box[0] = w;
            m_box[1] = h;
            MapSpace();
            cairo_save(m_cr);  // the clip's level
        }
        bool ended = false;
        for (std::size_t ops = 1; !ended && !m_c.Bad() && m_c.Left() > 0; ++ops) {
            // Cancellation is checked once every 1024 opcodes, while NoteWork reports each one.
            if (ops % 1024 == 0) ThrowIfCancelled();
            NoteWork(WorkUnit::PictOperation);
            ended = !Step();
        }
        // These two restores match the two saves above: the clip's level, then the caller's state.
        if (m_cr) {
            cairo_restore(m_cr);
            cairo_restore(m_cr);
        }
        // m_ended is set only by the end opcode; without it, a picture with nothing drawn is lost
        // whole, while one with something drawn keeps it and notes the damage unless an earlier
        // loss was recorded.
        if (!m_ended) {
            if (m_outcome.drawn == 0) return Lost(m_outcome.lost.empty() ? "its opcodes are damaged" : m_outcome.lost);
            if (m_outcome.lost.empty()) m_outcome.lost = "its opcodes are damaged after the first ones";
        }
        if (m_outcome.drawn == 0 && m_outcome.lost.empty()) m_outcome.lost = "it holds nothing to draw";
        return m_outcome;
    }

private:
    // Lost replaces any reason and gives up the picture; Lose below keeps only the first reason of
    // a partial loss.
    PictOutcome Lost(const std::string& why) {
        m_outcome.lost = why;
        return m_outcome;
    }
    void Lose(const std::string& why) {
        if (m_outcome.lost.empty()) m_outcome.lost = why;
    }

    // The picture's coordinates onto the box.
    void MapSpace() {
        if (!m_cr) return;
        cairo_set_matrix(m_cr, &m_base);
        cairo_scale(m_cr, m_box[0] / m_space.Width(), m_box[1] / m_space.Height());
        cairo_translate(m_cr, -m_space.left, -m_space.top);
    }

    // Every coordinate is shifted by the origin opcode's total: after an origin shift of +10, an x
    // of 15 is drawn at 5.
    double X(double x) const { return x - m_originX; }
    double Y(double y) const { return y - m_originY; }

    // Only the low 24 bits count, and the colour passes through the tone map before it is set.
    void SetColor(std::uint32_t bgr) {
        bgr = m_tone.ApplyRgb(bgr & 0xFFFFFF);
        cairo_set_source_rgb(m_cr, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0);
    }
    // A pixel pattern shows its own colour; any other pattern mixes foreground and background by
    // its ink.
    std::uint32_t ColorOf(const Pattern& p) const { return p.hasColor ? p.color : Mix(m_fg, m_bk, p.ink); }
    // Each channel is stored in 16 bits and only its high byte is kept, so 0x8000 gives 0x80.
    std::uint32_t RgbColor() {
        const unsigned r = m_c.U16() >> 8, g = m_c.U16() >> 8, b = m_c.U16() >> 8;
        return Bgr(r, g, b);
    }

    // One opcode and its data; false at the end of the picture or where it cannot be read on.
    bool Step() {
        // Opcodes are words in version 2 pictures and single bytes in version 1.
        const std::uint16_t op = m_v2 ? m_c.U16() : m_c.U8();
        if (m_c.Bad()) return false;
        const bool going = Op(op);
        // In version 2 the cursor is padded to an even offset from the picture's start after each
        // opcode's data, whether or not the opcode was understood.
        if (m_v2) m_c.Align(m_start);
        return going && !m_c.Bad();
    }

    // Both skip a length-prefixed block; a length past the end marks the cursor bad and playback
    // stops.
    void SkipWithLength16() { m_c.Skip(m_c.U16()); }
    void SkipWithLength32() { m_c.Skip(m_c.U32()); }

    // Returns false only to stop playback, at the end opcode or where data cannot be read; known
    // opcodes change the state or draw, and other opcodes are skipped by the size rules at the
    // end.
    bool Op(std::uint16_t op) {
        // Opcodes 0x30 to 0x8F are the shapes, whose bits Shape decodes.
        if (op >= 0x30 && op < 0x90) return Shape(op);
        switch (op) {
        // These opcodes carry no data.
        case 0x00:
        case 0x17:
        case 0x18:
        case 0x19:
        case 0x1C:
        case 0x1E:
            return true;
        case 0x01:
            return Clip();
        case 0x02:
            m_bkPat = Pattern::Of(PatternBytes());
            return true;
        case 0x03:
            // The font id is looked up through the names given by font name opcodes so far.
            m_fontFace = FaceOf(m_c.I16());
            return true;
        case 0x04:
            // Style bits as Text reads them: 1 bold, 2 italic, 4 underline.
            m_textFace = m_c.U8();
            return true;
        case 0x05:
        case 0x08:
        case 0x15:
        case 0x16:
            m_c.Skip(2);
            return true;
        case 0x06:
            m_c.Skip(4);
            return true;
        case 0x07:
            // The pen size is given as its vertical extent, then its horizontal one.
            m_penH = m_c.I16();
            m_penW = m_c.I16();
            return true;
        case 0x09:
            m_penPat = Pattern::Of(PatternBytes());
            return true;
        case 0x0A:
            m_fillPat = Pattern::Of(PatternBytes());
            return true;
        case 0x0B:
            // The oval of rounded corners, in the same order; RoundRect halves it.
            m_ovalH = m_c.I16();
            m_ovalW = m_c.I16();
            return true;
        case 0x0C: {
            // The origin shift adds up and moves every later coordinate through X and Y.
            const int dh = m_c.I16(), dv = m_c.I16();
            m_originX += dh;
            m_originY += dv;
            return true;
        }
        case 0x0D:
            m_textSize = m_c.I16();
            return true;
        case 0x0E:
            m_fg = OldColor(m_c.U32());
            return true;
        case 0x0F:
            m_bk = OldColor(m_c.U32());
            return true;
        case 0x10:
            m_c.Skip(8);
            return true;
        case 0x11:
            // The version opcode: a word of data follows in version 2, one byte in version 1.
            m_c.Skip(m_v2 ? 2 : 1);
            return true;
        case 0x12:
        case 0x13:
        case 0x14:
            return PixPattern(op);
        case 0x1A:
            m_fg = RgbColor();
            return true;
        case 0x1B:
            m_bk = RgbColor();
            return true;
        case 0x1D:
        case 0x1F:
            m_c.Skip(6);
            return true;
        case 0x20: {
            const double y0 = m_c.I16(), x0 = m_c.I16(), y1 = m_c.I16(), x1 = m_c.I16();
            Line(x0, y0, x1, y1);
            return true;
        }
        case 0x21: {
            // Drawn from the pen position; every line leaves the pen at its end point (see Line).
            const double y1 = m_c.I16(), x1 = m_c.I16();
            Line(m_penX, m_penY, x1, y1);
            return true;
        }
        case 0x22: {
            const double y0 = m_c.I16(), x0 = m_c.I16();
            // The deltas are signed bytes, so a short line reaches -128 to 127 points each way.
            const auto dh = static_cast<std::int8_t>(m_c.U8()), dv = static_cast<std::int8_t>(m_c.U8());
            Line(x0, y0, x0 + dh, y0 + dv);
            return true;
        }
        case 0x23: {
            const auto dh = static_cast<std::int8_t>(m_c.U8()), dv = static_cast<std::int8_t>(m_c.U8());
            Line(m_penX, m_penY, m_penX + dh, m_penY + dv);
            return true;
        }
        case 0x28: {
            // An absolute text position, y first; the short forms below add an unsigned byte to
            // it.
            m_textY = m_c.I16();
            m_textX = m_c.I16();
            return Text();
        }
        case 0x29:
            m_textX += m_c.U8();
            return Text();
        case 0x2A:
            m_textY += m_c.U8();
            return Text();
        case 0x2B:
            m_textX += m_c.U8();
            m_textY += m_c.U8();
            return Text();
        case 0x2C: {
            // An id and a length-prefixed name, kept so later font ids resolve to that name; the
            // whole record is skipped by its length however much of it was parsed.
            const std::uint16_t length = m_c.U16();
            if (!m_c.Has(length)) return false;
            CCursor name(m_c.Here(), length);
            const int id = name.I16();
            const std::size_t n = name.U8();
            if (!name.Bad() && name.Has(n)) m_fontNames[id] = MacText(name.Here(), n);
            m_c.Skip(length);
            m_fontFace = FaceOf(id);
            return true;
        }
        case 0x90:
        case 0x91:
        case 0x98:
        case 0x99:
        case 0x9A:
        case 0x9B:
            return Bits(op);
        case 0xA0:
            m_c.Skip(2);
            return true;
        // A 2-byte kind, then a block prefixed by its 16-bit length.
        case 0xA1:
            m_c.Skip(2);
            SkipWithLength16();
            return true;
        case 0xFF:
            // The end opcode: m_ended tells Run the picture ended as it should.
            m_ended = true;
            return false;
        case 0x0C00:
            return Header();
        case 0x8200:
            return QuickTime();
        default:
            break;
        }
        // These reserved opcodes give their data's length as a 16-bit word.
        if ((op >= 0x24 && op <= 0x2F) || (op >= 0x92 && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF)) {
            SkipWithLength16();
        } else if (op >= 0xB0 && op <= 0xCF) {
        } else if (op >= 0xD0 && op <= 0xFE) {
            // These reserved opcodes give their data's length as a 32-bit value.
            SkipWithLength32();
        } else if (op >= 0x100 && op <= 0x7FFF) {
            // The high byte counts words of data: 0x0300 skips 6 bytes.
            m_c.Skip(std::size_t(op >> 8) * 2);
        } else if (op >= 0x8000 && op <= 0x80FF) {
        } else if (op >= 0x8100) {
            // Noted as a loss but skipped by its length, so playing goes on.
            if (op == 0x8201) Lose("it holds an uncompressed QuickTime image");
            SkipWithLength32();
        }
        return true;
    }

    // Points into the picture's bytes; on short data the cursor is marked bad and a pattern of
    // zeros is given instead.
    const std::uint8_t* PatternBytes() {
        static const std::uint8_t kZero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        if (!m_c.Has(8)) {
            m_c.Skip(8);
            return kZero;
        }
        const std::uint8_t* p = m_c.Here();
        m_c.Skip(8);
        return p;
    }

    // A non-empty name from a font name opcode wins over the fixed table.
    std::wstring FaceOf(int id) const {
        const auto found = m_fontNames.find(id);
        return found != m_fontNames.end() && !found->second.empty() ? found->second : FaceOfFontId(id);
    }

    // The extended header gives the rectangle the opcodes are drawn in, at the picture's own
    // resolution; the frame is where that rectangle lies at 72 dots an inch.
    bool Header() {
        // Version -2 is the extended header; any other version has 22 more bytes after its version
        // word, skipped.
        const std::int16_t version = m_c.I16();
        if (version == -2) {
            m_c.Skip(2);
            m_c.Skip(8);  // horizontal and vertical resolution
            const Rect source = m_c.ReadRect();
            m_c.Skip(4);
            // With a context, the clip's level is popped, the mapping rebuilt and the level saved
            // again, so the new mapping sits under it; any clip set before is dropped with it.
            if (!source.Empty() && m_cr) {
                m_space = source;
                cairo_restore(m_cr);
                MapSpace();
                cairo_save(m_cr);
            } else if (!source.Empty()) {
                m_space = source;
            }
        } else {
            m_c.Skip(22);
        }
        return true;
    }

    // Region coordinates go through X and Y like every shape; the box stands in when rects is
    // empty.
    void AddRegionPath(const Region& region) {
        if (region.rects.empty()) {
            cairo_rectangle(m_cr, X(region.box.left), Y(region.box.top), region.box.Width(), region.box.Height());
            return;
        }
        for (const Rect& r : region.rects) cairo_rectangle(m_cr, X(r.left), Y(r.top), r.Width(), r.Height());
    }

    // Restoring and saving the clip's level first drops the previous clip, so each clip opcode
    // replaces the clip rather than narrowing it.
    bool Clip() {
        Region region;
        if (!ReadRegion(m_c, region)) return false;
        if (!m_cr) return true;
        cairo_restore(m_cr);
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        AddRegionPath(region);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(m_cr);
        return true;
    }

    // A pixel pattern: its colour is the mean of its pixels (or a dither's colour).
    bool PixPattern(std::uint16_t op) {
        // Type 1 is a pixel map pattern and type 2 a dither with an RGB colour; the 8 bytes of the
        // plain pattern come first in both and give the ink when no colour is found.
        const std::uint16_t type = m_c.U16();
        Pattern pattern = Pattern::Of(PatternBytes());
        if (type == 2) {
            pattern.color = RgbColor();
            pattern.hasColor = true;
        } else if (type == 1) {
            Pixels px;
            if (!ReadPixMapPattern(px)) return false;
            // The colour is the mean of R, G and B over all pixels: pixels (255, 0, 0) and (0, 0,
            // 255) give (127, 0, 127).
            if (!px.rgba.empty()) {
                std::uint64_t sum[3] = {0, 0, 0};
                const std::size_t n = px.rgba.size() / 4;
                for (std::size_t i = 0; i < n; ++i)
                    for (int k = 0; k < 3; ++k) sum[k] += px.rgba[i * 4 + k];
                pattern.color = Bgr(unsigned(sum[0] / n), unsigned(sum[1] / n), unsigned(sum[2] / n));
                pattern.hasColor = true;
            }
        }
        // 0x12 sets the background pattern, 0x13 the pen's and 0x14 the fill's.
        if (op == 0x12)
            m_bkPat = pattern;
        else if (op == 0x13)
            m_penPat = pattern;
        else
            m_fillPat = pattern;
        return true;
    }

    bool ReadPixMapPattern(Pixels& px) {
        BitmapHeader bh;
        if (!ReadBitmapHeader(bh, false, true)) return false;
        // Only patterns up to 64 x 64 are decoded for their mean; larger ones are read past so the
        // cursor stays in step, and the pattern keeps its ink.
        return ReadPixels(bh, px, bh.width <= 64 && bh.height <= 64);
    }

    // ---- shapes ----

    void Fill(std::uint32_t bgr, bool evenOdd) {
        // The fill consumes the current path.
        SetColor(bgr);
        cairo_set_fill_rule(m_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(m_cr);
    }
    // Strokes in the pen pattern's colour, with mitre joins for square corners.
    void Stroke(double width) {
        SetColor(ColorOf(m_penPat));
        cairo_set_line_width(m_cr, width);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(m_cr);
    }
    // The mean of the pen's width and height: a 1 x 3 pen strokes 2 wide, and 0 strokes nothing.
    double PenWidth() const { return std::max(0.0, (m_penW + m_penH) / 2.0); }

    // Shapes of no width or height add nothing: a scale by zero would end the context's drawing.
    void Ellipse(const Rect& r) {
        if (r.Empty()) return;
        // A unit circle scaled to the half-axes inside a save and restore, so the path keeps its
        // shape and the matrix comes back.
        cairo_save(m_cr);
        cairo_translate(m_cr, X((r.left + r.right) / 2), Y((r.top + r.bottom) / 2));
        cairo_scale(m_cr, r.Width() / 2, r.Height() / 2);
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(m_cr);
    }
    void RoundRect(const Rect& r) {
        if (r.Empty()) return;
        // The oval size is a full diameter, halved and capped at half the rectangle: an oval of 40
        // on a rectangle 30 wide gives rx 15.
        const double rx = std::min(std::fabs(m_ovalW) / 2, r.Width() / 2);
        const double ry = std::min(std::fabs(m_ovalH) / 2, r.Height() / 2);
        if (rx <= 0 || ry <= 0) {
            cairo_rectangle(m_cr, X(r.left), Y(r.top), r.Width(), r.Height());
            return;
        }
        const double l = X(r.left), t = Y(r.top), rt = X(r.right), b = Y(r.bottom);
        // Each corner is a quarter of a scaled unit circle; cairo joins consecutive arcs with
        // straight lines, which form the sides.
        auto corner = [&](double cx, double cy, double from) {
            cairo_save(m_cr);
            cairo_translate(m_cr, cx, cy);
            cairo_scale(m_cr, rx, ry);
            cairo_arc(m_cr, 0, 0, 1, from, from + kPi / 2);
            cairo_restore(m_cr);
        };
        cairo_new_sub_path(m_cr);
        // Corners go clockwise from the top right, each arc running a quarter turn from its start
        // angle with y down.
        corner(rt - rx, t + ry, -kPi / 2);
        corner(rt - rx, b - ry, 0);
        corner(l + rx, b - ry, kPi / 2);
        corner(l + rx, t + ry, kPi);
        cairo_close_path(m_cr);
    }
    // QuickDraw angles start at twelve o'clock and grow clockwise.
    void Arc(const Rect& r, double start, double sweep, bool wedge) {
        if (sweep == 0 || r.Empty()) return;
        const double cx = X((r.left + r.right) / 2), cy = Y((r.top + r.bottom) / 2);
        // Subtracting 90 degrees moves QuickDraw's zero at twelve o'clock to cairo's at three
        // o'clock, both growing clockwise with y down; start 0 and sweep 90 give -π/2 to 0, the
        // top to the right.
        const double a0 = (start - 90) * kPi / 180, a1 = (start + sweep - 90) * kPi / 180;
        cairo_save(m_cr);
        cairo_translate(m_cr, cx, cy);
        cairo_scale(m_cr, r.Width() / 2, r.Height() / 2);
        // A wedge starts at the centre and closes, a pie slice for filling; frames draw the curve
        // only.
        if (wedge) cairo_move_to(m_cr, 0, 0);
        // A negative sweep runs counter-clockwise.
        if (sweep > 0)
            cairo_arc(m_cr, 0, 0, 1, a0, a1);
        else
            cairo_arc_negative(m_cr, 0, 0, 1, a0, a1);
        if (wedge) cairo_close_path(m_cr);
        cairo_restore(m_cr);
    }

    // The frame, paint, erase, invert and fill verbs of rectangles, rounded rectangles, ovals,
    // arcs, polygons and regions; the "same" forms take the last shape of their kind.
    bool Shape(std::uint16_t op) {
        const int kind = (op >> 4) & 0x0F;  // 3 rect, 4 round rect, 5 oval, 6 arc, 7 polygon, 8 region
        // Verb 0 frames, 1 paints, 2 erases, 3 inverts and 4 fills; 0x31 paints a rectangle, and
        // 0x38 frames the last rectangle again.
        const int verb = op & 0x07;
        const bool same = (op & 0x08) != 0;
        if (verb > 4) {  // reserved: only their data is skipped
            if (same) {
                // Arcs of the "same" form still carry their two angles; the other "same" forms
                // carry no data.
                if (kind == 6) m_c.Skip(4);  // arcs keep their angles
                return true;
            }
            // Polygons and regions carry a size word counting itself.
            if (kind == 7 || kind == 8) return SkipSized();
            m_c.Skip(kind == 6 ? 12 : 8);
            return true;
        }
        std::vector<double> poly;
        Region region;
        double start = 0, sweep = 0;
        switch (kind) {
        case 3:
        case 4:
        case 5:
            // Rectangles, rounded rectangles, ovals and arcs all keep their rectangle in m_last,
            // so a "same" form reuses the last one read by any of these four kinds.
            if (!same) m_last = m_c.ReadRect();
            break;
        case 6:
            if (!same) m_last = m_c.ReadRect();
            start = m_c.I16();
            sweep = m_c.I16();
            break;
        case 7:
            // Polygons and regions are not kept, so their "same" forms draw nothing and are not
            // counted.
            if (same) return true;
            if (!ReadPolygon(poly)) return false;
            break;
        case 8:
            if (same) return true;
            if (!ReadRegion(m_c, region)) return false;
            break;
        }
        if (m_c.Bad()) return false;
        // A polygon needs two points, four numbers, to be drawn or counted.
        if (kind == 7 && poly.size() < 4) return true;
        ++m_outcome.drawn;
        // Counted before the context check, so CheckPict counts what drawing would.
        if (!m_cr || verb == 3) return true;  // inverting has no colour of its own
        const Rect r = kind == 8 ? region.box : m_last;
        // Empty rectangles have been counted but draw nothing.
        if (kind != 7 && kind != 8 && r.Empty()) return true;
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        if (verb == 0) {
            const double pen = PenWidth();
            if (pen > 0) {
                // The pen draws inside the shape's edge.
                const Rect in{r.top + m_penH / 2.0, r.left + m_penW / 2.0, r.bottom - m_penH / 2.0,
                              r.right - m_penW / 2.0};
                // A rectangle from 0 to 10 framed with a pen of 2 becomes the path 1 to 9, whose
                // 2-wide stroke covers 0 to 10.
                switch (kind) {
                case 3:
                    cairo_rectangle(m_cr, X(in.left), Y(in.top), in.Width(), in.Height());
                    break;
                case 4:
                    RoundRect(in);
                    break;
                case 5:
                    Ellipse(in);
                    break;
                case 6:
                    Arc(in, start, sweep, false);
                    break;
                case 7:
                    // A polygon frame is left open, each vertex shifted by half the pen down and
                    // to the right.
                    for (std::size_t i = 0; i + 1 < poly.size(); i += 2) {
                        const double x = X(poly[i] + m_penW / 2.0), y = Y(poly[i + 1] + m_penH / 2.0);
                        if (i == 0)
                            cairo_move_to(m_cr, x, y);
                        else
                            cairo_line_to(m_cr, x, y);
                    }
                    break;
                default:
                    AddRegionPath(region);
                    break;
                }
                Stroke(pen);
            }
        } else {
            switch (kind) {
            case 3:
                cairo_rectangle(m_cr, X(r.left), Y(r.top), r.Width(), r.Height());
                break;
            case 4:
                RoundRect(r);
                break;
            case 5:
                Ellipse(r);
                break;
            case 6:
                Arc(r, start, sweep, true);
                break;
            case 7:
                for (std::size_t i = 0; i + 1 < poly.size(); i += 2) {
                    if (i == 0)
                        cairo_move_to(m_cr, X(poly[i]), Y(poly[i + 1]));
                    else
                        cairo_line_to(m_cr, X(poly[i]), Y(poly[i + 1]));
                }
                // Filled polygons are closed and filled even-odd, the other shapes with the
                // winding rule.
                cairo_close_path(m_cr);
                break;
            default:
                AddRegionPath(region);
                break;
            }
            // Painting uses the pen pattern, erasing the background pattern and filling the fill
            // pattern.
            const Pattern& pattern = verb == 1 ? m_penPat : verb == 2 ? m_bkPat : m_fillPat;
            Fill(ColorOf(pattern), kind == 7);
        }
        cairo_restore(m_cr);
        return true;
    }

    // The size word counts itself, so anything below 2 cannot be read.
    bool SkipSized() {
        const std::uint16_t size = m_c.U16();
        if (size < 2) return false;
        m_c.Skip(size - 2u);
        return true;
    }

    // x, y pairs.
    bool ReadPolygon(std::vector<double>& points) {
        // The size counts itself and the bounding box, 10 bytes; the rest holds y, x pairs of 4
        // bytes each and leftover bytes are skipped, so a size of 22 gives 3 points.
        const std::uint16_t size = m_c.U16();
        m_c.ReadRect();
        if (m_c.Bad() || size < 10 || !m_c.Has(size - 10u)) return false;
        const std::size_t n = (size - 10u) / 4;
        points.reserve(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            const double y = m_c.I16(), x = m_c.I16();
            points.push_back(x);
            points.push_back(y);
        }
        m_c.Skip((size - 10u) % 4);
        return !m_c.Bad();
    }

    // The pen hangs below and to the right of the points it is moved through.
    void Line(double x0, double y0, double x1, double y1) {
        // The pen moves to the end point even when nothing is drawn.
        m_penX = x1;
        m_penY = y1;
        if (m_c.Bad()) return;
        ++m_outcome.drawn;
        const double pen = PenWidth();
        if (!m_cr || pen <= 0) return;
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        // Shifted by half the pen so the line covers the pen's footprint below and to the right;
        // square caps stretch both ends by half the width.
        cairo_move_to(m_cr, X(x0 + m_penW / 2.0), Y(y0 + m_penH / 2.0));
        cairo_line_to(m_cr, X(x1 + m_penW / 2.0), Y(y1 + m_penH / 2.0));
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE);
        Stroke(pen);
        cairo_restore(m_cr);
    }

    bool Text() {
        // A count byte, then that many bytes of Macintosh text.
        const std::size_t n = m_c.U8();
        if (!m_c.Has(n)) return false;
        const std::wstring text = MacText(m_c.Here(), n);
        m_c.Skip(n);
        if (text.empty()) return true;
        ++m_outcome.drawn;
        if (!m_cr) return true;
        MetafileTextStyle style;
        style.font.face = m_fontFace;
        // A negative height asks for the em size, and a size of 0 falls back to 12.
        style.font.height = -(m_textSize > 0 ? m_textSize : 12);
        style.font.weight = (m_textFace & 1) ? 700 : 400;
        style.font.italic = (m_textFace & 2) != 0;
        style.font.underline = (m_textFace & 4) != 0;
        style.align = 24;  // at the baseline
        // Text takes the foreground colour, not a pattern.
        style.color = m_fg;
        DrawMetafileText(m_cr, style, text, {}, X(m_textX), Y(m_textY), m_tone);
        return true;
    }

    // ---- bitmaps ----

    struct BitmapHeader {
        // pixmap comes from the top bit of the row bytes, direct from the opcode.
        bool pixmap = false, direct = false;
        int rowBytes = 0, packType = 0, pixelSize = 1, components = 1;
        Rect bounds;
        int width = 0, height = 0;
        std::vector<std::uint32_t> palette;  // 0x00BBGGRR by index
    };

    // The bitmap or pixel map, its colour table and its size (before the rectangles of a copy).
    bool ReadBitmapHeader(BitmapHeader& bh, bool direct, bool pattern) {
        bh.direct = direct;
        // Direct bits opcodes start with a 4-byte base address.
        if (direct) m_c.Skip(4);  // the base address
        const std::uint16_t rowBytes = m_c.U16();
        // The top bit of the row bytes marks a pixel map; the two top bits are masked off the
        // count.
        bh.pixmap = (rowBytes & 0x8000) != 0;
        bh.rowBytes = rowBytes & 0x3FFF;
        bh.bounds = m_c.ReadRect();
        if (bh.pixmap) {
            m_c.Skip(2);
            bh.packType = m_c.I16();
            m_c.Skip(4 + 8 + 2);  // pack size, resolution, pixel type
            bh.pixelSize = m_c.I16();
            bh.components = m_c.I16();
            m_c.Skip(2 + 12);
        } else if (direct || pattern) {
            return false;
        }
        if (m_c.Bad()) return false;
        bh.width = static_cast<int>(bh.bounds.Width());
        bh.height = static_cast<int>(bh.bounds.Height());
        // The size comes from the bounds, and a zero or negative side is refused.
        if (bh.width <= 0 || bh.height <= 0) return false;
        if (direct) {
            if (bh.pixelSize != 16 && bh.pixelSize != 32) return false;
            if (bh.pixelSize == 32 && bh.components != 3 && bh.components != 4) return false;
        } else {
            if (bh.pixelSize != 1 && bh.pixelSize != 2 && bh.pixelSize != 4 && bh.pixelSize != 8) return false;
            // The row bytes must hold a row's bits: a width of 100 at 4 bits needs 50.
            if (std::int64_t(bh.rowBytes) * 8 < std::int64_t(bh.width) * bh.pixelSize) return false;
        }
        if (bh.pixmap && !direct) {
            m_c.Skip(4);
            const std::uint16_t flags = m_c.U16();
            // The colour table: a seed skipped, flags, and the entry count less one; each entry is
            // a value word and a 16-bit RGB colour.
            const std::size_t count = std::size_t(m_c.U16()) + 1;
            if (!m_c.Has(count * 8)) return false;
            // 256 entries, so any index of up to 8 bits reads inside the table; entries not listed
            // stay black.
            bh.palette.assign(256, 0);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint16_t value = m_c.U16();
                const std::uint32_t color = RgbColor();
                // With flag 0x8000 entries are placed in order, else at their value; values past
                // 255 are dropped.
                const std::size_t index = (flags & 0x8000) ? i : value;
                if (index < bh.palette.size()) bh.palette[index] = color;
            }
        } else if (!bh.pixmap) {
            // Plain bitmaps: a clear bit shows the background colour.
            bh.palette = {m_bk, m_fg};  // set bits in the foreground colour
        }
        return !m_c.Bad();
    }

    // Reads the rows (decoding them into px when `decode`), whatever their packing.
    bool ReadPixels(const BitmapHeader& bh, Pixels& px, bool decode) {
        // Rows of more than 250 bytes give their packed length as a word, others as a byte.
        const bool wide = bh.rowBytes > 250;
        std::size_t rowSize = bh.rowBytes;  // unpacked bytes of a row
        int unit = 1;
        // Rows under 8 bytes, and pack type 1, are stored unpacked.
        bool packed = bh.rowBytes >= 8 && bh.packType != 1;
        std::size_t stored = 0;  // bytes of an unpacked row as stored
        if (bh.direct && bh.pixelSize == 32) {
            // Pack type 2 stores 3 bytes a pixel with no padding; other packed 32-bit rows unpack
            // into one plane per component.
            if (bh.packType == 2) {
                packed = false;
                stored = std::size_t(bh.width) * 3;
            } else if (packed) {
                rowSize = std::size_t(bh.width) * bh.components;
            } else if (std::size_t(bh.rowBytes) < std::size_t(bh.width) * 4) {
                return false;
            }
        } else if (bh.direct) {
            if (std::size_t(bh.rowBytes) < std::size_t(bh.width) * 2) return false;
            // 16-bit pixels are packed in 2-byte units.
            unit = 2;
        }
        if (!packed && stored == 0) stored = rowSize;
        std::vector<std::uint8_t> row(packed ? rowSize : stored);
        // The bytes of a row that hold pixels (the rest pads it).
        std::size_t needed = (std::size_t(bh.width) * bh.pixelSize + 7) / 8;
        // For 32-bit pixels the needed count follows the layout chosen above: 10 pixels packed
        // with 4 components need 40 bytes.
        if (bh.direct && bh.pixelSize == 32)
            needed = packed ? rowSize : std::size_t(bh.width) * (bh.packType == 2 ? 3 : 4);
        if (decode) {
            px.width = bh.width;
            px.height = bh.height;
            px.rgba.assign(std::size_t(bh.width) * bh.height * 4, 0);
        }
        for (int y = 0; y < bh.height; ++y) {
            const std::uint8_t* data = nullptr;
            if (packed) {
                // Rows are still read past when not decoding, so the cursor ends after the bitmap.
                const std::size_t count = wide ? m_c.U16() : m_c.U8();
                if (!m_c.Has(count)) return false;
                const std::uint8_t* in = m_c.Here();
                m_c.Skip(count);
                if (!decode) continue;
                // A row that unpacks shorter than its pixels need fails the whole bitmap.
                if (UnpackBits(in, count, row.data(), row.size(), unit) < needed) return false;
                data = row.data();
            } else {
                if (!m_c.Has(stored)) return false;
                data = m_c.Here();
                m_c.Skip(stored);
                if (!decode) continue;
            }
            std::uint8_t* out = &px.rgba[std::size_t(y) * bh.width * 4];
            for (int x = 0; x < bh.width; ++x, out += 4) {
                std::uint32_t r = 0, g = 0, b = 0;
                if (bh.direct && bh.pixelSize == 32) {
                    if (packed) {
                        // Planar rows: with 4 components the first plane is skipped, then come
                        // red, green and blue planes of width bytes each.
                        const std::size_t plane = std::size_t(bh.width), skip = bh.components == 4 ? plane : 0;
                        r = data[skip + x];
                        g = data[skip + plane + x];
                        b = data[skip + 2 * plane + x];
                    } else if (bh.packType == 2) {
                        r = data[x * 3];
                        g = data[x * 3 + 1];
                        b = data[x * 3 + 2];
                    } else {
                        // Unpacked 32-bit pixels take 4 bytes each, the first ignored.
                        r = data[x * 4 + 1];
                        g = data[x * 4 + 2];
                        b = data[x * 4 + 3];
                    }
                } else if (bh.direct) {
                    // Big-endian 16 bits, 5 bits a channel scaled to 0 to 255: 31 gives 255 and 16
                    // gives 131.
                    const std::uint32_t v = (std::uint32_t(data[x * 2]) << 8) | data[x * 2 + 1];
                    r = ((v >> 10) & 31) * 255 / 31;
                    g = ((v >> 5) & 31) * 255 / 31;
                    b = (v & 31) * 255 / 31;
                } else {
                    const int bits = bh.pixelSize;
                    const std::size_t bit = std::size_t(x) * bits;
                    // Indexed pixels fill bytes from their high bits: at 2 bits, x 3 reads byte 0
                    // with shift 0 and mask 3.
                    const unsigned index = (data[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    const std::uint32_t c = bh.palette[index];
                    r = c & 0xFF;
                    g = (c >> 8) & 0xFF;
                    b = (c >> 16) & 0xFF;
                }
                out[0] = static_cast<std::uint8_t>(r);
                out[1] = static_cast<std::uint8_t>(g);
                out[2] = static_cast<std::uint8_t>(b);
                // Every decoded pixel starts opaque; Bits may clear it afterwards.
                out[3] = 255;
            }
        }
        return !m_c.Bad();
    }

    bool Bits(std::uint16_t op) {
        // 0x9A and 0x9B carry direct pixels; odd opcodes carry a mask region.
        const bool direct = op == 0x9A || op == 0x9B;
        const bool masked = (op & 1) != 0;
        BitmapHeader bh;
        // A header that cannot be read leaves no way to find the next opcode, so playback stops.
        if (!ReadBitmapHeader(bh, direct, false)) {
            Lose("one of its bitmaps is damaged");
            return false;
        }
        const Rect src = m_c.ReadRect(), dst = m_c.ReadRect();
        const std::uint16_t mode = m_c.U16();
        Region mask;
        if (masked && !ReadRegion(m_c, mask)) return false;
        if (m_c.Bad()) return false;
        const std::int64_t pixels = std::int64_t(bh.width) * bh.height;
        // m_pixels sums the pixels of every bitmap shown so far, capping the picture's total at
        // kMaxPixels.
        const bool allowed = base::pictures::PictureSizeAllowed(bh.width, bh.height) && m_pixels + pixels <= kMaxPixels;
        if (!allowed)
            Lose("one of its bitmaps, of " + std::to_string(bh.width) + " x " + std::to_string(bh.height) +
                 " pixels, is larger than pictures may be");
        // Oversized bitmaps, and those with an empty source or destination, are still read through
        // so the cursor stays in step.
        const bool shown = allowed && !src.Empty() && !dst.Empty();
        Pixels px;
        // Pixels are decoded only when the bitmap is shown and there is a context to draw into.
        if (!ReadPixels(bh, px, shown && m_cr != nullptr)) {
            Lose("one of its bitmaps is damaged");
            return false;
        }
        if (!shown) return true;
        m_pixels += pixels;
        ++m_outcome.drawn;
        if (!m_cr) return true;
        // A one-bit bitmap laid over the picture, and the transparent mode, leave the background
        // colour's pixels out.
        const int copy = mode & 0x3F;
        if ((copy == 36) || (!bh.pixmap && (copy == 1 || copy == 3))) {
            // Pixels equal to the background colour, compared as 0x00BBGGRR, become fully
            // transparent.
            for (std::size_t i = 0; i < px.rgba.size(); i += 4)
                if (Bgr(px.rgba[i], px.rgba[i + 1], px.rgba[i + 2]) == (m_bk & 0xFFFFFF)) px.rgba[i + 3] = 0;
        }
        SurfacePtr surface = ToneSurface(px, m_tone);
        if (!surface) return true;
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        // Clipped to the destination, then to the mask region when there is one.
        cairo_rectangle(m_cr, X(dst.left), Y(dst.top), dst.Width(), dst.Height());
        cairo_clip(m_cr);
        if (masked) {
            AddRegionPath(mask);
            cairo_clip(m_cr);
        }
        cairo_translate(m_cr, X(dst.left), Y(dst.top));
        // Maps the source rectangle onto the destination: a source of 100 x 100 onto a destination
        // of 50 x 50 scales by 0.5, and the bounds offset puts pixel (0, 0) at the bitmap's bounds
        // corner.
        cairo_scale(m_cr, dst.Width() / src.Width(), dst.Height() / src.Height());
        cairo_translate(m_cr, bh.bounds.left - src.left, bh.bounds.top - src.top);
        cairo_set_source_surface(m_cr, surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
        // The good filter samples past the edges; padding repeats edge pixels there instead of
        // fading into transparency.
        cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
        cairo_paint(m_cr);
        cairo_restore(m_cr);
        return true;
    }

    // ---- QuickTime ----

    bool QuickTime() {
        // The record is skipped whole by its 32-bit length before parsing, so a damaged record
        // loses only this image and play goes on.
        const std::uint32_t length = m_c.U32();
        if (!m_c.Has(length)) return false;
        const ByteView q(m_c.Here(), length);
        m_c.Skip(length);
        if (length < 68) {
            Lose("one of its QuickTime images is damaged");
            return true;
        }
        double m[6];
        for (int i = 0; i < 6; ++i) {
            // The matrix is nine 16.16 values from offset 2; i from 0 to 5 reads offsets 2, 6, 14,
            // 18, 26 and 30.
            const int at = 2 + 4 * (i < 2 ? i : i < 4 ? i + 1 : i + 2);  // a, b, c, d, tx, ty: skipping u, v
            m[i] = static_cast<std::int32_t>(q.BeU32(at)) / 65536.0;
        }
        // Read as 64-bit so the sums cannot overflow; the image description follows matte and mask
        // from offset 68.
        const std::uint64_t matte = q.BeU32(38), maskSize = q.BeU32(64);
        const std::uint64_t description = 68 + matte + maskSize;
        if (description + 86 > length) {
            Lose("one of its QuickTime images is damaged");
            return true;
        }
        // The description holds its own size at +0, the codec at +4 and the data size at +44, and
        // must be at least 86 bytes long.
        const std::uint32_t descriptionSize = q.BeU32(description);
        char codec[5] = {0, 0, 0, 0, 0};
        std::memcpy(codec, q.data() + description + 4, 4);
        const std::uint64_t dataAt = description + descriptionSize;
        const std::uint32_t dataSize = q.BeU32(description + 44);
        if (descriptionSize < 86 || dataAt >= length) {
            Lose("one of its QuickTime images is damaged");
            return true;
        }
        // The data size is used only when nonzero and inside the record; otherwise the rest of the
        // record is taken.
        const std::size_t size =
            dataSize > 0 && dataSize <= length - dataAt ? dataSize : static_cast<std::size_t>(length - dataAt);
        const std::uint8_t* data = q.data() + dataAt;
        const bool jpeg = std::memcmp(codec, "jpeg", 4) == 0, png = std::memcmp(codec, "png ", 4) == 0;
        if (!jpeg && !png) {
            // Unprintable codec bytes become '?' before going into the log.
            for (char& ch : codec)
                if (ch && (ch < 0x20 || ch > 0x7E)) ch = '?';
            Lose(std::string("it holds a QuickTime image of the kind '") + codec + "'");
            return true;
        }
        int width = 0, height = 0;
        if (!(jpeg ? ReadJpegSize(data, size, width, height) : ReadPngSize(data, size, width, height))) {
            Lose(std::string("one of its QuickTime ") + (jpeg ? "JPEG" : "PNG") + " images is damaged");
            return true;
        }
        if (!base::pictures::PictureSizeAllowed(width, height)) {
            Lose("one of its QuickTime images, of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, is larger than pictures may be");
            return true;
        }
        ++m_outcome.drawn;
        if (!m_cr) return true;
        // The source rectangle at offsets 52 to 58, top, left, bottom, right, in the image's own
        // units.
        const Rect src{double(q.BeI16(52)), double(q.BeI16(54)), double(q.BeI16(56)), double(q.BeI16(58))};
        cairo_save(m_cr);
        // The image is not placed through X and Y, so the origin shift is undone here before its
        // matrix.
        cairo_translate(m_cr, -m_originX, -m_originY);
        // A placement the device cannot undo (flat, or beyond doubles) would end the context's
        // drawing: such an image is not drawn.
        cairo_matrix_t placement, device, undo;
        cairo_matrix_init(&placement, m[0], m[1], m[2], m[3], m[4], m[5]);
        cairo_get_matrix(m_cr, &device);
        cairo_matrix_multiply(&undo, &placement, &device);
        // The combined mapping must be invertible before it is applied to the context.
        if (cairo_matrix_invert(&undo) != CAIRO_STATUS_SUCCESS) {
            cairo_restore(m_cr);
            Lose("one of its QuickTime images is placed nowhere");
            return true;
        }
        cairo_transform(m_cr, &placement);
        if (!src.Empty()) {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, src.left, src.top, src.Width(), src.Height());
            cairo_clip(m_cr);
        }
        // Decoded at the size it is drawn, where the format allows.
        double dw = width, dh = 0, ew = 0, eh = height;
        // The image's width and height vectors in device pixels: an image 800 wide drawn at a
        // quarter measures 200, so the JPEG decodes at a quarter of its size.
        cairo_user_to_device_distance(m_cr, &dw, &dh);
        cairo_user_to_device_distance(m_cr, &ew, &eh);
        const int wantW = static_cast<int>(std::min(1e9, std::ceil(std::hypot(dw, dh))));
        // Capped at 1e9 to keep the conversion to int in range.
        const int wantH = static_cast<int>(std::min(1e9, std::ceil(std::hypot(ew, eh))));
        Pixels px;
        const bool decoded = jpeg ? DecodeJpeg(data, size, px, wantW, wantH) : DecodePng(data, size, px);
        if (decoded && px.width > 0 && px.height > 0) {
            if (SurfacePtr surface = ToneSurface(px, m_tone)) {
                // Scales the decoded pixels back to the image's units: 800 / 200 gives 4.
                cairo_scale(m_cr, double(width) / px.width, double(height) / px.height);
                cairo_set_source_surface(m_cr, surface.get(), 0, 0);
                cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
                cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
                cairo_paint(m_cr);
            }
        } else {
            Lose(std::string("one of its QuickTime ") + (jpeg ? "JPEG" : "PNG") + " images is damaged");
        }
        cairo_restore(m_cr);
        return true;
    }

    // A reference: the bytes must outlive the player, and m_c and pattern pointers point into
    // them.
    const std::vector<std::uint8_t>& m_bytes;
    cairo_t* m_cr;  // null: read only
    ToneMap m_tone;
    CCursor m_c;
    PictOutcome m_outcome;
    // m_v2 is set by Run from FindStart.
    bool m_v2 = true, m_ended = false;
    std::size_t m_start = 0;
    // m_frame is the picture's frame, m_space the coordinates mapped onto the box, and m_last the
    // rectangle "same" forms reuse, empty at first so they draw nothing.
    Rect m_frame, m_space, m_last;
    // The caller's matrix when Run began, which MapSpace starts from.
    cairo_matrix_t m_base{};
    double m_box[2] = {0, 0};
    double m_originX = 0, m_originY = 0;
    // Black foreground and white background until colour opcodes change them.
    std::uint32_t m_fg = 0x000000, m_bk = 0xFFFFFF;
    // Pen and fill patterns default to ink 1, the foreground; the background pattern's ink 0 gives
    // the background colour.
    Pattern m_penPat, m_fillPat, m_bkPat{0, false, 0};
    // A 1 x 1 pen.
    int m_penW = 1, m_penH = 1;
    int m_ovalW = 0, m_ovalH = 0;
    double m_penX = 0, m_penY = 0, m_textX = 0, m_textY = 0;
    int m_textSize = 12, m_textFace = 0;
    std::wstring m_fontFace = L"Geneva";
    std::map<int, std::wstring> m_fontNames;
    // The running pixel total that Bits checks against kMaxPixels.
    std::int64_t m_pixels = 0;
};

}  // namespace

// Only the start and version are checked, no opcodes.
bool IsPict(const std::vector<std::uint8_t>& bytes) {
    std::size_t start = 0;
    bool v2 = false;
    return FindStart(bytes, start, v2);
}

bool PictFrameSize(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
    std::size_t start = 0;
    bool v2 = false;
    if (!FindStart(bytes, start, v2)) return false;
    const ByteView v(bytes);
    // The frame follows the size word: top at +2, left at +4, bottom at +6, right at +8; a frame
    // of 0, 0, 480, 640 gives 640 x 480.
    width = v.BeI16(start + 8) - v.BeI16(start + 4);
    height = v.BeI16(start + 6) - v.BeI16(start + 2);
    return width > 0 && height > 0;
}

PictOutcome CheckPict(const std::vector<std::uint8_t>& bytes) {
    // A null context reads and counts only; the box size is then unused.
    CPictPlayer reader(bytes, nullptr, ToneMap());
    return reader.Run(1, 1);
}

PictOutcome PlayPict(cairo_t* cr, const std::vector<std::uint8_t>& bytes, double w, double h, const ToneMap& tone) {
    // Draws into the caller's context, which Run restores before returning.
    CPictPlayer player(bytes, cr, tone);
    return player.Run(w, h);
}

}  // namespace detail
}  // namespace render
