// A cancel asked of the process while the compiler works: the compile stops within a short
// time with CompileCancelled, between definitions as within one large picture.
#include "TempDir.h"
#include "base/system/Cancel.h"
#include "tarnquill/Compiler.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <future>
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

// An RGB picture of noise, stored without compression: quick to make and to read, and as slow to
// compress as a picture gets.
std::vector<std::uint8_t> NoisePng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(width * 3 + 1) * height);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < width * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            raw.push_back(static_cast<std::uint8_t>(seed >> 24));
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

class CompilerCancel : public ::testing::Test {
protected:
    void SetUp() override { base::system::ClearCancel(); }
    void TearDown() override { base::system::ClearCancel(); }
};

}  // namespace

// The flag is raised from another thread once the compile is under way; one large picture is
// stopped within its reading and compressing, many small definitions between them. Compiled
// whole, the picture takes well over a second here.
TEST_F(CompilerCancel, ACancelDuringTheCompileStopsItSoon) {
    CScratchFolder folder;
    {
        const std::vector<std::uint8_t> png = NoisePng(3000, 3000);
        std::ofstream(folder.Native() + "/noise.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    std::string rectangles;
    for (int i = 0; i < 60000; ++i)
        rectangles += "<rectangle id=\"r" + std::to_string(i) + "\" width=\"" + std::to_string(i % 500 + 1) +
                      "\" height=\"7\" fillStyle=\"s\"/>";
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        {"one large picture", Movie("<image id=\"p\" src=\"noise.png\"/>")},
        {"many definitions", Movie(rectangles)},
    };
    using Clock = std::chrono::steady_clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::system::ClearCancel();
        tarnquill::CompileOptions options;
        options.baseFolder = folder.Native();
        Clock::time_point raised;
        // Raised at the compiler's first progress report, so that the compile is under way.
        bool started = false;
        std::future<void> raiser;
        options.progress = [&](std::uint64_t, std::uint64_t) {
            if (started) return;
            started = true;
            raiser = std::async(std::launch::async, [&raised] {
                raised = Clock::now();
                base::system::RequestCancel();
            });
        };
        bool cancelled = false;
        try {
            tarnquill::CompileText(c.xml, options);
        } catch (const tarnquill::CompileCancelled& e) {
            cancelled = true;
            EXPECT_STREQ(e.what(), "the compile was cancelled");
        }
        const Clock::time_point stopped = Clock::now();
        ASSERT_TRUE(raiser.valid());
        raiser.get();
        EXPECT_TRUE(cancelled) << "compiled whole";
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped - raised).count(), 1000);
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
