// Picture decoding (PNG, JPEG, DIB), brightness and contrast, and drawing pictures into a box.

#include "Internal.h"
#include "Pict.h"

#include "base/bytes/ByteView.h"
#include "base/metafile/Dib.h"
#include "base/metafile/WmfRecords.h"
#include "base/system/Cancel.h"

#include <png.h>

#include <jpeglib.h>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

namespace render {
namespace detail {

namespace {

bool SizeAcceptable(std::int64_t w, std::int64_t h) { return base::pictures::PictureSizeAllowed(w, h); }

using base::bytes::ByteView;

}  // namespace

PictureFormat SniffFormat(const std::vector<std::uint8_t>& b) {
    const ByteView v(b);
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return PictureFormat::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFormat::Jpeg;
    if (b.size() >= 4 && v.U32(0) == base::metafile::kPlaceableKey) return PictureFormat::Wmf;
    if (b.size() >= 44 && v.U32(0) == 1 && std::memcmp(b.data() + 40, " EMF", 4) == 0) return PictureFormat::Emf;
    if (IsPict(b)) return PictureFormat::Pict;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return PictureFormat::Dib;
    if (b.size() >= 4 && (v.U32(0) == 40 || v.U32(0) == 12 || v.U32(0) == 108 || v.U32(0) == 124))
        return PictureFormat::Dib;
    if (b.size() >= 18 && (v.U16(0) == 1 || v.U16(0) == 2) && v.U16(2) == 9) return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

std::string FormatName(const std::vector<std::uint8_t>& b, PictureFormat format) {
    switch (format) {
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Dib:
        return "bitmap (DIB)";
    case PictureFormat::Wmf:
        return "WMF";
    case PictureFormat::Emf:
        return "EMF";
    case PictureFormat::Pict:
        return "PICT";
    default:
        break;
    }
    if (b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                          (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
        return "TIFF";
    if (b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
        return "GIF";
    return "unknown";
}

// Whether no chunk up to the end chunk claims more than the bytes hold. libpng takes memory for the
// length a chunk claims before reading it, so a damaged length is refused here first. Image data
// is read piece by piece: a file cut inside it is taken, and its rows drawn as far as they go.
bool PngChunksFit(const std::uint8_t* data, std::size_t size) {
    size_t at = 8;
    const ByteView bytes(data, size);
    while (size - at >= 12) {
        const std::uint32_t length = bytes.BeU32(at);
        if (length > size - at - 12) return std::memcmp(data + at + 4, "IDAT", 4) == 0;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return true;  // cut short after a whole chunk: libpng says whether that is enough
}

bool ReadPngSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    // The header chunk comes first and says it all.
    if (size < 24 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const ByteView header(data, size);
    const std::uint32_t w = header.BeU32(16), h = header.BeU32(20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool DecodePng(const std::vector<std::uint8_t>& bytes, Pixels& out) {
    return DecodePng(bytes.data(), bytes.size(), out);
}

namespace {

struct PngSource {
    const std::uint8_t* data;
    std::size_t size, at;
};

void PngRead(png_structp png, png_bytep to, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the data ends early");
    std::memcpy(to, source->data + source->at, count);
    source->at += count;
}

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}

// The rows of a picture whose image data is damaged part-way, from the top down to the damage,
// as 8-bit RGBA; the rest stays transparent. 0 when not even the first row decodes (and for
// interlaced pictures, whose passes spread every row over the whole data).
int DecodePngRows(const std::uint8_t* data, std::size_t size, Pixels& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    PngSource source{data, size, 0};
    // Volatile: kept across the jump back from libpng's error.
    volatile int rows = 0;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, PngRead);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && SizeAcceptable(width, height) &&
            static_cast<int>(width) == out.width && static_cast<int>(height) == out.height) {
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_read_update_info(png, info);
            if (png_get_rowbytes(png, info) == std::size_t(width) * 4) {
                std::fill(out.rgba.begin(), out.rgba.end(), 0);
                for (png_uint_32 y = 0; y < height; ++y) {
                    png_read_row(png, out.rgba.data() + std::size_t(y) * width * 4, nullptr);
                    rows = rows + 1;
                }
            }
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return rows;
}

}  // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, Pixels& out) {
    if (size < 8 || !PngChunksFit(data, size)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (!SizeAcceptable(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        // Damaged part-way: the rows above the damage are still worth drawing.
        const int rows = DecodePngRows(data, size, out);
        if (rows == 0) return false;
        Report("a PNG picture of " + std::to_string(out.width) + " x " + std::to_string(out.height) +
               " pixels is damaged part-way; its first " + std::to_string(rows) + " of " + std::to_string(out.height) +
               " rows are drawn");
        return true;
    }
    return true;
}

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void JpegQuiet(j_common_ptr, int) {}

// Errors end the decoding by a jump to the caller's setjmp (taken in the caller's own frame);
// warnings are not printed.
void ReportErrorsTo(jpeg_decompress_struct& info, JpegError& err) {
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
}

}  // namespace

bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    if (size < 4) return false;
    jpeg_decompress_struct info;
    JpegError err;
    ReportErrorsTo(info, err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return width > 0 && height > 0;
}

bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, Pixels& out, int wantW, int wantH) {
    return DecodeJpeg(bytes.data(), bytes.size(), out, wantW, wantH);
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Pixels& out, int wantW, int wantH) {
    if (size == 0) return false;
    jpeg_decompress_struct info;
    JpegError err;
    ReportErrorsTo(info, err);
    std::vector<std::uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (!SizeAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Drawn smaller than half its size, a picture is decoded at the smallest of the scales libjpeg
    // has (in eighths) that still gives the pixels it is drawn with.
    info.scale_num = 8;
    info.scale_denom = 8;
    if (wantW > 0 && wantH > 0)
        for (unsigned eighths = 1; eighths < 8; ++eighths) {
            const std::uint64_t w = (std::uint64_t(info.image_width) * eighths + 7) / 8;
            const std::uint64_t h = (std::uint64_t(info.image_height) * eighths + 7) / 8;
            if (w >= std::uint64_t(wantW) && h >= std::uint64_t(wantH)) {
                info.scale_num = eighths;
                break;
            }
        }
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    const int comps = info.output_components;
    if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    row.resize(static_cast<size_t>(w) * comps);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rowPtr = row.data();
        const int y = static_cast<int>(info.output_scanline);
        if (y % 64 == 0 && base::system::CancelRequested()) {
            jpeg_destroy_decompress(&info);
            throw CRenderCancelled();
        }
        if (jpeg_read_scanlines(&info, &rowPtr, 1) != 1) break;
        NoteWork(WorkUnit::JpegScanline);
        std::uint8_t* dst = &out.rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = &row[static_cast<size_t>(x) * comps];
            if (cmyk) {
                // CMYK JPEGs as image editors write them (with the APP14 marker) store the channels inverted.
                dst[4 * x] = static_cast<std::uint8_t>(s[0] * s[3] / 255);
                dst[4 * x + 1] = static_cast<std::uint8_t>(s[1] * s[3] / 255);
                dst[4 * x + 2] = static_cast<std::uint8_t>(s[2] * s[3] / 255);
            } else {
                dst[4 * x] = s[0];
                dst[4 * x + 1] = s[1];
                dst[4 * x + 2] = s[2];
            }
            dst[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodePict(const std::vector<std::uint8_t>& bytes, Pixels& out) {
    int w = 0, h = 0;
    if (!PictFrameSize(bytes, w, h) || !SizeAcceptable(w, h)) return false;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    ContextPtr cr(cairo_create(surface.get()));
    if (PlayPict(cr.get(), bytes, w, h, ToneMap()).drawn == 0) return false;
    cr.reset();
    cairo_surface_flush(surface.get());
    const unsigned char* base = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(base + static_cast<size_t>(y) * stride);
        std::uint8_t* dst = &out.rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x, dst += 4) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 0) continue;
            dst[0] = static_cast<std::uint8_t>(((p >> 16) & 0xFF) * 255 / a);
            dst[1] = static_cast<std::uint8_t>(((p >> 8) & 0xFF) * 255 / a);
            dst[2] = static_cast<std::uint8_t>((p & 0xFF) * 255 / a);
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }
    return true;
}

bool DecodeDib(const std::uint8_t* data, size_t size, Pixels& out, base::metafile::DibAlpha alpha) {
    base::metafile::DibPixels px;
    if (!base::metafile::DecodeDib(data, size, px, kMaxSide, kMaxPixels, alpha)) return false;
    out.width = px.width;
    out.height = px.height;
    out.rgba = std::move(px.rgba);
    return true;
}

bool AverageDibColor(const std::uint8_t* data, size_t size, std::uint32_t& bgr) {
    Pixels px;
    if (!DecodeDib(data, size, px) || px.rgba.empty()) return false;
    std::uint64_t sum[3] = {0, 0, 0};
    const size_t n = px.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += px.rgba[i * 4 + c];
    bgr = std::uint32_t(sum[0] / n) | (std::uint32_t(sum[1] / n) << 8) | (std::uint32_t(sum[2] / n) << 16);
    return true;
}

std::uint8_t ToneMap::Apply(std::uint8_t c) const {
    // Contrast scales the distance from middle grey (0.5 keeps it, 0 flattens everything to grey,
    // towards 1 it thresholds); brightness then shifts every channel, 0 and 1 reaching black and
    // white whatever the colour.
    const double k = std::isfinite(contrast) ? std::clamp(contrast, 0.0, 1.0) : 0.5;
    const double factor = k <= 0.5 ? 2 * k : 0.5 / std::max(1e-6, 1 - k);
    const double b = std::isfinite(brightness) ? std::clamp(brightness, 0.0, 1.0) : 0.5;
    double v = (c / 255.0 - 0.5) * factor + 0.5;
    v += (b - 0.5) * 2;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

namespace {

// Grey of the same lightness: the weights of the eye's response to each primary.
std::uint8_t Luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

}  // namespace

std::uint32_t ToneMap::ApplyRgb(std::uint32_t bgr) const {
    if (Identity()) return bgr;
    std::uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    if (color != PictureColor::Automatic) r = g = b = Luma(r, g, b);
    r = Apply(static_cast<std::uint8_t>(r));
    g = Apply(static_cast<std::uint8_t>(g));
    b = Apply(static_cast<std::uint8_t>(b));
    if (color == PictureColor::BlackAndWhite) r = g = b = r >= 128 ? 255 : 0;
    return r | (g << 8) | (b << 16);
}

namespace {

// How a bitmap is shown: its colour mode, brightness and contrast, a colour made transparent,
// and where its pixels' alpha comes from.
struct Recolor {
    ToneMap tone;
    bool hasTransparent = false;
    std::uint32_t transparent = 0;  // 0x00BBGGRR
    base::metafile::DibAlpha alpha = base::metafile::DibAlpha::FromHeader;
    static Recolor Of(const PictureData& p, base::metafile::DibAlpha alpha) {
        return Recolor{ToneMap::Of(p), p.hasTransparentColor, p.transparentColor & 0xFFFFFF, alpha};
    }
    bool operator==(const Recolor& o) const {
        return tone.brightness == o.tone.brightness && tone.contrast == o.tone.contrast && tone.color == o.tone.color &&
               hasTransparent == o.hasTransparent && (!hasTransparent || transparent == o.transparent) &&
               alpha == o.alpha;
    }
};

SurfacePtr ToSurface(const Pixels& px, const Recolor& recolor) {
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    const ToneMap& tone = recolor.tone;
    const bool perChannel = tone.color == PictureColor::Automatic;
    std::uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = tone.Identity() ? static_cast<std::uint8_t>(i) : tone.Apply(static_cast<std::uint8_t>(i));
    cairo_surface_flush(surface.get());
    unsigned char* base = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < px.height; ++y) {
        if (y % 64 == 0) ThrowIfCancelled();
        NoteWork(WorkUnit::PictureRow);
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<size_t>(y) * stride);
        const std::uint8_t* s = &px.rgba[static_cast<size_t>(y) * px.width * 4];
        for (int x = 0; x < px.width; ++x, s += 4) {
            const std::uint32_t bgr = s[0] | (s[1] << 8) | (s[2] << 16);
            // The transparent colour is matched on the stored pixels, before any recolouring.
            std::uint32_t a = recolor.hasTransparent && bgr == recolor.transparent ? 0 : s[3];
            std::uint32_t r, g, b;
            if (perChannel) {
                r = lut[s[0]];
                g = lut[s[1]];
                b = lut[s[2]];
            } else {
                const std::uint32_t c = tone.ApplyRgb(bgr);
                r = c & 0xFF;
                g = (c >> 8) & 0xFF;
                b = (c >> 16) & 0xFF;
            }
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The same picture is often drawn again and again (a background on every slide, a logo on
// every slide): the last few decoded pictures are kept, per thread, by content, tone and the
// scale they were decoded at (so that the pixels never depend on what was drawn before).
struct CacheEntry {
    std::array<std::uint8_t, 20> digest;
    size_t size;
    Recolor recolor;
    int eighths;
    SurfacePtr surface;  // null: the bytes could not be decoded
};

// The scale, in eighths, a JPEG of this size is decoded at to be drawn at want pixels.
int JpegEighths(const std::vector<std::uint8_t>& bytes, int wantW, int wantH) {
    int width = 0, height = 0;
    if (wantW <= 0 || wantH <= 0 || !ReadJpegSize(bytes.data(), bytes.size(), width, height)) return 8;
    for (int eighths = 1; eighths < 8; ++eighths)
        if ((std::int64_t(width) * eighths + 7) / 8 >= wantW && (std::int64_t(height) * eighths + 7) / 8 >= wantH)
            return eighths;
    return 8;
}

cairo_surface_t* CachedSurface(const std::vector<std::uint8_t>& bytes, PictureFormat format, const Recolor& recolor,
                               int wantW, int wantH) {
    thread_local std::vector<CacheEntry> cache;
    constexpr size_t kEntries = 8;
    const int eighths = format == PictureFormat::Jpeg ? JpegEighths(bytes, wantW, wantH) : 8;
    const std::array<std::uint8_t, 20> digest = DigestOf(bytes);
    for (size_t i = 0; i < cache.size(); ++i) {
        CacheEntry& e = cache[i];
        if (e.digest == digest && e.size == bytes.size() && e.recolor == recolor && e.eighths == eighths) {
            std::rotate(cache.begin(), cache.begin() + static_cast<long>(i), cache.begin() + static_cast<long>(i) + 1);
            return cache.front().surface.get();
        }
    }
    Pixels px;
    bool ok = false;
    ThrowIfCancelled();
    switch (format) {
    case PictureFormat::Png:
        ok = DecodePng(bytes, px);
        break;
    case PictureFormat::Jpeg: {
        // The eighths chosen above, asked again of the decoder.
        const int width = eighths == 8 ? 0 : wantW, height = eighths == 8 ? 0 : wantH;
        ok = DecodeJpeg(bytes, px, width, height);
        break;
    }
    case PictureFormat::Dib:
        ok = DecodeDib(bytes.data(), bytes.size(), px, recolor.alpha);
        break;
    default:
        ok = false;
        break;  // metafiles are played, not decoded
    }
    ThrowIfCancelled();  // a failed decode may be the cancel's doing
    SurfacePtr surface = ok ? ToSurface(px, recolor) : nullptr;
    // Big pictures are not kept, so the cache stays small.
    if (surface && static_cast<std::int64_t>(px.width) * px.height > 8 * 1000 * 1000) {
        thread_local SurfacePtr last;
        last = std::move(surface);
        return last.get();
    }
    if (cache.size() == kEntries) cache.pop_back();
    cache.insert(cache.begin(), CacheEntry{digest, bytes.size(), recolor, eighths, std::move(surface)});
    return cache.front().surface.get();
}

// A crop fraction; a negative one pads the picture with empty room on that side.
double Frac(double v) { return std::isfinite(v) ? std::clamp(v, -100.0, 1.0) : 0.0; }

void ReportLeftOut(const PictureData& picture, PictureFormat format, const std::string& why) {
    const std::string name = FormatName(picture.bytes, format);
    Report((name == "unknown" ? std::string("a picture of a format not known") : "a " + name + " picture") +
           " cannot be drawn (" + why + "); it is left out");
}

}  // namespace

SurfacePtr ToneSurface(const Pixels& px, const ToneMap& tone) { return ToSurface(px, Recolor{tone, false, 0, {}}); }

void DrawPicture(cairo_t* cr, const PictureData& picture, double w, double h, const BitmapBlend& blend) {
    if (!(w > 0) || !(h > 0) || picture.bytes.empty()) return;
    PictureFormat format = picture.format == PictureFormat::Unknown ? SniffFormat(picture.bytes) : picture.format;
    const ToneMap tone = ToneMap::Of(picture);
    const double cl = Frac(picture.cropLeft), cr_ = Frac(picture.cropRight);
    const double ct = Frac(picture.cropTop), cb = Frac(picture.cropBottom);
    const double visW = 1 - cl - cr_, visH = 1 - ct - cb;
    if (visW <= 1e-6 || visH <= 1e-6) return;  // cropped away entirely

    if (format == PictureFormat::Wmf || format == PictureFormat::Emf || format == PictureFormat::Pict) {
        WmfFile wmf;
        std::string why;
        const bool readable = format != PictureFormat::Wmf || ReadWmf(picture.bytes, wmf, &why);
        if (readable) {
            cairo_save(cr);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_clip(cr);
            // The whole picture spans w / visW; shift so the visible part fills the box.
            const double fullW = w / visW, fullH = h / visH;
            cairo_translate(cr, -cl * fullW, -ct * fullH);
            bool played = true;
            if (format == PictureFormat::Wmf) {
                PlayWmf(cr, wmf, fullW, fullH, tone);
            } else if (format == PictureFormat::Emf) {
                played = PlayEmf(cr, picture.bytes, fullW, fullH, tone);
                if (!played) why = "its header is damaged";
            } else {
                const PictOutcome outcome = PlayPict(cr, picture.bytes, fullW, fullH, tone);
                played = outcome.drawn > 0;
                why = outcome.lost;
            }
            cairo_restore(cr);
            if (played) return;
        }
        ReportLeftOut(picture, format, why);
        return;
    }
    // The pixels the whole picture covers on the device: a JPEG need not be decoded larger.
    double dx = w / visW, dy = 0, ex = 0, ey = h / visH;
    cairo_user_to_device_distance(cr, &dx, &dy);
    cairo_user_to_device_distance(cr, &ex, &ey);
    const int wantW = static_cast<int>(std::min(1e9, std::ceil(std::hypot(dx, dy))));
    const int wantH = static_cast<int>(std::min(1e9, std::ceil(std::hypot(ex, ey))));
    cairo_surface_t* decoded = CachedSurface(picture.bytes, format, Recolor::Of(picture, blend.alpha), wantW, wantH);
    if (!decoded) {
        ReportLeftOut(picture, format,
                      format == PictureFormat::Unknown ? "its format is not one the renderer reads" : "it is damaged");
        return;
    }
    SurfacePtr surface(cairo_surface_reference(decoded));
    Pixels px;
    px.width = cairo_image_surface_get_width(decoded);
    px.height = cairo_image_surface_get_height(decoded);
    // The crop becomes a sub-picture, so smoothing never pulls in pixels that were cut away.
    const double x0 = std::floor(std::max(0.0, cl) * px.width + 1e-6);
    const double y0 = std::floor(std::max(0.0, ct) * px.height + 1e-6);
    const double x1 = std::max(x0 + 1, std::ceil((1 - std::max(0.0, cr_)) * px.width - 1e-6));
    const double y1 = std::max(y0 + 1, std::ceil((1 - std::max(0.0, cb)) * px.height - 1e-6));
    SurfacePtr part(cairo_surface_create_for_rectangle(surface.get(), x0, y0, x1 - x0, y1 - y0));
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    const double srcW = px.width * visW, srcH = px.height * visH;
    cairo_scale(cr, w / srcW, h / srcH);
    cairo_translate(cr, -(cl * px.width - x0), -(ct * px.height - y0));
    if (cl < 0 || cr_ < 0 || ct < 0 || cb < 0) {
        // Padded: the room around the picture stays empty rather than repeating its edges.
        cairo_rectangle(cr, 0, 0, x1 - x0, y1 - y0);
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, part.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (blend.opacity < 1)
        cairo_paint_with_alpha(cr, std::max(0.0, blend.opacity));
    else
        cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace detail

PictureCheck CheckPicture(const PictureData& picture) {
    using namespace detail;
    PictureCheck check;
    if (picture.bytes.empty()) return check;
    const PictureFormat format = picture.format == PictureFormat::Unknown ? SniffFormat(picture.bytes) : picture.format;
    check.format = FormatName(picture.bytes, format);
    auto refuse = [&](const std::string& why) {
        check.drawable = false;
        check.problem = why;
        return check;
    };
    auto sized = [&](bool read, std::int64_t width, std::int64_t height) {
        if (!read) return refuse("its header is damaged");
        if (!base::pictures::PictureSizeAllowed(width, height))
            return refuse("its " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels are more than pictures may have (" +
                          std::to_string(base::pictures::kMaxPictureSide) + " a side, " +
                          std::to_string(base::pictures::kMaxPicturePixels / 1000000) + " million in all)");
        return check;
    };
    const std::vector<std::uint8_t>& b = picture.bytes;
    int width = 0, height = 0;
    switch (format) {
    case PictureFormat::Png: {
        const bool read = ReadPngSize(b.data(), b.size(), width, height);
        return sized(read, width, height);
    }
    case PictureFormat::Jpeg: {
        const bool read = ReadJpegSize(b.data(), b.size(), width, height);
        return sized(read, width, height);
    }
    case PictureFormat::Dib: {
        // A header of 12 bytes (core) or of 40 and more, with or without the file header.
        const ByteView v(b);
        const std::size_t at = b.size() >= 2 && b[0] == 'B' && b[1] == 'M' ? 14 : 0;
        const bool core = v.U32(at) == 12;
        const std::int64_t w = core ? v.U16(at + 4) : v.I32(at + 4);
        const std::int64_t h = core ? v.U16(at + 6) : std::llabs(static_cast<long long>(v.I32(at + 8)));
        return sized(v.Has(at, 16) && w > 0 && h > 0, w, h);
    }
    case PictureFormat::Wmf: {
        WmfFile wmf;
        std::string why;
        return ReadWmf(b, wmf, &why) ? check : refuse(why);
    }
    case PictureFormat::Emf:
        return EmfHeaderReadable(b) ? check : refuse("its header is damaged");
    case PictureFormat::Pict: {
        const PictOutcome outcome = CheckPict(b);
        check.drawable = outcome.drawn > 0;
        check.problem = outcome.lost;
        return check;
    }
    default:
        return refuse("its format is not one the renderer reads");
    }
}

}  // namespace render
