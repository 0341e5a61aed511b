// Pictures of noise, which compress as badly as pictures get: an RGB PNG stored without
// compression (quick to make and to read), and the colour of each of its pixels. Users link zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace noise {

// The colour (0xRRGGBB) of pixel x, y of the noise picture `seed` chooses.
inline std::uint32_t Colour(std::uint32_t x, std::uint32_t y, std::uint32_t seed = 0) {
    std::uint32_t v = x * 0x9E3779B1u + y * 0x85EBCA77u + seed * 0xC2B2AE3Du + 0x27D4EB2Fu;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    return v & 0xFFFFFF;
}

namespace detail {

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace detail

// The PNG of width x height pixels of Colour.
inline std::vector<std::uint8_t> Png(std::uint32_t width, std::uint32_t height, std::uint32_t seed = 0) {
    std::vector<std::uint8_t> raw;
    raw.reserve((static_cast<std::size_t>(width) * 3 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t c = Colour(x, y, seed);
            raw.insert(raw.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c)});
        }
    }
    std::vector<std::uint8_t> data(compressBound(static_cast<uLong>(raw.size())));
    uLongf size = static_cast<uLongf>(data.size());
    compress2(data.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_NO_COMPRESSION);
    data.resize(size);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    detail::PutU32(header, width);
    detail::PutU32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
    detail::PutChunk(png, "IHDR", header);
    detail::PutChunk(png, "IDAT", data);
    detail::PutChunk(png, "IEND", {});
    return png;
}

}  // namespace noise
