// Every kind of picture a presentation's store holds, loaded from a deck made here and drawn as
// the host draws its shapes: each is drawn, or left out with a warning naming the slide, the
// shape and the format. The corpus's own QuickDraw picture is drawn as well.

#include "CairoPng.h"
#include "DeckBuilder.h"
#include "MediaFixtures.h"
#include "PictFixtures.h"
#include "TempDir.h"
#include "libpptparser/RecordTypes.h"
#include "powerpoint/loader/PptLoader.h"
#include "powerpoint/render/HostRender.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using base::metafile::WmfFunction;

using namespace testdeck;
using namespace libpptparser;

// An enhanced metafile of 100 x 100 pixels with one rectangle in a brush of the colour 0x00BBGGRR.
Bytes EmfRectangle(std::uint32_t bgr) {
    Bytes b;
    auto u32 = [&](std::uint32_t v) { testrec::Append32(b, v); };
    u32(1);
    u32(100);
    for (std::uint32_t v : {0u, 0u, 99u, 99u, 0u, 0u, 2540u, 2540u}) u32(v);
    u32(0x464D4520);
    u32(0x10000);
    u32(0);  // size, set below
    u32(4);
    u32(2);
    u32(0);
    u32(0);
    u32(0);
    for (std::uint32_t v : {1000u, 1000u, 254u, 254u}) u32(v);
    u32(0);
    u32(0);
    u32(0);
    for (const std::vector<std::uint32_t>& record :
         std::vector<std::vector<std::uint32_t>>{{39, 24, 1, 0, bgr, 0},  // CREATEBRUSHINDIRECT
                                                 {37, 12, 1},             // SELECTOBJECT
                                                 {43, 24, 0, 0, 99, 99},  // RECTANGLE
                                                 {14, 20, 0, 16, 20}})    // EOF
        for (std::uint32_t v : record) u32(v);
    for (int i = 0; i < 4; ++i) b[48 + i] = static_cast<std::uint8_t>(b.size() >> (8 * i));
    return b;
}

Bytes SolidPng(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    render::Raster raster;
    raster.width = raster.height = 4;
    for (int i = 0; i < 16; ++i) raster.rgba.insert(raster.rgba.end(), {r, g, b, 255});
    return render::EncodePng(raster, false);
}

// A JPEG of CMYK samples as image editors store them (inverted): all red.
Bytes CmykJpeg() {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < 8; ++x) row.insert(row.end(), {255, 0, 0, 255});
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A bottom-up 24-bit bitmap of 2 x 2 pixels, all blue (the store keeps bitmaps without the file header).
Bytes BlueDib() {
    Bytes b(40, 0);
    b[0] = 40;
    b[4] = 2;
    b[8] = 2;
    b[12] = 1;
    b[14] = 24;
    for (int row = 0; row < 2; ++row) b.insert(b.end(), {255, 0, 0, 255, 0, 0, 0, 0});
    return b;
}

Bytes WithoutFileHeader(const Bytes& pict) { return Bytes(pict.begin() + 512, pict.end()); }

// A PNG whose header claims 60000 x 60000 pixels.
Bytes HugePng() { return pict::PngClaiming(SolidPng(0, 0, 0), 60000, 60000); }

// A TIFF header, which the renderer does not read.
Bytes Tiff() { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}; }

}  // namespace

TEST(HostPictures, EveryKindOfStoredPictureIsDrawnOrLeftOutWithAWarning) {
    media::WmfWriter wmf;
    wmf.Record(WmfFunction::kCreateBrushIndirect, {0, 0x00FF, 0x0000, 0});  // a red brush
    wmf.Record(WmfFunction::kSelectObject, {0});
    wmf.Record(WmfFunction::kRectangle, {100, 200, 0, 0});
    struct Case {
        const char* name;
        std::uint16_t type;
        Bytes bytes;
        std::uint32_t seen;   // 0xRRGGBBAA halfway down, a quarter across; 0 when left out
        const char* warning;  // nullptr when none
    };
    const std::vector<Case> cases = {
        {"EMF", kRecordEscherBlipEmf, EmfRectangle(0xFF0000), 0x0000FFFF, nullptr},
        {"WMF", kRecordEscherBlipWmf, wmf.Bytes(), 0xFF0000FF, nullptr},
        {"PICT", kRecordEscherBlipPict, WithoutFileHeader(pict::BitmapFixture()), 0xFF0000FF, nullptr},
        {"JPEG", kRecordEscherBlipJpeg, pict::SolidJpeg(8, 8, 0x00FF00), 0x00FF00FF, nullptr},
        {"PNG", kRecordEscherBlipPng, SolidPng(255, 255, 0), 0xFFFF00FF, nullptr},
        {"DIB", kRecordEscherBlipDib, BlueDib(), 0x0000FFFF, nullptr},
        {"TIFF", kRecordEscherBlipTiff, Tiff(), 0,
         "its TIFF picture cannot be drawn (its format is not one the renderer reads); it is left out"},
        {"CMYK JPEG", kRecordEscherBlipJpegCmyk, CmykJpeg(), 0xFF0000FF, nullptr},
        {"PNG claiming 60000 x 60000", kRecordEscherBlipPng, HugePng(), 0,
         "its PNG picture cannot be drawn (its 60000 x 60000 pixels are more than pictures may have"},
    };
    std::vector<std::pair<std::uint16_t, Bytes>> pictures;
    std::vector<Bytes> shapes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        pictures.emplace_back(cases[i].type, cases[i].bytes);
        const auto left = static_cast<int16_t>(576 * i);
        shapes.push_back(PictureFrame(1025 + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1),
                                      ClientAnchor(left, 0, static_cast<int16_t>(left + 288), 288)));
    }
    const PictureStore store = Pictures(pictures);
    Deck deck;
    deck.documentRecords.push_back(store.drawingGroup);
    deck.slides.push_back(Slide(shapes));
    const auto loaded =
        PowerPoint::Loader::LoadPresentationFromMemory(deck.SavedFile({{"Pictures", store.stream}}), L"kinds.ppt");
    const auto& loadedShapes = loaded.document->Slides().at(0)->shapes;
    ASSERT_EQ(loadedShapes.size(), cases.size());

    std::vector<std::string> log;
    std::vector<render::LogPlace> places;
    render::SetRenderLog([&](const std::string& line, const render::LogPlace& place) {
        log.push_back(line);
        places.push_back(place);
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        log.clear();
        places.clear();
        const render::Raster r = render::RenderShapeRaster(PowerPoint::Host::ShapeDrawingOf(loadedShapes[i]), 2, 2);
        const std::uint32_t seen = r.At(r.width / 4, r.height / 2);
        if (c.seen == 0) {
            EXPECT_EQ(seen & 0xFF, 0u) << c.name << ": left out";
        } else {
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int((seen >> shift) & 0xFF), int((c.seen >> shift) & 0xFF), 16) << c.name;
        }
        if (c.warning) {
            ASSERT_EQ(log.size(), 1u) << c.name;
            // The shape's place comes as data beside the line.
            EXPECT_EQ(places[0].slide, 1) << log[0];
            EXPECT_EQ(places[0].shape, int(i + 1)) << log[0];
            EXPECT_EQ(log[0].rfind(c.warning, 0), 0u) << log[0];
        } else {
            EXPECT_TRUE(log.empty()) << c.name << ": " << log.front();
        }
    }
    render::SetRenderLog(nullptr);
}

// A picture that cannot be drawn is named where the user finds it: one of the master in the
// text, with no slide as its place; one of a copy the export made of a slide as the slide's own.
TEST(HostPictures, APictureLeftOutIsNamedAsTheUserFindsIt) {
    const PictureStore store = Pictures({{kRecordEscherBlipTiff, Tiff()}});
    const Bytes pictureFill = Opt({{0x0180, 3}, {0x4186, 1}});
    Deck deck;
    deck.documentRecords.push_back(store.drawingGroup);
    deck.masterShapes = {PictureFrame(1030, 1, ClientAnchor(0, 0, 288, 288))};
    deck.masterBackground = pictureFill;
    deck.slides.push_back(Slide(
        {PictureFrame(1025, 1, ClientAnchor(0, 0, 288, 288)), PictureFrame(1026, 1, ClientAnchor(288, 0, 576, 288))}));
    // A slide of its own background, and one that follows the master's; neither shows the
    // master's shapes.
    Slide own;
    own.flags = 0x2;
    own.background = pictureFill;
    Slide follows;
    follows.flags = 0x6;
    deck.slides.push_back(own);
    deck.slides.push_back(follows);
    const auto loaded =
        PowerPoint::Loader::LoadPresentationFromMemory(deck.SavedFile({{"Pictures", store.stream}}), L"named.ppt");
    PowerPoint::Host::CHostDocument& doc = *loaded.document;
    ASSERT_EQ(doc.Master()->shapes.size(), 1u);

    std::vector<std::string> log;
    std::vector<render::LogPlace> places;
    render::SetRenderLog([&](const std::string& line, const render::LogPlace& place) {
        log.push_back(line);
        places.push_back(place);
    });
    render::RenderShapeRaster(PowerPoint::Host::ShapeDrawingOf(doc.Master()->shapes[0]), 1, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("the slide master, shape 1 (", 0), 0u) << log[0];
    EXPECT_EQ(places[0].slide, 0) << log[0];

    // A background's picture: the slide's own is placed on its slide, the master's named in
    // the text.
    const struct {
        std::size_t slide;
        const char* said;
        int place;
    } backgrounds[] = {{1, "the background: its TIFF picture", 2}, {2, "the slide master's background: its TIFF", 0}};
    for (const auto& b : backgrounds) {
        log.clear();
        places.clear();
        PowerPoint::Host::SlideDrawingOf(doc.Slides()[b.slide]);
        ASSERT_EQ(log.size(), 1u) << b.said;
        EXPECT_EQ(log[0].rfind(b.said, 0), 0u) << log[0];
        EXPECT_EQ(places[0].slide, b.place) << log[0];
    }

    log.clear();
    places.clear();
    CComPtr<PowerPoint::SlideRange> copied;
    ASSERT_EQ(doc.Slides()[0]->Interface()->Duplicate(&copied), S_OK);
    ASSERT_EQ(doc.Slides().size(), 4u);
    const PowerPoint::Host::CHostSlide* copy = doc.Slides()[1];
    ASSERT_EQ(copy->copiedFrom, doc.Slides()[0]);
    render::RenderShapeRaster(PowerPoint::Host::ShapeDrawingOf(copy->shapes[1]), 1, 1);
    render::SetRenderLog(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(places[0].slide, 1) << log[0];
    EXPECT_EQ(places[0].shape, 2) << log[0];
    EXPECT_EQ(log[0].rfind("its TIFF picture cannot be drawn", 0), 0u) << log[0];
}

// The QuickDraw picture of the corpus (a drawing of polygons) is drawn by pptrender, quietly.
TEST(HostPictures, TheCorpusQuickDrawPictureIsDrawn) {
    const std::filesystem::path deck = std::filesystem::path(BC_CORPUS_DIR) / "pictures.ppt";
    if (!std::filesystem::exists(deck)) GTEST_SKIP() << "no corpus deck " << deck;
    CScratchFolder folder;
    const std::string png = folder.Native() + "/slide4.png";
    const std::string command =
        std::string(BC_PPTRENDER) + " '" + deck.string() + "' --slide 4 --shapes -o '" + png + "' 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
    ASSERT_EQ(::pclose(p), 0) << output;
    EXPECT_EQ(output.find("cannot be drawn"), std::string::npos) << output;
    // The picture's own drawing: most of it covered, in dark and light colours of its own.
    const render::Raster shape = bctest::DecodeWithCairo(media::Read(folder.Native() + "/slide4-shape1.png"));
    ASSERT_GT(shape.width, 100);
    int covered = 0, dark = 0;
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            const std::uint32_t px = shape.At(x, y);
            if ((px & 0xFF) == 0) continue;
            ++covered;
            if (((px >> 24) & 0xFF) < 64 && ((px >> 16) & 0xFF) < 64) ++dark;
        }
    EXPECT_GT(covered, shape.width * shape.height / 4);
    EXPECT_GT(dark, shape.width * shape.height / 20);
}
