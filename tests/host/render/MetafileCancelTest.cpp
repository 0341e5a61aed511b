// A cancel asked of the process while the renderer plays a long metafile, old or enhanced, or a
// QuickDraw picture: the playing stops with CRenderCancelled instead of drawing every record.
#include "MediaFixtures.h"
#include "PictFixtures.h"
#include "base/system/Cancel.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kRecords = 3000;

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// An enhanced metafile of 100 x 100 device pixels holding `count` small rectangles.
std::vector<std::uint8_t> EmfOfRectangles(int count) {
    std::vector<std::uint8_t> b;
    // The header: bounds, frame (hundredths of a millimetre), signature, version, size, records,
    // handles, description, palette, and the reference device in pixels and millimetres.
    for (std::uint32_t v :
         {1u,  88u, 0u, 0u, 99u,   99u,   0u,   0u,  2540u, 2540u, 0x464D4520u, 0x10000u, 0u, std::uint32_t(count) + 2,
          16u, 0u,  0u, 0u, 1000u, 1000u, 254u, 254u})
        Put32(b, v);
    for (int i = 0; i < count; ++i)
        for (std::uint32_t v : {43u, 24u, 0u, 0u, 10u, 10u}) Put32(b, v);
    for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(b, v);
    const std::uint32_t size = static_cast<std::uint32_t>(b.size());
    for (int k = 0; k < 4; ++k) b[48 + k] = static_cast<std::uint8_t>(size >> (8 * k));
    return b;
}

std::vector<std::uint8_t> WmfOfRectangles(int count) {
    media::WmfWriter w;
    for (int i = 0; i < count; ++i) w.Record(base::metafile::WmfFunction::kRectangle, {10, 10, 0, 0});
    return w.Bytes(true, 100, 100);
}

std::vector<std::uint8_t> PictOfRectangles(int count) {
    pict::Writer w(100, 100);
    for (int i = 0; i < count; ++i) {
        w.Op(0x0031);  // paint a rectangle
        w.Rect(0, 0, 10, 10);
    }
    return w.Finish();
}

class MetafileCancel : public ::testing::Test {
protected:
    void SetUp() override { base::system::ClearCancel(); }
    void TearDown() override { base::system::ClearCancel(); }
};

}  // namespace

TEST_F(MetafileCancel, ACancelStopsALongPictureBeingPlayed) {
    const struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"old-format metafile", WmfOfRectangles(kRecords)},
        {"enhanced metafile", EmfOfRectangles(kRecords)},
        {"QuickDraw picture", PictOfRectangles(kRecords)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render::ShapeDrawing shape;
        shape.kind = render::ShapeKind::Picture;
        shape.frame = {0, 0, 100, 100};
        shape.line.visible = false;
        shape.picture.bytes = c.bytes;
        base::system::ClearCancel();
        // Played whole without a cancel: the picture draws.
        EXPECT_NE(render::RenderShapeRaster(shape, 1, 1).At(5, 5) & 0xFF, 0u) << "nothing drawn";
        base::system::RequestCancel();
        EXPECT_THROW(render::RenderShapeRaster(shape, 1, 1), render::CRenderCancelled);
    }
}
