// A cancel asked of the process while the compiler works: each long loop stops within one
// interval of its checks with CompileCancelled, counted in the units it works in (rows,
// scanlines, slices, records, definitions), never in time.
#include "MediaFixtures.h"
#include "TempDir.h"
#include "base/system/Cancel.h"
#include "tarnquill/Compiler.h"
#include "tarnquill/Wmf.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An RGB picture of noise (or of one colour), stored without compression: quick to make and to
// read.
std::vector<std::uint8_t> StoredPng(std::uint32_t width, std::uint32_t height, bool noise = true) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(width * 3 + 1) * height);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < width * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            raw.push_back(noise ? static_cast<std::uint8_t>(seed >> 24) : 0x80);
        }
    }
    std::vector<std::uint8_t> data(compressBound(static_cast<uLong>(raw.size())));
    uLongf size = static_cast<uLongf>(data.size());
    compress2(data.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_NO_COMPRESSION);
    data.resize(size);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, width);
    PutU32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", data);
    PutChunk(png, "IEND", {});
    return png;
}

std::string Movie(const std::string& objects) {
    return "<movie width=\"100\" height=\"80\" frameRate=\"12\"><styles><solidFillStyle id=\"s\" "
           "color=\"#112233\"/></styles><objects>" +
           objects + "</objects><layers><layer></layer></layers></movie>";
}

// Counts the units of one kind and raises the cancel as the unit numbered raiseAt is told: from
// inside the work, so that where the request comes never depends on the machine's speed.
struct UnitCount {
    std::atomic<int> kind{-1};
    std::atomic<std::uint64_t> seen{0};
    std::uint64_t raiseAt = 0;
};
UnitCount g_count;
constexpr int kDefinitions = -2;  // not a work unit: the compile's progress reports, one a definition

void CountOne() {
    if (++g_count.seen == g_count.raiseAt) base::system::RequestCancel();
}

void Observe(tarnquill::WorkUnit unit) {
    if (static_cast<int>(unit) == g_count.kind.load()) CountOne();
}

class CompilerCancel : public ::testing::Test {
protected:
    void SetUp() override {
        base::system::ClearCancel();
        tarnquill::SetWorkObserver(Observe);
    }
    void TearDown() override {
        tarnquill::SetWorkObserver(nullptr);
        base::system::ClearCancel();
    }
};

}  // namespace

// Each loop that looks at the request every so many units goes on for fewer than that many
// after it is raised, and the work ends in CompileCancelled.
TEST_F(CompilerCancel, EachLoopStopsWithinOneIntervalOfItsChecks) {
    CScratchFolder folder;
    media::Write(folder.Native() + "/rows.png", StoredPng(64, 400));
    media::Write(folder.Native() + "/flat.png", StoredPng(256, 400, false));
    // 4.4 MB of pixels: two slices of 4 MiB.
    media::Write(folder.Native() + "/large.png", StoredPng(1100, 1000, false));
    std::string rectangles;
    for (int i = 0; i < 300; ++i)
        rectangles += "<rectangle id=\"r" + std::to_string(i) + "\" width=\"" + std::to_string(i % 50 + 1) +
                      "\" height=\"7\" fillStyle=\"s\"/>";
    media::WmfWriter metafile;
    for (int i = 0; i < 5000; ++i) metafile.Record(base::metafile::WmfFunction::kSetBkMode, {1});
    const std::vector<std::uint8_t> wmf = metafile.Bytes();

    const auto compile = [&](const std::string& objects) {
        return [&folder, objects] {
            tarnquill::CompileOptions options;
            options.baseFolder = folder.Native();
            options.progress = [](std::uint64_t, std::uint64_t) {
                if (g_count.kind == kDefinitions) CountOne();
            };
            tarnquill::CompileText(Movie(objects), options);
        };
    };
    using tarnquill::WorkUnit;
    struct Case {
        const char* name;
        int kind;  // a WorkUnit, or kDefinitions
        std::function<void()> work;
        // Just past a look at the request: a loop that looked half as often would go on for more
        // than one interval.
        std::uint64_t raiseAt;
        std::uint64_t interval;  // units from one look at the request to the next
    };
    const Case cases[] = {
        {"rows of a PNG read", static_cast<int>(WorkUnit::PngRow), compile("<image id=\"p\" src=\"rows.png\"/>"), 130,
         64},
        {"scanlines of a JPEG written", static_cast<int>(WorkUnit::JpegScanline),
         compile("<image id=\"p\" src=\"flat.png\" jpegQuality=\"50\"/>"), 130, 64},
        {"slices of a picture deflated", static_cast<int>(WorkUnit::DeflateSlice),
         compile("<image id=\"p\" src=\"large.png\"/>"), 1, 1},
        {"records of a metafile read", static_cast<int>(WorkUnit::MetafileRecord),
         [&wmf] { tarnquill::wmf::ParseWmf(wmf); }, 2050, 1024},
        {"definitions written", kDefinitions, compile(rectangles), 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::system::ClearCancel();
        g_count.seen = 0;
        g_count.raiseAt = c.raiseAt;
        g_count.kind = c.kind;
        bool cancelled = false;
        try {
            c.work();
        } catch (const tarnquill::CompileCancelled& e) {
            cancelled = true;
            EXPECT_STREQ(e.what(), "the compile was cancelled");
        }
        g_count.kind = -1;
        ASSERT_GE(g_count.seen, c.raiseAt) << "the work ended before the request was raised";
        EXPECT_TRUE(cancelled) << "done whole: " << g_count.seen << " units";
        EXPECT_LT(g_count.seen - c.raiseAt, c.interval) << "units done after the request was raised";
    }
}

// A flag raised before the compile stops it at once; cleared, the same movie compiles.
TEST_F(CompilerCancel, TheFlagDecidesAndClearsAgain) {
    const std::string xml = Movie("<rectangle id=\"r\" width=\"5\" height=\"7\" fillStyle=\"s\"/>");
    base::system::RequestCancel();
    EXPECT_THROW(tarnquill::CompileText(xml, {}), tarnquill::CompileCancelled);
    base::system::ClearCancel();
    EXPECT_FALSE(tarnquill::CompileText(xml, {}).swf.empty());
}
