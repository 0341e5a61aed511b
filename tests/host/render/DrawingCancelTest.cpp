// A cancel asked of the process while the renderer draws a large picture: the drawing stops
// within a short time with CRenderCancelled, from a bitmap as from a long metafile.
#include "base/system/Cancel.h"
#include "render/BcRender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Noise, so that encoding the drawing takes as long as a picture of its size can.
std::vector<std::uint8_t> NoisePng(int width, int height) {
    render::Raster raster;
    raster.width = width;
    raster.height = height;
    raster.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : raster.rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return render::EncodePng(raster, false);
}

class DrawingCancel : public ::testing::Test {
protected:
    void SetUp() override { base::system::ClearCancel(); }
    void TearDown() override { base::system::ClearCancel(); }
};

}  // namespace

TEST_F(DrawingCancel, ACancelDuringALargePictureStopsItsDrawingSoon) {
    render::ShapeDrawing shape;
    shape.kind = render::ShapeKind::Picture;
    shape.frame = {0, 0, 4000, 3000};
    shape.line.visible = false;
    shape.picture.bytes = NoisePng(4000, 3000);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point raised;
    std::future<void> raiser = std::async(std::launch::async, [&raised] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        raised = Clock::now();
        base::system::RequestCancel();
    });
    bool cancelled = false;
    try {
        render::RenderShapePng(shape, 1, 1);
    } catch (const render::CRenderCancelled&) {
        cancelled = true;
    }
    const Clock::time_point stopped = Clock::now();
    raiser.get();
    EXPECT_TRUE(cancelled) << "drawn whole in "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(stopped - start).count() << " ms";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped - raised).count(), 1000);
}
