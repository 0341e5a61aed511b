#pragma once
// The add-in's view for a terminal and a command line: dialogs are answered from scripted
// answers that hold for one run, progress is drawn on stderr when it is a terminal, Ctrl-C (and
// SIGTERM, SIGHUP, SIGQUIT) is Cancel, and errors and warnings are written to stderr: an error
// of the user's files in one line ("brindlecast: cannot write ..."), any other with its
// report's mail link. The Options and About boxes write what they show to stdout.

#include "addin/dialogs/AddinView.h"
#include "genswf/utils/ProgressSink.h"
#include "ui/ScriptedAnswers.h"
#include "ui/Terminal.h"

#include <string>

namespace addin {

// A finished export's warnings, one line each ("Warning: ..."), the terminal's controls left
// out; past those shown, how many more there are, followed by `whereTheRestAre`.
void WriteWarnings(ui::CTerminalOutput& output, const genswf::CProgressSink& warnings,
                   const std::wstring& whereTheRestAre);

class CConsoleView : public IAddinView {
public:
    // Errors, warnings and progress go to `stream`; what the Options and About boxes say is
    // their output, and goes to `boxStream`.
    explicit CConsoleView(std::FILE* stream = stderr, std::FILE* boxStream = stdout)
        : output(stream), boxOutput(boxStream) {}

    ui::CScriptedAnswers& Answers() { return answers; }
    ui::CTerminalOutput& Output() { return output; }

    int RunPublish(CPublishDialog& dialog) override;
    int RunProgress(CProgressDialog& dialog) override;
    int RunErrorReport(CErrorReportDialog& dialog) override;
    int RunOptions(COptionsDialog& dialog) override;
    int RunAbout(CAboutDialog& dialog) override;
    void PumpProgress(CProgressDialog& dialog) override;
    void OpenOutput(const std::wstring& folder, const std::wstring& file) override;
    // One line on stderr, as a failure of the user's files.
    void ReportNotKept(const std::wstring& message) override;
    // Its answers hold for one run.
    bool SavesChoices() const override { return false; }

    // The last error written ("caption: description"), or why Publish was refused.
    const std::wstring& GetLastError() const { return lastError; }
    void ClearLastError() { lastError.clear(); }
    // Reports a failure outside the dialogs (no presentation, unreadable name).
    void ReportFailure(const std::wstring& caption, const std::wstring& description);
    // Keeps it as the last error without writing it (another view showed it).
    void RecordFailure(const std::wstring& caption, const std::wstring& description);

private:
    // After a good export: each warning once, one line each, unless quiet.
    void ShowWarnings(const CProgressDialog& dialog);

    ui::CScriptedAnswers answers;
    ui::CTerminalOutput output;
    ui::CTerminalOutput boxOutput;
    std::wstring lastError;
};

}  // namespace addin
