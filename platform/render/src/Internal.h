#pragma once
// Shared pieces of the renderer's sources.

#include "render/BcRender.h"
#include "render/BcWmf.h"

#include "base/metafile/Dib.h"
#include "base/pictures/PictureLimits.h"

#include <cairo.h>

#include <array>
#include <atomic>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {
namespace detail {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Pictures larger than this (in pixels) are refused: decoded or rendered.
constexpr std::int64_t kMaxPixels = base::pictures::kMaxPicturePixels;
constexpr int kMaxSide = static_cast<int>(base::pictures::kMaxPictureSide);

// Straight RGBA pixels of a decoded raster picture.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

PictureFormat SniffFormat(const std::vector<std::uint8_t>& bytes);
// The name a format is known by in what the renderer says ("PNG", "PICT", "TIFF", ...).
std::string FormatName(const std::vector<std::uint8_t>& bytes, PictureFormat format);
bool DecodePng(const std::uint8_t* data, std::size_t size, Pixels& out);
bool DecodePng(const std::vector<std::uint8_t>& bytes, Pixels& out);
// A JPEG at the smallest of libjpeg's scales (eighths of its size) that is at least wantW x
// wantH pixels; at its own size when either is 0 or larger.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Pixels& out, int wantW = 0, int wantH = 0);
bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, Pixels& out, int wantW = 0, int wantH = 0);
// The size a picture's header claims; false when the header cannot be read.
bool ReadPngSize(const std::uint8_t* data, std::size_t size, int& width, int& height);
bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height);
// A QuickDraw picture drawn at its frame's size (72 dots an inch), transparent around its shapes.
bool DecodePict(const std::vector<std::uint8_t>& bytes, Pixels& out);
// A device-independent bitmap: header and bits, with or without the 14-byte file header.
bool DecodeDib(const std::uint8_t* data, size_t size, Pixels& out,
               base::metafile::DibAlpha alpha = base::metafile::DibAlpha::FromHeader);
// The mean colour (0x00BBGGRR) of a bitmap: how a pattern brush made of it looks from afar.
bool AverageDibColor(const std::uint8_t* data, size_t size, std::uint32_t& bgr);

// Colour after the picture's colour mode, brightness and contrast (automatic, 0.5 and 0.5 leave
// it alone).
struct ToneMap {
    double brightness = 0.5, contrast = 0.5;
    PictureColor color = PictureColor::Automatic;
    static ToneMap Of(const PictureData& p) {
        if (p.color == PictureColor::Washout) return ToneMap{0.75, 0.15, PictureColor::Automatic};
        return ToneMap{p.brightness, p.contrast, p.color};
    }
    bool Identity() const { return brightness == 0.5 && contrast == 0.5 && color == PictureColor::Automatic; }
    // One channel through brightness and contrast only.
    std::uint8_t Apply(std::uint8_t c) const;
    std::uint32_t ApplyRgb(std::uint32_t bgr) const;  // 0x00BBGGRR
    // Copies the settings onto a picture drawn inside another one (a metafile's bitmap).
    void CopyTo(PictureData& p) const {
        p.brightness = brightness;
        p.contrast = contrast;
        p.color = color;
    }
};

// How a bitmap of a metafile blends with what lies under it: its pixels' own alpha, and one
// opacity over the whole of it.
struct BitmapBlend {
    base::metafile::DibAlpha alpha = base::metafile::DibAlpha::FromHeader;
    double opacity = 1;  // 0..1
};

// Draws the picture into the box (0, 0, w, h) of the current user space, cropped; a picture
// that cannot be drawn is left out and said so in the log. The blend applies to bitmaps.
void DrawPicture(cairo_t* cr, const PictureData& picture, double w, double h, const BitmapBlend& blend = {});

// A cairo surface of the pixels, through the tone map.
SurfacePtr ToneSurface(const Pixels& px, const ToneMap& tone);

// Throws CRenderCancelled once the process is asked to cancel; a relaxed load otherwise.
void ThrowIfCancelled();

// Tells the work observer (SetWorkObserver) of one unit; a relaxed load when there is none.
extern std::atomic<void (*)(WorkUnit)> g_workObserver;
inline void NoteWork(WorkUnit unit) {
    if (const auto observer = g_workObserver.load(std::memory_order_relaxed)) observer(unit);
}

// Says what the renderer could not draw, in the log (SetRenderLog).
void Report(const std::string& text);

// Plays a metafile into the box (0, 0, w, h) of the current user space.
void PlayWmf(cairo_t* cr, const WmfFile& wmf, double w, double h, const ToneMap& tone);

// An elliptical arc of a box between the rays from its centre through a start and an end point,
// as the metafile records give it (logical coordinates).
struct GdiArc {
    enum Kind { Arc, ArcTo, Chord, Pie } kind = Arc;  // ArcTo: a line from the pen to its start
    double left = 0, top = 0, right = 0, bottom = 0;
    double xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
    bool clockwise = false;  // as shown; counter-clockwise unless the metafile said otherwise
};
// Adds the arc to the path (a chord and a pie closed), in the current user space.
void AddGdiArc(cairo_t* cr, const GdiArc& arc);
// Adds the ellipse inscribed in the box, closed.
void AddEllipse(cairo_t* cr, double left, double top, double right, double bottom);
// Adds a rectangle whose corners are quarter ellipses of the corner size (width, height).
void AddRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double cornerW, double cornerH);
// Narrows the clip to what lies outside the rectangle; the path is cleared.
void ExcludeClipRectangle(cairo_t* cr, double left, double top, double right, double bottom);

// Whether the bytes open with an enhanced metafile header that PlayEmf takes.
bool EmfHeaderReadable(const std::vector<std::uint8_t>& bytes);
// Plays an enhanced metafile into the box (0, 0, w, h); false when the bytes are not one.
bool PlayEmf(cairo_t* cr, const std::vector<std::uint8_t>& bytes, double w, double h, const ToneMap& tone);

// Text of a metafile picture: the font as the metafile gives it (logical units), its
// alignment flags, colour, and the reference point (x, y); advances from `dx` where given.
struct MetafileFont {
    double height = -12;  // negative: the em; positive: the cell
    int weight = 400;
    bool italic = false, underline = false;
    double escapement = 0;  // tenths of a degree, counter-clockwise
    int charset = 0;        // of its 8-bit text (base::encodings::WideFromCharsetBytes)
    std::wstring face;
};
struct MetafileTextStyle {
    MetafileFont font;
    std::uint32_t align = 0;  // TA_* flags
    std::uint32_t color = 0;  // 0x00BBGGRR
};
// Returns the pen's advance along x in logical units.
double DrawMetafileText(cairo_t* cr, const MetafileTextStyle& style, const std::wstring& text,
                        const std::vector<double>& dx, double x, double y, const ToneMap& tone);

// PNG encoding of a cairo image surface (ARGB32 or RGB24).
std::vector<std::uint8_t> EncodeSurfacePng(cairo_surface_t* surface, bool withAlpha);
// The same bytes, taken from the pictures encoded last when one of them has these pixels.
std::vector<std::uint8_t> EncodeSurfacePngOnce(cairo_surface_t* surface, bool withAlpha);

// Writes a picture's file; a failure leaves no partial file and an earlier file is only ever
// replaced whole (nothing is flushed to disk: a picture is scratch for whoever asked for it).
void WritePictureFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Appends the bytes that tell a shape drawing apart from every drawing with other pixels; false
// (the key left partly written) when its text painter gives no key. placed: drawn on a slide,
// where the frame's place shows; else as the shape's own picture, where only its size does.
bool AppendDrawingKey(const ShapeDrawing& shape, std::string& key, bool placed = true);
void AppendFillKey(const FillData& fill, std::string& key);

// The SHA-1 of some bytes: what tells stored pictures apart wherever they are remembered.
std::array<std::uint8_t, 20> DigestOf(const std::vector<std::uint8_t>& bytes);

// Sets the dashes of a metafile pen style (none for a solid pen) for a line `lineWidth` device
// pixels wide; both metafile players draw a pen's dashes so.
void SetPenDashes(cairo_t* cr, int penStyle, double lineWidth);

// Whether the metafile players may draw through a mapping of logical units onto device pixels: a
// unit's area between `finest` squared and a million pixels squared. The drawing library takes a
// unit of no area, or one past the numbers, as an error that stops every later drawing on the
// page; these bounds stay well inside, and a player keeps its last mapping instead.
bool UsableMapping(const cairo_matrix_t& m, double finest);

}  // namespace detail

// The renderer's way into a CPictureMemory.
struct PictureMemoryAccess {
    static bool FindPng(CPictureMemory& memory, const std::string& key, std::vector<std::uint8_t>& png);
    static void KeepPng(CPictureMemory& memory, std::string key, const std::vector<std::uint8_t>& png);
    // A copy of the kept layer, to draw on; null when there is none.
    static detail::SurfacePtr FindLayer(CPictureMemory& memory, const std::string& key);
    static void KeepLayer(CPictureMemory& memory, std::string key, cairo_surface_t* surface);
};

}  // namespace render
