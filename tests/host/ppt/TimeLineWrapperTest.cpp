// The timeline wrappers over the in-memory host: main sequence, effects in order, their timing,
// parameters and information, the defaults that stand in for unreadable values, and the stored
// records made from them.

#include "WrapperTestSupport.h"
#include "genswf/ppt/PptTimeLine.h"

#include <gtest/gtest.h>

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace wrapperstest;

namespace {

// A slide with three effects: a box flying in, the second paragraph of a title leaving, and one
// without a target shape.
struct Deck {
    CHostDocumentRef doc = CHostDocument::Create();
    CHostSlide* slide = nullptr;
    CHostShape* box = nullptr;
    CHostShape* title = nullptr;
    // Filled in host order, so effects[i] is the wrapper's item i.
    CHostEffect* effects[3] = {};
    Deck() {
        slide = doc->AddSlide();
        box = slide->AddShape(msoAutoShape, L"Box", 10, 10, 100, 50);
        title = slide->AddTextBox(L"Title", 0, 0, 600, 80, L"One\rTwo\rThree");
        effects[0] = slide->AddEffect(box, msoAnimEffectFly);
        effects[0]->data.direction = msoAnimDirectionLeft;
        effects[1] = slide->AddEffect(title, msoAnimEffectFade);
        // The host's paragraph 2, which the wrapper gives out as 1.
        effects[1]->data.paragraph = 2;
        effects[1]->data.exit = msoTrue;
        effects[1]->data.duration = 0.75f;
        effects[1]->data.triggerDelayTime = 1.5f;
        effects[1]->data.triggerType = msoAnimTriggerAfterPrevious;
        effects[1]->data.animateTextInReverse = msoTrue;
        effects[1]->data.buildByLevelEffect = msoAnimateTextByFirstLevel;
        // No target shape, so Effect.get_Shape gives null for this effect.
        effects[2] = slide->AddEffect(nullptr, msoAnimEffectAppear);
    }
};

// The wrappers as the effect list makes them, each on first use; Effect() is effect 1.
struct Walk {
    // A reference, so the Deck must outlive the Walk; WalkedDeck declares the deck first for this
    // reason.
    Deck& d;
    std::unique_ptr<CPptTimeLine> timeLine;
    std::unique_ptr<CPptSequence> sequence;
    std::unique_ptr<CPptEffect> effect;
    std::unique_ptr<CPptTiming> timing;
    std::unique_ptr<CPptEffectParameters> parameters;
    std::unique_ptr<CPptEffectInformation> information;

    explicit Walk(Deck& deck) : d(deck) {
        CComPtr<TimeLine> raw;
        // raw gives its reference back when the constructor ends, after the timeline wrapper is
        // made.
        d.slide->Interface()->get_TimeLine(&raw);
        timeLine = std::make_unique<CPptTimeLine>(raw);
    }
    CPptSequence& Sequence() {
        if (!sequence) {
            PowerPoint::Sequence* p = timeLine->GetMainSequencePtr();
            sequence = std::make_unique<CPptSequence>(p);
            p->Release();
        }
        return *sequence;
    }
    // Only the first call uses i; later calls return the kept effect whatever i is. The default 1
    // is item 1 in 0-based counting, the title's fade.
    CPptEffect& Effect(LONG i = 1) {
        if (!effect) {
            PowerPoint::Effect* p = Sequence().GetItem(i);
            effect = std::make_unique<CPptEffect>(p);
            p->Release();
        }
        return *effect;
    }
    CPptTiming& Timing() {
        if (!timing) {
            // Timing, parameters and information all come from whatever effect Effect() holds.
            // StoredRecords sets effect directly to change which effect that is.
            PowerPoint::Timing* p = Effect().GetTimingPtr();
            timing = std::make_unique<CPptTiming>(p);
            p->Release();
        }
        return *timing;
    }
    CPptEffectParameters& Parameters() {
        if (!parameters) {
            PowerPoint::EffectParameters* p = Effect().GetEffectParametersPtr();
            parameters = std::make_unique<CPptEffectParameters>(p);
            p->Release();
        }
        return *parameters;
    }
    CPptEffectInformation& Information() {
        if (!information) {
            PowerPoint::EffectInformation* p = Effect().GetEffectInformationPtr();
            information = std::make_unique<CPptEffectInformation>(p);
            p->Release();
        }
        return *information;
    }
};

template <class I>
void ReleaseIt(I* p) {
    if (p) p->Release();
}

// A deck and the wrappers of its walk, for one case.
struct WalkedDeck {
    Deck deck;
    Walk walk{deck};
};

TEST(TimeLineWrappers, EachValueIsReadOnceAndAFailureIsRetried) {
    const std::vector<ReadCase<Walk>> cases = {
        {"main sequence", "TimeLine.get_MainSequence", [](Walk& w) { ReleaseIt(w.timeLine->GetMainSequencePtr()); },
         "PptTimeLine"},
        {"sequence item", "Sequence.Item", [](Walk& w) { ReleaseIt(w.Sequence().GetItem(2)); }, "PptSequence"},
        {"effect shape", "Effect.get_Shape", [](Walk& w) { ReleaseIt(w.Effect().GetShapePtr()); }, "PptEffect"},
        {"effect index", "Effect.get_Index", [](Walk& w) { w.Effect().GetIndex(); }, "PptEffect"},
        {"effect timing", "Effect.get_Timing", [](Walk& w) { ReleaseIt(w.Effect().GetTimingPtr()); }, "PptEffect"},
        {"effect parameters", "Effect.get_EffectParameters",
         [](Walk& w) { ReleaseIt(w.Effect().GetEffectParametersPtr()); }, "PptEffect"},
        {"effect exit", "Effect.get_Exit", [](Walk& w) { w.Effect().GetExit(); }, "PptEffect"},
        {"effect information", "Effect.get_EffectInformation",
         [](Walk& w) { ReleaseIt(w.Effect().GetEffectInformationPtr()); }, "PptEffect"},
        {"duration", "Timing.get_Duration", [](Walk& w) { w.Timing().GetDuration(); }, "PptTiming"},
        {"trigger type", "Timing.get_TriggerType", [](Walk& w) { w.Timing().GetTriggerType(); }, "PptTiming"},
        {"trigger delay", "Timing.get_TriggerDelayTime", [](Walk& w) { w.Timing().GetTriggerDelayTime(); },
         "PptTiming"},
        {"text in reverse", "EffectInformation.get_AnimateTextInReverse",
         [](Walk& w) { w.Information().GetAnimateTextInReverse(); }, "PptEffectInformation"},
    };
    ExpectEachReadIsKeptAndAFailureRetried(cases, [](const ReadCase<Walk>&) {
        auto walked = std::make_shared<WalkedDeck>();
        // The shared_ptr keeps the whole WalkedDeck alive for as long as the raw document and Walk
        // pointers are in use.
        return ReadTarget<Walk>{walked, walked->deck.doc.Get(), &walked->walk};
    });
}

TEST(TimeLineWrappers, UnreadableTypeParagraphDirectionAndLevelGiveDefaultsOnce) {
    struct Case {
        const char* name;
        const char* member;
        std::function<LONG(Walk&)> read;
        // The value given back, and kept, when the read fails.
        LONG fallback;
        LONG value;  // what a good read gives
    };
    // Effect 1 is given no direction in Deck, and its good read is 0, the same as the fallback, so
    // that row checks the call count more than the value.
    const Case cases[] = {
        {"effect type", "Effect.get_EffectType", [](Walk& w) { return w.Effect().GetEffectType(); }, 1,
         msoAnimEffectFade},
        {"paragraph", "Effect.get_Paragraph", [](Walk& w) { return w.Effect().GetParagraph(); }, -1, 1},
        {"direction", "EffectParameters.get_Direction", [](Walk& w) { return w.Parameters().GetDirection(); }, 0, 0},
        {"build by level", "EffectInformation.get_BuildByLevelEffect",
         [](Walk& w) { return w.Information().GetBuildByLevelEffect(); }, 0, msoAnimateTextByFirstLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Deck d;
            Walk w(d);
            // One injected failure on the first read; the fallback is kept, so the host is not
            // asked again.
            d.doc->Fail(c.member, E_FAIL, nullptr, 1);
            EXPECT_EQ(c.fallback, c.read(w));
            EXPECT_EQ(c.fallback, c.read(w)) << "the default is kept; the failure is not retried";
            EXPECT_EQ(1, d.doc->Calls(c.member));
        }
        // A fresh deck for the good read, so nothing from the failing walk carries over.
        Deck d;
        Walk w(d);
        EXPECT_EQ(c.value, c.read(w));
        EXPECT_EQ(c.value, c.read(w));
        EXPECT_EQ(1, d.doc->Calls(c.member));
    }
}

TEST(TimeLineWrappers, PositionsAreZeroBased) {
    // Paragraph: 0 (the whole shape) gives -1, PowerPoint's 2 gives 1.
    const std::pair<LONG, LONG> paragraphs[] = {{0, -1}, {1, 0}, {2, 1}, {7, 6}};
    for (const auto& [given, expected] : paragraphs) {
        Deck d;
        d.effects[1]->data.paragraph = given;
        Walk w(d);
        EXPECT_EQ(expected, w.Effect().GetParagraph()) << given;
    }
    // Index: the first effect (PowerPoint's 1) is 0; item i is PowerPoint's Item(i + 1).
    Deck d;
    Walk w(d);
    CPptSequence& sequence = w.Sequence();
    ASSERT_EQ(3, sequence.GetCount());
    for (LONG i = 0; i < sequence.GetCount(); ++i) {
        PowerPoint::Effect* p = sequence.GetItem(i);
        CPptEffect effect(p);
        p->Release();
        EXPECT_EQ(i, effect.GetIndex());
    }
}

TEST(TimeLineWrappers, SequenceItemsAreKeptAndIndicesCheckedAgainstTheCount) {
    Deck d;
    Walk w(d);
    CPptSequence& sequence = w.Sequence();
    // The count is read once, when the sequence wrapper is made.
    EXPECT_EQ(1, d.doc->Calls("Sequence.get_Count"));
    PowerPoint::Effect* first = sequence.GetItem(0);
    PowerPoint::Effect* again = sequence.GetItem(0);
    // The same pointer, handed out with a reference each time; both are released.
    EXPECT_EQ(first, again);
    first->Release();
    again->Release();
    EXPECT_EQ(1, d.doc->Calls("Sequence.Item"));

    // 3 equals the count, so it is already outside; none of these indices reaches the host.
    for (LONG outside : {3L, 4L, -1L, 0x7FFFFFFFL}) {
        EXPECT_EQ(nullptr, sequence.GetItem(outside)) << outside;
    }
    EXPECT_EQ(1, d.doc->Calls("Sequence.Item")) << "an index outside the count asks nothing";

    // The count is the one read when made: effects added later are not seen.
    d.slide->AddEffect(d.box);
    // The count read at construction is kept, so the added fourth effect is not visible and item 3
    // stays out of range.
    EXPECT_EQ(3, sequence.GetCount());
    EXPECT_EQ(nullptr, sequence.GetItem(3));

    // A slide without effects: an empty sequence that asks for nothing.
    Deck plain;
    plain.slide->effects.clear();
    Walk none(plain);
    EXPECT_EQ(0, none.Sequence().GetCount());
    EXPECT_EQ(nullptr, none.Sequence().GetItem(0));
    EXPECT_EQ(0, plain.doc->Calls("Sequence.Item"));
}

TEST(TimeLineWrappers, SequenceCountFailureMakesNoWrapper) {
    Deck d;
    Walk w(d);
    PowerPoint::Sequence* raw = w.timeLine->GetMainSequencePtr();
    // Counted after raw is taken, so only the references of the failed construction are compared.
    const ULONG before = Refs(d.doc);
    d.doc->Fail("Sequence.get_Count", E_FAIL, nullptr, 1);
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { CPptSequence sequence(raw); }), "PptSequence", "get_Count");
    EXPECT_EQ(before, Refs(d.doc)) << "the half-made wrapper let go of both its references";
    // The injected failure was a single one, so the next construction reads the count and
    // succeeds.
    EXPECT_EQ(3, CPptSequence(raw).GetCount());
    raw->Release();
}

TEST(TimeLineWrappers, SequenceAndEffectWrappersAreMadeOnce) {
    Deck d;
    Walk w(d);
    {
        // A failing count makes no sequence; the next ask makes it without reading the pointer again.
        d.doc->Fail("Sequence.get_Count", E_FAIL, nullptr, 1);
        // The failure comes from the count inside the new sequence wrapper. The main-sequence
        // pointer read before it is kept.
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { w.timeLine->GetMainSequence(); }), "PptSequence", "get_Count");
        auto sequence = w.timeLine->GetMainSequence();
        EXPECT_EQ(sequence, w.timeLine->GetMainSequence());
        EXPECT_EQ(1, d.doc->Calls("TimeLine.get_MainSequence"));
        // Two count reads, the failed one and the good one, but only one get_MainSequence read.
        EXPECT_EQ(2, d.doc->Calls("Sequence.get_Count"));

        auto second = sequence->GetEffect(1);
        EXPECT_EQ(second, sequence->GetEffect(1));
        EXPECT_EQ(1, second->GetIndex());
        // Out-of-range indices give null, just as GetItem does.
        EXPECT_EQ(nullptr, sequence->GetEffect(3));
        EXPECT_EQ(nullptr, sequence->GetEffect(-1));
        EXPECT_EQ(1, d.doc->Calls("Sequence.Item"));
        // GetItem(1) reuses the pointer GetEffect(1) already obtained, so Sequence.Item stays at
        // 1.
        PowerPoint::Effect* p = sequence->GetItem(1);  // the pointer behind the wrapper, asked once
        ReleaseIt(p);
        EXPECT_EQ(1, d.doc->Calls("Sequence.Item"));
    }
}

TEST(TimeLineWrappers, TargetShapeAndExit) {
    Deck d;
    Walk w(d);
    CPptSequence& sequence = w.Sequence();
    struct Case {
        LONG item;
        CHostShape* target;
        MsoTriState exit;
    };
    // Item 1 is the title's exiting fade; item 2 has no target.
    const Case cases[] = {{0, d.box, msoFalse}, {1, d.title, msoTrue}, {2, nullptr, msoFalse}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PowerPoint::Effect* p = sequence.GetItem(c.item);
        CPptEffect effect(p);
        p->Release();
        EXPECT_EQ(c.exit, effect.GetExit());
        // Resets the counts so only the shape reads below are counted.
        d.doc->ResetCalls();
        PowerPoint::Shape* shape = effect.GetShapePtr();
        if (c.target) {
            EXPECT_EQ(c.target->Interface().Get(), shape);
            ReleaseIt(shape);
            ReleaseIt(effect.GetShapePtr());
            // A found shape is kept: the second call makes no host read.
            EXPECT_EQ(1, d.doc->Calls("Effect.get_Shape"));
        } else {
            // No target is no failure; nothing is kept, so the next call asks again.
            EXPECT_EQ(nullptr, shape);
            EXPECT_EQ(nullptr, effect.GetShapePtr());
            EXPECT_EQ(2, d.doc->Calls("Effect.get_Shape"));
        }
    }
}

TEST(TimeLineWrappers, StoredRecords) {
    {
        Deck d;
        Walk w(d);
        // A record built from the timing of effect 1, the title fade set up in Deck.
        auto timing = CreateEffectTiming(w.Timing());
        EXPECT_EQ(0.75f, timing->GetDuration());
        EXPECT_EQ(1.5f, timing->GetTriggerDelayTime());
        EXPECT_EQ(msoAnimTriggerAfterPrevious, timing->GetTriggerType());
        auto information = CreateEffectInformation(w.Information());
        EXPECT_EQ(msoAnimateTextByFirstLevel, information->GetBuildByLevelEffect());
        EXPECT_TRUE(information->GetAnimateTextInReverse());
        // Effect 1 was given no direction, unlike the box's effect.
        EXPECT_EQ(msoAnimDirectionNone, CreateEffectParameters(w.Parameters())->GetDirection());
    }
    {
        Deck d;
        Walk w(d);
        PowerPoint::Effect* p = w.Sequence().GetItem(0);
        // Set before Parameters() is first called, so the parameters come from item 0, the box's
        // fly to the left.
        w.effect = std::make_unique<CPptEffect>(p);
        p->Release();
        EXPECT_EQ(msoAnimDirectionLeft, CreateEffectParameters(w.Parameters())->GetDirection());
    }

    // Reverse is true exactly for PowerPoint's -1.
    const std::pair<MsoTriState, bool> reverse[] = {{msoTrue, true}, {msoFalse, false}, {msoCTrue, false}};
    for (const auto& [given, expected] : reverse) {
        Deck d;
        d.effects[1]->data.animateTextInReverse = given;
        Walk w(d);
        EXPECT_EQ(expected, CreateEffectInformation(w.Information())->GetAnimateTextInReverse()) << given;
    }

    // A throwing read makes no record; the reads go in their order and stop at the failure.
    {
        Deck d;
        Walk w(d);
        // Fail is called without a count here, and duration is the first read the record makes.
        d.doc->Fail("Timing.get_Duration", E_FAIL);
        std::shared_ptr<CEffectTiming> record;
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { record = CreateEffectTiming(w.Timing()); }), "PptTiming",
                             "get_Duration");
        EXPECT_EQ(nullptr, record);
        // The reads after duration never happen once duration throws.
        EXPECT_EQ(0, d.doc->Calls("Timing.get_TriggerDelayTime"));
        EXPECT_EQ(0, d.doc->Calls("Timing.get_TriggerType"));
    }
    {
        Deck d;
        Walk w(d);
        d.doc->Fail("EffectInformation.get_AnimateTextInReverse", E_FAIL);
        std::shared_ptr<CEffectInformation> record;
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { record = CreateEffectInformation(w.Information()); }),
                             "PptEffectInformation", "get_AnimateTextInReverse");
        EXPECT_EQ(nullptr, record);
        // BuildByLevelEffect is read, and succeeds, before the reverse read fails.
        EXPECT_EQ(1, d.doc->Calls("EffectInformation.get_BuildByLevelEffect")) << "read first";
    }
    {
        // The defaulting reads never stop a record.
        Deck d;
        Walk w(d);
        d.doc->Fail("EffectInformation.get_BuildByLevelEffect", E_FAIL);
        d.doc->Fail("EffectParameters.get_Direction", E_FAIL);
        // Failing defaulting reads give 0, and the records are still made.
        EXPECT_EQ(0, CreateEffectInformation(w.Information())->GetBuildByLevelEffect());
        EXPECT_EQ(0, CreateEffectParameters(w.Parameters())->GetDirection());
    }
}

TEST(TimeLineWrappers, ReleaseEveryReferenceTheyTook) {
    Deck d;
    // Counted before any wrapper exists, so everything the Walk takes must come back by the end of
    // the scope.
    const ULONG before = Refs(d.doc);
    {
        Walk w(d);
        ReleaseIt(w.Effect().GetShapePtr());
        w.Effect().GetIndex();
        w.Effect().GetExit();
        w.Effect().GetParagraph();
        w.Effect().GetEffectType();
        CreateEffectTiming(w.Timing());
        CreateEffectParameters(w.Parameters());
        CreateEffectInformation(w.Information());
        ReleaseIt(w.Sequence().GetItem(0));
        ReleaseIt(w.timeLine->GetParent());
        // The shared sequence and effect wrappers are counted too, alongside the ones Walk keeps
        // in unique_ptrs.
        w.timeLine->GetMainSequence()->GetEffect(2)->GetExit();
        EXPECT_LT(before, Refs(d.doc));
    }
    // Destroying the Walk and every record releases each reference taken in the scope.
    EXPECT_EQ(before, Refs(d.doc));
}

}  // namespace
