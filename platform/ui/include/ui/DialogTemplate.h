#pragma once
// Dialog templates: the controls of a dialog, their ids, texts and places in dialog units, as
// the resource files describe them. A windowed view builds its windows from them.
//
// The text form, one statement a line ('#' starts a comment line):
//   DIALOG width height "caption" [NOCAPTION]
//   KIND id x y width height ["text"] [FLAG ...]
// KIND: LTEXT, RTEXT, CTEXT (static text), EDITTEXT, PUSHBUTTON, DEFPUSHBUTTON, GROUPBOX,
// AUTORADIOBUTTON, AUTOCHECKBOX, DROPDOWNLIST, PROGRESS, TRACKBAR, PICTURE (drawn by the
// dialog). FLAG: READONLY, NUMBER, MULTILINE, HIDDEN, DISABLED, GROUP (starts a group of radio
// buttons), RIGHTANCHOR, BOTTOMANCHOR (the control keeps its distance to that edge when the
// dialog changes its size). An id of -1 names no control. In quoted text \" is a quote, \\ a
// backslash and \n a line break.

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

enum class ControlKind {
    Label,
    Edit,
    Button,
    DefaultButton,
    GroupBox,
    RadioButton,
    CheckBox,
    DropDownList,
    Progress,
    Trackbar,
    Picture,
};

enum ControlFlag : unsigned {
    kReadOnly = 1u << 0,
    kNumber = 1u << 1,
    kMultiLine = 1u << 2,
    kHidden = 1u << 3,
    kDisabled = 1u << 4,
    kGroup = 1u << 5,
    kRightAnchor = 1u << 6,
    kBottomAnchor = 1u << 7,
    kAlignRight = 1u << 8,
    kAlignCenter = 1u << 9,
};

struct CControlTemplate {
    ControlKind kind = ControlKind::Label;
    int id = -1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::wstring text;
    unsigned flags = 0;
};

struct CDialogTemplate {
    int width = 0;
    int height = 0;
    std::wstring caption;
    bool hasCaption = true;
    std::vector<CControlTemplate> controls;
};

// Bounds on what a template may ask for.
constexpr std::size_t kMaxTemplateControls = 256;
constexpr int kMaxDialogUnits = 4096;

// Reads a template from its text (UTF-8). False, with the line and what is wrong there, for
// text that is not a template.
bool ParseDialogTemplate(const std::string& text, CDialogTemplate& result, std::wstring& error);

}  // namespace ui
