// The largest picture anything here decodes or makes: the renderer's pictures (those a deck holds
// and those it draws) and the compiler's. One set, so that every picture the renderer draws can
// also go into the movie.
#pragma once

#include <cstdint>

namespace base::pictures {

// Sides and pixel counts beyond these are refused from the header, before any pixel memory is
// taken. Four bytes a pixel make 160 MB at the most.
constexpr std::int64_t kMaxPictureSide = 20000;
constexpr std::int64_t kMaxPicturePixels = 40 * 1000 * 1000;

constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

}  // namespace base::pictures
