/*
 * Turns WAV and MP3 file bytes into the Sound records that DefineSound takes, and encodes
 * uncompressed sounds as MP3. ParseSound picks a reader from the file's first bytes. ParseWav
 * walks the RIFF chunks and either copies samples a movie can carry as they are or resamples them
 * through ConvertSamples and SampleAt. ParseMp3 skips tags and copies whole layer III frames,
 * found by ReadFrameHeader, behind a two-byte count of samples to skip. EncodeMp3 feeds PCM
 * samples to LAME in pieces and sends the result back through ParseSound, so its frames pass the
 * same checks as a file's before the skip count is written over the first two bytes.
 */
#include "Sounds.h"

#include "Files.h"

#include "base/bytes/ByteView.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>

namespace tarnquill {
namespace {

// Maps a rate in Hz to the two-bit rate code of a sound record. The three spellings of the lowest
// rate all give 0. Any rate not listed gives -1, which callers take to mean the samples must be
// converted (WAV) or refused (MP3).
int RateCode(std::uint32_t hz) {
    switch (hz) {
    case 5500:
    case 5512:
    case 5513:
        return 0;
    case 11025:
        return 1;
    case 22050:
        return 2;
    case 44100:
        return 3;
    default:
        return -1;
    }
}

// The lowest movie rate that loses none of the source's, 44100 Hz at most.
std::uint32_t MovieRateFor(std::uint32_t hz) {
    // Rates are tried from the lowest up: 8000 Hz gives 11025, 22050 gives 22050, and anything
    // above 22050 gives 44100, so 48000 Hz is lowered.
    for (std::uint32_t r : {5512u, 11025u, 22050u})
        if (hz <= r) return r;
    return 44100;
}

// One sample of a PCM or floating-point frame as a value in [-1, 1].
double SampleAt(const std::uint8_t* p, std::uint32_t bits, bool floating) {
    // Floating-point samples out of range are clamped, and NaN or infinity becomes silence.
    // Integer samples are read little-endian.
    if (floating) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? std::clamp(static_cast<double>(f), -1.0, 1.0) : 0.0;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? std::clamp(d, -1.0, 1.0) : 0.0;
    }
    switch (bits) {
    case 8:
        // Eight-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0, and 255 gives
        // about 0.992.
        return (static_cast<int>(p[0]) - 128) / 128.0;
    case 16:
        return static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0;
    case 24:
        // The three bytes go into the top of a 32-bit word so the cast to int32 carries the sign,
        // then the word is divided by 2^31: bytes 00 00 80 give 0x80000000, which is -1.0.
        return static_cast<std::int32_t>((std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) |
                                         (std::uint32_t(p[2]) << 24)) /
               2147483648.0;
    // Any other width reaching here is 32 bits, since ParseWav admits only 8, 16, 24 and 32
    // integer bits.
    default:
        return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                         (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24)) /
               2147483648.0;
    }
}

// Samples a movie cannot carry as they are (another rate, 24 or 32 bits, floating point) become
// 16-bit samples at the nearest movie rate above theirs, by linear interpolation.
void ConvertSamples(Sound& s, const std::uint8_t* data, std::uint32_t frames, std::uint32_t channels,
                    std::uint32_t bits, bool floating, std::uint32_t rate, const std::string& path) {
    // The output frame count rounds up so the last source frame is covered: 100 frames at 8000 Hz
    // become ceil(100 × 11025 / 8000) = 138 frames at 11025 Hz.
    const std::uint32_t target = MovieRateFor(rate);
    const std::uint64_t outFrames = frames == 0 ? 0 : (static_cast<std::uint64_t>(frames) * target + rate - 1) / rate;
    // The output, two bytes per sample and channel, may be at most four times the largest sound
    // file. Frames and rate come from the WAV header, so this check runs before any memory is
    // reserved.
    if (outFrames * channels * 2 > kMaxSoundFileBytes * 4)
        throw InputError("WAV file " + path + " is too long to convert to " + std::to_string(target) + " Hz");
    const std::uint32_t frameBytes = channels * bits / 8, sampleBytes = bits / 8;
    s.data.clear();
    s.data.reserve(static_cast<std::size_t>(outFrames * channels * 2));
    for (std::uint64_t i = 0; i < outFrames; ++i) {
        // Output frame i sits at source position i × rate / target. k is the frame before it and
        // next is the one after, held to the last frame so the final output frames read no further
        // than the data. When frames is zero, outFrames is zero and this loop does not run.
        const double at = static_cast<double>(i) * rate / target;
        const std::uint32_t k = static_cast<std::uint32_t>(at);
        const std::uint32_t next = std::min(k + 1, frames - 1);
        const double t = at - k;
        for (std::uint32_t c = 0; c < channels; ++c) {
            const double a = SampleAt(data + std::size_t(k) * frameBytes + c * sampleBytes, bits, floating);
            const double b = SampleAt(data + std::size_t(next) * frameBytes + c * sampleBytes, bits, floating);
            // Linear interpolation between the two samples, scaled to 16 bits and clamped so +1.0
            // becomes 32767, then written low byte first.
            const long v = std::lround(std::clamp((a + (b - a) * t) * 32768.0, -32768.0, 32767.0));
            s.data.push_back(static_cast<std::uint8_t>(v & 0xff));
            s.data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
        }
    }
    // RateCode always finds a code here, since MovieRateFor returns only rates RateCode lists.
    s.rateCode = RateCode(target);
    s.rateHz = target;
    s.sixteenBit = true;
    s.sampleCount = static_cast<std::uint32_t>(outFrames);
}

// Walks the RIFF chunks from byte 12, past the header ParseSound already checked, until the first
// data chunk. A format chunk must come before it.
Sound ParseWav(const std::vector<std::uint8_t>& b, const std::string& path) {
    auto damaged = [&](const std::string& why) { return InputError("WAV file " + path + " is damaged: " + why); };
    std::size_t pos = 12;
    bool haveFormat = false;
    std::uint32_t channels = 0, rate = 0, bits = 0, blockAlign = 0;
    bool floating = false;
    const base::bytes::ByteView file(b);
    // The chunk size is widened to 64 bits before body + size is formed, so a size near 2^32
    // cannot wrap the end check.
    while (pos + 8 <= b.size()) {
        const std::uint8_t* chunk = &b[pos];
        std::uint64_t size = file.U32(pos + 4);
        std::size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + size > b.size()) throw damaged("short format chunk");
            std::uint32_t tag = file.U16(body);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the sub-format's first bytes.
            if (tag == 0xfffe && size >= 40) tag = file.U16(body + 24);
            // Tag 1 is integer PCM and tag 3 is floating point; any other format is refused before
            // its fields are read.
            if (tag != 1 && tag != 3)
                throw InputError("WAV file " + path + " is not PCM (format " + std::to_string(tag) +
                                 "); only PCM WAV and MP3 sounds are supported");
            floating = tag == 3;
            channels = file.U16(body + 2);
            rate = file.U32(body + 4);
            blockAlign = file.U16(body + 12);
            bits = file.U16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw damaged("sound data before its format");
            if (body + size > b.size()) throw damaged("the sound data runs past the end of the file");
            if (channels != 1 && channels != 2)
                throw InputError("WAV file " + path + " has " + std::to_string(channels) +
                                 " channels; mono and stereo are supported");
            const bool integerBits = !floating && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (!integerBits && !(floating && (bits == 32 || bits == 64)))
                throw InputError("WAV file " + path + " has " + std::to_string(bits) + "-bit " +
                                 (floating ? "floating-point " : "") +
                                 "samples; 8, 16, 24 and 32 bits and 32- and 64-bit floating point are supported");
            if (rate < 1000 || rate > 384000)
                throw InputError("WAV file " + path + " is sampled at " + std::to_string(rate) +
                                 " Hz; 1000 to 384000 Hz are supported");
            std::uint32_t frameBytes = channels * bits / 8;
            // The block alignment must equal one frame's bytes, for example 4 for 16-bit stereo;
            // the frame count below divides by it.
            if (blockAlign != frameBytes) throw damaged("block size does not match the sample format");
            Sound s;
            s.format = 3;
            s.stereo = channels == 2;
            // Only whole frames of the chunk count: a 1001-byte chunk of 16-bit stereo holds 250.
            const std::uint32_t frames = static_cast<std::uint32_t>(size / frameBytes);
            const int code = RateCode(rate);
            // Only 8- and 16-bit integer samples at a listed rate are copied as they are.
            // Everything else, including floating point at 44100 Hz, goes through ConvertSamples.
            if (code >= 0 && !floating && (bits == 8 || bits == 16)) {
                s.rateCode = code;
                s.rateHz = rate;
                s.sixteenBit = bits == 16;
                s.sampleCount = frames;
                // A partial sample frame at the end is dropped.
                s.data.assign(b.begin() + body, b.begin() + body + static_cast<std::size_t>(frames) * frameBytes);
            } else {
                ConvertSamples(s, &b[body], frames, channels, bits, floating, rate, path);
            }
            return s;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        pos = body + size + (size & 1);
    }
    // Running out of chunks ends here, and the message tells whether the format chunk was ever
    // seen.
    throw damaged(haveFormat ? "no sound data" : "no format chunk");
}

// What one MPEG audio frame header gives: frame length in bytes, sample rate, samples per frame,
// whether it is mono, and the layer number 1 to 3. length and samples are filled only for layer
// III.
struct FrameHeader {
    std::uint32_t length = 0, rate = 0, samples = 0;
    bool mono = false;
    int layer = 0;
};

// Decodes the four header bytes at p, which the caller must have. Returns false when the sync bits
// are missing or a field holds a value the code rejects.
bool ReadFrameHeader(const std::uint8_t* p, FrameHeader& h) {
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return false;
    int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = (p[1] >> 1) & 3;    // 1 layer III, 2 layer II, 3 layer I
    int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    // The two layer bits count down, so 4 - layer gives the layer number: bits 1 give layer III.
    h.layer = 4 - layer;
    static const int kRates[3] = {44100, 48000, 32000};
    // MPEG 2 halves the MPEG 1 rate and MPEG 2.5 quarters it: index 0 gives 44100, 22050 or 11025
    // Hz.
    h.rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    // Channel mode 3 is single channel; every other mode has two channels.
    h.mono = (p[3] >> 6) == 3;
    if (h.layer != 3) return true;
    static const int kMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    int kbps = version == 3 ? kMpeg1[bitrateIndex] : kMpeg2[bitrateIndex];
    h.samples = version == 3 ? 1152 : 576;
    // At 128 kbps and 44100 Hz, MPEG 1 gives 144000 × 128 / 44100 = 417 bytes, or 418 with
    // padding. Bit-rate index 0 gives length 0, which the caller refuses as a free bit rate.
    h.length = kbps ? (version == 3 ? 144000u : 72000u) * kbps / h.rate + padding : 0;
    return true;
}

Sound ParseMp3(const std::vector<std::uint8_t>& b, const std::string& path) {
    auto damaged = [&](const std::string& why) { return InputError("MP3 file " + path + " is damaged: " + why); };
    std::size_t pos = 0;
    // Each leading ID3v2 tag is skipped. Its size is four bytes of seven bits each, and flag 0x10
    // adds a ten-byte footer; a size byte with its top bit set makes the tag unreadable.
    while (pos + 10 <= b.size() && std::memcmp(&b[pos], "ID3", 3) == 0) {
        const std::uint8_t* h = &b[pos];
        if ((h[6] | h[7] | h[8] | h[9]) & 0x80) throw damaged("bad ID3 tag size");
        std::uint64_t size = (static_cast<std::uint64_t>(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
        pos += 10 + size + ((h[5] & 0x10) ? 10 : 0);
    }
    Sound s;
    s.format = 2;
    s.sixteenBit = true;
    s.data = {0, 0};  // no samples to skip at the start
    std::uint64_t samples = 0;
    bool first = true;
    while (pos < b.size()) {
        // Fewer than four bytes left cannot hold a header; they end the stream only when all of
        // them are zero.
        if (b.size() - pos < 4) {
            bool zeros = true;
            for (std::size_t i = pos; i < b.size(); ++i) zeros = zeros && b[i] == 0;
            if (zeros) break;
            throw damaged("truncated frame header at byte " + std::to_string(pos));
        }
        const std::uint8_t* p = &b[pos];
        if (std::memcmp(p, "TAG", 3) == 0 || (b.size() - pos >= 8 && std::memcmp(p, "APETAGEX", 8) == 0) ||
            (b.size() - pos >= 6 && std::memcmp(p, "LYRICS", 6) == 0))
            break;  // trailing metadata
        FrameHeader h;
        if (!ReadFrameHeader(p, h)) {
            bool zeros = true;
            // Zero bytes after a header that does not decode end the stream only once a frame has
            // been read. Zeros or garbage from the very start mean the file is damaged.
            for (std::size_t i = pos; i < b.size() && zeros; ++i) zeros = b[i] == 0;
            if (zeros && !first) break;  // padding after the last frame
            throw damaged("no frame at byte " + std::to_string(pos));
        }
        if (h.layer != 3)
            throw InputError("sound file " + path + " is MPEG layer " + std::to_string(h.layer) +
                             " audio; only MP3 (layer III) is supported");
        if (h.length == 0) throw InputError("MP3 file " + path + " uses a free bit rate, which is not supported");
        if (h.length < 4) throw damaged("frame shorter than its header");
        // The first frame fixes the rate and channels for the whole sound. A RateCode below 1
        // refuses both 0 and -1, so only 11025, 22050 and 44100 Hz are taken.
        if (first) {
            s.rateHz = h.rate;
            s.stereo = !h.mono;
            s.rateCode = RateCode(h.rate);
            if (s.rateCode < 1)
                throw InputError("MP3 file " + path + " is sampled at " + std::to_string(h.rate) +
                                 " Hz; 11025, 22050 and 44100 Hz are supported");
        } else if (h.rate != s.rateHz || h.mono == s.stereo) {
            throw damaged("the sample rate or channel count changes at byte " + std::to_string(pos));
        }
        // The whole frame, header included, is copied after the two seek bytes, and the sample
        // total grows by 1152 or 576 per frame.
        if (pos + h.length > b.size()) throw damaged("truncated: the last frame is cut short");
        s.data.insert(s.data.end(), p, p + h.length);
        samples += h.samples;
        pos += h.length;
        first = false;
    }
    // Also reached when the ID3 tags claim to run past the end of the file, since pos then starts
    // beyond it and the frame loop never runs.
    if (first) throw damaged("no MPEG audio frames");
    if (samples > 0xffffffffu) throw InputError("MP3 file " + path + " is too long");
    s.sampleCount = static_cast<std::uint32_t>(samples);
    return s;
}

}  // namespace

// The reader is chosen by content: a RIFF/WAVE header, an ID3 tag, or an MPEG sync word at byte 0.
// The path is used only in messages.
Sound ParseSound(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(&bytes[8], "WAVE", 4) == 0)
        return ParseWav(bytes, path);
    if (bytes.size() >= 3 &&
        (std::memcmp(bytes.data(), "ID3", 3) == 0 || (bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0)))
        return ParseMp3(bytes, path);
    throw InputError("sound file " + path + " is neither a WAV nor an MP3 file");
}

namespace {

// Lets unique_ptr close the LAME handle on every return path of EncodeMp3.
struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// Drops LAME's messages; it is installed for errors, debug output and notes alike.
void LameQuiet(const char*, va_list) {}

// What an MP3 decoder puts before the encoder's first sample (its synthesis filter's delay).
constexpr int kDecoderDelay = 529;

}  // namespace

// Checks the input, sets up LAME, feeds samples piece by piece, flushes, parses the result back,
// checks it, and writes the skip count. Each failure sets why and returns false. out is written as
// soon as the encoded frames parse, before the last check.
bool EncodeMp3(const Sound& pcm, int kbps, Sound& out, std::string& why) {
    if (pcm.format != 3 || pcm.rateHz == 0) {
        why = "the sound is not uncompressed";
        return false;
    }
    const int channels = pcm.stereo ? 2 : 1;
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (pcm.sixteenBit ? 2 : 1);
    // The frame count is the smaller of the declared count and what the data holds, so a short
    // data vector is never read past.
    const std::size_t frames = std::min<std::size_t>(pcm.sampleCount, pcm.data.size() / frameBytes);
    if (frames == 0) {
        why = "it holds no samples";
        return false;
    }
    // MP3 has no 5512 Hz; the encoder doubles such a sound's rate.
    const int outRate = pcm.rateHz < 11025 ? 11025 : static_cast<int>(pcm.rateHz);
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        why = "the encoder could not be started";
        return false;
    }
    lame_set_errorf(lame.get(), LameQuiet);
    lame_set_debugf(lame.get(), LameQuiet);
    lame_set_msgf(lame.get(), LameQuiet);
    // The input rate is the sound's own; for sounds below 11025 Hz, LAME resamples to outRate.
    lame_set_in_samplerate(lame.get(), static_cast<int>(pcm.rateHz));
    lame_set_out_samplerate(lame.get(), outRate);
    lame_set_num_channels(lame.get(), channels);
    lame_set_mode(lame.get(), channels == 2 ? JOINT_STEREO : MONO);
    lame_set_VBR(lame.get(), vbr_off);
    // Bit rates outside 8 to 320 kbps are clamped before LAME picks its nearest one.
    lame_set_brate(lame.get(), std::clamp(kbps, 8, 320));
    lame_set_quality(lame.get(), 5);
    // Nothing but audio frames: no tag frame, no ID3 tag.
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    {
        // The encoder fills tables of its own the first time it starts.
        static std::mutex starting;
        // The lock is process-wide, so two encodes started at once do not run lame_init_params
        // together.
        std::lock_guard<std::mutex> lock(starting);
        if (lame_init_params(lame.get()) < 0) {
            why = "the encoder refused the sound's format";
            return false;
        }
    }
    // delay counts the samples a decoder outputs before the first input sample; it is later
    // written as the sound's seek samples.
    const int delay = lame_get_encoder_delay(lame.get()) + kDecoderDelay;

    // The samples in pieces, as 16-bit values (eight-bit samples are unsigned).
    constexpr std::size_t kPiece = 8192;
    std::vector<short> left(kPiece), right(kPiece);
    // The output buffer holds 8192 × 5 / 4 + 7200 = 17440 bytes. take copies each call's output
    // out before the buffer is reused, and treats a negative count from LAME as failure.
    std::vector<unsigned char> mp3(kPiece * 5 / 4 + 7200);
    std::vector<std::uint8_t> stream;
    auto take = [&](int written) {
        if (written < 0) return false;
        stream.insert(stream.end(), mp3.begin(), mp3.begin() + written);
        return true;
    };
    for (std::size_t at = 0; at < frames; at += kPiece) {
        const std::size_t count = std::min(kPiece, frames - at);
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) {
                // A frame's channels are adjacent, so channel c of frame at + i starts c sample
                // widths into that frame.
                const std::uint8_t* p = &pcm.data[(at + i) * frameBytes + static_cast<std::size_t>(c) * (frameBytes / channels)];
                // Eight-bit unsigned samples are centred and scaled: 0 becomes -32768, 128 becomes
                // 0, and 255 becomes 32512.
                const short v = pcm.sixteenBit ? static_cast<short>(p[0] | (p[1] << 8)) : static_cast<short>((p[0] - 128) * 256);
                (c == 0 ? left : right)[i] = v;
            }
        if (!take(lame_encode_buffer(lame.get(), left.data(), channels == 2 ? right.data() : nullptr,
                                     static_cast<int>(count), mp3.data(), static_cast<int>(mp3.size())))) {
            why = "the encoder failed";
            return false;
        }
    }
    // The flush emits the output LAME still holds after the last piece.
    if (!take(lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size())))) {
        why = "the encoder failed";
        return false;
    }
    // The frames as a file would hold them are read back as any MP3 is: what the encoder made is
    // checked, and the rate and channels come from the frames themselves.
    try {
        out = ParseSound(stream, "(encoded)");
    } catch (const InputError& e) {
        why = e.what();
        return false;
    }
    // Expected samples at the output rate, rounded up: 1000 frames at 5512 Hz give ceil(1000 ×
    // 11025 / 5512) = 2001. The frames must hold at least that many, since they may carry more
    // than the input.
    const std::uint64_t samples = (static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(outRate) +
                                   pcm.rateHz - 1) / pcm.rateHz;
    if (out.rateHz != static_cast<std::uint32_t>(outRate) || out.stereo != pcm.stereo || out.sampleCount < samples) {
        why = "the encoder made frames of another kind";
        return false;
    }
    // The sample count is cut back to the real samples, and the two seek bytes ParseMp3 set to
    // zero take the delay, low byte first.
    out.sampleCount = static_cast<std::uint32_t>(samples);
    out.data[0] = static_cast<std::uint8_t>(delay & 0xff);
    out.data[1] = static_cast<std::uint8_t>((delay >> 8) & 0xff);
    return true;
}

// Reads the file whole, refusing files above kMaxSoundFileBytes, then parses it.
Sound ReadSound(const std::string& path) {
    return ParseSound(ReadWholeFile(path, kMaxSoundFileBytes, "sound file"), path);
}

}  // namespace tarnquill
