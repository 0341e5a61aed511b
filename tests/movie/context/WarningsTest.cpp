// What a warning says once the export has taken it: its place (given with it, else the export's
// at the time, or that of the file it names), never a path of the temporary folder; and how
// repeats of one kind on one slide fold into one line while the log keeps each.

#include "genswf/utils/ProgressSink.h"

#include <gtest/gtest.h>

using genswf::CProgressSink;
using genswf::WarningPlace;
using genswf::WarningSubject;

namespace {

TEST(Warnings, EachNamesItsPlaceAndNoTemporaryPath) {
    const std::wstring temp = L"/tmp/bclite9.tmp/";
    const WarningPlace none;
    const WarningPlace freeform{3, 2, L"Freeform 5"};
    const struct {
        const char* what;
        WarningPlace placeNow;
        std::wstring text;
        WarningPlace given;
        WarningSubject subject;
        std::wstring kept;
    } cases[] = {
        {"no place known", none, L"A link to x is left out.", none, {}, L"A link to x is left out."},
        {"the export's place",
         freeform,
         L"Drawing: freeform not drawn: bad path",
         none,
         {},
         L"Slide 3, shape 2 (Freeform 5): Drawing: freeform not drawn: bad path"},
        {"a place of its own wins",
         freeform,
         L"its sound cannot be played.",
         WarningPlace::Slide(1),
         {},
         L"Slide 1: its sound cannot be played."},
        {"a shape known by its number alone",
         none,
         L"no font has it",
         WarningPlace{2, 3, L""},
         {},
         L"Slide 2, shape 3: no font has it"},
        {"a shape known by its name alone",
         none,
         L"no font has it",
         WarningPlace{2, 0, L"Body"},
         {},
         L"Slide 2, shape 'Body': no font has it"},
        {"what it names goes after it", none, L"Reading the presentation: an animation names a shape it lacks",
         WarningPlace::Slide(4), WarningSubject{L"shape", L"117841"},
         L"Slide 4: Reading the presentation: an animation names a shape it lacks (shape 117841)"},
        {"a file of the temporary folder is named by its shape",
         none,
         L"metafile /tmp/bclite9.tmp/spr165.wmf: dashed and dotted pens are drawn solid",
         none,
         {},
         L"Slide 2, shape 7 (Line 8): metafile: dashed and dotted pens are drawn solid"},
        {"of two files, the first names the place",
         none,
         L"metafile /tmp/bclite9.tmp/spr165.wmf draws /tmp/bclite9.tmp/img9.png",
         none,
         {},
         L"Slide 2, shape 7 (Line 8): metafile draws"},
        {"a quoted one nobody made",
         WarningPlace::Slide(5),
         L"cannot read '/tmp/bclite9.tmp/img3.png' here",
         none,
         {},
         L"Slide 5: cannot read here"},
        {"words that look like a place are only words",
         freeform,
         L"slide 257 is missing from the file",
         none,
         {},
         L"Slide 3, shape 2 (Freeform 5): slide 257 is missing from the file"},
        {"a folder that only starts like it stays",
         none,
         L"cannot read /tmp/bclite9.tmpx/a.png",
         none,
         {},
         L"cannot read /tmp/bclite9.tmpx/a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProgressSink sink;
        sink.SetTemporaryFolder(temp);
        sink.SetWarningPlace(WarningPlace{2, 7, L"Line 8"});
        sink.NoteFileOfPlace(temp + L"spr165.wmf");
        sink.SetWarningPlace(WarningPlace{4, 1, L"Picture 2"});
        sink.NoteFileOfPlace(temp + L"img9.png");
        sink.SetWarningPlace(c.placeNow);
        sink.AddWarning(c.text, c.given, c.subject);
        ASSERT_EQ(sink.GetAllWarnings().size(), 1u);
        EXPECT_EQ(sink.GetAllWarnings()[0], c.kept);
        EXPECT_EQ(sink.GetWarnings(), sink.GetAllWarnings());
    }
}

// One kind on one slide is one line: repeats on one shape (or on none) say how many times,
// repeats on several shapes say how many shapes and name a few of them.
TEST(Warnings, RepeatsOfOneKindOnOneSlideFoldIntoOneLine) {
    CProgressSink sink;
    const auto on = [&sink](const WarningPlace& place, const std::wstring& text) {
        sink.SetWarningPlace(place);
        sink.AddWarning(text);
    };
    on(WarningPlace{3, 1, L"A"}, L"freeform not drawn: path 12 has no points");
    on(WarningPlace{3, 2, L"B"}, L"freeform not drawn: path 13 has no points");
    on(WarningPlace{3, 2, L"B"}, L"freeform not drawn: path 13 has no points");  // the same once
    on(WarningPlace{3, 4, L"D"}, L"freeform not drawn: path 7 has no points");
    on(WarningPlace{4, 1, L"E"}, L"freeform not drawn: path 2 has no points");
    on(WarningPlace{3, 1, L"A"}, L"its picture is left out");
    on(WarningPlace{5, 3, L"F"}, L"metafile: record 4 is damaged");
    on(WarningPlace{5, 3, L"F"}, L"metafile: record 9 is damaged");
    on(WarningPlace(), L"no master; a default one is used");
    on(WarningPlace(), L"no master; a default one is used");
    on(WarningPlace::Slide(5), L"A link to x,40 is left out.");
    on(WarningPlace::Slide(6), L"A link to x,41 is left out.");
    on(WarningPlace(), L"a record of 12 bytes was skipped");
    on(WarningPlace(), L"a record of 16 bytes was skipped");

    EXPECT_EQ(sink.GetWarnings(),
              (std::vector<std::wstring>{
                  L"Slide 3: freeform not drawn: path 12 has no points (3 shapes: 1 (A), 2 (B), 4 (D))",
                  L"Slide 4, shape 1 (E): freeform not drawn: path 2 has no points",
                  L"Slide 3, shape 1 (A): its picture is left out",
                  L"Slide 5, shape 3 (F): metafile: record 4 is damaged (2 times on slide 5)",
                  L"no master; a default one is used", L"Slide 5: A link to x,40 is left out.",
                  L"Slide 6: A link to x,41 is left out.",
                  // Repeats of no place name none.
                  L"a record of 12 bytes was skipped (2 times)"}));
    EXPECT_EQ(sink.GetWarningsLeftOut(), 0);
    // The log has each of them.
    EXPECT_EQ(sink.GetAllWarnings().size(), 12u);
    EXPECT_EQ(sink.GetAllWarnings()[2], L"Slide 3, shape 4 (D): freeform not drawn: path 7 has no points");

    // The last line shown still counts its repeats; a repeat of a line left out changes no line
    // shown, and adds none to the count left out, but the log has it.
    CProgressSink flood;
    const int slides = int(CProgressSink::kMaxWarnings);
    for (int i = 1; i <= slides + 1; ++i) flood.AddWarning(L"a record was skipped", WarningPlace::Slide(i));
    const std::wstring last = std::to_wstring(slides);
    flood.AddWarning(L"a record was skipped", WarningPlace{slides, 2, L""});
    flood.AddWarning(L"a record was skipped", WarningPlace{slides + 1, 2, L""});
    ASSERT_EQ(flood.GetWarnings().size(), CProgressSink::kMaxWarnings);
    EXPECT_EQ(flood.GetWarnings().back(),
              L"Slide " + last + L": a record was skipped (2 times on slide " + last + L")");
    EXPECT_EQ(flood.GetWarningsLeftOut(), 1);
    EXPECT_EQ(flood.GetAllWarnings().size(), CProgressSink::kMaxWarnings + 3);
}

// Shapes a slide's animations name but the slide does not hold: each is named, and the line
// lists the first few with the count of all, never one shape's number for the rest.
TEST(Warnings, ShapesNamedByRepeatsAreCountedAndTheFirstFewListed) {
    const std::wstring text = L"Reading the presentation: an animation names a shape its slide does not hold";
    const struct {
        std::vector<const wchar_t*> shapes;
        std::wstring line;
        int slide = 3;
    } cases[] = {
        {{L"117841"}, L"Slide 3: " + text + L" (shape 117841)"},
        {{L"117841", L"117841"}, L"Slide 3: " + text + L" (shape 117841)"},
        {{L"117841", L"117818"}, L"Slide 3: " + text + L" (2 shapes: 117841, 117818)"},
        {{L"117841", L"117818", L"117841"}, L"Slide 3: " + text + L" (2 shapes: 117841, 117818)"},
        {{L"117841", L"117818", L"117820"}, L"Slide 3: " + text + L" (3 shapes: 117841, 117818, 117820)"},
        {{L"117841", L"117818", L"117820", L"117822", L"117823", L"117830"},
         L"Slide 3: " + text + L" (6 shapes: 117841, 117818, 117820, \u2026)"},
        // Of no slide (a master's): the line names none.
        {{L"117841", L"117818"}, text + L" (2 shapes: 117841, 117818)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CProgressSink sink;
        for (const wchar_t* shape : c.shapes) sink.AddWarning(text, WarningPlace::Slide(c.slide), {L"shape", shape});
        EXPECT_EQ(sink.GetWarnings(), std::vector<std::wstring>{c.line});
    }
}

}  // namespace
