#pragma once
// One dialog's window: built from the dialog's template, it shows the dialog's state and hands
// the user's input to the dialog as its messages. Every widget is named for tests and tools:
// the window "dialog-<resource id>", each control "control-<id>", the client area
// "client-area".

#include "ui/DialogModel.h"
#include "ui/DialogTemplate.h"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <vector>

namespace ui {
namespace gtkview {

class CDialogWindow {
public:
    // Builds the window (not shown yet) and gives the dialog its title, client size and the
    // controls' template state and places, as they are before OnInitDialog.
    CDialogWindow(CDialogModel& dialog, const CDialogTemplate& dialogTemplate, GtkWindow* parent);
    ~CDialogWindow();
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    GtkWindow* Window() const { return m_window; }
    CDialogModel& Dialog() const { return m_dialog; }

    // Shows the window and lets it be drawn once.
    void Show();
    // Writes the dialog's state into the widgets.
    void Sync();
    // An exception a message handler threw inside the toolkit's loop, thrown again here.
    void RethrowPending();

private:
    struct CItem {
        CDialogWindow* owner = nullptr;
        CControlTemplate control;
        GtkWidget* widget = nullptr;  // the widget placed in the client area
        GtkWidget* target = nullptr;  // the one that holds the state (a text view in its scroller)
        CRect rect;
        int rightGap = 0;
        int bottomGap = 0;
        int group = -1;  // radio buttons: the group they belong to
        const CPicture* shownPicture = nullptr;
    };

    void BuildControl(const CControlTemplate& control, int group);
    void SyncItem(CItem& item);
    void PlaceAnchored();
    int ToPixelsX(int units) const { return (units * m_baseX + 2) / 4; }
    int ToPixelsY(int units) const { return (units * m_baseY + 4) / 8; }
    // Runs a message handler of the dialog; an exception waits for RethrowPending.
    template <class F>
    void Deliver(F&& handler);
    // The default of auto buttons the dialog left alone.
    void CheckInGroup(CItem& item);
    CItem* FindItem(int id);

    static void OnClicked(GtkButton* button, gpointer data);
    static void OnToggled(GtkToggleButton* button, gpointer data);
    static void OnEntryChanged(GtkEditable* editable, gpointer data);
    static void OnBufferChanged(GtkTextBuffer* buffer, gpointer data);
    static void OnNumberInsert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data);
    static void OnComboChanged(GtkComboBox* combo, gpointer data);
    static void OnValueChanged(GtkRange* range, gpointer data);
    static gboolean OnPictureDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
    static gboolean OnPicturePress(GtkWidget* widget, GdkEventButton* event, gpointer data);
    static void OnPictureRealize(GtkWidget* widget, gpointer data);
    static gboolean OnClientDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
    static gboolean OnClientMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data);
    static gboolean OnClientPress(GtkWidget* widget, GdkEventButton* event, gpointer data);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer data);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data);

    CDialogModel& m_dialog;
    GtkWindow* m_window = nullptr;
    GtkWidget* m_client = nullptr;  // event box over the whole client area
    GtkWidget* m_fixed = nullptr;
    std::vector<std::unique_ptr<CItem>> m_items;
    int m_baseX = 6;
    int m_baseY = 13;
    int m_templateWidth = 0;
    int m_templateHeight = 0;
    int m_shownWidth = -1;
    int m_shownHeight = -1;
    int m_shownFocus = 0;
    const CPicture* m_shownPicture = nullptr;
    Cursor m_shownCursor = Cursor::Arrow;
    std::wstring m_shownToolTip;
    bool m_syncing = false;
    std::exception_ptr m_pending;
};

// Gives window the keyboard once it is on the screen, also where no window manager would.
void TakeFocusWhenMapped(GtkWidget* window);

// Paints picture at 0,0 of cr.
void PaintPicture(cairo_t* cr, const CPicture& picture);

}  // namespace gtkview
}  // namespace ui
