#pragma once
// A dialog without a window: its controls' state (text, enabled, visible, checked, range and
// position, pictures) by control id, its title, client size, timers and result. Dialog classes
// keep their logic on top of it; a view shows the state and feeds the user's input back as
// messages.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class IDialogHost;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int EN_CHANGE = 0x300;
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;

// A rectangle in client pixels; right and bottom are exclusive.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A picture as views paint it: premultiplied ARGB, one 32-bit value a pixel (0xAARRGGBB),
// row after row without padding.
struct CPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class Cursor { Arrow, Hand };

struct CControlState {
    std::wstring text;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    int rangeMin = 0;
    int rangeMax = 100;
    int position = 0;
    std::vector<std::wstring> items;  // list entries
    int selection = -1;
    CRect rect;                               // where the view laid the control out
    std::shared_ptr<const CPicture> picture;  // what a control drawn by its dialog shows
    Cursor cursor = Cursor::Arrow;            // the pointer over the control
    int clickNotify = 0;                      // OnNotify code a click on it sends; 0: none
};

class CDialogModel {
public:
    explicit CDialogModel(int resourceId) : m_resourceId(resourceId) {}
    virtual ~CDialogModel() = default;
    CDialogModel(const CDialogModel&) = delete;
    CDialogModel& operator=(const CDialogModel&) = delete;

    int GetResourceId() const { return m_resourceId; }
    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(const std::wstring& title) { m_title = title; }

    // A control's state; made (with defaults) on first use.
    CControlState& Control(int id) { return m_controls[id]; }
    const CControlState* FindControl(int id) const;

    void SetItemText(int id, const std::wstring& text) { Control(id).text = text; }
    std::wstring GetItemText(int id) const;
    void EnableItem(int id, bool enable) { Control(id).enabled = enable; }
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool show) { Control(id).visible = show; }
    bool IsItemVisible(int id) const;
    void CheckItem(int id, bool check) { Control(id).checked = check; }
    bool IsItemChecked(int id) const;
    // Checks `id` and clears the other buttons of first..last.
    void CheckRadioButton(int first, int last, int id);
    void SetFocusItem(int id) { m_focus = id; }
    int GetFocusItem() const { return m_focus; }
    // Where the control lies in the client area; empty when no view laid it out.
    CRect GetItemRect(int id) const;

    // The client area's size. A windowed view gives its template's size before OnInitDialog;
    // the dialog may change it afterwards and the window follows.
    void SetClientSize(int width, int height) {
        m_clientWidth = width;
        m_clientHeight = height;
    }
    CRect GetClientRect() const { return CRect{0, 0, m_clientWidth, m_clientHeight}; }

    // What the dialog paints over its client area, below its controls; null: nothing.
    void SetPicture(std::shared_ptr<const CPicture> picture) { m_picture = std::move(picture); }
    const std::shared_ptr<const CPicture>& GetPicture() const { return m_picture; }
    // The pointer and the tooltip over the client area, as the dialog last set them.
    void SetCursor(Cursor cursor) { m_cursor = cursor; }
    Cursor GetCursor() const { return m_cursor; }
    void SetToolTip(const std::wstring& text) { m_toolTip = text; }
    const std::wstring& GetToolTip() const { return m_toolTip; }

    // The services of the view that runs the dialog (the common dialogs); null when it offers
    // none.
    void SetHost(IDialogHost* host) { m_host = host; }
    IDialogHost* GetHost() const { return m_host; }

    void SetTimer(int id);
    void KillTimer(int id);
    // The next running timer that is due; false when none runs.
    bool NextTimer(int& id) const;

    void EndDialog(int result) {
        m_result = result;
        m_ended = true;
    }
    bool IsEnded() const { return m_ended; }
    int GetResult() const { return m_result; }

    // Messages, as a modal loop delivers them.
    virtual void OnInitDialog() {}
    virtual void OnShowWindow() {}
    virtual void OnTimer(int /*id*/) {}
    // False when the command is not one the dialog handles.
    virtual bool OnCommand(int /*id*/, int /*notifyCode*/) { return false; }
    // A control drawn by the dialog reports a click (its clickNotify code).
    virtual bool OnNotify(int /*id*/, int /*code*/) { return false; }
    // A slider moved to position (its state already holds it).
    virtual void OnHScroll(int /*id*/, int /*position*/) {}
    // The pointer over the client area, outside the controls.
    virtual void OnMouseMove(int /*x*/, int /*y*/) {}
    // A left-button press on the client area, outside the controls; false when it does nothing.
    virtual bool OnLButtonDown(int /*x*/, int /*y*/) { return false; }

private:
    int m_resourceId;
    std::wstring m_title;
    std::map<int, CControlState> m_controls;
    std::vector<int> m_timers;
    int m_focus = 0;
    bool m_ended = false;
    int m_result = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    std::shared_ptr<const CPicture> m_picture;
    Cursor m_cursor = Cursor::Arrow;
    std::wstring m_toolTip;
    IDialogHost* m_host = nullptr;
};

// Runs a dialog as a modal loop does: WM_INITDIALOG, WM_SHOWWINDOW, then timers while they
// run and `input` whenever none does, until the dialog ends. A loop that gets no input and has
// nothing else to deliver ends the dialog with IDCANCEL rather than waiting for ever.
int RunModal(CDialogModel& dialog, const std::function<void(CDialogModel&)>& input);

}  // namespace ui
