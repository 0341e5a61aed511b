// Small QuickDraw pictures (PICT) written opcode by opcode, and the in-memory JPEGs their
// QuickTime images and the picture tests use. Users link libjpeg (the renderer brings it).
#pragma once

// jpeglib.h takes size_t and FILE from these.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace pict {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of width x height pixels, each the colour the function gives (0xRRGGBB) at x, y. Rows are
// made one at a time, so a large picture costs only its compressed bytes.
template <class Color>
Bytes Jpeg(int width, int height, Color color, int quality = 90) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = color(x, static_cast<int>(info.next_scanline));
            row[x * 3] = static_cast<unsigned char>(c >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(c >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A PNG cut after its header chunk, whose header is made to claim width x height pixels.
inline Bytes PngClaiming(Bytes png, std::uint32_t width, std::uint32_t height) {
    png.resize(33);
    for (const auto& [at, value] : {std::pair<int, std::uint32_t>{16, width}, {20, height}})
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return png;
}

inline Bytes SolidJpeg(int width, int height, std::uint32_t rgb) {
    return Jpeg(width, height, [rgb](int, int) { return rgb; });
}

// A version 2 picture with the extended header: its frame is width x height at 72 dots an inch,
// its opcodes are given at `scale` times that (144 dots an inch for 2). The 512-byte header of a
// picture file comes first, as pictures are stored in files and presentations hand them on.
class Writer {
public:
    Writer(int width, int height, int scale = 1) : m_scale(scale) {
        m_b.assign(512, 0);
        U16(0);  // the size's low 16 bits, filled in at the end
        Rect(0, 0, height, width);
        U16(0x0011);
        U16(0x02FF);
        U16(0x0C00);
        I16(-2);
        U16(0);
        U32(static_cast<std::uint32_t>(72 * scale) << 16);
        U32(static_cast<std::uint32_t>(72 * scale) << 16);
        Rect(0, 0, height * scale, width * scale);
        U32(0);
    }

    void U8(unsigned v) { m_b.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v >> 8);
        U8(v);
    }
    void I16(int v) { U16(static_cast<unsigned>(v) & 0xFFFF); }
    void U32(std::uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void Append(const Bytes& bytes) { m_b.insert(m_b.end(), bytes.begin(), bytes.end()); }
    // top, left, bottom, right, as QuickDraw keeps rectangles.
    void Rect(int top, int left, int bottom, int right) {
        I16(top);
        I16(left);
        I16(bottom);
        I16(right);
    }
    // Opcodes start on even bytes.
    void Op(unsigned op) {
        if ((m_b.size() - 512) & 1) U8(0);
        U16(op);
    }
    void Color(unsigned opcode, std::uint32_t rgb) {
        Op(opcode);
        for (int shift : {16, 8, 0}) U16(((rgb >> shift) & 0xFF) * 0x101);
    }
    // A region of rectangles given by its inversion points: each row lists y, then the x where
    // inside and outside swap from that row down, each list closed by 0x7FFF.
    void Region(int top, int left, int bottom, int right, const std::vector<std::vector<int>>& rows = {}) {
        std::size_t words = 0;
        for (const auto& r : rows) words += r.size() + 1;
        U16(static_cast<unsigned>(10 + (rows.empty() ? 0 : 2 * (words + 1))));
        Rect(top, left, bottom, right);
        for (const auto& r : rows) {
            for (int v : r) I16(v);
            U16(0x7FFF);
        }
        if (!rows.empty()) U16(0x7FFF);
    }

    Bytes Finish() {
        Op(0x00FF);
        const std::size_t size = m_b.size() - 512;
        m_b[512] = static_cast<std::uint8_t>(size >> 8);
        m_b[513] = static_cast<std::uint8_t>(size);
        return m_b;
    }
    int Scale() const { return m_scale; }

private:
    Bytes m_b;
    int m_scale;
};

// PackBits of one row: literal runs of up to 128 bytes, repeats of 3 to 128 as runs.
inline Bytes PackBits(const Bytes& row) {
    Bytes out;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t literal = 0;
        while (i + literal < row.size() && literal < 128 &&
               !(i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
                 row[i + literal] == row[i + literal + 2]))
            ++literal;
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        out.insert(out.end(), row.begin() + static_cast<long>(i), row.begin() + static_cast<long>(i + literal));
        i += literal;
    }
    return out;
}

// The pixel map fields after rowBytes and bounds: version, packing, resolution, pixel layout.
inline void PixMapFields(Writer& w, int packType, int pixelSize, int components, int componentSize) {
    w.U16(0);
    w.I16(packType);
    w.U32(0);
    w.U32(72u << 16);
    w.U32(72u << 16);
    w.U16(pixelSize > 8 ? 16 : 0);
    w.U16(static_cast<unsigned>(pixelSize));
    w.U16(static_cast<unsigned>(components));
    w.U16(static_cast<unsigned>(componentSize));
    w.U32(0);
    w.U32(0);
    w.U32(0);
}

// PackBitsRect: an 8-bit indexed bitmap of one colour (0xRRGGBB) copied into the rectangle.
inline void IndexedBitmap(Writer& w, int width, int height, std::uint32_t rgb, int top, int left, int bottom,
                          int right) {
    const int rowBytes = std::max(8, (width + 1) & ~1);
    w.Op(0x0098);
    w.U16(0x8000 | static_cast<unsigned>(rowBytes));
    w.Rect(0, 0, height, width);
    PixMapFields(w, 0, 8, 1, 8);
    w.U32(0);  // colour table: seed, flags, two entries
    w.U16(0);
    w.U16(1);
    w.U16(0);
    for (int i = 0; i < 3; ++i) w.U16(0);
    w.U16(1);
    for (int shift : {16, 8, 0}) w.U16(((rgb >> shift) & 0xFF) * 0x101);
    w.Rect(0, 0, height, width);
    w.Rect(top, left, bottom, right);
    w.U16(0);
    for (int y = 0; y < height; ++y) {
        Bytes row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = 1;
        const Bytes packed = PackBits(row);
        if (rowBytes > 250)
            w.U16(static_cast<unsigned>(packed.size()));
        else
            w.U8(static_cast<unsigned>(packed.size()));
        w.Append(packed);
    }
}

// DirectBitsRect, or DirectBitsRgn with a mask region: 32-bit pixels packed a component plane at
// a time (pack type 4), each pixel the colour the function gives at x, y.
template <class Color>
void DirectBitmap(Writer& w, int width, int height, Color color, int top, int left, int bottom, int right,
                  const std::vector<std::vector<int>>* mask = nullptr, int maskBox[4] = nullptr) {
    w.Op(mask ? 0x009B : 0x009A);
    w.U32(0xFF);
    w.U16(0x8000 | static_cast<unsigned>(width * 4));
    w.Rect(0, 0, height, width);
    PixMapFields(w, 4, 32, 3, 8);
    w.Rect(0, 0, height, width);
    w.Rect(top, left, bottom, right);
    w.U16(0);
    if (mask) w.Region(maskBox[0], maskBox[1], maskBox[2], maskBox[3], *mask);
    for (int y = 0; y < height; ++y) {
        Bytes planes;
        for (int shift : {16, 8, 0})
            for (int x = 0; x < width; ++x) planes.push_back(static_cast<std::uint8_t>(color(x, y) >> shift));
        const Bytes packed = PackBits(planes);
        if (width * 4 > 250)
            w.U16(static_cast<unsigned>(packed.size()));
        else
            w.U8(static_cast<unsigned>(packed.size()));
        w.Append(packed);
    }
}

// CompressedQuickTime: an image of the given codec ("jpeg", "png ", ...) of width x height pixels,
// placed by a matrix that scales and moves it onto the rectangle.
inline void QuickTimeImage(Writer& w, const char* codec, const Bytes& data, int width, int height, int top, int left,
                           int bottom, int right) {
    Bytes q;
    auto u16 = [&](unsigned v) {
        q.push_back(static_cast<std::uint8_t>(v >> 8));
        q.push_back(static_cast<std::uint8_t>(v));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    auto fixed = [&](double v) { u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536))); };
    u16(0);
    fixed(double(right - left) / width);  // a, b, u
    fixed(0);
    u32(0);
    fixed(0);  // c, d, v
    fixed(double(bottom - top) / height);
    u32(0);
    fixed(left);  // tx, ty, w
    fixed(top);
    u32(0x40000000);
    u32(0);  // no matte
    for (int i = 0; i < 4; ++i) u16(0);
    u16(64);  // mode: dither copy
    u16(0);
    u16(0);
    u16(static_cast<unsigned>(height));
    u16(static_cast<unsigned>(width));
    u32(0);  // accuracy
    u32(0);  // no mask
    // The image description, then the data.
    u32(86);
    for (int i = 0; i < 4; ++i) q.push_back(static_cast<std::uint8_t>(codec[i]));
    u32(0);
    u16(0);
    u16(0);
    u16(0);
    u16(0);
    u32(0);
    u32(0);
    u32(512);
    u16(static_cast<unsigned>(width));
    u16(static_cast<unsigned>(height));
    u32(72u << 16);
    u32(72u << 16);
    u32(static_cast<std::uint32_t>(data.size()));
    u16(1);
    for (int i = 0; i < 32; ++i) q.push_back(0);
    u16(24);
    u16(0xFFFF);
    q.insert(q.end(), data.begin(), data.end());
    w.Op(0x8200);
    w.U32(static_cast<std::uint32_t>(q.size()));
    w.Append(q);
}

// 40 x 20 points at 144 dots an inch (80 x 40 in its opcodes): the left half red from a packed
// 8-bit bitmap, the right half's top green from 32-bit direct pixels, its bottom blue through a
// mask region that keeps only its right half.
inline Bytes BitmapFixture() {
    Writer w(40, 20, 2);
    IndexedBitmap(w, 4, 4, 0xFF0000, 0, 0, 40, 40);
    DirectBitmap(
        w, 4, 2, [](int, int) { return 0x00FF00u; }, 0, 40, 20, 80);
    const std::vector<std::vector<int>> rows = {{20, 60, 80}, {40, 60, 80}};
    int box[4] = {20, 40, 40, 80};
    DirectBitmap(
        w, 4, 2, [](int, int) { return 0x0000FFu; }, 20, 40, 40, 80, &rows, box);
    return w.Finish();
}

// 40 x 20 points: a QuickTime JPEG of 16 x 8 pixels, left half yellow and right half magenta,
// over the whole frame.
inline Bytes QuickTimeFixture() {
    Writer w(40, 20);
    const Bytes jpeg = Jpeg(
        16, 8, [](int x, int) { return x < 8 ? 0xFFFF00u : 0xFF00FFu; }, 100);
    QuickTimeImage(w, "jpeg", jpeg, 16, 8, 0, 0, 20, 40);
    return w.Finish();
}

// 40 x 20 points of shapes: a cyan rectangle over the left half, a black triangle on the right.
inline Bytes VectorFixture() {
    Writer w(40, 20);
    w.Color(0x001A, 0x00FFFF);
    w.Op(0x0031);  // paintRect
    w.Rect(0, 0, 20, 20);
    w.Color(0x001A, 0x000000);
    w.Op(0x0074);  // fillPoly
    w.U16(10 + 4 * 4);
    w.Rect(0, 20, 20, 40);
    for (int p : {0, 30, 20, 20, 20, 40, 0, 30}) w.I16(p);  // v, h pairs: the apex, the base, back
    return w.Finish();
}

}  // namespace pict
