// A slide's timeline export over the in-memory host: the scheduler's frames by trigger, delay,
// duration and frame rate; which whole-shape effects carry the text; static and animated shapes
// and their gathering; and a slide of entrance, exit and paragraph effects compiled into a movie.

#include "DeckBuilder.h"
#include "FileBytes.h"
#include "MediaFixtures.h"
#include "SlideTestSupport.h"
#include "SwfTestReader.h"
#include "base/files/Paths.h"
#include "genswf/animation/ShapeEffectList.h"
#include "genswf/animation/TimeLine.h"
#include "genswf/fonts/FontManager.h"
#include "genswf/shapes/ShapeHolder.h"
#include "genswf/slides/Shapes.h"
#include "genswf/slides/SlideTimeLineExport.h"
#include "tarnquill/Compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;

namespace {

// Builds a record aimed at the shape named Box. CEffectTiming takes duration, then delay, then
// trigger. Parameters and information are zeroed, and the default type 10 is a fade, whose
// duration the factory takes from the timing.
std::shared_ptr<CTimeLineEffect> Effect(LONG trigger, float delay, float duration, int type = 10) {
    CTimeLineEffect::Values v;
    v.effectType = type;
    v.targetShapeName = L"Box";
    v.timing = std::make_shared<CEffectTiming>(duration, delay, trigger);
    v.parameters = std::make_shared<CEffectParameters>(0);
    v.information = std::make_shared<CEffectInformation>(0, false);
    return std::make_shared<CTimeLineEffect>(v);
}

// --- The scheduler -------------------------------------------------------------------------------

struct Step {
    LONG trigger;
    float delay, duration;
    // Frames the scheduler must return for this step's effect.
    std::uint32_t start, end;  // expected frames
    int type = 10;             // a fade: its duration is the timing's
};

struct ScheduleCase {
    const char* name;
    int fps;
    std::vector<Step> steps;
    // When set, the movie drops the 2.0 s margin a click otherwise waits.
    bool marginOff = false;
};

// Short names for the triggers, so the case table fits on single lines.
constexpr LONG kNone = msoAnimTriggerNone, kClick = msoAnimTriggerOnPageClick, kWith = msoAnimTriggerWithPrevious,
               kAfter = msoAnimTriggerAfterPrevious, kShape = msoAnimTriggerOnShapeClick;
// Stands in for timings that cannot be read as numbers.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(EffectScheduler, FramesByTriggerDelayDurationAndFrameRate) {
    const ScheduleCase cases[] = {
        // On click the first effect waits the 2.0 s margin: 2.5 s and 3.5 s at 12 fps.
        {"click at 12 fps", 12, {{kClick, 0.5f, 1.0f, 30, 42}}},
        {"click at 10 fps", 10, {{kClick, 0.5f, 1.0f, 25, 35}}},
        {"click at 24 fps", 24, {{kClick, 0.5f, 1.0f, 60, 84}}},
        {"half frames round up", 15, {{kClick, 0.0f, 0.5f, 30, 38}}},
        {"after previous follows its end",
         12,
         {{kClick, 0.5f, 1.0f, 30, 42}, {kAfter, 0.0f, 1.0f, 42, 54}, {kAfter, 0.25f, 0.5f, 57, 63}}},
        {"with previous shares its start", 12, {{kClick, 0.5f, 1.0f, 30, 42}, {kWith, 0.0f, 0.5f, 30, 36}}},
        {"with previous after its delay", 12, {{kClick, 0.5f, 1.0f, 30, 42}, {kWith, 1.0f, 0.5f, 42, 48}}},
        // A click after an effect from 2 s to 10 s comes at 10 s, not at 2 s + 2 s.
        {"click waits for a late end", 12, {{kWith, 2.0f, 8.0f, 24, 120}, {kClick, 0.5f, 1.0f, 126, 138}}},
        {"click after a short effect waits the margin",
         12,
         {{kClick, 0.0f, 0.5f, 24, 30}, {kClick, 0.0f, 0.5f, 48, 54}}},
        {"first after or with previous start at once", 12, {{kAfter, 1.5f, 0.5f, 18, 24}, {kWith, 0.0f, 1.0f, 18, 30}}},
        // No trigger and a shape's click keep the previous start.
        {"none and shape click",
         12,
         {{kClick, 0.5f, 1.0f, 30, 42}, {kShape, 1.0f, 1.0f, 30, 42}, {kNone, 0, 2, 30, 54}}},
        {"an effect without an exporter takes no time", 12, {{kClick, 0.0f, 3.0f, 24, 24, 21}, {kAfter, 0, 1, 24, 36}}},
        {"without the margin", 12, {{kClick, 0.5f, 1.0f, 6, 18}, {kClick, 0.0f, 1.0f, 18, 30}}, true},
        // Times that cannot be meant count as none; frames stop at a sprite's last frame.
        {"negative delay", 12, {{kClick, -3.0f, 1.0f, 24, 36}}},
        {"negative duration", 12, {{kClick, 0.0f, -1.0f, 24, 24}}},
        {"unreadable times", 12, {{kClick, kNaN, kNaN, 24, 24}, {kAfter, kNaN, 1.0f, 24, 36}}},
        {"huge times", 12, {{kClick, 0.0f, 1e30f, 24, 65534}, {kAfter, 1e30f, 1.0f, 65534, 65534}}},
    };
    // One movie and exporter serve all cases. Each case sets the rate and margin on the shared
    // movie and makes a fresh context and scheduler, so no schedule carries over between cases.
    slidetest::Deck deck(1, L"11.0");
    auto movie = deck.Movie();
    auto exporter = CSlideTimeLineExport::Create(movie->GetSlide(0).get());
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        movie->SetFrameRate(c.fps);
        movie->SetTimeMarginOff(c.marginOff);
        CTimeLineContext context(exporter.get());
        CDefaultEffectScheduler scheduler;
        // Begin must come before Schedule, and End closes the run after the last step.
        scheduler.Begin(&context);
        for (const Step& step : c.steps) {
            const FrameRange range = scheduler.Schedule(Effect(step.trigger, step.delay, step.duration, step.type));
            EXPECT_EQ(step.start, range.startFrame);
            EXPECT_EQ(step.end, range.endFrame);
        }
        scheduler.End();
    }
}

TEST(EffectScheduler, ContextConvertsByTheMoviesFrameRate) {
    slidetest::Deck deck(1, L"11.0");
    auto movie = deck.Movie();
    movie->SetFrameRate(12);
    auto exporter = CSlideTimeLineExport::Create(movie->GetSlide(0).get());
    CTimeLineContext context(exporter.get());
    EXPECT_EQ(0u, context.GetStartFrame());
    // 30 frames / 12 fps = 2.5 s, and 2.5 s converts back to 30 frames.
    EXPECT_FLOAT_EQ(2.5f, context.FramesToSeconds(30));
    EXPECT_EQ(30u, context.SecondsToFrames(2.5f));
    EXPECT_EQ(12u, context.SecondsToFrames(1.04f));  // 12.48 + 0.5, truncated
    // Negative seconds give frame 0 instead of a wrapped unsigned value.
    EXPECT_EQ(0u, context.SecondsToFrames(-1.0f));
    EXPECT_FLOAT_EQ(2.0f, context.GetTimeMargin());
    EXPECT_FLOAT_EQ(0.75f, context.GetEffectDuration(Effect(kClick, 0, 0.75f)));
    // The context asks the factory for durations, so type 21's zero comes from the fallback
    // exporter.
    EXPECT_FLOAT_EQ(0.0f, context.GetEffectDuration(Effect(kClick, 0, 0.75f, 21)));
    // The rate is read at call time, so changing it after the context is built changes the
    // results. A rate of 0 maps every time to frame 0 and 0 s.
    movie->SetFrameRate(0);  // a movie without a rate puts everything at its start
    EXPECT_FLOAT_EQ(0.0f, context.FramesToSeconds(30));
    EXPECT_EQ(0u, context.SecondsToFrames(2.5f));
}

// --- The export of a slide -----------------------------------------------------------------------

// A slide in the host whose presentation also has a file of one empty slide behind it, for the
// parsed copy the text export reads.
struct TimelineDeck {
    // A one-slide host deck. slide points into it, so it must be declared before slide.
    slidetest::Deck deck{1, L"11.0"};
    CHostSlide* slide = deck.Slide(0);
    std::shared_ptr<CMovie> movie;
    TimelineDeck() {
        testdeck::Deck file;
        file.slides.push_back(testdeck::Slide());
        deck.doc->fileBytes = file.SavedFile();
    }
    // Builds the movie afresh, so shapes and effects added beforehand are seen. Export failures
    // are reported as test failures, and the exporter is returned for inspection either way.
    std::shared_ptr<CSlideTimeLineExport> Export() {
        movie = deck.Movie();
        movie->SetFrameRate(12);
        auto exporter = CSlideTimeLineExport::Create(movie->GetSlide(0).get());
        try {
            exporter->Export();
        } catch (const CBaseException& e) {
            ADD_FAILURE() << slidetest::U8(e.GetMessage());
        }
        return exporter;
    }
};

TEST(SlideTimeLine, WholeShapeEffectsCarryTheTextUnlessItHasParagraphEffects) {
    TimelineDeck d;
    // Two paragraphs, One and Two, separated by a carriage return.
    CHostShape* paragraphs = d.slide->AddTextBox(L"Paragraphs", 10, 10, 300, 80, L"One\rTwo");
    CHostShape* twice = d.slide->AddTextBox(L"Twice", 10, 100, 300, 80, L"Both");
    CHostShape* plain = d.slide->AddShape(msoAutoShape, L"Plain", 10, 200, 100, 50);
    plain->data.hasTextFrame = msoFalse;
    CHostShape* hidden = d.slide->AddTextBox(L"Hidden", 10, 300, 300, 80, L"Unseen");
    hidden->data.visible = msoFalse;

    // The indices in the comments match the list order checked below.
    d.slide->AddEffect(paragraphs, msoAnimEffectFade);                        // 0: whole shape
    d.slide->AddEffect(paragraphs, msoAnimEffectAppear)->data.paragraph = 2;  // 1: its second paragraph
    d.slide->AddEffect(twice, msoAnimEffectFade);                             // 2
    d.slide->AddEffect(twice, msoAnimEffectFly)->data.exit = msoTrue;         // 3
    d.slide->AddEffect(plain, msoAnimEffectFade);                             // 4
    d.slide->AddEffect(hidden, msoAnimEffectFade);                            // 5

    auto exporter = d.Export();
    auto list = exporter->GetAnimation()->GetEffectList();
    ASSERT_EQ(6u, list->GetCount());
    // Effect 0 covers the whole shape, but its shape also has a paragraph effect (1), so it does
    // not carry the text. Twice's two whole-shape effects do carry it. Plain has no text frame,
    // and Hidden is not visible, so neither carries text.
    const bool flagged[] = {false, true, true, true, false, false};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(flagged[i], list->GetItem(i)->IsTextEffect()) << "effect " << i;
        // Every effect gets a start frame, including the hidden shape's.
        EXPECT_TRUE(list->GetItem(i)->HasStartFrame());
    }
    EXPECT_FALSE(list->GetItem(0)->GetTextFlag());
}

TEST(SlideTimeLine, StaticAndAnimatedShapesGatheredInSlideOrder) {
    TimelineDeck d;
    CHostShape* still = d.slide->AddShape(msoAutoShape, L"Still", 10, 10, 100, 50);
    CHostShape* moving = d.slide->AddShape(msoAutoShape, L"Moving", 150, 10, 100, 50);
    // A shape of the same name: the effects know their shape by its Id.
    CHostShape* namesake = d.slide->AddShape(msoAutoShape, L"Moving", 300, 10, 100, 50);
    d.slide->AddEffect(moving, msoAnimEffectFly)->data.direction = msoAnimDirectionLeft;
    d.slide->AddEffect(moving, msoAnimEffectFade)->data.exit = msoTrue;
    (void)still;
    (void)namesake;

    auto exporter = d.Export();
    // Still and the namesake are static and Moving is animated, with shapes kept in slide order.
    // Effects are matched to shapes by id, so the namesake is not drawn in.
    ASSERT_EQ(3u, exporter->GetAllShapes().size());
    ASSERT_EQ(2u, exporter->GetStaticShapes().size());
    ASSERT_EQ(1u, exporter->GetAnimatedShapes().size());
    EXPECT_EQ(exporter->GetAllShapes()[1], exporter->GetAnimatedShapes()[0]);
    // Both of Moving's effects, the fly and the fade-out, are listed for the first animated shape.
    EXPECT_EQ(2u, exporter->GetShapeEffects(0)->GetCount());

    // Every shape's layers, in slide order; the animated one has a track per effect and one
    // for its plain export at most.
    std::vector<std::shared_ptr<CLayer>> expected;
    for (const auto& shape : exporter->GetAllShapes())
        for (const auto& layer : shape->GetLayersCollection()->GetLayers()) expected.push_back(layer);
    // The slide's layer list is exactly the concatenation of each shape's layers, in slide order.
    EXPECT_EQ(expected, exporter->GetLayer()->GetLayers());
    // Every object any shape gathered must appear among the slide's frame items, or it would not
    // be written with the movie.
    for (const auto& shape : exporter->GetAllShapes())
        for (const auto& object : shape->GetObjectsCollection()->GetObjects())
            EXPECT_TRUE(exporter->GetFrameItems()->Contains(object));
}

TEST(SlideTimeLine, AnUnreadableEffectIsLeftOutAndTheRestAnimates) {
    TimelineDeck d;
    CHostShape* a = d.slide->AddShape(msoAutoShape, L"A", 10, 10, 100, 50);
    CHostShape* b = d.slide->AddShape(msoAutoShape, L"B", 150, 10, 100, 50);
    CHostEffect* broken = d.slide->AddEffect(a, msoAnimEffectFade);
    d.slide->AddEffect(b, msoAnimEffectFade);
    // The injected E_FAIL makes reading A's timing fail. The export must skip that effect and
    // still animate B.
    d.deck.doc->Fail("Effect.get_Timing", E_FAIL, broken);
    auto exporter = d.Export();
    ASSERT_EQ(1u, exporter->GetAnimation()->GetEffectList()->GetCount());
    ASSERT_EQ(1u, exporter->GetAnimatedShapes().size());
    // A, having lost its only effect, is no longer counted among the animated shapes.
    EXPECT_EQ(L"B", exporter->GetAnimatedShapes()[0]->GetName());
}

// --- Compiled ------------------------------------------------------------------------------------

// What a frame of a compiled sprite does: new placements, moves, removals.
struct FrameEvents {
    // Counts per frame of new placements, moves and removals.
    int shows = 0, moves = 0, hides = 0;
};

std::vector<FrameEvents> SpriteFrames(const swftest::Tag& sprite) {
    // frames starts with one entry, so index i is frame i. Each tag with code 1 opens the next
    // entry.
    std::vector<FrameEvents> frames(1);
    for (const swftest::Tag& t : sprite.children) {
        if (t.code == 1) {
            frames.emplace_back();
        } else if (t.code == 26 || t.code == 70) {
            // A placement that moves without naming a character counts as a move. Any other
            // placement counts as a show.
            const swftest::Placement p = swftest::ReadPlace(t);
            (p.move && !p.hasCharacter ? frames.back().moves : frames.back().shows)++;
        } else if (t.code == 28 || t.code == 5) {
            frames.back().hides++;
        }
    }
    return frames;
}

// The movie export's passes for one slide on the timeline path: the slide's sprite on the root,
// then the fonts and the objects and layers the slide gathered. Returns the description's path.
std::wstring ExportTimelineMovie(CMovie& movie) {
    movie.WriteMovieAttributes(movie.GetMovieWidth(), movie.GetMovieHeight(),
                               static_cast<unsigned>(movie.GetFrameRate()), 0xFFFFFF, false);
    // Only the first slide is exported.
    const std::shared_ptr<CSlide>& slide = movie.GetSlides().at(0);
    slide->ExportShapePictures(movie.GetTempFolder());
    // The slide's Export must run before its objects and layers are written at the end of this
    // function, since it is what gathers them.
    slide->Export(movie.GetObjectsElement());
    std::shared_ptr<CFrameList> root = CreateFrameList(&movie);
    // The root frame list shows the slide's sprite at frame 0 with an identity matrix.
    root->AddTrack()->AddShow(0, slide->GetSpriteId(), CMatrix());
    root->Write(movie.WriteLayer(movie.GetLayersElement()), 0);
    if (movie.GetFontManager()) {
        movie.GetFontManager()->ExportFonts(movie.GetTempFolder());
        movie.GetFontManager()->GetObjects()->WriteMembers(movie.GetObjectsElement());
    }
    slide->GetObjects()->WriteMembers(slide->GetObjectsElement());
    slide->GetLayers()->WriteMembers(slide->GetLayersElement());
    // The description is saved in the movie's temporary folder, and the returned path is what the
    // compiler reads.
    const std::wstring path = movie.GetTempFolder() + L"movie.xml";
    movie.SaveXml(path);
    return path;
}

TEST(SlideTimeLine, EntranceExitAndParagraphEffectsCompileOnTheirFrames) {
    TimelineDeck d;
    CHostShape* box = d.slide->AddShape(msoAutoShape, L"Box", 100, 100, 100, 60);
    box->data.hasTextFrame = msoFalse;
    CHostShape* notes = d.slide->AddTextBox(L"Notes", 300, 100, 300, 120, L"One\rTwo");
    // At 12 fps: fly in on click (2.0 s margin) 24-30; the first paragraph appears after it at
    // 30; the second fades in on click at 4.5 s, 54-60; the box fades out on click at 6.5 s, 78-84.
    CHostEffect* fly = d.slide->AddEffect(box, msoAnimEffectFly);
    fly->data.direction = msoAnimDirectionLeft;
    CHostEffect* first = d.slide->AddEffect(notes, msoAnimEffectAppear);
    first->data.paragraph = 1;
    first->data.triggerType = msoAnimTriggerAfterPrevious;
    first->data.duration = 0.0f;
    d.slide->AddEffect(notes, msoAnimEffectFade)->data.paragraph = 2;
    d.slide->AddEffect(box, msoAnimEffectFade)->data.exit = msoTrue;

    // The movie is rebuilt after all effects are added, then set to 12 fps to match the frame
    // numbers in the comment above.
    d.movie = d.deck.Movie();
    d.movie->SetFrameRate(12);
    std::wstring xml;
    try {
        xml = ExportTimelineMovie(*d.movie);
    } catch (const CBaseException& e) {
        FAIL() << slidetest::U8(e.GetMessage());
    }

    tarnquill::CompileOptions options;
    tarnquill::CompileResult result;
    try {
        result = tarnquill::CompileFile(base::files::NativePath(xml), options);
    } catch (const tarnquill::CompileError& e) {
        FAIL() << e.Message() << " at " << e.Element() << "/" << e.Attribute() << " line " << e.Line();
    }
    // When this environment variable names a file, the compiled bytes are written there for
    // inspection.
    if (const char* keep = std::getenv("BC_KEEP_TIMELINE_SWF"))
        std::ofstream(keep, std::ios::binary)
            .write(reinterpret_cast<const char*>(result.swf.data()), static_cast<std::streamsize>(result.swf.size()));
    const swftest::Movie swf = swftest::Read(result.swf);

    // The slide's sprite is the one with the most frames.
    const swftest::Tag* slideSprite = nullptr;
    std::size_t most = 0;
    for (const swftest::Tag& t : swf.tags)
        if (t.code == 39 && SpriteFrames(t).size() > most) {
            most = SpriteFrames(t).size();
            slideSprite = &t;
        }
    ASSERT_TRUE(slideSprite);
    const std::vector<FrameEvents> f = SpriteFrames(*slideSprite);
    // At least 86 entries are required so that index 84 is valid.
    ASSERT_GT(f.size(), 85u);
    // Nothing happens before the 2.0 s margin, frame 24.
    for (std::size_t i = 1; i < 24; ++i) EXPECT_EQ(0, f[i].shows + f[i].moves + f[i].hides) << "frame " << i;
    EXPECT_GE(f[24].shows, 1) << "the box flies in";
    // The fly moves the box every frame to its end at 30, the same frame the first paragraph,
    // after previous with zero duration, appears.
    for (std::size_t i = 25; i <= 30; ++i) EXPECT_GE(f[i].moves, 1) << "frame " << i;
    EXPECT_GE(f[30].shows, 1) << "the first paragraph appears";
    for (std::size_t i = 31; i < 54; ++i) EXPECT_EQ(0, f[i].shows + f[i].moves + f[i].hides) << "frame " << i;
    EXPECT_GE(f[54].shows, 1) << "the second paragraph starts its fade";
    for (std::size_t i = 55; i <= 60; ++i) EXPECT_GE(f[i].moves, 1) << "frame " << i;
    for (std::size_t i = 61; i < 78; ++i) EXPECT_EQ(0, f[i].shows + f[i].moves + f[i].hides) << "frame " << i;
    for (std::size_t i = 78; i <= 84; ++i) EXPECT_GE(f[i].moves, 1) << "frame " << i;
    // The fade-out ends at 84 with the only removal in the whole sprite.
    EXPECT_EQ(1, f[84].hides) << "the box is gone at the end of its exit";
    int hides = 0;
    for (const FrameEvents& e : f) hides += e.hides;
    EXPECT_EQ(1, hides);
}

// --- Media ---------------------------------------------------------------------------------------

// A media shape on the timeline path: its picture from the slide's start, its sound where its
// media effects start and end it, and a warning for what the movie leaves out.
TEST(SlideTimeLine, SoundShapesPlayWhereTheirMediaEffectsSay) {
    // kBeside: a link by name only, beside a presentation whose folder ends in a separator;
    // kBesideAsLoaded: the same, the folder given without one, as a loaded deck gives it.
    enum Source { kEmbedded, kLinked, kLinkedGone, kBeside, kBesideAsLoaded, kHidden };
    // One media shape per case: its kind, format, where its sound comes from, its effects, and the
    // layer, sprite, sound and warning expected.
    struct Case {
        const char* name;
        PpMediaType media;
        PpSoundFormatType format;
        Source source;
        std::vector<LONG> effects;  // the first on a click (frame 24 at 12 fps), the next 1 s after it
        std::string started;        // the shape's layer, when the sound plays
        std::string sprite;         // the sound sprite's frames
        const wchar_t* soundId;
        const wchar_t* file;  // the sound's file: the copy PowerPoint writes, or the linked one
        std::wstring warning;
    };
    // A small WAV in memory, used both as the embedded sound and as linked files on disk.
    const std::vector<std::uint8_t> wav = media::Wav(1, 11025, 8, 2205);
    // Every warning starts with the shape's location.
    const std::wstring place = L"Slide 1, shape 1 (Sound): ";
    const Case cases[] = {
        {"embedded WAV played",
         ppMediaTypeSound,
         ppSoundWAV,
         kEmbedded,
         {msoAnimEffectMediaPlay},
         "0: show img0; 24: show spr0",
         "0: startSound snd1 trim ",
         L"snd1",
         L"snd0.wav",
         L""},
        {"stopped a second later",
         ppMediaTypeSound,
         ppSoundWAV,
         kEmbedded,
         {msoAnimEffectMediaPlay, msoAnimEffectMediaStop},
         "0: show img0; 24: show spr0",
         "0: startSound snd1 trim 12",
         L"snd1",
         L"snd0.wav",
         L""},
        {"paused, which ends it",
         ppMediaTypeSound,
         ppSoundWAV,
         kEmbedded,
         {msoAnimEffectMediaPlay, msoAnimEffectMediaPause},
         "0: show img0; 24: show spr0",
         "0: startSound snd1 trim 12",
         L"snd1",
         L"snd0.wav",
         L""},
        {"stopped, then paused later: the first end holds",
         ppMediaTypeSound,
         ppSoundWAV,
         kEmbedded,
         {msoAnimEffectMediaPlay, msoAnimEffectMediaStop, msoAnimEffectMediaPause},
         "0: show img0; 24: show spr0",
         "0: startSound snd1 trim 12",
         L"snd1",
         L"snd0.wav",
         L""},
        {"linked file that is there",
         ppMediaTypeSound,
         ppSoundWAV,
         kLinked,
         {msoAnimEffectMediaPlay},
         "0: show img0; 24: show spr0",
         "0: startSound snd0 trim ",
         L"snd0",
         L"linked.wav",
         L""},
        {"linked by its name beside the presentation",
         ppMediaTypeSound,
         ppSoundWAV,
         kBeside,
         {msoAnimEffectMediaPlay},
         "0: show img0; 24: show spr0",
         "0: startSound snd0 trim ",
         L"snd0",
         L"beside.wav",
         L""},
        {"linked by its name beside a presentation whose folder has no trailing separator",
         ppMediaTypeSound,
         ppSoundWAV,
         kBesideAsLoaded,
         {msoAnimEffectMediaPlay},
         "0: show img0; 24: show spr0",
         "0: startSound snd0 trim ",
         L"snd0",
         L"beside.wav",
         L""},
        {"hidden icon",
         ppMediaTypeSound,
         ppSoundWAV,
         kHidden,
         {msoAnimEffectMediaPlay},
         "24: show spr0",
         "0: startSound snd1 trim ",
         L"snd1",
         L"snd0.wav",
         L""},
        {"no play effect",
         ppMediaTypeSound,
         ppSoundWAV,
         kEmbedded,
         {},
         "0: show img0",
         "",
         L"snd0",
         nullptr,
         place + L"its sound plays only when clicked, which the movie does not do; the sound is left out."},
        {"linked file that is gone",
         ppMediaTypeSound,
         ppSoundWAV,
         kLinkedGone,
         {msoAnimEffectMediaPlay},
         "0: show img0",
         "",
         L"snd0",
         nullptr,
         place + L"its sound cannot be played and is left out."},
        {"linked MIDI",
         ppMediaTypeSound,
         ppSoundMIDI,
         kLinked,
         {msoAnimEffectMediaPlay},
         "0: show img0",
         "",
         L"snd0",
         nullptr,
         place + L"its MIDI sound cannot be played and is left out."},
        {"CD audio",
         ppMediaTypeSound,
         ppSoundCDAudio,
         kLinkedGone,
         {msoAnimEffectMediaPlay},
         "0: show img0",
         "",
         L"snd0",
         nullptr,
         place + L"its CD audio cannot be played and is left out."},
        {"movie",
         ppMediaTypeMovie,
         ppSoundNone,
         kLinked,
         {msoAnimEffectMediaPlay},
         "0: show img0",
         "",
         L"snd0",
         nullptr,
         place + L"its movie is left out; its picture is shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDeck d;
        CHostShape* shape = d.slide->AddShape(msoMedia, L"Sound", 300, 200, 32, 32);
        shape->data.mediaType = c.media;
        shape->data.sound.type = c.format;
        if (c.source == kEmbedded || c.source == kHidden) {
            // A name without a folder, so the sound is read from the bytes held in the deck.
            shape->data.sound.sourceFullName = L"ding.wav";  // only a name: the file is in the deck
            shape->data.sound.data = wav;
            if (c.source == kHidden) shape->data.visible = msoFalse;
        } else if (c.source == kBeside || c.source == kBesideAsLoaded) {
            // Not looked for in the folder the converter runs in.
            d.deck.doc->path = d.deck.Folder();
            // Drops the trailing separator, so the sound's path must be joined correctly from a
            // folder given either way.
            if (c.source == kBesideAsLoaded) d.deck.doc->path.pop_back();
            shape->data.sound.sourceFullName = L"beside.wav";
            media::Write(slidetest::U8(d.deck.Folder() + L"beside.wav"), wav);
        } else {
            // A full path into the deck's folder. kLinkedGone never writes it, so the file is
            // missing.
            shape->data.sound.sourceFullName = d.deck.Folder() + L"linked.wav";
            // The MIDI case writes a short MIDI-format file, and every other case writes the WAV.
            if (c.source == kLinked)
                media::Write(slidetest::U8(shape->data.sound.sourceFullName),
                             c.format == ppSoundMIDI ? std::vector<std::uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6} : wav);
        }
        for (std::size_t i = 0; i < c.effects.size(); ++i) {
            CHostEffect* effect = d.slide->AddEffect(shape, c.effects[i]);
            // The first effect stays on a click, at frame 24. Each later effect follows the
            // previous one after 1 s, which gives the 12-frame trims.
            if (i == 0) continue;
            effect->data.triggerType = msoAnimTriggerAfterPrevious;
            effect->data.triggerDelayTime = 1.0f;
        }

        d.movie = d.deck.Movie();
        d.movie->SetFrameRate(12);
        std::wstring xml;
        try {
            xml = ExportTimelineMovie(*d.movie);
        } catch (const CBaseException& e) {
            FAIL() << slidetest::U8(e.GetMessage());
        }
        // An empty string from Compile means the description compiled without error.
        EXPECT_EQ("", slidetest::Compile(xml));
        std::vector<std::wstring> expected;
        if (!c.warning.empty()) expected.push_back(c.warning);
        // Warnings must match exactly: none when the sound plays, otherwise the case's single one.
        EXPECT_EQ(expected, d.movie->GetProgressSink()->GetWarnings());

        const std::vector<std::string> layers = slidetest::DescribeLayers(d.movie->GetSlides()[0]->GetLayersElement());
        // Some layer's description must equal the expected text exactly, for the picture and the
        // sound sprite's start.
        EXPECT_TRUE(std::count(layers.begin(), layers.end(), c.started))
            << "no layer is \"" << c.started << "\" in " << ::testing::PrintToString(layers);
        const XmlElementPtr sprite = slidetest::FindById(d.movie->GetObjectsElement(), L"spr0");
        const XmlElementPtr sound = slidetest::FindById(d.movie->GetObjectsElement(), c.soundId);
        // When the sound is left out, neither the sound sprite nor the sound object may be
        // written.
        if (!c.file) {
            EXPECT_FALSE(sprite);
            EXPECT_FALSE(sound);
            continue;
        }
        ASSERT_TRUE(sprite);
        const XmlElementPtr layer = slidetest::Child(slidetest::Child(sprite, L"layers"), L"layer");
        EXPECT_EQ(c.sprite, slidetest::DescribeFrames(layer));
        const XmlElementPtr start = slidetest::Child(slidetest::Child(layer, L"frame"), L"startSoundStream");
        ASSERT_TRUE(start);
        // The stream is started with stopOnFinish set to "1", its source is the expected file in
        // the deck's folder, and the MP3 quality is 128.
        EXPECT_EQ(L"1", start->getAttribute(L"stopOnFinish"));
        ASSERT_TRUE(sound);
        EXPECT_EQ(d.deck.Folder() + c.file, sound->getAttribute(L"src"));
        EXPECT_EQ(L"128", sound->getAttribute(L"mp3Quality"));
    }
}

// --- Without the timeline -----------------------------------------------------------------------

// The frame of the first show in a description of a layer's frames ("0: show img1; 20: ..."),
// or -1.
int FirstShow(const std::string& frames) {
    // The first " show " in the description, for example "0: hide a; 20: show b".
    const std::size_t show = frames.find(" show ");
    if (show == std::string::npos) return -1;
    // Backs up to the entry holding that show. In the example this is "20: show b", or the start
    // of the string when the show is in the first entry.
    const std::size_t start = frames.rfind("; ", show);
    // stoi reads the leading digits and stops at the colon, so the example gives 20.
    return std::stoi(frames.substr(start == std::string::npos ? 0 : start + 2));
}

TEST(SlideAnimations2000, EntryEffectsPlayInBuildOrderAndTheFadeEndsOpaque) {
    TimelineDeck d;
    // Version 9.0 takes the path without the timeline, driven by each shape's older animation
    // settings.
    d.deck.doc->version = L"9.0";
    d.slide->AddShape(msoAutoShape, L"Still", 10, 10, 100, 50);
    CHostShape* first = d.slide->AddShape(msoAutoShape, L"First", 150, 10, 100, 50);
    CHostShape* second = d.slide->AddShape(msoAutoShape, L"Second", 300, 10, 100, 50);
    for (CHostShape* s : {first, second}) s->data.hasTextFrame = msoFalse;
    // Built second, first: the fade on a click, then the fly a second later.
    AnimationData& a = second->data.animation;
    // Build order 2 and advancing on time after 1 s: Second enters a second after First's fade
    // begins.
    a.animate = msoTrue;
    a.animationOrder = 2;
    a.entryEffect = 3329;  // fly from the left
    a.advanceMode = ppAdvanceOnTime;
    a.advanceTime = 1.0f;
    AnimationData& b = first->data.animation;
    b.animate = msoTrue;
    b.animationOrder = 1;
    // Build order 1 with no advance setting, so First's fade waits for a click.
    b.entryEffect = 1793;  // fade

    d.movie = d.deck.Movie();
    std::wstring xml;
    try {
        // The movie keeps its default frame rate, 10 fps per the comment below, so 2 s is frame 20
        // and 3 s is frame 30.
        xml = slidetest::ExportSlides(*d.movie, false);
    } catch (const CBaseException& e) {
        FAIL() << slidetest::U8(e.GetMessage());
    }
    const XmlElementPtr sprite = slidetest::FindById(d.movie->GetObjectsElement(), L"sld0");
    ASSERT_TRUE(sprite);
    std::vector<int> shows;
    // Collects the first show frame of each layer that shows anything, in the order DescribeLayers
    // lists them.
    for (const std::string& layer : slidetest::DescribeLayers(slidetest::Child(sprite, L"layers")))
        if (FirstShow(layer) >= 0) shows.push_back(FirstShow(layer));
    // Still, first and second in z-order: at once, after the margin (2 s at 10 fps), a second
    // after the fade began.
    ASSERT_EQ(3u, shows.size());
    EXPECT_EQ(0, shows[0]);
    EXPECT_EQ(20, shows[1]);
    EXPECT_EQ(30, shows[2]);

    const std::string text = bctest::FileText(base::files::NativePath(xml));
    // The fade must start fully transparent at -255 and finish at 0, with no step written as 1.
    EXPECT_NE(std::string::npos, text.find("shiftAlpha=\"-255\""));
    EXPECT_NE(std::string::npos, text.find("shiftAlpha=\"0\""));
    EXPECT_EQ(std::string::npos, text.find("shiftAlpha=\"1\""));
}

}  // namespace
