// A cancel asked of the process while the compiler works: each long loop stops within one
// interval of its checks with CompileCancelled, counted in the units it works in (rows, slices,
// records, definitions), never in time. The JPEG encoder's rows are counted with its own hook
// (JpegEncodingTest.cpp).
#include "MediaFixtures.h"
#include "NoisePng.h"
#include "TempDir.h"
#include "base/system/Cancel.h"
#include "tarnquill/Compiler.h"
#include "tarnquill/Wmf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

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
    media::Write(folder.Native() + "/rows.png", noise::Png(64, 400));
    // 4.4 MB of pixels: two slices of 4 MiB.
    media::Write(folder.Native() + "/large.png", noise::Png(1100, 1000));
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
