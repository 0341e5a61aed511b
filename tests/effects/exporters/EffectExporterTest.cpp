// Effect exporters: the registry's answers, the animated object's shows, masks and hides, the
// entrance/exit dispatch, and the frames each family of exporters writes.

#include "ExporterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

using namespace genswf;
using namespace exporterstest;

namespace {

// Each test starts from a fresh 720 x 540, 12 fps movie, an exporter factory bound to it, and a
// TestObject that holds a 50 x 40 rectangle placed at (100, 50). Tests that run several cases call
// SetUp() again so that each case writes to an empty layer.
class ExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        movie = CMovie::CreateEmpty();
        movie->SetFrameRate(12);
        movie->SetMovieSize(720, 540);
        // The factory keeps the movie's size, which is why GetMovieWidth and GetMovieHeight later
        // report 720 and 540, the bounds the fly and zoom expectations are measured against.
        factory = CEffectExporterFactory::Create(movie.get());
        object = std::make_shared<TestObject>(movie.get());
        // This rectangle is the body the animated object shows. MasksByFrame also relies on it
        // being the first object in the collection, so it can tell the body apart from masks.
        body = movie->GetObjects()->AddRectangle(0, 0, 50, 40);
        object->SetObject(body);
        CMatrix m;
        m.SetTranslation(100, 50);
        // The placement carries the shape's bounds (x 100, y 50, w 50, h 40) and its resting
        // matrix, a pure translation by (100, 50). Exporters return to this matrix, so "at rest"
        // in the tests means tx 100 and ty 50.
        placement = CPlacement::Create(movie.get(), 100, 50, 50, 40, m);
    }
    // The exporter is chosen by the record, as in a real export, so the registry lookup is
    // exercised on every run. A null exporter from GetExporter would crash here, so every test
    // depends on the fallback.
    void Run(const std::shared_ptr<CTimeLineEffect>& effect) {
        factory->GetExporter(effect)->Export(placement, object, effect);
    }
    // Every command written so far on the object's layer. Tests read the result by position, so
    // counts and indices include commands from earlier Run calls on the same fixture.
    std::vector<Written> Out() const { return Commands(*object->layer); }

    std::shared_ptr<CMovie> movie;
    std::shared_ptr<CEffectExporterFactory> factory;
    std::shared_ptr<TestObject> object;
    std::shared_ptr<CRectangleObject> body;
    std::shared_ptr<CPlacement> placement;
};

// --- Registry --------------------------------------------------------------------------------

TEST_F(ExporterTest, RegistryMapsEveryNumberToItsClassOrTheFallback) {
    // One expected exporter class per effect number.
    struct Case {
        int number;
        const std::type_info& type;
    };
    // Gaps in the numbering (8, 13, 18, 20, 21) and numbers outside 1 to 23 (0, -1, 24) must all
    // resolve to the static fallback rather than to a null exporter.
    const Case cases[] = {
        {1, typeid(CAppearEffectExporter)},       {2, typeid(CFlyEffectExporter)},
        {3, typeid(CBlindsEffectExporter)},       {4, typeid(CBoxEffectExporter)},
        {5, typeid(CCheckerboardEffectExporter)}, {6, typeid(CCircleEffectExporter)},
        {7, typeid(CCrawlEffectExporter)},        {9, typeid(CDissolveEffectExporter)},
        {10, typeid(CFadeEffectExporter)},        {11, typeid(CFlashOnceEffectExporter)},
        {12, typeid(CPeekEffectExporter)},        {14, typeid(CRandomBarsEffectExporter)},
        {15, typeid(CSpiralEffectExporter)},      {16, typeid(CSplitEffectExporter)},
        {17, typeid(CStretchEffectExporter)},     {19, typeid(CSwivelEffectExporter)},
        {22, typeid(CWipeEffectExporter)},        {23, typeid(CZoomEffectExporter)},
        {8, typeid(CStaticEffectExporter)},       {13, typeid(CStaticEffectExporter)},
        {18, typeid(CStaticEffectExporter)},      {20, typeid(CStaticEffectExporter)},
        {21, typeid(CStaticEffectExporter)},      {0, typeid(CStaticEffectExporter)},
        {-1, typeid(CStaticEffectExporter)},      {24, typeid(CStaticEffectExporter)},
    };
    for (const Case& c : cases) {
        // Record's arguments are, as used throughout this file: type, exit flag, direction, start
        // frame, end frame, and an optional duration in seconds.
        auto exporter = factory->GetExporter(Record(c.number, false, 0, 0, 1));
        ASSERT_TRUE(exporter);
        const auto& object = *exporter;
        // The exporter is held through a base pointer, so typeid on the dereferenced object yields
        // its dynamic class. The names are compared as strings so the failure message prints both.
        EXPECT_EQ(std::string(c.type.name()), typeid(object).name()) << "effect " << c.number;
    }
    // A null record is answered by the fallback too, not by a null pointer.
    EXPECT_TRUE(dynamic_cast<CStaticEffectExporter*>(factory->GetExporter(nullptr).get()));
    EXPECT_TRUE(dynamic_cast<CEmbeddedMovieExporter*>(factory->GetEmbeddedMovieExporter().get()));

    // The fades are four objects; re-registering replaces; an empty entry falls back.
    auto fade = factory->GetExporter(Record(10, false, 0, 0, 1));
    // Effects 9 and 10 share fade behaviour but are distinct registered instances, so identity
    // comparisons between numbers are meaningful.
    EXPECT_NE(fade, factory->GetExporter(Record(9, false, 0, 0, 1)));
    // Register replaces the entry for 8, which normally falls back, so the lookup now returns the
    // very fade instance.
    factory->Register(8, fade);
    EXPECT_EQ(fade, factory->GetExporter(Record(8, false, 0, 0, 1)));
    // Registering null for a number clears it, and the lookup falls back instead of returning
    // null.
    factory->Register(8, nullptr);
    EXPECT_TRUE(dynamic_cast<CStaticEffectExporter*>(factory->GetExporter(Record(8, false, 0, 0, 1)).get()));
}

TEST_F(ExporterTest, DurationsComeFromTheTimingExceptForTheFallback) {
    // The sixth argument, 2.5 s, is the timing's duration, and the fade reports it unchanged.
    auto effect = Record(10, false, 0, 0, 1, 2.5f);
    EXPECT_FLOAT_EQ(2.5f, factory->GetExporter(effect)->GetDuration(effect));
    auto unknown = Record(21, false, 0, 0, 1, 2.5f);
    // Effect 21 has no exporter of its own, so its 2.5 s is ignored and it takes no time. The
    // scheduler's "without an exporter" case relies on this zero.
    EXPECT_FLOAT_EQ(0.0f, factory->GetExporter(unknown)->GetDuration(unknown));
    EXPECT_FLOAT_EQ(720.0f, factory->GetMovieWidth());
    EXPECT_FLOAT_EQ(540.0f, factory->GetMovieHeight());
}

TEST_F(ExporterTest, FallbackShowsANeverShownObjectOnceWithoutAnimation) {
    // An entrance with no exporter over frames 7 to 19 writes a single SHOW at its start frame, 7,
    // with no per-frame steps.
    Run(Record(8, false, 0, 7, 19));
    auto out = Out();
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(7u, out[0].frame);
    EXPECT_EQ(CFrameCommand::SHOW, out[0].Type());

    // The object is already shown, so the fallback adds nothing, whatever the frames.
    Run(Record(13, false, 0, 30, 40));  // shown before: nothing more
    EXPECT_EQ(1u, Out().size());

    auto other = std::make_shared<TestObject>(movie.get());
    other->SetObject(body);
    // A separate object is used so that the first object's shown state does not suppress the show.
    factory->GetExporter(nullptr)->Export(placement, other, nullptr);
    auto shown = Commands(*other->layer);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].frame);  // no record: the movie's start frame
}

TEST_F(ExporterTest, AnExitWithoutAnExporterHidesTheObjectAtItsEnd) {
    // Shown by an entrance, taken away by an exit the system cannot animate.
    Run(Record(8, false, 0, 7, 7));
    // The exit over 19 to 25 hides at its end frame, 25, not its start, so the object stays
    // visible for the exit's whole span.
    Run(Record(21, true, 0, 19, 25));
    auto out = Out();
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(CFrameCommand::HIDE, out[1].Type());
    EXPECT_EQ(25u, out[1].frame);
    EXPECT_FALSE(object->IsShown());
    Run(Record(21, true, 0, 30, 30));  // hidden already: nothing more
    EXPECT_EQ(2u, Out().size());

    // Never shown: there from the movie's start until the exit ends.
    auto other = std::make_shared<TestObject>(movie.get());
    other->SetObject(body);
    // An exit on an object that was never shown must first put it on the layer at frame 0, so the
    // HIDE at frame 12 has something to remove.
    auto exit = Record(21, true, 0, 12, 12);
    factory->GetExporter(exit)->Export(placement, other, exit);
    auto shown = Commands(*other->layer);
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(CFrameCommand::SHOW, shown[0].Type());
    EXPECT_EQ(0u, shown[0].frame);
    EXPECT_EQ(CFrameCommand::HIDE, shown[1].Type());
    EXPECT_EQ(12u, shown[1].frame);
}

TEST_F(ExporterTest, EmbeddedMovieIsClippedToItsBoundsFromTheStart) {
    // The record asks for effect 2 over frames 30 to 40, yet the embedded-movie exporter writes at
    // frame 0: it does not take its start from the record.
    factory->GetEmbeddedMovieExporter()->Export(placement, object, Record(2, false, 4, 30, 40));
    auto out = Out();
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(0u, out[0].frame);
    auto mask = std::dynamic_pointer_cast<CRectangleObject>(object->GetMaskObject());
    ASSERT_TRUE(mask);
    // The mask matches the placement exactly (x 100, h 40), unlike the peek and wipe masks, which
    // widen the bounds by one unit on each side.
    EXPECT_FLOAT_EQ(100.0f, mask->x);
    EXPECT_FLOAT_EQ(40.0f, mask->height);
    EXPECT_TRUE(object->objects->Contains(mask));
    // The mask is on the earlier track, the object shown above it with its reference.
    EXPECT_LT(out[0].track, out[1].track);
    // The object's placement names the mask's show id, which is what clips it. The mask's show
    // must exist first, which matches its earlier track.
    EXPECT_EQ(object->GetMaskShow()->GetShowId(), out[1].Placement()->maskId);
    EXPECT_FLOAT_EQ(100.0f, out[1].Placement()->matrix.tx);
}

// --- Animated object and the entrance/exit dispatch ---------------------------------------------

TEST_F(ExporterTest, ExitOfANeverShownObjectShowsItFromTheMovieStartThenHidesIt) {
    // Appear as an exit over 12 to 18: SHOW at frame 0, because it was never shown, then HIDE at
    // 18, its end frame.
    Run(Record(1, true, 0, 12, 18));  // appear exit: a disappearance
    auto out = Out();
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(0u, out[0].frame);
    EXPECT_EQ(CFrameCommand::SHOW, out[0].Type());
    EXPECT_EQ(18u, out[1].frame);
    EXPECT_EQ(CFrameCommand::HIDE, out[1].Type());
    EXPECT_FALSE(object->IsShown());

    // Exits on a hidden object write nothing, even with another exporter (the fade).
    Run(Record(10, true, 0, 30, 40));  // already gone: nothing
    EXPECT_EQ(2u, Out().size());

    // After being hidden, the object is shown again on a fresh track rather than on the one its
    // first SHOW used.
    Run(Record(1, false, 0, 50, 60));  // shown again on a new track
    out = Out();
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(CFrameCommand::SHOW, out[2].Type());
    EXPECT_NE(out[0].track, out[2].track);
}

TEST_F(ExporterTest, ASecondEffectModifiesWhatTheFirstShowedAndAChangedObjectIsReplaced) {
    // The appear entrance shows the body, so later placements on this track can modify it instead
    // of showing it.
    Run(Record(1, false, 0, 0, 5));
    auto sprite = movie->GetObjects()->AddRectangle(0, 0, 5, 5);
    object->SetObject(sprite);
    // ReplaceObject at frame 6 makes the sprite the displayed object.
    object->ReplaceObject(6, sprite, CMatrix());
    auto other = movie->GetObjects()->AddRectangle(0, 0, 6, 6);
    object->SetObject(other);
    // The held object, other, differs from the displayed sprite, so PlaceAt writes a REPLACE. That
    // REPLACE makes other the displayed one, so the next PlaceAt, at 8, is only a MODIFY.
    EXPECT_EQ(CFrameCommand::REPLACE, object->PlaceAt(7, CMatrix())->GetType());
    EXPECT_EQ(CFrameCommand::MODIFY, object->PlaceAt(8, CMatrix())->GetType());
    // Replacing also adds the new object to the object's collection, so it is written with the
    // movie.
    EXPECT_TRUE(object->objects->Contains(other));
}

// --- Fade, appear, flash once ------------------------------------------------------------------

TEST_F(ExporterTest, FadeEntranceAndExitShiftAlphaFrameByFrame) {
    // Runs the entrance, then the exit. SetUp clears the layer between them.
    for (bool exit : {false, true}) {
        SetUp();
        // A fade-out needs a displayed object. Appear over frame 0 writes one SHOW, which is
        // erased on the next line so both passes share indices.
        if (exit) Run(Record(1, false, 0, 0, 0));  // displayed before it fades out
        Run(Record(10, exit, 0, 10, 20));
        auto out = Out();
        if (exit) out.erase(out.begin());
        // Frames 10 to 20 inclusive give 11 alpha steps. The exit adds a HIDE at frame 20, making
        // 12.
        ASSERT_EQ(exit ? 12u : 11u, out.size());
        EXPECT_EQ(exit ? CFrameCommand::MODIFY : CFrameCommand::SHOW, out[0].Type());
        EXPECT_EQ(exit ? 0 : -255, out[0].Placement()->shiftAlpha);
        // Step 5 of 10: the entrance gives -255 + 255 * 5 / 10 = -127.5, and the exit gives -255 *
        // 5 / 10 = -127.5. Both truncate to -127.
        EXPECT_EQ(exit ? -127 : -127, out[5].Placement()->shiftAlpha);  // -127.5 toward zero
        EXPECT_EQ(exit ? -255 : 0, out[10].Placement()->shiftAlpha);
        // A fade never moves the object: its last step keeps the resting translation.
        EXPECT_FLOAT_EQ(100.0f, out[10].Placement()->matrix.tx);
        if (exit) {
            EXPECT_EQ(CFrameCommand::HIDE, out[11].Type());
            EXPECT_EQ(20u, out[11].frame);
        }
    }
}

TEST_F(ExporterTest, TheFourFadesWriteTheSameAndASingleFrameFadeUsesItsStartValue) {
    std::vector<std::vector<int>> alphas;
    // Effects 5, 9, 10 and 14 are the four fade registrations. Over frames 3 to 9 they must write
    // identical alpha sequences.
    for (int type : {5, 9, 10, 14}) {
        SetUp();
        Run(Record(type, false, 0, 3, 9));
        std::vector<int> a;
        for (const auto& w : Out()) a.push_back(w.Placement()->shiftAlpha);
        alphas.push_back(a);
    }
    for (const auto& a : alphas) EXPECT_EQ(alphas[0], a);

    SetUp();
    // A span of zero frames cannot be divided into steps, so the single frame written is the
    // starting alpha, -255 for an entrance.
    Run(Record(10, false, 0, 12, 12));
    auto out = Out();
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(-255, out[0].Placement()->shiftAlpha);
}

TEST_F(ExporterTest, FlashOnceModifiesADisplayedObjectAndHidesItAtTheEnd) {
    Run(Record(1, false, 0, 0, 0));
    // The object is already on screen from the appear, so flash once starts with a MODIFY at frame
    // 10 rather than a SHOW, and removes the object at its end frame, 16.
    Run(Record(11, false, 0, 10, 16));
    auto out = Out();
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(CFrameCommand::MODIFY, out[1].Type());
    EXPECT_EQ(10u, out[1].frame);
    EXPECT_EQ(CFrameCommand::HIDE, out[2].Type());
    EXPECT_EQ(16u, out[2].frame);
}

TEST_F(ExporterTest, AFrameRangeEndingAtTheLastFrameNumberStops) {
    // The end frame is the largest 32-bit value. The frame loop must stop after writing frames
    // 0xFFFFFFFE and 0xFFFFFFFF instead of wrapping back to 0.
    Run(Record(10, false, 0, 0xFFFFFFFEu, 0xFFFFFFFFu));
    EXPECT_EQ(2u, Out().size());
    SetUp();
    // A start after the end writes nothing, not even a SHOW.
    Run(Record(10, false, 0, 20, 10));  // start beyond end: nothing
    EXPECT_EQ(0u, Out().size());
}

// --- Motion ------------------------------------------------------------------------------------

TEST_F(ExporterTest, FlyStartsOrEndsJustOutsideTheMovie) {
    // The offsets are added to the resting (100, 50) for the first and last of five frames (0 to
    // 4).
    struct Case {
        int type;
        bool exit;
        int direction;
        float firstDx, firstDy, lastDx, lastDy;
    };
    // Direction 4: dx -150 = -(100 + 50) puts the right edge at x 0. Direction 1: dy -90 = -(50 +
    // 40) puts the bottom at y 0. The exit with direction 8 ends at dx 620 = 720 - 100 and dy 490
    // = 540 - 50, the movie's bottom-right corner. Directions 0, 5 and 10 move nothing.
    const Case cases[] = {
        {2, false, 4, -150, 0, 0, 0},                                // right edge at the movie's left edge
        {7, false, 4, -150, 0, 0, 0},                                // crawl moves the same way
        {2, false, 1, 0, -90, 0, 0},  {2, true, 8, 0, 0, 620, 490},  // out to the bottom right
        {2, false, 0, 0, 0, 0, 0},    {2, false, 5, 0, 0, 0, 0},    {2, false, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Run(Record(c.type, c.exit, c.direction, 0, 4));
        auto out = Out();
        ASSERT_GE(out.size(), 5u);
        EXPECT_FLOAT_EQ(100 + c.firstDx, out[0].Placement()->matrix.tx) << c.direction;
        EXPECT_FLOAT_EQ(50 + c.firstDy, out[0].Placement()->matrix.ty) << c.direction;
        EXPECT_FLOAT_EQ(100 + c.lastDx, out[4].Placement()->matrix.tx) << c.direction;
        EXPECT_FLOAT_EQ(50 + c.lastDy, out[4].Placement()->matrix.ty) << c.direction;
        // Frames 0 to 4 give five placements. An exit adds the final HIDE.
        EXPECT_EQ(c.exit ? 6u : 5u, out.size());
    }
}

TEST_F(ExporterTest, PeekMovesUnderAFixedMaskAndEndsAtRestUnclipped) {
    // Peek with direction 3 over frames 0 to 4. Its mask is the placement widened by one on each
    // side: 99, 49, 52 x 42.
    Run(Record(12, false, 3, 0, 4));
    auto out = Out();
    auto mask = std::dynamic_pointer_cast<CRectangleObject>(object->GetMaskObject());
    ASSERT_TRUE(mask);
    EXPECT_FLOAT_EQ(99.0f, mask->x);
    EXPECT_FLOAT_EQ(49.0f, mask->y);
    EXPECT_FLOAT_EQ(52.0f, mask->width);
    EXPECT_FLOAT_EQ(42.0f, mask->height);
    // Frame 0: mask show, object show one height below with the mask reference.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(mask->GetId(), std::static_pointer_cast<CShowCommand>(out[0].command)->GetObjectId());
    // 90 = 50 + 40, one body height below rest, so the object starts fully outside the mask.
    EXPECT_FLOAT_EQ(90.0f, out[1].Placement()->matrix.ty);
    EXPECT_FALSE(out[1].Placement()->maskId.empty());
    // Frame 4: the object at rest, the mask hidden.
    const Written& last = out[out.size() - 1];
    EXPECT_EQ(4u, last.frame);
    EXPECT_FALSE(object->IsMaskShown());
    EXPECT_TRUE(object->IsShown());
    bool restAt4 = false, maskHiddenAt4 = false;
    for (const auto& w : out)
        if (w.frame == 4) {
            // At the last frame the object is modified back to ty 50 and the mask's HIDE lands on
            // the same frame, leaving it unclipped.
            if (w.Type() == CFrameCommand::MODIFY && w.Placement()->matrix.ty == 50.0f) restAt4 = true;
            if (w.Type() == CFrameCommand::HIDE) maskHiddenAt4 = true;
        }
    EXPECT_TRUE(restAt4);
    EXPECT_TRUE(maskHiddenAt4);

    SetUp();
    // The peek exit also ends at frame 4. The frame 4 commands must be just the two HIDEs, with no
    // peek placement written there.
    Run(Record(12, true, 3, 0, 4));
    int at4 = 0;
    for (const auto& w : Out())
        if (w.frame == 4) {
            ++at4;
            EXPECT_EQ(CFrameCommand::HIDE, w.Type());
        }
    EXPECT_EQ(2, at4);  // the mask and the object, nothing of the peek's own
}

// --- Masks -------------------------------------------------------------------------------------

// The mask shown or put in at each frame, in order (the object itself left out).
std::vector<std::shared_ptr<CMovieObject>> MasksByFrame(const std::vector<Written>& out,
                                                        const CObjectsCollection& objects) {
    // The collection's first object is taken as the body. Every other object named by a SHOW or a
    // REPLACE counts as a mask, in command order.
    const std::wstring body = objects.GetObjects().front()->GetId();
    std::vector<std::shared_ptr<CMovieObject>> masks;
    for (const auto& w : out) {
        std::wstring id;
        // Only shows and replaces name an object. Modifies and hides leave id empty, which matches
        // no object.
        if (auto show = std::dynamic_pointer_cast<CShowCommand>(w.command))
            id = show->GetObjectId();
        else if (auto replace = std::dynamic_pointer_cast<CReplaceCommand>(w.command))
            id = replace->objectId;
        for (const auto& o : objects.GetObjects())
            if (o->GetId() == id && id != body) masks.push_back(o);
    }
    return masks;
}

TEST_F(ExporterTest, WipeRevealsFromTheMovingEdgeAndEndsUnclipped) {
    // Wipe with direction 2 over frames 0 to 4. Per the existing note, five frames yield four mask
    // rectangles.
    Run(Record(22, false, 2, 0, 4));
    auto masks = MasksByFrame(Out(), *object->objects);
    ASSERT_EQ(4u, masks.size());  // n - 1 mask definitions for n + 1 frames
    auto first = std::dynamic_pointer_cast<CRectangleObject>(masks[0]);
    ASSERT_TRUE(first);
    // The first mask is zero wide at x 151 = 99 + 52, the right edge of the widened bounds.
    EXPECT_FLOAT_EQ(151.0f, first->x);
    EXPECT_FLOAT_EQ(0.0f, first->width);
    auto third = std::dynamic_pointer_cast<CRectangleObject>(masks[2]);
    // Step 2 of 4: width 52 * 2 / 4 = 26 and x 151 - 26 = 125. The opening grows leftward from the
    // right edge.
    EXPECT_FLOAT_EQ(125.0f, third->x);
    EXPECT_FLOAT_EQ(26.0f, third->width);
    // After the wipe the mask is no longer shown, while the object is.
    EXPECT_FALSE(object->IsMaskShown());
    EXPECT_TRUE(object->IsShown());

    SetUp();
    // Direction 7 has no reveal edge, so every mask keeps the widened 99 / 52 bounds.
    Run(Record(22, false, 7, 0, 3));  // no such direction: the full widened bounds throughout
    for (const auto& m : MasksByFrame(Out(), *object->objects)) {
        auto r = std::dynamic_pointer_cast<CRectangleObject>(m);
        EXPECT_FLOAT_EQ(99.0f, r->x);
        EXPECT_FLOAT_EQ(52.0f, r->width);
    }

    SetUp();
    // A single frame (6 to 6) writes only the end step: the object placed without a mask
    // reference.
    Run(Record(22, false, 2, 6, 6));  // one frame: only the end step
    auto out = Out();
    ASSERT_EQ(1u, out.size());
    EXPECT_TRUE(out[0].Placement()->maskId.empty());
}

TEST_F(ExporterTest, MaskShapesOfBlindsSplitBoxAndCircle) {
    // Blinds exit, vertical: six full-width bands at the start.
    Run(Record(3, true, 17, 0, 4));
    auto masks = MasksByFrame(Out(), *object->objects);
    ASSERT_FALSE(masks.empty());
    auto blinds = std::dynamic_pointer_cast<CShapeObject>(masks[0]);
    ASSERT_TRUE(blinds);
    ASSERT_EQ(6u, blinds->parts.size());
    auto band = std::static_pointer_cast<CRectangleObject>(blinds->parts[1]);
    // Each of the six bands starts 52 / 6 wide and 42 high. Band 1 sits one band width right of
    // 99.
    EXPECT_NEAR(99.0f + 52.0f / 6.0f, band->x, 1e-4);
    EXPECT_NEAR(52.0f / 6.0f, band->width, 1e-4);
    EXPECT_FLOAT_EQ(42.0f, band->height);
    auto later =
        std::static_pointer_cast<CRectangleObject>(std::dynamic_pointer_cast<CShapeObject>(masks[2])->parts[1]);
    // At masks[2], step 2 of 4, each band is half as wide: 52 / 12.
    EXPECT_NEAR(52.0f / 12.0f, later->width, 1e-4);  // shrinking towards the left edges
    EXPECT_FALSE(object->IsShown());

    // Split entrance, horizontal in: a frame with a hole that starts whole.
    SetUp();
    // Split entrance with direction 23 over frames 0 to 4. The mask is a shape of two parts, the
    // second being the hole.
    Run(Record(16, false, 23, 0, 4));
    masks = MasksByFrame(Out(), *object->objects);
    auto split = std::dynamic_pointer_cast<CShapeObject>(masks[0]);
    ASSERT_TRUE(split);
    ASSERT_EQ(2u, split->parts.size());
    auto hole = std::static_pointer_cast<CRectangleObject>(split->parts[1]);
    EXPECT_FLOAT_EQ(42.0f, hole->height);
    auto hole2 =
        std::static_pointer_cast<CRectangleObject>(std::dynamic_pointer_cast<CShapeObject>(masks[2])->parts[1]);
    EXPECT_FLOAT_EQ(21.0f, hole2->height);
    // At step 2 of 4 the hole is 21 high, half of 42, and centred: y = 49 + (42 - 21) / 2 = 59.5.
    EXPECT_FLOAT_EQ(49.0f + 10.5f, hole2->y);

    // Box and circle out: a solid opening growing from the centre.
    for (int type : {4, 6}) {
        SetUp();
        // Direction 20 for both box (4) and circle (6): four plain masks, none a composite shape,
        // starting zero wide.
        Run(Record(type, false, 20, 0, 4));
        masks = MasksByFrame(Out(), *object->objects);
        ASSERT_EQ(4u, masks.size());
        EXPECT_EQ(nullptr, std::dynamic_pointer_cast<CShapeObject>(masks[0]));
        float w0 = type == 4 ? std::static_pointer_cast<CRectangleObject>(masks[0])->width
                             : std::static_pointer_cast<COvalObject>(masks[0])->width;
        EXPECT_FLOAT_EQ(0.0f, w0);
    }
    // The circle's opening reaches the corners: at three quarters it is 0.75 of w * sqrt(2).
    auto oval = std::static_pointer_cast<COvalObject>(masks[3]);
    // masks holds the circle's run from the last loop pass. masks[3] is step 3 of 4, so the width
    // is 0.75 * 50 * sqrt(2), about 53.03, the unwidened width scaled to reach the corners.
    EXPECT_NEAR(0.75f * 50.0f * std::sqrt(2.0f), oval->width, 1e-3);

    // Box in, exit: a solid opening shrinking; circle in, entrance: frame with an oval hole.
    SetUp();
    // Circle with direction 19: a composite mask whose first part is a rectangle frame at x 90 and
    // whose second part is an oval hole.
    Run(Record(6, false, 19, 0, 4));
    masks = MasksByFrame(Out(), *object->objects);
    auto circle = std::dynamic_pointer_cast<CShapeObject>(masks[0]);
    ASSERT_TRUE(circle);
    EXPECT_FLOAT_EQ(90.0f, std::static_pointer_cast<CRectangleObject>(circle->parts[0])->x);
    EXPECT_TRUE(std::dynamic_pointer_cast<COvalObject>(circle->parts[1]));
}

// --- Scale and rotation -------------------------------------------------------------------------

TEST_F(ExporterTest, ZoomSpiralStretchAndSwivelFramesAtStartAndEnd) {
    struct Case {
        int type;
        bool exit;
        int direction;
        // Expected matrices on frames 0 and 8, as CMatrix(a, b, c, d, tx, ty). Only a, d, tx and
        // ty are compared.
        CMatrix first, last;
    };
    // Resting matrix: translation (100, 50); centre (125, 70); movie 720 x 540.
    const Case cases[] = {
        // Zoom entrances end at rest and exits start there, whatever the direction.
        {23, false, 19, CMatrix(0, 0, 0, 0, 125, 70), CMatrix(1, 0, 0, 1, 100, 50)},
        {23, true, 19, CMatrix(1, 0, 0, 1, 100, 50), CMatrix(4, 0, 0, 4, 25, -10)},
        // from the movie's centre and back to it
        {23, false, 30, CMatrix(0, 0, 0, 0, 360, 270), CMatrix(1, 0, 0, 1, 100, 50)},
        {23, true, 30, CMatrix(1, 0, 0, 1, 100, 50), CMatrix(0, 0, 0, 0, 360, 270)},
        {23, false, 33, CMatrix(0, 0, 0, 0, 360, 270), CMatrix(1, 0, 0, 1, 100, 50)},
        {23, true, 33, CMatrix(1, 0, 0, 1, 100, 50), CMatrix(0, 0, 0, 0, 360, 270)},
        // eight times, centred across, its centre 4 h below the movie's centre
        {23, false, 31, CMatrix(8, 0, 0, 8, 360 - 200, 270 + 160 - 160), CMatrix(1, 0, 0, 1, 100, 50)},
        {23, true, 31, CMatrix(1, 0, 0, 1, 100, 50), CMatrix(8, 0, 0, 8, 360 - 200, 270 + 160 - 160)},
        {23, false, 34, CMatrix(8, 0, 0, 8, 360 - 200, 270 + 160 - 160), CMatrix(1, 0, 0, 1, 100, 50)},
        {23, true, 34, CMatrix(1, 0, 0, 1, 100, 50), CMatrix(8, 0, 0, 8, 360 - 200, 270 + 160 - 160)},
        // small at (-R, 0) from the centre; R = |(150, 50 - 540)|
        {15, false, 0, CMatrix(0, 0, 0, 0, 125 - std::sqrt(150.0f * 150 + 490.0f * 490), 70),
         CMatrix(1, 0, 0, 1, 100, 50)},
        // onto the bottom edge (y + h = 90)
        {17, true, 3, CMatrix(1, 0, 0, 1, 100, 50), CMatrix(1, 0, 0, 0, 100, 90)},
        {19, false, 16, CMatrix(0, 0, 0, 1, 125, 50), CMatrix(1, 0, 0, 1, 100, 50)},
        {19, false, 17, CMatrix(1, 0, 0, 0, 100, 70), CMatrix(1, 0, 0, 1, 100, 50)},
    };
    // Each case resets the fixture and runs over frames 0 to 8, nine placements.
    for (const Case& c : cases) {
        SetUp();
        Run(Record(c.type, c.exit, c.direction, 0, 8));
        auto out = Out();
        ASSERT_GE(out.size(), 9u);
        for (auto [got, want] : {std::make_pair(out[0].Placement()->matrix, c.first),
                                 std::make_pair(out[8].Placement()->matrix, c.last)}) {
            // The tolerance grows with the translation, so large expected values such as tx 360
            // and ty 270 allow about 0.63 units.
            const float tol = 1e-3f * (1.0f + std::fabs(want.tx) + std::fabs(want.ty));
            EXPECT_NEAR(want.a, got.a, 1e-4) << c.type << "/" << c.direction;
            EXPECT_NEAR(want.d, got.d, 1e-4) << c.type << "/" << c.direction;
            EXPECT_NEAR(want.tx, got.tx, tol) << c.type << "/" << c.direction;
            EXPECT_NEAR(want.ty, got.ty, tol) << c.type << "/" << c.direction;
        }
        // Exits write one extra command, the final HIDE after the ninth placement.
        EXPECT_EQ(c.exit ? 10u : 9u, out.size());
    }
}

}  // namespace
