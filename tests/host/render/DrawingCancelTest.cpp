// A cancel asked of the process while the renderer draws: each long loop stops within one
// interval of its checks with CRenderCancelled, counted in the units it works in (scanlines,
// rows, bands, records, operations), never in time.
#include "EmfBuilder.h"
#include "MediaFixtures.h"
#include "NoisePng.h"
#include "PictFixtures.h"
#include "base/system/Cancel.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

using render::WorkUnit;

// An enhanced metafile of `records` records that set the background mode (the cheapest to
// play).
std::vector<std::uint8_t> ManyRecordEmf(int records) {
    EmfBuilder emf;
    for (int i = 0; i < records; ++i) emf.Record(18, {1});
    return emf.Bytes();
}

// Counts the units of one kind and raises the cancel as the unit numbered raiseAt is told: from
// inside the work, so that where the request comes never depends on the machine's speed.
struct UnitCount {
    std::atomic<int> kind{-1};
    std::atomic<std::uint64_t> seen{0};
    std::uint64_t raiseAt = 0;
};
UnitCount g_count;

void Observe(WorkUnit unit) {
    if (static_cast<int>(unit) == g_count.kind.load() && ++g_count.seen == g_count.raiseAt)
        base::system::RequestCancel();
}

render::ShapeDrawing Picture(std::vector<std::uint8_t> bytes, double width, double height) {
    render::ShapeDrawing shape;
    shape.kind = render::ShapeKind::Picture;
    shape.frame = {0, 0, width, height};
    shape.line.visible = false;
    shape.picture.bytes = std::move(bytes);
    return shape;
}

class DrawingCancel : public ::testing::Test {
protected:
    void SetUp() override {
        base::system::ClearCancel();
        render::SetWorkObserver(Observe);
    }
    void TearDown() override {
        render::SetWorkObserver(nullptr);
        base::system::ClearCancel();
    }
};

}  // namespace

// Each loop that looks at the request every so many units goes on for fewer than that many
// after it is raised, and the drawing ends in CRenderCancelled.
TEST_F(DrawingCancel, EachLoopStopsWithinOneIntervalOfItsChecks) {
    // A rectangle small enough to be encoded on one thread: 50 bands of 16 rows.
    render::ShapeDrawing rectangle;
    rectangle.kind = render::ShapeKind::AutoShape;
    rectangle.autoShapeType = 1;
    rectangle.frame = {0, 0, 100, 800};
    rectangle.fill = render::FillData::Solid(0x336699);
    rectangle.line.visible = false;
    media::WmfWriter wmf;
    for (int i = 0; i < 5000; ++i) wmf.Record(base::metafile::WmfFunction::kSetBkMode, {1});
    pict::Writer pict(100, 100);
    for (int i = 0; i < 5000; ++i) pict.Color(0x001A, 0x336699);
    struct Case {
        const char* name;
        WorkUnit kind;
        render::ShapeDrawing shape;
        // Just past a look at the request: a loop that looked half as often would go on for more
        // than one interval.
        std::uint64_t raiseAt;
        std::uint64_t interval;  // units from one look at the request to the next
    };
    const Case cases[] = {
        {"scanlines of a JPEG decoded", WorkUnit::JpegScanline, Picture(pict::SolidJpeg(256, 400, 0x336699), 256, 400),
         130, 64},
        {"rows of a picture made ready to draw", WorkUnit::PictureRow, Picture(noise::Png(256, 400), 256, 400), 130,
         64},
        {"bands of the PNG encoded", WorkUnit::PngBand, rectangle, 3, 1},
        {"records of a metafile played", WorkUnit::WmfRecord, Picture(wmf.Bytes(), 100, 100), 2050, 1024},
        {"records of an enhanced metafile played", WorkUnit::EmfRecord, Picture(ManyRecordEmf(5000), 100, 100), 2050,
         1024},
        {"operations of a QuickDraw picture played", WorkUnit::PictOperation, Picture(pict.Finish(), 100, 100), 2050,
         1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::system::ClearCancel();
        g_count.seen = 0;
        g_count.raiseAt = c.raiseAt;
        g_count.kind = static_cast<int>(c.kind);
        bool cancelled = false;
        try {
            render::RenderShapePng(c.shape, 1, 1);
        } catch (const render::CRenderCancelled&) {
            cancelled = true;
        }
        g_count.kind = -1;
        ASSERT_GE(g_count.seen, c.raiseAt) << "the drawing ended before the request was raised";
        EXPECT_TRUE(cancelled) << "drawn whole: " << g_count.seen << " units";
        EXPECT_LT(g_count.seen - c.raiseAt, c.interval) << "units done after the request was raised";
    }
}
