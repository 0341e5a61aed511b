// A slide with a WAV sound and a sound object that plays a WAV kept in the presentation,
// converted by the command-line host: both sounds reach the movie as MP3 at the quality the
// export asks for, the movie shrinks accordingly, the independent parser reads both sound
// definitions as MP3, and the player starts the sounds.
#include "DeckBuilder.h"
#include "E2eSupport.h"
#include "MediaFixtures.h"
#include "Requirement.h"
#include "libpptparser/RecordTypes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

using namespace testdeck;
using testrec::Container;

// Three seconds of CD-quality stereo that no compressor makes much smaller: two tones that drift
// apart, over a little noise.
std::vector<std::uint8_t> ToneWav(std::uint32_t frames) {
    std::vector<std::uint8_t> wav = media::Wav(2, 44100, 16, 0);
    std::uint32_t noise = 12345;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        noise = noise * 1103515245u + 12345u;
        for (double hz : {440.0, 443.0 + 40 * t}) {
            const double v = 9000 * std::sin(2 * M_PI * hz * t) + static_cast<int>((noise >> 16) & 0x3FF) - 512;
            const auto sample = static_cast<std::int16_t>(std::lround(v));
            wav.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            wav.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
        }
    }
    const std::uint32_t data = frames * 4, riff = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) {
        wav[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        wav[40 + i] = static_cast<std::uint8_t>(data >> (8 * i));
    }
    return wav;
}

// A sound object of the slide (the icon that plays a WAV kept in the presentation) that plays as
// the slide is built: the object list names the sound of the sound collection, the shape names
// the object and plays it on time, without an effect of its own.
void AddSoundObject(Deck& deck, Slide& slide, const std::vector<std::uint8_t>& wav) {
    using namespace libpptparser;
    using testrec::Atom;
    using testrec::Record;
    using testrec::U32s;
    deck.documentRecords.push_back(Container(
        kRecordExObjList,
        {Atom(kRecordExObjListAtom, U32s({1})),
         Container(kRecordExWAVAudioEmbedded, {Atom(kRecordExMediaAtom, U32s({1, 0})),
                                               Record(1, 1, kRecordExWAVAudioEmbeddedAtom, U32s({7, 500}))})}));
    deck.documentRecords.push_back(Container(kRecordSoundCollection,
                                             {Atom(kRecordSoundCollAtom, U32s({7})),
                                              Container(kRecordSound, {CString(0, u"ding.wav"), CString(1, u".WAV"),
                                                                       CString(2, u"7"), Atom(kRecordSoundData, wav)})},
                                             5));
    // Dim colour, flags (on time, plays), sound, delay, order 1, then the effect bytes: none.
    testrec::Bytes info = U32s({0x07000000, 0x504, 0, 0, 1, 0});
    info.resize(28);
    slide.shapes.push_back(
        SpShape(75, 1027, 0xA00,
                {ClientAnchor(5760, 4032, 5952, 4224),
                 ClientData({Atom(kRecordExObjRefAtom, U32s({1})),
                             Container(kRecordAnimationInfo, {Atom(kRecordAnimationInfoAtom, info)})})}));
}

std::string SwfshotCache() {
    if (const char* home = std::getenv("SWFSHOT_HOME")) return home;
    if (const char* cache = std::getenv("XDG_CACHE_HOME")) return std::string(cache) + "/swfshot";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.cache/swfshot";
}

}  // namespace

TEST(SoundMovie, AWavSlideSoundIsMp3InTheMovieAndPlays) {
    e2e::CInstallation install;
    CScratchFolder work;
    const std::uint32_t frames = 3 * 44100;
    const std::vector<std::uint8_t> wav = ToneWav(frames);
    const std::string soundPath = work.Native() + "/tone.wav";
    media::Write(soundPath, wav);
    Slide slide({SpShape(1, 1026, 0xA00, {ClientAnchor(1440, 576, 2880, 1152)})});
    slide.records.push_back(SlideSoundTag(soundPath));
    Deck deck;
    AddSoundObject(deck, slide, media::Wav(1, 22050, 16, 11025));
    deck.slides = {slide};
    const std::string deckPath = work.Native() + "/sound.ppt";
    media::Write(deckPath, deck.SavedFile());

    const std::string movie = work.Native() + "/sound.swf";
    const e2e::ProcessResult run = e2e::Run({BC_BINARY_DIR "/bin/brindlecast", deckPath, "-o", movie});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The samples alone take 529 200 bytes uncompressed; as MP3 at 128 kbit/s about 48 000.
    struct stat info {};
    ASSERT_EQ(::stat(movie.c_str(), &info), 0);
    EXPECT_LT(info.st_size, static_cast<off_t>(wav.size() / 5)) << "bytes in the movie";
    std::printf("the movie of a %zu-byte WAV sound takes %lld bytes\n", wav.size(),
                static_cast<long long>(info.st_size));

    std::string why;
    std::map<std::string, int> tags;
    const int parsedFrames = e2e::ParsedFrameCount(movie, why, &tags);
    if (parsedFrames == -1) return bctest::ReportMissing(why);
    ASSERT_GT(parsedFrames, 0) << why;
    // The slide's sound and the sound object's, each defined once and started once.
    EXPECT_EQ(tags["DefineSound"], 2);
    EXPECT_EQ(tags["StartSound"], 2);
    // The sound definition as the checker's parser reads it.
    e2e::ProcessOptions inCache;
    inCache.folder = SwfshotCache();
    const e2e::ProcessResult sound =
        e2e::Run({"/usr/bin/node", "--input-type=module", "-e",
                  "import fs from 'node:fs'; import { parseSwf } from 'swf-parser';"
                  "import { AudioCodingFormat } from 'swf-types/sound/audio-coding-format';"
                  "import { SoundType } from 'swf-types/sound/sound-type';"
                  "const walk = (tags) => { for (const t of tags) { if (t.sampleCount !== undefined) console.log("
                  "`${AudioCodingFormat[t.format]} ${t.soundRate} ${SoundType[t.soundType]} ${t.sampleCount}`);"
                  "if (t.tags) walk(t.tags); } };"
                  "walk(parseSwf(fs.readFileSync(process.argv[1])).tags);",
                  movie},
                 inCache);
    ASSERT_EQ(sound.status, 0) << sound.err;
    // The sound object's half second of mono, then the slide's three seconds of stereo.
    EXPECT_EQ(sound.out, "Mp3 22000 Mono 11025\nMp3 44000 Stereo 132300\n");

    // The player loads the movie and starts its sound: a sound it cannot decode is said in its log.
    const e2e::ProcessResult played =
        e2e::Run({"/usr/bin/node", BC_SOURCE_DIR "/tests/e2e/convert/playsounds.mjs", movie, "1500"}, inCache);
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("played"), std::string::npos) << played.out << played.err;
}
