// PNG pictures whose image data is damaged or cut part-way: the rows above the damage are drawn,
// with a warning; a picture damaged from its first row, or an interlaced one, is left out.

#include "RecordBytes.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using testrec::Bytes;

void AppendBe32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
    AppendBe32(png, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    AppendBe32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A 4 x 8 RGBA picture, its upper four rows red and its lower four blue. The image data is one
// compressed stream in two chunks, split where the upper half ends (flushed there, so the upper
// half decodes alone); `damage` spoils the lower half's data, `cut` ends the file inside it. An
// interlaced picture stores its rows by the seven passes, split before the last (every odd row).
Bytes TwoHalvesPng(bool damage, bool cut, bool interlaced = false) {
    Bytes upper, lower;
    // Each pass: first column and row, and the steps between its columns and rows.
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const int passes = interlaced ? 7 : 1;
    for (int p = 0; p < passes; ++p) {
        const int* pass = interlaced ? kPasses[p] : nullptr;
        const int x0 = pass ? pass[0] : 0, y0 = pass ? pass[1] : 0, dx = pass ? pass[2] : 1, dy = pass ? pass[3] : 1;
        if (x0 >= 4) continue;  // a pass with no column of the picture stores nothing
        for (int y = y0; y < 8; y += dy) {
            Bytes& half = (interlaced ? p < 6 : y < 4) ? upper : lower;
            half.push_back(0);  // no filter
            for (int x = x0; x < 4; x += dx)
                half.insert(half.end(), {std::uint8_t(y < 4 ? 255 : 0), 0, std::uint8_t(y < 4 ? 0 : 255), 255});
        }
    }
    z_stream z{};
    deflateInit(&z, 9);
    Bytes first(256), second(256);
    z.next_in = upper.data();
    z.avail_in = static_cast<uInt>(upper.size());
    z.next_out = first.data();
    z.avail_out = static_cast<uInt>(first.size());
    deflate(&z, Z_FULL_FLUSH);
    first.resize(first.size() - z.avail_out);
    z.next_in = lower.data();
    z.avail_in = static_cast<uInt>(lower.size());
    z.next_out = second.data();
    z.avail_out = static_cast<uInt>(second.size());
    deflate(&z, Z_FINISH);
    second.resize(second.size() - z.avail_out);
    deflateEnd(&z);
    if (damage) second[0] = 0xFF;  // a block of a type that does not exist

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    AppendBe32(header, 4);
    AppendBe32(header, 8);
    header.insert(header.end(), {8, 6, 0, 0, std::uint8_t(interlaced ? 1 : 0)});  // 8 bits, RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", first);
    Chunk(png, "IDAT", second);
    if (cut) {
        png.resize(png.size() - 4 - second.size() / 2);
        return png;
    }
    Chunk(png, "IEND", {});
    return png;
}

// The same picture spoiled from its first compressed byte.
Bytes DamagedFromTheStartPng() {
    Bytes png = TwoHalvesPng(false, false);
    png[8 + 25 + 8 + 2] = 0xFF;  // after the signature, the header chunk and the stream's own header
    return png;
}

}  // namespace

TEST(DamagedPng, TheRowsAboveTheDamageAreDrawnWithAWarning) {
    constexpr std::uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kNone = 0;  // 0xRRGGBBAA
    struct Case {
        const char* name;
        Bytes png;
        std::uint32_t upper, lower;  // what the picture shows in its upper and lower half
        const char* warning;         // nullptr: none
    };
    const std::vector<Case> cases = {
        {"whole", TwoHalvesPng(false, false), kRed, kBlue, nullptr},
        {"damaged half-way", TwoHalvesPng(true, false), kRed, kNone,
         "a PNG picture of 4 x 8 pixels is damaged part-way; its first 4 of 8 rows are drawn"},
        {"cut half-way", TwoHalvesPng(false, true), kRed, kNone,
         "a PNG picture of 4 x 8 pixels is damaged part-way; its first 4 of 8 rows are drawn"},
        {"damaged from the start", DamagedFromTheStartPng(), kNone, kNone,
         "a PNG picture cannot be drawn (it is damaged); it is left out"},
        {"interlaced, whole", TwoHalvesPng(false, false, true), kRed, kBlue, nullptr},
        // Its passes spread every row over the whole data: no row is known whole above the damage.
        {"interlaced, damaged in its last pass", TwoHalvesPng(true, false, true), kNone, kNone,
         "a PNG picture cannot be drawn (it is damaged); it is left out"},
    };
    std::vector<std::string> log;
    render::SetRenderLog([&](const std::string& line) { log.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        render::ShapeDrawing s;
        s.kind = render::ShapeKind::Picture;
        s.frame = {0, 0, 40, 80};
        s.line.visible = false;
        s.picture.bytes = c.png;
        const render::Raster r = render::RenderShapeRaster(s, 1, 1);
        for (const auto& [y, want] : {std::make_pair(20, c.upper), std::make_pair(60, c.lower)}) {
            const std::uint32_t seen = r.At(20, y);
            if (want == kNone)
                EXPECT_EQ(seen & 0xFF, 0u) << "at row " << y;
            else
                EXPECT_EQ(seen, want) << "at row " << y;
        }
        if (c.warning) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0], c.warning);
        } else {
            EXPECT_TRUE(log.empty()) << log.front();
        }
    }
    render::SetRenderLog(nullptr);
}
