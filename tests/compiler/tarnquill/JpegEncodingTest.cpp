// The ways a picture's JPEG encoding ends: finished, cancelled, or failed in the JPEG library, at
// the first row, after the output has outgrown the buffers it started in, and at the last row.
// Each frees every buffer once, which the sanitizer build checks; a finished JPEG holds the
// library's bytes whole.
#include "NoisePng.h"
#include "PictFixtures.h"
#include "SwfTestReader.h"
#include "TempDir.h"
#include "base/system/Cancel.h"
#include "tarnquill/Compiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Noise at this quality gives some four kilobytes every sixteen rows (the library's blocks of
// rows), 44 KB in all: by row 100 the output is past the library's own first buffer of 4 KiB many
// times over, and past the encoder's.
constexpr std::uint32_t kWidth = 256, kHeight = 192;
constexpr int kQuality = 90;
constexpr std::uint32_t kCheckInterval = 64;  // rows between the encoder's cancel checks

enum class Act { Cancel, Fail };

struct Ending {
    const char* name;
    std::uint32_t row;
    Act act;
};

struct Outcome {
    std::string end;                 // "finished", "cancelled" or the error
    std::vector<std::uint8_t> jpeg;  // the bitmap's JPEG, finished
    std::uint32_t later = 0;         // rows handed to the library after the row that acted
};

class JpegEncoding : public ::testing::Test {
protected:
    void SetUp() override {
        base::system::ClearCancel();
        const std::vector<std::uint8_t> png = noise::Png(kWidth, kHeight);
        std::ofstream(folder_.Native() + "/noise.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void TearDown() override {
        tarnquill::SetJpegRowHook(nullptr);
        base::system::ClearCancel();
    }

    // Compiles the noise picture as a JPEG; at `ending`'s row (if any) its act is done.
    Outcome Compile(const Ending* ending) {
        std::atomic<bool> acted{false};
        std::atomic<std::uint32_t> later{0};
        tarnquill::SetJpegRowHook([&](std::uint32_t row) {
            if (acted) {
                ++later;
                return false;
            }
            if (!ending || row != ending->row) return false;
            acted = true;
            if (ending->act == Act::Fail) return true;
            base::system::RequestCancel();
            return false;
        });
        tarnquill::CompileOptions options;
        options.baseFolder = folder_.Native();
        Outcome outcome;
        try {
            const std::vector<std::uint8_t> swf =
                tarnquill::CompileText(
                    "<movie width=\"100\" height=\"80\" frameRate=\"12\"><objects><image id=\"p\" "
                    "src=\"noise.png\" jpegQuality=\"" +
                        std::to_string(kQuality) + "\"/></objects><layers><layer/></layers></movie>",
                    options)
                    .swf;
            outcome.end = "finished";
            for (const swftest::Tag& tag : swftest::Read(swf).tags) {
                if (tag.code != 35 || tag.body.size() < 6) continue;
                const std::size_t size =
                    tag.body[2] | tag.body[3] << 8 | tag.body[4] << 16 | static_cast<std::size_t>(tag.body[5]) << 24;
                if (size <= tag.body.size() - 6) outcome.jpeg.assign(tag.body.begin() + 6, tag.body.begin() + 6 + size);
            }
        } catch (const tarnquill::CompileCancelled&) {
            outcome.end = "cancelled";
        } catch (const std::exception& e) {
            outcome.end = e.what();
        }
        if (ending) EXPECT_TRUE(acted) << "the encoding never reached row " << ending->row;
        outcome.later = later;
        return outcome;
    }

    CScratchFolder folder_;
};

}  // namespace

TEST_F(JpegEncoding, AFinishedJpegIsTheLibrarysOwnBytes) {
    const Outcome finished = Compile(nullptr);
    ASSERT_EQ(finished.end, "finished");
    const std::vector<std::uint8_t> expected = pict::Jpeg(
        kWidth, kHeight, [](int x, int y) { return noise::Colour(x, y); }, kQuality);
    ASSERT_GT(expected.size(), 8u * 4096) << "the output should outgrow several buffers";
    EXPECT_EQ(finished.jpeg.size(), expected.size());
    EXPECT_TRUE(finished.jpeg == expected);
}

// The request is honoured at the encoder's next check, before the rows after it; at the last
// row the picture is finished first and the compile stops after it.
TEST_F(JpegEncoding, ACancelFreesEveryBufferOnce) {
    const Ending endings[] = {
        {"at the first row", 0, Act::Cancel},
        {"after the output outgrew its first buffers", 100, Act::Cancel},
        {"at the last row", kHeight - 1, Act::Cancel},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        base::system::ClearCancel();
        const Outcome outcome = Compile(&ending);
        EXPECT_EQ(outcome.end, "cancelled");
        EXPECT_LT(outcome.later, kCheckInterval);
    }
}

TEST_F(JpegEncoding, ALibraryFailureFreesEveryBufferOnce) {
    const Ending endings[] = {
        {"at the first row", 0, Act::Fail},
        {"after the output outgrew its first buffers", 100, Act::Fail},
        {"at the last row", kHeight - 1, Act::Fail},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        const Outcome outcome = Compile(&ending);
        EXPECT_NE(outcome.end.find("JPEG encoding failed"), std::string::npos) << outcome.end;
        EXPECT_EQ(outcome.later, 0u);
    }
}
