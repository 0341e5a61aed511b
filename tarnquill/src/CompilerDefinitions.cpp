// Shapes, pictures, sprites and buttons.
#include "Actions.h"
#include "CompilerInternal.h"
#include "Pictures.h"

#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "base/system/Cores.h"
#include "base/units/Units.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace tarnquill {

// Emit memoizes by definition address, so a definition referenced several times gets one character
// id and is written once. The visiting_ set holds the definitions still being emitted on the
// current call path. Meeting one of them again means it reaches itself through parts, button
// states or a timeline, and that is reported as an error. A definition is removed from visiting_
// and cached only once its own emit has returned.
std::uint16_t Compiler::Emit(const Definition& def) {
    auto found = ids_.find(&def);
    if (found != ids_.end()) return found->second;
    if (!visiting_.insert(&def).second) FailAt(def.where, "id", "\"" + def.id + "\" contains itself");
    std::uint16_t id = 0;
    switch (def.kind) {
    case DefKind::Rectangle:
    case DefKind::Oval:
        // A lone rectangle or oval is emitted as a shape whose only part is itself.
        id = EmitShape(def, {&def});
        break;
    case DefKind::Shape: {
        std::vector<const Definition*> parts;
        for (const auto& p : def.parts) parts.push_back(p.get());
        id = EmitShape(def, parts);
        break;
    }
    case DefKind::Image:
        id = EmitImage(def);
        break;
    case DefKind::Sprite:
        id = EmitSprite(def);
        break;
    case DefKind::Button:
        id = EmitButton(def);
        break;
    case DefKind::Font:
        id = EmitFont(def);
        break;
    case DefKind::Text:
        id = EmitText(def);
        break;
    case DefKind::Sound:
        id = EmitSound(def);
        break;
    }
    visiting_.erase(&def);
    ids_[&def] = id;
    return id;
}

// Normalizes negative sizes so that min is never above max. For example, x 100 with width -40
// gives xMin 60 and xMax 100. Rect is built in the order xMin, xMax, yMin, yMax.
Rect Compiler::Bounds(const Definition& d) {
    std::int32_t x0 = std::min(d.x, d.x + d.width), x1 = std::max(d.x, d.x + d.width);
    std::int32_t y0 = std::min(d.y, d.y + d.height), y1 = std::max(d.y, d.y + d.height);
    return Rect{x0, x1, y0, y1};
}

bool Compiler::Contains(const Rect& outer, const Rect& inner) {
    return outer.xMin <= inner.xMin && outer.yMin <= inner.yMin && outer.xMax >= inner.xMax && outer.yMax >= inner.yMax;
}

// Each part keeps its own fill entry so that overlapping parts paint over each other
// instead of cancelling. A transparent part lying inside an earlier opaque rectangle is
// cut out of it as a hole (that is how masks leave an opening); any other transparent
// part stays as an invisible, clickable area.
std::uint16_t Compiler::EmitShape(const Definition& def, const std::vector<const Definition*>& parts) {
    struct Entry {
        std::uint32_t rgb;
        std::uint8_t alpha;
    };
    std::vector<Entry> fills;
    // fillOf[i] is the 1-based index of part i's own fill entry, and holeOf[i] is the 1-based fill
    // of the rectangle it cuts into. In both, 0 means none, matching the shape records where fill
    // 0 means no fill.
    std::vector<int> fillOf(parts.size(), 0), holeOf(parts.size(), 0);
    Rect bounds;
    bool first = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Definition& p = *parts[i];
        Rect r = Bounds(p);
        // The first part seeds the bounds. Every part then widens them, including a part with no
        // fill style, because this happens before that check.
        if (first) bounds = r;
        bounds = Rect{std::min(bounds.xMin, r.xMin), std::max(bounds.xMax, r.xMax), std::min(bounds.yMin, r.yMin),
                      std::max(bounds.yMax, r.yMax)};
        first = false;
        if (p.fillStyle.empty()) {
            warnings_.push_back(
                FormatError("no fill style: the part is invisible", p.where.element, "fillStyle", p.where.line));
            continue;
        }
        const FillStyle& style = Style(p);
        if (style.alpha == 0) {
            // Walks backwards from i-1 down to 0 (the j-- > 0 form stops after j is 0), so the
            // nearest earlier enclosing rectangle wins.
            for (std::size_t j = i; j-- > 0;) {
                const Definition& q = *parts[j];
                // fillOf[j] is 0 for parts that have no fill entry of their own (no style, or
                // themselves holes), so those can never be cut into.
                if (fillOf[j] && fills[fillOf[j] - 1].alpha != 0 && q.kind == DefKind::Rectangle &&
                    Contains(Bounds(q), r)) {
                    // For example, parts [opaque rect 0..100, transparent rect 20..40] give fills
                    // [rect] and holeOf[1] = 1. No entry is added for the hole, and it is drawn
                    // with fill 1.
                    holeOf[i] = fillOf[j];
                    break;
                }
            }
            if (holeOf[i]) continue;
        }
        fills.push_back(Entry{style.rgb, style.alpha});
        // Stored after the push_back, so the value is 1-based.
        fillOf[i] = static_cast<int>(fills.size());
    }
    BitWriter w;
    std::uint16_t id = NewCharacterId(def.where);
    w.U16(id);
    WriteRect(w, bounds);
    WriteFillCount(w, fills.size());
    for (const Entry& e : fills) {
        // 0x00 is a solid fill, followed by RGB and then alpha, because DefineShape3 colors carry
        // alpha.
        w.U8(0x00);
        w.U8(static_cast<std::uint8_t>(e.rgb >> 16));
        w.U8(static_cast<std::uint8_t>(e.rgb >> 8));
        w.U8(static_cast<std::uint8_t>(e.rgb));
        w.U8(e.alpha);
    }
    w.U8(0);  // no line styles
    // Fill indices run 1..fills.size(), so this many bits hold the largest. Line bits are 0
    // because no line style exists.
    int fillBits = UnsignedBitCount(fills.size());
    w.Bits(static_cast<std::uint32_t>(fillBits), 4);
    w.Bits(0, 4);
    ShapeBuilder shape(fillBits);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A hole is drawn with the fill of the rectangle enclosing it. Parts with neither value
        // (no fill style) draw nothing, though they still count toward the bounds.
        int fill = fillOf[i] ? fillOf[i] : holeOf[i];
        if (!fill) continue;
        const Definition& p = *parts[i];
        if (p.kind == DefKind::Oval)
            shape.Ellipse(p.x, p.y, p.width, p.height, 0, fill);
        else
            shape.Rectangle(p.x, p.y, p.width, p.height, 0, fill);
    }
    shape.End();
    w.Bytes(shape.Writer().Data());
    WriteTag(out_, kDefineShape3, w.Data());
    return id;
}

// Counts below 255 take one byte. Anything larger writes the escape byte 0xff, then the count as
// 16 bits, so 300 becomes 0xff followed by 300.
void Compiler::WriteFillCount(BitWriter& w, std::size_t count) {
    if (count < 255) {
        w.U8(static_cast<std::uint8_t>(count));
    } else {
        w.U8(0xff);
        w.U16(static_cast<std::uint16_t>(count));
    }
}

// src is converted from UTF-8 and given native separators. A leading '/' keeps it as is, and an
// empty base leaves it relative. Otherwise exactly one '/' joins the two, so "slides" and
// "img/a.png" give "slides/img/a.png".
std::string ResolvePath(const std::string& baseFolder, const std::string& src) {
    // Either separator; a name's own bytes come as the driver holds them (a backslash, a byte
    // that is not UTF-8) and go to the file system as they were.
    std::string path = base::files::NativePath(base::encodings::WideFromUtf8(src));
    if (!path.empty() && path[0] == '/') return path;
    // The base folder is a file-system name already: its bytes are its own.
    std::string base = baseFolder;
    if (base.empty()) return path;
    if (base.back() != '/') base += '/';
    return base + path;
}

// Writes a DefineShape3 with an empty rectangle, no fill or line styles and zero style bit counts.
// The 6 zero bits are the end-of-shape record, and Align pads them to a byte. Callers get a valid
// character id that draws nothing.
std::uint16_t Compiler::EmitEmptyShape(const Definition& def) {
    BitWriter w;
    std::uint16_t id = NewCharacterId(def.where);
    w.U16(id);
    WriteRect(w, Rect{});
    w.U8(0);
    w.U8(0);
    w.Bits(0, 8);
    w.Bits(0, 6);
    w.Align();
    WriteTag(out_, kDefineShape3, w.Data());
    return id;
}

namespace {

// Carries a read failure as data (message and file error) in a bitmap flagged unreadable, so it
// reaches EmitImage even when the read ran on a worker thread.
ImageBitmap UnreadableBitmap(const PictureError& error) {
    ImageBitmap bitmap;
    bitmap.unreadable = true;
    bitmap.readError = error.what();
    bitmap.readFileError = error.FileError();
    return bitmap;
}

}  // namespace

// A PictureError marks the bitmap unreadable. Any other exception is stored in failure, and
// EmitImage rethrows it later.
ImageBitmap MakeImageBitmap(const std::string& path, int jpegQuality, BitmapWork& work) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadPictureFile(path);
    } catch (const PictureError& e) {
        return UnreadableBitmap(e);
    } catch (...) {
        ImageBitmap bitmap;
        bitmap.failure = std::current_exception();
        return bitmap;
    }
    return MakeImageBitmap(bytes, path, jpegQuality, work);
}

// Decodes the PNG into work.picture, so the buffers are reused across jobs, then builds the tag
// body without the character id, which EmitImage prepends. A decode error here sets readError but
// not readFileError.
ImageBitmap MakeImageBitmap(const std::vector<std::uint8_t>& bytes, const std::string& path, int jpegQuality,
                            BitmapWork& work) {
    ImageBitmap bitmap;
    Picture& picture = work.picture;
    try {
        ReadPng(bytes, path, picture);
    } catch (const PictureError& e) {
        bitmap.unreadable = true;
        bitmap.readError = e.what();
        return bitmap;
    } catch (...) {
        bitmap.failure = std::current_exception();
        return bitmap;
    }
    bitmap.width = picture.width;
    bitmap.height = picture.height;
    try {
        BitWriter b;
        bitmap.tag = kDefineBitsLossless2;
        if (jpegQuality > 0) {
            // With a positive quality the body is a 32-bit JPEG length, the JPEG bytes, and then a
            // deflated alpha plane of one byte per pixel.
            bitmap.tag = kDefineBitsJPEG3;
            std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, jpegQuality);
            std::vector<std::uint8_t>& alpha = work.alpha;
            alpha.resize(static_cast<std::size_t>(picture.width) * picture.height);
            // argb holds 4 bytes per pixel with alpha first, so byte i*4 is pixel i's alpha.
            for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = picture.argb[i * 4];
            // The capacity is a guess: the 4-byte length, the JPEG, roughly 1/64 of the alpha
            // plane once deflated, plus slack.
            b.Data().reserve(4 + jpeg.size() + alpha.size() / 64 + 64);
            b.U32(static_cast<std::uint32_t>(jpeg.size()));
            b.Bytes(jpeg);
            work.deflater.Append(alpha.data(), alpha.size(), b.Data());
        } else {
            b.U8(5);  // 32-bit premultiplied ARGB
            b.U16(static_cast<std::uint16_t>(picture.width));
            b.U16(static_cast<std::uint16_t>(picture.height));
            work.deflater.Append(picture.argb.data(), picture.argb.size(), b.Data());
        }
        bitmap.body = std::move(b.Data());
    } catch (...) {
        bitmap.failure = std::current_exception();
    }
    return bitmap;
}

ImageBitmaps::ImageBitmaps(unsigned threads) : threads_(threads) {}

// stop_ makes Claim refuse any further job, so workers return after their current one even if jobs
// are still waiting. Joining happens outside the lock so they can take it to finish.
ImageBitmaps::~ImageBitmaps() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    added_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Queues a job under the lock and indexes it by its definition. It starts workers lazily: a single
// job gets none. From the second job on there are min(threads_, count) workers, so with threads_ 3
// the counts after four Adds are 0, 2, 3 and 3.
void ImageBitmaps::Add(Job job) {
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index_.emplace(job.def, jobs_.size());
        jobs_.push_back(std::move(job));
        slots_.emplace_back();
        count = jobs_.size();
    }
    added_.notify_one();
    const std::size_t wanted = count < 2 ? 0 : std::min<std::size_t>(threads_, count);
    while (workers_.size() < wanted) {
        try {
            workers_.emplace_back(&ImageBitmaps::Work, this);
        } catch (const std::system_error&) {
            // Lowering threads_ stops later Adds from retrying. Jobs no worker reaches are run by
            // Take on the caller's thread.
            threads_ = static_cast<unsigned>(workers_.size());  // fewer workers; what none makes is made when taken
            break;
        }
    }
}

// Closing lets idle workers exit once nothing is left to claim, instead of waiting on added_ for
// more jobs.
void ImageBitmaps::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    added_.notify_all();
}

// Must be called with mutex_ held. next_ only moves forward, skipping slots no longer Waiting
// (such as those Take ran itself), so each job is claimed once.
bool ImageBitmaps::Claim(std::size_t& i) {
    while (next_ < jobs_.size() && slots_[next_].state != State::Waiting) ++next_;
    if (stop_ || next_ >= jobs_.size()) return false;
    i = next_++;
    slots_[i].state = State::Running;
    return true;
}

// Each worker owns one BitmapWork, reused for every job it runs. The lock is held except while
// running a job, and a worker sleeps on added_ only when nothing is claimable and the queue is
// neither stopped nor closed.
void ImageBitmaps::Work() {
    BitmapWork work;
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::size_t i;;) {
        if (Claim(i)) {
            lock.unlock();
            Run(i, work);
            lock.lock();
        } else if (stop_ || closed_) {
            return;
        } else {
            added_.wait(lock);
        }
    }
}

void ImageBitmaps::Run(std::size_t i, BitmapWork& work) {
    const Job* found = nullptr;
    {
        // The queue may be growing: its elements stay in place, its index does not.
        std::lock_guard<std::mutex> lock(mutex_);
        found = &jobs_[i];
    }
    const Job& job = *found;
    ImageBitmap bitmap;
    std::shared_ptr<Shared> sameAs, made;
    try {
        const std::vector<std::uint8_t> bytes = ReadPictureFile(job.path);
        // Pictures with the same bytes and quality make the same bitmap: it is made once
        // (slides often repeat a picture, each in a file of its own).
        std::string key(reinterpret_cast<const char*>(&job.jpegQuality), sizeof job.jpegQuality);
        key.append(bytes.begin(), bytes.end());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = byContent_.find(key);
            if (found != byContent_.end()) {
                sameAs = found->second;
            } else {
                made = std::make_shared<Shared>();
                byContent_.emplace(std::move(key), made);
            }
        }
        // Only the first job with a key builds the bitmap. Later ones keep sameAs and leave their
        // own result empty.
        if (made) bitmap = MakeImageBitmap(bytes, job.path, job.jpegQuality, work);
    } catch (const PictureError& e) {
        bitmap = UnreadableBitmap(e);
    } catch (...) {
        bitmap = ImageBitmap();
        bitmap.failure = std::current_exception();
    }
    auto result = sameAs ? nullptr : std::make_shared<const ImageBitmap>(std::move(bitmap));
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a usable bitmap is shared. done is set even on failure so that Take, waiting on
    // sameAs->done, wakes up and rebuilds for its own file.
    if (made) {
        if (!result->unreadable && !result->failure) made->bitmap = result;
        made->done = true;
    }
    slots_[i].bitmap = std::move(result);
    slots_[i].sameAs = std::move(sameAs);
    slots_[i].state = State::Done;
    done_.notify_all();
}

// Returns null for a definition never queued or already taken, and EmitImage then builds it
// itself. A Waiting job is marked Running under the lock before it runs here, so no worker claims
// it too. While a worker still holds it, the caller runs other waiting jobs and sleeps on done_
// only when none can be claimed.
std::shared_ptr<const ImageBitmap> ImageBitmaps::Take(const Definition* def) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = index_.find(def);
    if (found == index_.end()) return nullptr;
    const std::size_t i = found->second;
    Slot& slot = slots_[i];
    if (slot.state == State::Taken) return nullptr;
    if (slot.state == State::Waiting) {
        slot.state = State::Running;
        lock.unlock();
        Run(i, takerWork_);
        lock.lock();
    }
    for (std::size_t other; slot.state != State::Done;) {
        if (!Claim(other)) {
            done_.wait(lock);
            continue;
        }
        lock.unlock();
        Run(other, takerWork_);
        lock.lock();
    }
    slot.state = State::Taken;
    std::shared_ptr<const ImageBitmap> bitmap = std::move(slot.bitmap);
    if (const std::shared_ptr<Shared> sameAs = std::move(slot.sameAs)) {
        // Whoever makes it is at work on it now.
        done_.wait(lock, [&] { return sameAs->done; });
        bitmap = sameAs->bitmap;
        if (!bitmap) {
            lock.unlock();
            // It failed for the other file: this one reports its own error, naming itself.
            bitmap =
                std::make_shared<const ImageBitmap>(MakeImageBitmap(jobs_[i].path, jobs_[i].jpegQuality, takerWork_));
        }
    }
    return bitmap;
}

// Leaves one core to the compiling thread, capped at kMaxImageThreads: 8 cores give 7 and a single
// core gives 1.
unsigned ImageBitmapThreads() {
    const unsigned cores = base::system::UsableCores();
    return std::min(Compiler::kMaxImageThreads, cores > 1 ? cores - 1 : 1);
}

std::uint16_t Compiler::EmitImage(const Definition& def) {
    // Take returns null when the definition was not queued, and then the bitmap is built here
    // synchronously.
    std::shared_ptr<const ImageBitmap> taken = imageBitmaps_.Take(&def);
    if (!taken) {
        BitmapWork work;
        taken = std::make_shared<const ImageBitmap>(MakeImageBitmap(ResolvePath(def.src), def.jpegQuality, work));
    }
    const ImageBitmap& bitmap = *taken;
    if (bitmap.unreadable) {
        // FailAt does not return (EmitSpriteFromFile ends on it), so the warning and the empty
        // shape apply only when ignoreErrors is set.
        if (!options_.ignoreErrors) FailAt(def.where, "src", bitmap.readError, bitmap.readFileError);
        warnings_.push_back(FormatError(bitmap.readError, def.where.element, "src", def.where.line));
        return EmitEmptyShape(def);
    }
    if (bitmap.failure) std::rethrow_exception(bitmap.failure);
    std::uint16_t bitmapId = NewCharacterId(def.where);
    // The tag length counts the 2-byte bitmap id written next, low byte first, ahead of the body.
    WriteTagHeader(out_, bitmap.tag, 2 + bitmap.body.size(), true);
    out_.push_back(static_cast<std::uint8_t>(bitmapId));
    out_.push_back(static_cast<std::uint8_t>(bitmapId >> 8));
    out_.insert(out_.end(), bitmap.body.begin(), bitmap.body.end());
    // Only the width and height are used from this Picture.
    const Picture picture{bitmap.width, bitmap.height, {}, true};

    // Width and height 0 mean the picture's own size.
    std::int64_t w = def.width ? def.width : static_cast<std::int64_t>(picture.width) * base::units::kTwipsPerPixel;
    std::int64_t h = def.height ? def.height : static_cast<std::int64_t>(picture.height) * base::units::kTwipsPerPixel;
    BitWriter s;
    std::uint16_t id = NewCharacterId(def.where);
    s.U16(id);
    WriteRect(s, Rect{def.x, static_cast<std::int32_t>(def.x + w), def.y, static_cast<std::int32_t>(def.y + h)});
    s.U8(1);
    s.U8(def.smoothing ? 0x41 : 0x43);  // clipped bitmap, smoothed or not
    s.U16(bitmapId);
    Placement m;
    // The fill matrix stretches bitmap pixels to the placed size. For example, a 100-pixel-wide
    // picture with width 3000 gives a = 30. tx and ty put its corner at the rectangle's corner.
    m.a = static_cast<double>(w) / picture.width;
    m.d = static_cast<double>(h) / picture.height;
    m.tx = def.x;
    m.ty = def.y;
    WriteMatrix(s, m);
    // No line styles; 1 fill bit and 0 line bits, and the rectangle uses fill 1.
    s.U8(0);
    s.Bits(1, 4);
    s.Bits(0, 4);
    ShapeBuilder shape(1);
    shape.Rectangle(def.x, def.y, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), 0, 1);
    shape.End();
    s.Bytes(shape.Writer().Data());
    WriteTag(out_, kDefineShape3, s.Data());
    return id;
}

std::uint16_t Compiler::EmitSprite(const Definition& def) {
    if (!def.src.empty()) return EmitSpriteFromFile(def);
    // References are emitted first so every character the frames place is already defined and has
    // an id. Emit's memo keeps this from writing anything twice.
    Plan plan = MakePlan(*def.timeline, def.where);
    for (const Definition* ref : plan.references) Emit(*ref);
    std::vector<std::uint8_t> body;
    std::uint16_t id = NewCharacterId(def.where);
    body.push_back(static_cast<std::uint8_t>(id));
    body.push_back(static_cast<std::uint8_t>(id >> 8));
    // The frame count is written as 16 bits, low byte first. The body then ends with an End tag
    // inside the DefineSprite.
    body.push_back(static_cast<std::uint8_t>(plan.frameCount));
    body.push_back(static_cast<std::uint8_t>(plan.frameCount >> 8));
    FrameState state;
    for (std::uint32_t f = 0; f < plan.frameCount; ++f) EmitFrame(plan, f, state, body);
    WriteTag(body, kEnd, {});
    WriteTag(out_, kDefineSprite, body);
    return id;
}

std::uint16_t Compiler::EmitButton(const Definition& def) {
    // One record per distinct object, carrying every state it appears in.
    const std::string* states[4] = {&def.up, &def.over, &def.down, &def.hit};
    std::vector<std::pair<const Definition*, std::uint8_t>> records;
    for (int s = 0; s < 4; ++s) {
        if (states[s]->empty()) continue;
        static const char* const names[4] = {"up", "over", "down", "hit"};
        const Definition& target = Lookup(*states[s], def.where, names[s]);
        if (!IsPlaceable(target.kind)) FailAt(def.where, names[s], "\"" + *states[s] + "\" cannot be shown");
        // Emitting the target first makes sure CharacterOf can find its id. A state that leads
        // back to this button is caught by Emit's check.
        Emit(target);
        auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == &target; });
        if (it == records.end())
            records.emplace_back(&target, static_cast<std::uint8_t>(1u << s));
        else
            it->second |= static_cast<std::uint8_t>(1u << s);
    }
    BitWriter w;
    std::uint16_t id = NewCharacterId(def.where);
    w.U16(id);
    w.U8(def.menu ? 1 : 0);
    BitWriter rest;
    // Depths follow the first appearance of each object, starting at 1. Each record has an
    // identity matrix and an all-zero color transform.
    std::uint16_t depth = 1;
    for (const auto& r : records) {
        rest.U8(r.second);  // bit 0 up, 1 over, 2 down, 3 hit
        rest.U16(CharacterOf(*r.first));
        rest.U16(depth++);
        WriteMatrix(rest, Placement{});
        std::int32_t none[4] = {0, 0, 0, 0};
        WriteColorTransform(rest, none);
    }
    // A zero byte ends the character records.
    rest.U8(0);
    std::uint16_t actionOffset = 0;
    if (!def.actions.empty()) {
        // The offset counts from the offset field itself, hence the extra 2 over the records'
        // size. It stays 0 when the button has no actions.
        actionOffset = static_cast<std::uint16_t>(std::min<std::size_t>(rest.Size() + 2, 0xffff));
        if (rest.Size() + 2 > 0xffff) FailAt(def.where, "", "button too large");
        // A next-record offset of 0 marks this condition record as the last.
        rest.U16(0);    // last condition record
        rest.U8(0x08);  // on release (over, down -> over, up)
        rest.U8(0x00);
        rest.Bytes(EncodeActions(def.actions));
    }
    w.U16(actionOffset);
    w.Bytes(rest.Data());
    WriteTag(out_, kDefineButton2, w.Data());
    return id;
}

}  // namespace tarnquill
