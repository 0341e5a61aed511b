#pragma once
// What a windowed view offers the dialog it runs: the platform's common file dialogs.

#include <string>

namespace ui {

struct CFileDialogRequest {
    // Pairs of a name and its patterns, each part ended by '|' and the list by one more:
    // "Flash movies (*.swf)|*.swf||". Several patterns of one entry are separated by ';'.
    std::wstring filter;
    // Added (after a dot) to a chosen name that has no extension; empty: nothing is added.
    std::wstring defaultExtension;
    // The file proposed when the dialog opens; its folder is where the dialog starts.
    std::wstring initialPath;
    // A save dialog asks before an existing file is chosen.
    bool overwritePrompt = false;
    // The dialog's title; empty: the platform's own.
    std::wstring title;
};

class IDialogHost {
public:
    virtual ~IDialogHost() = default;
    // The save-file dialog over the running dialog: true and the chosen path, or false when
    // the user cancels.
    virtual bool GetSaveFileName(const CFileDialogRequest& request, std::wstring& path) = 0;
    // The save dialog's question before the file at path is replaced: true only for Yes.
    virtual bool ConfirmReplace(const std::wstring& path) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::wstring& caption, const std::wstring& text) = 0;
};

}  // namespace ui
