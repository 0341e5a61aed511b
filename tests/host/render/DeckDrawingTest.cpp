// Shapes of decks made here, loaded and drawn as the host draws them: in the slide's picture, in
// the shape's own picture and in the shape's metafile, the movie's way.

#include "DeckBuilder.h"
#include "libpptparser/RecordTypes.h"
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
// elements, written as 16-bit words for 2-byte elements and as 32-bit words otherwise. Elements of
// size 0xFFF0 are 4 bytes each (a point of two 16-bit coordinates: one word).
Bytes Array(std::uint16_t elementSize, const std::vector<std::uint32_t>& words) {
    const std::size_t wordSize = elementSize == 2 ? 2 : 4;
    const auto count = static_cast<std::uint16_t>(words.size() * wordSize / (elementSize == 0xFFF0 ? 4 : elementSize));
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
    // A 100-point square: four vertices of 8 bytes (or of two 16-bit coordinates), then move,
    // three lines, close, end.
    const Bytes wide = Array(8, {0, 0, 100, 0, 100, 100, 0, 100});
    const Bytes narrow = Array(0xFFF0, {0, 100, 100 | (100 << 16), 100 << 16});
    const Bytes segments = Array(2, {0x4000, 0x0003, 0x6001, 0x8000});
    const auto full = [](const Bytes& b) { return static_cast<std::uint32_t>(b.size()); };
    const auto elements = [](const Bytes& b) { return static_cast<std::uint32_t>(b.size() - 6); };
    struct Case {
        const char* name;
        const Bytes& vertices;
        std::uint32_t verticesSize, segmentsSize;
        std::size_t cut;  // bytes taken off the end of the complex data
        std::size_t points, segmentWords;
    };
    const std::vector<Case> cases = {
        {"both sizes with the header", wide, full(wide), full(segments), 0, 4, 4},
        {"both sizes without it", wide, elements(wide), elements(segments), 0, 4, 4},
        {"vertices without it, segments with it", wide, elements(wide), full(segments), 0, 4, 4},
        {"vertices of 4-byte elements without it", narrow, elements(narrow), full(segments), 0, 4, 4},
        // The last value stated short and cut at its stated end: only what the record holds.
        {"segments without it and cut short", wide, full(wide), elements(segments), 6, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes complex = c.vertices;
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

namespace {

// A picture of 4 x 4 pixels: its left half red, its right half blue.
Bytes HalvesPng() {
    render::Raster raster;
    raster.width = raster.height = 4;
    for (int i = 0; i < 16; ++i)
        raster.rgba.insert(raster.rgba.end(),
                           {std::uint8_t(i % 4 < 2 ? 255 : 0), 0, std::uint8_t(i % 4 < 2 ? 0 : 255), 255});
    return render::EncodePng(raster, false);
}

constexpr std::uint32_t kNone = 0, kRed = 0xFF0000FF, kBlue = 0x0000FFFF;  // 0xRRGGBBAA; kNone: transparent

}  // namespace

// Crops cut the picture inward; negative ones pad it with empty room.
TEST(DeckDrawing, NegativeCropsPadThePicture) {
    const auto fraction = [](double f) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(f * 65536)); };
    struct Case {
        const char* name;
        double left, top, right, bottom;
        std::vector<std::pair<int, int>> at;  // points of the 100-point frame
        std::vector<std::uint32_t> seen;
    };
    const std::vector<Case> cases = {
        {"none", 0, 0, 0, 0, {{10, 50}, {90, 50}}, {kRed, kBlue}},
        {"the left half cut away", 0.5, 0, 0, 0, {{10, 50}, {90, 50}}, {kBlue, kBlue}},
        {"half its width padded on the left", -0.5, 0, 0, 0, {{10, 50}, {40, 50}, {90, 50}}, {kNone, kRed, kBlue}},
        {"a quarter padded all round",
         -0.25,
         -0.25,
         -0.25,
         -0.25,
         {{5, 50}, {25, 50}, {75, 50}, {95, 50}, {50, 5}, {50, 95}},
         {kNone, kRed, kBlue, kNone, kNone, kNone}},
    };
    const PictureStore store = Pictures({{libpptparser::kRecordEscherBlipPng, HalvesPng()}});
    Deck withPicture;
    withPicture.documentRecords.push_back(store.drawingGroup);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes frame = SpShape(75, 1025, 0xA00,
                                    {Opt({{0x0100, fraction(c.top)},
                                          {0x0101, fraction(c.bottom)},
                                          {0x0102, fraction(c.left)},
                                          {0x0103, fraction(c.right)},
                                          {0x4104, 1}}),
                                     ClientAnchor(0, 0, 800, 800)});
        Deck deck = withPicture;
        deck.slides.push_back(Slide({frame}));
        const auto loaded =
            PowerPoint::Loader::LoadPresentationFromMemory(deck.SavedFile({{"Pictures", store.stream}}), L"deck.ppt");
        const render::Raster r = render::RenderShapeRaster(PowerPoint::Host::ShapeDrawingOf(OnlyShape(loaded)), 1, 1);
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            const std::uint32_t seen = r.At(c.at[i].first, c.at[i].second);
            if (c.seen[i] == kNone)
                EXPECT_EQ(Alpha(seen), 0u) << "at " << c.at[i].first << ", " << c.at[i].second;
            else
                EXPECT_EQ(seen, c.seen[i]) << "at " << c.at[i].first << ", " << c.at[i].second;
        }
    }
}

// A placeholder draws its shape type's geometry; a rectangle and a picture stay their frame.
TEST(DeckDrawing, PlaceholdersTakeTheirShapesGeometry) {
    struct Case {
        const char* name;
        std::uint16_t shapeType;
        std::vector<std::pair<int, int>> filled, empty;  // points of the 100-point frame
    };
    const std::vector<Case> cases = {
        {"ellipse", 3, {{50, 50}, {50, 3}}, {{4, 4}, {96, 96}}},
        {"triangle", 5, {{50, 60}, {5, 95}}, {{5, 5}, {95, 5}}},
        {"rectangle", 1, {{4, 4}, {96, 96}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = LoadSlide({SpShape(c.shapeType, 1025, 0xA00,
                                               {Opt({{0x0181, 0x000000FF}, {0x01BF, 0x00100010}, {0x01FF, 0x00080000}}),
                                                ClientAnchor(0, 0, 800, 800), ClientData({Placeholder(14)})})});
        CHostShape* shape = OnlyShape(loaded);
        ASSERT_EQ(shape->data.type, PowerPoint::msoPlaceholder);
        const render::Raster own = render::RenderShapeRaster(PowerPoint::Host::ShapeDrawingOf(shape), 1, 1);
        const render::Raster slide =
            render::RenderSlideRaster(PowerPoint::Host::SlideDrawingOf(loaded.document->Slides()[0]), 720, 540);
        for (const auto& [x, y] : c.filled) {
            EXPECT_EQ(own.At(x, y), kRed) << "shape picture at " << x << ", " << y;
            EXPECT_EQ(slide.At(x, y), kRed) << "slide picture at " << x << ", " << y;
        }
        for (const auto& [x, y] : c.empty) {
            EXPECT_EQ(Alpha(own.At(x, y)), 0u) << "shape picture at " << x << ", " << y;
            EXPECT_EQ(slide.At(x, y), 0xFFFFFFFFu) << "slide picture at " << x << ", " << y;
        }
    }
}
