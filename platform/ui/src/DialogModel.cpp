/*
 * Answers questions about a dialog's controls from a map of control states keyed by id, and falls
 * back to defaults for ids the map lacks. It keeps an ordered list of pending timer ids. RunModal
 * drives a dialog without windows: it calls OnInitDialog and then OnShowWindow. It fires the
 * oldest pending timer until none is left, then hands the dialog to the input callback once, and
 * ends it with IDCANCEL if it is still open after that.
 */
#include "ui/DialogModel.h"

#include <algorithm>

namespace ui {

const CControlState* CDialogModel::FindControl(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

std::wstring CDialogModel::GetItemText(int id) const {
    const CControlState* c = FindControl(id);
    return c ? c->text : std::wstring();
}

// An unknown id counts as enabled and visible, but as unchecked, with empty text and an empty
// rect.
bool CDialogModel::IsItemEnabled(int id) const {
    const CControlState* c = FindControl(id);
    return !c || c->enabled;
}

bool CDialogModel::IsItemVisible(int id) const {
    const CControlState* c = FindControl(id);
    return !c || c->visible;
}

bool CDialogModel::IsItemChecked(int id) const {
    const CControlState* c = FindControl(id);
    return c && c->checked;
}

CRect CDialogModel::GetItemRect(int id) const {
    const CControlState* c = FindControl(id);
    return c ? c->rect : CRect();
}

// Every id from first to last inclusive is set, and only id ends up checked; an id outside the
// range unchecks them all.
void CDialogModel::CheckRadioButton(int first, int last, int id) {
    for (int button = first; button <= last; ++button) CheckItem(button, button == id);
}

// A timer that is already set is not added twice, so it keeps its place in the order.
void CDialogModel::SetTimer(int id) {
    if (std::find(m_timers.begin(), m_timers.end(), id) == m_timers.end()) m_timers.push_back(id);
}

void CDialogModel::KillTimer(int id) {
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), id), m_timers.end());
}

// This is always the oldest timer still set, so RunModal fires it again and again until OnTimer
// kills it.
bool CDialogModel::NextTimer(int& id) const {
    if (m_timers.empty()) return false;
    id = m_timers.front();
    return true;
}

int RunModal(CDialogModel& dialog, const std::function<void(CDialogModel&)>& input) {
    dialog.OnInitDialog();
    if (!dialog.IsEnded()) dialog.OnShowWindow();
    bool inputGiven = false;
    while (!dialog.IsEnded()) {
        int timer = 0;
        if (dialog.NextTimer(timer)) {
            dialog.OnTimer(timer);
            continue;
        }
        // There is only one round of input: a dialog still open after it, and after any timers it
        // set, ends as though Cancel was pressed.
        if (inputGiven || !input) {
            dialog.EndDialog(IDCANCEL);
            break;
        }
        inputGiven = true;
        input(dialog);
    }
    return dialog.GetResult();
}

}  // namespace ui
