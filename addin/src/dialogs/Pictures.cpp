#include "Pictures.h"

#include "addin/language/LanguageManager.h"
#include "base/encodings/TextEncoding.h"
#include "genswf/utils/Utils.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace addin {

namespace {

struct PngReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    PngReader* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The size a PNG file declares, read before anything is decoded.
bool PngSize(const std::vector<std::uint8_t>& bytes, std::uint32_t& width, std::uint32_t& height) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
        return false;
    const auto be32 = [&bytes](std::size_t at) {
        return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
               (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// The pixels of an image surface (ARGB32) as a picture.
std::shared_ptr<ui::CPicture> PictureOf(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    auto picture = std::make_shared<ui::CPicture>();
    picture->width = cairo_image_surface_get_width(surface);
    picture->height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture->pixels.resize(static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height));
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(&picture->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width)],
                    data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                    static_cast<std::size_t>(picture->width) * 4);
    return picture;
}

// A surface over the picture's own pixels, to draw into it.
cairo_surface_t* SurfaceOf(ui::CPicture& picture) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.pixels.data()),
                                               CAIRO_FORMAT_ARGB32, picture.width, picture.height, picture.width * 4);
}

}  // namespace

std::shared_ptr<ui::CPicture> DecodePicture(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!PngSize(bytes, width, height) || width == 0 || height == 0 ||
        width > static_cast<std::uint32_t>(kMaxPictureSide) || height > static_cast<std::uint32_t>(kMaxPictureSide))
        return nullptr;
    PngReader reader{&bytes, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(&ReadPng, &reader);
    std::shared_ptr<ui::CPicture> picture;
    if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS) {
        // Whatever format the file had, views paint ARGB32.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded),
                                                           cairo_image_surface_get_height(decoded));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, decoded, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (cairo_surface_status(argb) == CAIRO_STATUS_SUCCESS) picture = PictureOf(argb);
        cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(decoded);
    return picture;
}

std::shared_ptr<ui::CPicture> LoadBitmapResource(unsigned name) {
    std::vector<std::uint8_t> bytes;
    if (!GetLanguageManager()->LoadResource(RT_BITMAP, name, bytes)) return nullptr;
    return DecodePicture(bytes);
}

CBannerCtrl::CBannerCtrl(int width, int height, const std::shared_ptr<const ui::CPicture>& bitmap) {
    m_picture = std::make_shared<ui::CPicture>();
    m_picture->width = std::min(std::max(width, 0), kMaxPictureSide);
    m_picture->height = std::min(std::max(height, 0), kMaxPictureSide);
    // A new off-screen bitmap starts black, as the platform's compatible bitmaps do.
    m_picture->pixels.assign(static_cast<std::size_t>(m_picture->width) * static_cast<std::size_t>(m_picture->height),
                             0xFF000000u);
    if (!bitmap || m_picture->pixels.empty()) return;
    for (int y = 0; y < std::min(bitmap->height, m_picture->height); ++y)
        std::copy_n(&bitmap->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap->width)],
                    std::min(bitmap->width, m_picture->width),
                    &m_picture->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_picture->width)]);
}

void CBannerCtrl::DrawSlogan(const std::vector<std::wstring>& lines) {
    if (m_picture->pixels.empty() || lines.empty()) return;
    cairo_surface_t* surface = SurfaceOf(*m_picture);
    cairo_t* cr = cairo_create(surface);
    // Bold "Verdana" whose cells are 15 pixels high, grey 0x6E6E6E, on a transparent ground.
    cairo_select_font_face(cr, "Verdana", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    const double cell = extents.ascent + extents.descent;
    if (cell > 0) {
        cairo_set_font_size(cr, 15 * 15 / cell);
        cairo_font_extents(cr, &extents);
    }
    cairo_set_source_rgb(cr, 0x6E / 255.0, 0x6E / 255.0, 0x6E / 255.0);
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const double bottom = 50 - 16.0 * (count - 1 - i);
        cairo_move_to(cr, 10, bottom - extents.descent);
        cairo_show_text(cr, base::encodings::Utf8FromWide(lines[static_cast<std::size_t>(i)]).c_str());
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

}  // namespace addin
