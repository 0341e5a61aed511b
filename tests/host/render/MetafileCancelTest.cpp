// A cancel asked of the process while the renderer plays a long metafile, old or enhanced, or a
// QuickDraw picture: the playing stops with CRenderCancelled instead of drawing every record.
#include "EmfBuilder.h"
#include "MediaFixtures.h"
#include "PictFixtures.h"
#include "base/system/Cancel.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kRecords = 3000;

// An enhanced metafile of 100 x 100 device pixels holding `count` small rectangles.
std::vector<std::uint8_t> EmfOfRectangles(int count) {
    EmfBuilder emf;
    for (int i = 0; i < count; ++i) emf.Record(43, {0, 0, 10, 10});
    return emf.Bytes();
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
