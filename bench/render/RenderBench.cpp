// A 720 x 540 slide with about thirty shapes: drawing alone, and drawing with PNG encoding. And
// how long a drawing goes on after a cancel is asked.

#include "base/system/Cancel.h"
#include "render/BcRender.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace render;

namespace {

SlideDrawing TypicalSlide() {
    SlideDrawing slide;
    slide.background.kind = FillKind::Gradient;
    slide.background.color = 0xF5E8D8;
    slide.background.color2 = 0x8A5A2A;
    const int types[] = {1, 5, 9, 7, 33, 36, 61, 63, 67, 69, 92, 93, 105, 107, 4, 10, 6, 37, 52, 64};
    int i = 0;
    for (int t : types) {
        ShapeDrawing s;
        s.autoShapeType = t;
        s.frame = {20.0 + (i % 5) * 140, 30.0 + (i / 5) * 120, 110, 80};
        s.rotation = (i % 4 == 3) ? 15 : 0;
        s.fill = FillData::Solid(0x3366CC + i * 0x000401, i % 3 == 0 ? 0.3 : 0);
        s.line.visible = true;
        s.line.weight = 1 + i % 3;
        s.line.color = 0x202020;
        slide.shapes.push_back(s);
        ++i;
    }
    for (int k = 0; k < 10; ++k) {
        ShapeDrawing l;
        l.kind = ShapeKind::Line;
        l.connector = static_cast<ConnectorKind>(k % 3);
        l.frame = {30.0 + k * 65, 500, 50, 30};
        l.line.visible = true;
        l.line.weight = 2;
        l.line.endArrow.style = ArrowTriangle;
        l.line.dashStyle = k % 2 ? DashDash : DashSolid;
        slide.shapes.push_back(l);
    }
    return slide;
}

void BM_SlideRaster(benchmark::State& state) {
    const SlideDrawing slide = TypicalSlide();
    for (auto _ : state) benchmark::DoNotOptimize(RenderSlideRaster(slide, 720, 540));
}
BENCHMARK(BM_SlideRaster)->Unit(benchmark::kMillisecond);

void BM_SlidePng(benchmark::State& state) {
    const SlideDrawing slide = TypicalSlide();
    for (auto _ : state) benchmark::DoNotOptimize(RenderSlidePng(slide, 720, 540));
}
BENCHMARK(BM_SlidePng)->Unit(benchmark::kMillisecond);

// Encoding alone, opaque and with alpha; wall time, since large pictures use several threads.
void BM_EncodeSlidePng(benchmark::State& state) {
    const Raster raster = RenderSlideRaster(TypicalSlide(), 720, 540);
    const bool withAlpha = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(EncodePng(raster, withAlpha));
}
BENCHMARK(BM_EncodeSlidePng)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ShapePngEach(benchmark::State& state) {
    const SlideDrawing slide = TypicalSlide();
    for (auto _ : state)
        for (const ShapeDrawing& s : slide.shapes) benchmark::DoNotOptimize(RenderShapePng(s, 1, 1));
}
BENCHMARK(BM_ShapePngEach)->Unit(benchmark::kMillisecond);

void BM_ShapeWmfEach(benchmark::State& state) {
    const SlideDrawing slide = TypicalSlide();
    for (auto _ : state)
        for (const ShapeDrawing& s : slide.shapes) benchmark::DoNotOptimize(RenderShapeWmf(s, 1, 1));
}
BENCHMARK(BM_ShapeWmfEach)->Unit(benchmark::kMillisecond);

// The time from a cancel request, raised as row 1500 of a 4000 x 3000 picture of noise is made
// ready to draw, to CRenderCancelled. The tests count the rows that follow; this times them.
std::atomic<int> g_rows{0};
std::chrono::steady_clock::time_point g_raised;

void RaiseAtRow1500(WorkUnit unit) {
    if (unit != WorkUnit::PictureRow || ++g_rows != 1500) return;
    g_raised = std::chrono::steady_clock::now();
    base::system::RequestCancel();
}

void BM_CancelWithinAPicture(benchmark::State& state) {
    Raster noise;
    noise.width = 4000;
    noise.height = 3000;
    noise.rgba.resize(static_cast<std::size_t>(noise.width) * noise.height * 4);
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : noise.rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    ShapeDrawing shape;
    shape.kind = ShapeKind::Picture;
    shape.frame = {0, 0, 4000, 3000};
    shape.line.visible = false;
    shape.picture.bytes = EncodePng(noise, false);
    SetWorkObserver(RaiseAtRow1500);
    for (auto _ : state) {
        base::system::ClearCancel();
        g_rows = 0;
        try {
            RenderShapePng(shape, 1, 1);
            state.SkipWithError("drawn whole");
        } catch (const CRenderCancelled&) {}
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - g_raised).count());
    }
    SetWorkObserver(nullptr);
    base::system::ClearCancel();
}
BENCHMARK(BM_CancelWithinAPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
