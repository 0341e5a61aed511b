// What the loader reads of a file before it knows it is a presentation: the first bytes decide,
// a file without an end is never read to one, and a large file is held once.

#include "DeckBuilder.h"
#include "LargestAllocation.h"
#include "Requirement.h"
#include "TempDir.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace PowerPoint::Loader;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Bytes this process has read from files so far, as the kernel counts them.
std::uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return 0;
}

// Feeds a FIFO with `head` and then zero bytes, `offered` bytes in all or until its reader
// leaves; counts what the reader took (and what the pipe held for it).
class CFeeder {
public:
    CFeeder(std::string fifo, std::vector<std::uint8_t> head, std::uint64_t offered)
        : m_fifo(std::move(fifo)), m_thread([this, head, offered] {
              const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd < 0) return;
              const std::vector<std::uint8_t> zeros(64 * 1024);
              std::uint64_t sent = 0;
              while (sent < offered) {
                  const std::uint8_t* from = sent < head.size() ? head.data() + sent : zeros.data();
                  const std::uint64_t piece = sent < head.size() ? head.size() - sent : zeros.size();
                  const ssize_t n = ::write(fd, from, static_cast<std::size_t>(std::min(piece, offered - sent)));
                  if (n <= 0) break;  // the reader closed its end
                  sent += static_cast<std::uint64_t>(n);
              }
              m_sent = sent;
              ::close(fd);
          }) {}
    // Waits for the feeder; a reader that never came is stood in for, so it ends.
    std::uint64_t Taken() {
        const int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        m_thread.join();
        return m_sent;
    }

private:
    std::string m_fifo;
    std::atomic<std::uint64_t> m_sent{0};
    std::thread m_thread;
};

TEST(LoaderInput, TheFirstBytesDecideAndAFileWithoutAnEndIsNotReadToIt) {
    BC_REQUIRE_FILE("/proc/self/io", "the count of bytes this process read");
    std::signal(SIGPIPE, SIG_IGN);  // the feeder left behind sees an error, not a signal
    CScratchFolder folder;
    const testdeck::Bytes deck = testdeck::Deck().SavedFile();
    const std::vector<std::uint8_t> deckHeader(deck.begin(), deck.begin() + 512);
    enum Input { kFifo, kSparseFile };
    const struct {
        const char* what;
        Input input;
        std::vector<std::uint8_t> head;  // the first bytes; zero bytes follow
        std::uint64_t size;              // of the file, or the most its feeder offers
        bool loads;
        CPptLoadError::Kind kind;  // when refused
        std::uint64_t mostTaken;   // of the file's bytes; 0: any
    } cases[] = {
        {"zero bytes without end", kFifo, {}, 64 * kMiB, false, CPptLoadError::kNotPresentation, kMiB},
        {"a compound file's header, then zero bytes without end", kFifo, deckHeader, 64 * kMiB, false,
         CPptLoadError::kNotPresentation, kMiB},
        {"a presentation through a pipe", kFifo, deck, deck.size(), true, CPptLoadError::kDamaged, 0},
        {"a large file of another kind", kSparseFile, {}, 256 * kMiB, false, CPptLoadError::kNotPresentation, kMiB},
        {"a presentation with a large tail", kSparseFile, deck, 64 * kMiB, true, CPptLoadError::kDamaged, 0},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Native() + "/input" + std::to_string(++number);
        std::unique_ptr<CFeeder> feeder;
        if (c.input == kFifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            feeder = std::make_unique<CFeeder>(path, c.head, c.size);
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, c.head.data(), c.head.size()), static_cast<ssize_t>(c.head.size()));
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.size)), 0);  // the rest is a hole
            ::close(fd);
        }
        testsupport::LargestAllocation allocations;
        allocations.CountFrom(c.size / 2);
        const std::uint64_t readBefore = BytesReadSoFar();
        std::size_t kept = 0;
        std::string refusal;
        try {
            const LoadResult loaded = LoadPresentation(path);
            EXPECT_TRUE(c.loads) << "loaded";
            kept = loaded.document->fileBytes.size();
        } catch (const CPptLoadError& e) {
            EXPECT_FALSE(c.loads) << e.what();
            EXPECT_EQ(e.GetKind(), c.kind) << e.what();
            refusal = e.what();
        }
        const std::uint64_t taken = feeder ? feeder->Taken() : BytesReadSoFar() - readBefore;
        if (c.mostTaken > 0) {
            EXPECT_LE(taken, c.mostTaken) << "bytes of the input read before it was refused: " << refusal;
        }
        if (c.loads) {
            // A copy of the presentation is the file whole.
            EXPECT_EQ(kept, c.size);
        }
        // Memory follows what was read: little for a refused input, one buffer for a large file.
        if (allocations.Watching() && c.mostTaken > 0) {
            EXPECT_LE(allocations.Bytes(), c.mostTaken) << "the largest allocation";
        }
        if (allocations.Watching() && c.loads && c.size >= 32 * kMiB) {
            EXPECT_EQ(allocations.Counted(), 1u) << "allocations of half the file's size or more";
        }
    }
}

}  // namespace
