// The image settings the Options window keeps hold for command-line runs too, and
// --image-quality overrides them for one run without changing what is kept.
#include "AddinTestSupport.h"
#include "E2eSupport.h"
#include "FileBytes.h"
#include "addin/settings/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kHost = BC_BINARY_DIR "/bin/brindlecast";
const std::string kSample = BC_SOURCE_DIR "/examples/sample.ppt";

TEST(ImageQuality, TheKeptQualityHoldsForTheCommandLineAndAnOptionOverridesItForOneRun) {
    CTestRegistry registry;
    CScratchFolder out;
    const std::string reg = registry.Folder().Native();
    // Registers the compiler library into this test's own registry folder, named through
    // BRINDLECAST_REGISTRY, so every run below finds it there.
    ASSERT_EQ(e2e::Run({BC_BINARY_DIR "/bin/bcregsvr", BC_BINARY_DIR "/lib/libtarnquill.so"},
                       {std::string(), {{"BRINDLECAST_REGISTRY", reg}}, nullptr})
                  .status,
              0);
    // Loads before writing, so the kept settings other than these two survive the Save.
    const auto keep = [](int quality, bool original) {
        addin::CSettings settings;
        settings.Load();
        settings.ImageQuality = quality;
        settings.KeepOriginalImageQuality = original;
        settings.Save();
    };
    // The movie's size for the kept settings and the options of one run.
    const auto size = [&](const std::string& name, std::vector<std::string> options) -> std::size_t {
        // Each run writes its own named movie, so a failed run's name shows in the failure and no
        // run overwrites another's file.
        std::vector<std::string> args = {kHost, kSample, "-o", out.Native() + "/" + name + ".swf", "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        const e2e::ProcessResult run = e2e::Run(args, {std::string(), {{"BRINDLECAST_REGISTRY", reg}}, nullptr});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        return bctest::FileText(out.Native() + "/" + name + ".swf").size();
    };

    // Kept quality 5 with original off: a plain run and an explicit --image-quality 5 must give
    // movies of equal size.
    keep(5, false);
    const std::size_t low = size("kept-low", {});
    EXPECT_EQ(size("given-low", {"--image-quality", "5"}), low);
    const std::size_t high = size("given-high", {"--image-quality", "100"});
    // The high movie must be more than half again as large: a low of 1000 bytes needs a high above
    // 1500, and low / 2 rounds down.
    EXPECT_GT(high, low + low / 2) << "the kept quality 5 did not reach the pictures";
    const std::size_t original = size("given-original", {"--image-quality", "original"});
    EXPECT_NE(original, low);

    // Now keep-original is on: a plain run must match the earlier "original" run, and an explicit
    // 100 must match the earlier high run.
    keep(100, true);
    EXPECT_EQ(size("kept-original", {}), original);
    EXPECT_EQ(size("given-over-original", {"--image-quality", "100"}), high);

    // A run's option is never kept.
    addin::CSettings after;
    // Reads the kept settings again after every run; they must still be those of the last keep
    // call.
    after.Load();
    EXPECT_EQ(after.ImageQuality, 100);
    EXPECT_TRUE(after.KeepOriginalImageQuality);
}

}  // namespace
