/*
 * Reads a font file within a size bound, opens it with FreeType and builds the body of an SWF
 * DefineFont3 tag for a set of characters. Each wanted character is looked up through the font's
 * Unicode map, or else its symbol map. Its unhinted outline is walked by the Outline callbacks
 * into SWF shape records scaled to the EM square, and its advance and bounds are kept. The tag
 * body is then written: flags, name, an offset table, the shapes, the code table, font metrics,
 * advances and bounds. Characters without an outline glyph are listed as missing. All FreeType
 * library and face creation and release go through one shared library under its lock.
 */
#include "Fonts.h"

#include "Files.h"
#include "SwfWriter.h"

#include "base/units/Units.h"
#include "tarnquill/Curves.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarnquill {
namespace {

// DefineFont3 glyphs live in an EM square of 1024 units at 20 subunits each.
constexpr double kEmSquare = 1024.0 * base::units::kTwipsPerPixel;

// The component's one FreeType library, made by the first font. Fonts are built on several
// threads at once; FreeType lets them share a library when faces are made and released one at a
// time, under the lock.
struct Library {
    // Held while the library is started and while a face is created or released; glyph loading on
    // a face runs outside it.
    std::mutex lock;
    // Started lazily by BuildFont under the lock; it stays null until a start succeeds, so a
    // failed start is tried again by the next font.
    FT_Library handle = nullptr;
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
    static Library& Shared() {
        static Library library;
        return library;
    }
};

// Owns one face and releases it under the shared library's lock, so a face released on one thread
// never races another thread creating a face.
struct Face {
    FT_Face handle = nullptr;
    ~Face() {
        if (!handle) return;
        Library& library = Library::Shared();
        std::lock_guard<std::mutex> hold(library.lock);
        FT_Done_Face(handle);
    }
};

// Clamps before rounding so lround's result always fits 32 bits: 3e9 becomes 1 000 000 000, and
// -2.5 rounds away from zero to -3.
std::int32_t Clamp32(double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -1e9, 1e9))); }

// Rounds first, then clamps: -3.6 gives -4 and then 0; 70000.2 gives 65535.
std::uint16_t ClampU16(double v) { return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L)); }
std::int16_t ClampS16(double v) { return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

// How far a quadratic piece of a cubic outline may stray from it, in EM-square units (20 480 to
// the em): a quarter of a pixel of the 1024-pixel square, far below a pixel at any text size.
constexpr double kCurveTolerance = 5.0;

// Outline decomposition into SWF edges: y flips (SWF grows downwards); cubic curves of CFF
// outlines become as many quadratic pieces as keep them within the tolerance.
struct Outline {
    ShapeBuilder shape{1};
    double scale = 1;
    bool started = false;
    // The current point, kept because a cubic piece starts where the previous edge ended and
    // FreeType passes only the control and end points.
    curves::Point pen;  // in EM-square units, y down
    std::vector<curves::Quadratic> pieces;

    // Scales font units into the EM square and negates y: with units_per_EM 2048, scale is 20480 /
    // 2048 = 10, so (100, 700) becomes (1000, -7000).
    curves::Point At(const FT_Vector* v) const { return curves::Point{v->x * scale, -v->y * scale}; }
    static std::int32_t Round(double v) { return Clamp32(v); }

    // The first move of the glyph goes through MoveTo with its extra arguments, and each later
    // contour through MoveOnly; `started` keeps that order.
    static int MoveTo(const FT_Vector* to, void* user) {
        auto* o = static_cast<Outline*>(user);
        o->pen = o->At(to);
        if (!o->started)
            o->shape.MoveTo(Round(o->pen.x), Round(o->pen.y), 1, 0);
        else
            o->shape.MoveOnly(Round(o->pen.x), Round(o->pen.y));
        o->started = true;
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* o = static_cast<Outline*>(user);
        o->pen = o->At(to);
        o->shape.LineTo(Round(o->pen.x), Round(o->pen.y));
        return 0;
    }
    static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* o = static_cast<Outline*>(user);
        const curves::Point control = o->At(c);
        o->pen = o->At(to);
        o->shape.CurveTo(Round(control.x), Round(control.y), Round(o->pen.x), Round(o->pen.y));
        return 0;
    }
    // `pieces` is reused from curve to curve and cleared first; each piece's points are rounded on
    // their own, and the pen moves to the exact end point only after all of them are written.
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* o = static_cast<Outline*>(user);
        o->pieces.clear();
        curves::CubicToQuadratics(o->pen, o->At(c1), o->At(c2), o->At(to), kCurveTolerance, o->pieces);
        for (const curves::Quadratic& q : o->pieces)
            o->shape.CurveTo(Round(q.control.x), Round(q.control.y), Round(q.to.x), Round(q.to.y));
        o->pen = o->At(to);
        return 0;
    }
};

// One found character: its shape records with the style-bits byte in front, its advance, and its
// bounds in EM-square units with y down.
struct Glyph {
    char32_t code;
    std::vector<std::uint8_t> shape;
    std::int16_t advance;
    Rect bounds;
};

}  // namespace

EmbeddedFont BuildFont(const std::string& path, const std::string& name, const std::u32string& chars) {
    // Declared before `face` so the bytes outlive it: a memory face reads the caller's buffer and
    // does not copy it.
    std::vector<std::uint8_t> data = ReadWholeFile(path, kMaxFontFileBytes, "font file");
    Face face;
    FT_Error error = 0;
    {
        Library& library = Library::Shared();
        std::lock_guard<std::mutex> hold(library.lock);
        if (!library.handle && FT_Init_FreeType(&library.handle) != 0) {
            library.handle = nullptr;
            throw InputError("FreeType cannot start");
        }
        error = FT_New_Memory_Face(library.handle, data.data(), static_cast<FT_Long>(data.size()), 0, &face.handle);
    }
    // Thrown after the lock is released; a face that failed to open leaves the handle null, so
    // Face's destructor does nothing.
    if (error) throw InputError("font file " + path + " is rejected by FreeType (error " + std::to_string(error) + ")");
    if (!FT_IS_SCALABLE(face.handle) || face.handle->units_per_EM == 0)
        throw InputError("font file " + path + " holds no outline font");
    // The name's length is written as a single byte.
    if (name.size() > 255) throw InputError("font name longer than 255 bytes");

    // The first Unicode map and the first MS symbol map are kept; later ones of the same encoding
    // are ignored.
    FT_CharMap unicode = nullptr, symbol = nullptr;
    for (int i = 0; i < face.handle->num_charmaps; ++i) {
        FT_CharMap map = face.handle->charmaps[i];
        if (map->encoding == FT_ENCODING_UNICODE && !unicode) unicode = map;
        if (map->encoding == FT_ENCODING_MS_SYMBOL && !symbol) symbol = map;
    }
    // Selects the map before each lookup, since the symbol fallback may have switched it. A result
    // of 0 means not found. In a symbol font, 0x41 with no direct entry is tried again as 0xF041.
    auto indexOf = [&](char32_t code) -> FT_UInt {
        FT_UInt index = 0;
        if (unicode && FT_Set_Charmap(face.handle, unicode) == 0) index = FT_Get_Char_Index(face.handle, code);
        // Symbol fonts map their characters into the private range F000-F0FF.
        if (!index && symbol && FT_Set_Charmap(face.handle, symbol) == 0) {
            index = FT_Get_Char_Index(face.handle, code);
            if (!index && code < 0x100) index = FT_Get_Char_Index(face.handle, 0xF000 | code);
        }
        return index;
    };

    EmbeddedFont font;
    font.familyName = face.handle->family_name ? face.handle->family_name : "";
    // Font units to EM-square units: 20480 / 1000 = 20.48 for a 1000-unit font.
    const double scale = kEmSquare / face.handle->units_per_EM;
    // The set drops repeated characters and orders them ascending, so the glyphs, and therefore
    // the code table, come out in code order.
    std::set<char32_t> wanted(chars.begin(), chars.end());
    std::vector<Glyph> glyphs;
    for (char32_t code : wanted) {
        FT_UInt index = code <= 0xffff ? indexOf(code) : 0;  // code table entries are 16-bit
        if (!index) {
            font.missing.push_back(code);
            continue;
        }
        // Unscaled, unhinted outlines in font units, which the code then scales itself.
        error = FT_Load_Glyph(face.handle, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
        if (error)
            throw InputError("font file " + path + ": glyph " + std::to_string(index) + " is damaged (FreeType error " +
                             std::to_string(error) + ")");
        FT_GlyphSlot slot = face.handle->glyph;
        // A glyph that loads only as a bitmap has no outline to give, so it counts as missing.
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
            font.missing.push_back(code);
            continue;
        }
        Outline outline;
        outline.scale = scale;
        // The shift and delta of zero pass the points through unchanged.
        static const FT_Outline_Funcs funcs = {
            &Outline::MoveTo, &Outline::LineTo, &Outline::ConicTo, &Outline::CubicTo, 0, 0};
        if (FT_Outline_Decompose(&slot->outline, &funcs, &outline) != 0)
            throw InputError("font file " + path + ": the outline of glyph " + std::to_string(index) + " is damaged");
        outline.shape.End();
        Glyph g;
        g.code = code;
        g.shape.push_back(0x10);  // one fill bit, no line bits
        const auto& records = outline.shape.Writer().Data();
        g.shape.insert(g.shape.end(), records.begin(), records.end());
        // Scaled with the same factor as the outline; the advance is clamped to a signed 16-bit
        // value.
        g.advance = ClampS16(slot->advance.x * scale);
        FT_BBox box{};
        // An empty outline, such as a space, keeps the all-zero box.
        if (slot->outline.n_points > 0) FT_Outline_Get_BBox(&slot->outline, &box);
        // The order is x min, x max, then y; with y flipped, the top is -yMax: yMax 700 at scale
        // 10 gives -7000.
        g.bounds = Rect{Clamp32(box.xMin * scale), Clamp32(box.xMax * scale), Clamp32(-box.yMax * scale),
                        Clamp32(-box.yMin * scale)};
        glyphs.push_back(std::move(g));
        font.glyphs.insert(code);
    }

    BitWriter w;
    std::uint8_t flags = 0x80 | 0x08 | 0x04;  // layout, wide offsets, wide codes
    if (face.handle->style_flags & FT_STYLE_FLAG_ITALIC) flags |= 0x02;
    if (face.handle->style_flags & FT_STYLE_FLAG_BOLD) flags |= 0x01;
    w.U8(flags);
    w.U8(1);  // Latin
    w.U8(static_cast<std::uint8_t>(name.size()));
    w.Bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    w.U16(static_cast<std::uint16_t>(glyphs.size()));
    // One 32-bit offset per glyph plus one for the code table, counted from the start of the
    // table. With shapes of 10, 20 and 30 bytes, the offsets are 16, 26 and 46, and the code table
    // starts at 76.
    std::uint64_t offset = 4 * (glyphs.size() + 1);
    for (const Glyph& g : glyphs) {
        w.U32(static_cast<std::uint32_t>(offset));
        offset += g.shape.size();
    }
    // Checked after the loop; any offsets written truncated before it go with the writer when the
    // function throws.
    if (offset > 0xffffffffu) throw InputError("font file " + path + ": too many outlines for one font");
    w.U32(static_cast<std::uint32_t>(offset));
    for (const Glyph& g : glyphs) w.Bytes(g.shape);
    // Codes fit 16 bits, because codes above 0xFFFF were listed as missing.
    for (const Glyph& g : glyphs) w.U16(static_cast<std::uint16_t>(g.code));
    FT_Face f = face.handle;
    // Ascent and descent are written as positive values. The leading is the line height minus the
    // ascender-to-descender span; it can be negative and is written as the 16-bit pattern of the
    // signed value.
    w.U16(ClampU16(f->ascender * scale));
    w.U16(ClampU16(-f->descender * scale));
    w.U16(static_cast<std::uint16_t>(ClampS16((f->height - (f->ascender - f->descender)) * scale)));
    for (const Glyph& g : glyphs) w.U16(static_cast<std::uint16_t>(g.advance));
    for (const Glyph& g : glyphs) WriteRect(w, g.bounds);
    w.U16(0);  // no kerning pairs
    font.body = std::move(w.Data());
    return font;
}

}  // namespace tarnquill
