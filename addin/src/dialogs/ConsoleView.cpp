/*
 * Plays the add-in's dialogs from a command line in place of a user. Each Run method runs a dialog
 * modally with a callback that copies the parsed answers into its controls and presses the buttons
 * a user would. Any refusal or failure goes into lastError as one sentence. output carries
 * progress, warnings and errors; boxOutput carries what a dialog would only have shown.
 * PumpProgress redraws the progress dialog's texts and bars as terminal lines.
 */
#include "addin/dialogs/ConsoleView.h"

#include "BcVersion.h"
#include "addin/converter/OutputFile.h"
#include "addin/dialogs/AboutDialog.h"
#include "addin/dialogs/ErrorReportDialog.h"
#include "addin/dialogs/OptionsDialog.h"
#include "addin/dialogs/ProgressDialog.h"
#include "addin/dialogs/PublishDialog.h"
#include "addin/settings/Settings.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "genswf/movie/ExportSettings.h"
#include "genswf/utils/Utils.h"
#include "shell/Shell.h"

#include <csignal>
#include <cstring>

using namespace genswf;

namespace addin {

int CConsoleView::RunPublish(CPublishDialog& dialog) {
    return ui::RunModal(dialog, [this, &dialog](ui::CDialogModel&) {
        CPublishDialog& publish = dialog;
        CSettings* settings = publish.GetSettings();
        int number = 0;
        // Width and height go straight into the settings. RefreshDimensions then makes the
        // dialog's fields show them.
        if (answers.GetInt(L"width", number)) settings->MovieWidth = number;
        if (answers.GetInt(L"height", number)) settings->MovieHeight = number;
        publish.RefreshDimensions();
        // The output path is given as if the browse dialog had returned it.
        if (answers.Has(L"output")) publish.OnBrowseResult(answers.Get(L"output"));
        // What is not answered takes the command line's defaults, not a saved choice: all
        // slides, and slides that wait for a click.
        const std::wstring slides = answers.Get(L"slides", L"all");
        // A slides value other than these three clicks nothing and keeps the dialog's own choice.
        if (slides == L"all") publish.OnCommand(CPublishDialog::IDC_ALL_SLIDES, ui::BN_CLICKED);
        if (slides == L"selected") publish.OnCommand(CPublishDialog::IDC_SELECTED_SLIDES, ui::BN_CLICKED);
        if (slides == L"current") publish.OnCommand(CPublishDialog::IDC_CURRENT_SLIDE, ui::BN_CLICKED);
        // A click toggles the checkbox, so it is clicked only when its state differs from what is
        // wanted. EN_CHANGE makes the dialog read the new duration text.
        if (answers.Has(L"auto-advance")) {
            if (!publish.GetAutomaticSlideTransition())
                publish.OnCommand(CPublishDialog::IDC_AUTO_TRANSITION, ui::BN_CLICKED);
            publish.SetItemText(CPublishDialog::IDC_DURATION, answers.Get(L"auto-advance"));
            publish.OnCommand(CPublishDialog::IDC_DURATION, ui::EN_CHANGE);
        } else if (publish.GetAutomaticSlideTransition()) {
            publish.OnCommand(CPublishDialog::IDC_AUTO_TRANSITION, ui::BN_CLICKED);
        }
        // The save dialog asks before replacing a file; here the command line says so. Only a
        // regular file is replaced: a device, FIFO or this program's own output is written to.
        const bool replace = answers.GetFlag(L"yes");
        const COutputTarget target = ResolveOutputTarget(base::files::NativePath(publish.GetOutputFilePath()));
        // An existing plain file without --yes cancels before OK, so the settings are never
        // accepted.
        if (target.kind == COutputTarget::kRegularFile && !replace) {
            lastError = L"'" + base::encodings::ShownName(publish.GetOutputFilePath()) +
                        L"' already exists (--yes replaces it).";
            publish.OnCommand(ui::IDCANCEL, ui::BN_CLICKED);
            return;
        }
        publish.OnCommand(ui::IDOK, ui::BN_CLICKED);
        // An OK that leaves the dialog open was refused by its validation; that message becomes
        // the error.
        if (!publish.IsEnded()) {
            lastError = publish.GetValidationError();
            publish.OnCommand(ui::IDCANCEL, ui::BN_CLICKED);
            return;
        }
        // Replacing is recorded only for a run that OK accepted.
        settings->ReplaceExistingOutput = replace;
        if (answers.GetFlag(L"debug")) settings->DebugMode = true;
        // The kept image settings unless this run gives its own.
        int quality = 0;
        // A given quality turns off keeping the original. A later --keep-image-quality still wins:
        // with both, keep-original ends up true.
        if (answers.GetInt(L"image-quality", quality)) {
            settings->ImageQuality = quality;
            settings->KeepOriginalImageQuality = false;
        }
        if (answers.Has(L"keep-image-quality"))
            settings->KeepOriginalImageQuality = answers.GetFlag(L"keep-image-quality");
    });
}

int CConsoleView::RunProgress(CProgressDialog& dialog) {
    const int result = ui::RunModal(dialog, nullptr);
    // The terminal's progress display is ended before any result line is written.
    output.EndProgress();
    if (result == CProgressDialog::kCancelled) {
        const int signal = ui::CInterruptGuard::LastSignal();
        lastError = L"The export was cancelled";
        // SIGINT is the usual Ctrl+C and gets no note. Any other signal is named in the system's
        // words, or as "signal" when there are none.
        if (signal != 0 && signal != SIGINT)
            lastError +=
                L" (" + base::encodings::WideFromUtf8(::strsignal(signal) ? ::strsignal(signal) : "signal") + L")";
        lastError += L".";
    }
    // Warnings are shown only after a successful export.
    if (result == CProgressDialog::kSucceeded) ShowWarnings(dialog);
    // What --debug keeps, and where its full log is, whatever the outcome.
    if (answers.GetFlag(L"debug") && !dialog.GetTemporaryFolder().empty()) {
        const std::wstring folder = base::encodings::ShownName(dialog.GetTemporaryFolder());
        output.WriteLine(L"The temporary files are kept in '" + folder + L"'; the full log is '" + folder + L"/" +
                         genswf::CExportSettings::kLogFileName + L"'.");
    }
    return result;
}

void WriteWarnings(ui::CTerminalOutput& output, const genswf::CProgressSink& warnings,
                   const std::wstring& whereTheRestAre) {
    // One line each on standard error, terminal or not, for people and scripts alike.
    // Warnings quote the presentation (addresses, file names) and are one line each: none of its
    // control characters may break one or reach the terminal as a command.
    for (const std::wstring& warning : warnings.GetWarnings())
        output.WriteLine(L"Warning: " + base::encodings::ShownName(warning));
    // Only the kept warnings are printed. For example, 3 left out adds "Warning: 3 more warnings
    // are not shown" followed by whereTheRestAre.
    const int leftOut = warnings.GetWarningsLeftOut();
    if (leftOut > 0)
        output.WriteLine(L"Warning: " + std::to_wstring(leftOut) +
                         (leftOut == 1 ? L" more warning is not shown" : L" more warnings are not shown") +
                         whereTheRestAre);
}

void CConsoleView::ShowWarnings(const CProgressDialog& dialog) {
    // --quiet hides the warnings but not the errors.
    if (answers.GetFlag(L"quiet")) return;
    WriteWarnings(output, dialog,
                  answers.GetFlag(L"debug") ? L"; the full log below lists them all."
                                            : L"; --debug keeps the export's log, which lists them all.");
}

void CConsoleView::PumpProgress(CProgressDialog& dialog) {
    // Bars make sense only on a terminal; piped output gets no progress at all.
    if (!output.IsTerminal() || answers.GetFlag(L"quiet")) return;
    const ui::CControlState* slides = dialog.FindControl(CProgressDialog::IDC_SLIDE_PROGRESS);
    const ui::CControlState* shapes = dialog.FindControl(CProgressDialog::IDC_SHAPE_PROGRESS);
    std::wstring lines = dialog.GetTitle() + L"\n" + dialog.GetItemText(CProgressDialog::IDC_TASK) + L"\n";
    // A missing control draws as an empty bar with range and position all zero.
    lines += ui::ProgressBarText(L"", slides ? slides->rangeMin : 0, slides ? slides->rangeMax : 0,
                                 slides ? slides->position : 0) +
             L" " + dialog.GetItemText(CProgressDialog::IDC_SLIDE_TEXT) + L"\n";
    lines += ui::ProgressBarText(L"", shapes ? shapes->rangeMin : 0, shapes ? shapes->rangeMax : 0,
                                 shapes ? shapes->position : 0) +
             L" " + dialog.GetItemText(CProgressDialog::IDC_SHAPE_TEXT);
    // Four lines: title, task, slide bar with its text, shape bar with its text.
    output.ShowProgress(lines);
}

int CConsoleView::RunErrorReport(CErrorReportDialog& dialog) {
    return ui::RunModal(dialog, [this, &dialog](ui::CDialogModel&) {
        CErrorReportDialog& report = dialog;
        // A failure of the user's files says so in one line; the report is for the rest.
        if (!report.GetBrief().empty()) {
            // The brief line is printed once and the report is cancelled, so no mail link is
            // offered.
            lastError = report.GetBrief();
            output.WriteLine(L"brindlecast: " + lastError);
            report.OnCommand(ui::IDCANCEL, ui::BN_CLICKED);
            return;
        }
        ReportFailure(report.GetMessage(), report.GetDescription());
        // Only --send-report presses the send button; otherwise the report is cancelled once the
        // link is printed.
        output.WriteLine(L"To send the error report to support, open: " + report.BuildMailLink());
        if (answers.GetFlag(L"send-report"))
            report.OnCommand(CErrorReportDialog::IDC_SEND_REPORT, ui::BN_CLICKED);
        else
            report.OnCommand(ui::IDCANCEL, ui::BN_CLICKED);
    });
}

void CConsoleView::ReportFailure(const std::wstring& caption, const std::wstring& description) {
    RecordFailure(caption, description);
    output.WriteLine(L"Error: " + lastError);
}

void CConsoleView::RecordFailure(const std::wstring& caption, const std::wstring& description) {
    // Caption and description are joined by ": ", or the caption stands alone when the description
    // is empty.
    lastError = description.empty() ? caption : caption + L": " + description;
}

int CConsoleView::RunOptions(COptionsDialog& dialog) {
    return ui::RunModal(dialog, [this, &dialog](ui::CDialogModel&) {
        COptionsDialog& options = dialog;
        bool changed = false;
        // The checkbox is clicked only when the answer differs from its state, since a click
        // toggles it.
        if (answers.Has(L"keep-image-quality") &&
            answers.GetFlag(L"keep-image-quality") != options.IsItemChecked(COptionsDialog::IDC_KEEP_IMAGE_QUALITY)) {
            options.OnCommand(COptionsDialog::IDC_KEEP_IMAGE_QUALITY, ui::BN_CLICKED);
            changed = true;
        }
        int quality = 0;
        if (answers.GetInt(L"image-quality", quality)) {
            options.OnImageQualityScroll(quality);
            changed = true;
        }
        // The line shows the state the dialog ends in, whether or not an answer changed it.
        boxOutput.WriteLine(L"Image quality: " + (options.IsItemChecked(COptionsDialog::IDC_KEEP_IMAGE_QUALITY)
                                                      ? std::wstring(L"original")
                                                      : options.GetItemText(COptionsDialog::IDC_IMAGE_QUALITY_VALUE)));
        // OK only when an answer changed something; otherwise Cancel keeps the saved options
        // untouched.
        options.OnCommand(changed ? ui::IDOK : ui::IDCANCEL, ui::BN_CLICKED);
    });
}

int CConsoleView::RunAbout(CAboutDialog& dialog) {
    return ui::RunModal(dialog, [this, &dialog](ui::CDialogModel&) {
        CAboutDialog& about = dialog;
        boxOutput.WriteLine(L"Brindlecast Roru " + base::encodings::WideFromUtf8(BC_VERSION_STRING));
        // One line per link: its tooltip text, then its address.
        for (const CAboutLink& link : about.GetLinks()) boxOutput.WriteLine(link.tooltip + L": " + link.url);
        about.OnCommand(ui::IDOK, ui::BN_CLICKED);
    });
}

void CConsoleView::ReportNotKept(const std::wstring& message) { output.WriteLine(L"brindlecast: " + message); }

void CConsoleView::OpenOutput(const std::wstring& folder, const std::wstring& file) {
    // Without --open nothing is opened. With it, the folder opens first and then the file.
    if (!answers.GetFlag(L"open")) return;
    ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOW);
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace addin
