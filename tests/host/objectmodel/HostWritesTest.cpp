// The host carries out writes as the presentation application would, and logs those made to
// the user's own objects.

#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "com/ComBstr.h"
#include "powerpoint/host/PowerPointHost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

using namespace PowerPoint;
using namespace PowerPoint::Host;

namespace {

// Builds a VT_I4 VARIANT; the collection Item methods in these tests take their index this way, so
// I4(1) asks for the first item.
VARIANT I4(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Returns a VT_EMPTY VARIANT; passed to Shapes.Range it selects every shape on the slide, as the
// range test below relies on.
VARIANT Empty() {
    VARIANT v;
    VariantInit(&v);
    return v;
}

// Converts a BSTR the host handed out to a wstring and frees it, so each out-parameter string is
// released exactly once; call it only on a BSTR the caller owns.
std::wstring Take(BSTR b) {
    std::wstring s = WStringFromBstr(b);
    SysFreeString(b);
    return s;
}

// Shared starting deck of three slides, with a text box and a filled, tagged, animated rectangle
// on the middle one; the tests count on slide ids 256, 257 and 258 in creation order and on box
// being s2's second shape.
struct Deck {
    CHostDocumentRef doc = CHostDocument::Create();
    CHostSlide* s1;
    CHostSlide* s2;
    CHostSlide* s3;
    CHostShape* title;
    CHostShape* box;
    Deck() {
        s1 = doc->AddSlide();
        s2 = doc->AddSlide();
        s3 = doc->AddSlide();
        title = s2->AddTextBox(L"Title 1", 10, 20, 300, 40, L"Hello\rWorld");
        box = s2->AddShape(msoAutoShape, L"Rect 2", 50, 100, 200, 100);
        // Setup writes go straight to node data, not through the COM interfaces, which is why the
        // tests can expect an empty change log after building the deck.
        box->data.fill.foreColor.rgb = 0x0000FF;
        box->data.tags.push_back({L"KIND", L"box"});
        // The effect targets box with a duration of 2, so the timeline test can read both back and
        // deleting box must also empty s2's effects.
        s2->AddEffect(box)->data.duration = 2.0f;
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void.
    CComPtr<Slides> SlidesOf() {
        CComPtr<Slides> slides;
        EXPECT_EQ(S_OK, doc->Presentation()->get_Slides(&slides));
        return slides;
    }
    // Reads slide ids straight from the node list in document order, so tests can check ordering
    // after duplicate, move and delete without going through COM.
    std::vector<LONG> Ids() const {
        std::vector<LONG> ids;
        for (CHostSlide* s : doc->Slides()) ids.push_back(s->slideId);
        return ids;
    }
};

// Only writes to the user's own objects are logged, so duplicating a slide leaves the change log
// empty while still copying shapes, fill, text and effects.
TEST(HostWrites, SlideDuplicateInsertsFullCopyAfterOriginalWithNewId) {
    Deck d;
    CComPtr<SlideRange> range;
    ASSERT_EQ(S_OK, d.s2->Interface()->Duplicate(&range));
    LONG count = 0;
    ASSERT_EQ(S_OK, range->get_Count(&count));
    EXPECT_EQ(1, count);
    CComPtr<_Slide> copy;
    ASSERT_EQ(S_OK, range->Item(I4(1), &copy));
    LONG id = 0, index = 0;
    copy->get_SlideID(&id);
    copy->get_SlideIndex(&index);
    EXPECT_EQ(3, index);
    EXPECT_EQ((std::vector<LONG>{256, 257, id, 258}), d.Ids());
    EXPECT_NE(257, id);

    CComPtr<Shapes> shapes;
    copy->get_Shapes(&shapes);
    LONG shapeCount = 0;
    shapes->get_Count(&shapeCount);
    EXPECT_EQ(2, shapeCount);
    // The node list is zero-based and SlideIndex is one-based, so element 2 is the copy reported
    // at index 3.
    CHostSlide* copyNode = d.doc->Slides()[2];
    EXPECT_EQ(L"Hello\rWorld", copyNode->shapes[0]->data.text.text);
    EXPECT_EQ(0x0000FFu, copyNode->shapes[1]->data.fill.foreColor.rgb);
    ASSERT_EQ(1u, copyNode->effects.size());
    EXPECT_EQ(copyNode->shapes[1], copyNode->effects[0]->data.shape);  // effects follow their copied shapes
    EXPECT_TRUE(d.doc->Changes().empty());
}

TEST(HostWrites, DeleteMoveAndObjectsStayValidAfterDeletion) {
    Deck d;
    CComPtr<_Slide> first = d.s1->Interface();
    // MoveTo is one-based: moving s3 to 1 gives ids 258, 256, 257. With three slides only 1 to 3
    // are valid, so 0 and 4 fail with E_INVALIDARG and leave the order as it was.
    ASSERT_EQ(S_OK, d.s3->Interface()->MoveTo(1));
    EXPECT_EQ((std::vector<LONG>{258, 256, 257}), d.Ids());
    EXPECT_EQ(E_INVALIDARG, first->MoveTo(4));
    EXPECT_EQ(E_INVALIDARG, first->MoveTo(0));

    // first was taken before the deletion; the interface stays callable, but every call on it now
    // reports HOST_E_DELETED, a second Delete included.
    ASSERT_EQ(S_OK, first->Delete());
    EXPECT_EQ((std::vector<LONG>{258, 257}), d.Ids());
    LONG id = 0;
    EXPECT_EQ(HOST_E_DELETED, first->get_SlideID(&id));
    EXPECT_EQ(HOST_E_DELETED, first->Delete());

    CComPtr<Shape> box = d.box->Interface();
    CComPtr<FillFormat> fill;
    // The fill is fetched before the shape is deleted so the test can check that a sub-object
    // obtained earlier fails afterwards.
    ASSERT_EQ(S_OK, box->get_Fill(&fill));
    ASSERT_EQ(S_OK, box->Delete());
    MsoTriState visible = 0;
    EXPECT_EQ(HOST_E_DELETED, fill->get_Visible(&visible));  // sub-objects die with their shape
    EXPECT_TRUE(d.s2->effects.empty());                      // and its animation goes too
    // Deleting the slide makes its shapes unreachable as well.
    CComPtr<Shape> title = d.title->Interface();
    ASSERT_EQ(S_OK, d.s2->Interface()->Delete());
    float left = 0;
    EXPECT_EQ(HOST_E_DELETED, title->get_Left(&left));
}

TEST(HostWrites, ShapeDuplicateCopiesEveryPropertyOntoSameSlide) {
    Deck d;
    // Rotation, a hyperlink click action and the setup tag are set so the test can check that each
    // one reaches the duplicate.
    d.box->data.rotation = 30;
    d.box->data.click.action = ppActionHyperlink;
    d.box->data.click.hyperlink.address = L"http://example.org/";
    CComPtr<ShapeRange> range;
    ASSERT_EQ(S_OK, d.box->Interface()->Duplicate(&range));
    CComPtr<Shape> copy;
    ASSERT_EQ(S_OK, range->Item(I4(1), &copy));
    // The duplicate is appended to the same slide as its third shape, keeps the name but gets a
    // new id, and its z-order position of 3 puts it above the other two.
    ASSERT_EQ(3u, d.s2->shapes.size());
    CHostShape* node = d.s2->shapes[2];
    EXPECT_EQ(d.box->data.name, node->data.name);
    EXPECT_EQ(30.0f, node->data.rotation);
    EXPECT_EQ(L"http://example.org/", node->data.click.hyperlink.address);
    EXPECT_EQ(L"box", node->data.tags[0].value);
    EXPECT_NE(d.box->data.id, node->data.id);
    LONG z = 0;
    copy->get_ZOrderPosition(&z);
    EXPECT_EQ(3, z);

    // Writes to the copy leave the user's presentation and the change log alone.
    EXPECT_EQ(S_OK, copy->put_Rotation(0));
    EXPECT_EQ(S_OK, copy->put_Visible(msoFalse));
    EXPECT_EQ(S_OK, copy->Delete());
    EXPECT_EQ(30.0f, d.box->data.rotation);
    EXPECT_TRUE(d.doc->Changes().empty());
}

// Walks Shape to TextFrame to TextRange for a shape's whole text; EXPECT is used because the
// helper returns a value.
CComPtr<TextRange> WholeText(CHostShape* shape) {
    CComPtr<TextFrame> frame;
    EXPECT_EQ(S_OK, shape->Interface()->get_TextFrame(&frame));
    CComPtr<TextRange> text;
    EXPECT_EQ(S_OK, frame->get_TextRange(&text));
    return text;
}

CComPtr<Font> FontOf(CHostShape* shape) {
    CComPtr<Font> font;
    EXPECT_EQ(S_OK, WholeText(shape)->get_Font(&font));
    return font;
}

// Copies share their characters' fonts until one side writes: a write through either side, to
// a font or to the text, shows on that side only.
TEST(HostWrites, CopiesKeepTheirOwnFontsOnceWritten) {
    Deck d;
    CComPtr<ShapeRange> shapeCopies;
    ASSERT_EQ(S_OK, d.title->Interface()->Duplicate(&shapeCopies));
    CComPtr<SlideRange> slideCopies;
    ASSERT_EQ(S_OK, d.s2->Interface()->Duplicate(&slideCopies));
    // The shape duplicate is the last shape of s2; the slide duplicate sits at node index 2, and
    // title's copy is its first shape.
    CHostShape* shapeCopy = d.s2->shapes.back();
    CHostShape* slideCopy = d.doc->Slides()[2]->shapes[0];
    ASSERT_NE(shapeCopy, d.title);
    ASSERT_EQ(L"Hello\rWorld", slideCopy->data.text.text);

    // One write goes through each of the three shapes: size 40 on the shape copy, bold on the
    // original, then new text and size 9 on the slide copy.
    ASSERT_EQ(S_OK, FontOf(shapeCopy)->put_Size(40));
    ASSERT_EQ(S_OK, FontOf(d.title)->put_Bold(msoTrue));
    CComPtr<TextRange> slideCopyText = WholeText(slideCopy);
    ASSERT_EQ(S_OK, slideCopyText->put_Text(CBstr(L"Bye")));
    ASSERT_EQ(S_OK, FontOf(slideCopy)->put_Size(9));

    // Each shape must show only its own write: the original is bold at its unchanged size 18, and
    // neither copy picks up that bold.
    const struct {
        CHostShape* shape;
        std::wstring text;
        float size;
        MsoTriState bold;
    } expected[] = {{d.title, L"Hello\rWorld", 18, msoTrue},
                    {shapeCopy, L"Hello\rWorld", 40, msoFalse},
                    {slideCopy, L"Bye", 9, msoFalse}};
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << e.shape->data.name << " " << e.size);
        const TextData& t = e.shape->data.text;
        EXPECT_EQ(e.text, t.text);
        // charFonts holds one font per character, so its length must track the text: 11 for
        // "Hello\rWorld", and 3 once the slide copy's text became "Bye".
        ASSERT_EQ(t.text.size(), t.charFonts.size());
        for (const FontData& f : t.charFonts) {
            EXPECT_EQ(e.size, f.size);
            EXPECT_EQ(e.bold, f.bold);
        }
    }
}

TEST(HostWrites, PropertyWritesBehaveAndOriginalsAreLogged) {
    Deck d;
    CComPtr<Shape> box = d.box->Interface();
    // Rotation is kept in [0, 360): -90 becomes 270, and 725 becomes 725 - 720 = 5.
    EXPECT_EQ(S_OK, box->put_Rotation(-90));
    EXPECT_EQ(270.0f, d.box->data.rotation);
    EXPECT_EQ(S_OK, box->put_Rotation(725));
    EXPECT_EQ(5.0f, d.box->data.rotation);
    EXPECT_EQ(S_OK, box->put_Visible(msoFalse));
    EXPECT_EQ(msoFalse, d.box->data.visible);

    // The control is added directly on the node, so its creation is not logged, and the rejected
    // rotation leaves no record either.
    CHostShape* ole = d.s1->AddShape(msoOLEControlObject, L"Flash", 0, 0, 10, 10);
    EXPECT_EQ(E_FAIL, ole->Interface()->put_Rotation(0));  // controls cannot be turned

    CComPtr<TextFrame> frame;
    ASSERT_EQ(S_OK, d.title->Interface()->get_TextFrame(&frame));
    EXPECT_EQ(S_OK, frame->put_AutoSize(ppAutoSizeShapeToFitText));
    EXPECT_EQ(E_INVALIDARG, frame->put_AutoSize(7));
    EXPECT_EQ(S_OK, frame->DeleteText());
    MsoTriState hasText = msoTrue;
    frame->get_HasText(&hasText);
    EXPECT_EQ(msoFalse, hasText);
    // After DeleteText the frame reports no text but the text still counts one paragraph.
    EXPECT_EQ(1, d.title->data.text.ParagraphCount());

    CComPtr<PictureFormat> picture;
    box->get_PictureFormat(&picture);
    EXPECT_EQ(S_OK, picture->put_Brightness(0.8f));
    EXPECT_EQ(S_OK, picture->put_Contrast(0.2f));
    // Contrast outside the accepted range is rejected, and the stored value stays at the earlier
    // 0.2.
    EXPECT_EQ(E_INVALIDARG, picture->put_Contrast(1.5f));
    EXPECT_EQ(0.8f, d.box->data.picture.brightness);
    EXPECT_EQ(0.2f, d.box->data.picture.contrast);

    CComPtr<FillFormat> fill;
    box->get_Fill(&fill);
    CComPtr<ColorFormat> color;
    fill->get_ForeColor(&color);
    EXPECT_EQ(S_OK, color->put_RGB(0x00FF00));
    // RGB holds 24 bits, so 0x1000000, one past 0xFFFFFF, is rejected and the earlier green is
    // kept.
    EXPECT_EQ(E_INVALIDARG, color->put_RGB(0x1000000));
    EXPECT_EQ(0x00FF00u, d.box->data.fill.foreColor.rgb);

    CComPtr<Tags> tags;
    box->get_Tags(&tags);
    // Tag names match regardless of case: adding "kind" updates the setup tag "KIND", and reading
    // "Kind" returns the new value.
    EXPECT_EQ(S_OK, tags->Add(CBstr(L"kind"), CBstr(L"changed")));
    BSTR value = nullptr;
    tags->Item(CBstr(L"Kind"), &value);
    EXPECT_EQ(L"changed", Take(value));
    EXPECT_EQ(S_OK, d.doc->Presentation()->put_Saved(msoTrue));

    // Only successful writes appear, in call order; the values rejected with E_INVALIDARG and the
    // control's failed rotation leave no record, while Presentation.put_Saved is logged like the
    // others.
    std::vector<std::string> members;
    for (const ChangeRecord& c : d.doc->Changes()) members.push_back(c.member);
    EXPECT_EQ((std::vector<std::string>{"Shape.put_Rotation", "Shape.put_Rotation", "Shape.put_Visible",
                                        "TextFrame.put_AutoSize", "TextFrame.DeleteText",
                                        "PictureFormat.put_Brightness", "PictureFormat.put_Contrast",
                                        "ColorFormat.put_RGB", "Tags.Add", "Presentation.put_Saved"}),
              members);
    // Each record names its object by shape name and slide id, here the box on slide 257.
    EXPECT_EQ(L"shape 'Rect 2' (slide 257)", d.doc->Changes()[0].object);
}

TEST(HostWrites, ShapeRangeOverAllShapesHidesAndDeletes) {
    Deck d;
    CComPtr<Shapes> shapes;
    d.s2->Interface()->get_Shapes(&shapes);
    CComPtr<ShapeRange> all;
    ASSERT_EQ(S_OK, shapes->Range(Empty(), &all));
    LONG count = 0;
    all->get_Count(&count);
    EXPECT_EQ(2, count);
    // One write through the range hides both shapes and one Delete removes both; each shape gets
    // its own record, giving four in all.
    EXPECT_EQ(S_OK, all->put_Visible(msoFalse));
    EXPECT_EQ(msoFalse, d.title->data.visible);
    EXPECT_EQ(msoFalse, d.box->data.visible);
    EXPECT_EQ(S_OK, all->Delete());
    EXPECT_TRUE(d.s2->shapes.empty());
    EXPECT_EQ(4u, d.doc->Changes().size());  // two hidden, two deleted
}

TEST(HostWrites, CurrentSlideThroughWindowViewAndSelection) {
    Deck d;
    // viewSlide chooses the slide the window's view reports; s3 is at index 3.
    d.doc->viewSlide = d.s3;
    CComPtr<DocumentWindows> windows;
    ASSERT_EQ(S_OK, d.doc->Presentation()->get_Windows(&windows));
    CComPtr<DocumentWindow> window;
    ASSERT_EQ(S_OK, windows->Item(1, &window));
    CComPtr<View> view;
    ASSERT_EQ(S_OK, window->get_View(&view));
    CComPtr<IUnknown> shown;
    ASSERT_EQ(S_OK, view->get_Slide(&shown));
    CComPtr<_Slide> slide;
    ASSERT_EQ(S_OK, shown.QueryInterface(&slide));
    CComPtr<Selection> selection;
    ASSERT_EQ(S_OK, window->get_Selection(&selection));
    CComPtr<SlideRange> none;
    // Before any slide is selected the selection has no slide range and returns E_FAIL; after
    // Unselect and Select on the viewed slide it yields that slide.
    EXPECT_EQ(E_FAIL, selection->get_SlideRange(&none));
    ASSERT_EQ(S_OK, selection->Unselect());
    ASSERT_EQ(S_OK, slide->Select());
    CComPtr<SlideRange> range;
    ASSERT_EQ(S_OK, selection->get_SlideRange(&range));
    LONG index = 0;
    ASSERT_EQ(S_OK, range->get_SlideIndex(&index));
    EXPECT_EQ(3, index);

    // Clearing hasWindow empties the Windows collection, so a count of 0 is reported and Item(1)
    // is out of range.
    d.doc->hasWindow = false;
    LONG windowCount = -1;
    windows->get_Count(&windowCount);
    EXPECT_EQ(0, windowCount);
    CComPtr<DocumentWindow> missing;
    EXPECT_EQ(E_INVALIDARG, windows->Item(1, &missing));
}

TEST(HostWrites, VersionSelectsTimeline) {
    Deck d;
    CComPtr<TimeLine> timeline;
    ASSERT_EQ(S_OK, d.s2->Interface()->get_TimeLine(&timeline));
    CComPtr<Sequence> sequence;
    ASSERT_EQ(S_OK, timeline->get_MainSequence(&sequence));
    CComPtr<Effect> effect;
    // Item 1 of the main sequence is the effect made in Deck; the pointer comparison checks that
    // its target is the very interface box hands out.
    ASSERT_EQ(S_OK, sequence->Item(1, &effect));
    CComPtr<Timing> timing;
    effect->get_Timing(&timing);
    float duration = 0;
    timing->get_Duration(&duration);
    EXPECT_EQ(2.0f, duration);
    CComPtr<Shape> target;
    effect->get_Shape(&target);
    EXPECT_EQ(d.box->Interface().Get(), target.Get());

    // Setting version to 9.0 is reported back by Application.get_Version, and with it get_TimeLine
    // on a slide fails.
    d.doc->version = L"9.0";
    BSTR version = nullptr;
    d.doc->Application()->get_Version(&version);
    EXPECT_EQ(L"9.0", Take(version));
    CComPtr<TimeLine> none;
    EXPECT_TRUE(FAILED(d.s2->Interface()->get_TimeLine(&none)));
}

// The deck was built in memory and its fileBytes were never filled, so SaveCopyAs returns
// E_NOTIMPL and creates no file.
TEST(HostWrites, SaveCopyAsNeedsLoadedBytes) {
    Deck d;
    CScratchFolder folder;
    EXPECT_EQ(E_NOTIMPL, d.doc->Presentation()->SaveCopyAs(CBstr(folder / L"x.ppt"), ppSaveAsPresentation, msoFalse));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.ppt"));
}

// The copies the host writes, of the presentation and of a sound, are whole or not there: a
// full disk fails the call with the system's reason, leaves no part of a new file and keeps an
// earlier one as it was.
TEST(HostWrites, CopiesAreWrittenWholeOrNotAtAll) {
    Deck d;
    // Both sources are 4096 bytes, larger than the 1000-byte limit set below, and their distinct
    // fill bytes let the whole-copy check tell them apart.
    d.doc->fileBytes.assign(4096, 0x5A);
    CHostShape* media = d.s1->AddShape(msoMedia, L"Sound 1", 0, 0, 10, 10);
    media->data.sound.data.assign(4096, 0xA5);
    media->data.sound.type = ppSoundWAV;
    CComPtr<SoundFormat> sound;
    ASSERT_EQ(S_OK, media->Interface()->get_SoundFormat(&sound));
    struct Copy {
        const char* name;
        std::function<HRESULT(const std::wstring&)> write;
        // bytes is a reference, so each entry is compared against the live source buffer rather
        // than a snapshot.
        const std::vector<std::uint8_t>& bytes;
    };
    const Copy copies[] = {
        {"SaveCopyAs",
         [&](const std::wstring& path) {
             return d.doc->Presentation()->SaveCopyAs(CBstr(path), ppSaveAsPresentation, msoFalse);
         },
         d.doc->fileBytes},
        {"SoundFormat.Export",
         [&](const std::wstring& path) {
             PpSoundFormatType type = ppSoundNone;
             return sound->Export(CBstr(path), &type);
         },
         media->data.sound.data},
    };
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.name);
        CScratchFolder folder;
        // An unrestricted write must first produce a byte-for-byte copy; earlier.bin is then
        // planted so overwriting an existing file can be tested.
        ASSERT_EQ(S_OK, c.write(folder / L"whole.bin"));
        EXPECT_EQ(bctest::FileBytes(folder / "whole.bin"), c.bytes);
        folder.Write("earlier.bin", earlier);
        {
            // With full in scope, each 4096-byte write runs past the 1000-byte limit; both the new
            // path and the existing file must fail with an HRESULT that ErrnoFromHResult maps back
            // to EFBIG.
            CFileSizeLimit full(1000);
            EXPECT_EQ(EFBIG, ErrnoFromHResult(c.write(folder / L"new.bin")));
            EXPECT_EQ(EFBIG, ErrnoFromHResult(c.write(folder / L"earlier.bin")));
        }
        // After the failures new.bin must not exist, and earlier.bin must still hold its three
        // original bytes.
        EXPECT_FALSE(std::filesystem::exists(folder / "new.bin"));
        EXPECT_EQ(bctest::FileBytes(folder / "earlier.bin"), earlier);
        // Only whole.bin and earlier.bin may remain, so any third regular file is one the failed
        // writes left behind.
        std::size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Fs())) entries += entry.is_regular_file();
        EXPECT_EQ(entries, 2u) << "a temporary file was left";
    }
}

}  // namespace
