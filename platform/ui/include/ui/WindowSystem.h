#pragma once
// The windowed view of dialogs: a module loaded at run time (GTK 3), so that programs which
// never show a window do not load a toolkit.

#include "ui/DialogHost.h"
#include "ui/DialogModel.h"
#include "ui/DialogTemplate.h"

#include <string>

namespace ui {

class IWindowSystem : public IDialogHost {
public:
    // Runs dialog in a modal window built from its template, over the windows already open,
    // until the dialog ends; returns its result. Messages reach the dialog as on the platform it
    // was written for: OnInitDialog (after the controls exist and the dialog knows their
    // places), OnShowWindow, timers, then the user's input.
    virtual int RunModal(CDialogModel& dialog, const CDialogTemplate& dialogTemplate) = 0;
    // For a dialog that works inside its own timer: shows its state and handles the input that
    // waits (Cancel, repainting), then returns.
    virtual void Pump(CDialogModel& dialog) = 0;
    // The open-file dialog (over the running dialog, if any).
    virtual bool GetOpenFileName(const CFileDialogRequest& request, std::wstring& path) = 0;
};

// The module's file name, found in the installation's library folder.
constexpr const char* kWindowModuleName = "libbrindlecast_windows.so";

// Loads the module from folder and opens the display. Null where windows cannot be shown (no
// module, no display), with the reason when one is asked for. The module stays loaded.
IWindowSystem* OpenWindowSystem(const std::wstring& folder, std::wstring* reason = nullptr);

}  // namespace ui
