#pragma once
// Driving the add-in's windows through GTK: the window system opened on the virtual display
// (or the test skipped, failed under CI), widgets found by the names the windows give them,
// steps run from the toolkit's loop, screenshots, and a desktop opener that writes down what
// it is handed.

#include "../ui/UiTestSupport.h"
#include "addin/dialogs/WindowView.h"
#include "base/encodings/TextEncoding.h"
#include "ui/WindowSystem.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace windows_test {

// The toplevel window named name ("dialog-101", "message-box"), or null.
inline GtkWidget* FindWindow(const std::string& name) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        GtkWidget* window = GTK_WIDGET(it->data);
        if (gtk_widget_get_visible(window) && name == gtk_widget_get_name(window)) found = window;
    }
    g_list_free(all);
    return found;
}

inline void CollectNamed(GtkWidget* widget, const std::string& name, GtkWidget** found) {
    if (*found) return;
    if (name == gtk_widget_get_name(widget)) {
        *found = widget;
        return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    struct Search {
        const std::string* name;
        GtkWidget** found;
    } search{&name, found};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            Search* s = static_cast<Search*>(data);
            CollectNamed(child, *s->name, s->found);
        },
        &search);
}

inline GtkWidget* FindChild(GtkWidget* root, const std::string& name) {
    GtkWidget* found = nullptr;
    if (root) CollectNamed(root, name, &found);
    return found;
}

// Control `id` of the shown dialog `dialogId`.
inline GtkWidget* Control(int dialogId, int id) {
    return FindChild(FindWindow("dialog-" + std::to_string(dialogId)), "control-" + std::to_string(id));
}

inline std::string Utf8(const std::wstring& text) { return base::encodings::Utf8FromWide(text); }

// Runs fn once, from the toolkit's loop, when nothing of higher priority (events, layout,
// painting) waits. Inside a nested window's loop it runs there.
inline void WhenIdle(std::function<void()> fn) {
    auto* call = new std::function<void()>(std::move(fn));
    g_idle_add(
        [](gpointer data) -> gboolean {
            std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
            (*owned)();
            return G_SOURCE_REMOVE;
        },
        call);
}

// Runs fn with the window once a toplevel window that match accepts is shown (at the next
// idle moment when one is shown already): the way to answer a window that another window's
// handler opens in a loop of its own.
inline void WhenShown(std::function<bool(GtkWidget*)> match, std::function<void(GtkWidget*)> fn) {
    GList* all = gtk_window_list_toplevels();
    GtkWidget* shown = nullptr;
    for (GList* it = all; it; it = it->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(it->data)) && match(GTK_WIDGET(it->data))) shown = GTK_WIDGET(it->data);
    g_list_free(all);
    if (shown) {
        WhenIdle([fn, shown] { fn(shown); });
        return;
    }
    struct Waiting {
        std::function<bool(GtkWidget*)> match;
        std::function<void(GtkWidget*)> fn;
    };
    g_signal_add_emission_hook(
        g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
        [](GSignalInvocationHint*, guint count, const GValue* values, gpointer data) -> gboolean {
            Waiting* waiting = static_cast<Waiting*>(data);
            if (count < 1) return TRUE;
            GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
            if (!GTK_IS_WINDOW(widget) || !waiting->match(widget)) return TRUE;
            std::function<void(GtkWidget*)> fn = waiting->fn;
            WhenIdle([fn, widget] { fn(widget); });
            return FALSE;  // done: the hook goes
        },
        new Waiting{std::move(match), std::move(fn)}, [](gpointer data) { delete static_cast<Waiting*>(data); });
}

inline std::function<bool(GtkWidget*)> Named(const std::string& name) {
    return [name](GtkWidget* window) { return name == gtk_widget_get_name(window); };
}

inline bool IsFileChooser(GtkWidget* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window); }

// Steps run one after the other, each once the loop is idle after the one before: a step
// runs when the window it acts on has taken in the step before it. A step that opens a
// nested window answers it with a WhenIdle of its own before it acts.
class CSteps {
public:
    explicit CSteps(std::vector<std::function<void()>> steps) : m_steps(steps.begin(), steps.end()) { Next(); }
    bool Done() const { return m_steps.empty() && !m_running; }

private:
    void Next() {
        if (m_steps.empty()) return;
        WhenIdle([this] {
            std::function<void()> step = std::move(m_steps.front());
            m_steps.pop_front();
            m_running = true;
            step();
            m_running = false;
            Next();
        });
    }
    std::deque<std::function<void()>> m_steps;
    bool m_running = false;
};

// Writes build/screenshots/<name>.png: the window as it is laid out now.
inline void Screenshot(GtkWidget* window, const std::string& name) {
    ASSERT_NE(window, nullptr) << name;
    // The size the window takes, even where the server has not answered its resize yet.
    GtkRequisition natural;
    gtk_widget_get_preferred_size(window, nullptr, &natural);
    GtkAllocation allocation{0, 0, natural.width, natural.height};
    gtk_widget_size_allocate(window, &allocation);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, natural.width, natural.height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    const std::string folder = std::string(BC_BINARY_DIR) + "/screenshots";
    ::mkdir(folder.c_str(), 0755);
    EXPECT_EQ(cairo_surface_write_to_png(surface, (folder + "/" + name + ".png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// A press of the left button (or, with press false, a move) at x, y of widget's own window.
inline void Pointer(GtkWidget* widget, double x, double y, bool press) {
    GdkWindow* window = gtk_widget_get_window(widget);
    ASSERT_NE(window, nullptr);
    GdkEvent* event = gdk_event_new(press ? GDK_BUTTON_PRESS : GDK_MOTION_NOTIFY);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    if (press) {
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
    } else {
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.x = x;
        event->motion.y = y;
    }
    gdk_event_set_device(event, pointer);
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

// A desktop opener that appends each target it is handed to a log, one a line.
class COpenerLog {
public:
    COpenerLog()
        : m_log(m_folder.Native() + "/opened"),
          m_script(m_folder.Native() + "/opener"),
          m_env("BRINDLECAST_OPENER", (WriteScript(m_script, m_log), m_script.c_str())) {}
    std::vector<std::string> Targets() const {
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> lines;
        if (!genswf::ReadWholeFile(base::encodings::WideFromUtf8(m_log), bytes)) return lines;
        std::string line;
        for (std::uint8_t b : bytes) {
            if (b == '\0') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(b);
            }
        }
        return lines;
    }

private:
    static void WriteScript(const std::string& script, const std::string& log) {
        // Each target ends in a NUL: a name may hold a line break.
        WriteBytes(script, "#!/bin/sh\nprintf '%s\\0' \"$1\" >> '" + log + "'\n");
        ::chmod(script.c_str(), 0700);
    }
    CScratchFolder m_folder;
    std::string m_log;
    std::string m_script;
    CEnvOverride m_env;
};

// A test with the windows on the virtual display, a private registry and installation, and
// the opener's log.
class CWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring reason;
        const char* unavailable = std::getenv("BC_NO_DISPLAY");
        if (!unavailable) windows = ui::OpenWindowSystem(base::encodings::WideFromUtf8(BC_BINARY_DIR "/lib"), &reason);
        if (windows) return;
        const std::string why = unavailable ? unavailable : Utf8(reason);
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "the windows cannot be shown here: " << why;
        GTEST_SKIP() << "the windows cannot be shown here: " << why;
    }

    ui::IWindowSystem* windows = nullptr;
    CUiTestInstallation install;
    COpenerLog opener;
};

}  // namespace windows_test
