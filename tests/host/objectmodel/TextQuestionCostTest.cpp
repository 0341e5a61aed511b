// What one question about a piece of a long text costs: a pass asks the bounds and fonts of every
// word, so a question that reads the whole text (to see whether the cached layout is still
// fresh) makes the pass cost the square of the text's length. This program counts every wide
// comparison the host makes, through its own wmemcmp, so the check needs no clock.

#include "powerpoint/host/PowerPointHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cwchar>

namespace {

std::size_t g_comparedChars = 0;

}  // namespace

// Every wide comparison in this program comes here (std::wstring's == among them).
extern "C" int wmemcmp(const wchar_t* a, const wchar_t* b, std::size_t n) {
    using Real = int (*)(const wchar_t*, const wchar_t*, std::size_t);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "wmemcmp"));
    g_comparedChars += n;
    return real(a, b, n);
}

namespace {

using namespace PowerPoint;
using namespace PowerPoint::Host;

TEST(TextQuestionCost, AskingEveryWordOfALongTextComparesAboutItsLengthOnce) {
    CHostDocumentRef doc = CHostDocument::Create();
    CHostShape* shape = doc->AddSlide()->AddShape(msoTextBox, L"Text", 36, 36, 400, 300);
    shape->data.hasTextFrame = msoTrue;
    std::wstring text;
    while (text.size() < 20000) text += (text.size() % 600 < 590) ? L"pasted words " : L"end\r";
    shape->data.text.AddRun(text);

    CComPtr<TextFrame> frame;
    ASSERT_EQ(S_OK, shape->Interface()->get_TextFrame(&frame));
    CComPtr<TextRange> all;
    ASSERT_EQ(S_OK, frame->get_TextRange(&all));
    CComPtr<TextRange> words;
    ASSERT_EQ(S_OK, all->Words(-1, -1, &words));
    LONG count = 0;
    ASSERT_EQ(S_OK, words->get_Count(&count));
    ASSERT_GT(count, 1000);

    g_comparedChars = 0;
    for (LONG i = 1; i <= count; ++i) {
        CComPtr<TextRange> word;
        ASSERT_EQ(S_OK, all->Words(i, 1, &word));
        float left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(S_OK, word->get_BoundLeft(&left));
        ASSERT_EQ(S_OK, word->get_BoundTop(&top));
        ASSERT_EQ(S_OK, word->get_BoundWidth(&width));
        ASSERT_EQ(S_OK, word->get_BoundHeight(&height));
        CComPtr<TextRange> runs;
        ASSERT_EQ(S_OK, word->Runs(-1, -1, &runs));
    }
    // A few whole-text comparisons in all are fine; one per question is not.
    EXPECT_LE(g_comparedChars, 4 * text.size())
        << count << " words asked compared " << g_comparedChars << " characters of a " << text.size()
        << "-character text: a question reads the whole text";
}

}  // namespace
