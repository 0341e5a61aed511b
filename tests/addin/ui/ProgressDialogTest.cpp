#include "UiTestSupport.h"

#include "FakeConverter.h"
#include "addin/converter/PresentationConverter.h"
#include "addin/dialogs/AddinView.h"
#include "addin/dialogs/ConsoleView.h"
#include "addin/dialogs/ProgressDialog.h"
#include "base/encodings/TextEncoding.h"
#include "com/ComError.h"
#include "genswf/utils/Exceptions.h"
#include "libimageanalyzer/ImageException.h"
#include "libpptparser/PptParserException.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace addin;

namespace {

class CTestProgressDialog : public CProgressDialog {
public:
    CTestProgressDialog(CSettings* settings, std::function<void(genswf::CProgressSink&)> step)
        : CProgressDialog(nullptr, nullptr, settings), m_step(std::move(step)) {}
    int errors = 0;
    std::wstring caption, description;
    bool viewShowsErrors = false;  // the view runs the error report, as the program has it

protected:
    std::unique_ptr<CPresentationConverter> CreateConverter() override {
        return std::make_unique<CFakeConverter>(GetSettings(), this, m_step);
    }
    void ShowError(const std::wstring& c, const std::wstring& d) override {
        ++errors;
        caption = c;
        description = d;
        if (viewShowsErrors) CProgressDialog::ShowError(c, d);
    }

private:
    std::function<void(genswf::CProgressSink&)> m_step;
};

// Counts pumps and presses Cancel (twice) at a chosen pump.
class CPumpView : public IAddinView {
public:
    int pumps = 0;
    int cancelAtPump = -1;
    int RunPublish(CPublishDialog&) override { return 2; }
    int RunProgress(CProgressDialog& d) override { return ui::RunModal(d, nullptr); }
    int RunErrorReport(CErrorReportDialog&) override { return 2; }
    int RunOptions(COptionsDialog&) override { return 2; }
    int RunAbout(CAboutDialog&) override { return 1; }
    void PumpProgress(CProgressDialog& d) override {
        if (++pumps == cancelAtPump) {
            d.OnCommand(ui::IDCANCEL, 0);
            d.OnCommand(ui::IDCANCEL, 0);
        }
    }
    void OpenOutput(const std::wstring&, const std::wstring&) override {}
    void ReportNotKept(const std::wstring&) override {}
};

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        install.settings.OutputFilePath = out.Path() + L"/movie.swf";
        install.settings.PresentationName = L"Quarterly";
    }
    CUiTestInstallation install;
    CScratchFolder out;
};

TEST_F(ProgressDialogTest, BarsAndTextsFollowTheReports) {
    CTestProgressDialog dialog(&install.settings, [](genswf::CProgressSink&) {});
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetTitle(), L"Exporting \"Quarterly\"");
    {
        // The name is its file's: a line break or an escape in it never breaks the title, nor a
        // terminal's progress drawn from it.
        CSettings named = install.settings;
        named.PresentationName = L"Q\n\x1b[2J";
        CTestProgressDialog titled(&named, [](genswf::CProgressSink&) {});
        titled.OnInitDialog();
        EXPECT_EQ(titled.GetTitle(), L"Exporting \"Q\\x0A\\x1B[2J\"");
    }

    const auto slideBar = [&] { return dialog.Control(CProgressDialog::IDC_SLIDE_PROGRESS); };
    dialog.SetSlideCount(3);
    EXPECT_EQ(slideBar().rangeMax, 30);
    dialog.SetSlide(1);
    EXPECT_EQ(slideBar().position, 10);
    EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_SLIDE_TEXT), L"Slide 2 of 3");
    dialog.SetShapeCount(4);
    EXPECT_EQ(dialog.Control(CProgressDialog::IDC_SHAPE_PROGRESS).rangeMax, 4);
    dialog.SetShape(2);  // (2 + 1) * 10 / 4 = 7 of the slide's 10
    EXPECT_EQ(slideBar().position, 17);
    EXPECT_EQ(dialog.Control(CProgressDialog::IDC_SHAPE_PROGRESS).position, 3);
    EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_SHAPE_TEXT), L"Shape 3 of 4");
    dialog.SetShapeCount(0);  // a slide without shapes advances a whole step
    EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_SHAPE_TEXT), L"");
    dialog.SetShape(0);
    EXPECT_EQ(slideBar().position, 20);

    const struct {
        int task;
        bool empty;
    } tasks[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, true}, {-1, true}};
    for (const auto& t : tasks) {
        dialog.SetTask(t.task);
        EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_TASK).empty(), t.empty) << t.task;
    }
    // Counts from a damaged file do not overflow the bar.
    dialog.SetSlideCount(0x7fffffff);
    EXPECT_EQ(slideBar().rangeMax, 0x7fffffff);
}

// A real export passes over the slides several times; each pass is named in the task line, so
// the slide line starts again only under a new task, never within one.
TEST_F(ProgressDialogTest, EachPassOverTheSlidesIsNamedInTheTaskLine) {
    class CRecordingView : public CPumpView {
    public:
        std::vector<std::pair<std::wstring, int>> seen;  // task line, slide number
        void PumpProgress(CProgressDialog& d) override {
            int slide = 0;
            int count = 0;
            const std::wstring line = d.GetItemText(CProgressDialog::IDC_SLIDE_TEXT);
            if (std::swscanf(line.c_str(), L"Slide %d of %d", &slide, &count) == 2)
                seen.emplace_back(d.GetItemText(CProgressDialog::IDC_TASK), slide);
        }
    } view;
    PowerPoint::Loader::LoadResult loaded = PowerPoint::Loader::LoadPresentation(BC_SOURCE_DIR "/examples/sample.ppt");
    CProgressDialog dialog(loaded.document->Presentation(), nullptr, &install.settings);
    std::uint32_t now = 0;
    dialog.SetClock([&] { return now += 1000; });  // every report is shown
    dialog.DoModal(view);
    int passes = 0;
    for (std::size_t i = 0; i < view.seen.size(); ++i) {
        const bool samePass = i > 0 && view.seen[i].first == view.seen[i - 1].first;
        passes += !samePass;
        if (samePass)
            EXPECT_GE(view.seen[i].second, view.seen[i - 1].second)
                << "the slide line went back under \"" << base::encodings::Utf8FromWide(view.seen[i].first) << "\"";
        else
            EXPECT_EQ(view.seen[i].second, 1) << base::encodings::Utf8FromWide(view.seen[i].first);
    }
    EXPECT_GE(passes, 4);  // collecting, the files, the movie, the backgrounds
}

TEST_F(ProgressDialogTest, PumpsAtMostEvery200MillisecondsAndCancelStopsAtTheNextReport) {
    std::uint32_t now = 1000;
    int reportsAfterCancel = 0;
    CPumpView view;
    view.cancelAtPump = 3;
    CTestProgressDialog dialog(&install.settings, [&](genswf::CProgressSink& sink) {
        for (int i = 0; i < 100; ++i) {
            now += 50;  // a report every 50 ms: a pump on every fifth
            if (view.pumps >= 3) ++reportsAfterCancel;
            sink.SetShape(i);
        }
    });
    dialog.SetClock([&] { return now; });
    EXPECT_EQ(dialog.DoModal(view), CProgressDialog::kCancelled);
    EXPECT_EQ(view.pumps, 3);          // 200 ms exactly is not yet "more than 200"
    EXPECT_EQ(reportsAfterCancel, 0);  // the report that pumped is the one that stops
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.IsItemEnabled(ui::IDCANCEL));
    EXPECT_EQ(dialog.errors, 0);
    EXPECT_TRUE(dialog.GetOutputFilePath().empty());
    EXPECT_FALSE(genswf::FileExists(install.settings.OutputFilePath));
}

// A cancel pressed after the last pump (an export shorter than the pump's interval) still
// stops the export before the output is written.
TEST_F(ProgressDialogTest, ACancelSinceTheLastPumpIsHonouredBeforeTheOutput) {
    std::uint32_t now = 1000;
    CPumpView view;
    view.cancelAtPump = 1;
    CTestProgressDialog dialog(&install.settings, [&](genswf::CProgressSink& sink) {
        now += 50;  // never past the interval: no pump while the movie is made
        sink.SetShape(0);
    });
    dialog.SetClock([&] { return now; });
    EXPECT_EQ(dialog.DoModal(view), CProgressDialog::kCancelled);
    EXPECT_EQ(view.pumps, 1);
    EXPECT_FALSE(genswf::FileExists(install.settings.OutputFilePath));
}

TEST_F(ProgressDialogTest, ClockWrapStillPumps) {
    std::uint32_t now = 0xFFFFFF00u;
    CPumpView view;
    CTestProgressDialog dialog(&install.settings, [&](genswf::CProgressSink& sink) {
        now += 0x200;  // past the wrap of the millisecond counter
        sink.SetValue(1);
        sink.PumpMessagesAndCheckCancel();
    });
    dialog.SetClock([&] { return now; });
    EXPECT_EQ(dialog.DoModal(view), CProgressDialog::kSucceeded);
    // Past the wrap, the look before the output is written, and the look before the new movie
    // takes the output's name.
    EXPECT_EQ(view.pumps, 3);
    EXPECT_EQ(dialog.GetOutputFilePath(), install.settings.OutputFilePath);
}

TEST_F(ProgressDialogTest, EachFailureGetsItsCaptionInCatchOrder) {
    struct Case {
        std::function<void()> raise;
        std::wstring caption;
        std::wstring description;
        int result;
    };
    const Case cases[] = {
        {[] { throw genswf::CXml2SwfException(L"no compiler"); }, L"Error during SWF generation", L"no compiler", 3},
        {[] { throw genswf::CInterruptedException(); }, L"", L"", 2},
        {[] { throw CConvertException(L"bad folder"); }, L"Error during convertion", L"bad folder", 3},
        {[] { throw CConvertException(L""); }, L"Error during convertion", L"", 3},
        {[] { throw genswf::CPPTException(L"PPT Exception in file x at line 1"); },
         L"PowerPoint reported an error while the presentation was read", L"PPT Exception in file x at line 1", 3},
        {[] { throw genswf::CSwfExtractionException(); }, L"The presentation could not be converted", L"", 3},
        {[] { throw genswf::CBaseException(7, L"generic"); }, L"The presentation could not be converted", L"generic",
         3},
        {[] { throw CComError(E_FAIL, L"movie.xml: line 26: a metafile sprite needs a positive width"); },
         L"An unexpected error stopped the conversion", L"movie.xml: line 26: a metafile sprite needs a positive width",
         3},
        // Failures from outside the family still say what failed.
        {[] { throw libimageanalyzer::CBaseException(L"Images have difference sizes"); },
         L"An unexpected error stopped the conversion", L"Images have difference sizes", 3},
        {[] { throw libpptparser::CPptParserException(L"no presentation stream"); },
         L"An unexpected error stopped the conversion", L"no presentation stream", 3},
        {[] {
             throw PowerPoint::Loader::CPptLoadError(PowerPoint::Loader::CPptLoadError::kDamaged,
                                                     L"\"d\u00e9j\u00e0.ppt\" cannot be read");
         },
         L"An unexpected error stopped the conversion", L"\"d\u00e9j\u00e0.ppt\" cannot be read", 3},
        {[] { throw std::runtime_error("no room left in \xc3\xa9t\xc3\xa9"); },
         L"An unexpected error stopped the conversion", L"no room left in \u00e9t\u00e9", 3},
        {[] { throw std::bad_alloc(); }, L"An unexpected error stopped the conversion", L"Out of memory.", 3},
        {[] { throw 42; }, L"An unexpected error stopped the conversion", L"", 3},
    };
    for (const Case& c : cases) {
        CPumpView view;
        CTestProgressDialog dialog(&install.settings, [&](genswf::CProgressSink&) { c.raise(); });
        EXPECT_EQ(dialog.DoModal(view), c.result) << base::encodings::Utf8FromWide(c.caption);
        EXPECT_EQ(dialog.errors, c.result == 3 ? 1 : 0);
        EXPECT_EQ(dialog.caption, c.caption);
        EXPECT_EQ(dialog.description, c.description);
        EXPECT_TRUE(dialog.GetOutputFilePath().empty());
    }
}

TEST_F(ProgressDialogTest, CompileTaskFollowsThePercentAndWarningsAreKeptOnce) {
    CTestProgressDialog dialog(&install.settings, [](genswf::CProgressSink&) {});
    const auto slideBar = [&] { return dialog.Control(CProgressDialog::IDC_SLIDE_PROGRESS); };
    const auto lowerBar = [&] { return dialog.Control(CProgressDialog::IDC_SHAPE_PROGRESS); };
    dialog.SetSlideCount(3);
    dialog.SetSlide(2);
    dialog.SetShapeCount(7);
    dialog.SetShape(1);
    dialog.SetValue(60);  // before the compile the value moves no bar
    EXPECT_EQ(lowerBar().position, 2);

    dialog.SetTask(genswf::TASK_COMPILE_SWF);
    EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_TASK), L"Compiling the Flash movie...");
    EXPECT_EQ(slideBar().position, slideBar().rangeMax);
    EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_SLIDE_TEXT), L"");
    EXPECT_EQ(dialog.GetItemText(CProgressDialog::IDC_SHAPE_TEXT), L"");
    EXPECT_EQ(lowerBar().rangeMin, 0);
    EXPECT_EQ(lowerBar().rangeMax, 100);
    EXPECT_EQ(lowerBar().position, 0);
    for (const auto& [value, shown] : {std::pair{40, 40}, {250, 100}, {-3, 0}, {100, 100}}) {
        dialog.SetValue(value);
        EXPECT_EQ(lowerBar().position, shown) << value;
    }

    for (const wchar_t* text : {L"sound left out", L"link left out", L"sound left out", L""}) dialog.AddWarning(text);
    EXPECT_EQ(dialog.GetWarnings(), (std::vector<std::wstring>{L"sound left out", L"link left out"}));
    // A damaged deck's flood is counted, not kept.
    for (int i = 0; i < 150; ++i) dialog.AddWarning(L"a record was skipped", genswf::WarningPlace::Slide(i + 1));
    EXPECT_EQ(dialog.GetWarnings().size(), genswf::CProgressSink::kMaxWarnings);
    EXPECT_EQ(dialog.GetWarningsLeftOut(), 52);
}

// The console view on a stream that is or is not taken for a terminal.
// `inspect` sees the view and the dialog after the run.
std::string RunOnConsole(bool terminal, std::function<void(genswf::CProgressSink&)> step, CSettings* settings,
                         bool quiet = false,
                         const std::function<void(const CConsoleView&, const CTestProgressDialog&)>& inspect = nullptr,
                         bool debug = false) {
    // A stream in memory: no file anywhere.
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&bytes, &size);
    {
        CConsoleView view(stream);
        view.Output().SetTerminal(terminal);
        if (quiet) view.Answers().Set(L"quiet", L"1");
        if (debug) view.Answers().Set(L"debug", L"1");
        CTestProgressDialog dialog(settings, std::move(step));
        dialog.viewShowsErrors = inspect != nullptr;
        dialog.DoModal(view);
        if (inspect) inspect(view, dialog);
    }
    std::fclose(stream);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Scripts see the warnings as people do: one line each, once, terminal or not; --quiet
// silences them.
TEST_F(ProgressDialogTest, WarningsOfAWrittenMovieAreListedOnceOneLineEach) {
    const auto warn = [](genswf::CProgressSink& sink) {
        sink.AddWarning(L"its sound cannot be played and is left out.", genswf::WarningPlace::Slide(1));
        sink.AddWarning(L"A link to \x1b]0;owned\x07x is left out.");
        sink.AddWarning(L"its sound cannot be played and is left out.", genswf::WarningPlace::Slide(1));
    };
    const std::string expected =
        "Warning: Slide 1: its sound cannot be played and is left out.\n"
        // The deck's control characters do not reach the terminal: they are shown as bytes.
        "Warning: A link to \\x1B]0;owned\\x07x is left out.\n";
    // On a terminal they follow the progress drawing.
    const std::string terminal = RunOnConsole(true, warn, &install.settings);
    ASSERT_GE(terminal.size(), expected.size()) << terminal;
    EXPECT_EQ(terminal.substr(terminal.size() - expected.size()), expected) << terminal;
    EXPECT_EQ(Occurrences(terminal, "Warning: "), 2u) << terminal;
    EXPECT_EQ(RunOnConsole(false, warn, &install.settings), expected);
    EXPECT_EQ(RunOnConsole(false, warn, &install.settings, true), "");

    // A flood of warnings ends with how many more there were, were it only one.
    for (const int count : {105, 101}) {
        const std::string flood = RunOnConsole(
            false,
            [count](genswf::CProgressSink& sink) {
                for (int i = 0; i < count; ++i)
                    sink.AddWarning(L"a record was skipped", genswf::WarningPlace::Slide(i + 1));
            },
            &install.settings);
        EXPECT_EQ(Occurrences(flood, "\n"), genswf::CProgressSink::kMaxWarnings + 1) << flood;
        const int leftOut = count - int(genswf::CProgressSink::kMaxWarnings);
        const std::string more = "Warning: " + std::to_string(leftOut) +
                                 (leftOut == 1 ? " more warning is not shown" : " more warnings are not shown");
        EXPECT_NE(flood.find(more), std::string::npos) << flood;
        EXPECT_NE(flood.find("not shown; --debug keeps the export's log, which lists them all.\n"), std::string::npos)
            << flood;
    }

    // A failed export (its error goes to the error report) wrote no movie to warn about.
    const std::string failed = RunOnConsole(
        true,
        [&](genswf::CProgressSink& sink) {
            warn(sink);
            throw CConvertException(L"bad folder");
        },
        &install.settings);
    EXPECT_EQ(failed.find("Warning: "), std::string::npos) << failed;
}

// A name that is not UTF-8 is shown on the terminal as every message shows it, its bytes as
// "\xFE": in the progress lines' title and in a warning alike, never as the code points that
// hold those bytes.
TEST_F(ProgressDialogTest, ANameIsShownWithItsBytesInTheProgressLinesAndTheWarnings) {
    install.settings.PresentationName = base::encodings::WideFromFileName("Quarterly\xFE");
    const std::string shown = RunOnConsole(
        true,
        [](genswf::CProgressSink& sink) {
            sink.AddWarning(L"'" + base::encodings::WideFromFileName("ding\xFE.wav") + L"' cannot be read.");
        },
        &install.settings);
    EXPECT_NE(shown.find("Exporting \"Quarterly\\xFE\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("Warning: 'ding\\xFE.wav' cannot be read.\n"), std::string::npos) << shown;
    // U+10FFFE, which holds the byte, is F4 8F BF BE in UTF-8.
    EXPECT_EQ(shown.find("\xF4\x8F\xBF\xBE"), std::string::npos) << shown;

    // The terminal itself shows such bytes so, in its progress lines and its lines, whoever
    // hands it the text.
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&bytes, &size);
    {
        ui::CTerminalOutput terminal(stream);
        terminal.SetTerminal(true);
        terminal.ShowProgress(L"Exporting " + base::encodings::WideFromFileName("a\xFE"));
        terminal.WriteLine(L"Warning: " + base::encodings::WideFromFileName("b\xFD"));
    }
    std::fclose(stream);
    const std::string written(bytes, size);
    std::free(bytes);
    EXPECT_NE(written.find("Exporting a\\xFE"), std::string::npos) << written;
    EXPECT_NE(written.find("Warning: b\\xFD\n"), std::string::npos) << written;
}

// --debug says where it kept the export's files and their log, after a failure as after a
// movie.
TEST_F(ProgressDialogTest, DebugSaysWhereTheFilesAreKeptWhateverTheOutcome) {
    CScratchFolder tmp;
    CEnvOverride tmpdir("TMPDIR", tmp.Native().c_str());
    install.settings.DebugMode = true;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "written");
        const std::string text = RunOnConsole(
            false,
            [fails](genswf::CProgressSink&) {
                if (fails) throw CConvertException(L"bad folder", L"cannot write 'x': it is a folder");
            },
            &install.settings, false, nullptr, true);
        EXPECT_NE(text.find("The temporary files are kept in '" + tmp.Native() + "/bclite"), std::string::npos) << text;
        EXPECT_NE(text.find("/export.log'.\n"), std::string::npos) << text;
    }
}

// A failure of the user's files (an output that cannot be written, a temporary folder that
// cannot be made) is one line of the command line's own; any other keeps the error report's
// form with its mail link. Either way the error report's caption and description keep the
// whole message, where it was raised included.
TEST_F(ProgressDialogTest, AFailureOfTheUsersFilesIsOneLineOnTheConsole) {
    const std::wstring located =
        L"The Flash movie cannot be saved. File name is: '/x/y.swf': Permission denied in "
        L"file addin/src/converter/PresentationConverter.cpp at line 241";
    const struct {
        const char* what;
        std::function<void()> fail;
        std::string shown;  // the whole console text, or its start when it ends in a mail link
        bool mailLink;
        std::wstring description;
    } cases[] = {
        {"a failure with its one line",
         [&] { throw CConvertException(located, L"cannot write '/x/y.swf': Permission denied"); },
         "brindlecast: cannot write '/x/y.swf': Permission denied\n", false, located},
        {"a failure without one", [&] { throw CConvertException(located); },
         "Error: Error during convertion: " + base::encodings::Utf8FromWide(located) +
             "\nTo send the error report to support, open: mailto:",
         true, located},
        {"another kind of failure", [] { throw genswf::CBaseException(1, L"broken"); }, "Error: ", true, L"broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring lastError, description;
        const std::string text = RunOnConsole(
            false, [&](genswf::CProgressSink&) { c.fail(); }, &install.settings, false,
            [&](const CConsoleView& view, const CTestProgressDialog& dialog) {
                lastError = view.GetLastError();
                description = dialog.GetErrorDescription();
            });
        if (c.mailLink) {
            EXPECT_EQ(text.rfind(c.shown, 0), 0u) << text;
            EXPECT_NE(text.find("mailto:"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, c.shown);
            EXPECT_EQ(lastError, L"cannot write '/x/y.swf': Permission denied");
        }
        EXPECT_EQ(description, c.description);
    }
}

}  // namespace
