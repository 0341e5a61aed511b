// Shapes of decks made here, loaded and drawn as the host draws them: in the slide's picture, in
// the shape's own picture and in the shape's metafile, the movie's way.

#include "DeckBuilder.h"
#include "powerpoint/loader/PptLoader.h"
#include "powerpoint/render/HostRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testdeck;
using PowerPoint::Host::CHostShape;

PowerPoint::Loader::LoadResult LoadSlide(const std::vector<Bytes>& shapes, const Deck& base = Deck()) {
    Deck deck = base;
    deck.slides.push_back(Slide(shapes));
    return PowerPoint::Loader::LoadPresentationFromMemory(deck.SavedFile(), L"deck.ppt");
}

CHostShape* OnlyShape(const PowerPoint::Loader::LoadResult& r) {
    const auto& shapes = r.document->Slides().at(0)->shapes;
    if (shapes.size() != 1) throw std::runtime_error("expected one shape, found " + std::to_string(shapes.size()));
    return shapes.front();
}

std::uint32_t Alpha(std::uint32_t pixel) { return pixel & 0xFF; }

// The shape as the movie takes it: its metafile, played back at one pixel a point.
render::Raster MetafileRaster(CHostShape* shape) {
    render::ShapeDrawing drawing = PowerPoint::Host::ShapeDrawingOf(shape);
    render::ShapeDrawing played;
    played.kind = render::ShapeKind::Picture;
    played.frame = drawing.frame;
    played.picture.bytes = render::RenderShapeWmf(drawing, 1, 1);
    return render::RenderShapeRaster(played, 1, 1);
}

// An array property's value: its header (count, count allocated, element size), then the
// elements, written as 16-bit words for 2-byte elements and as 32-bit words otherwise.
Bytes Array(std::uint16_t elementSize, const std::vector<std::uint32_t>& words) {
    const std::size_t wordSize = elementSize == 2 ? 2 : 4;
    const auto count = static_cast<std::uint16_t>(words.size() * wordSize / elementSize);
    Bytes b;
    testrec::Append16(b, count);
    testrec::Append16(b, count);
    testrec::Append16(b, elementSize);
    for (std::uint32_t w : words)
        wordSize == 2 ? testrec::Append16(b, static_cast<std::uint16_t>(w)) : testrec::Append32(b, w);
    return b;
}

}  // namespace

// Writers may state an array's size without its 6-byte header; the header is there all the same.
TEST(DeckDrawing, FreeformArraysAreReadWholeWhateverSizeTheyState) {
    // A 100-point square: four vertices of 8 bytes, then move, three lines, close, end.
    const Bytes vertices = Array(8, {0, 0, 100, 0, 100, 100, 0, 100});
    const Bytes segments = Array(2, {0x4000, 0x0003, 0x6001, 0x8000});
    const auto full = [](const Bytes& b) { return static_cast<std::uint32_t>(b.size()); };
    const auto elements = [](const Bytes& b) { return static_cast<std::uint32_t>(b.size() - 6); };
    struct Case {
        const char* name;
        std::uint32_t verticesSize, segmentsSize;
        std::size_t cut;  // bytes taken off the end of the complex data
        std::size_t points, segmentWords;
    };
    const std::vector<Case> cases = {
        {"both sizes with the header", full(vertices), full(segments), 0, 4, 4},
        {"both sizes without it", elements(vertices), elements(segments), 0, 4, 4},
        {"vertices without it, segments with it", elements(vertices), full(segments), 0, 4, 4},
        // The last value stated short and cut at its stated end: only what the record holds.
        {"segments without it and cut short", full(vertices), elements(segments), 6, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes complex = vertices;
        complex.insert(complex.end(), segments.begin(), segments.end());
        complex.resize(complex.size() - c.cut);
        const auto loaded = LoadSlide({SpShape(0, 1025, 0xA00,
                                               {Opt({{0x0142, 100},
                                                     {0x0143, 100},
                                                     {0x8145, c.verticesSize},
                                                     {0x8146, c.segmentsSize},
                                                     {0x0181, 0x000000FF},
                                                     {0x01BF, 0x00100010},   // filled
                                                     {0x01FF, 0x00080000}},  // no line
                                                    complex),
                                                ClientAnchor(0, 0, 800, 800)})});
        CHostShape* shape = OnlyShape(loaded);
        EXPECT_EQ(shape->data.geometry.vertices.size(), 2 * c.points);
        ASSERT_EQ(shape->data.geometry.segments.size(), c.segmentWords);
        if (c.segmentWords < 4) continue;
        EXPECT_EQ(shape->data.geometry.segments.back(), 0x8000);
        // The square's corner away from the triangle its first three points make, in each picture.
        const render::Raster slide =
            render::RenderSlideRaster(PowerPoint::Host::SlideDrawingOf(loaded.document->Slides()[0]), 720, 540);
        EXPECT_EQ(slide.At(10, 90) >> 8, 0xFF0000u) << "slide picture";
        EXPECT_EQ(Alpha(render::RenderShapeRaster(PowerPoint::Host::ShapeDrawingOf(shape), 1, 1).At(10, 90)), 255u)
            << "shape picture";
        EXPECT_EQ(Alpha(MetafileRaster(shape).At(10, 90)), 255u) << "shape metafile";
    }
}
