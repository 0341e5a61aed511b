// brindlecast --gui and --options as the program runs them (the same command code, in this
// process), their windows answered through GTK on the virtual display: what Publish keeps,
// the question before a movie is replaced, the selected slides, the boxes of a deck that cannot
// be opened, and the exit statuses.
#include "WindowTestSupport.h"

#include "DeckBuilder.h"
#include "EnvOverride.h"
#include "FileSizeLimit.h"
#include "StandardError.h"
#include "SwfTestReader.h"
#include "UnwritableRegistry.h"
#include "Windows.h"
#include "addin/dialogs/ErrorReportDialog.h"
#include "addin/dialogs/OptionsDialog.h"
#include "addin/dialogs/ProgressDialog.h"
#include "addin/dialogs/PublishDialog.h"
#include "base/files/Paths.h"
#include "genswf/utils/RegistryKey.h"
#include "powerpoint/loader/PptLoader.h"
#include "registry/Registry.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace addin;
using namespace windows_test;

namespace {

const std::string kSample = BC_SOURCE_DIR "/examples/sample.ppt";

bool Visible(int dialog, int id) { return gtk_widget_get_visible(Control(dialog, id)); }
bool Sensitive(int dialog, int id) { return gtk_widget_get_sensitive(Control(dialog, id)); }
bool Active(int dialog, int id) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(dialog, id))); }
void Click(int dialog, int id) { gtk_button_clicked(GTK_BUTTON(Control(dialog, id))); }
std::string EntryText(int dialog, int id) { return gtk_entry_get_text(GTK_ENTRY(Control(dialog, id))); }
std::string ButtonLabel(int dialog, int id) { return gtk_button_get_label(GTK_BUTTON(Control(dialog, id))); }

std::string FileText(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!genswf::ReadWholeFile(base::files::WidePath(path), bytes)) return "(none)";
    return std::string(bytes.begin(), bytes.end());
}

int FrameCount(const std::string& path) {
    const std::string bytes = FileText(path);
    return swftest::Read(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).frameCount;
}

// Runs fn in a process of its own, as another program would, and waits for it.
void InAnotherProcess(const std::function<void()>& fn) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        registry::ResetForTesting();
        fn();
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Every name under folder, as the file system has it.
std::vector<std::string> NamesUnder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    return names;
}

// The text of control `id`, a text view, of dialog `dialog`.
std::string TextViewText(int dialog, int id) {
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(Control(dialog, id)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter begin, end;
    gtk_text_buffer_get_bounds(buffer, &begin, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &begin, &end, FALSE);
    const std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Every error report that opens while it lives is read (its details) and closed, so that a case
// that fails cannot hang its test.
class CErrorReports {
public:
    CErrorReports() { m_hook = g_signal_add_emission_hook(m_signal, 0, &CErrorReports::Mapped, &m_said, nullptr); }
    ~CErrorReports() { g_signal_remove_emission_hook(m_signal, m_hook); }
    CErrorReports(const CErrorReports&) = delete;
    CErrorReports& operator=(const CErrorReports&) = delete;

    // The details of the reports shown since the last call.
    std::string Take() { return std::exchange(m_said, std::string()); }

private:
    static gboolean Mapped(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        GtkWidget* widget = count > 0 ? GTK_WIDGET(g_value_get_object(&values[0])) : nullptr;
        if (widget && GTK_IS_WINDOW(widget) && std::string("dialog-261") == gtk_widget_get_name(widget)) {
            std::string* said = static_cast<std::string*>(data);
            WhenIdle([said] {
                *said += TextViewText(261, CErrorReportDialog::IDC_DETAILS);
                Click(261, ui::IDCANCEL);
            });
        }
        return TRUE;
    }

    const guint m_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    gulong m_hook = 0;
    std::string m_said;
};

// Lets the toolkit run until ready() holds, or a minute went by: a guard against a window that
// never comes, not a judge of how soon a busy machine shows it.
bool WaitFor(const std::function<bool()>& ready) {
    const gint64 giveUp = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    while (!ready() && g_get_monotonic_time() < giveUp) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        if (!ready()) g_usleep(10000);
    }
    return ready();
}

class GuiCommand : public CWindowsTest {
protected:
    void SetUp() override {
        CWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The exports make their temporary folders in the test's own.
        tmpdir = std::make_unique<CEnvOverride>("TMPDIR", temp.Native().c_str());
        // Screenshots show a radio button's state at once, not part way through its animation.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        // The compiler is found through its registration, as an installation has it.
        ASSERT_EQ(std::system(("'" BC_BINARY_DIR "/bin/bcregsvr' '" BC_BINARY_DIR "/lib/libtarnquill.so' >/dev/null"
                               " 2>&1")),
                  0);
        registry::ResetForTesting();
        CSettings settings;
        settings.Load();
        settings.OutputFolder = out.Path();
        settings.Save();
    }

    // Runs `brindlecast ARGS` as the program does; the steps answer its windows.
    int Run(const std::vector<std::string>& arguments, std::vector<std::function<void()>> steps) {
        std::vector<std::string> owned = {"brindlecast"};
        owned.insert(owned.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : owned) argv.push_back(argument.data());
        argv.push_back(nullptr);
        CSteps driven(std::move(steps));
        int status = -1;
        EXPECT_TRUE(RunWindowsCommand(static_cast<int>(owned.size()), argv.data(), status));
        EXPECT_TRUE(driven.Done()) << "a step did not run: a window it waited for never came";
        return status;
    }

    std::string Movie() const { return out.Native() + "/sample.swf"; }

    CScratchFolder out;
    CScratchFolder temp;
    std::unique_ptr<CEnvOverride> tmpdir;  // put back before `temp` goes
};

// Publish keeps the user's choices for the next --gui: the folder of the file chosen, the form,
// the transition and its delay; the next run proposes them, and a cancel keeps them as they are.
TEST_F(GuiCommand, PublishKeepsItsChoicesForTheNextRun) {
    CScratchFolder other;
    const int status =
        Run({"--gui", kSample},
            {
                [&] { Click(101, CPublishDialog::IDC_MORE); },
                [&] {
                    Click(101, CPublishDialog::IDC_AUTO_TRANSITION);
                    GtkEditable* duration = GTK_EDITABLE(Control(101, CPublishDialog::IDC_DURATION));
                    gtk_editable_delete_text(duration, 0, -1);
                    gint at = 0;
                    gtk_editable_insert_text(duration, "7", 1, &at);
                    WhenShown(IsFileChooser, [&](GtkWidget* chooser) {
                        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), other.Native().c_str());
                        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "Talk.swf");
                        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
                    });
                    Click(101, CPublishDialog::IDC_BROWSE);
                },
                [&] { Click(101, ui::IDOK); },
            });
    EXPECT_EQ(status, kGuiPublished);
    EXPECT_EQ(FileText(other.Native() + "/Talk.swf").substr(1, 2), "WS");
    CSettings saved;
    saved.Load();
    EXPECT_EQ(saved.OutputFolder, other.Path());
    EXPECT_EQ(saved.PublishDialogShrinked, 0);
    EXPECT_TRUE(saved.AutomaticSlideTransition);
    EXPECT_EQ(saved.AutomaticSlideTransitionDelay, 7);
    EXPECT_EQ(saved.ExportMode, 0);

    // The next run starts from them; its Cancel changes nothing.
    EXPECT_EQ(Run({"--gui", kSample},
                  {
                      [&] {
                          EXPECT_EQ(EntryText(101, CPublishDialog::IDC_FILE_NAME), other.Native() + "/sample.swf");
                          EXPECT_TRUE(Visible(101, CPublishDialog::IDC_LESS));
                          EXPECT_TRUE(Active(101, CPublishDialog::IDC_AUTO_TRANSITION));
                          EXPECT_EQ(EntryText(101, CPublishDialog::IDC_DURATION), "7");
                          Click(101, CPublishDialog::IDC_LESS);
                          Click(101, ui::IDCANCEL);
                      },
                  }),
              kGuiCancelled);
    CSettings after;
    after.Load();
    EXPECT_EQ(after.PublishDialogShrinked, 0);
    EXPECT_EQ(after.OutputFolder, other.Path());
}

// The proposed file exists: Publish asks first, and a closed or refused question writes
// nothing and leaves the window open; Yes replaces it.
TEST_F(GuiCommand, PublishAsksBeforeReplacingTheProposedMovie) {
    WriteBytes(Movie(), "old");
    int questions = 0;
    const auto answer = [&](gint response, bool screenshot) {
        WhenShown(Named("replace-question"), [&, response, screenshot](GtkWidget* question) {
            ++questions;
            gchar* text = nullptr;
            g_object_get(question, "text", &text, nullptr);
            EXPECT_EQ(std::string(text ? text : ""), Movie() + " already exists.\nDo you want to replace it?");
            g_free(text);
            if (screenshot) Screenshot(question, "publish-replace-question");
            gtk_dialog_response(GTK_DIALOG(question), response);
        });
    };
    const int status = Run({"--gui", kSample}, {
                                                   [&] {
                                                       answer(GTK_RESPONSE_DELETE_EVENT, true);
                                                       Click(101, ui::IDOK);
                                                   },
                                                   [&] {
                                                       EXPECT_EQ(questions, 1);
                                                       EXPECT_NE(FindWindow("dialog-101"), nullptr);
                                                       EXPECT_EQ(FileText(Movie()), "old");
                                                       answer(GTK_RESPONSE_NO, false);
                                                       Click(101, ui::IDOK);
                                                   },
                                                   [&] {
                                                       EXPECT_EQ(questions, 2);
                                                       EXPECT_EQ(FileText(Movie()), "old");
                                                       answer(GTK_RESPONSE_YES, false);
                                                       Click(101, ui::IDOK);
                                                   },
                                               });
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(status, kGuiPublished);
    EXPECT_EQ(FileText(Movie()).substr(1, 2), "WS");
}

// "Selected slides" is the --slides range, named beside the button; without a range it cannot
// be chosen.
TEST_F(GuiCommand, SelectedSlidesAreTheGivenRange) {
    const std::size_t slides = PowerPoint::Loader::LoadPresentation(kSample).document->Slides().size();
    ASSERT_GE(slides, 3u);
    EXPECT_EQ(Run({"--gui", kSample},
                  {
                      [&] {
                          Click(101, CPublishDialog::IDC_MORE);
                          EXPECT_FALSE(Sensitive(101, CPublishDialog::IDC_SELECTED_SLIDES));
                          EXPECT_EQ(ButtonLabel(101, CPublishDialog::IDC_SELECTED_SLIDES), "Selected slides");
                          Click(101, ui::IDOK);
                      },
                  }),
              kGuiPublished);
    const int allFrames = FrameCount(Movie());

    EXPECT_EQ(Run({"--gui", "--slides", "3,2", kSample},
                  {
                      [&] {
                          EXPECT_TRUE(Sensitive(101, CPublishDialog::IDC_SELECTED_SLIDES));
                          EXPECT_EQ(ButtonLabel(101, CPublishDialog::IDC_SELECTED_SLIDES), "Selected slides: 2,3");
                          Click(101, CPublishDialog::IDC_SELECTED_SLIDES);
                      },
                      [&] {
                          EXPECT_TRUE(Active(101, CPublishDialog::IDC_SELECTED_SLIDES));
                          Screenshot(FindWindow("dialog-101"), "publish-selected-slides");
                          WhenShown(Named("replace-question"), [](GtkWidget* question) {
                              gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_YES);
                          });
                          Click(101, ui::IDOK);
                      },
                  }),
              kGuiPublished);
    EXPECT_EQ(allFrames - FrameCount(Movie()), static_cast<int>(slides) - 2);
}

// The exit status tells a cancel from a failure, whichever window it came from.
TEST_F(GuiCommand, ACancelHasAStatusOfItsOwn) {
    CScratchFolder blocked;
    WriteBytes(blocked.Native() + "/file", "x");
    const struct {
        const char* what;
        std::function<void()> before;
        std::vector<std::function<void()>> steps;
        int status;
    } cases[] = {
        {"Cancel in the Publish window", nullptr, {[] { Click(101, ui::IDCANCEL); }}, kGuiCancelled},
        {"Cancel during the export",
         nullptr,
         {[] {
             WhenShown(Named("dialog-105"), [](GtkWidget*) { Click(105, ui::IDCANCEL); });
             Click(101, ui::IDOK);
         }},
         kGuiCancelled},
        {"an export that fails",
         [&] {
             CSettings settings;
             settings.Load();
             settings.OutputFolder = blocked.Path() + L"/file/under";
             settings.Save();
         },
         {[] {
             WhenShown(Named("dialog-261"), [](GtkWidget*) { Click(261, ui::IDCANCEL); });
             Click(101, ui::IDOK);
         }},
         kGuiFailed},
    };
    for (const auto& c : cases) {
        if (c.before) c.before();
        EXPECT_EQ(Run({"--gui", kSample}, c.steps), c.status) << c.what;
    }
    EXPECT_EQ(FileText(Movie()), "(none)");
}

// The windows show no warnings: --gui writes them on standard error, the lines the command line
// writes for the same deck.
TEST_F(GuiCommand, TheWarningsGoToStandardErrorAsOnTheCommandLine) {
    // One shape the renderer can only draw as its frame.
    testdeck::Deck deck;
    deck.slides = {
        testdeck::Slide({testdeck::SpShape(203, 1026, 0xA00, {testdeck::ClientAnchor(1440, 576, 2880, 1152)})})};
    const testdeck::Bytes bytes = deck.SavedFile();
    const std::string path = out.Native() + "/warned.ppt";
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    const std::string err = out.Native() + "/command-line.err";
    ASSERT_EQ(std::system(("'" BC_BINARY_DIR "/bin/brindlecast' '" + path + "' -o '" + out.Native() +
                           "/command-line.swf' 2>'" + err + "'")
                              .c_str()),
              0);
    const std::string written = FileText(err);
    EXPECT_EQ(written, "Warning: Slide 1, shape 1 (AutoShape 2): Drawing: shape type 203 is drawn as its frame\n");

    int status = -1;
    const std::string said = StandardErrorOf([&] { status = Run({"--gui", path}, {[] { Click(101, ui::IDOK); }}); });
    EXPECT_EQ(status, kGuiPublished);
    // The toolkit may say things of its own there; the warnings are the command line's lines.
    std::string warnings;
    for (std::size_t at = said.find("Warning: "); at != std::string::npos; at = said.find("Warning: ", at + 1))
        warnings += said.substr(at, said.find('\n', at) + 1 - at);
    EXPECT_EQ(warnings, written) << said;

    // An export that fails wrote no movie to warn about, though reading its deck found a shape
    // without a place; its error is the error report's.
    testdeck::Deck unanchored;
    unanchored.slides = {testdeck::Slide({testdeck::SpShape(1, 1026, 0xA00, {})})};
    const testdeck::Bytes unanchoredBytes = unanchored.SavedFile();
    const std::string unanchoredPath = out.Native() + "/unanchored.ppt";
    WriteBytes(unanchoredPath, std::string(unanchoredBytes.begin(), unanchoredBytes.end()));
    CSettings settings;
    settings.Load();
    settings.OutputFolder = base::files::WidePath(path + "/under");
    settings.Save();
    const std::string failed = StandardErrorOf([&] {
        status = Run({"--gui", unanchoredPath}, {[] {
                         WhenShown(Named("dialog-261"), [](GtkWidget*) { Click(261, ui::IDCANCEL); });
                         Click(101, ui::IDOK);
                     }});
    });
    EXPECT_EQ(status, kGuiFailed);
    EXPECT_EQ(failed.find("Warning: "), std::string::npos) << failed;
}

// Checks the message box: centred on what lies below it (the screen or the window it belongs
// to), holding the keyboard though no window manager runs here, and saying `said`; then OK.
void CheckMessageBox(GtkWidget* box, const std::string& said, const std::string& screenshot) {
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(WaitFor([&] { return gtk_window_is_active(GTK_WINDOW(box)); })) << "the box does not have the keyboard";
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    EXPECT_NE(std::string(text ? text : "").find(said), std::string::npos) << (text ? text : "");
    g_free(text);
    GdkRectangle below{};
    if (GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(box))) {
        gtk_window_get_position(parent, &below.x, &below.y);
        gtk_window_get_size(parent, &below.width, &below.height);
    } else {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor) monitor = gdk_display_get_monitor(display, 0);
        ASSERT_NE(monitor, nullptr);
        gdk_monitor_get_geometry(monitor, &below);
    }
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(box), &x, &y);
    gtk_window_get_size(GTK_WINDOW(box), &width, &height);
    EXPECT_NEAR(x + width / 2, below.x + below.width / 2, 4) << said;
    EXPECT_NEAR(y + height / 2, below.y + below.height / 2, 4) << said;
    if (!screenshot.empty()) Screenshot(box, screenshot);
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
}

// What --gui cannot go on with is said in a box before the user, and the status says why.
TEST_F(GuiCommand, ErrorsAreSaidInACentredBoxThatHasTheKeyboard) {
    const std::string deck = out.Native() + "/notes.ppt";
    WriteBytes(deck, "these are not slides");
    // The pointer away from where the boxes come: the server gives the keyboard to the window
    // under it when no one hands it over.
    GdkDisplay* display = gdk_display_get_default();
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                    gdk_display_get_default_screen(display), 0, 0);
    gdk_display_sync(display);
    int boxes = 0;
    const auto box = [&](const std::string& said, const std::string& screenshot) {
        return [&, said, screenshot] {
            ++boxes;
            CheckMessageBox(FindWindow("message-box"), said, screenshot);
        };
    };
    // Said as the command line says it: the name as given and the reason once.
    EXPECT_EQ(Run({"--gui", deck}, {box("notes.ppt' cannot be opened: it is not a PowerPoint 97-2003 presentation",
                                        "deck-cannot-be-opened")}),
              kGuiFailed);
    EXPECT_EQ(Run({"--gui", out.Native() + "/gone.ppt"}, {box("gone.ppt' does not exist.", "")}), kGuiFailed);
    EXPECT_EQ(Run({"--gui", "--slides", "2,99", kSample}, {box("--slides 2,99: the presentation has", "")}),
              kGuiBadArguments);
    // A slide duration Publish cannot take: said over the Publish window, which stays. The
    // window opens in its long form, so that no resize is under way as the box is centred.
    CSettings settings;
    settings.Load();
    settings.PublishDialogShrinked = 0;
    settings.Save();
    const std::function<void()> refusedDuration = [&] {
        Click(101, CPublishDialog::IDC_AUTO_TRANSITION);
        gtk_editable_delete_text(GTK_EDITABLE(Control(101, CPublishDialog::IDC_DURATION)), 0, -1);
        WhenShown(Named("message-box"), [&](GtkWidget* shown) {
            ++boxes;
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(FindWindow("dialog-101")));
            CheckMessageBox(shown, "The slide duration must be", "");
        });
        Click(101, ui::IDOK);
    };
    EXPECT_EQ(Run({"--gui", kSample}, {refusedDuration, [] { Click(101, ui::IDCANCEL); }}), kGuiCancelled);
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(FileText(Movie()), "(none)");
}

// The Options window's image quality is kept for later runs, as "Keep original" is.
TEST_F(GuiCommand, TheOptionsWindowKeepsTheImageQuality) {
    EXPECT_EQ(Run({"--options"}, {[] {
                      gtk_range_set_value(GTK_RANGE(Control(112, COptionsDialog::IDC_IMAGE_QUALITY)), 30);
                      Click(112, ui::IDOK);
                  }}),
              0);
    CSettings saved;
    saved.Load();
    EXPECT_EQ(saved.ImageQuality, 30);
    EXPECT_FALSE(saved.KeepOriginalImageQuality);
    // The next window shows it.
    EXPECT_EQ(Run({"--options"}, {[] {
                      EXPECT_EQ(gtk_range_get_value(GTK_RANGE(Control(112, COptionsDialog::IDC_IMAGE_QUALITY))), 30);
                      Click(112, ui::IDCANCEL);
                  }}),
              0);
}

// Choices a window cannot keep are told in a box and on standard error, naming the registry file
// and the reason, and the registry keeps what it held. Options then fails; Publish has published
// its movie, and its status says so. The fault comes as the window saves: Publish's once the
// export is done, which writes files of its own.
TEST_F(GuiCommand, ChoicesThatCannotBeKeptAreToldInABox) {
    using bctest::RegistryFault;
    const struct {
        const char* what;
        bool publish;
        RegistryFault fault;
        const char* screenshot;
    } cases[] = {
        {"Options on a full disk", false, RegistryFault::kFullDisk, "options-not-kept"},
        {"Options with a folder where the lock file is opened", false, RegistryFault::kFolderAtLockFile, ""},
        {"Publish on a full disk", true, RegistryFault::kFullDisk, "publish-not-kept"},
        {"Publish with a folder where the lock file is opened", true, RegistryFault::kFolderAtLockFile, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bctest::CUnwritableRegistry registry(c.fault, install.registry.Folder().Native());
        const std::string line =
            std::string(c.publish ? "The movie was published, but the Publish window's choices cannot be kept for the "
                                    "next time"
                                  : "The options cannot be kept for later runs") +
            ": the registry file '" + registry.HiveFile() + "' cannot be written: " + registry.Reason() + ".";
        int boxes = 0;
        const auto told = [&] {
            WhenShown(Named("message-box"), [&](GtkWidget* box) {
                ++boxes;
                registry.Lift();
                CheckMessageBox(box, line, c.screenshot);
            });
        };
        std::vector<std::function<void()>> steps;
        if (c.publish) {
            steps = {
                // The long form: a choice the registry does not hold yet.
                [] { Click(101, CPublishDialog::IDC_MORE); },
                [&] {
                    WhenShown(Named("dialog-105"), [&](GtkWidget* progress) {
                        g_signal_connect(progress, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer fault) {
                                             static_cast<bctest::CUnwritableRegistry*>(fault)->Arm();
                                         }),
                                         &registry);
                    });
                    told();
                    Click(101, ui::IDOK);
                },
            };
        } else {
            steps = {[&] {
                gtk_range_set_value(GTK_RANGE(Control(112, COptionsDialog::IDC_IMAGE_QUALITY)), 30);
                registry.Arm();
                told();
                Click(112, ui::IDOK);
            }};
        }
        int status = -1;
        const std::vector<std::string> command =
            c.publish ? std::vector<std::string>{"--gui", kSample} : std::vector<std::string>{"--options"};
        const std::string said = StandardErrorOf([&] { status = Run(command, steps); });
        EXPECT_EQ(status, c.publish ? kGuiPublished : 1);
        EXPECT_EQ(boxes, 1) << "a box says the choices were not kept";
        EXPECT_NE(said.find("brindlecast: " + line + "\n"), std::string::npos)
            << "standard error says the choices were not kept; it said: " << said;
        EXPECT_EQ(bctest::FilesUnder(registry.Folder()), registry.Before());
        if (c.publish) {
            EXPECT_EQ(FileText(Movie()).substr(1, 2), "WS");
            std::remove(Movie().c_str());
        }
    }
}

// Another program keeps new choices while a window is open: each window saves only its own, so
// what the other kept stays, and an export takes the Options window's as they are when it starts.
TEST_F(GuiCommand, EachWindowSavesOnlyItsOwnChoices) {
    const std::wstring product = L"Software\\Ombrel Works\\Brindlecast 1 Roru";
    const std::wstring options = product + L"\\Options";
    const std::wstring publish = product + L"\\Publish";
    // Kept when the Publish window opens: pictures as they are.
    CSettings before;
    before.Load();
    before.KeepOriginalImageQuality = true;
    before.ImageQuality = 100;
    before.Save();
    EXPECT_EQ(
        Run({"--gui", kSample},
            {
                [&] {
                    InAnotherProcess([&] {
                        registry::WriteDword(HKEY_CURRENT_USER, options, L"KeepOriginalImageQuality", 0);
                        registry::WriteDword(HKEY_CURRENT_USER, options, L"ImageQuality", 5);
                        registry::WriteDword(HKEY_CURRENT_USER, options, L"LanguageId", 2057);
                    });
                },
                [&] {
                    // And again while the export runs, which goes on with
                    // what it took.
                    WhenShown(Named("dialog-105"), [&](GtkWidget*) {
                        InAnotherProcess([&] { registry::WriteDword(HKEY_CURRENT_USER, options, L"ImageQuality", 7); });
                    });
                    Click(101, ui::IDOK);
                },
            }),
        kGuiPublished);
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, options, L"KeepOriginalImageQuality"), 0u);
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, options, L"ImageQuality"), 7u);
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, options, L"LanguageId"), 2057u);
    // The movie is the one of a run that had quality 5 kept from its start.
    const std::string changedMeanwhile = FileText(Movie());
    ASSERT_EQ(std::remove(Movie().c_str()), 0);
    registry::WriteDword(HKEY_CURRENT_USER, options, L"ImageQuality", 5);
    EXPECT_EQ(Run({"--gui", kSample}, {[] { Click(101, ui::IDOK); }}), kGuiPublished);
    EXPECT_TRUE(FileText(Movie()) == changedMeanwhile) << "the export did not take the quality kept meanwhile";

    // The Options window leaves what another program chose in Publish meanwhile.
    EXPECT_EQ(Run({"--options"}, {[&] {
                      InAnotherProcess([&] {
                          registry::WriteString(HKEY_CURRENT_USER, publish, L"Output Folder", L"/elsewhere");
                          registry::WriteString(HKEY_CURRENT_USER, publish, L"Export Slide Range",
                                                L"EXPORT_CURRENT_SLIDE");
                          registry::WriteString(HKEY_CURRENT_USER, options, L"PublishDialogState", L"EXPANDED");
                          registry::WriteDword(HKEY_CURRENT_USER, options, L"AutomaticSlideTransition", 1);
                          registry::WriteDword(HKEY_CURRENT_USER, options, L"AutomaticSlideTransitionDelay", 9);
                      });
                      gtk_range_set_value(GTK_RANGE(Control(112, COptionsDialog::IDC_IMAGE_QUALITY)), 30);
                      Click(112, ui::IDOK);
                  }}),
              0);
    CSettings after;
    after.Load();
    EXPECT_EQ(after.OutputFolder, L"/elsewhere");
    EXPECT_EQ(after.ExportMode, 2);
    EXPECT_EQ(after.PublishDialogShrinked, 0);
    EXPECT_TRUE(after.AutomaticSlideTransition);
    EXPECT_EQ(after.AutomaticSlideTransitionDelay, 9);
    EXPECT_EQ(after.ImageQuality, 30);
}

// A name is bytes: one that is not UTF-8 reaches the disk byte for byte, whether the registry
// kept its folder, the window chose it or the presentation's own name proposed it, and so do a
// backslash and control characters in a name. The window and its messages show such bytes as
// \xFF, and control characters by their bytes the same way.
TEST_F(GuiCommand, NamesThatAreNotUtf8ReachTheDiskByteForByte) {
    const auto chooseInWindow = [](std::function<void(GtkFileChooser*)> choose) {
        WhenShown(IsFileChooser, [choose](GtkWidget* chooser) {
            choose(GTK_FILE_CHOOSER(chooser));
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        });
        Click(101, CPublishDialog::IDC_BROWSE);
    };
    const struct {
        const char* what;
        std::string keptFolder;  // under the case's folder
        bool ownDeck;            // the sample under a name that is not UTF-8, else as it is
        std::function<void(const std::string& root)> inPublish;
        std::string shown;                  // the output file as the window shows it, under the case's folder
        std::string written;                // the movie's name under the case's folder; empty: none
        std::string deckName = "deck\xFC";  // of the own deck, without ".ppt"
        std::string reportedFolder = "/file\\xFE/under";  // as the error names it
    } cases[] = {
        {"the folder kept in the registry", "kept\xFE", false, nullptr, "/kept\\xFE/sample.swf", "kept\xFE/sample.swf"},
        {"a folder chosen in the window", "", false,
         [&](const std::string& root) {
             ASSERT_EQ(::mkdir((root + "/chosen\xFD").c_str(), 0700), 0);
             chooseInWindow([root](GtkFileChooser* chooser) {
                 gtk_file_chooser_set_current_folder(chooser, (root + "/chosen\xFD").c_str());
                 gtk_file_chooser_set_current_name(chooser, "Talk.swf");
             });
         },
         "/sample.swf", "chosen\xFD/Talk.swf"},
        {"a name with a backslash chosen in the window", "", false,
         [&](const std::string&) {
             chooseInWindow([](GtkFileChooser* chooser) { gtk_file_chooser_set_current_name(chooser, "a\\b.swf"); });
         },
         "/sample.swf", "a\\b.swf"},
        {"the presentation's own name", "", true, nullptr, "/deck\\xFC.swf", "deck\xFC.swf"},
        {"that name taken unchanged in the window", "", true,
         [&](const std::string&) { chooseInWindow([](GtkFileChooser*) {}); }, "/deck\\xFC.swf", "deck\xFC.swf"},
        {"a folder that cannot be made, named in the error", "file\xFE/under", false,
         [](const std::string& root) { WriteBytes(root + "/file\xFE", "in the way"); }, "/file\\xFE/under/sample.swf",
         ""},
        {"a name holding a line break and an escape sequence", "", true, nullptr, "/deck\\x0A\\x1B[7m.swf",
         "deck\n\x1B[7m.swf", "deck\n\x1B[7m"},
        {"a folder so named that cannot be made", "file\n\x1B/under", false,
         [](const std::string& root) { WriteBytes(root + "/file\n\x1B", "in the way"); },
         "/file\\x0A\\x1B/under/sample.swf", "", "deck\xFC", "/file\\x0A\\x1B/under"},
    };
    CErrorReports reports;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder folder;
        const std::string root = folder.Native();
        CSettings settings;
        settings.Load();
        settings.OutputFolder = base::files::WidePath(c.keptFolder.empty() ? root : root + "/" + c.keptFolder);
        settings.Save();
        std::string deck = kSample;
        if (c.ownDeck) {
            deck = root + "/" + c.deckName + ".ppt";
            ASSERT_EQ(::symlink(kSample.c_str(), deck.c_str()), 0);
        }
        const int status =
            Run({"--gui", deck}, {[&] {
                                      EXPECT_EQ(EntryText(101, CPublishDialog::IDC_FILE_NAME), root + c.shown);
                                      if (c.inPublish) c.inPublish(root);
                                  },
                                  [] { Click(101, ui::IDOK); }});
        EXPECT_EQ(status, c.written.empty() ? kGuiFailed : kGuiPublished);
        const std::string reported = reports.Take();
        // Only the folder that cannot be made has an error; it names the folder with its bytes.
        if (c.written.empty())
            EXPECT_NE(reported.find("'" + root + c.reportedFolder + "'"), std::string::npos) << reported;
        else
            EXPECT_EQ(reported, "");
        EXPECT_EQ(reported.find("\xEF\xBF\xBD"), std::string::npos) << reported;
        if (!c.written.empty()) {
            EXPECT_EQ(FileText(root + "/" + c.written).substr(1, 2), "WS");
            // The desktop is handed the movie by the same name.
            ASSERT_FALSE(opener.Targets().empty());
            EXPECT_EQ(opener.Targets().back(), root + "/" + c.written);
        }
        for (const std::string& name : NamesUnder(root))
            EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
        // The registry keeps the folder as the file system has it.
        CSettings saved;
        saved.Load();
        if (!c.written.empty())
            EXPECT_EQ(base::files::NativePath(saved.OutputFolder), base::files::FolderOf(root + "/" + c.written));
    }
}

// A temporary file the disk will not take is shown as the file error it is, as the command line
// says it: the temporary folder's message, the file and the system's reason, never PowerPoint's
// error; no movie is written and nothing stays in the temporary folder.
TEST_F(GuiCommand, AFullTemporaryDiskIsShownAsAFileError) {
    CErrorReports reports;
    CScratchFolder tmp;
    CEnvOverride tmpdir("TMPDIR", tmp.Native().c_str());
    int status = -1;
    {
        // Past the sample's pictures, short of its copy.
        CFileSizeLimit full(128 * 1024);
        status = Run({"--gui", kSample}, {[] { Click(101, ui::IDOK); }});
    }
    EXPECT_EQ(status, kGuiFailed);
    const std::string said = reports.Take();
    EXPECT_EQ(said.rfind("The temporary folder cannot be created or written to.", 0), 0u) << said;
    EXPECT_NE(said.find("/~tmp.ppt: " + std::string(std::strerror(EFBIG))), std::string::npos) << said;
    EXPECT_EQ(said.find("PowerPoint"), std::string::npos) << said;
    EXPECT_EQ(FileText(Movie()), "(none)");
    EXPECT_TRUE(NamesUnder(tmp.Native()).empty());
}

// The file chooser of --gui without a presentation opens centred on the screen, as the other
// windows do.
TEST_F(GuiCommand, TheFileChooserOpensCentred) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    ASSERT_NE(monitor, nullptr);
    GdkRectangle screen{};
    gdk_monitor_get_geometry(monitor, &screen);
    EXPECT_EQ(Run({"--gui"}, {[&] {
                      WhenShown(IsFileChooser, [&](GtkWidget* chooser) {
                          int x = 0, y = 0, width = 0, height = 0;
                          EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(chooser); }));
                          gtk_window_get_position(GTK_WINDOW(chooser), &x, &y);
                          gtk_window_get_size(GTK_WINDOW(chooser), &width, &height);
                          EXPECT_NEAR(x + width / 2, screen.x + screen.width / 2, 4);
                          EXPECT_NEAR(y + height / 2, screen.y + screen.height / 2, 4);
                          Screenshot(chooser, "gui-file-chooser");
                          gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
                      });
                  }}),
              kGuiCancelled);
}

// A presentation chosen in --gui's file chooser is read by its bytes, and its movie takes its
// name.
TEST_F(GuiCommand, APresentationChosenInTheWindowIsReadByItsBytes) {
    const std::string deck = out.Native() + "/deck\xFC.ppt";
    ASSERT_EQ(::symlink(kSample.c_str(), deck.c_str()), 0);
    EXPECT_EQ(Run({"--gui"}, {[&] {
                      WhenShown(IsFileChooser, [&](GtkWidget* chooser) {
                          // The chooser selects the file once it has read its folder.
                          gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), deck.c_str());
                          const bool selected = WaitFor([&] {
                              gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
                              const bool same = name && deck == name;
                              g_free(name);
                              return same;
                          });
                          EXPECT_TRUE(selected) << "the chooser did not select the presentation";
                          gtk_dialog_response(GTK_DIALOG(chooser),
                                              selected ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
                      });
                      WhenShown(Named("dialog-101"), [](GtkWidget*) { Click(101, ui::IDOK); });
                  }}),
              kGuiPublished);
    EXPECT_EQ(FileText(out.Native() + "/deck\xFC.swf").substr(1, 2), "WS");
}

// A language no installed one has is refused under --gui as on the command line: with the
// installed ones and their ids.
TEST_F(GuiCommand, ALanguageThatIsNotInstalledIsRefusedWithThoseThatAre) {
    int status = -1;
    const std::string said = StandardErrorOf([&] { status = Run({"--gui", "--lang", "1031", kSample}, {}); });
    EXPECT_EQ(status, kGuiBadArguments);
    EXPECT_NE(said.find("--lang 1031: no language 1031 is installed: installed are English (US) 1033, "),
              std::string::npos)
        << said;
}

}  // namespace
