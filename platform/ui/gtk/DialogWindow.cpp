/*
 * Shows a dialog model as a modal GTK window and keeps the two in step in both directions. The
 * constructor measures dialog units from the window's font, lays each template control out at
 * fixed pixel positions and seeds the model's per-control state from the template. Toolkit signals
 * become model calls through Deliver, which then runs Sync to push the model's title, size, texts,
 * checks, ranges, pictures, cursor, tooltip and focus back into the widgets. Exceptions from the
 * model are parked in m_pending and must be re-raised by the caller through RethrowPending.
 */
#include "DialogWindow.h"

#include "base/encodings/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ui {
namespace gtkview {

namespace {

// What a window shows: a file name's bytes that are not UTF-8 as "\xFF".
std::string Utf8(const std::wstring& text) { return base::encodings::ShownUtf8(text); }
// A null pointer from the toolkit is read as empty text rather than passed on.
std::wstring Wide(const char* text) { return base::encodings::WideFromUtf8(text ? text : ""); }

// Widget names are built from the control id, e.g. id 1001 gives "control-1001", so themes and
// lookups can address each control.
std::string ControlName(int id) { return "control-" + std::to_string(id); }

}  // namespace

// The client area: as large as the dialog says and no larger, whatever its controls' texts
// would like (a long static wraps inside its place instead of widening the window).
struct BcClientArea {
    // Holding the parent instance first lets the object be used wherever a GtkFixed is expected.
    GtkFixed parent;
};
struct BcClientAreaClass {
    GtkFixedClass parent;
};
// Registers the type with GtkFixed as parent; the macro needs the class and instance init
// functions below.
G_DEFINE_TYPE(BcClientArea, bc_client_area, GTK_TYPE_FIXED)

static void bc_client_area_measure(GtkWidget*, gint* minimum, gint* natural) {
    // The toolkit raises both to the size requested for the area.
    *minimum = 0;
    *natural = 0;
}

// Replacing both measurements makes the area ask for nothing itself, so its size comes only from
// the size request that Sync sets from the model's client rectangle.
static void bc_client_area_class_init(BcClientAreaClass* type) {
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(type);
    widget->get_preferred_width = bc_client_area_measure;
    widget->get_preferred_height = bc_client_area_measure;
}

// The area needs no per-instance state beyond what GtkFixed already sets up.
static void bc_client_area_init(BcClientArea*) {}

// Focus is asked for once the window is mapped, because a window with no GdkWindow yet has nothing
// to focus; returning FALSE leaves the event to any other handler.
void TakeFocusWhenMapped(GtkWidget* window) {
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                         if (GdkWindow* own = gtk_widget_get_window(widget)) gdk_window_focus(own, GDK_CURRENT_TIME);
                         return FALSE;
                     }),
                     nullptr);
}

// Pixels are read as cairo ARGB32 rows of width * 4 bytes each; a picture whose buffer holds fewer
// than width * height values is not drawn at all, e.g. 10 x 10 needs at least 100.
void PaintPicture(cairo_t* cr, const CPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return;
    // Cairo only reads the pixels of a source surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.pixels.data())), CAIRO_FORMAT_ARGB32,
        picture.width, picture.height, picture.width * 4);
    // Saving and restoring keeps the picture source from staying on the caller's context.
    cairo_save(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_rectangle(cr, 0, 0, picture.width, picture.height);
    cairo_fill(cr);
    cairo_restore(cr);
    // The surface only wraps the picture's memory, so it is destroyed here before that memory can
    // go away.
    cairo_surface_destroy(surface);
}

CDialogWindow::CDialogWindow(CDialogModel& dialog, const CDialogTemplate& dialogTemplate, GtkWindow* parent)
    : m_dialog(dialog) {
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The object keeps its own reference so the window stays valid until the destructor's unref,
    // after gtk_widget_destroy.
    g_object_ref_sink(m_window);
    gtk_widget_set_name(GTK_WIDGET(m_window), ("dialog-" + std::to_string(dialog.GetResourceId())).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(m_window)), "bc-dialog");
    gtk_window_set_title(m_window, Utf8(dialogTemplate.caption).c_str());
    gtk_window_set_resizable(m_window, FALSE);
    gtk_window_set_modal(m_window, TRUE);
    gtk_window_set_type_hint(m_window, GDK_WINDOW_TYPE_HINT_DIALOG);
    // A template without a caption gets a window without a title bar.
    gtk_window_set_decorated(m_window, dialogTemplate.hasCaption ? TRUE : FALSE);
    // Centred over the window below, or on the screen; the toolkit keeps it on the monitor.
    if (parent && gtk_widget_get_visible(GTK_WIDGET(parent))) {
        // Being transient keeps the dialog above its parent and lets the centring follow it; a
        // hidden parent is ignored.
        gtk_window_set_transient_for(m_window, parent);
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    }
    TakeFocusWhenMapped(GTK_WIDGET(m_window));

    // Dialog units come from the font, as the platform measures them: a quarter of the
    // average letter width, an eighth of the line height.
    PangoLayout* layout =
        gtk_widget_create_pango_layout(GTK_WIDGET(m_window), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0;
    int height = 0;
    // The sample holds 52 letters, so width / 26 is twice the average letter width; adding one and
    // halving rounds it, e.g. 364 px gives 14, then (14 + 1) / 2 = 7.
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    // If the font cannot be measured, the base units keep the values they already had.
    if (width > 0 && height > 0) {
        m_baseX = std::max(1, (width / 26 + 1) / 2);
        m_baseY = std::max(1, height);
    }

    // The event box gives the client area a window of its own to paint on and to receive pointer
    // motion and presses.
    m_client = gtk_event_box_new();
    gtk_widget_set_name(m_client, "client-area");
    // The dialog paints the client area itself when it has a picture.
    gtk_widget_set_app_paintable(m_client, TRUE);
    gtk_widget_add_events(m_client, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(m_window), m_client);
    // The fixed container inside the event box holds every control at absolute pixel positions.
    m_fixed = GTK_WIDGET(g_object_new(bc_client_area_get_type(), nullptr));
    gtk_container_add(GTK_CONTAINER(m_client), m_fixed);
    gtk_widget_show(m_fixed);
    gtk_widget_show(m_client);

    // The template's size is kept in pixels because each control's right and bottom gap is
    // measured against it.
    m_templateWidth = ToPixelsX(dialogTemplate.width);
    m_templateHeight = ToPixelsY(dialogTemplate.height);
    dialog.SetTitle(dialogTemplate.caption);
    // The model learns the template's caption and size before any control is built.
    dialog.SetClientSize(m_templateWidth, m_templateHeight);

    int group = -1;
    bool previousWasRadio = false;
    for (const CControlTemplate& control : dialogTemplate.controls) {
        const bool radio = control.kind == ControlKind::RadioButton;
        // A run of radio buttons forms a group, and a kGroup flag inside a run starts a new one,
        // e.g. radio, radio, check box, radio gives groups 0, 0, none, 1.
        if (radio && (!previousWasRadio || (control.flags & kGroup))) ++group;
        previousWasRadio = radio;
        BuildControl(control, radio ? group : -1);
    }

    // These handlers are connected only after every control exists, so nothing reaches the model
    // while the window is being built.
    g_signal_connect(m_client, "draw", G_CALLBACK(OnClientDraw), this);
    g_signal_connect(m_client, "motion-notify-event", G_CALLBACK(OnClientMotion), this);
    g_signal_connect(m_client, "button-press-event", G_CALLBACK(OnClientPress), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKeyPress), this);
}

// Handlers are removed by their data pointer, this for the window and client area and each item
// for its own widgets, so any signal emitted while the widgets are destroyed finds no handler to
// run.
CDialogWindow::~CDialogWindow() {
    // No handler may reach the dialog while the widgets go.
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_client, this);
    for (const auto& item : m_items) {
        g_signal_handlers_disconnect_by_data(item->widget, item.get());
        if (item->target != item->widget) g_signal_handlers_disconnect_by_data(item->target, item.get());
        // Multi-line edits also listen on their text buffer, which is a separate object from the
        // view.
        if (GTK_IS_TEXT_VIEW(item->target))
            g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(item->target)), item.get());
    }
    gtk_widget_destroy(GTK_WIDGET(m_window));
    g_object_unref(m_window);
}

// Builds one widget per template control, records its pixel rectangle and its gaps to the right
// and bottom edges for anchoring, and hands the item to m_items, which owns it for the window's
// life.
void CDialogWindow::BuildControl(const CControlTemplate& control, int group) {
    auto item = std::make_unique<CItem>();
    // The raw pointer is the signal data for this item's handlers and stays valid after the
    // unique_ptr moves into m_items.
    CItem* self = item.get();
    self->owner = this;
    self->control = control;
    self->group = group;
    self->rect.left = ToPixelsX(control.x);
    self->rect.top = ToPixelsY(control.y);
    self->rect.right = self->rect.left + ToPixelsX(control.width);
    self->rect.bottom = self->rect.top + ToPixelsY(control.height);
    // With a template 300 px wide and a control ending at 280, rightGap is 20; PlaceAnchored later
    // keeps that gap when the client width changes.
    self->rightGap = m_templateWidth - self->rect.right;
    self->bottomGap = m_templateHeight - self->rect.bottom;
    const std::string text = Utf8(control.text);

    GtkWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Label: {
        widget = gtk_label_new(text.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(widget), PANGO_WRAP_WORD_CHAR);
        // Right alignment wins over centre when both flags are set; without either the text starts
        // at the left.
        const float x = (control.flags & kAlignRight) ? 1.0f : (control.flags & kAlignCenter) ? 0.5f : 0.0f;
        gtk_label_set_xalign(GTK_LABEL(widget), x);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        gtk_label_set_justify(GTK_LABEL(widget), (control.flags & kAlignRight)    ? GTK_JUSTIFY_RIGHT
                                                 : (control.flags & kAlignCenter) ? GTK_JUSTIFY_CENTER
                                                                                  : GTK_JUSTIFY_LEFT);
        break;
    }
    case ControlKind::Edit:
        // A multi-line edit is a text view inside a scrolled window; widget is the outer frame and
        // target the view that holds the text.
        if (control.flags & kMultiLine) {
            widget = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_IN);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
            self->target = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(self->target), GTK_WRAP_WORD_CHAR);
            gtk_text_view_set_editable(GTK_TEXT_VIEW(self->target), (control.flags & kReadOnly) ? FALSE : TRUE);
            gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(self->target), (control.flags & kReadOnly) ? FALSE : TRUE);
            gtk_text_view_set_left_margin(GTK_TEXT_VIEW(self->target), 3);
            gtk_text_view_set_right_margin(GTK_TEXT_VIEW(self->target), 3);
            gtk_container_add(GTK_CONTAINER(widget), self->target);
            gtk_widget_show(self->target);
            g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(self->target)), "changed",
                             G_CALLBACK(OnBufferChanged), self);
        } else {
            widget = gtk_entry_new();
            // One character as the natural width keeps the entry from asking for more than its
            // size request.
            gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
            gtk_editable_set_editable(GTK_EDITABLE(widget), (control.flags & kReadOnly) ? FALSE : TRUE);
            // Enter in a single-line edit activates the window's default button.
            gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
            // The digit filter is connected before the change handler, so rejected text never
            // reaches the model.
            if (control.flags & kNumber) g_signal_connect(widget, "insert-text", G_CALLBACK(OnNumberInsert), self);
            g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), self);
        }
        break;
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        widget = gtk_button_new_with_label(text.c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), self);
        break;
    case ControlKind::GroupBox:
        widget = gtk_frame_new(text.empty() ? nullptr : text.c_str());
        break;
    case ControlKind::RadioButton: {
        GtkRadioButton* previous = nullptr;
        for (const auto& other : m_items)
            if (other->group == group && group >= 0) previous = GTK_RADIO_BUTTON(other->widget);
        widget = previous ? gtk_radio_button_new_with_label_from_widget(previous, text.c_str())
                          : gtk_radio_button_new_with_label(nullptr, text.c_str());
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), self);
        break;
    }
    case ControlKind::CheckBox:
        widget = gtk_check_button_new_with_label(text.c_str());
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), self);
        break;
    case ControlKind::DropDownList:
        widget = gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), self);
        break;
    case ControlKind::Progress:
        widget = gtk_progress_bar_new();
        gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
        break;
    case ControlKind::Trackbar:
        // The 0 to 100 range is only a start; SyncItem sets the model's range.
        widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnValueChanged), self);
        break;
    case ControlKind::Picture:
        widget = gtk_drawing_area_new();
        gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(widget, "draw", G_CALLBACK(OnPictureDraw), self);
        g_signal_connect(widget, "button-press-event", G_CALLBACK(OnPicturePress), self);
        // The cursor can only be set once the drawing area has a GdkWindow, so it is set again on
        // realize.
        g_signal_connect(widget, "realize", G_CALLBACK(OnPictureRealize), self);
        break;
    }
    // Only the multi-line edit set its own target; every other control takes input on the widget
    // itself.
    if (!self->target) self->target = widget;
    self->widget = widget;
    gtk_widget_set_name(widget, ControlName(control.id).c_str());
    // Controls are sized by request and placed at the pixel corner of their rectangle.
    gtk_widget_set_size_request(widget, self->rect.Width(), self->rect.Height());
    gtk_fixed_put(GTK_FIXED(m_fixed), widget, self->rect.left, self->rect.top);
    // The default button must be allowed to become default before the window can make it so.
    if (control.kind == ControlKind::DefaultButton) {
        gtk_widget_set_can_default(widget, TRUE);
        gtk_window_set_default(m_window, widget);
    }

    // The dialog sees its controls as the template made them.
    if (control.id >= 0) {
        // Controls with an id have their text, visibility, enablement and rectangle written into
        // the model, and Sync later applies them; the widget itself is left to Sync.
        CControlState& state = m_dialog.Control(control.id);
        state.text = control.text;
        state.visible = (control.flags & kHidden) == 0;
        state.enabled = (control.flags & kDisabled) == 0;
        state.rect = self->rect;
    } else {
        // Controls without an id are never synced, so the template's flags are applied here once.
        gtk_widget_set_visible(widget, (control.flags & kHidden) == 0);
        gtk_widget_set_sensitive(widget, (control.flags & kDisabled) == 0);
    }
    m_items.push_back(std::move(item));
}

// Linear search that returns the first item whose template id matches, or null when none does.
CDialogWindow::CItem* CDialogWindow::FindItem(int id) {
    for (const auto& item : m_items)
        if (item->control.id == id) return item.get();
    return nullptr;
}

// Sync runs first so the window appears with the model's state; pending events are then handled,
// at most 1000 of them, so the dialog is on screen before its own timer runs.
void CDialogWindow::Show() {
    Sync();
    gtk_window_present(m_window);
    // Drawn before the dialog's timer runs (a paint comes before a timer).
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(m_window)));
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

// The pointer is cleared before rethrowing, so the exception is raised only once and Deliver
// accepts events again.
void CDialogWindow::RethrowPending() {
    if (!m_pending) return;
    std::exception_ptr pending = m_pending;
    m_pending = nullptr;
    std::rethrow_exception(pending);
}

template <class F>
void CDialogWindow::Deliver(F&& handler) {
    // Signals raised by Sync's own widget updates are dropped here, as is everything after an
    // uncaught exception until it has been rethrown.
    if (m_syncing || m_pending) return;
    try {
        handler();
        // Once the model has ended, the widgets are not updated again.
        if (!m_dialog.IsEnded()) Sync();
    } catch (...) {
        // Exceptions do not cross the toolkit's C frames; the modal loop throws it again.
        m_pending = std::current_exception();
    }
}

// Every value is compared with what the window last showed and set only when it differs, keeping
// signals raised by the setters to a minimum; m_syncing makes Deliver ignore those that do arrive.
void CDialogWindow::Sync() {
    m_syncing = true;
    const std::string title = Utf8(m_dialog.GetTitle());
    const char* shownTitle = gtk_window_get_title(m_window);
    if (title != (shownTitle ? shownTitle : "")) gtk_window_set_title(m_window, title.c_str());
    const CRect client = m_dialog.GetClientRect();
    // A change in client size resizes the fixed container, never below 1 x 1, and moves the
    // anchored controls.
    if (client.Width() != m_shownWidth || client.Height() != m_shownHeight) {
        m_shownWidth = client.Width();
        m_shownHeight = client.Height();
        gtk_widget_set_size_request(m_fixed, std::max(1, m_shownWidth), std::max(1, m_shownHeight));
        PlaceAnchored();
    }
    // Only controls with an id have model state to apply.
    for (const auto& item : m_items)
        if (item->control.id >= 0) SyncItem(*item);

    // The picture is compared by pointer, so only a new picture object triggers a redraw.
    if (m_dialog.GetPicture().get() != m_shownPicture) {
        m_shownPicture = m_dialog.GetPicture().get();
        gtk_widget_queue_draw(m_client);
    }
    GdkWindow* clientWindow = gtk_widget_get_window(m_client);
    // Without a GdkWindow the cursor is left unapplied and the shown value unchanged, so a later
    // Sync tries again.
    if (clientWindow && m_dialog.GetCursor() != m_shownCursor) {
        m_shownCursor = m_dialog.GetCursor();
        GdkCursor* cursor = m_shownCursor == Cursor::Hand
                                ? gdk_cursor_new_from_name(gdk_window_get_display(clientWindow), "pointer")
                                : nullptr;
        gdk_window_set_cursor(clientWindow, cursor);
        if (cursor) g_object_unref(cursor);
    }
    if (m_dialog.GetToolTip() != m_shownToolTip) {
        m_shownToolTip = m_dialog.GetToolTip();
        // An empty tooltip removes the tooltip instead of showing empty text.
        gtk_widget_set_tooltip_text(m_client, m_shownToolTip.empty() ? nullptr : Utf8(m_shownToolTip).c_str());
    }
    if (m_dialog.GetFocusItem() != m_shownFocus) {
        m_shownFocus = m_dialog.GetFocusItem();
        if (CItem* item = FindItem(m_shownFocus)) {
            // The focus item is remembered even when it cannot take focus, so focus is not asked
            // for again until the model names another item.
            if (gtk_widget_get_can_focus(item->target)) gtk_widget_grab_focus(item->target);
        }
    }
    m_syncing = false;
}

// Moves each right- or bottom-anchored control so its gap to that edge stays as in the template,
// clamped at 0; e.g. width 80 and right gap 20 in a client 400 px wide gives left 300.
void CDialogWindow::PlaceAnchored() {
    for (const auto& item : m_items) {
        const unsigned flags = item->control.flags;
        if (!(flags & (kRightAnchor | kBottomAnchor))) continue;
        const int width = item->rect.Width();
        const int height = item->rect.Height();
        if (flags & kRightAnchor) item->rect.left = std::max(0, m_shownWidth - item->rightGap - width);
        if (flags & kBottomAnchor) item->rect.top = std::max(0, m_shownHeight - item->bottomGap - height);
        item->rect.right = item->rect.left + width;
        item->rect.bottom = item->rect.top + height;
        gtk_fixed_move(GTK_FIXED(m_fixed), item->widget, item->rect.left, item->rect.top);
        // The model's copy of the rectangle follows the move, so hit tests in the model see where
        // the control now is.
        if (item->control.id >= 0) m_dialog.Control(item->control.id).rect = item->rect;
    }
}

// Applies one control's model state to its widget, touching each property only when it differs
// from what is shown.
void CDialogWindow::SyncItem(CItem& item) {
    const CControlState* state = m_dialog.FindControl(item.control.id);
    if (!state) return;
    GtkWidget* widget = item.widget;
    GtkWidget* target = item.target;
    if (gtk_widget_get_visible(widget) != static_cast<gboolean>(state->visible))
        gtk_widget_set_visible(widget, state->visible);
    if (gtk_widget_get_sensitive(widget) != static_cast<gboolean>(state->enabled))
        gtk_widget_set_sensitive(widget, state->enabled);
    const std::string text = Utf8(state->text);

    switch (item.control.kind) {
    case ControlKind::Label:
        // Labels, edits and buttons compare the UTF-8 text, so an unchanged value does not reset
        // the cursor or emit a change.
        if (text != gtk_label_get_text(GTK_LABEL(target))) gtk_label_set_text(GTK_LABEL(target), text.c_str());
        break;
    case ControlKind::Edit:
        if (GTK_IS_TEXT_VIEW(target)) {
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(target));
            GtkTextIter begin, end;
            gtk_text_buffer_get_bounds(buffer, &begin, &end);
            gchar* shown = gtk_text_buffer_get_text(buffer, &begin, &end, FALSE);
            if (text != shown) gtk_text_buffer_set_text(buffer, text.c_str(), -1);
            g_free(shown);
        } else if (text != gtk_entry_get_text(GTK_ENTRY(target))) {
            gtk_entry_set_text(GTK_ENTRY(target), text.c_str());
        }
        break;
    case ControlKind::Button:
    case ControlKind::DefaultButton:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: {
        const char* label = gtk_button_get_label(GTK_BUTTON(target));
        if (text != (label ? label : "")) gtk_button_set_label(GTK_BUTTON(target), text.c_str());
        // Only radio buttons and check boxes carry a checked state; plain buttons are not toggle
        // buttons.
        if (GTK_IS_TOGGLE_BUTTON(target) &&
            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(target)) != static_cast<gboolean>(state->checked))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(target), state->checked);
        break;
    }
    case ControlKind::GroupBox: {
        const char* label = gtk_frame_get_label(GTK_FRAME(target));
        if (text != (label ? label : "")) gtk_frame_set_label(GTK_FRAME(target), text.empty() ? nullptr : text.c_str());
        break;
    }
    case ControlKind::DropDownList: {
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(target));
        const int count = gtk_tree_model_iter_n_children(model, nullptr);
        // The list is rebuilt only when the count or any entry differs from the model's items.
        bool same = count == static_cast<int>(state->items.size());
        for (int i = 0; same && i < count; ++i) {
            GtkTreeIter iter;
            gchar* entry = nullptr;
            if (gtk_tree_model_iter_nth_child(model, &iter, nullptr, i))
                gtk_tree_model_get(model, &iter, 0, &entry, -1);
            same = entry && Utf8(state->items[static_cast<std::size_t>(i)]) == entry;
            g_free(entry);
        }
        if (!same) {
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(target));
            for (const std::wstring& entry : state->items)
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(target), Utf8(entry).c_str());
        }
        // A selection outside the list becomes -1, which shows no selection; e.g. index 5 with 3
        // items.
        const int selection =
            state->selection >= 0 && state->selection < static_cast<int>(state->items.size()) ? state->selection : -1;
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(target)) != selection)
            gtk_combo_box_set_active(GTK_COMBO_BOX(target), selection);
        break;
    }
    case ControlKind::Progress: {
        double fraction = 0;
        // The position is mapped into 0 to 1, e.g. range 0 to 200 at 50 gives 0.25; an empty or
        // reversed range shows 0.
        if (state->rangeMax > state->rangeMin) {
            fraction = (static_cast<double>(state->position) - state->rangeMin) /
                       (static_cast<double>(state->rangeMax) - state->rangeMin);
            fraction = std::min(1.0, std::max(0.0, fraction));
        }
        if (std::fabs(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(target)) - fraction) > 1e-9)
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(target), fraction);
        break;
    }
    case ControlKind::Trackbar: {
        GtkRange* range = GTK_RANGE(target);
        GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
        const double low = state->rangeMin;
        // A maximum below the minimum collapses the range to the minimum, and the position is
        // clamped into it.
        const double high = std::max(state->rangeMin, state->rangeMax);
        if (gtk_adjustment_get_lower(adjustment) != low || gtk_adjustment_get_upper(adjustment) != high)
            gtk_range_set_range(range, low, high);
        const double position = std::min(high, std::max(low, static_cast<double>(state->position)));
        if (gtk_range_get_value(range) != position) gtk_range_set_value(range, position);
        break;
    }
    case ControlKind::Picture:
        if (state->picture.get() != item.shownPicture) {
            item.shownPicture = state->picture.get();
            gtk_widget_queue_draw(target);
        }
        // The cursor is rechecked on every sync, since the model may change it without changing
        // the picture.
        OnPictureRealize(target, &item);
        break;
    }
}

// Checks the chosen radio and unchecks every other member of its group that has an id, all through
// the model.
void CDialogWindow::CheckInGroup(CItem& item) {
    if (item.control.id < 0) return;
    for (const auto& other : m_items)
        if (other->group == item.group && other->control.id >= 0)
            m_dialog.CheckItem(other->control.id, other.get() == &item);
}

void CDialogWindow::OnClicked(GtkButton*, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    item->owner->Deliver([item] { item->owner->m_dialog.OnCommand(item->control.id, BN_CLICKED); });
}

void CDialogWindow::OnToggled(GtkToggleButton* button, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    CDialogWindow* self = item->owner;
    const bool radio = item->control.kind == ControlKind::RadioButton;
    // A radio button that was left reports too; only the chosen one is a click.
    if (radio && !gtk_toggle_button_get_active(button)) return;
    self->Deliver([self, item, radio] {
        // A true result from OnCommand means the dialog handled the click itself; otherwise radios
        // check within their group and check boxes flip their model state, and the following Sync
        // shows it.
        if (self->m_dialog.OnCommand(item->control.id, BN_CLICKED) || item->control.id < 0) return;
        // An auto button the dialog does not handle checks itself.
        if (radio)
            self->CheckInGroup(*item);
        else
            self->m_dialog.CheckItem(item->control.id, !self->m_dialog.IsItemChecked(item->control.id));
    });
}

void CDialogWindow::OnEntryChanged(GtkEditable* editable, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    if (item->control.id < 0) return;
    // The text is copied now, because the widget may change before the deferred handler runs.
    const std::wstring text = Wide(gtk_entry_get_text(GTK_ENTRY(editable)));
    item->owner->Deliver([item, text] {
        item->owner->m_dialog.SetItemText(item->control.id, text);
        item->owner->m_dialog.OnCommand(item->control.id, EN_CHANGE);
    });
}

void CDialogWindow::OnBufferChanged(GtkTextBuffer* buffer, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    if (item->control.id < 0) return;
    GtkTextIter begin, end;
    gtk_text_buffer_get_bounds(buffer, &begin, &end);
    gchar* shown = gtk_text_buffer_get_text(buffer, &begin, &end, FALSE);
    // The text is read with hidden characters left out.
    const std::wstring text = Wide(shown);
    g_free(shown);
    item->owner->Deliver([item, text] {
        item->owner->m_dialog.SetItemText(item->control.id, text);
        item->owner->m_dialog.OnCommand(item->control.id, EN_CHANGE);
    });
}

void CDialogWindow::OnNumberInsert(GtkEditable* editable, gchar* text, gint length, gint*, gpointer) {
    // A number field takes digits only.
    const std::size_t size = length < 0 ? std::char_traits<char>::length(text) : static_cast<std::size_t>(length);
    for (std::size_t i = 0; i < size; ++i) {
        // One byte outside '0' to '9' rejects the whole insertion, so pasting "12a" inserts
        // nothing.
        if (text[i] < '0' || text[i] > '9') {
            gtk_widget_error_bell(GTK_WIDGET(editable));
            g_signal_stop_emission_by_name(editable, "insert-text");
            return;
        }
    }
}

void CDialogWindow::OnComboChanged(GtkComboBox* combo, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    if (item->control.id < 0) return;
    // The active index is -1 when nothing is selected, and the model stores it as is.
    const int active = gtk_combo_box_get_active(combo);
    item->owner->Deliver([item, active] {
        item->owner->m_dialog.Control(item->control.id).selection = active;
        item->owner->m_dialog.OnCommand(item->control.id, CBN_SELCHANGE);
    });
}

void CDialogWindow::OnValueChanged(GtkRange* range, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    if (item->control.id < 0) return;
    // The scale's value is rounded to the nearest whole position, e.g. 42.6 gives 43.
    const int position = static_cast<int>(std::lround(gtk_range_get_value(range)));
    item->owner->Deliver([item, position] {
        item->owner->m_dialog.Control(item->control.id).position = position;
        item->owner->m_dialog.OnHScroll(item->control.id, position);
    });
}

gboolean CDialogWindow::OnPictureDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    const CControlState* state = item->owner->m_dialog.FindControl(item->control.id);
    if (state && state->picture) PaintPicture(cr, *state->picture);
    return FALSE;
}

gboolean CDialogWindow::OnPicturePress(GtkWidget*, GdkEventButton* event, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    // Only a single press of the first button on a control with an id counts; double-click events
    // have another type.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1 || item->control.id < 0) return FALSE;
    const CControlState* state = item->owner->m_dialog.FindControl(item->control.id);
    // A clickNotify of zero means the picture sends no notification, so the press is left to
    // propagate.
    if (!state || !state->clickNotify) return FALSE;
    const int code = state->clickNotify;
    item->owner->Deliver([item, code] { item->owner->m_dialog.OnNotify(item->control.id, code); });
    // Returning TRUE keeps the press from also reaching the client area's handler.
    return TRUE;
}

void CDialogWindow::OnPictureRealize(GtkWidget* widget, gpointer data) {
    CItem* item = static_cast<CItem*>(data);
    GdkWindow* window = gtk_widget_get_window(widget);
    // Nothing can be set before the widget has a window of its own; the realize signal calls this
    // again.
    if (!window || !gtk_widget_get_has_window(widget)) return;
    const CControlState* state = item->owner->m_dialog.FindControl(item->control.id);
    const bool hand = state && state->cursor == Cursor::Hand;
    GdkCursor* current = gdk_window_get_cursor(window);
    // The cursor is changed only when having one differs from wanting the hand.
    if ((current != nullptr) == hand) return;
    GdkCursor* cursor = hand ? gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer") : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (cursor) g_object_unref(cursor);
}

gboolean CDialogWindow::OnClientDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    CDialogWindow* self = static_cast<CDialogWindow*>(data);
    // The client area shows the dialog's picture when it has one and the window's themed
    // background otherwise; FALSE lets the controls draw on top.
    if (self->m_dialog.GetPicture())
        PaintPicture(cr, *self->m_dialog.GetPicture());
    else
        gtk_render_background(gtk_widget_get_style_context(GTK_WIDGET(self->m_window)), cr, 0, 0,
                              gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return FALSE;
}

gboolean CDialogWindow::OnClientMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    // Only the client area itself: a control under the pointer keeps its own.
    if (gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event)) != widget) return FALSE;
    CDialogWindow* self = static_cast<CDialogWindow*>(data);
    const int x = static_cast<int>(std::floor(event->x));
    const int y = static_cast<int>(std::floor(event->y));
    self->Deliver([self, x, y] { self->m_dialog.OnMouseMove(x, y); });
    return FALSE;
}

gboolean CDialogWindow::OnClientPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    // Only a single press of the first button is passed to the model.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
    if (gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event)) != widget) return FALSE;
    CDialogWindow* self = static_cast<CDialogWindow*>(data);
    const int x = static_cast<int>(std::floor(event->x));
    const int y = static_cast<int>(std::floor(event->y));
    self->Deliver([self, x, y] { self->m_dialog.OnLButtonDown(x, y); });
    return TRUE;
}

gboolean CDialogWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    // Closing the window is the Cancel command; the dialog decides whether it ends.
    CDialogWindow* self = static_cast<CDialogWindow*>(data);
    self->Deliver([self] { self->m_dialog.OnCommand(IDCANCEL, BN_CLICKED); });
    // TRUE stops the toolkit from destroying the window itself.
    return TRUE;
}

gboolean CDialogWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    // Other keys return FALSE, so the focused control handles them as usual.
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    CDialogWindow* self = static_cast<CDialogWindow*>(data);
    // Escape sends the same Cancel command as closing the window.
    self->Deliver([self] { self->m_dialog.OnCommand(IDCANCEL, BN_CLICKED); });
    return TRUE;
}

}  // namespace gtkview
}  // namespace ui
