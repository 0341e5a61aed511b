/*
 * Tests the add-in's dialogs without showing windows: each dialog is built over a test
 * installation's settings and driven by calling OnInitDialog, OnCommand and similar handlers
 * directly, then read back through item text, visibility, enabled state, result and saved
 * settings. The Publish dialog tests cover the proposed output name and size, the short and long
 * forms, saving on OK only, the replace question asked through a fake ui::IDialogHost, delay
 * validation, answers given through CConsoleView, and the slide-list text. The error report tests
 * check when the details are shown and how the caption and description are escaped into a mailto
 * link and handed to an opener program. The About test maps points to link indices.
 */
#include "UiTestSupport.h"

#include "addin/dialogs/AboutDialog.h"
#include "addin/dialogs/ConsoleView.h"
#include "addin/dialogs/ErrorReportDialog.h"
#include "addin/dialogs/OptionsDialog.h"
#include "addin/dialogs/PublishDialog.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/PresentationUtils.h"
#include "powerpoint/host/PowerPointHost.h"
#include "ui/DialogHost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <climits>
#include <cstdlib>

using namespace addin;

namespace {

using PowerPoint::Host::CHostDocument;

// The folder has no trailing separator, so the proposed name must add exactly one; Scale 50 should
// show half the slide size.
TEST(PublishDialog, ProposesTheOutputAndShowsTheForms) {
    CUiTestInstallation install;
    install.settings.OutputFolder = L"/srv/movies";  // no trailing separator
    install.settings.PublishDialogShrinked = 1;
    install.settings.Scale = 50;
    auto document = CHostDocument::Create();
    document->name = L"Quarterly.ppt";
    CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
    int width = 0, height = 0;
    ASSERT_TRUE(genswf::GetPresentationSlideSize(document->Presentation(), width, height));
    // The constructor writes the slide width into the settings before OnInitDialog runs.
    EXPECT_EQ(install.settings.MovieWidth, width);  // taken before the dialog shows
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetItemText(CPublishDialog::IDC_FILE_NAME), L"/srv/movies/Quarterly.swf");
    // At Scale 50 each side is the slide side divided by 2 with integer division, so an odd width
    // of 721 would show as 360.
    EXPECT_EQ(dialog.GetItemText(CPublishDialog::IDC_WIDTH), genswf::IntToWString(width / 2));
    EXPECT_EQ(dialog.GetItemText(CPublishDialog::IDC_HEIGHT), genswf::IntToWString(height / 2));

    // Short form: the 17 controls hidden, More shown; More brings them and Less back.
    for (int id : CPublishDialog::LongFormControls()) EXPECT_FALSE(dialog.IsItemVisible(id)) << id;
    // In the short form only More is offered; after More the long-form controls show, Less
    // replaces More, and focus goes to OK.
    EXPECT_TRUE(dialog.IsItemVisible(CPublishDialog::IDC_MORE));
    EXPECT_FALSE(dialog.IsItemVisible(CPublishDialog::IDC_LESS));
    dialog.OnCommand(CPublishDialog::IDC_MORE, 0);
    for (int id : CPublishDialog::LongFormControls()) EXPECT_TRUE(dialog.IsItemVisible(id)) << id;
    EXPECT_FALSE(dialog.IsItemVisible(CPublishDialog::IDC_MORE));
    EXPECT_TRUE(dialog.IsItemVisible(CPublishDialog::IDC_LESS));
    EXPECT_EQ(dialog.GetFocusItem(), ui::IDOK);

    // The slogan index stays in range whatever the generator gives.
    for (int r : {0, 1, RAND_MAX / 2, RAND_MAX}) {
        // Any value the generator can return, from 0 to RAND_MAX, maps to an index from 0 to 11;
        // RAND_MAX itself maps to the last one, 11.
        EXPECT_GE(SloganIndex(r, 12), 0);
        EXPECT_LT(SloganIndex(r, 12), 12);
    }
    EXPECT_EQ(SloganIndex(RAND_MAX, 12), 11);
    EXPECT_FALSE(dialog.GetBannerLines().empty());
}

// The same edits are made twice: ended with Cancel nothing is saved, and ended with OK everything
// is, including a delay typed while it was disabled.
TEST(PublishDialog, PublishSavesTheChoicesAndCancelSavesNothing) {
    CUiTestInstallation install;
    install.settings.OutputFolder = L"/srv/movies/";
    install.settings.AutomaticSlideTransition = true;
    install.settings.AutomaticSlideTransitionDelay = 5;
    auto document = CHostDocument::Create();
    document->name = L"Deck.ppt";
    {
        CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
        dialog.OnInitDialog();
        dialog.OnCommand(CPublishDialog::IDC_CURRENT_SLIDE, 0);
        // Automatic transition starts ticked here, so this command unticks it and disables the
        // duration field and both of its labels.
        dialog.OnCommand(CPublishDialog::IDC_AUTO_TRANSITION, 0);  // unticked: duration disabled
        for (int id :
             {CPublishDialog::IDC_DURATION, CPublishDialog::IDC_DURATION_LABEL, CPublishDialog::IDC_SECONDS_LABEL})
            EXPECT_FALSE(dialog.IsItemEnabled(id)) << id;
        dialog.SetItemText(CPublishDialog::IDC_DURATION, L"9");
        // EN_CHANGE is what makes the dialog read the typed text; setting the text alone does not
        // notify it.
        dialog.OnCommand(CPublishDialog::IDC_DURATION, ui::EN_CHANGE);
        dialog.OnCommand(ui::IDCANCEL, 0);
        EXPECT_EQ(dialog.GetResult(), ui::IDCANCEL);
    }
    CSettings saved;
    saved.Load();
    // After Cancel, ExportMode is unchanged both on disk and in the settings object the dialog was
    // given.
    EXPECT_EQ(saved.ExportMode, 0);
    EXPECT_EQ(install.settings.ExportMode, 0);

    CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
    dialog.OnInitDialog();
    dialog.OnCommand(CPublishDialog::IDC_CURRENT_SLIDE, 0);
    dialog.OnCommand(CPublishDialog::IDC_AUTO_TRANSITION, 0);
    dialog.SetItemText(CPublishDialog::IDC_DURATION, L"9");
    dialog.OnCommand(CPublishDialog::IDC_DURATION, ui::EN_CHANGE);
    // Stands in for a browse result; on OK the folder part is saved as OutputFolder without a
    // trailing separator.
    dialog.OnBrowseResult(L"/tmp/elsewhere/Deck movie.swf");
    dialog.OnCommand(ui::IDOK, 0);
    EXPECT_EQ(dialog.GetResult(), ui::IDOK);
    EXPECT_EQ(install.settings.OutputFilePath, L"/tmp/elsewhere/Deck movie.swf");
    // The presentation name loses its extension: "Deck.ppt" becomes "Deck".
    EXPECT_EQ(install.settings.PresentationName, L"Deck");
    saved.Load();
    // The current-slide choice is kept as ExportMode 2.
    EXPECT_EQ(saved.ExportMode, 2);
    EXPECT_EQ(saved.OutputFolder, L"/tmp/elsewhere");
    EXPECT_FALSE(saved.AutomaticSlideTransition);
    EXPECT_EQ(saved.AutomaticSlideTransitionDelay, 9);  // typed while unticked, still kept
}

// Publish asks once before a file is replaced: not again for the name the save dialog asked
// about, and not for a new name; only Yes lets it go on, and only a file that was there may be
// replaced by the export.
TEST(PublishDialog, AFileIsReplacedOnlyAfterOneQuestion) {
    CUiTestInstallation install;
    CScratchFolder folder;
    WriteBytes(folder.Native() + "/Deck.swf", "old");
    WriteBytes(folder.Native() + "/Other.swf", "old");
    auto document = CHostDocument::Create();
    document->name = L"Deck.ppt";
    // Fake host: hands back the scripted path from the save dialog, counts replace questions and
    // answers them with the scripted yes or no.
    struct CHost : ui::IDialogHost {
        std::wstring chosen;
        bool yes = false;
        int questions = 0;
        bool GetSaveFileName(const ui::CFileDialogRequest&, std::wstring& path) override {
            path = chosen;
            return true;
        }
        bool ConfirmReplace(const std::wstring&) override {
            ++questions;
            return yes;
        }
        void ShowMessage(const std::wstring&, const std::wstring&) override {}
    };
    const struct {
        const char* what;
        std::wstring chosen;  // through the save dialog; empty: the proposed name
        bool yes;
        int questions;
        bool published;
        bool replaces;
        // Defaults to false, so the first four cases need not give it.
        bool appears = false;  // the chosen file is made after the save dialog, before Publish
    } cases[] = {
        {"the proposed file exists, No", L"", false, 1, false, false},
        {"the proposed file exists, Yes", L"", true, 1, true, true},
        {"the save dialog asked already", folder.Path() + L"/Other.swf", false, 0, true, true},
        {"a new name", folder.Path() + L"/New.swf", false, 0, true, false},
        {"a new name another program takes meanwhile", folder.Path() + L"/Taken.swf", false, 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install.settings.OutputFolder = folder.Path();
        // Preset to the opposite of the expected value, so the check below shows that the dialog
        // itself set it on publish.
        install.settings.ReplaceExistingOutput = !c.replaces;
        CHost host;
        host.chosen = c.chosen;
        host.yes = c.yes;
        CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
        dialog.SetHost(&host);
        dialog.OnInitDialog();
        // Browse is used only when a name is scripted; otherwise OK uses the proposed
        // folder/Deck.swf, which already exists.
        if (!c.chosen.empty()) dialog.OnCommand(CPublishDialog::IDC_BROWSE, 0);
        // A file that appears after the save dialog was never asked about, so Publish asks, and
        // the answer No stops it.
        if (c.appears) WriteBytes(base::files::NativePath(c.chosen), "theirs");
        dialog.OnCommand(ui::IDOK, 0);
        EXPECT_EQ(host.questions, c.questions);
        // IsEnded means Publish went ahead; a No keeps the dialog open.
        EXPECT_EQ(dialog.IsEnded(), c.published);
        if (c.published) EXPECT_EQ(install.settings.ReplaceExistingOutput, c.replaces);
    }
}

// Zero, negative, non-numeric and 3601 are each refused: OK leaves the dialog open and sets a
// validation error.
TEST(PublishDialog, RefusesDelaysThatWouldStopTheMovie) {
    CUiTestInstallation install;
    auto document = CHostDocument::Create();
    for (const wchar_t* delay : {L"0", L"-3", L"abc", L"3601"}) {
        CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
        dialog.OnInitDialog();
        // The command toggles the box, so it is sent only when the box is unticked; sending it
        // otherwise would turn the delay off.
        if (!dialog.GetAutomaticSlideTransition()) dialog.OnCommand(CPublishDialog::IDC_AUTO_TRANSITION, 0);
        dialog.SetItemText(CPublishDialog::IDC_DURATION, delay);
        dialog.OnCommand(CPublishDialog::IDC_DURATION, ui::EN_CHANGE);
        dialog.OnCommand(ui::IDOK, 0);
        EXPECT_FALSE(dialog.IsEnded()) << base::encodings::Utf8FromWide(delay);
        EXPECT_FALSE(dialog.GetValidationError().empty());
    }
}

// A presentation whose name cannot be read, or no presentation at all, makes the constructor throw
// CPPTException.
TEST(PublishDialog, UnreadableNameThrowsThePowerPointFailure) {
    CUiTestInstallation install;
    auto document = CHostDocument::Create();
    document->Fail("Presentation.get_Name", E_FAIL);
    EXPECT_THROW(CPublishDialog(document->Presentation(), nullptr, &install.settings), genswf::CPPTException);
    EXPECT_THROW(CPublishDialog(nullptr, nullptr, &install.settings), genswf::CPPTException);
}

// Ticking Keep disables the four quality controls, unticking enables them again, and a tick ended
// with Cancel is not kept.
TEST(OptionsDialog, QualityControlsAndOkCancel) {
    CUiTestInstallation install;
    install.settings.ImageQuality = 75;
    {
        COptionsDialog dialog(&install.settings);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.GetItemText(COptionsDialog::IDC_IMAGE_QUALITY_VALUE), L"75%");
        EXPECT_EQ(dialog.GetItemText(COptionsDialog::IDC_MIN_SLIDE_TIME), L"5.0");
        dialog.OnCommand(COptionsDialog::IDC_KEEP_IMAGE_QUALITY, 0);
        for (int id : {COptionsDialog::IDC_IMAGE_QUALITY, COptionsDialog::IDC_LOW, COptionsDialog::IDC_HIGH,
                       COptionsDialog::IDC_IMAGE_QUALITY_VALUE})
            EXPECT_FALSE(dialog.IsItemEnabled(id)) << id;
        dialog.OnCommand(COptionsDialog::IDC_KEEP_IMAGE_QUALITY, 0);
        EXPECT_TRUE(dialog.IsItemEnabled(COptionsDialog::IDC_IMAGE_QUALITY));
        dialog.OnCommand(COptionsDialog::IDC_KEEP_IMAGE_QUALITY, 0);
        dialog.OnCommand(ui::IDCANCEL, 0);
    }
    CSettings saved;
    saved.Load();
    EXPECT_FALSE(saved.KeepOriginalImageQuality);
    EXPECT_FALSE(install.settings.KeepOriginalImageQuality);

    COptionsDialog dialog(&install.settings);
    dialog.OnInitDialog();
    // 140 is above the slider's range and is clamped, so it shows as 100%.
    dialog.OnImageQualityScroll(140);  // clamped to the slider's range
    EXPECT_EQ(dialog.GetItemText(COptionsDialog::IDC_IMAGE_QUALITY_VALUE), L"100%");
    dialog.OnCommand(COptionsDialog::IDC_KEEP_IMAGE_QUALITY, 0);
    dialog.OnCommand(ui::IDOK, 0);
    saved.Load();
    EXPECT_TRUE(saved.KeepOriginalImageQuality);
    // Ticking Keep refreshes the controls from the settings, so the scrolled 100 is dropped and
    // the kept 75 remains.
    EXPECT_EQ(install.settings.ImageQuality, 75);  // the refresh on ticking reset the slider
}

// Publish answered from the command line: a quality given for the run overrides a kept "original",
// "original" given overrides a kept quality, and without either the kept image settings hold.
TEST(PublishDialog, TheRunsImageQualityOverridesTheKeptOne) {
    // Each case gives the kept quality and keep-original flag, the answers given for the run, and
    // the values Publish must end with.
    const struct Case {
        const char* name;
        int keptQuality;
        bool keptOriginal;
        std::vector<std::pair<std::wstring, std::wstring>> answers;
        int quality;
        bool original;
    } cases[] = {
        {"a quality given over a kept original", 75, true, {{L"image-quality", L"40"}}, 40, false},
        {"original given over a kept quality", 20, false, {{L"keep-image-quality", L"1"}}, 20, true},
        {"nothing given", 20, true, {}, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUiTestInstallation install;
        CScratchFolder out;
        // Kept as the Options window keeps them: Publish reads them again as the export starts.
        install.settings.ImageQuality = c.keptQuality;
        install.settings.KeepOriginalImageQuality = c.keptOriginal;
        // Saved as the Options window saves them, because Publish reads them again when the export
        // starts.
        install.settings.SaveOptions();
        auto document = CHostDocument::Create();
        document->name = L"Quarterly.ppt";
        CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
        CConsoleView view;
        view.Answers().Set(L"output", out.Path() + L"/Quarterly.swf");
        for (const auto& [name, value] : c.answers) view.Answers().Set(name, value);
        // RunPublish answers the dialog from the answer set; on failure the view's last error is
        // printed.
        ASSERT_EQ(view.RunPublish(dialog), ui::IDOK) << base::encodings::Utf8FromWide(view.GetLastError());
        EXPECT_EQ(install.settings.ImageQuality, c.quality);
        EXPECT_EQ(install.settings.KeepOriginalImageQuality, c.original);
    }
}

// The selected slides as the Publish window names them: the --slides syntax, cut to fit.
TEST(PublishDialog, SelectedSlidesAreNamedAsAListOfRanges) {
    // The numbers are sorted and duplicates dropped, and consecutive runs become ranges:
    // {7,1,3,5,6,3} becomes "1,3,5-7"; an empty list gives an empty text.
    const struct {
        std::vector<int> numbers;
        std::wstring list;
    } lists[] = {
        {{}, L""},
        {{4}, L"4"},
        {{3, 2}, L"2,3"},
        {{7, 1, 3, 5, 6, 3}, L"1,3,5-7"},
        {{1, 2, 3, 9, 10, 11, 12}, L"1-3,9-12"},
    };
    for (const auto& l : lists) EXPECT_EQ(SlideListText(l.numbers), l.list) << base::encodings::Utf8FromWide(l.list);
    const struct {
        std::wstring list;
        std::wstring shown;
    } cuts[] = {
        {L"1,3,5-7,9,11", L"1,3,5-7,9,11"},
        {L"1,3,5-7,9,11-20", L"1,3,5-7,9,\u2026"},
        {L"1,3,5-7,9,11,13", L"1,3,5-7,9,11,\u2026"},  // the entries that fill the room exactly stay
        {L"100000-100005", L"100000-100005"},
    };
    // Lists longer than kShownSlideListChars are cut after the last whole entry that fits and end
    // with an ellipsis; a list that fits, even a single long range, is left whole.
    for (const auto& c : cuts)
        EXPECT_EQ(ShortSlideList(c.list, CPublishDialog::kShownSlideListChars), c.shown)
            << base::encodings::Utf8FromWide(c.list);
}

TEST(ErrorReportDialog, MailLinkEscapesCaptionAndReport) {
    CUiTestInstallation install;
    CErrorReportDialog dialog(L"Bad & worse", L"line one\r\nline two: 50% {x}?a=b");
    dialog.OnInitDialog();
    // A short cause is shown at once; More hides it and brings it back.
    EXPECT_TRUE(dialog.IsItemVisible(CErrorReportDialog::IDC_DETAILS));
    EXPECT_EQ(dialog.GetItemText(CErrorReportDialog::IDC_MORE), L"<< Less");
    dialog.OnCommand(CErrorReportDialog::IDC_MORE, 0);
    EXPECT_FALSE(dialog.IsItemVisible(CErrorReportDialog::IDC_DETAILS));
    EXPECT_EQ(dialog.GetItemText(CErrorReportDialog::IDC_MORE), L"More >>");
    dialog.OnCommand(CErrorReportDialog::IDC_MORE, 0);
    EXPECT_TRUE(dialog.IsItemVisible(CErrorReportDialog::IDC_DETAILS));

    // The report carries the caption and description as given, and no version placeholder is left
    // unexpanded.
    const std::wstring report = dialog.BuildReport();
    EXPECT_NE(report.find(L"Bad & worse"), std::wstring::npos);
    EXPECT_NE(report.find(L"line two: 50% {x}?a=b"), std::wstring::npos);
    EXPECT_EQ(report.find(L"{BRINDLECAST_VERSION}"), std::wstring::npos);

    // In the link, the space, &, CR LF, %, braces, ? and = are percent-encoded in lowercase hex,
    // while the colon is kept; the subject is the caption plus a fixed suffix inside quotes.
    const std::wstring link = dialog.BuildMailLink();
    EXPECT_EQ(
        link.rfind(L"mailto:support@brindlecast.example?subject=\"Bad%20%26%20worse[Error Report Roru]\"&body=\"", 0),
        0u)
        << base::encodings::Utf8FromWide(link);
    EXPECT_NE(link.find(L"line%20one%0d%0aline%20two:%2050%25%20%7bx%7d%3fa%3db"), std::wstring::npos)
        << base::encodings::Utf8FromWide(link);
    EXPECT_EQ(link.back(), L'"');
    // A name's bytes that are not UTF-8 are written as they are shown.
    const std::wstring named =
        CErrorReportDialog(L"Error", L"'" + base::files::WidePath("/d/deck\xFC.swf") + L"'").BuildMailLink();
    EXPECT_NE(named.find(L"'/d/deck\\xFC.swf'"), std::wstring::npos) << base::encodings::Utf8FromWide(named);
}

// The caption stays the visible line; the cause joins it without More only while it fits the
// details box.
TEST(ErrorReportDialog, AShortCauseIsShownAtOnceALongOneBehindMore) {
    // The caption always fills the message line; the details are shown at once only for a
    // non-empty cause of at most three lines and at most kShortDescriptionChars characters.
    CUiTestInstallation install;
    const struct {
        std::wstring description;
        bool shown;
    } cases[] = {
        {L"", false},
        {L"The picture on slide 3 is damaged.", true},
        {L"one\ntwo\nthree", true},
        {L"one\ntwo\nthree\nfour", false},
        {std::wstring(CErrorReportDialog::kShortDescriptionChars, L'x'), true},
        {std::wstring(CErrorReportDialog::kShortDescriptionChars + 1, L'x'), false},
    };
    for (const auto& c : cases) {
        CErrorReportDialog dialog(L"Error during convertion", c.description);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.GetItemText(CErrorReportDialog::IDC_MESSAGE), L"Error during convertion");
        EXPECT_EQ(dialog.IsItemVisible(CErrorReportDialog::IDC_DETAILS), c.shown)
            << base::encodings::Utf8FromWide(c.description);
        EXPECT_EQ(dialog.GetItemText(CErrorReportDialog::IDC_MORE), c.shown ? L"<< Less" : L"More >>");
    }
}

// Placeholder names inside the texts are kept literally, and #, + and quotes are encoded (%23,
// %2b, %22), so the only quotes left are the four that the template puts around subject and body.
TEST(ErrorReportDialog, LinkKeepsFragmentPlusAndQuotesInsideItsTexts) {
    CUiTestInstallation install;
    // A message that names a placeholder is shown as it is, not expanded into itself.
    CErrorReportDialog dialog(L"Slide #2 \"A+B\"", L"see {ERR_MESSAGE} and {ERR_DESCRIPTION}");
    const std::wstring report = dialog.BuildReport();
    EXPECT_NE(report.find(L"Slide #2 \"A+B\""), std::wstring::npos);
    EXPECT_NE(report.find(L"see {ERR_MESSAGE} and {ERR_DESCRIPTION}"), std::wstring::npos)
        << base::encodings::Utf8FromWide(report);
    EXPECT_EQ(report.find(L"see Slide"), std::wstring::npos);

    const std::wstring link = dialog.BuildMailLink();
    EXPECT_EQ(
        link.rfind(L"mailto:support@brindlecast.example?subject=\"Slide%20%232%20%22A%2bB%22[Error Report Roru]\"", 0),
        0u)
        << base::encodings::Utf8FromWide(link);
    // Only the template's own quotes are left: around the subject and around the body.
    EXPECT_EQ(std::count(link.begin(), link.end(), L'"'), 4);
    EXPECT_EQ(link.find(L'#'), std::wstring::npos);
    EXPECT_EQ(link.find(L'+'), std::wstring::npos);
    EXPECT_NE(link.find(L"see%20%7bERR_MESSAGE%7d"), std::wstring::npos) << base::encodings::Utf8FromWide(link);
}

TEST(ErrorReportDialog, CancelEndsWithTwoAndOpensNothing) {
    CUiTestInstallation install;
    CScratchFolder folder;
    const std::string log = folder.Native() + "/log";
    const std::string script = folder.Native() + "/opener";
    WriteBytes(script, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    // The dialog finds the opener through this environment variable for as long as the override
    // lives.
    CEnvOverride opener("BRINDLECAST_OPENER", script.c_str());
    CErrorReportDialog dialog(L"caption", L"description");
    dialog.OnInitDialog();
    dialog.OnCommand(ui::IDCANCEL, 0);
    EXPECT_EQ(dialog.GetResult(), ui::IDCANCEL);
    // Cancel ends with IDCANCEL and never runs the opener, so no log file is created.
    EXPECT_FALSE(genswf::FileExists(base::encodings::WideFromUtf8(log)));
    CErrorReportDialog send(L"caption", L"description");
    send.OnInitDialog();
    send.OnCommand(CErrorReportDialog::IDC_SEND_REPORT, 0);
    // Send Report ends with its own control id as the result, and the opener receives a link
    // starting with "mailto:".
    EXPECT_EQ(send.GetResult(), CErrorReportDialog::IDC_SEND_REPORT);
    std::vector<std::uint8_t> opened;
    ASSERT_TRUE(genswf::ReadWholeFile(base::encodings::WideFromUtf8(log), opened));
    EXPECT_EQ(std::string(opened.begin(), opened.begin() + 7), "mailto:");
}

TEST(AboutDialog, LinkAreasAndClicks) {
    CUiTestInstallation install;
    CAboutDialog dialog;
    dialog.OnInitDialog();
    // Four links; the first is the site address and the last is a support mail link with a
    // general-question subject.
    ASSERT_EQ(dialog.GetLinks().size(), 4u);
    EXPECT_EQ(dialog.GetLinks()[0].url, L"https://ombrel-works.example/");
    EXPECT_EQ(dialog.GetLinks()[3].url.rfind(L"mailto:support@brindlecast.example?subject=\"General%20question", 0),
              0u);
    const struct {
        int x, y, link;
    } points[] = {{285, 99, 0},  {397, 111, 0}, {398, 99, -1},  {300, 35, 1},
                  {300, 160, 2}, {300, 210, 3}, {284, 210, -1}, {0, 0, -1}};
    // Each point is matched to a link index or -1, including the edges: x 285 to 397 is inside the
    // first link, while 284 and 398 are outside.
    for (const auto& p : points) EXPECT_EQ(dialog.HitTest(p.x, p.y), p.link) << p.x << "," << p.y;
    // A click at a point with no link is not handled.
    EXPECT_FALSE(dialog.OnLButtonDown(10, 10));
}

}  // namespace
