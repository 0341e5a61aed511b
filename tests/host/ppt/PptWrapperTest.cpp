// The presentation wrappers over the in-memory host: read-once caching, retry after a failure,
// 0-based edges over the application's 1-based positions, and the failure texts.

#include "TempDir.h"
#include "WrapperTestSupport.h"
#include "genswf/ppt/Ppt.h"
#include "genswf/ppt/PptHeadersFooters.h"
#include "genswf/ppt/PptMaster.h"
#include "genswf/ppt/PptPresentation.h"
#include "genswf/ppt/PptShapes.h"
#include "genswf/ppt/PptSlide.h"
#include "genswf/ppt/PptSlideRange.h"
#include "genswf/ppt/PptSlides.h"
#include "powerpoint/host/PowerPointHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace wrapperstest;

namespace {

// Builds a host document with a saved folder and file name, a 720 by 405 master and the requested
// number of slides, each holding one auto shape, then wraps its presentation; tests count and fail
// host calls through doc.
struct Deck {
    CHostDocumentRef doc = CHostDocument::Create();
    std::shared_ptr<CPptPresentation> presentation;
    explicit Deck(int slides = 3) {
        doc->path = L"/home/user/talks";
        doc->name = L"deck.ppt";
        doc->Master()->width = 720;
        doc->Master()->height = 405;
        for (int i = 0; i < slides; ++i)
            doc->AddSlide()->AddShape(msoAutoShape, L"Shape " + std::to_wstring(i), 0, 0, 10, 10);
        presentation = CreatePptPresentation(doc->Presentation());
    }
    // Slide takes a 0-based position and goes through the kept Slides wrapper, so asking twice for
    // the same position gives the same object.
    std::shared_ptr<CPptSlide> Slide(std::uint32_t i) { return presentation->GetSlides()->GetSlide(i); }
};

// Each entry gives a label, the host member whose calls are counted and failed, the call that
// makes a wrapper read it, and the wrapper source a failure must name.
std::vector<ReadCase<Deck>> ReadCases() {
    // The application case releases what GetApplication returns, because that getter hands out a
    // raw interface the caller owns.
    return {
        {"presentation full name", "Presentation.get_FullName", [](Deck& d) { d.presentation->GetFullName(); },
         "PptPresentation"},
        {"presentation path", "Presentation.get_Path", [](Deck& d) { d.presentation->GetPath(); }, "PptPresentation"},
        {"presentation slides", "Presentation.get_Slides", [](Deck& d) { d.presentation->GetSlides(); },
         "PptPresentation"},
        {"application", "Presentation.get_Application", [](Deck& d) { d.presentation->GetApplication()->Release(); },
         "PptPresentation"},
        {"slide count", "Slides.get_Count", [](Deck& d) { d.presentation->GetSlides()->GetCount(); }, "PptSlides"},
        {"slide item", "Slides.Item", [](Deck& d) { d.presentation->GetSlides()->GetSlide(1); }, "PptSlides"},
        {"slide id", "Slide.get_SlideID", [](Deck& d) { d.Slide(0)->GetSlideID(); }, "PptSlide"},
        {"slide index", "Slide.get_SlideIndex", [](Deck& d) { d.Slide(0)->GetSlideIndex(); }, "PptSlide"},
        {"slide master", "Slide.get_Master", [](Deck& d) { d.Slide(0)->GetMaster(); }, "PptSlide"},
        {"slide shapes", "Slide.get_Shapes", [](Deck& d) { d.Slide(0)->GetShapes(); }, "PptSlide"},
        {"slide headers and footers", "Slide.get_HeadersFooters", [](Deck& d) { d.Slide(0)->GetHeadersFooters(); },
         "PptSlide"},
        {"master width", "Master.get_Width", [](Deck& d) { d.Slide(0)->GetMaster()->GetWidth(); }, "PptMaster"},
        {"master height", "Master.get_Height", [](Deck& d) { d.Slide(0)->GetMaster()->GetHeight(); }, "PptMaster"},
        {"shape count", "Shapes.get_Count", [](Deck& d) { d.Slide(0)->GetShapes()->GetCount(); }, "PptShapes"},
    };
}

// Every case gets a fresh three-slide deck, so a fault or call count left by one case never
// reaches the next.
TEST(PptWrappers, EachValueIsReadOnceAndAFailureIsRetried) {
    ExpectEachReadIsKeptAndAFailureRetried(ReadCases(), [](const ReadCase<Deck>&) {
        auto deck = std::make_shared<Deck>();
        // The shared pointer keeps the deck alive while the helper works, the host document is
        // where faults are injected and calls counted, and the deck is what each case's call acts
        // on.
        return ReadTarget<Deck>{deck, deck->doc.Get(), deck.get()};
    });
}

TEST(PptWrappers, ValuesAndSharedChildren) {
    Deck d;
    // The full name is the folder and the file name joined by a slash.
    EXPECT_EQ(L"/home/user/talks/deck.ppt", d.presentation->GetFullName());
    EXPECT_EQ(L"/home/user/talks", d.presentation->GetPath());
    EXPECT_EQ(d.presentation->GetSlides(), d.presentation->GetSlides());
    auto slide = d.Slide(1);
    EXPECT_EQ(slide, d.Slide(1));
    // The host numbers slides from 256 in creation order, as the search for 258 below also shows,
    // so the second slide has id 257 and 0-based index 1.
    EXPECT_EQ(257, slide->GetSlideID());
    EXPECT_EQ(1, slide->GetSlideIndex());
    EXPECT_EQ(slide->GetMaster(), slide->GetMaster());
    EXPECT_EQ(720.0f, slide->GetMaster()->GetWidth());
    EXPECT_EQ(405.0f, slide->GetMaster()->GetHeight());
    EXPECT_EQ(1, slide->GetShapes()->GetCount());

    // GetApplication hands out a raw interface with a reference of its own, released at the end of
    // this block.
    PowerPoint::_Application* app = d.presentation->GetApplication();
    BSTR version = nullptr;
    app->get_Version(&version);
    // The host reports version "11.0"; the BSTR it fills in belongs to the caller, who frees it
    // with SysFreeString.
    EXPECT_EQ(L"11.0", WStringFromBstr(version));
    SysFreeString(version);
    app->Release();

    CHostDocumentRef unsaved = CHostDocument::Create();
    auto p = CreatePptPresentation(unsaved->Presentation());
    EXPECT_EQ(L"", p->GetPath());  // a presentation never saved has no folder
}

TEST(PptWrappers, IndexEdges) {
    {
        // With no slides, every lookup must answer null without a single Slides.Item call reaching
        // the host.
        Deck empty(0);
        auto slides = empty.presentation->GetSlides();
        EXPECT_EQ(0, slides->GetCount());
        EXPECT_EQ(nullptr, slides->GetSlide(0));
        EXPECT_EQ(nullptr, slides->GetSlidePtr(0));
        EXPECT_EQ(nullptr, slides->FindBySlideId(256));
        EXPECT_EQ(0, empty.doc->Calls("Slides.Item"));
    }
    Deck d;
    auto slides = d.presentation->GetSlides();
    EXPECT_EQ(0, slides->GetSlide(0)->GetSlideIndex());
    // Position 3 equals the slide count and is refused without asking the host.
    EXPECT_EQ(nullptr, slides->GetSlide(3));
    // 0xFFFFFFFF plus 1 wraps to 0 in 32-bit unsigned arithmetic, so this catches a bound checked
    // only after moving to the 1-based position.
    EXPECT_EQ(nullptr, slides->GetSlide(0xFFFFFFFFu));
    EXPECT_EQ(1, d.doc->Calls("Slides.Item"));  // only slide 0 was asked for
    // The search reuses the slide wrappers already made and returns the very object GetSlide(2)
    // gave.
    EXPECT_EQ(slides->GetSlide(2), slides->FindBySlideId(258));
    {
        // An unknown id visits every slide once; a second search asks PowerPoint nothing more.
        Deck fresh;
        auto all = fresh.presentation->GetSlides();
        EXPECT_EQ(nullptr, all->FindBySlideId(999));
        EXPECT_EQ(3, fresh.doc->Calls("Slide.get_SlideID"));
        EXPECT_EQ(3, fresh.doc->Calls("Slides.Item"));
        EXPECT_EQ(nullptr, all->FindBySlideId(999));
        EXPECT_EQ(3, fresh.doc->Calls("Slide.get_SlideID"));
    }

    // MoveTo(0) puts the slide at the front; the wrapper keeps the index it read first.
    auto last = slides->GetSlide(2);
    EXPECT_EQ(2, last->GetSlideIndex());
    last->MoveTo(0);
    EXPECT_EQ(258, d.doc->Slides().front()->slideId);
    EXPECT_EQ(2, last->GetSlideIndex());

    // Slide ranges: positions are checked against the range's count.
    EXPECT_EQ(nullptr, CreatePptSlideRange(nullptr));
    // The range lists the deck's slides 2 and 0 in that order, so its position 1 is the deck's
    // first slide and position 2 is past its count.
    auto range = CreatePptSlideRange(d.doc->MakeSlideRange({d.doc->Slides()[2], d.doc->Slides()[0]}));
    EXPECT_EQ(2, range->GetCount());
    EXPECT_EQ(d.doc->Slides()[0]->slideId, range->GetSlide(1)->GetSlideID());
    EXPECT_EQ(nullptr, range->GetSlide(2));
    // GetSlidePtr applies the same bound: 7 against a count of 2 gives null.
    EXPECT_EQ(nullptr, range->GetSlidePtr(7));

    // VariantInit leaves the VARIANT empty, which Range takes as every slide; the range comes back
    // as a raw interface the caller releases.
    VARIANT all;
    VariantInit(&all);
    PowerPoint::SlideRange* everything = slides->Range(all);
    LONG count = 0;
    everything->get_Count(&count);
    everything->Release();
    EXPECT_EQ(3, count);
}

TEST(PptWrappers, DuplicateHideMoveAndDeleteLeaveTheOriginalAlone) {
    Deck d;
    // All four header and footer parts start visible on every slide, so hiding them on the copy
    // shows up, and so would any spill onto an original.
    for (int i = 0; i < 3; ++i) {
        auto& hf = d.doc->Slides()[static_cast<std::size_t>(i)]->headersFooters;
        hf.footer.visible = hf.header.visible = hf.dateAndTime.visible = hf.slideNumber.visible = msoTrue;
    }
    auto slide = d.Slide(1);
    // The copy is placed right after its original, at position 2, with a new slide id.
    auto copy = slide->Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_NE(slide->GetSlideID(), copy->GetSlideID());
    EXPECT_EQ(2, copy->GetSlideIndex());
    copy->HideHeadersFooters();
    CHostSlide* copyNode = d.doc->Slides()[2];
    EXPECT_EQ(msoFalse, copyNode->headersFooters.footer.visible);
    EXPECT_EQ(msoFalse, copyNode->headersFooters.slideNumber.visible);
    copy->MoveTo(1);
    // MoveTo(1) put the copy ahead of its original, and the same host node now sits at position 1.
    EXPECT_EQ(copyNode, d.doc->Slides()[1]);
    VARIANT all;
    VariantInit(&all);
    // The empty VARIANT selects every shape of the copy, so hiding them writes to the copy alone.
    auto shapes = copy->GetShapes()->Range(all);
    shapes->SetVisible(msoFalse);
    copy->Delete();
    // Deleting the copy brings the deck back to three slides, and position 1 is again the
    // original, whose footer is still visible.
    EXPECT_EQ(3u, d.doc->Slides().size());
    EXPECT_EQ(msoTrue, d.doc->Slides()[1]->headersFooters.footer.visible);
    EXPECT_TRUE(d.doc->Changes().empty()) << "only the copy was written";
    // A deleted wrapper refuses further calls instead of calling through a null pointer.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { copy->Delete(); }), "PptSlide", "Delete");
}

TEST(PptWrappers, FailureTexts) {
    CScratchFolder scratch;
    // Each case injects E_FAIL at member, runs call on a fresh deck, and expects the failure text
    // to start with lead and name the path of source and the member; lead defaults to the general
    // PPT text.
    struct FailCase {
        const char* name;
        const char* member;
        std::function<void(Deck&)> call;
        const char* source;
        const char* lead = "PPT Exception";
    };
    // The "range item after duplicate" case shows Duplicate fetching through a slide range, whose
    // Item failure is laid to PptSlideRange; the header case expects its own lead instead of the
    // default.
    const std::vector<FailCase> cases = {
        {"duplicate", "Slide.Duplicate", [](Deck& d) { d.Slide(0)->Duplicate(); }, "PptSlide"},
        {"range item after duplicate", "SlideRange.Item", [](Deck& d) { d.Slide(0)->Duplicate(); }, "PptSlideRange"},
        {"delete", "Slide.Delete", [](Deck& d) { d.Slide(0)->Delete(); }, "PptSlide"},
        {"move", "Slide.MoveTo", [](Deck& d) { d.Slide(0)->MoveTo(1); }, "PptSlide"},
        {"export", "Slide.Export", [&](Deck& d) { d.Slide(0)->Export(scratch / L"bg.png", L"png", 10, 10); },
         "PptSlide"},
        {"slides range", "Slides.Range",
         [](Deck& d) {
             // The empty VARIANT asks for every slide, so the injected Slides.Range fault is the
             // failure met.
             VARIANT v;
             VariantInit(&v);
             d.presentation->GetSlides()->Range(v);
         },
         "PptSlides"},
        {"footer", "HeadersFooters.get_Footer", [](Deck& d) { d.Slide(0)->HideHeadersFooters(); }, "PptHeadersFooters"},
        {"header", "HeadersFooters.get_Header", [](Deck& d) { d.Slide(0)->HideHeadersFooters(); }, "PptHeadersFooters",
         "Failed to get header from headersfooters"},
        {"date", "HeadersFooters.get_DateAndTime", [](Deck& d) { d.Slide(0)->HideHeadersFooters(); },
         "PptHeadersFooters"},
        {"slide number", "HeadersFooters.get_SlideNumber", [](Deck& d) { d.Slide(0)->HideHeadersFooters(); },
         "PptHeadersFooters"},
        {"hide", "HeaderFooter.put_Visible", [](Deck& d) { d.Slide(0)->HideHeadersFooters(); }, "PptHeaderFooter"},
        {"shape range", "Shapes.Range",
         [](Deck& d) {
             VARIANT v;
             VariantInit(&v);
             d.Slide(0)->GetShapes()->Range(v);
         },
         "PptShapes"},
        {"shape range delete", "ShapeRange.Delete",
         [](Deck& d) {
             VARIANT v;
             VariantInit(&v);
             // The range read succeeds here; only its Delete is failed, so the failure names
             // PptShapeRange.
             d.Slide(0)->GetShapes()->Range(v)->Delete();
         },
         "PptShapeRange"},
        {"shape range hide", "ShapeRange.put_Visible",
         [](Deck& d) {
             VARIANT v;
             VariantInit(&v);
             d.Slide(0)->GetShapes()->Range(v)->SetVisible(msoFalse);
         },
         "PptShapeRange"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        Deck d;
        if (*c.member) d.doc->Fail(c.member, E_FAIL);
        // ThrowSiteMismatch answers an empty string when the thrown failure has the expected lead,
        // source path and member.
        EXPECT_EQ("", bctest::ThrowSiteMismatch(bctest::PptFailureOf([&] { c.call(d); }), c.lead,
                                                bctest::PptSourcePath(c.source), c.member));
    }
}

// A bare wrapper over a hyperlink that takes CPptObject's constructor, so the shared GetParent can
// be tried on its own.
class CHyperlinkWrapper : public CPptObject<PowerPoint::Hyperlink> {
public:
    using CPptObject::CPptObject;
};

TEST(PptWrappers, ParentIsReadOnceAndItsFailureNamesTheHeader) {
    Deck d;
    CHostShape* shape = d.doc->Slides()[0]->shapes[0];
    // A hyperlink click action gives the shape a Hyperlink, reached through its click
    // ActionSetting.
    shape->data.click.action = ppActionHyperlink;
    CComPtr<ActionSettings> settings;
    shape->Interface()->get_ActionSettings(&settings);
    CComPtr<ActionSetting> action;
    settings->Item(ppMouseClick, &action);
    CComPtr<PowerPoint::Hyperlink> link;
    action->get_Hyperlink(&link);
    CHyperlinkWrapper wrapper(link);

    // The trailing 1 limits the fault to a single call, as the successful retry below shows.
    d.doc->Fail("Hyperlink.get_Parent", E_FAIL, nullptr, 1);
    // The failure is laid to the shared base's header rather than to a wrapper source of its own.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { wrapper.GetParent(); }), "include/genswf/ppt/Ppt.h", "get_Parent");
    // Each GetParent hands out a reference the caller releases; the parent here is the
    // ActionSetting, not a shape.
    IUnknown* parent = wrapper.GetParent();
    PowerPoint::ActionSetting* asAction = QueryActionSetting(parent);
    ASSERT_NE(nullptr, asAction);
    EXPECT_EQ(nullptr, QueryShape(parent));
    EXPECT_EQ(nullptr, QueryTextRange(nullptr));
    asAction->Release();
    parent->Release();
    wrapper.GetParent()->Release();
    // Two host reads: the failed one and the retry; the third GetParent answered from the kept
    // parent.
    EXPECT_EQ(2, d.doc->Calls("Hyperlink.get_Parent"));
}

}  // namespace
