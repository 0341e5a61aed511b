// Sounds named by "sound": WAV (PCM) and MP3 files as DefineSound data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnquill {

constexpr std::uint64_t kMaxSoundFileBytes = 128ull * 1024 * 1024;

struct Sound {
    int format = 3;    // SWF sound format: 3 uncompressed little-endian, 2 MP3
    int rateCode = 0;  // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    bool sixteenBit = true;
    bool stereo = false;
    std::uint32_t rateHz = 0;
    std::uint32_t sampleCount = 0;   // per channel
    std::vector<std::uint8_t> data;  // SoundData of DefineSound (MP3: seek samples first)

    double Seconds() const { return rateHz ? static_cast<double>(sampleCount) / rateHz : 0.0; }
};

// Recognised by content, not by name. Throws InputError naming the file.
Sound ReadSound(const std::string& path);
Sound ParseSound(const std::vector<std::uint8_t>& bytes, const std::string& path);

// The samples of an uncompressed sound as MP3 at `kbps` (the nearest bit rate the format has at
// the sound's rate), constant bit rate, at the sound's rate or, for 5512 Hz, at 11025 Hz: the
// lowest rate MP3 has among the movie's. `out` gets the DefineSound data: the samples to skip
// (what the encoder and a decoder put before the first sample), then the frames; its sample count
// is that of the samples themselves. False, with the reason, when the sound cannot be encoded.
bool EncodeMp3(const Sound& pcm, int kbps, Sound& out, std::string& why);

}  // namespace tarnquill
