// The shape wrapper over the in-memory host: every read cached once and retried after a failure,
// the failure texts, the OLE guard, rotation probing on a copy, text stripping, picture export,
// and the colours derived from the colour behind the text.

#include "WrapperTestSupport.h"
#include "genswf/ppt/PptFillFormat.h"
#include "genswf/ppt/PptLineFormat.h"
#include "genswf/ppt/PptOleFormat.h"
#include "genswf/ppt/PptShape.h"
#include "genswf/ppt/PptShapes.h"
#include "genswf/ppt/PptSoundFormat.h"

#include <cstdio>
#include <fstream>

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace wrapperstest;

namespace {

// Skips null, so cases can release whatever a Ptr getter returned.
void Release(IUnknown* p) {
    if (p) p->Release();
}

// The kind of shape a read needs: some members exist only for some kinds.
MsoShapeType KindFor(const std::string& member) {
    if (member == "Shape.get_PictureFormat") return msoPicture;
    if (member == "Shape.get_TextFrame") return msoTextBox;
    if (member == "Shape.get_OLEFormat") return msoLinkedOLEObject;
    if (member == "Shape.get_MediaType" || member == "Shape.get_SoundFormat") return msoMedia;
    // Every other read in the list works on a plain auto shape.
    return msoAutoShape;
}

// The Ptr getters hand out a reference of their own, so those cases release it at once.
std::vector<ReadCase<CPptShape>> ShapeReads() {
    return {
        {"adjustments", "Shape.get_Adjustments", [](CPptShape& s) { Release(s.GetAdjustmentsPtr()); }, "PptShape"},
        {"auto shape type", "Shape.get_AutoShapeType", [](CPptShape& s) { s.GetAutoShapeType(); }, "PptShape"},
        {"connector", "Shape.get_Connector", [](CPptShape& s) { s.GetConnector(); }, "PptShape"},
        {"fill", "Shape.get_Fill", [](CPptShape& s) { s.GetFill(); }, "PptShape"},
        {"height", "Shape.get_Height", [](CPptShape& s) { s.GetHeight(); }, "PptShape"},
        {"horizontal flip", "Shape.get_HorizontalFlip", [](CPptShape& s) { s.GetHorizontalFlip(); }, "PptShape"},
        {"left", "Shape.get_Left", [](CPptShape& s) { s.GetLeft(); }, "PptShape"},
        {"line", "Shape.get_Line", [](CPptShape& s) { s.GetLine(); }, "PptShape"},
        {"name", "Shape.get_Name", [](CPptShape& s) { s.GetName(); }, "PptShape"},
        {"rotation", "Shape.get_Rotation", [](CPptShape& s) { s.GetRotation(); }, "PptShape"},
        {"picture format", "Shape.get_PictureFormat", [](CPptShape& s) { Release(s.GetPictureFormatPtr()); },
         "PptShape"},
        {"text frame", "Shape.get_TextFrame", [](CPptShape& s) { Release(s.GetTextFramePtr()); }, "PptShape"},
        {"top", "Shape.get_Top", [](CPptShape& s) { s.GetTop(); }, "PptShape"},
        {"type", "Shape.get_Type", [](CPptShape& s) { s.GetType(); }, "PptShape"},
        {"vertical flip", "Shape.get_VerticalFlip", [](CPptShape& s) { s.GetVerticalFlip(); }, "PptShape"},
        {"visible", "Shape.get_Visible", [](CPptShape& s) { s.GetVisible(); }, "PptShape"},
        {"width", "Shape.get_Width", [](CPptShape& s) { s.GetWidth(); }, "PptShape"},
        {"z-order", "Shape.get_ZOrderPosition", [](CPptShape& s) { s.GetZOrderPosition(); }, "PptShape"},
        {"OLE format", "Shape.get_OLEFormat", [](CPptShape& s) { s.GetOLEFormat(); }, "PptShape"},
        {"animation settings", "Shape.get_AnimationSettings",
         [](CPptShape& s) { Release(s.GetAnimationSettingsPtr()); }, "PptShape"},
        {"action settings", "Shape.get_ActionSettings", [](CPptShape& s) { Release(s.GetActionSettingsPtr()); },
         "PptShape"},
        {"media type", "Shape.get_MediaType", [](CPptShape& s) { s.GetMediaType(); }, "PptShape"},
        {"has text frame", "Shape.get_HasTextFrame", [](CPptShape& s) { s.GetHasTextFrame(); }, "PptShape"},
        {"sound format", "Shape.get_SoundFormat", [](CPptShape& s) { s.GetSoundFormat(); }, "PptShape"},
    };
}

// A slide with one shape of the kind the read needs, and its wrapper.
struct WrappedShape {
    OneSlide deck;
    std::shared_ptr<CPptShape> shape;
};

TEST(ShapeWrapper, EachReadIsKeptAndAFailedReadIsAskedAgain) {
    ExpectEachReadIsKeptAndAFailureRetried(ShapeReads(), [](const ReadCase<CPptShape>& c) {
        auto wrapped = std::make_shared<WrappedShape>();
        // Each case gets its own slide and a shape of the kind its member needs, so OLE, picture,
        // media and text reads are asked of a shape that has them.
        const MsoShapeType kind = KindFor(c.member);
        CHostShape* node = wrapped->deck.Add(kind, L"Target");
        if (kind == msoTextBox) node->SetText(L"Hello");
        wrapped->shape = CreatePptShape(node->Interface());
        // The shared pointer keeps slide and wrapper alive while the helper injects faults and
        // counts calls on the host document.
        return ReadTarget<CPptShape>{wrapped, wrapped->deck.doc.Get(), wrapped->shape.get()};
    });
}

TEST(ShapeWrapper, ValuesAsThePresentationHasThem) {
    OneSlide deck;
    // Added first, this shape sits at the back, and its empty name checks that an empty name reads
    // back unchanged.
    CHostShape* back = deck.Add(msoAutoShape, L"");
    // The accented name checks that wide characters pass through the name read intact.
    CHostShape* front = deck.Add(msoAutoShape, L"Oval \u00e9t\u00e9");
    front->data.autoShapeType = msoShapeOval;
    front->data.left = 12.5f;
    front->data.top = 7.25f;
    front->data.width = 200.0f;
    front->data.height = 80.5f;
    front->data.rotation = 45.0f;
    front->data.horizontalFlip = msoTrue;
    front->data.visible = msoFalse;
    front->data.connector = msoTrue;
    front->data.hasTextFrame = msoFalse;

    auto backShape = CreatePptShape(back->Interface());
    EXPECT_EQ(0, backShape->GetZOrderPosition()) << "the back of the z-order is 0";
    EXPECT_EQ(L"", backShape->GetName());

    auto shape = CreatePptShape(front->Interface());
    // The second shape added sits one place above, at 1.
    EXPECT_EQ(1, shape->GetZOrderPosition());
    EXPECT_EQ(L"Oval \u00e9t\u00e9", shape->GetName());
    EXPECT_EQ(msoAutoShape, shape->GetType());
    EXPECT_EQ(msoShapeOval, shape->GetAutoShapeType());
    EXPECT_FLOAT_EQ(12.5f, shape->GetLeft());
    EXPECT_FLOAT_EQ(7.25f, shape->GetTop());
    EXPECT_FLOAT_EQ(200.0f, shape->GetWidth());
    EXPECT_FLOAT_EQ(80.5f, shape->GetHeight());
    EXPECT_FLOAT_EQ(45.0f, shape->GetRotation());
    EXPECT_EQ(msoTrue, shape->GetHorizontalFlip());
    EXPECT_EQ(msoFalse, shape->GetVerticalFlip());
    EXPECT_EQ(msoFalse, shape->GetVisible());
    EXPECT_EQ(msoTrue, shape->GetConnector());
    EXPECT_EQ(msoFalse, shape->GetHasTextFrame());

    // Nothing is refreshed: the wrapper answers what it read first.
    front->data.left = 99.0f;
    EXPECT_FLOAT_EQ(12.5f, shape->GetLeft());

    // Children are made once and shared; the Ptr operations hand out a reference of their own.
    EXPECT_EQ(shape->GetFill(), shape->GetFill());
    EXPECT_EQ(shape->GetLine(), shape->GetLine());
    // Two GetFill calls but one host read: the child is built on first use and kept.
    EXPECT_EQ(1, deck.doc->Calls("Shape.get_Fill"));
    FillFormat* fill = shape->GetFillPtr();
    ASSERT_NE(nullptr, fill);
    fill->Release();
    // GetFillPtr works from the kept child, so it makes no further host read.
    EXPECT_EQ(1, deck.doc->Calls("Shape.get_Fill"));
}

TEST(ShapeWrapper, OleFormatOnlyForOleShapes) {
    struct Case {
        MsoShapeType type;
        bool ole;
    };
    // Embedded, linked and control objects count as OLE; pictures, auto shapes and media do not.
    const Case cases[] = {{msoEmbeddedOLEObject, true}, {msoLinkedOLEObject, true}, {msoOLEControlObject, true},
                          {msoPicture, false},          {msoAutoShape, false},      {msoMedia, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OneSlide deck;
        auto shape = CreatePptShape(deck.Add(c.type, L"Object")->Interface());
        if (c.ole) {
            auto format = shape->GetOLEFormat();
            EXPECT_TRUE(format);
            // A second request returns the same kept format object.
            EXPECT_EQ(format, shape->GetOLEFormat());
        } else {
            EXPECT_EQ(L"Ole Format is available only for OLE shapes",
                      bctest::PptFailureOf([&] { shape->GetOLEFormat(); }));
            EXPECT_EQ(0, deck.doc->Calls("Shape.get_OLEFormat")) << "refused before asking";
        }
    }
    // The guard reads the type first; its failure is the type's own.
    OneSlide deck;
    auto shape = CreatePptShape(deck.Add(msoLinkedOLEObject, L"Object")->Interface());
    // The trailing 1 fails only the next type read.
    deck.doc->Fail("Shape.get_Type", E_FAIL, nullptr, 1);
    // GetOLEFormatPtr goes through the same guard as GetOLEFormat.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { shape->GetOLEFormatPtr(); }), "PptShape", "get_Type");
    // The failed type read was not kept: this call reads the type again and passes the guard.
    Release(shape->GetOLEFormatPtr());
}

TEST(ShapeWrapper, RotationIsProbedOnceOnACopy) {
    {
        // An OLE control cannot be turned: the answer comes without a copy.
        OneSlide deck;
        auto control = CreatePptShape(deck.Add(msoOLEControlObject, L"Control")->Interface());
        EXPECT_FALSE(control->CanSetRotation());
        EXPECT_EQ(0, deck.doc->Calls("Shape.Duplicate"));
        EXPECT_EQ(0, deck.doc->Calls("Shape.put_Rotation"));
    }
    OneSlide deck;
    CHostShape* node = deck.Add(msoAutoShape, L"Box");
    // The original is turned to 30 so any change the probe made to it would show.
    node->data.rotation = 30.0f;
    auto shape = CreatePptShape(node->Interface());
    // The probe duplicates the shape, sets a rotation on the copy and deletes it, one host call
    // each.
    EXPECT_TRUE(shape->CanSetRotation());
    EXPECT_EQ(1, deck.doc->Calls("Shape.Duplicate"));
    EXPECT_EQ(1, deck.doc->Calls("Shape.put_Rotation"));
    EXPECT_EQ(1, deck.doc->Calls("Shape.Delete"));
    EXPECT_TRUE(shape->CanSetRotation());
    EXPECT_EQ(1, deck.doc->Calls("Shape.Duplicate")) << "decided once";
    ASSERT_EQ(1u, deck.slide->shapes.size()) << "the copy is gone";
    EXPECT_FLOAT_EQ(30.0f, node->data.rotation) << "the user's shape is not turned";
    EXPECT_TRUE(deck.doc->Changes().empty());

    // The probe on a shape PowerPoint refuses to turn answers false.
    deck.doc->Fail("Shape.put_Rotation", E_FAIL);
    // Added while the fault stands, so its probe meets the failing put_Rotation.
    auto stubborn = CreatePptShape(deck.Add(msoAutoShape, L"Stubborn")->Interface());
    EXPECT_FALSE(stubborn->CanSetRotation());
    // The probe still removed its copy: only Box and Stubborn remain.
    EXPECT_EQ(2u, deck.slide->shapes.size());
    // Clears the standing fault so later probes can turn their copies.
    deck.doc->ClearFaults();

    // A failed copy leaves the question open.
    auto again = CreatePptShape(deck.Add(msoAutoShape, L"Again")->Interface());
    // Only the next Duplicate fails; its throw leaves nothing kept, so the following call probes
    // again and answers true.
    deck.doc->Fail("Shape.Duplicate", E_FAIL, nullptr, 1);
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { again->CanSetRotation(); }), "PptShape", "Duplicate");
    EXPECT_TRUE(again->CanSetRotation());
}

TEST(ShapeWrapper, SetRotationWritesTheCacheAndNeverThrows) {
    OneSlide deck;
    CHostShape* node = deck.Add(msoAutoShape, L"Box");
    node->data.rotation = 30.0f;
    // Works on a copy, so the original keeps its rotation of 30.
    auto copy = CreatePptShape(node->Interface())->Duplicate();
    // SetRotation reports success by its result and keeps the written value, so GetRotation
    // answers 0 without a host read.
    EXPECT_TRUE(copy->SetRotation(0.0f));
    EXPECT_FLOAT_EQ(0.0f, copy->GetRotation());
    EXPECT_EQ(0, deck.doc->Calls("Shape.get_Rotation")) << "the written value is kept";

    auto ole = CreatePptShape(deck.Add(msoEmbeddedOLEObject, L"Chart")->Interface());
    EXPECT_FALSE(ole->SetRotation(0.0f));  // refused by PowerPoint, reported by the result
    copy->Delete();
    EXPECT_FALSE(copy->SetRotation(10.0f)) << "a deleted shape refuses, without a call through null";
}

TEST(ShapeWrapper, DuplicateAndDelete) {
    OneSlide deck;
    CHostShape* node = deck.Add(msoAutoShape, L"Box");
    auto shape = CreatePptShape(node->Interface());
    // Duplicate returns a wrapper for the new copy, which the host adds to the same slide.
    auto copy = shape->Duplicate();
    ASSERT_EQ(2u, deck.slide->shapes.size());
    EXPECT_EQ(1, copy->GetZOrderPosition()) << "the copy lies on top";
    // The copy keeps the original's name.
    EXPECT_EQ(L"Box", copy->GetName());
    copy->Delete();
    EXPECT_EQ(1u, deck.slide->shapes.size());
    EXPECT_TRUE(deck.doc->Changes().empty()) << "only the copy was touched";
    // After Delete only destruction is allowed; further calls fail cleanly.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { copy->Delete(); }), "PptShape", "Delete");
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { copy->GetLeft(); }), "PptShape", "get_Left");
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { copy->Duplicate(); }), "PptShape", "Duplicate");
    EXPECT_EQ(1, copy->GetZOrderPosition()) << "values read before stay";

    // Failing any of the three host steps throws from PptShape under that member's name; a
    // ShapeRange.Item fault reaches Duplicate, so that step runs through a shape range.
    for (const char* member : {"Shape.Duplicate", "ShapeRange.Item", "Shape.Delete"}) {
        SCOPED_TRACE(member);
        OneSlide d;
        auto s = CreatePptShape(d.Add(msoAutoShape, L"Box")->Interface());
        d.doc->Fail(member, E_FAIL);
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] {
                                 // Only the Delete case deletes; both other faults are reached
                                 // through Duplicate.
                                 if (std::string(member) == "Shape.Delete")
                                     s->Delete();
                                 else
                                     s->Duplicate();
                             }),
                             "PptShape", member);
    }
}

TEST(ShapeWrapper, DeleteTextOnlyWhereThereIsAFrame) {
    OneSlide deck;
    CHostShape* line = deck.Add(msoLine, L"Line");
    // Without a text frame, DeleteText must not even ask for one.
    line->data.hasTextFrame = msoFalse;
    auto plain = CreatePptShape(line->Interface());
    plain->DeleteText();
    EXPECT_EQ(0, deck.doc->Calls("Shape.get_TextFrame"));
    EXPECT_EQ(0, deck.doc->Calls("TextFrame.DeleteText"));

    // AddTextBox makes a shape whose text frame holds the given text.
    CHostShape* node = deck.slide->AddTextBox(L"Title", 0, 0, 300, 40, L"Quarterly figures");
    // A copy of the text box is cleared, so the original keeps "Quarterly figures" and only the
    // last shape on the slide, the copy, loses its text.
    auto copy = CreatePptShape(node->Interface())->Duplicate();
    copy->DeleteText();
    EXPECT_EQ(L"Quarterly figures", node->data.text.text);
    EXPECT_EQ(L"", deck.slide->shapes.back()->data.text.text);

    // Unlike Export, DeleteText reports a host failure by throwing.
    deck.doc->Fail("TextFrame.DeleteText", E_FAIL);
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { copy->DeleteText(); }), "PptShape", "DeleteText");
}

TEST(ShapeWrapper, ExportReportsByItsResult) {
    OneSlide deck;
    CHostShape* node = deck.Add(msoAutoShape, L"Box");
    auto shape = CreatePptShape(node->Interface());
    const std::string plainPath = testing::TempDir() + "wrapper-shape.png";
    // The narrow path is widened one byte per character, which is exact for ASCII.
    EXPECT_TRUE(shape->Export(std::wstring(plainPath.begin(), plainPath.end()), ppShapeFormatPNG, 100, 50, ppScaleXY));
    std::ifstream written(plainPath, std::ios::binary);
    char signature[4] = {};
    written.read(signature, 4);
    // Every PNG file begins with the byte 0x89 followed by "PNG", so a match shows the host wrote
    // an image.
    EXPECT_EQ(std::string("\x89PNG", 4), std::string(signature, 4));
    std::remove(plainPath.c_str());

    // A standing fault fails every later export.
    deck.doc->Fail("Shape.Export", E_FAIL);
    // A failed export answers false instead of throwing; both attempts reached the host.
    EXPECT_FALSE(shape->Export(std::wstring(plainPath.begin(), plainPath.end()), ppShapeFormatPNG, 100, 50, ppScaleXY));
    EXPECT_EQ(2, deck.doc->Calls("Shape.Export"));
}

TEST(ShapeWrapper, TextColoursFollowTheBackground) {
    struct Case {
        // background is a COM colour with red in the low byte; highlight and shadow are what the
        // two emboss getters must derive from it.
        ULONG background, highlight, shadow;
    };
    // The highlight adds half the largest part to each part and stops at 0xFF: grey 0x80 + 0x40 =
    // 0xC0, red gives 0x00 + 0x7F = 0x7F while 0xFF stays 0xFF. The shadow keeps 60 percent of
    // each part, rounded down: 0x80 (128) gives 76 = 0x4C, 0xFF gives 153 = 0x99, and 0x20, 0x40,
    // 0x60 give 0x13, 0x26, 0x39.
    const Case cases[] = {
        {0x808080, 0xC0C0C0, 0x4C4C4C},  // grey
        {0x0000FF, 0x7F7FFF, 0x000099},  // pure red
        {0xFFFFFF, 0xFFFFFF, 0x999999},  // white saturates
        {0x000000, 0x000000, 0x000000},  // black stays black
        {0x204060, 0x507090, 0x132639},  // mixed: half of the largest (0x60) lifts each part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        OneSlide deck;
        auto shape = CreatePptShape(deck.Add(msoAutoShape, L"Box")->Interface());
        shape->SetBackgroundColor(c.background);
        EXPECT_EQ(c.background, shape->GetBackgroundColor());
        EXPECT_EQ(c.highlight, shape->GetEmbossHighlightColor());
        EXPECT_EQ(c.shadow, shape->GetEmbossShadowColor());
        // A later background is ignored: the colour and its derived shadow stay those of the first
        // call.
        shape->SetBackgroundColor(0x123456);
        EXPECT_EQ(c.background, shape->GetBackgroundColor()) << "only the first call counts";
        EXPECT_EQ(c.shadow, shape->GetEmbossShadowColor());
    }

    struct ShadowCase {
        // Background, text colour and the shadow GetShadowColor must choose for that text.
        ULONG background, text, shadow;
    };
    // On black, black text gets a white shadow; on grey, red text gets black and black text white.
    const ShadowCase shadows[] = {
        {0xFFFFFF, 0x000000, 0xC0C0C0}, {0xFFFFFF, 0x0000FF, 0xC0C0C0},  // white: silver for any text
        {0x000000, 0xFFFFFF, 0xC0C0C0}, {0x000000, 0x000000, 0xFFFFFF},  // black: silver for white text
        {0x808080, 0x0000FF, 0x000000}, {0x808080, 0x000000, 0xFFFFFF},  // other: black unless the text is
    };
    for (const ShadowCase& c : shadows) {
        SCOPED_TRACE(std::to_string(c.background) + " / " + std::to_string(c.text));
        OneSlide deck;
        auto shape = CreatePptShape(deck.Add(msoAutoShape, L"Box")->Interface());
        shape->SetBackgroundColor(c.background);
        EXPECT_EQ(c.shadow, shape->GetShadowColor(c.text));
    }
}

TEST(ShapeWrapper, RangeOverAllShapesHidesThem) {
    OneSlide deck;
    deck.Add(msoAutoShape, L"One");
    deck.Add(msoPicture, L"Two");
    CComPtr<_Slide> slide = deck.slide->Interface();
    CComPtr<Shapes> shapes;
    ASSERT_EQ(S_OK, slide->get_Shapes(&shapes));
    // Wraps the slide's own Shapes collection, fetched straight from the host interface.
    auto wrapper = CreatePptShapes(shapes);
    EXPECT_EQ(2, wrapper->GetCount());
    VARIANT all;
    VariantInit(&all);
    // The empty VARIANT selects every shape, the picture as well as the auto shape.
    wrapper->Range(all)->SetVisible(msoFalse);
    for (CHostShape* s : deck.slide->shapes) EXPECT_EQ(msoFalse, s->data.visible);
}

}  // namespace
