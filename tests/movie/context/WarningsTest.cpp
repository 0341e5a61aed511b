// What a warning says once the export has taken it: its place (its own, the export's at the
// time, or that of the file it names), never a path of the temporary folder; and how repeats of
// one kind on one slide fold into one line while the log keeps each.

#include "genswf/utils/ProgressSink.h"

#include <gtest/gtest.h>

using genswf::CProgressSink;

namespace {

TEST(Warnings, EachNamesItsPlaceAndNoTemporaryPath) {
    const std::wstring temp = L"/tmp/bclite9.tmp/";
    const struct {
        const char* what;
        std::wstring placeNow;
        std::wstring text;
        std::wstring kept;
    } cases[] = {
        {"no place known", L"", L"A link to x is left out.", L"A link to x is left out."},
        {"the export's place", L"Slide 3, shape 2 (Freeform 5)", L"Drawing: freeform not drawn: bad path",
         L"Slide 3, shape 2 (Freeform 5): Drawing: freeform not drawn: bad path"},
        {"a place of its own wins", L"Slide 3, shape 2 (Freeform 5)", L"Slide 1: its sound cannot be played.",
         L"Slide 1: its sound cannot be played."},
        {"a place after a label comes first", L"",
         L"Reading the presentation: slide 4: a shape record that is no container was skipped",
         L"Slide 4: Reading the presentation: a shape record that is no container was skipped"},
        {"a file of the temporary folder is named by its shape", L"",
         L"metafile /tmp/bclite9.tmp/spr165.wmf: dashed and dotted pens are drawn solid",
         L"Slide 2, shape 7 (Line 8): metafile: dashed and dotted pens are drawn solid"},
        {"a quoted one nobody made", L"Slide 5", L"cannot read '/tmp/bclite9.tmp/img3.png' here",
         L"Slide 5: cannot read here"},
        {"a sentence about a slide is no place", L"",
         L"Reading the presentation: slide 257 is missing from the file and was left out",
         L"Reading the presentation: slide 257 is missing from the file and was left out"},
        {"a folder that only starts like it stays", L"", L"cannot read /tmp/bclite9.tmpx/a.png",
         L"cannot read /tmp/bclite9.tmpx/a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProgressSink sink;
        sink.SetTemporaryFolder(temp);
        sink.SetWarningPlace(L"Slide 2, shape 7 (Line 8)");
        sink.NoteFileOfPlace(temp + L"spr165.wmf");
        sink.SetWarningPlace(c.placeNow);
        sink.AddWarning(c.text);
        ASSERT_EQ(sink.GetAllWarnings().size(), 1u);
        EXPECT_EQ(sink.GetAllWarnings()[0], c.kept);
        EXPECT_EQ(sink.GetWarnings(), sink.GetAllWarnings());
    }
}

TEST(Warnings, RepeatsOfOneKindOnOneSlideFoldIntoOneLineWithTheirCount) {
    CProgressSink sink;
    const auto on = [&sink](const wchar_t* place, const std::wstring& text) {
        sink.SetWarningPlace(place);
        sink.AddWarning(text);
    };
    on(L"Slide 3, shape 1 (A)", L"freeform not drawn: path 12 has no points");
    on(L"Slide 3, shape 2 (B)", L"freeform not drawn: path 13 has no points");
    on(L"Slide 3, shape 2 (B)", L"freeform not drawn: path 13 has no points");  // the same once
    on(L"Slide 3, shape 4 (D)", L"freeform not drawn: path 7 has no points");
    on(L"Slide 4, shape 1 (E)", L"freeform not drawn: path 2 has no points");
    on(L"Slide 3, shape 1 (A)", L"its picture is left out");
    on(L"", L"no master; a default one is used");
    on(L"", L"no master; a default one is used");
    on(L"Slide 5", L"A link to x,40 is left out.");
    on(L"Slide 6", L"A link to x,41 is left out.");

    EXPECT_EQ(sink.GetWarnings(),
              (std::vector<std::wstring>{
                  L"Slide 3, shape 1 (A): freeform not drawn: path 12 has no points (3 times on slide 3)",
                  L"Slide 4, shape 1 (E): freeform not drawn: path 2 has no points",
                  L"Slide 3, shape 1 (A): its picture is left out", L"no master; a default one is used",
                  L"Slide 5: A link to x,40 is left out.", L"Slide 6: A link to x,41 is left out."}));
    EXPECT_EQ(sink.GetWarningsLeftOut(), 0);
    // The log has each of them.
    EXPECT_EQ(sink.GetAllWarnings().size(), 8u);
    EXPECT_EQ(sink.GetAllWarnings()[2], L"Slide 3, shape 4 (D): freeform not drawn: path 7 has no points");

    // The last line shown still counts its repeats; a repeat of a line left out changes no line
    // shown, and adds none to the count left out, but the log has it.
    CProgressSink flood;
    for (std::size_t i = 1; i <= CProgressSink::kMaxWarnings + 1; ++i)
        flood.AddWarning(L"Slide " + std::to_wstring(i) + L": a record was skipped");
    const std::wstring last = std::to_wstring(CProgressSink::kMaxWarnings);
    const std::wstring leftOut = std::to_wstring(CProgressSink::kMaxWarnings + 1);
    flood.AddWarning(L"Slide " + last + L", shape 2: a record was skipped");
    flood.AddWarning(L"Slide " + leftOut + L", shape 2: a record was skipped");
    ASSERT_EQ(flood.GetWarnings().size(), CProgressSink::kMaxWarnings);
    EXPECT_EQ(flood.GetWarnings().back(),
              L"Slide " + last + L": a record was skipped (2 times on slide " + last + L")");
    EXPECT_EQ(flood.GetWarningsLeftOut(), 1);
    EXPECT_EQ(flood.GetAllWarnings().size(), CProgressSink::kMaxWarnings + 3);
}

}  // namespace
