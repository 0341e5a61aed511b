// The windowed view's module: the window system over GTK 3, reached through its one entry
// point BcOpenWindowSystem.
#include "DialogWindow.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "ui/WindowSystem.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace ui {
namespace gtkview {

namespace {

using base::files::FolderOf;
using base::files::NameOf;

// What a window shows: a file name's bytes that are not UTF-8 as "\xFF".
std::string Utf8(const std::wstring& text) { return base::encodings::ShownUtf8(text); }
// A name as a window shows it: also its control characters as bytes, "\x0A".
std::string NameUtf8(const std::wstring& name) { return Utf8(base::encodings::ShownName(name)); }
std::wstring Wide(const std::string& text) { return base::encodings::WideFromUtf8(text); }

// Widgets as compact as the dialog units the templates were laid out in.
const char kStyle[] =
    ".bc-dialog button { min-height: 0; min-width: 0; padding: 0 6px; }\n"
    ".bc-dialog entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    ".bc-dialog combobox button { padding-top: 0; padding-bottom: 0; }\n"
    ".bc-dialog scale { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    ".bc-dialog checkbutton, .bc-dialog radiobutton { min-height: 0; padding: 0; }\n";

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The folder a file dialog starts in: the path's own, or the nearest one above it that exists.
std::string StartFolder(const std::string& path) {
    std::string folder = FolderOf(path);
    while (folder != "." && !IsFolder(folder)) {
        const std::string up = FolderOf(folder);
        if (up == folder) break;
        folder = up;
    }
    return folder != "." && IsFolder(folder) ? folder : std::string();
}

// "Name|pattern;pattern|Name|pattern||" as file filters.
void AddFilters(GtkFileChooser* chooser, const std::wstring& filter) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : filter) {
        if (c == L'|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
        GtkFileFilter* entry = gtk_file_filter_new();
        gtk_file_filter_set_name(entry, Utf8(parts[i]).c_str());
        std::wstring pattern;
        for (std::size_t j = 0; j <= parts[i + 1].size(); ++j) {
            if (j == parts[i + 1].size() || parts[i + 1][j] == L';') {
                if (!pattern.empty()) gtk_file_filter_add_pattern(entry, Utf8(pattern).c_str());
                pattern.clear();
            } else {
                pattern += parts[i + 1][j];
            }
        }
        gtk_file_chooser_add_filter(chooser, entry);
    }
}

class CGtkWindowSystem : public IWindowSystem {
public:
    bool Open(std::wstring* reason) {
        if (!m_tried) {
            m_tried = true;
            // The process keeps the C locale: numbers in the files it writes do not follow the
            // user's locale.
            gtk_disable_setlocale();
            g_set_prgname("brindlecast");
            g_set_application_name("Brindlecast");
            m_open = gtk_init_check(nullptr, nullptr);
            if (m_open) {
                GtkCssProvider* style = gtk_css_provider_new();
                gtk_css_provider_load_from_data(style, kStyle, -1, nullptr);
                gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                                          GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
                g_object_unref(style);
            }
        }
        if (!m_open && reason) {
            const char* x11 = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            if ((!x11 || !*x11) && (!wayland || !*wayland))
                *reason = L"no display is set (DISPLAY or WAYLAND_DISPLAY)";
            else
                *reason = L"the display " + Wide(x11 && *x11 ? x11 : wayland) + L" cannot be opened";
        }
        return m_open;
    }

    int RunModal(CDialogModel& dialog, const CDialogTemplate& dialogTemplate) override {
        CDialogWindow window(dialog, dialogTemplate, TopWindow());
        struct Running {
            CGtkWindowSystem& system;
            CDialogModel& dialog;
            IDialogHost* previousHost;
            ~Running() {
                system.m_running.pop_back();
                dialog.SetHost(previousHost);
            }
        } running{*this, dialog, dialog.GetHost()};
        m_running.push_back(&window);
        dialog.SetHost(this);

        dialog.OnInitDialog();
        if (!dialog.IsEnded()) {
            window.Show();
            dialog.OnShowWindow();
            window.Sync();
        }
        while (!dialog.IsEnded()) {
            int timer = 0;
            if (dialog.NextTimer(timer)) {
                DrainEvents();
                window.RethrowPending();
                dialog.OnTimer(timer);
                if (!dialog.IsEnded()) window.Sync();
                continue;
            }
            // Waits for the user.
            gtk_main_iteration_do(TRUE);
            window.RethrowPending();
        }
        return dialog.GetResult();
    }

    void Pump(CDialogModel& dialog) override {
        for (auto it = m_running.rbegin(); it != m_running.rend(); ++it) {
            if (&(*it)->Dialog() != &dialog) continue;
            CDialogWindow& window = **it;
            window.Sync();
            DrainEvents();
            window.RethrowPending();
            return;
        }
    }

    bool GetSaveFileName(const CFileDialogRequest& request, std::wstring& path) override {
        return RunFileChooser(GTK_FILE_CHOOSER_ACTION_SAVE, request, path);
    }

    bool GetOpenFileName(const CFileDialogRequest& request, std::wstring& path) override {
        return RunFileChooser(GTK_FILE_CHOOSER_ACTION_OPEN, request, path);
    }

    void ShowMessage(const std::wstring& caption, const std::wstring& text) override {
        GtkWidget* box = gtk_message_dialog_new(TopWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                                Utf8(text).c_str());
        gtk_widget_set_name(box, "message-box");
        gtk_window_set_title(GTK_WINDOW(box), Utf8(caption).c_str());
        RunBox(box);
    }

    bool ConfirmReplace(const std::wstring& path) override { return AskReplace(TopWindow(), NameUtf8(path)); }

private:
    GtkWindow* TopWindow() const { return m_running.empty() ? nullptr : m_running.back()->Window(); }

    // A box of its own: centred over the window below it or on the screen, and given the
    // keyboard as it appears, also where no window manager hands it over.
    static gint RunBox(GtkWidget* box) {
        GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(box));
        gtk_window_set_position(GTK_WINDOW(box), parent && gtk_widget_get_visible(GTK_WIDGET(parent))
                                                     ? GTK_WIN_POS_CENTER_ON_PARENT
                                                     : GTK_WIN_POS_CENTER);
        TakeFocusWhenMapped(box);
        const gint answer = gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
        return answer;
    }

    static void DrainEvents() {
        for (int i = 0; i < 10000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    }

    // `shown` is the name as the window shows it (NameUtf8, ShownName).
    bool AskReplace(GtkWindow* parent, const std::string& shown) {
        GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                                "%s already exists.\nDo you want to replace it?", shown.c_str());
        gtk_widget_set_name(box, "replace-question");
        gtk_window_set_title(GTK_WINDOW(box), "Confirm Save As");
        return RunBox(box) == GTK_RESPONSE_YES;
    }

    bool RunFileChooser(GtkFileChooserAction action, const CFileDialogRequest& request, std::wstring& path) {
        const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
        std::string initial = base::files::NativePath(request.initialPath);
        std::string title = Utf8(request.title);
        if (title.empty()) title = save ? "Save As" : "Open";
        for (;;) {
            const std::vector<GtkWindow*> before = Toplevels();
            GtkFileChooserNative* native =
                gtk_file_chooser_native_new(title.c_str(), TopWindow(), action, save ? "_Save" : "_Open", "_Cancel");
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
            CentreChooser(before);
            AddFilters(chooser, request.filter);
            const std::string folder = StartFolder(initial);
            if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            // The name field takes text: a name that is not UTF-8 or holds a control character is
            // offered as it is shown, and kept as it was when the user takes it unchanged.
            std::string offered;
            if (save && !NameOf(initial).empty()) {
                const std::string shown = base::encodings::ShownName(NameOf(initial));
                gtk_file_chooser_set_current_name(chooser, shown.c_str());
                if (!folder.empty() && shown != NameOf(initial)) offered = folder + "/" + shown;
            }
            const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
            gchar* chosen = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(chooser) : nullptr;
            g_object_unref(native);
            if (!chosen) return false;
            std::string name = chosen;
            g_free(chosen);
            if (!offered.empty() && name == offered) name = initial;
            // The default extension goes on a name without one, before the name is checked.
            if (save && !request.defaultExtension.empty() && NameOf(name).find('.') == std::string::npos)
                name += "." + base::encodings::FileNameFromWide(request.defaultExtension);
            if (save && request.overwritePrompt && Exists(name) &&
                !AskReplace(TopWindow(), base::encodings::ShownName(name))) {
                initial = name;
                continue;
            }
            // The file system's bytes, every one of them.
            path = base::files::WidePath(name);
            return true;
        }
    }

    static std::vector<GtkWindow*> Toplevels() {
        std::vector<GtkWindow*> windows;
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) windows.push_back(GTK_WINDOW(it->data));
        g_list_free(all);
        return windows;
    }

    // The chooser's own window, where the toolkit shows one (not the desktop's portal), is made
    // with the chooser; it opens centred as the other windows do: over the window below it, or
    // on the screen.
    void CentreChooser(const std::vector<GtkWindow*>& before) {
        for (GtkWindow* window : Toplevels()) {
            if (!GTK_IS_FILE_CHOOSER_DIALOG(window) || gtk_widget_get_visible(GTK_WIDGET(window))) continue;
            if (std::find(before.begin(), before.end(), window) != before.end()) continue;
            gtk_window_set_position(window, TopWindow() ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
        }
    }

    bool m_tried = false;
    bool m_open = false;
    std::vector<CDialogWindow*> m_running;
};

}  // namespace

}  // namespace gtkview
}  // namespace ui

extern "C" __attribute__((visibility("default"))) ui::IWindowSystem* BcOpenWindowSystem(std::wstring* reason) {
    static ui::gtkview::CGtkWindowSystem system;
    return system.Open(reason) ? &system : nullptr;
}
