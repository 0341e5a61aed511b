// Text frame, text range and the format wrappers over the in-memory host: every value read once,
// a failed read asked again, the failure texts, sub-ranges kept per (start, length), 0-based
// positions, and every reference given back.

#include "TextDeck.h"
#include "genswf/ppt/PptBulletFormat.h"
#include "genswf/ppt/PptFont.h"
#include "genswf/ppt/PptParagraphFormat.h"
#include "genswf/ppt/PptRuler.h"
#include "genswf/ppt/PptTextFrame.h"
#include "genswf/ppt/PptTextRange.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace genswf;
using namespace wrapperstest;

namespace {

// The deck with its frame wrapped, and the frame's whole text wrapped when first asked.
struct Wrapped {
    TextDeck deck;
    // deck is declared before frame, so it is built before this initializer reads deck.frame;
    // swapping the two members would wrap a frame that does not exist yet.
    std::shared_ptr<CPptTextFrame> frame = CreatePptTextFrame(deck.frame);
    // Left empty until Text() is first called, so a case that never touches the text makes no
    // TextFrame.get_TextRange call.
    std::shared_ptr<CPptTextRange> text;
    // GetTextRange hands back a reference, and it is released as soon as the wrapper is made.
    // EveryReferenceIsGivenBack relies on this pattern to balance its counts.
    std::shared_ptr<CPptTextRange> Text() {
        if (!text) {
            PowerPoint::TextRange* range = frame->GetTextRange();
            text = CreatePptTextRange(range);
            range->Release();
        }
        return text;
    }
    // Goes text, then paragraph format, then bullet. The first bullet read therefore also makes
    // the TextRange.get_ParagraphFormat and ParagraphFormat.get_Bullet calls.
    std::shared_ptr<CPptBulletFormat> Bullet() { return Text()->GetParagraphFormat()->GetBullet(); }
    std::shared_ptr<CPptRulerLevels> Levels() { return frame->GetRuler()->GetLevels(); }
};

// Accepts null because getters such as GetParentTextFrame can give back nullptr, as
// AParentThatIsNoFrameAndANullText shows.
template <class T>
void Release(T* p) {
    if (p) p->Release();
}

// Each entry holds a label, the host member that is made to fail and is counted, the action that
// reaches it through the wrappers, and the wrapper class the thrown failure must name. The last
// three entries fail a different part each while calling the same GetBulletText.
std::vector<ReadCase<Wrapped>> ReadCases() {
    return {
        {"", "TextFrame.get_Parent", [](Wrapped& w) { Release(w.frame->GetParentShape()); }, "PptTextFrame"},
        {"", "TextFrame.get_Orientation", [](Wrapped& w) { w.frame->GetOrientation(); }, "PptTextFrame"},
        {"", "TextFrame.get_HasText", [](Wrapped& w) { w.frame->GetHasText(); }, "PptTextFrame"},
        {"", "TextFrame.get_TextRange", [](Wrapped& w) { w.Text(); }, "PptTextFrame"},
        {"", "TextFrame.get_Ruler", [](Wrapped& w) { w.frame->GetRuler(); }, "PptTextFrame"},
        {"", "TextRange.get_Count", [](Wrapped& w) { w.Text()->GetCount(); }, "PptTextRange"},
        {"", "TextRange.get_Parent", [](Wrapped& w) { Release(w.Text()->GetParentTextFrame()); }, "PptTextRange"},
        {"", "TextRange.get_Start", [](Wrapped& w) { w.Text()->GetStart(); }, "PptTextRange"},
        {"", "TextRange.get_Length", [](Wrapped& w) { w.Text()->GetLength(); }, "PptTextRange"},
        {"", "TextRange.get_BoundLeft", [](Wrapped& w) { w.Text()->GetBoundLeft(); }, "PptTextRange"},
        {"", "TextRange.get_BoundTop", [](Wrapped& w) { w.Text()->GetBoundTop(); }, "PptTextRange"},
        {"", "TextRange.get_BoundWidth", [](Wrapped& w) { w.Text()->GetBoundWidth(); }, "PptTextRange"},
        {"", "TextRange.get_BoundHeight", [](Wrapped& w) { w.Text()->GetBoundHeight(); }, "PptTextRange"},
        {"", "TextRange.Paragraphs", [](Wrapped& w) { w.Text()->Paragraphs(1, 1); }, "PptTextRange"},
        {"", "TextRange.Words", [](Wrapped& w) { w.Text()->Words(0, 2); }, "PptTextRange"},
        {"", "TextRange.Characters", [](Wrapped& w) { w.Text()->Characters(0, 1); }, "PptTextRange"},
        {"", "TextRange.Lines", [](Wrapped& w) { w.Text()->Lines(-1, -1); }, "PptTextRange"},
        {"", "TextRange.Runs", [](Wrapped& w) { w.Text()->Runs(-1, -1); }, "PptTextRange"},
        {"", "TextRange.get_Text", [](Wrapped& w) { w.Text()->GetText(); }, "PptTextRange"},
        {"", "TextRange.get_Font", [](Wrapped& w) { w.Text()->GetFont(); }, "PptTextRange"},
        {"", "TextRange.get_ParagraphFormat", [](Wrapped& w) { w.Text()->GetParagraphFormat(); }, "PptTextRange"},
        {"", "TextRange.get_IndentLevel", [](Wrapped& w) { w.Text()->GetIndentLevel(); }, "PptTextRange"},
        {"", "Ruler.get_Levels", [](Wrapped& w) { w.Levels(); }, "PptRuler"},
        {"", "RulerLevels.get_Count", [](Wrapped& w) { w.Levels()->GetCount(); }, "PptRuler"},
        {"", "RulerLevels.Item", [](Wrapped& w) { w.Levels()->GetItem(4); }, "PptRuler"},
        {"", "RulerLevel.get_FirstMargin", [](Wrapped& w) { w.Levels()->GetItem(0)->GetFirstMargin(); }, "PptRuler"},
        {"", "RulerLevel.get_LeftMargin", [](Wrapped& w) { w.Levels()->GetItem(0)->GetLeftMargin(); }, "PptRuler"},
        {"", "ParagraphFormat.get_BaseLineAlignment",
         [](Wrapped& w) { w.Text()->GetParagraphFormat()->GetBaseLineAlignment(); }, "PptParagraphFormat"},
        {"", "ParagraphFormat.get_Bullet", [](Wrapped& w) { w.Bullet(); }, "PptParagraphFormat"},
        {"", "BulletFormat.get_Visible", [](Wrapped& w) { w.Bullet()->GetVisible(); }, "PptBulletFormat"},
        {"", "BulletFormat.get_Character",
         [](Wrapped& w) {
             // The host data is changed before the wrapper has read anything, so the character
             // read sees an unnumbered bullet.
             w.deck.shape->data.text.paragraphs[0].bullet.type = ppBulletUnnumbered;
             w.Bullet()->GetCharacter();
         },
         "PptBulletFormat"},
        {"", "BulletFormat.get_UseTextColor", [](Wrapped& w) { w.Bullet()->GetUseTextColor(); }, "PptBulletFormat"},
        {"", "BulletFormat.get_UseTextFont", [](Wrapped& w) { w.Bullet()->GetUseTextFont(); }, "PptBulletFormat"},
        {"", "BulletFormat.get_Font", [](Wrapped& w) { w.Bullet()->GetFont(); }, "PptBulletFormat"},
        {"", "BulletFormat.get_Type", [](Wrapped& w) { w.Bullet()->GetType(); }, "PptBulletFormat"},
        {"", "BulletFormat.get_Style", [](Wrapped& w) { w.Bullet()->GetStyle(); }, "PptBulletFormat"},
        {"", "BulletFormat.get_Number", [](Wrapped& w) { w.Bullet()->GetNumber(); }, "PptBulletFormat"},
        // The bullet text asks what it is made of and fails with the part that failed.
        {"bullet text", "BulletFormat.get_Number", [](Wrapped& w) { w.Bullet()->GetBulletText(); }, "PptBulletFormat"},
        {"bullet text", "BulletFormat.get_Style", [](Wrapped& w) { w.Bullet()->GetBulletText(); }, "PptBulletFormat"},
        {"bullet text", "BulletFormat.get_Type", [](Wrapped& w) { w.Bullet()->GetBulletText(); }, "PptBulletFormat"},
    };
}

TEST(TextWrappers, EachValueIsReadOnceAndAFailureIsRetried) {
    // The factory builds a fresh Wrapped for every case, so call counts and kept values never
    // carry over between cases.
    ExpectEachReadIsKeptAndAFailureRetried(ReadCases(), [](const ReadCase<Wrapped>&) {
        auto wrapped = std::make_shared<Wrapped>();
        // The shared_ptr goes first so the Wrapped outlives the raw document pointer and the
        // Wrapped pointer handed beside it.
        return ReadTarget<Wrapped>{wrapped, wrapped->deck.doc.Get(), wrapped.get()};
    });
}

TEST(TextWrappers, ValuesOfTheFrameAndItsText) {
    Wrapped w;
    // Set before any read, because the wrapper keeps the first value it reads.
    w.deck.shape->data.text.orientation = msoTextOrientationVerticalFarEast;
    EXPECT_EQ(msoTrue, w.frame->GetHasText());
    EXPECT_EQ(msoTextOrientationVerticalFarEast, w.frame->GetOrientation());
    PowerPoint::Shape* parent = w.frame->GetParentShape();
    ASSERT_NE(nullptr, parent);
    // The parent is the host shape's own interface pointer, returned with a reference that the
    // next line gives back.
    EXPECT_EQ(w.deck.shape->Interface().Get(), parent);
    parent->Release();

    auto text = w.Text();
    EXPECT_EQ(L"One two three\rFour.", text->GetText());
    EXPECT_EQ(0, text->GetStart());
    // 19 is "One two three" (13) plus "\r" (1) plus "Four." (5).
    EXPECT_EQ(19, text->GetLength());
    EXPECT_EQ(1, text->GetIndentLevel());
    PowerPoint::TextFrame* frame = text->GetParentTextFrame();
    EXPECT_EQ(w.deck.frame.Get(), frame);
    frame->Release();
    // The bounds are checked only for being finite and for positive width and height, not for
    // exact values.
    const float bounds[] = {text->GetBoundLeft(), text->GetBoundTop(), text->GetBoundWidth(), text->GetBoundHeight()};
    for (float b : bounds) EXPECT_TRUE(std::isfinite(b));
    EXPECT_GT(bounds[2], 0.0f);
    EXPECT_GT(bounds[3], 0.0f);

    // The second paragraph starts at the application's position 15, which is 14 here; its own
    // indent level is kept as the application counts it.
    auto second = text->Paragraphs(1, 1);
    // "One two three\r" is 14 characters, so "Four." begins at offset 14 here.
    EXPECT_EQ(14, second->GetStart());
    EXPECT_EQ(L"Four.", second->GetText());
    // The whole range reports 1 while this paragraph reports 2, so each range reads its own level.
    EXPECT_EQ(2, second->GetIndentLevel());

    // Values are what was read first, even after the text changes.
    w.deck.shape->data.text.text = L"Other";
    // Normalize runs after the edit, yet the wrapper still gives back what it read before.
    w.deck.shape->data.text.Normalize();
    EXPECT_EQ(L"One two three\rFour.", text->GetText());
    EXPECT_EQ(19, text->GetLength());

    // An empty frame has an empty text.
    Wrapped empty;
    // A default TextData has no text, so HasText is msoFalse and the text is the empty string.
    empty.deck.shape->data.text = TextData();
    EXPECT_EQ(msoFalse, empty.frame->GetHasText());
    EXPECT_EQ(L"", empty.Text()->GetText());
}

struct SubRangeCase {
    const char* name;
    std::function<std::shared_ptr<CPptTextRange>(CPptTextRange&, LONG, LONG)> sub;
    const char* member;
    // A pair of -1 asks for the whole collection.
    LONG start, length;  // as the caller passes them, 0-based
    std::wstring text;
    LONG rangeStart;  // 0-based
    // The count of items in the sub-range, read through its GetCount.
    LONG count;
};

TEST(TextWrappers, SubRangesCountFromZeroAndAreKeptPerStartAndLength) {
    const auto paragraphs = [](CPptTextRange& r, LONG s, LONG l) { return r.Paragraphs(s, l); };
    const auto words = [](CPptTextRange& r, LONG s, LONG l) { return r.Words(s, l); };
    const auto characters = [](CPptTextRange& r, LONG s, LONG l) { return r.Characters(s, l); };
    const auto lines = [](CPptTextRange& r, LONG s, LONG l) { return r.Lines(s, l); };
    const auto runs = [](CPptTextRange& r, LONG s, LONG l) { return r.Runs(s, l); };
    // Traced on "One two three\rFour.". The words are "One ", "two ", "three\r" and "Four.", so
    // word 1 starts at 4. The runs are "One two", " three\r" and "Four.", so run 1 starts at 7 and
    // there are 3 runs.
    const SubRangeCase cases[] = {
        {"all paragraphs", paragraphs, "TextRange.Paragraphs", -1, -1, L"One two three\rFour.", 0, 2},
        {"all words", words, "TextRange.Words", -1, -1, L"One two three\rFour.", 0, 4},
        {"all runs", runs, "TextRange.Runs", -1, -1, L"One two three\rFour.", 0, 3},
        {"all lines", lines, "TextRange.Lines", -1, -1, L"One two three\rFour.", 0, 2},
        {"first character", characters, "TextRange.Characters", 0, 1, L"O", 0, 1},
        {"two characters", characters, "TextRange.Characters", 0, 2, L"On", 0, 2},
        {"second word", words, "TextRange.Words", 1, 1, L"two ", 4, 1},
        {"the bold run", runs, "TextRange.Runs", 1, 1, L" three\r", 7, 1},
        {"second line", lines, "TextRange.Lines", 1, 1, L"Four.", 14, 1},
        {"second paragraph", paragraphs, "TextRange.Paragraphs", 1, 1, L"Four.", 14, 1},
    };
    for (const SubRangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Wrapped per case, so the member count below starts at zero. Text() itself calls
        // only TextFrame.get_TextRange.
        Wrapped w;
        auto text = w.Text();
        auto sub = c.sub(*text, c.start, c.length);
        ASSERT_NE(nullptr, sub);
        EXPECT_EQ(c.text, sub->GetText());
        EXPECT_EQ(c.rangeStart, sub->GetStart());
        EXPECT_EQ(c.count, sub->GetCount());
        EXPECT_EQ(1, w.deck.doc->Calls(c.member));
        // The second ask with the same pair is served from what the range keeps, so the count
        // stays at 1.
        EXPECT_EQ(sub, c.sub(*text, c.start, c.length)) << "the same pair gives the same wrapper";
        EXPECT_EQ(1, w.deck.doc->Calls(c.member)) << "and asks nothing";
        // Item i of a whole collection is asked for as (i, 1) on it: the last item ends the text.
        if (c.start == -1) {
            // For example, the last run is (2, 1) on the whole-run range; it starts at 14 with
            // length 5, and 14 + 5 = 19.
            auto last = c.sub(*sub, c.count - 1, 1);
            EXPECT_EQ(19, last->GetStart() + last->GetLength());
        }
    }

    Wrapped w;
    auto text = w.Text();
    // Each kind keeps its own sub-ranges; pairs differ by length as well as by start.
    auto firstWord = text->Words(0, 1);
    auto firstLine = text->Lines(0, 1);
    // Words and lines keep separate stores, so the same (0, 1) gives two different objects with
    // different texts.
    EXPECT_NE(static_cast<void*>(firstWord.get()), static_cast<void*>(firstLine.get()));
    EXPECT_EQ(L"One ", firstWord->GetText());
    EXPECT_EQ(L"One two three\r", firstLine->GetText());
    EXPECT_NE(text->Characters(0, 1), text->Characters(0, 2));
    // (0, 1) and (0, 2) are different keys, so each one reaches the host.
    EXPECT_EQ(2, w.deck.doc->Calls("TextRange.Characters"));

    // A failing sub-range keeps nothing; the next call asks again.
    w.deck.doc->Fail("TextRange.Runs", E_INVALIDARG, nullptr, 1);
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { text->Runs(0, 1); }), "PptTextRange", "Runs");
    auto run = text->Runs(0, 1);
    // The failed pair was not kept, so this call reaches the host and gets the first run, "One
    // two".
    EXPECT_EQ(L"One two", run->GetText());
    EXPECT_EQ(2, w.deck.doc->Calls("TextRange.Runs"));

    // Sub-ranges outlive the range that made them.
    auto character = text->Characters(4, 1);
    // Both holders of the whole-range wrapper are dropped, the cache in w and the local copy, so
    // the range is destroyed before the character is read.
    w.text.reset();
    text.reset();
    // Offset 4 of "One two three" is the "t" of "two".
    EXPECT_EQ(L"t", character->GetText());
    EXPECT_EQ(4, character->GetStart());
}

TEST(TextWrappers, SubRangesAskedInAnyOrderAreEachMadeOnce) {
    Wrapped w;
    auto text = w.Text();
    // The four words asked out of order, then again in order: each (start, length) is asked of
    // the application once and gives the same wrapper afterwards.
    std::vector<std::shared_ptr<CPptTextRange>> words(4);
    // The order 3, 1, 2, 0 fills later positions before earlier ones, so no lookup can depend on
    // the order in which pairs were asked.
    for (LONG i : {3, 1, 2, 0}) words[static_cast<std::size_t>(i)] = text->Words(i, 1);
    for (LONG i = 0; i < 4; ++i) EXPECT_EQ(words[static_cast<std::size_t>(i)], text->Words(i, 1)) << i;
    EXPECT_EQ(4, w.deck.doc->Calls("TextRange.Words"));
    EXPECT_EQ(L"One ", words[0]->GetText());
    EXPECT_EQ(L"two ", words[1]->GetText());
    // The third word carries the paragraph mark.
    EXPECT_EQ(L"three\r", words[2]->GetText());
    EXPECT_EQ(L"Four.", words[3]->GetText());

    // The same start with another length is another sub-range, before and after the first.
    auto pair = text->Words(1, 2);
    EXPECT_NE(words[1], pair);
    EXPECT_EQ(L"two three\r", pair->GetText());
    auto all = text->Words(0, 4);
    EXPECT_EQ(pair, text->Words(1, 2));
    EXPECT_EQ(words[0], text->Words(0, 1));
    EXPECT_EQ(L"One two three\rFour.", all->GetText());
    // 6 is the four single words plus (1, 2) and (0, 4). The repeated asks at 239 and 240 added
    // nothing.
    EXPECT_EQ(6, w.deck.doc->Calls("TextRange.Words"));
}

TEST(TextWrappers, ChildrenAreMadeOnceAndShared) {
    Wrapped w;
    auto text = w.Text();
    // Each child getter gives back the same shared wrapper on every call.
    EXPECT_EQ(text->GetFont(), text->GetFont());
    EXPECT_EQ(text->GetParagraphFormat(), text->GetParagraphFormat());
    EXPECT_EQ(text->GetParagraphFormat()->GetBullet(), text->GetParagraphFormat()->GetBullet());
    EXPECT_EQ(w.Bullet()->GetFont(), w.Bullet()->GetFont());
    EXPECT_EQ(w.frame->GetRuler(), w.frame->GetRuler());
    EXPECT_EQ(w.Levels(), w.Levels());
    EXPECT_EQ(w.Levels()->GetItem(1), w.Levels()->GetItem(1));
    EXPECT_EQ(1, w.deck.doc->Calls("TextRange.get_Font"));
    EXPECT_EQ(1, w.deck.doc->Calls("TextRange.get_ParagraphFormat"));
    EXPECT_EQ(1, w.deck.doc->Calls("ParagraphFormat.get_Bullet"));
    EXPECT_EQ(1, w.deck.doc->Calls("BulletFormat.get_Font"));
    EXPECT_EQ(1, w.deck.doc->Calls("TextFrame.get_Ruler"));
    EXPECT_EQ(1, w.deck.doc->Calls("Ruler.get_Levels"));
    EXPECT_EQ(1, w.deck.doc->Calls("RulerLevels.Item"));
    // Each font snapshot (the text's, the bullet's) is read whole once, whoever asks for it.
    EXPECT_EQ(1, w.deck.doc->Calls("Font.get_Name", &w.deck.shape->data.text));
    EXPECT_EQ(2, w.deck.doc->Calls("Font.get_Name"));
}

TEST(TextWrappers, SetAutoSizeWritesEveryTime) {
    Wrapped w;
    // The host value is reset before each write, so the second assert only passes if the second
    // write reaches the host.
    w.deck.shape->data.text.autoSize = ppAutoSizeShapeToFitText;
    w.frame->SetAutoSize(ppAutoSizeNone);
    EXPECT_EQ(ppAutoSizeNone, w.deck.shape->data.text.autoSize);
    w.deck.shape->data.text.autoSize = ppAutoSizeShapeToFitText;
    w.frame->SetAutoSize(ppAutoSizeNone);
    EXPECT_EQ(ppAutoSizeNone, w.deck.shape->data.text.autoSize);
    // Writes are not kept or skipped: both calls reach the host.
    EXPECT_EQ(2, w.deck.doc->Calls("TextFrame.put_AutoSize"));
    // A value the application refuses is a failure of the write.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { w.frame->SetAutoSize(7); }), "PptTextFrame", "put_AutoSize");
}

TEST(TextWrappers, EveryReferenceIsGivenBack) {
    Wrapped w;
    // Taken after w is built, so the references w's own frame wrapper holds are part of the
    // baseline. w.Text() is never called here.
    const ULONG before = w.deck.References();
    {
        auto frame = CreatePptTextFrame(w.deck.frame);
        PowerPoint::TextRange* range = frame->GetTextRange();
        auto text = CreatePptTextRange(range);
        range->Release();
        Release(frame->GetParentShape());
        // The ruler, levels and level wrappers made here stay owned by the frame wrapper until the
        // scope ends.
        frame->GetRuler()->GetLevels()->GetItem(3)->GetLeftMargin();
        text->GetFont()->GetBaselineOffset();
        Release(text->GetParentTextFrame());
        auto bullet = text->GetParagraphFormat()->GetBullet();
        bullet->GetBulletText();
        bullet->GetFont();
        // Sub-ranges of sub-ranges, each with its own font or format, so references deep in the
        // chain are counted too.
        text->Paragraphs(-1, -1)->Paragraphs(1, 1)->Words(0, 1)->Characters(0, 1)->GetFont();
        text->Lines(0, 1)->Runs(-1, -1)->GetParagraphFormat()->GetBullet();
        // While the wrappers are alive they hold host references.
        EXPECT_GT(w.deck.References(), before);
    }
    // Leaving the scope destroys every wrapper made in it, and each gives its references back.
    EXPECT_EQ(before, w.deck.References());
}

TEST(TextWrappers, AWrapperOverNothingFailsEachCallInItsPlace) {
    // Wrapping nullptr still makes a wrapper; the failure comes only when a call needs the host.
    auto frame = CreatePptTextFrame(nullptr);
    auto range = CreatePptTextRange(nullptr);
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, range);
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { frame->GetTextRange(); }), "PptTextFrame", "get_TextRange");
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { frame->SetAutoSize(0); }), "PptTextFrame", "put_AutoSize");
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { range->GetStart(); }), "PptTextRange", "get_Start");
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { range->Characters(0, 1); }), "PptTextRange", "Characters");
    // The item lookup reads the count first, so the failure names get_Count rather than Item.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { CreatePptRulerLevels(nullptr)->GetItem(0); }), "PptRuler",
                         "get_Count");
    // The bullet text reads the type first, so with nothing behind it the failure names get_Type.
    EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { CreatePptBulletFormat(nullptr)->GetBulletText(); }),
                         "PptBulletFormat", "get_Type");
    // A font over nothing is an empty snapshot.
    auto font = CPptFont::Create(nullptr);
    EXPECT_EQ(L"", font->GetName());
    EXPECT_EQ(0.0f, font->GetBaselineOffset());
}

// A range that stands where the host cannot: its parent is no text frame, its text comes as a
// null string, and it tells what its runs and characters were asked with.
class CLoneRange : public PowerPoint::TextRange {
public:
    // Counts get_Parent calls, to show a parent that is not a frame is not kept.
    int parentCalls = 0;
    // The (start, length) pairs exactly as the wrapper passed them to Characters and Runs.
    std::vector<std::pair<LONG, LONG>> subCalls;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // Only IUnknown and TextRange are answered, so asking this object for a text frame fails.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, UuidOf<PowerPoint::TextRange>())) return E_NOINTERFACE;
        *ppv = static_cast<PowerPoint::TextRange*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Release never deletes, because the object lives on the stack; the test reads Refs() at the
    // end instead.
    ULONG Release() override { return --m_refs; }
    ULONG Refs() const { return m_refs; }
    HRESULT get_Parent(PowerPoint::IDispatch** out) override {
        ++parentCalls;
        // Hands itself back as the parent with a new reference, so the wrapper gets a range where
        // it expects a frame.
        AddRef();  // a range, not a frame
        *out = this;
        return S_OK;
    }
    HRESULT get_Text(BSTR* out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT get_Start(LONG* out) override {
        *out = 25;
        return S_OK;
    }
    HRESULT Characters(LONG start, LONG length, PowerPoint::TextRange** out) override {
        return Sub(start, length, out);
    }
    HRESULT Runs(LONG start, LONG length, PowerPoint::TextRange** out) override { return Sub(start, length, out); }
// Every other member answers E_NOTIMPL, so for example Lines throws through the wrapper.
#define LONE_NOT_HERE(name, ...) \
    HRESULT name(__VA_ARGS__) override { return E_NOTIMPL; }
    LONE_NOT_HERE(get_Count, LONG*)
    LONE_NOT_HERE(get_Application, PowerPoint::_Application**)
    LONE_NOT_HERE(get_ActionSettings, PowerPoint::ActionSettings**)
    LONE_NOT_HERE(get_Length, LONG*)
    LONE_NOT_HERE(get_BoundLeft, float*)
    LONE_NOT_HERE(get_BoundTop, float*)
    LONE_NOT_HERE(get_BoundWidth, float*)
    LONE_NOT_HERE(get_BoundHeight, float*)
    LONE_NOT_HERE(Paragraphs, LONG, LONG, PowerPoint::TextRange**)
    LONE_NOT_HERE(Sentences, LONG, LONG, PowerPoint::TextRange**)
    LONE_NOT_HERE(Words, LONG, LONG, PowerPoint::TextRange**)
    LONE_NOT_HERE(Lines, LONG, LONG, PowerPoint::TextRange**)
    LONE_NOT_HERE(put_Text, BSTR)
    LONE_NOT_HERE(get_Font, PowerPoint::Font**)
    LONE_NOT_HERE(get_ParagraphFormat, PowerPoint::ParagraphFormat**)
    LONE_NOT_HERE(get_IndentLevel, LONG*)
    LONE_NOT_HERE(put_IndentLevel, LONG)
    LONE_NOT_HERE(Delete)
#undef LONE_NOT_HERE

private:
    HRESULT Sub(LONG start, LONG length, PowerPoint::TextRange** out) {
        subCalls.emplace_back(start, length);
        // Every sub-range is this same object, with one more reference, so Refs() counts what the
        // wrapper still holds.
        AddRef();
        *out = this;
        return S_OK;
    }
    // Starts at 1 for the stack owner; the test expects it back at 1 once the wrapper is gone.
    ULONG m_refs = 1;
};

TEST(TextWrappers, AParentThatIsNoFrameAndANullText) {
    CLoneRange lone;
    {
        auto range = CreatePptTextRange(&lone);
        EXPECT_EQ(nullptr, range->GetParentTextFrame());
        EXPECT_EQ(nullptr, range->GetParentTextFrame());
        // Neither null answer was kept: each call reached get_Parent.
        EXPECT_EQ(2, lone.parentCalls) << "a parent that is no frame is asked again";
        EXPECT_EQ(L"", range->GetText());
        EXPECT_EQ(24, range->GetStart());
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { range->Lines(0, 1); }), "PptTextRange", "Lines");

        // Positions go out 1-based, lengths as they are; each pair is asked once.
        auto runs = range->Runs(-1, -1);
        EXPECT_EQ(runs, range->Runs(-1, -1));
        range->Characters(0, 1);
        // The repeated (0, 1) is served from the kept sub-range, so it appears only once in
        // subCalls.
        range->Characters(0, 1);
        range->Characters(0, 2);
        range->Characters(6, -1);
        range->Characters(2147483647, 1);  // no overflow: a position the application refuses
        const std::vector<std::pair<LONG, LONG>> expected = {{0, -1}, {1, 1}, {1, 2}, {7, -1}, {-2147483647 - 1, 1}};
        EXPECT_EQ(expected, lone.subCalls);
    }
    // Back to the stack owner's single reference, so the wrapper and its sub-ranges gave back
    // every reference they took.
    EXPECT_EQ(1u, lone.Refs());
}

}  // namespace
