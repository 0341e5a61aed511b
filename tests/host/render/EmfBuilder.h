#pragma once
// Enhanced metafiles made record by record for the renderer's tests: a picture of 100 x 100
// device pixels, its records, and a few of the records the tests draw with.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class EmfBuilder {
public:
    // A picture of 100 x 100 device pixels (frame in hundredths of a millimetre at 1000 pixels
    // per 254 mm).
    EmfBuilder() {
        Begin(1);
        Rect(0, 0, 99, 99);
        Rect(0, 0, 2540, 2540);
        U32(0x464D4520);  // " EMF"
        U32(0x10000);
        U32(0);   // size, patched at the end
        U32(0);   // records
        U32(16);  // handles (16 bits) and a reserved word
        U32(0);
        U32(0);
        U32(0);
        U32(1000);  // reference device in pixels
        U32(1000);
        U32(254);  // and in millimetres
        U32(254);
        End();
    }
    EmfBuilder& Record(std::uint32_t type, std::vector<std::int32_t> values) {
        Begin(type);
        for (std::int32_t v : values) U32(static_cast<std::uint32_t>(v));
        End();
        return *this;
    }
    // Logical units of 0..1000 across the picture (anisotropic mapping, window and viewport
    // extents) and a red brush in slot 1, selected.
    EmfBuilder& LogicalThousandRedBrush() {
        return Record(17, {8})
            .Record(9, {1000, 1000})
            .Record(11, {100, 100})
            .Record(39, {1, 0, 0x0000FF, 0})
            .Record(37, {1});
    }
    // A text record at (x, y) with advances of `advance` each; `bytes`: an 8-bit one, each unit of
    // the text one byte.
    EmfBuilder& Text(std::int32_t x, std::int32_t y, const std::u16string& text, std::int32_t advance,
                     bool bytes = false) {
        Begin(bytes ? 83 : 84);
        Rect(0, 0, 0, 0);
        U32(1);  // graphics mode
        U32(0);
        U32(0);
        U32(x);
        U32(y);
        U32(static_cast<std::uint32_t>(text.size()));
        const std::uint32_t offString = 76, offDx = offString + ((text.size() * (bytes ? 1 : 2) + 3) / 4) * 4;
        U32(offString);
        U32(0);  // options
        Rect(0, 0, 0, 0);
        U32(offDx);
        for (char16_t c : text) {
            m_bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            if (!bytes) m_bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        while (m_bytes.size() % 4) m_bytes.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) U32(static_cast<std::uint32_t>(advance));
        End();
        return *this;
    }
    // A font of the given height (negative: the em) and face.
    EmfBuilder& Font(std::uint32_t slot, std::int32_t height, const std::u16string& face, std::uint8_t charset = 0) {
        Begin(82);
        U32(slot);
        U32(static_cast<std::uint32_t>(height));
        for (int i = 0; i < 3; ++i) U32(0);  // width, escapement, orientation
        U32(400);                            // weight
        U32(std::uint32_t(charset) << 24);   // italic, underline, strike-out, character set
        U32(0);
        for (std::size_t i = 0; i < 32; ++i) {
            const char16_t c = i < face.size() ? face[i] : 0;
            m_bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            m_bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        End();
        return *this;
    }
    // A 24-bit bitmap of 2 x 2 (red, green over blue, white) stretched over a rectangle.
    EmfBuilder& Bitmap(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        Begin(81);
        Rect(0, 0, 0, 0);
        U32(x);
        U32(y);
        U32(0);
        U32(0);
        U32(2);
        U32(2);
        U32(80);  // header offset and size
        U32(40);
        U32(120);  // bits
        U32(16);
        U32(0);           // usage
        U32(0x00CC0020);  // copy
        U32(w);
        U32(h);
        const std::uint32_t header[10] = {40, 2, 2, 1 | (24u << 16), 0, 16, 0, 0, 0, 0};
        for (std::uint32_t v : header) U32(v);
        const std::uint8_t rows[16] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
        m_bytes.insert(m_bytes.end(), rows, rows + 16);
        End();
        return *this;
    }
    // The whole picture (logical 0..1000) in one colour, no outline: what blended drawing lies on.
    EmfBuilder& Backdrop(std::uint32_t bgr) {
        return Record(17, {8})
            .Record(9, {1000, 1000})
            .Record(11, {100, 100})
            .Record(39, {1, 0, static_cast<std::int32_t>(bgr), 0})
            .Record(37, {1})
            .Record(37, {static_cast<std::int32_t>(0x80000008u)})  // the null pen
            .Record(43, {0, 0, 1000, 1000});
    }
    // A 2 x 2 bitmap of `bits` (24 or 32) bits a pixel, its rows (padded to four bytes) bottom
    // first, over the whole picture in a record laid out as a stretched copy: `field` stands
    // where the copy has its raster operation (a blend, or the colour left out).
    EmfBuilder& Blit(std::uint32_t type, std::uint32_t field, std::uint16_t bits,
                     const std::vector<std::uint8_t>& rows) {
        Begin(type);
        Rect(0, 0, 1000, 1000);
        Rect(0, 0, 1000, 1000);  // destination x, y, width, height
        U32(field);
        U32(0);  // source x, y
        U32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
            std::uint32_t v;
            std::memcpy(&v, &f, 4);
            U32(v);
        }
        U32(0xFFFFFF);  // background colour
        U32(0);         // usage
        U32(108);       // header offset and size
        U32(40);
        U32(148);  // bits
        U32(static_cast<std::uint32_t>(rows.size()));
        U32(2);  // source width and height
        U32(2);
        const std::uint32_t header[10] = {40, 2, 2, 1 | (std::uint32_t(bits) << 16), 0, 0, 0, 0, 0, 0};
        for (std::uint32_t v : header) U32(v);
        m_bytes.insert(m_bytes.end(), rows.begin(), rows.end());
        End();
        return *this;
    }
    std::vector<std::uint8_t> Bytes() {
        std::vector<std::uint8_t> b = m_bytes;
        const std::uint32_t eof[5] = {14, 20, 0, 16, 20};
        for (std::uint32_t v : eof)
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        const std::uint32_t size = static_cast<std::uint32_t>(b.size());
        for (int k = 0; k < 4; ++k) b[48 + k] = static_cast<std::uint8_t>(size >> (8 * k));
        return b;
    }

private:
    void U32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        for (std::int32_t v : {l, t, r, b}) U32(static_cast<std::uint32_t>(v));
    }
    void Begin(std::uint32_t type) {
        m_start = m_bytes.size();
        U32(type);
        U32(0);
    }
    void End() {
        const std::uint32_t size = static_cast<std::uint32_t>(m_bytes.size() - m_start);
        for (int k = 0; k < 4; ++k) m_bytes[m_start + 4 + k] = static_cast<std::uint8_t>(size >> (8 * k));
    }
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_start = 0;
};
