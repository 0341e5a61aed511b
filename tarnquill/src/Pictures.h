// Pictures named by "image": PNG in, SWF bitmap data out.
#pragma once

#include "base/pictures/PictureLimits.h"
#include "tarnquill/Compiler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct z_stream_s;

namespace tarnquill {

// A file that is no picture we read; with the errno of one the file system would not give back.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what, int fileError = 0)
        : std::runtime_error(what), fileError_(fileError) {}
    int FileError() const { return fileError_; }

private:
    int fileError_;
};

// Throws CompileCancelled once the process is asked to cancel; a relaxed load otherwise.
void ThrowIfCancelled();

// Tells the work observer (SetWorkObserver) of one unit done; a relaxed load when there is none.
extern std::atomic<void (*)(WorkUnit)> workObserver;
inline void NoteWork(WorkUnit unit) {
    if (const auto observer = workObserver.load(std::memory_order_relaxed)) observer(unit);
}

// Larger pictures are refused before any pixel memory is taken: the limits the renderer draws
// within, so that whatever it draws can be compiled.
constexpr std::uint32_t kMaxPictureSide = static_cast<std::uint32_t>(base::pictures::kMaxPictureSide);
constexpr std::uint64_t kMaxPicturePixels = static_cast<std::uint64_t>(base::pictures::kMaxPicturePixels);

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> argb;  // premultiplied, A R G B per pixel
    bool opaque = true;
};

// A picture file's bytes are read whole: stored pixels of the largest picture taken, 16-bit
// channels and row filters included, fit well within this.
constexpr std::uint64_t kMaxPictureFileBytes = kMaxPicturePixels * 8 + 64ull * 1024 * 1024;

// The bytes of a picture file; PictureError when it cannot be read or is above the limit.
std::vector<std::uint8_t> ReadPictureFile(const std::string& path);

Picture ReadPng(const std::string& path);
// The same from the file's bytes; `path` names it in errors.
Picture ReadPng(const std::vector<std::uint8_t>& bytes, const std::string& path);
// The same into `picture`, whose pixel memory is reused from the last picture it held.
void ReadPng(const std::vector<std::uint8_t>& bytes, const std::string& path, Picture& picture);

// JPEG of the colour channels at the given quality (1..100).
std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality);

// zlib streams as compress2 makes them, with the memory zlib asks for kept from one stream to
// the next: a new stream never reads what an earlier one left there, so the bytes are the same.
class Deflater {
public:
    explicit Deflater(int level = -1);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    struct Piece {
        const std::uint8_t* data;
        std::size_t size;
    };
    // Appends to `out` the one stream of the pieces taken in order.
    void Append(std::initializer_list<Piece> pieces, std::vector<std::uint8_t>& out);
    void Append(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
        Append({Piece{data, size}}, out);
    }

    // The same stream given piece by piece: Begin, then Feed each in order, the last one with
    // `last` set. How the input is cut does not change the bytes.
    void Begin();
    void Feed(const std::uint8_t* data, std::size_t size, bool last, std::vector<std::uint8_t>& out);

private:
    struct Block {
        std::size_t size;
        void* memory;
        bool used;
    };
    static void* Allocate(void* self, unsigned items, unsigned size);
    static void Release(void* self, void* memory);
    void Drain(std::vector<std::uint8_t>& out);

    int level_;
    std::unique_ptr<z_stream_s> stream_;
    bool open_ = false;
    std::vector<Block> blocks_;
    std::vector<std::uint8_t> chunk_;  // output between deflate calls
};

// One zlib stream made on a thread of its own from pieces given in order, so that compressing
// a movie goes on while the rest of it is written.
class DeflateThread {
public:
    explicit DeflateThread(int level);
    // Stops the work when the stream is not finished.
    ~DeflateThread();
    DeflateThread(const DeflateThread&) = delete;
    DeflateThread& operator=(const DeflateThread&) = delete;

    void Give(std::vector<std::uint8_t> piece);
    // The whole stream once the last piece is in; throws what compressing threw.
    std::vector<std::uint8_t> Finish(std::vector<std::uint8_t> last);

private:
    void Work();

    Deflater deflater_;
    std::vector<std::uint8_t> out_;
    std::deque<std::vector<std::uint8_t>> pieces_;
    bool lastGiven_ = false, finished_ = false, stop_ = false;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;  // none when no thread could start: pieces are deflated when given
};

std::vector<std::uint8_t> Deflate(const std::uint8_t* data, std::size_t size, int level = -1);
inline std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data, int level = -1) {
    return Deflate(data.data(), data.size(), level);
}

}  // namespace tarnquill
