#pragma once
// "PowerPoint to Flash conversion error": the error's caption and description, with a report
// that can go to support as a mail link.

#include "ui/DialogModel.h"

#include <string>

namespace addin {

// Inside a handler: the caption and description the error report shows for the exception being
// handled. A PowerPoint error and the rest of the family under their own captions; anything
// else under the internal-error caption, in its own words where it has any (the compiler's, a
// library's, running out of memory).
void DescribeCurrentFailure(std::wstring& caption, std::wstring& description);

class CErrorReportDialog : public ui::CDialogModel {
public:
    static constexpr int IDD = 261;
    static constexpr int IDC_MORE = 218;
    static constexpr int IDC_SEND_REPORT = 237;
    static constexpr int IDC_MESSAGE = 265;
    static constexpr int IDC_DETAILS = 266;
    // A cause of at most this many lines and characters fits the details box: the window
    // opens with it shown.
    static constexpr int kShortDescriptionLines = 3;
    static constexpr std::size_t kShortDescriptionChars = 240;

    CErrorReportDialog(const std::wstring& message, const std::wstring& description);

    void OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;

    // Shows or hides the details; where a view laid the dialog out, the window ends below the
    // buttons while they are hidden.
    void ShowDetails(bool shown);
    bool AreDetailsShown() const { return detailsShown; }
    static bool IsShortDescription(const std::wstring& text);

    // The report text and the mail link Send report opens.
    std::wstring BuildReport() const;
    std::wstring BuildMailLink() const;

    const std::wstring& GetMessage() const { return message; }
    const std::wstring& GetDescription() const { return description; }
    // The failure in one line of its own for a command line, which shows that instead of the
    // report: what went wrong and with which file. Empty when it has none.
    void SetBrief(const std::wstring& text) { brief = text; }
    const std::wstring& GetBrief() const { return brief; }

private:
    std::wstring message;
    std::wstring description;
    std::wstring brief;
    bool detailsShown = false;
    // The layout at WM_INITDIALOG: the client area, the details and the More button.
    ui::CRect clientRect, detailsRect, moreRect;
};

}  // namespace addin
