// Hyperlink anchors over the in-memory host (the shape a hyperlink belongs to and, for linked
// text, which characters) and the text frame a shape hands out.

#include "WrapperTestSupport.h"
#include "genswf/ppt/PptHyperlinks.h"
#include "genswf/ppt/PptShape.h"
#include "genswf/ppt/PptTextFrame.h"

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace wrapperstest;

namespace {

// The anchor gives the owning shape's name and the link's target. For a shape link, start and
// length are 0; for a text link, they are the linked characters. Every host read that fails throws
// from the wrapper reading it.
TEST(HyperlinkAnchor, NamesTheShapeAndTheLinkedCharacters) {
    LinkedSlide deck;
    // Index 1 is checked with a hyperlink action so GetAction has something other than the default
    // to report.
    deck.button->data.over.action = ppActionHyperlink;
    CPptHyperlink onShape(deck.HyperlinkAt(1));
    auto shapeAnchor = CreateHyperlinkAnchor(onShape);
    EXPECT_EQ(L"Button", shapeAnchor->GetShapeName());
    EXPECT_EQ(L"https://example.org/b", shapeAnchor->GetAddress());
    EXPECT_EQ(L"", shapeAnchor->GetSubAddress());
    EXPECT_EQ(msoHyperlinkShape, shapeAnchor->GetType());
    EXPECT_EQ(ppActionHyperlink, shapeAnchor->GetAction());
    EXPECT_EQ(0, shapeAnchor->GetStart());
    EXPECT_EQ(0, shapeAnchor->GetLength());

    // Text linked from the 11th character on, 6 characters long.
    CPptHyperlink onText(deck.HyperlinkAt(2));
    auto textAnchor = CreateHyperlinkAnchor(onText);
    EXPECT_EQ(L"Body", textAnchor->GetShapeName());
    EXPECT_EQ(L"report.html", textAnchor->GetAddress());
    EXPECT_EQ(msoHyperlinkRange, textAnchor->GetType());
    // Start is zero-based: 10 means the 11th character.
    EXPECT_EQ(10, textAnchor->GetStart());
    EXPECT_EQ(6, textAnchor->GetLength());
    EXPECT_EQ(ppActionHyperlink, textAnchor->GetAction());

    struct Case {
        const char* member;
        LONG item;
        const char* source;  // the wrapper whose throw reports the failure
    };
    // A failing get_Parent is reported from Ppt.h rather than a named wrapper. Text-range reads
    // and the action setting's parent use item 2, the text link.
    const Case cases[] = {
        {"Hyperlink.get_Parent", 0, "include/genswf/ppt/Ppt.h"},
        {"ActionSetting.get_Action", 0, "PptActionSetting"},
        {"ActionSetting.get_Parent", 2, "include/genswf/ppt/Ppt.h"},
        {"Shape.get_Name", 0, "PptShape"},
        {"TextRange.get_Start", 2, "PptTextRange"},
        {"TextRange.get_Length", 2, "PptTextRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        LinkedSlide d;
        CPptHyperlink link(d.HyperlinkAt(c.item));
        d.doc->Fail(c.member, E_FAIL);
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { CreateHyperlinkAnchor(link); }), c.source, c.member);
    }
}

// GetTextFrame asks the host once and then returns the same frame.
TEST(ShapeWrapper, TextFrameIsMadeOnceAndShared) {
    OneSlide deck;
    CHostShape* node = deck.slide->AddTextBox(L"Title", 0, 0, 300, 40, L"Agenda");
    auto shape = CreatePptShape(node->Interface());
    auto frame = shape->GetTextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame, shape->GetTextFrame());
    EXPECT_EQ(msoTrue, frame->GetHasText());
    EXPECT_EQ(1, deck.doc->Calls("Shape.get_TextFrame"));

    // No frame: the read fails like any other and is asked again next time.
    CHostShape* line = deck.Add(msoLine, L"Line");
    line->data.hasTextFrame = msoFalse;
    auto bare = CreatePptShape(line->Interface());
    // The failure is not kept either: each call asks the host again and throws.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { bare->GetTextFrame(); }), "PptShape", "get_TextFrame");
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { bare->GetTextFrame(); }), "PptShape", "get_TextFrame");
    // One call for the text box plus two failed calls for the line makes 3.
    EXPECT_EQ(3, deck.doc->Calls("Shape.get_TextFrame"));
}

}  // namespace
