#pragma once
// The add-in's windowed view: each dialog in a window built from its template (resource type
// DIALOG of the current language, else US English), through the windowed view module.

#include "addin/dialogs/AddinView.h"
#include "ui/Terminal.h"

#include <cstdio>
#include <string>

namespace ui {
class CDialogModel;
class IWindowSystem;
}  // namespace ui

namespace addin {

class CWindowView : public IAddinView {
public:
    // The export's warnings are written to `warnings` (standard error) as the command line
    // writes them: the windows show none.
    explicit CWindowView(ui::IWindowSystem& windows, std::FILE* warnings = stderr)
        : windows(windows), warningOutput(warnings) {}

    int RunPublish(CPublishDialog& dialog) override;
    int RunProgress(CProgressDialog& dialog) override;
    int RunErrorReport(CErrorReportDialog& dialog) override;
    int RunOptions(COptionsDialog& dialog) override;
    int RunAbout(CAboutDialog& dialog) override;
    void PumpProgress(CProgressDialog& dialog) override;
    // The output folder, then the movie, each with the desktop's handler.
    void OpenOutput(const std::wstring& folder, const std::wstring& file) override;
    // A message box, and the same line on standard error.
    void ReportNotKept(const std::wstring& message) override;

    // A failure outside the dialogs (no presentation, an unreadable name): the error report.
    void ReportFailure(const std::wstring& caption, const std::wstring& description);

    ui::IWindowSystem& GetWindowSystem() const { return windows; }

private:
    // Runs dialog in its window; without a usable template, a message box says why (after
    // `instead`, the text that stands for the dialog) and the dialog ends with Cancel.
    int Run(ui::CDialogModel& dialog, const std::wstring& instead = std::wstring());

    ui::IWindowSystem& windows;
    ui::CTerminalOutput warningOutput;
};

}  // namespace addin
