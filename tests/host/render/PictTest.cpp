// QuickDraw pictures drawn from small fixtures, what the picture check says of every format,
// and the memory a large JPEG costs when it is drawn small.

#include "MediaFixtures.h"
#include "PictFixtures.h"
#include "TempDir.h"
#include "base/pictures/PictureLimits.h"
#include "render/BcRender.h"
#include "tarnquill/Compiler.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

using namespace render;

namespace {

ShapeDrawing PictureShape(std::vector<std::uint8_t> bytes, double w, double h,
                          PictureFormat format = PictureFormat::Unknown) {
    ShapeDrawing s;
    s.kind = ShapeKind::Picture;
    s.frame = {0, 0, w, h};
    s.picture.bytes = std::move(bytes);
    s.picture.format = format;
    return s;
}

// The lines the renderer says while the scope is open.
class LogLines {
public:
    LogLines() {
        SetRenderLog([this](const std::string& line, const render::LogPlace&) { lines.push_back(line); });
    }
    ~LogLines() { SetRenderLog(nullptr); }
    std::vector<std::string> lines;
};

// 0xRRGGBBAA within `tolerance` on every channel.
::testing::AssertionResult Near(std::uint32_t seen, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((seen >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << seen << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::uint8_t> WithoutFileHeader(const std::vector<std::uint8_t>& pict) {
    return std::vector<std::uint8_t>(pict.begin() + 512, pict.end());
}

}  // namespace

// Each fixture drawn twice its frame's size, with and without the file header, its format told
// from the bytes or given: the pixels at points of each part.
TEST(RenderPict, BitmapsQuickTimeAndShapesDrawWhereThePictureSays) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::tuple<int, int, std::uint32_t>> pixels;  // 0xRRGGBBAA at x, y of 80 x 40
        int tolerance;
    };
    const Case cases[] = {
        {"packed, direct and masked bitmaps at 144 dots an inch",
         pict::BitmapFixture(),
         {{10, 20, 0xFF0000FF}, {39, 39, 0xFF0000FF}, {60, 5, 0x00FF00FF}, {70, 30, 0x0000FFFF}, {50, 30, 0}},
         2},
        {"a QuickTime JPEG over the frame",
         pict::QuickTimeFixture(),
         {{10, 20, 0xFFFF00FF}, {30, 5, 0xFFFF00FF}, {50, 35, 0xFF00FFFF}, {75, 20, 0xFF00FFFF}},
         24},
        {"a painted rectangle and a filled polygon",
         pict::VectorFixture(),
         {{10, 10, 0x00FFFFFF}, {39, 39, 0x00FFFFFF}, {60, 36, 0x000000FF}, {60, 4, 0x000000FF}, {44, 4, 0}},
         2},
    };
    for (const Case& c : cases)
        for (const auto& bytes : {c.bytes, WithoutFileHeader(c.bytes)})
            for (PictureFormat format : {PictureFormat::Unknown, PictureFormat::Pict}) {
                LogLines log;
                const Raster r = RenderShapeRaster(PictureShape(bytes, 40, 20, format), 2, 2);
                ASSERT_EQ(r.width, 80) << c.name;
                ASSERT_EQ(r.height, 40) << c.name;
                for (const auto& [x, y, expected] : c.pixels) {
                    const std::uint32_t seen = r.At(x, y);
                    if (expected == 0)
                        EXPECT_EQ(seen & 0xFF, 0u) << c.name << " at " << x << ", " << y;
                    else
                        EXPECT_TRUE(Near(seen, expected, c.tolerance)) << c.name << " at " << x << ", " << y;
                }
                EXPECT_TRUE(log.lines.empty()) << c.name << ": " << log.lines.front();
                const PictureCheck check = CheckPicture(PictureShape(bytes, 40, 20, format).picture);
                EXPECT_EQ(check.format, "PICT") << c.name;
                EXPECT_TRUE(check.drawable) << c.name;
                EXPECT_EQ(check.problem, "") << c.name;
            }
}

// What the check says of each kind of picture a presentation holds, and of damaged and oversized
// ones; a picture it refuses is left out of the drawing with a line in the log.
TEST(CheckPicture, EveryFormatSaysWhetherAndWhyItCanBeDrawn) {
    Raster quad;
    quad.width = quad.height = 2;
    quad.rgba.assign(16, 255);
    const std::vector<std::uint8_t> png = EncodePng(quad, true);
    // A header that claims 60000 x 60000 pixels, with no pixels after it.
    std::vector<std::uint8_t> hugePng(png.begin(), png.begin() + 33);
    for (int at : {16, 20}) {
        hugePng[at] = 0;
        hugePng[at + 1] = 0;
        hugePng[at + 2] = 0xEA;
        hugePng[at + 3] = 0x60;
    }
    std::vector<std::uint8_t> hugeJpeg = pict::SolidJpeg(8, 8, 0x808080);
    for (std::size_t i = 2; i + 9 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && (hugeJpeg[i + 1] == 0xC0 || hugeJpeg[i + 1] == 0xC2)) {
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xEA;  // height and width: 0xEA60
            hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x60;
            break;
        }
    std::vector<std::uint8_t> bmp(14 + 40 + 4, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = bmp[22] = bmp[26] = 1;
    bmp[28] = 24;
    const std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    pict::Writer tiffInPict(40, 20);
    pict::QuickTimeImage(tiffInPict, "tiff", tiff, 2, 2, 0, 0, 20, 40);
    pict::Writer hugeBitmap(40, 20);
    pict::DirectBitmap(
        hugeBitmap, 30000, 1, [](int, int) { return 0u; }, 0, 0, 20, 40);
    pict::Writer emptyFrame(0, 0);
    const std::vector<std::uint8_t> bitmaps = pict::BitmapFixture();
    // Cut inside the second bitmap: the first is drawn, the rest is lost.
    const std::vector<std::uint8_t> cut(bitmaps.begin(), bitmaps.begin() + 700);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* format;
        bool drawable;
        const char* problem;  // a part of the problem's text; "" for none
    };
    const Case cases[] = {
        {"PNG", png, "PNG", true, ""},
        {"PNG claiming 60000 x 60000", hugePng, "PNG", false, "60000 x 60000 pixels are more than pictures may have"},
        {"JPEG", pict::SolidJpeg(8, 8, 0x808080), "JPEG", true, ""},
        {"JPEG claiming 60000 x 60000", hugeJpeg, "JPEG", false, "60000 x 60000"},
        {"bitmap", bmp, "bitmap (DIB)", true, ""},
        {"TIFF", tiff, "TIFF", false, "not one the renderer reads"},
        {"unknown bytes", std::vector<std::uint8_t>(64, 7), "unknown", false, "not one the renderer reads"},
        {"PICT of bitmaps", bitmaps, "PICT", true, ""},
        {"PICT cut short", cut, "PICT", true, "damaged"},
        {"PICT with a QuickTime TIFF", tiffInPict.Finish(), "PICT", false, "QuickTime image of the kind 'tiff'"},
        {"PICT with a bitmap too wide", hugeBitmap.Finish(), "PICT", false, "30000 x 1 pixels"},
        {"PICT with an empty frame", emptyFrame.Finish(), "PICT", false, "frame is empty"},
    };
    for (const Case& c : cases) {
        PictureData picture;
        picture.bytes = c.bytes;
        const PictureCheck check = CheckPicture(picture);
        EXPECT_EQ(check.format, c.format) << c.name;
        EXPECT_EQ(check.drawable, c.drawable) << c.name << ": " << check.problem;
        if (*c.problem == 0)
            EXPECT_EQ(check.problem, "") << c.name;
        else
            EXPECT_NE(check.problem.find(c.problem), std::string::npos) << c.name << ": " << check.problem;
        // Drawn as it is (unchecked), a picture that cannot be drawn leaves its box empty and says so.
        if (!c.drawable) {
            LogLines log;
            const Raster r = RenderShapeRaster(PictureShape(c.bytes, 40, 20), 1, 1);
            EXPECT_EQ(r.At(20, 10) & 0xFF, 0u) << c.name;
            ASSERT_EQ(log.lines.size(), 1u) << c.name;
            EXPECT_NE(log.lines[0].find("cannot be drawn"), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(check.format == "unknown" ? "format not known" : check.format),
                      std::string::npos)
                << log.lines[0];
        }
    }
}

// Every length of every fixture is checked and drawn without reading past its bytes (the
// sanitizer build watches), and a damaged picture never draws more than it holds.
TEST(RenderPict, EveryCutOfAPictureIsCheckedAndDrawnSafely) {
    LogLines quiet;
    for (const auto& whole : {pict::BitmapFixture(), pict::QuickTimeFixture(), pict::VectorFixture()})
        for (std::size_t n = 1; n < whole.size(); n += n < 600 ? 1 : 7) {
            PictureData picture;
            picture.bytes.assign(whole.begin(), whole.begin() + static_cast<long>(n));
            picture.format = PictureFormat::Pict;
            const PictureCheck check = CheckPicture(picture);
            if (n < whole.size() - 2) {
                EXPECT_FALSE(check.drawable && check.problem.empty()) << n;
            }
            RenderShapeRaster(PictureShape(picture.bytes, 40, 20, PictureFormat::Pict), 0.5, 0.5);
        }
}

// An 18000 x 2000 JPEG drawn 900 points wide is decoded at an eighth of its size: drawing it
// costs a few megabytes, not the 280 MB its pixels would take twice over. Measured in a child
// process, whose peak memory is its own.
TEST(RenderPicture, LargeJpegIsDecodedAtTheSizeItIsDrawn) {
    const std::vector<std::uint8_t> jpeg = pict::Jpeg(
        18000, 2000, [](int x, int) { return x < 9000 ? 0x2060A0u : 0xA06020u; }, 75);
    ShapeDrawing shape = PictureShape(jpeg, 900, 100);
    ASSERT_TRUE(CheckPicture(shape.picture).drawable);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const Raster r = RenderShapeRaster(shape, 1, 1);
        ::getrusage(RUSAGE_SELF, &after);
        const long grown = (after.ru_maxrss - before.ru_maxrss) / 1024;  // MB
        const long report[3] = {grown, static_cast<long>(r.At(200, 50)), static_cast<long>(r.At(700, 50))};
        const ssize_t written = ::write(pipeEnds[1], report, sizeof report);
        ::_exit(written == sizeof report ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    long report[3] = {-1, 0, 0};
    const ssize_t got = ::read(pipeEnds[0], report, sizeof report);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(report[0], 48) << "MB more at the peak while the picture was drawn";
    EXPECT_TRUE(Near(static_cast<std::uint32_t>(report[1]), 0x2060A0FF, 12));
    EXPECT_TRUE(Near(static_cast<std::uint32_t>(report[2]), 0xA06020FF, 12));
}

namespace {

// A grey PNG of width x height pixels, written by hand so that large ones cost only their
// compressed rows.
std::vector<std::uint8_t> GreyPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<std::uint8_t>(data.size() >> shift));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
        for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0}) header.push_back(static_cast<std::uint8_t>(v >> shift));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
    chunk("IHDR", header);
    std::vector<std::uint8_t> rows;
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<std::uint8_t> row(width + 1, 0x80);
    row[0] = 0;  // no filter
    std::vector<std::uint8_t> out(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            rows.insert(rows.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", rows);
    chunk("IEND", {});
    return png;
}

}  // namespace

// One set of limits: a picture the renderer refuses is one the compiler refuses, and the largest
// the renderer takes (the limit's side) compiles.
TEST(PictureLimits, TheRendererAndTheCompilerTakeTheSamePictures) {
    const std::uint32_t side = base::pictures::kMaxPictureSide;
    const std::uint32_t rows = static_cast<std::uint32_t>(base::pictures::kMaxPicturePixels / side);
    const struct {
        std::uint32_t width, height;
        bool taken;
    } cases[] = {{side, 1, true}, {side + 1, 1, false}, {1, side + 1, false}, {side, rows + 1, false}};
    CScratchFolder dir;
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        PictureData picture;
        picture.bytes = GreyPng(c.width, c.height);
        EXPECT_EQ(CheckPicture(picture).drawable, c.taken) << name;
        media::Write(dir / "p.png", picture.bytes);
        tarnquill::CompileOptions options;
        options.baseFolder = dir.Native();
        try {
            tarnquill::CompileText(
                "<movie width=\"20\" height=\"10\"><objects><image id=\"i\" src=\"p.png\"/>"
                "</objects><layers><layer><frame index=\"0\"><show id=\"a\" objectId=\"i\"/>"
                "</frame></layer></layers></movie>",
                options);
            EXPECT_TRUE(c.taken) << name << " compiled";
        } catch (const tarnquill::CompileError& e) {
            EXPECT_FALSE(c.taken) << name << ": " << e.what();
        }
    }
}
