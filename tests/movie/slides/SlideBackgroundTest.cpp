// The shared background of slides: one picture for slides of one design, what differs (headers
// and footers) as small pictures over it, and a slide copy that never stays in the presentation.

#include "SlideTestSupport.h"
#include "genswf/ppt/PptSlide.h"
#include "genswf/slides/SlideBackground.h"
#include "genswf/utils/Exceptions.h"
#include "libimageanalyzer/ImageBuffer.h"
#include "libimageanalyzer/ImageException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace slidetest;

namespace {

// Reads a PNG and converts it to RGBA, so every pixel takes four bytes whatever the file's own
// format; the index arithmetic in the footer test depends on that stride.
std::shared_ptr<libimageanalyzer::CImageBuffer> ReadRgba(const std::wstring& path) {
    auto picture = libimageanalyzer::CImageBuffer::Create();
    picture->ReadPng(path);
    picture->ToRgba(255);
    return picture;
}

// Each image element under the movie's objects is one picture the movie references, so the size of
// this list counts the pictures written into the description.
std::vector<XmlElementPtr> MovieImages(CMovie& movie) { return Children(movie.GetObjectsElement(), L"image"); }

// The object ids the background layer of a slide shows at frame 0.
std::vector<std::wstring> BackgroundShows(const CSlide& slide) {
    // Only the first frame of the first layer is read; an empty list comes back when that frame is
    // missing or is not frame 0.
    std::vector<std::wstring> ids;
    XmlElementPtr layer = Child(slide.GetLayersElement(), L"layer");
    XmlElementPtr frame = Child(layer, L"frame");
    if (!frame || frame->getAttribute(L"index") != L"0") return ids;
    for (const XmlElementPtr& show : Children(frame, L"show")) ids.push_back(show->getAttribute(L"objectId"));
    return ids;
}

// Both host versions must give the same result: three slides of one master design end up sharing a
// single base picture, and the copied slide never remains in the presentation.
TEST(SlideBackground, SlidesOfOneDesignShareOnePicture) {
    for (const wchar_t* version : {L"9.0", L"11.0"}) {
        SCOPED_TRACE(U8(version));
        Deck deck(3, version);
        deck.doc->Master()->background.fill.foreColor.rgb = 0x336699;
        auto movie = deck.Movie();
        // Each slide runs its background pass in order, one after another; later slides find that
        // the first slide's picture already matches their own.
        for (const auto& slide : movie->GetSlides()) slide->GetBackground()->SaveSlideBackground();
        // Slides without shapes have nothing to hide before their pictures are taken.
        EXPECT_EQ(0, deck.doc->Calls("Shapes.Range"));
        const std::vector<XmlElementPtr> images = MovieImages(*movie);
        ASSERT_EQ(1u, images.size());
        EXPECT_EQ(L"bg0", images[0]->getAttribute(L"id"));
        EXPECT_EQ(deck.Folder() + L"bg0.png", images[0]->getAttribute(L"src"));
        EXPECT_EQ(L"14400tw", images[0]->getAttribute(L"width"));
        EXPECT_EQ(L"75", images[0]->getAttribute(L"jpegQuality"));
        EXPECT_EQ(L"1", images[0]->getAttribute(L"smoothing"));
        // The later slides' pictures were rendered but are not referenced.
        EXPECT_TRUE(FileExists(deck.Folder() + L"bg2.png"));
        for (const auto& slide : movie->GetSlides()) {
            // Frame 0's command list must hold exactly one show command per slide, and every slide
            // must name the first slide's picture, bg0, rather than its own.
            const CFrameCommandList* shows = slide->GetBackground()->GetTrack()->GetCommands(0);
            ASSERT_TRUE(shows);
            ASSERT_EQ(1u, shows->size());
            EXPECT_EQ(L"bg0", std::static_pointer_cast<CShowCommand>((*shows)[0])->GetObjectId());
        }
        // The slide count staying at three, with no recorded change, shows that the copy was
        // deleted and that the original slides were not modified.
        EXPECT_EQ(3u, deck.doc->Slides().size());
        EXPECT_TRUE(deck.doc->Changes().empty());
    }
}

TEST(SlideBackground, FooterBecomesOneDifferencePictureWithATransparentBorder) {
    Deck deck(1);
    deck.Slide(0)->headersFooters.footer = {msoTrue, L"Confidential"};
    auto movie = deck.Movie();
    ExportSlides(*movie);
    const auto& slide = movie->GetSlides()[0];

    // Where the renderings differ, and how.
    auto base = ReadRgba(deck.Folder() + L"bg0.png");
    auto titles = ReadRgba(deck.Folder() + L"bg0_titles.png");
    ASSERT_EQ(base->GetWidth(), titles->GetWidth());
    const std::uint32_t w = base->GetWidth(), h = base->GetHeight();
    // The bounds start out inverted, left and top at INT_MAX and right and bottom at -1, so a
    // render where nothing differs leaves right below left and the assertion after the loop fails.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    auto differs = [&](std::uint32_t x, std::uint32_t y) {
        // The offset is (y * w + x) * 4. For example, pixel (10, 2) in an 800-wide image starts at
        // byte (2*800+10)*4 = 6440. Only the three colour bytes are compared, so alpha is ignored.
        const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
        return !std::equal(base->GetPixels().begin() + at, base->GetPixels().begin() + at + 3,
                           titles->GetPixels().begin() + at);
    };
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (differs(x, y)) {
                left = std::min<int>(left, x), right = std::max<int>(right, x);
                top = std::min<int>(top, y), bottom = std::max<int>(bottom, y);
            }
    ASSERT_GE(right, left) << "the footer was not drawn";

    // The first show must be the shared base and the second the difference picture laid over it;
    // the order matters because the later show draws on top.
    const std::vector<std::wstring> shows = BackgroundShows(*slide);
    ASSERT_EQ(2u, shows.size());
    EXPECT_EQ(L"bg0", shows[0]);
    XmlElementPtr image = FindById(movie->GetObjectsElement(), shows[1]);
    ASSERT_TRUE(image);
    EXPECT_EQ(deck.Folder() + shows[1] + L".png", image->getAttribute(L"src"));
    // Placed one pixel up and left: the picture's border lies around the pixels.
    EXPECT_EQ(FloatToTwips(static_cast<float>(left - 1)), image->getAttribute(L"x"));
    EXPECT_EQ(FloatToTwips(static_cast<float>(top - 1)), image->getAttribute(L"y"));
    EXPECT_EQ(L"0tw", image->getAttribute(L"width"));

    auto region = libimageanalyzer::CImageBuffer::Create();
    region->ReadPng(image->getAttribute(L"src"));
    // The width is right - left + 1 for the inclusive span plus 2 for the border. A change that
    // spans x 100..199 gives a region 102 pixels wide.
    ASSERT_EQ(static_cast<std::uint32_t>(right - left + 3), region->GetWidth());
    ASSERT_EQ(static_cast<std::uint32_t>(bottom - top + 3), region->GetHeight());
    ASSERT_EQ(libimageanalyzer::kFormatRgba, region->GetFormat());
    const auto& px = region->GetPixels();
    for (std::uint32_t y = 0; y < region->GetHeight(); ++y)
        for (std::uint32_t x = 0; x < region->GetWidth(); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * region->GetWidth() + x) * 4;
            // Region pixel (x, y) maps to slide pixel (left + x - 1, top + y - 1). Border pixels
            // and unchanged inner pixels must have alpha 0, and only changed pixels must have
            // alpha 255.
            const bool border = x == 0 || y == 0 || x + 1 == region->GetWidth() || y + 1 == region->GetHeight();
            const bool changed = !border && differs(left + x - 1, top + y - 1);
            ASSERT_EQ(changed ? 255 : 0, px[at + 3]) << x << "," << y;
            if (changed) {
                // Each changed pixel must carry exactly the colours of the rendering with the
                // titles, taken from the same slide position.
                const std::size_t source = ((static_cast<std::size_t>(top + y - 1)) * w + (left + x - 1)) * 4;
                EXPECT_TRUE(std::equal(px.begin() + at, px.begin() + at + 3, titles->GetPixels().begin() + source));
            }
        }
}

// A difference picture the file system will not take fails the export as that file's failure,
// with the system's reason: the names the pictures would take are folders already.
TEST(SlideBackground, ADifferencePictureThatCannotBeWrittenIsAFileError) {
    // Folders named img0.png to img15.png occupy those names, so the test expects the difference
    // picture to be written under one of them and the write to fail.
    Deck deck(1);
    deck.Slide(0)->headersFooters.footer = {msoTrue, L"Confidential"};
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(CreateFolderTree(deck.Folder() + L"img" + IntToWString(i) + L".png"));
    auto movie = deck.Movie();
    try {
        ExportSlides(*movie);
        ADD_FAILURE() << "no failure";
    } catch (const CTempFileException& e) {
        EXPECT_NE(e.GetError(), 0);
        EXPECT_EQ(GetFolderOfPath(e.GetPath()) + L"/", deck.Folder());
        EXPECT_EQ(GetFileNameOfPath(e.GetPath()).rfind(L"img", 0), 0u) << U8(e.GetPath());
    } catch (const CBaseException& e) {
        ADD_FAILURE() << "not the picture's failure: " << e.what();
    }
}

TEST(SlideBackground, IdenticalFootersAreWrittenOnce) {
    // All three slides share the footer text; only the third also shows a slide number, with empty
    // text.
    Deck deck(3);
    for (int i = 0; i < 3; ++i) deck.Slide(i)->headersFooters.footer = {msoTrue, L"Quarterly report"};
    deck.Slide(2)->headersFooters.slideNumber = {msoTrue, L""};
    auto movie = deck.Movie();
    ExportSlides(*movie);
    const auto& slides = movie->GetSlides();
    const std::vector<std::wstring> first = BackgroundShows(*slides[0]);
    const std::vector<std::wstring> second = BackgroundShows(*slides[1]);
    const std::vector<std::wstring> third = BackgroundShows(*slides[2]);
    // Identical footers on slides of one design must reuse the same picture id, so the first two
    // slides show exactly the same two objects.
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(first, second);
    // The slide number is a picture of its own beside the shared footer.
    ASSERT_EQ(3u, third.size());
    EXPECT_EQ(first[1], third[1]);
    EXPECT_NE(first[1], third[2]);
    // Three pictures are expected in total: the shared base bg0, the one footer picture, and the
    // third slide's slide-number picture.
    EXPECT_EQ(3u, MovieImages(*movie).size());
}

// Each slide's footer is cut out against its own design's background, whichever slide came
// before: one without a footer, one of the same design, or one of another design.
TEST(SlideBackground, DifferencesAreTakenAgainstTheSlidesOwnDesign) {
    Deck deck(4);
    deck.Slide(1)->headersFooters.footer = {msoTrue, L"First footer"};
    deck.Slide(2)->headersFooters.footer = {msoTrue, L"Second footer"};
    deck.Slide(3)->headersFooters.footer = {msoTrue, L"First footer"};
    // Turning off the master background and giving slide 3 its own colour makes it another design,
    // so it must get its own base, bg3.
    deck.Slide(3)->followMasterBackground = msoFalse;
    deck.Slide(3)->background.fill.foreColor.rgb = 0x203040;
    auto movie = deck.Movie();
    ExportSlides(*movie);
    const auto& slides = movie->GetSlides();
    // Slide 0 has no footer and shows only the base.
    EXPECT_EQ(std::vector<std::wstring>{L"bg0"}, BackgroundShows(*slides[0]));
    std::vector<std::uint32_t> widths;
    for (int i = 1; i < 4; ++i) {
        const std::vector<std::wstring> shows = BackgroundShows(*slides[static_cast<std::size_t>(i)]);
        ASSERT_EQ(2u, shows.size()) << i;
        // Slides 1 and 2 follow the master and sit on bg0; slide 3 sits on its own base, bg3.
        EXPECT_EQ(i == 3 ? L"bg3" : L"bg0", shows[0]);
        auto region = ReadRgba(deck.Folder() + shows[1] + L".png");
        // A footer's size, not the slide's: against the wrong background every pixel differs.
        EXPECT_LT(region->GetWidth(), 400u) << i;
        EXPECT_LT(region->GetHeight(), 60u) << i;
        widths.push_back(region->GetWidth());
    }
    // Slides 1 and 3 carry the same footer text, so their cut-outs have the same width. They are
    // still different pictures, because each is cut against a different background.
    EXPECT_EQ(widths[0], widths[2]);
    EXPECT_NE(BackgroundShows(*slides[1])[1], BackgroundShows(*slides[3])[1]);
}

// The comparisons may run beside the drawing of the next slides, all of them started before the
// first is finished: the description is the one the slide-by-slide export writes.
TEST(SlideBackground, ComparisonsBesideTheDrawingWriteTheSameDescription) {
    enum Way { kOneByOne, kAllStartedThenFinished, kThreadedAllStartedThenFinished };
    // Each way builds a fresh five-slide deck with two designs and three different footers. It
    // returns the objects XML followed by every slide's frame-0 show ids, so the three ways can be
    // compared as one string.
    auto describe = [](Way way) {
        Deck deck(5);
        deck.Slide(1)->headersFooters.footer = {msoTrue, L"First footer"};
        deck.Slide(2)->headersFooters.footer = {msoTrue, L"Second footer"};
        deck.Slide(3)->headersFooters.footer = {msoTrue, L"First footer"};
        deck.Slide(3)->followMasterBackground = msoFalse;
        deck.Slide(3)->background.fill.foreColor.rgb = 0x203040;
        deck.Slide(4)->headersFooters.footer = {msoTrue, L"Third footer"};
        auto movie = deck.Movie();
        const auto& slides = movie->GetSlides();
        if (way == kOneByOne) {
            for (const auto& slide : slides) slide->GetBackground()->SaveSlideBackground();
        } else {
            // With 0 the comparisons run without a worker thread; with 2 they run on workers while
            // the next slides are still being drawn.
            CBackgroundComparisons comparisons(way == kThreadedAllStartedThenFinished ? 2u : 0u);
            for (const auto& slide : slides) slide->GetBackground()->StartSlideBackground(comparisons);
            for (const auto& slide : slides) slide->GetBackground()->FinishSlideBackground();
        }
        std::wstring text = movie->GetObjectsElement()->xml();
        // Every occurrence of the deck's folder is erased, because each run uses its own folder
        // and the paths would otherwise make identical descriptions differ.
        for (std::size_t at; (at = text.find(deck.Folder())) != std::wstring::npos;)
            text.erase(at, deck.Folder().size());
        for (const auto& slide : slides) {
            const CFrameCommandList* shows = slide->GetBackground()->GetTrack()->GetCommands(0);
            // A slide with no frame-0 commands contributes nothing, instead of dereferencing a
            // null list.
            for (std::size_t i = 0; shows && i < shows->size(); ++i)
                text += L" " + std::static_pointer_cast<CShowCommand>((*shows)[i])->GetObjectId();
        }
        return text;
    };
    const std::wstring expected = describe(kOneByOne);
    // The check for bg3 shows that the expected string covers the second design, so the comparison
    // also covers the case where the design changes between slides.
    EXPECT_NE(std::wstring::npos, expected.find(L"bg3"));  // the other design's base is there
    EXPECT_EQ(expected, describe(kAllStartedThenFinished));
    EXPECT_EQ(expected, describe(kThreadedAllStartedThenFinished));
}

// Out of a debugging run, the pictures only the comparison read are removed once it is done; the
// pictures the movie shows stay for the compiler, threaded or not.
TEST(SlideBackground, SpentPicturesAreRemovedAndShownOnesKept) {
    for (unsigned threads : {0u, 2u}) {
        SCOPED_TRACE(threads);
        Deck deck(3);
        deck.Slide(1)->headersFooters.footer = {msoTrue, L"Footer"};
        auto movie = deck.Movie();
        // Removing spent pictures is switched on, so after the pass only pictures that the movie
        // shows may remain in the folder.
        movie->GetExportSettings()->SetRemoveSpentPictures(true);
        const auto& slides = movie->GetSlides();
        {
            CBackgroundComparisons comparisons(threads);
            for (const auto& slide : slides) slide->GetBackground()->StartSlideBackground(comparisons);
            for (const auto& slide : slides) slide->GetBackground()->FinishSlideBackground();
        }
        const CFrameCommandList* shows = slides[1]->GetBackground()->GetTrack()->GetCommands(0);
        ASSERT_TRUE(shows && shows->size() == 2u);
        EXPECT_TRUE(FileExists(deck.Folder() + L"bg0.png"));
        const std::wstring footer = std::static_pointer_cast<CShowCommand>((*shows)[1])->GetObjectId();
        EXPECT_TRUE(FileExists(deck.Folder() + footer + L".png")) << U8(footer.c_str());
        // The titled renderings were only read for comparison. bg1.png and bg2.png are bases no
        // slide shows, because slides 1 and 2 reuse bg0.
        for (const wchar_t* spent : {L"bg0_titles.png", L"bg1_titles.png", L"bg1.png", L"bg2.png"})
            EXPECT_FALSE(FileExists(deck.Folder() + spent)) << U8(spent);
    }
}

// A comparison that fails reports through its own result, on a worker or not; comparisons still
// queued when the set goes are dropped without waiting for them.
TEST(SlideBackground, ComparisonsReportTheirFailureAndMayBeLeftQueued) {
    // Running with no worker, one worker and several workers covers both the inline path and the
    // threaded queue.
    for (unsigned threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        std::vector<std::future<CBackgroundComparisons::Result>> results;
        {
            CBackgroundComparisons comparisons(threads);
            // Twenty comparisons with ids alternating between bg0 and bg1 all point at files that
            // do not exist, so each one that actually runs must fail while reading.
            for (int i = 0; i < 20; ++i)
                results.push_back(comparisons.Compare(L"bg" + std::to_wstring(i % 2), L"/nonexistent/bg.png",
                                                      L"/nonexistent/bg_titles.png"));
            // The reader's error arrives through the future's get, not at Compare, so the caller
            // sees it where it asks for the result.
            EXPECT_THROW(results.front().get(), libimageanalyzer::CBaseException);
        }
        // Checking starts at index 1 because get on a std::future may be called only once, and the
        // first result was already consumed.
        for (std::size_t i = 1; i < results.size(); ++i) {
            if (threads == 0) continue;  // no worker: each would be worked out when asked for
            // Finished with the reader's error, or dropped: either way no result and no wait.
            EXPECT_ANY_THROW(results[i].get()) << i;
        }
    }
}

TEST(SlideBackground, HiddenHeadersAndFootersGiveNoDifference) {
    Deck deck(1);
    // The footer has text but is not visible, so nothing differs and only the base is shown.
    deck.Slide(0)->headersFooters.footer = {msoFalse, L"Not shown"};
    auto movie = deck.Movie();
    ExportSlides(*movie);
    EXPECT_EQ(std::vector<std::wstring>{L"bg0"}, BackgroundShows(*movie->GetSlides()[0]));
}

// The copy takes the original's place, so a slide number shows the original's number.
TEST(SlideBackground, SlideNumberOfTheOriginal) {
    for (const wchar_t* version : {L"9.0", L"11.0"}) {
        SCOPED_TRACE(U8(version));
        Deck deck(3, version);
        // Every slide shows a slide number, so the number drawn on slide 1's copy is visible in
        // its rendering.
        for (int i = 0; i < 3; ++i) deck.Slide(i)->headersFooters.slideNumber = {msoTrue, L""};
        auto movie = deck.Movie();
        movie->GetSlides()[1]->GetBackground()->SaveSlideBackground();
        const std::wstring expected = deck.Folder() + L"expected.png";
        // The original slide 1 is exported at the same 720 by 540 size. Byte-for-byte equality
        // with bg1_titles.png shows the copy drew the original's number, not the number its own
        // position would give.
        ASSERT_EQ(S_OK, deck.Slide(1)->Interface()->Export(CBstr(expected), CBstr(L"png"), 720, 540));
        std::vector<std::uint8_t> a, b;
        ASSERT_TRUE(ReadWholeFile(expected, a));
        ASSERT_TRUE(ReadWholeFile(deck.Folder() + L"bg1_titles.png", b));
        EXPECT_TRUE(a == b);
        // The original is still the object at index 1, so the copy did not displace it.
        EXPECT_EQ(deck.Slide(1), deck.doc->Slides()[1]);
    }
}

// A fault at each step of the background pass: the copy is gone afterwards and nothing of the
// user's presentation was written. Failures of the header and footer elements are tolerated.
TEST(SlideBackground, NoStepLeavesACopyBehind) {
    // Each case names the host member to fault, the skip count passed on to the fault, and whether
    // the pass is expected to throw.
    struct Case {
        const wchar_t* version;
        const char* member;
        int skip;
        bool fails;
    };
    const Case cases[] = {
        {L"11.0", "Slide.Duplicate", 0, true},
        {L"11.0", "SlideRange.Item", 0, true},
        {L"11.0", "Slide.MoveTo", 0, true},
        {L"11.0", "Slide.get_Shapes", 0, true},
        {L"11.0", "Shapes.get_Count", 0, true},
        {L"11.0", "Shapes.Range", 0, true},
        {L"11.0", "ShapeRange.put_Visible", 0, true},
        {L"9.0", "ShapeRange.Delete", 0, true},
        {L"11.0", "Slide.Export", 0, true},
        {L"9.0", "Slide.Export", 1, true},
        {L"11.0", "Slide.get_HeadersFooters", 0, false},
        {L"11.0", "HeadersFooters.get_Footer", 0, false},
        {L"11.0", "HeadersFooters.get_Header", 0, false},
        {L"9.0", "HeaderFooter.put_Visible", 0, false},
        {L"11.0", "HeaderFooter.put_Visible", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.version) + " " + c.member + " skip " + std::to_string(c.skip));
        Deck deck(2, c.version);
        deck.Slide(1)->headersFooters.footer = {msoTrue, L"Footer"};
        auto movie = deck.Movie();
        // Shapes on the slide to hide or delete, added after the movie collected the slide.
        deck.Slide(1)->AddShape(msoAutoShape, L"Box", 100, 100, 200, 100);
        deck.Slide(1)->AddTextBox(L"Text", 100, 300, 200, 50, L"Words");
        // The slide list is captured before the pass so that afterwards the test can show that no
        // copy remains and no slide was moved.
        const std::vector<CHostSlide*> before = deck.doc->Slides();
        // The fault is set after the deck and shapes are built, so only calls made by the
        // background pass can hit it.
        deck.doc->Fail(c.member, E_FAIL, nullptr, -1, c.skip);
        bool failed = false;
        // Host failures and image-reading failures both count as the pass failing.
        try {
            movie->GetSlides()[1]->GetBackground()->SaveSlideBackground();
        } catch (const CBaseException&) {
            failed = true;
        } catch (const libimageanalyzer::CBaseException&) {
            failed = true;
        }
        EXPECT_EQ(c.fails, failed);
        EXPECT_EQ(before, deck.doc->Slides());
        // Every recorded change to the user's presentation is its own failure, naming the object
        // and the member.
        for (const ChangeRecord& change : deck.doc->Changes())
            ADD_FAILURE() << U8(change.object) << " " << change.member;
        // The original keeps both shapes and a visible footer, so any hiding or deleting was done
        // on the copy alone.
        EXPECT_EQ(2u, deck.doc->Slides()[1]->shapes.size());
        EXPECT_EQ(msoTrue, deck.doc->Slides()[1]->headersFooters.footer.visible);
    }
}

TEST(SlideBackground, ACopyThatCannotBeDeletedIsAFailure) {
    Deck deck(1);
    auto movie = deck.Movie();
    // Only deleting the copy fails; the pass must still throw rather than leave the copy behind in
    // silence.
    deck.doc->Fail("Slide.Delete", E_FAIL);
    EXPECT_THROW(movie->GetSlides()[0]->GetBackground()->SaveSlideBackground(), CPPTException);
    // Even when the delete fails, no change to the user's presentation may have been recorded.
    EXPECT_TRUE(deck.doc->Changes().empty());
}

// A slide whose picture export answers success without writing the file.
class CSilentCopy : public _Slide {
public:
    // The interface of an empty host slide is kept so that the shapes and headers-and-footers the
    // pass asks for come from a real, empty slide.
    explicit CSilentCopy(CHostSlide* empty) : m_empty(empty->Interface()) {}
    // Only IUnknown and _Slide are answered; any other interface gets E_NOINTERFACE, with the
    // output cleared to null.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID__Slide)) return E_NOINTERFACE;
        *ppv = static_cast<_Slide*>(this);
        AddRef();
        return S_OK;
    }
    // The count only goes up and down and never frees the object, which lives on the test's stack;
    // m_refs starts at 1 for that owner.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT get_Application(_Application**) override { return E_NOTIMPL; }
    HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Shapes(Shapes** out) override { return m_empty->get_Shapes(out); }
    HRESULT get_HeadersFooters(HeadersFooters** out) override { return m_empty->get_HeadersFooters(out); }
    HRESULT get_SlideShowTransition(SlideShowTransition**) override { return E_NOTIMPL; }
    HRESULT get_ColorScheme(ColorScheme**) override { return E_NOTIMPL; }
    HRESULT get_Background(ShapeRange**) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_SlideID(LONG*) override { return E_NOTIMPL; }
    HRESULT Select() override { return E_NOTIMPL; }
    HRESULT Duplicate(SlideRange**) override { return E_NOTIMPL; }
    // Deleting records the call instead of removing anything, so the test can check that the pass
    // asked for the copy's removal.
    HRESULT Delete() override {
        deleted = true;
        return S_OK;
    }
    HRESULT get_Tags(Tags**) override { return E_NOTIMPL; }
    HRESULT get_SlideIndex(LONG*) override { return E_NOTIMPL; }
    HRESULT get_SlideNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Master(_Master**) override { return E_NOTIMPL; }
    HRESULT get_Hyperlinks(Hyperlinks**) override { return E_NOTIMPL; }
    // Export reports success but writes no file, which leaves the titles picture missing when it
    // is read.
    HRESULT Export(BSTR, BSTR, LONG, LONG) override { return S_OK; }
    HRESULT MoveTo(LONG) override { return E_NOTIMPL; }
    HRESULT get_TimeLine(TimeLine**) override { return E_NOTIMPL; }

    bool deleted = false;

private:
    CComPtr<_Slide> m_empty;
    ULONG m_refs = 1;
};

TEST(SlideBackground, AMissingPictureIsNamed) {
    Deck deck(2);
    auto movie = deck.Movie();
    CSilentCopy silent(deck.Slide(1));
    {
        // The wrapper is scoped to this block, so the deletion check below runs after the wrapper
        // is gone.
        CPptSlide copy(&silent);
        const std::wstring titles = deck.Folder() + L"bg0_titles.png";
        try {
            movie->GetSlides()[0]->GetBackground()->SaveBackgroundImages(copy, titles, deck.Folder() + L"bg0.png");
            ADD_FAILURE() << "no failure";
        } catch (const libimageanalyzer::CBaseException& e) {
            // The reader's message must name the missing titles path, so the failure points to the
            // file that was never written.
            EXPECT_EQ(L"Can not read file: " + titles, e.GetMessage());
        }
    }
    // The copy must have been deleted even though saving the pictures threw an exception.
    EXPECT_TRUE(silent.deleted);
}

}  // namespace
