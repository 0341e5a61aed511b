#include "addin/dialogs/WindowView.h"

#include "addin/dialogs/AboutDialog.h"
#include "addin/dialogs/ConsoleView.h"
#include "addin/dialogs/ErrorReportDialog.h"
#include "addin/dialogs/OptionsDialog.h"
#include "addin/dialogs/ProgressDialog.h"
#include "addin/dialogs/PublishDialog.h"
#include "addin/language/LanguageManager.h"
#include "genswf/utils/Utils.h"
#include "shell/Shell.h"
#include "ui/WindowSystem.h"

#include <vector>

namespace addin {

int CWindowView::Run(ui::CDialogModel& dialog, const std::wstring& instead) {
    const unsigned id = static_cast<unsigned>(dialog.GetResourceId());
    std::vector<std::uint8_t> bytes;
    ui::CDialogTemplate dialogTemplate;
    std::wstring error;
    if (!GetLanguageManager()->LoadResource(RT_DIALOG, id, bytes))
        error = L"is missing";
    else if (ui::ParseDialogTemplate(std::string(bytes.begin(), bytes.end()), dialogTemplate, error))
        return windows.RunModal(dialog, dialogTemplate);
    else
        error = L"cannot be read (" + error + L")";
    // An installation without the window cannot show it; the user learns why.
    const std::wstring why = L"The window " + std::to_wstring(id) + L" cannot be shown: its template " + error + L".";
    windows.ShowMessage(L"Brindlecast", instead.empty() ? why : instead + L"\n\n" + why);
    dialog.EndDialog(ui::IDCANCEL);
    return ui::IDCANCEL;
}

int CWindowView::RunPublish(CPublishDialog& dialog) { return Run(dialog); }

int CWindowView::RunProgress(CProgressDialog& dialog) {
    const int result = Run(dialog);
    if (result == CProgressDialog::kSucceeded) WriteWarnings(warningOutput, dialog, L".");
    return result;
}

int CWindowView::RunErrorReport(CErrorReportDialog& dialog) {
    return Run(dialog, dialog.GetMessage() + L"\n" + dialog.GetDescription());
}

int CWindowView::RunOptions(COptionsDialog& dialog) { return Run(dialog); }

int CWindowView::RunAbout(CAboutDialog& dialog) { return Run(dialog); }

void CWindowView::PumpProgress(CProgressDialog& dialog) { windows.Pump(dialog); }

void CWindowView::OpenOutput(const std::wstring& folder, const std::wstring& file) {
    ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOW);
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW);
}

void CWindowView::ReportNotKept(const std::wstring& message) {
    warningOutput.WriteLine(L"brindlecast: " + message);
    windows.ShowMessage(L"Brindlecast", message);
}

void CWindowView::ReportFailure(const std::wstring& caption, const std::wstring& description) {
    CErrorReportDialog dialog(caption, description);
    RunErrorReport(dialog);
}

}  // namespace addin
