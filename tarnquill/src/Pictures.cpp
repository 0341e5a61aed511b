/*
 * Reads PNG pictures into premultiplied ARGB pixels, encodes pictures as JPEG, and compresses
 * bytes with zlib. PNG decoding runs libpng over the file's bytes in memory, bounded in size and
 * memory and stoppable by a cancel. Errors leave libpng by longjmp into a frame kept free of
 * destructors. JPEG encoding drives libjpeg with an output buffer owned here, so a cancel or error
 * leaves nothing behind. Deflater makes one zlib stream at a time in cancellable slices, reusing
 * its allocations from stream to stream. DeflateThread feeds a stream's pieces in order to a
 * worker thread, and Deflate makes a whole stream from one buffer.
 */
#include "Pictures.h"

#include "base/files/WholeFile.h"
#include "base/system/Cancel.h"
#include "tarnquill/Compiler.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace tarnquill {
namespace {

// At most 4 MiB of input goes to each deflate round, so a cancel is looked at between rounds.
constexpr std::size_t kFeedSlice = 4u << 20;

// Owns libpng's read and info structs for one decode; its destructor frees them whether the decode
// succeeded, failed or was cancelled.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;  // the file's bytes after the signature
    std::size_t left = 0;
    std::vector<std::uint8_t>* rgba = nullptr;  // the pixels, straight RGBA
    std::vector<png_bytep> rows;
    std::string error;
    bool cancelled = false;
    ~PngState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// A read past the end raises png_error, which lands in PngError and longjmps out, so a truncated
// file fails as "Read Error" instead of reading beyond the buffer.
void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->left) png_error(png, "Read Error");
    std::memcpy(out, state->data, length);
    state->data += length;
    state->left -= length;
}

// libpng needs its error handler not to return: the message is kept for ReadPng, and control jumps
// back to DecodePng's setjmp.
void PngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// Warnings are ignored; only errors stop the decode.
void PngWarning(png_structp, png_const_charp) {}

// Called after each row; a cancel is looked at every few rows.
void PngRowDone(png_structp png, png_uint_32 row, int) {
    NoteWork(WorkUnit::PngRow);
    // Returns unless the row is a multiple of 64 and a cancel is pending. The flag is set before
    // png_error so that ReadPng can tell a cancel from damage.
    if (row % 64 != 0 || !base::system::CancelRequested()) return;
    static_cast<PngState*>(png_get_error_ptr(png))->cancelled = true;
    png_error(png, "cancelled");
}

// Kept apart from ReadPng so that nothing with a destructor lives in the frame that
// longjmp leaves.
bool DecodePng(PngState& s, std::uint32_t& width, std::uint32_t& height) {
    // Nonzero only when a libpng error longjmps back; s.error then holds the reason.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, PngRead);
    png_set_read_status_fn(s.png, PngRowDone);
    // ReadPng has already checked the 8 signature bytes and skipped them in s.data.
    png_set_sig_bytes(s.png, 8);
    // libpng rejects wider or taller pictures while reading the header, before rows take memory.
    png_set_user_limits(s.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(s.png, 8 * 1024 * 1024);
    // libpng takes memory for the length a text or profile chunk claims before reading it (the
    // limit above does not cover those); none is used here, so they are skipped unread.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    // The count of 6 must match the number of names in kSkipped.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_read_info(s.png, s.info);
    width = png_get_image_width(s.png, s.info);
    height = png_get_image_height(s.png, s.info);
    // The product is taken in 64 bits: 70000 × 70000 would overflow 32 bits.
    if (static_cast<std::uint64_t>(width) * height > kMaxPicturePixels) {
        s.error = "picture too large";
        return false;
    }
    int colorType = png_get_color_type(s.png, s.info);
    // The transforms bring every color type to 8-bit RGBA: palette and low-depth pictures expand
    // to 8 bits and tRNS becomes alpha, 16-bit channels are stripped, gray becomes RGB, and an
    // opaque alpha is added where none exists.
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_add_alpha(s.png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image run every pass of an interlaced picture.
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    // After the transforms each row must be exactly 4 bytes per pixel; any other layout is
    // rejected, since the buffers below are sized for 4.
    if (png_get_rowbytes(s.png, s.info) != static_cast<png_size_t>(width) * 4) {
        s.error = "unsupported pixel layout";
        return false;
    }
    // The pixels are sized once and the row pointers point into them, so nothing may resize them
    // until png_read_image is done.
    s.rgba->resize(static_cast<std::size_t>(width) * height * 4);
    s.rows.resize(height);
    for (std::uint32_t y = 0; y < height; ++y) s.rows[y] = s.rgba->data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(s.png, s.rows.data());
    png_read_end(s.png, nullptr);
    return true;
}

}  // namespace

// EFBIG from the bounded read means the file is over the limit; any other errno is kept on the
// error.
std::vector<std::uint8_t> ReadPictureFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const int error = base::files::ReadWholeFile(path, bytes, kMaxPictureFileBytes);
    if (error == EFBIG) throw PictureError("picture file too large: " + path);
    if (error != 0) throw PictureError("cannot open picture file " + path + ": " + std::strerror(error), error);
    return bytes;
}

Picture ReadPng(const std::string& path) { return ReadPng(ReadPictureFile(path), path); }

Picture ReadPng(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    Picture picture;
    ReadPng(bytes, path, picture);
    return picture;
}

// Fills `picture` in place, so its pixel buffer can be reused from picture to picture.
void ReadPng(const std::vector<std::uint8_t>& bytes, const std::string& path, Picture& picture) {
    PngState s;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw PictureError("unsupported picture (not a PNG file): " + path);
    s.data = bytes.data() + 8;
    s.left = bytes.size() - 8;
    s.rgba = &picture.argb;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (!s.png) throw PictureError("out of memory reading " + path);
    s.info = png_create_info_struct(s.png);
    if (!s.info) throw PictureError("out of memory reading " + path);
    picture.width = picture.height = 0;
    picture.opaque = true;
    if (!DecodePng(s, picture.width, picture.height)) {
        // A cancel leaves as CompileCancelled, not as a damaged-file error.
        if (s.cancelled) throw CompileCancelled();
        throw PictureError("damaged or unsupported PNG file " + path + ": " + s.error);
    }
    // SWF bitmap sizes are 16-bit, a bound tighter or looser than the user limits depending on
    // kMaxPictureSide.
    if (picture.width == 0 || picture.height == 0 || picture.width > 65535 || picture.height > 65535)
        throw PictureError("picture size out of range: " + path);
    // Straight RGBA to premultiplied ARGB in place.
    std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
    std::uint8_t* p = picture.argb.data();
    bool opaque = true;
    // All four bytes are read before any is written, which turns RGBA into ARGB in place. Channels
    // are rounded to nearest: r 200 with a 128 gives (25600 + 127) / 255 = 100.
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
        if (a != 255) opaque = false;
        p[0] = static_cast<std::uint8_t>(a);
        p[1] = static_cast<std::uint8_t>((r * a + 127) / 255);
        p[2] = static_cast<std::uint8_t>((g * a + 127) / 255);
        p[3] = static_cast<std::uint8_t>((b * a + 127) / 255);
    }
    picture.opaque = opaque;
}

namespace {

// A process-wide hook called with each row number; SetJpegRowHook replaces it. When it returns
// true, compression is started again mid-way.
std::function<bool(std::uint32_t)>& JpegRowHook() {
    static std::function<bool(std::uint32_t)> hook;
    return hook;
}

// JpegErrorExit casts the library's error manager back to this struct, which relies on `manager`
// being its first member.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the library's message into the buffer, then jumps back to CompressJpeg's setjmp; it
// never returns into the library.
void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// The compressed bytes go into memory of our own. The library's memory destination frees its
// buffer when it grows it and tells where the bytes went only once finished: a cancel or an error
// in between would leave us a buffer it had freed, and the grown one lost.
struct JpegState {
    jpeg_compress_struct cinfo{};
    JpegError error{};
    jpeg_destination_mgr destination{};
    std::vector<std::uint8_t> bytes;  // the whole of it is the library's buffer until it finishes
    std::vector<std::uint8_t> row;
    bool created = false;
    ~JpegState() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

// The first buffer holds 16 KiB and doubles when full: 16, then 32, then 64 KiB.
constexpr std::size_t kJpegFirstBuffer = 16 * 1024;

JpegState& StateOf(j_compress_ptr cinfo) { return *static_cast<JpegState*>(cinfo->client_data); }

// The buffer is full: twice its size, the new half free. False without memory; nothing is
// thrown through the library's frames.
bool GrowJpegOutput(JpegState& s) noexcept {
    const std::size_t used = s.bytes.size();
    try {
        s.bytes.resize(used ? used * 2 : kJpegFirstBuffer);
    } catch (...) {
        return false;
    }
    s.destination.next_output_byte = s.bytes.data() + used;
    s.destination.free_in_buffer = s.bytes.size() - used;
    return true;
}

// The library leaves these by longjmp on its errors: nothing with a destructor lives here.
void StartJpegOutput(j_compress_ptr cinfo) {
    // Clearing first makes a restarted compression begin again with a fresh 16 KiB buffer.
    StateOf(cinfo).bytes.clear();
    if (!GrowJpegOutput(StateOf(cinfo))) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

// The library calls this when free_in_buffer reaches 0; TRUE tells it the grown buffer is ready.
boolean EmptyJpegOutput(j_compress_ptr cinfo) {
    if (!GrowJpegOutput(StateOf(cinfo))) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    return TRUE;
}

// Trims the unused tail, so the buffer holds exactly the compressed bytes.
void EndJpegOutput(j_compress_ptr cinfo) {
    JpegState& s = StateOf(cinfo);
    s.bytes.resize(s.bytes.size() - s.destination.free_in_buffer);
}

// Kept apart from EncodeJpeg so that nothing with a destructor lives in the frame that longjmp
// leaves; a cancel is thrown from here, never through the library.
bool CompressJpeg(JpegState& s, const Picture& picture, int quality) {
    // The error manager is installed before setjmp and before jpeg_create_compress, so that a
    // failure in creation also comes back through JpegErrorExit.
    s.cinfo.err = jpeg_std_error(&s.error.manager);
    s.error.manager.error_exit = JpegErrorExit;
    if (setjmp(s.error.jump)) return false;
    jpeg_create_compress(&s.cinfo);
    // Set right after creation, so the destructor releases the library's state even after a
    // longjmp or a thrown cancel.
    s.created = true;
    s.cinfo.client_data = &s;
    s.destination.init_destination = StartJpegOutput;
    s.destination.empty_output_buffer = EmptyJpegOutput;
    s.destination.term_destination = EndJpegOutput;
    s.cinfo.dest = &s.destination;
    s.cinfo.image_width = picture.width;
    s.cinfo.image_height = picture.height;
    // Three channels: the alpha byte is dropped, and the premultiplied color bytes are encoded as
    // they are.
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    jpeg_start_compress(&s.cinfo, TRUE);
    s.row.resize(static_cast<std::size_t>(picture.width) * 3);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        // Thrown from this frame, outside any library call; JpegState's destructor then releases
        // the compressor.
        if (s.cinfo.next_scanline % 64 == 0) ThrowIfCancelled();
        // Started again mid-way, the library fails as it does on damage.
        if (JpegRowHook() && JpegRowHook()(s.cinfo.next_scanline)) jpeg_start_compress(&s.cinfo, TRUE);
        const std::uint8_t* in =
            picture.argb.data() + static_cast<std::size_t>(s.cinfo.next_scanline) * picture.width * 4;
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            // Bytes 1 to 3 of each ARGB pixel are its R, G and B.
            s.row[x * 3] = in[x * 4 + 1];
            s.row[x * 3 + 1] = in[x * 4 + 2];
            s.row[x * 3 + 2] = in[x * 4 + 3];
        }
        JSAMPROW rows[1] = {s.row.data()};
        jpeg_write_scanlines(&s.cinfo, rows, 1);
    }
    // Calls EndJpegOutput, which trims `bytes` to the output.
    jpeg_finish_compress(&s.cinfo);
    return true;
}

}  // namespace

void SetJpegRowHook(std::function<bool(std::uint32_t row)> hook) { JpegRowHook() = std::move(hook); }

std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality) {
    JpegState s;
    if (!CompressJpeg(s, picture, quality)) throw PictureError(std::string("JPEG encoding failed: ") + s.error.message);
    return std::move(s.bytes);
}

// The z_stream lives on the heap, so its address stays fixed for zlib while the Deflater exists.
Deflater::Deflater(int level) : level_(level), stream_(std::make_unique<z_stream>()) {}

// The stream is ended first, since it may still hold blocks from the pool.
Deflater::~Deflater() {
    if (open_) deflateEnd(stream_.get());
    for (const Block& block : blocks_) std::free(block.memory);
}

// zlib's allocator. A released block of exactly the same size is handed out again, so streams made
// one after another at the same level reuse their memory. Null tells zlib it is out of memory.
void* Deflater::Allocate(void* self, unsigned items, unsigned size) {
    auto* deflater = static_cast<Deflater*>(self);
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    for (Block& block : deflater->blocks_)
        if (!block.used && block.size == bytes) {
            block.used = true;
            return block.memory;
        }
    void* memory = std::malloc(bytes);
    if (!memory) return nullptr;
    try {
        deflater->blocks_.push_back(Block{bytes, memory, true});
    } catch (...) {
        std::free(memory);
        return nullptr;
    }
    return memory;
}

// Only marks the block free; its memory stays in the pool until the destructor.
void Deflater::Release(void* self, void* memory) {
    for (Block& block : static_cast<Deflater*>(self)->blocks_)
        if (block.memory == memory) block.used = false;
}

// Starts a new stream, ending any one left open. The 256 KiB output window is allocated once and
// kept.
void Deflater::Begin() {
    z_stream& z = *stream_;
    if (open_) {
        deflateEnd(&z);
        open_ = false;
    }
    z = z_stream{};
    z.zalloc = Allocate;
    z.zfree = Release;
    z.opaque = this;
    if (deflateInit(&z, level_) != Z_OK) throw PictureError("zlib compression failed");
    open_ = true;
    if (chunk_.empty()) chunk_.resize(256 * 1024);
    z.next_out = chunk_.data();
    z.avail_out = static_cast<uInt>(chunk_.size());
}

// Appends what deflate wrote to the window, then gives deflate the whole window again.
void Deflater::Drain(std::vector<std::uint8_t>& out) {
    z_stream& z = *stream_;
    out.insert(out.end(), chunk_.data(), chunk_.data() + (chunk_.size() - z.avail_out));
    z.next_out = chunk_.data();
    z.avail_out = static_cast<uInt>(chunk_.size());
}

// Successive calls form one stream; the call with `last` finishes it, drains the window and ends
// the stream. 10 MiB of input runs as 4, 4 and 2 MiB rounds. An empty last call still makes one
// finishing round.
void Deflater::Feed(const std::uint8_t* data, std::size_t size, bool last, std::vector<std::uint8_t>& out) {
    // Once a stream has finished, further feeds throw until Begin starts another.
    if (!open_) throw PictureError("zlib compression failed");
    z_stream& z = *stream_;
    for (;;) {
        // In slices, so that a cancel is seen within a large picture; the stream's bytes do not
        // depend on how its input is cut.
        ThrowIfCancelled();
        NoteWork(WorkUnit::DeflateSlice);
        const uInt take = static_cast<uInt>(std::min<std::size_t>(size, kFeedSlice));
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = take;
        data += take;
        size -= take;
        const bool finish = last && size == 0;
        int result;
        do {
            result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) throw PictureError("zlib compression failed");
            // Draining whenever the window fills lets deflate go on however much it produces.
            if (z.avail_out == 0) Drain(out);
        } while (finish ? result != Z_STREAM_END : z.avail_in != 0);
        if (size == 0) break;
    }
    if (last) {
        Drain(out);
        deflateEnd(&z);
        open_ = false;
    }
}

// Always one complete stream: an empty list still gives a finished empty stream. The last piece is
// found by its address in the list.
void Deflater::Append(std::initializer_list<Piece> pieces, std::vector<std::uint8_t>& out) {
    Begin();
    if (pieces.size() == 0) Feed(nullptr, 0, true, out);
    for (const Piece& piece : pieces) Feed(piece.data, piece.size, &piece == pieces.end() - 1, out);
}

// The stream is opened here. If the thread cannot start, Give and Finish compress on the caller's
// thread instead.
DeflateThread::DeflateThread(int level) : deflater_(level) {
    deflater_.Begin();
    try {
        thread_ = std::thread(&DeflateThread::Work, this);
    } catch (const std::system_error&) {}
}

// Without a Finish, the worker is stopped and any pieces still queued are dropped.
DeflateThread::~DeflateThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DeflateThread::Give(std::vector<std::uint8_t> piece) {
    if (!thread_.joinable()) {
        deflater_.Feed(piece.data(), piece.size(), false, out_);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_.push_back(std::move(piece));
    }
    changed_.notify_all();
}

// Queues the final piece, waits for the worker to finish the stream, then joins it, so out_ and
// failure_ are read only after the worker is done.
std::vector<std::uint8_t> DeflateThread::Finish(std::vector<std::uint8_t> last) {
    if (!thread_.joinable()) {
        deflater_.Feed(last.data(), last.size(), true, out_);
        return std::move(out_);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_.push_back(std::move(last));
        lastGiven_ = true;
    }
    changed_.notify_all();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return finished_; });
    }
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return std::move(out_);
}

// Takes pieces in the order given and compresses each with the lock released. Finish queues the
// final piece and sets lastGiven_ under one lock, so the piece that empties the queue after that
// is the final one.
void DeflateThread::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !pieces_.empty(); });
        if (stop_) return;
        std::vector<std::uint8_t> piece = std::move(pieces_.front());
        pieces_.pop_front();
        const bool last = lastGiven_ && pieces_.empty();
        lock.unlock();
        // After a failure, later pieces are still taken but not compressed, so the worker still
        // reaches the final piece and signals Finish.
        if (!failure_) {
            try {
                deflater_.Feed(piece.data(), piece.size(), last, out_);
            } catch (...) {
                failure_ = std::current_exception();
            }
        }
        // The piece's memory is freed before locking again, not while the lock is held.
        piece = std::vector<std::uint8_t>();
        lock.lock();
        if (last) {
            finished_ = true;
            changed_.notify_all();
            return;
        }
    }
}

// One complete stream from a single buffer, using a Deflater of its own.
std::vector<std::uint8_t> Deflate(const std::uint8_t* data, std::size_t size, int level) {
    std::vector<std::uint8_t> out;
    Deflater(level).Append(data, size, out);
    return out;
}

}  // namespace tarnquill
