// The add-in's windows, built from their templates and driven through GTK on a virtual
// display: every click, field and file choice goes through the widgets, and what the dialogs
// did is read back from them and from the settings.
#include "WindowTestSupport.h"

#include "EnvOverride.h"
#include "FakeConverter.h"
#include "addin/control/BrindlecastFree.h"
#include "addin/converter/PresentationConverter.h"
#include "addin/dialogs/AboutDialog.h"
#include "addin/dialogs/ErrorReportDialog.h"
#include "addin/dialogs/OptionsDialog.h"
#include "addin/dialogs/ProgressDialog.h"
#include "addin/dialogs/PublishDialog.h"
#include "base/encodings/TextEncoding.h"
#include "com/ComBstr.h"
#include "genswf/utils/Exceptions.h"
#include "powerpoint/host/PowerPointHost.h"
#include "powerpoint/loader/PptLoader.h"
#include "ui/DialogTemplate.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace addin;
using namespace windows_test;
using PowerPoint::Host::CHostDocument;

namespace {

// These helpers look up the widget by the names the windows give it at the moment of the call, so
// they only work while that dialog is shown.
std::string EntryText(int dialog, int id) { return gtk_entry_get_text(GTK_ENTRY(Control(dialog, id))); }
bool Visible(int dialog, int id) { return gtk_widget_get_visible(Control(dialog, id)); }
bool Sensitive(int dialog, int id) { return gtk_widget_get_sensitive(Control(dialog, id)); }
// gtk_button_clicked emits the button's clicked signal directly, so the dialog's handler runs
// inside this call. If that handler opens a window with a loop of its own, Click returns only
// after that window is answered, which is why the answers are queued with WhenShown before the
// click.
void Click(int dialog, int id) { gtk_button_clicked(GTK_BUTTON(Control(dialog, id))); }

// The height a window asks for: its client area's, as the dialog last set it.
int WindowHeight(GtkWidget* window) {
    // The preferred size is read instead of the allocation, so comparing the short and long forms
    // does not depend on when the display server applies a resize.
    GtkRequisition natural;
    gtk_widget_get_preferred_size(window, nullptr, &natural);
    return natural.height;
}

// A file that cannot be read yields "(none)", so an EXPECT_EQ against "old" fails with a readable
// value instead of stopping the test.
std::string FileText(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    if (!genswf::ReadWholeFile(path, bytes)) return "(none)";
    return std::string(bytes.begin(), bytes.end());
}

// Answers the file chooser: the file `name` in folder.
void AnswerChooser(GtkWidget* chooser, const std::string& folder, const std::string& name) {
    // The folder is set first and the bare name after; answering with ACCEPT makes the chooser's
    // run return as if the user pressed its accept button.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
}

using PublishWindow = CWindowsTest;

// The publish window is driven in both forms: short and long views, the slide and transition
// fields, Browse with a refused replace, and the banner link. The test then checks what OK saves
// and that a second opening followed by Cancel saves nothing.
TEST_F(PublishWindow, BothFormsTheBrowseResultAndWhatPublishSaves) {
    // Taken.swf already exists, so choosing "Taken" in the chooser leads to the replace question.
    CScratchFolder out;
    WriteBytes(out.Native() + "/Taken.swf", "old");
    install.settings.OutputFolder = out.Path();
    // The dialog opens in its short form, All slides is selected and automatic transition is off;
    // the checks after OK show each of these changed.
    install.settings.PublishDialogShrinked = 1;
    install.settings.ExportMode = 0;
    install.settings.AutomaticSlideTransition = false;
    install.settings.AutomaticSlideTransitionDelay = 5;
    // The document's name decides the proposed output: "Quarterly.ppt" in folder out becomes
    // out/Quarterly.swf in the file field.
    auto document = CHostDocument::Create();
    document->name = L"Quarterly.ppt";
    CWindowView view(*windows);
    // This is set by the first step and read by the third, once More has grown the window.
    int shortHeight = 0;
    {
        // The dialog lives in this block, so it is destroyed before the settings are read back
        // from the private registry.
        CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
        // The constructor queues the first step with WhenIdle. That step runs once RunPublish has
        // shown the window and its loop goes idle, and each later step waits for the idle moment
        // after the one before.
        CSteps steps({
            [&] {
                // The short form, as the settings left it: the file, the banner and the buttons.
                GtkWidget* window = FindWindow("dialog-101");
                ASSERT_NE(window, nullptr);
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Publish presentation");
                // Every long-form control is hidden while the form is short; the third step checks
                // the same list shown.
                for (int id : CPublishDialog::LongFormControls()) EXPECT_FALSE(Visible(101, id)) << id;
                EXPECT_TRUE(Visible(101, CPublishDialog::IDC_MORE));
                EXPECT_FALSE(Visible(101, CPublishDialog::IDC_LESS));
                EXPECT_EQ(EntryText(101, CPublishDialog::IDC_FILE_NAME), Utf8(out.Path() + L"/Quarterly.swf"));
                // The path can only change through Browse, never by typing.
                EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(Control(101, CPublishDialog::IDC_FILE_NAME))));
                // The banner: its picture fills the control, the slogan drawn over the bitmap.
                const ui::CControlState& banner = dialog.Control(CPublishDialog::IDC_BANNER);
                // The dialog's own record of the banner is checked against the control's
                // rectangle, so the picture must be scaled to the control and not drawn at its own
                // size.
                ASSERT_NE(banner.picture, nullptr);
                EXPECT_EQ(banner.picture->width, banner.rect.Width());
                EXPECT_EQ(banner.picture->height, banner.rect.Height());
                EXPECT_FALSE(dialog.GetBannerLines().empty());
                shortHeight = WindowHeight(window);
                Screenshot(window, "publish-short");
            },
            [&] { Click(101, CPublishDialog::IDC_MORE); },
            [&] {
                GtkWidget* window = FindWindow("dialog-101");
                for (int id : CPublishDialog::LongFormControls()) EXPECT_TRUE(Visible(101, id)) << id;
                EXPECT_FALSE(Visible(101, CPublishDialog::IDC_MORE));
                EXPECT_TRUE(Visible(101, CPublishDialog::IDC_LESS));
                // The long form must be more than 100 pixels taller than the short one, so a few
                // extra pixels do not count as the form having opened.
                EXPECT_GT(WindowHeight(window), shortHeight + 100);
                // The movie's size at the scale, in fields nobody can type into.
                for (int id : {CPublishDialog::IDC_WIDTH, CPublishDialog::IDC_HEIGHT, CPublishDialog::IDC_SCALE}) {
                    // Each entry shows what the dialog holds for the control, so the widget and
                    // the dialog's state agree.
                    EXPECT_EQ(EntryText(101, id), Utf8(dialog.GetItemText(id))) << id;
                    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(Control(101, id)))) << id;
                }
                EXPECT_EQ(EntryText(101, CPublishDialog::IDC_SCALE), "100");
                // All slides is selected because the settings start with ExportMode 0.
                EXPECT_TRUE(
                    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(101, CPublishDialog::IDC_ALL_SLIDES))));
                // Duration is greyed because the settings start with AutomaticSlideTransition
                // false.
                EXPECT_FALSE(Sensitive(101, CPublishDialog::IDC_DURATION));
                Screenshot(window, "publish-long");
            },
            [&] {
                // After Current slide is chosen, GetExportMode reports 2; the settings read back
                // after OK show the same value.
                Click(101, CPublishDialog::IDC_CURRENT_SLIDE);
                // Ticking automatic transition enables the duration field and its seconds label
                // together.
                Click(101, CPublishDialog::IDC_AUTO_TRANSITION);
                EXPECT_TRUE(Sensitive(101, CPublishDialog::IDC_DURATION));
                EXPECT_TRUE(Sensitive(101, CPublishDialog::IDC_SECONDS_LABEL));
                GtkEditable* duration = GTK_EDITABLE(Control(101, CPublishDialog::IDC_DURATION));
                // Deleting from 0 to -1 removes the whole text, so what the inserts leave can be
                // checked exactly.
                gtk_editable_delete_text(duration, 0, -1);
                gint at = 0;
                // The whole insertion is refused, not just the letter, so the field stays empty
                // and the next insert starts again at position 0.
                gtk_editable_insert_text(duration, "9x", 2, &at);  // not a number: refused
                EXPECT_EQ(EntryText(101, CPublishDialog::IDC_DURATION), "");
                // A digit is accepted and the dialog's delay becomes 9, up from the 5 the settings
                // started with.
                gtk_editable_insert_text(duration, "9", 1, &at);
                EXPECT_EQ(dialog.GetExportMode(), 2);
                EXPECT_TRUE(dialog.GetAutomaticSlideTransition());
                EXPECT_EQ(dialog.GetAutomaticSlideTransitionDelay(), 9);
            },
            [&] {
                // Browse: a name without extension gets ".swf"; it is taken, and the answer
                // "No" to replacing it brings the chooser back for another name.
                WhenShown(IsFileChooser, [&](GtkWidget* chooser) {
                    // The chooser offers one filter for the movie type, and it is the one
                    // selected.
                    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
                    ASSERT_NE(filter, nullptr);
                    EXPECT_STREQ(gtk_file_filter_get_name(filter), "Flash movies (*.swf)");
                    gchar* proposed = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
                    EXPECT_STREQ(proposed, "Quarterly.swf");
                    g_free(proposed);
                    // This wait is registered before the chooser is answered, because the answer
                    // raises the replace question inside the click's nested loop.
                    WhenShown(Named("replace-question"), [&](GtkWidget* question) {
                        // This second chooser wait is set up before "No" is given, since "No"
                        // reopens the chooser at once.
                        WhenShown(IsFileChooser,
                                  [&](GtkWidget* again) { AnswerChooser(again, out.Native(), "Other"); });
                        gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_NO);
                    });
                    // "Taken" has no extension, so it becomes Taken.swf, which exists, and that
                    // triggers the question.
                    AnswerChooser(chooser, out.Native(), "Taken");
                });
                // Control 203 opens the chooser the waits above answer. This call returns only
                // after chooser, question and second chooser are all done, so the checks below see
                // the final result.
                Click(101, 203);
                // "Other" was given without an extension and comes back as Other.swf in the dialog
                // and in the field.
                EXPECT_EQ(dialog.GetOutputFilePath(), out.Path() + L"/Other.swf");
                EXPECT_EQ(EntryText(101, CPublishDialog::IDC_FILE_NAME), Utf8(out.Path() + L"/Other.swf"));
            },
            [&] {
                // The banner's click opens the maker's page.
                GtkWidget* banner = Control(101, CPublishDialog::IDC_BANNER);
                // The press is sent to the banner widget's own window, at a point inside the
                // control.
                Pointer(banner, 20, 20, true);
                // Exactly one target is logged, the page address, handed to the desktop opener
                // that the fixture's COpenerLog replaced.
                EXPECT_EQ(opener.Targets(), std::vector<std::string>{"https://ombrel-works.example/products/"});
                // The banner's window has a cursor of its own set, not the default arrow.
                EXPECT_NE(gdk_window_get_cursor(gtk_widget_get_window(banner)), nullptr);  // a hand
            },
            [&] { Click(101, ui::IDOK); },
        });
        // RunPublish runs the dialog's loop, in which the steps above run, and returns the id of
        // the button that closed it.
        EXPECT_EQ(view.RunPublish(dialog), ui::IDOK);
        // Done is true only when every step has run and none is still running.
        EXPECT_TRUE(steps.Done());
    }
    // A fresh CSettings loaded from the registry shows what OK wrote, not what the dialog changed
    // in memory.
    CSettings saved;
    saved.Load();
    EXPECT_EQ(saved.ExportMode, 2);
    EXPECT_EQ(saved.OutputFolder, out.Path());
    EXPECT_TRUE(saved.AutomaticSlideTransition);
    EXPECT_EQ(saved.AutomaticSlideTransitionDelay, 9);
    // The form was left long, so the short flag is saved as 0.
    EXPECT_EQ(saved.PublishDialogShrinked, 0);
    // The chosen file goes into the in-memory settings the dialog was given.
    EXPECT_EQ(install.settings.OutputFilePath, out.Path() + L"/Other.swf");
    // The existing movie keeps its content because the replace question was answered "No".
    EXPECT_EQ(FileText(out.Path() + L"/Taken.swf"), "old");

    // Opened again: the long form it was left in; Cancel saves nothing.
    {
        // The dialog reopens with the settings the first run left: long form and Current slide.
        CPublishDialog dialog(document->Presentation(), nullptr, &install.settings);
        CSteps steps({
            [&] {
                EXPECT_TRUE(Visible(101, CPublishDialog::IDC_LESS));
                EXPECT_TRUE(
                    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(101, CPublishDialog::IDC_CURRENT_SLIDE))));
                // The form and slide choice are changed, then Cancel must drop those changes.
                Click(101, CPublishDialog::IDC_ALL_SLIDES);
                Click(101, CPublishDialog::IDC_LESS);
                Click(101, ui::IDCANCEL);
            },
        });
        EXPECT_EQ(view.RunPublish(dialog), ui::IDCANCEL);
        EXPECT_TRUE(steps.Done());
    }
    // The settings are reloaded after Cancel and still hold export mode 2 and the long form,
    // though the dialog was switched to All slides and the short form.
    CSettings after;
    after.Load();
    EXPECT_EQ(after.ExportMode, 2);
    EXPECT_EQ(after.PublishDialogShrinked, 0);
}

// A progress dialog whose converter is CFakeConverter running the test's step instead of a real
// export. It counts every error it is asked to show, and opens the error window only when
// showErrors is true.
class CFakeProgressDialog : public CProgressDialog {
public:
    // With the clock always at 0, no time-based pump happens on its own; the loop runs only where
    // the step calls into the sink.
    CFakeProgressDialog(CSettings* settings, std::function<void(genswf::CProgressSink&)> step, bool showErrors)
        : CProgressDialog(nullptr, nullptr, settings), m_step(std::move(step)), m_showErrors(showErrors) {
        // No pump but the ones the test asks for.
        SetClock([] { return 0u; });
    }
    // This counts every ShowError call, whether or not the window was opened.
    int errors = 0;

protected:
    // Each converter the dialog creates runs m_step with this dialog as its progress sink.
    std::unique_ptr<CPresentationConverter> CreateConverter() override {
        return std::make_unique<CFakeConverter>(GetSettings(), this, m_step);
    }
    // With showErrors false, a failure is counted but opens no window, so a test expecting no
    // error never blocks on a dialog.
    void ShowError(const std::wstring& caption, const std::wstring& description) override {
        ++errors;
        if (m_showErrors) CProgressDialog::ShowError(caption, description);
    }

private:
    std::function<void(genswf::CProgressSink&)> m_step;
    bool m_showErrors;
};

using ProgressWindow = CWindowsTest;

// A cancel pressed during the export must stop it before the movie is written: the earlier
// Deck.swf keeps its content, no error is reported, and the window closes.
TEST_F(ProgressWindow, ACancelPressedBeforeTheWriteKeepsTheEarlierMovie) {
    CScratchFolder out;
    WriteBytes(out.Native() + "/Deck.swf", "old");
    install.settings.OutputFilePath = out.Path() + L"/Deck.swf";
    install.settings.PresentationName = L"Deck";
    CWindowView view(*windows);
    // These flags prove that the two idle callbacks actually ran; otherwise their checks would
    // never fail.
    bool shown = false;
    bool pressed = false;
    CFakeProgressDialog dialog(
        &install.settings,
        [&](genswf::CProgressSink& sink) {
            // The sink takes zero-based positions: slide 1 and shape 1 are shown as "Slide 2 of 3"
            // and "Shape 2 of 4".
            sink.SetTask(genswf::TASK_EXPORT_BACKGROUNDS);
            sink.SetSlideCount(3);
            sink.SetSlide(1);
            sink.SetShapeCount(4);
            sink.SetShape(1);
            // This runs at the next pump of the loop, after the counts set above have reached the
            // window's labels and bars.
            WhenIdle([&] {
                // Slide 2 of 3, shape 2 of 4: the slide bar at (10 + 2 * 10 / 4) / 30.
                GtkWidget* window = FindWindow("dialog-105");
                ASSERT_NE(window, nullptr);
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Exporting \"Deck\"");
                const auto label = [](int id) { return std::string(gtk_label_get_text(GTK_LABEL(Control(105, id)))); };
                EXPECT_EQ(label(CProgressDialog::IDC_SLIDE_TEXT), "Slide 2 of 3");
                EXPECT_EQ(label(CProgressDialog::IDC_SHAPE_TEXT), "Shape 2 of 4");
                // The pass that runs over the slides once more is named in the task line.
                EXPECT_EQ(label(CProgressDialog::IDC_TASK), "Exporting the slide backgrounds...");
                const auto fraction = [](int id) {
                    return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(Control(105, id)));
                };
                // Each of the 3 slides takes 10 of 30 units. One whole slide is done (10), and
                // shape 2 of 4 adds half of the next (5), giving 15 of 30.
                EXPECT_NEAR(fraction(CProgressDialog::IDC_SLIDE_PROGRESS), 15.0 / 30, 1e-9);
                EXPECT_NEAR(fraction(CProgressDialog::IDC_SHAPE_PROGRESS), 2.0 / 4, 1e-9);
                Screenshot(window, "progress");
                shown = true;
            });
            // No cancel has been pressed yet, so this returns and the step finishes normally.
            sink.CheckCancelNow();
            // Pressed while the compiler runs: the window sees it at the pump before the write.
            WhenIdle([&] {
                Click(105, ui::IDCANCEL);
                // After two presses the result is still a single cancel with no error, and Cancel
                // is left insensitive after the first.
                Click(105, ui::IDCANCEL);
                EXPECT_FALSE(Sensitive(105, ui::IDCANCEL));
                pressed = true;
            });
        },
        false);
    // DoModal reports kCancelled and not kFailed, and the errors counter stays 0.
    EXPECT_EQ(dialog.DoModal(view), CProgressDialog::kCancelled);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ(dialog.errors, 0);
    EXPECT_EQ(FileText(out.Path() + L"/Deck.swf"), "old");
    // FindWindow sees only visible toplevels, so this checks that the progress window is no longer
    // shown.
    EXPECT_EQ(FindWindow("dialog-105"), nullptr);
}

namespace {

// The signal handler writes this value; 0 means the signal has not been passed on yet.
int g_passedOn = 0;
// The handler has C linkage so it can be given to sigaction, and it only records the signal's
// number.
extern "C" void RecordPassedOn(int signal) { g_passedOn = signal; }

}  // namespace

// A signal that stops a windowed export is its Cancel, as in the terminal: the converter's
// temporary folder goes, the earlier movie stays, and the signal is passed on after the clean-up.
TEST_F(ProgressWindow, ASignalCancelsTheExportAndItsTemporaryFilesGo) {
    // Each signal gets its own scratch folders and settings, and the earlier handler is restored
    // before the next round.
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        CScratchFolder temp, out;
        // The converter's temporary files go under temp, so the test can check that folder is
        // emptied afterwards.
        CEnvOverride tmpdir("TMPDIR", temp.Native().c_str());
        WriteBytes(out.Native() + "/Deck.swf", "old");
        install.settings.OutputFilePath = out.Path() + L"/Deck.swf";
        install.settings.PresentationName = L"Deck";
        // What the program did with the signal before: here, note it.
        struct sigaction noting {
        }, before{};
        // This handler stands for what the program did with the signal before the export;
        // sigaction keeps the previous handler in before for restoring.
        noting.sa_handler = &RecordPassedOn;
        sigemptyset(&noting.sa_mask);
        ASSERT_EQ(::sigaction(signal, &noting, &before), 0);
        // This is reset per round, so one signal's record cannot satisfy the next round's check.
        g_passedOn = 0;
        CWindowView view(*windows);
        bool madeFolder = false;
        CFakeProgressDialog dialog(
            &install.settings,
            [&](genswf::CProgressSink& sink) {
                // The folder must be non-empty before the signal, or the later emptiness check
                // would prove nothing.
                madeFolder = !std::filesystem::is_empty(temp.Path());
                ::raise(signal);
                // While the export runs, the signal goes to the export's own handling, so the
                // noting handler must not have run yet.
                EXPECT_EQ(g_passedOn, 0) << "the signal went past the export";
                // The signal counts as a cancel, so this check leaves the step; the failure below
                // is reached only if it returns.
                sink.CheckCancelNow();
                ADD_FAILURE() << "the export went on after the signal";
            },
            false);
        // After DoModal returns, the export has cleaned up and passed the signal on to the noting
        // handler.
        EXPECT_EQ(dialog.DoModal(view), CProgressDialog::kCancelled);
        ::sigaction(signal, &before, nullptr);
        EXPECT_TRUE(madeFolder) << "no temporary folder to clean up";
        EXPECT_EQ(g_passedOn, signal) << "the signal was not passed on";
        // The converter's temporary files were removed before the signal was passed on.
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path())) << "left in the temporary folder";
        EXPECT_EQ(FileText(out.Path() + L"/Deck.swf"), "old");
        EXPECT_EQ(dialog.errors, 0);
    }
}

using ErrorReportWindow = CWindowsTest;

// A converter failure opens the error report over the progress window, with its details behind
// More. Send report hands the mail link to the desktop opener, and the export ends as failed with
// one error.
TEST_F(ErrorReportWindow, AFailedExportShowsItsDetailsAndSendsTheReportThroughTheOpener) {
    CScratchFolder out;
    install.settings.OutputFilePath = out.Path() + L"/Deck.swf";
    install.settings.PresentationName = L"Deck";
    // Too long for the details box: it waits behind More.
    const std::wstring description =
        L"Slide 3 & 4:\nthe picture \"cover\" is damaged\nat byte 1200\nof the Pictures stream\nsee the log";
    CWindowView view(*windows);
    // The steps are created inside the converter's step but must outlive it, so this pointer owns
    // them until the checks at the end.
    std::unique_ptr<CSteps> steps;
    int shortHeight = 0;
    CFakeProgressDialog dialog(
        &install.settings,
        [&](genswf::CProgressSink&) {
            // The report opens over the progress window once the failure is caught.
            steps = std::make_unique<CSteps>(std::vector<std::function<void()>>{
                [&] {
                    GtkWidget* window = FindWindow("dialog-261");
                    ASSERT_NE(window, nullptr);
                    EXPECT_NE(FindWindow("dialog-105"), nullptr);
                    // The report is transient for the progress window, which stays open beneath
                    // it.
                    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), GTK_WINDOW(FindWindow("dialog-105")));
                    EXPECT_EQ(EntryText(261, CErrorReportDialog::IDC_MESSAGE), "Error during convertion");
                    EXPECT_FALSE(Visible(261, CErrorReportDialog::IDC_DETAILS));
                    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Control(261, CErrorReportDialog::IDC_MORE))),
                                 "More >>");
                    shortHeight = WindowHeight(window);
                    Screenshot(window, "error-report-short");
                    // More is clicked at the end of this step, so the next step sees the window
                    // after it has grown.
                    Click(261, CErrorReportDialog::IDC_MORE);
                },
                [&] {
                    GtkWidget* window = FindWindow("dialog-261");
                    EXPECT_TRUE(Visible(261, CErrorReportDialog::IDC_DETAILS));
                    // The details box must add more than 40 pixels of height.
                    EXPECT_GT(WindowHeight(window), shortHeight + 40);
                    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Control(261, CErrorReportDialog::IDC_MORE))),
                                 "<< Less");
                    // The details control is a container; the text view inside it holds the text.
                    GtkWidget* details = gtk_bin_get_child(GTK_BIN(Control(261, CErrorReportDialog::IDC_DETAILS)));
                    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(details));
                    GtkTextIter begin, end;
                    gtk_text_buffer_get_bounds(buffer, &begin, &end);
                    gchar* text = gtk_text_buffer_get_text(buffer, &begin, &end, FALSE);
                    // The text keeps the description's line breaks, "&" and quotes exactly.
                    EXPECT_EQ(std::string(text), Utf8(description));
                    g_free(text);
                    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(details)));
                    Screenshot(window, "error-report");
                    // Send report closes the report; DoModal then returns.
                    Click(261, CErrorReportDialog::IDC_SEND_REPORT);
                },
            });
            // The progress dialog catches this exception and calls ShowError, which opens the
            // report because showErrors is true.
            throw CConvertException(description);
        },
        true);
    EXPECT_EQ(dialog.DoModal(view), CProgressDialog::kFailed);
    // A null pointer here means the converter's step never ran.
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(steps->Done());
    EXPECT_EQ(dialog.errors, 1);
    // The mail link the dialog builds, handed whole to the desktop's opener.
    const std::wstring link = CErrorReportDialog(L"Error during convertion", description).BuildMailLink();
    // The link arrives as one target even if it holds line breaks, because the opener's log ends
    // each target with NUL.
    EXPECT_EQ(opener.Targets(), std::vector<std::string>{Utf8(link)});
    EXPECT_EQ(FindWindow("dialog-261"), nullptr);
}

using OptionsWindow = CWindowsTest;

// The quality slider and "Keep original" are checked in the options window. The first run changes
// the quality and saves it with OK; the loop then shows "Keep original" reaches the settings only
// with OK.
TEST_F(OptionsWindow, QualityAndKeepOriginalGoIntoTheSettingsOnOkOnly) {
    install.settings.ImageQuality = 75;
    install.settings.KeepOriginalImageQuality = false;
    CWindowView view(*windows);
    const auto label = [](int id) { return std::string(gtk_label_get_text(GTK_LABEL(Control(112, id)))); };
    // These four controls are greyed together while "Keep original" is ticked.
    const int qualityControls[] = {COptionsDialog::IDC_IMAGE_QUALITY, COptionsDialog::IDC_LOW, COptionsDialog::IDC_HIGH,
                                   COptionsDialog::IDC_IMAGE_QUALITY_VALUE};
    {
        COptionsDialog dialog(&install.settings);
        CSteps steps({
            [&] {
                GtkWidget* window = FindWindow("dialog-112");
                ASSERT_NE(window, nullptr);
                EXPECT_EQ(label(COptionsDialog::IDC_IMAGE_QUALITY_VALUE), "75%");
                // The slider starts at the settings' ImageQuality.
                EXPECT_EQ(gtk_range_get_value(GTK_RANGE(Control(112, COptionsDialog::IDC_IMAGE_QUALITY))), 75);
                EXPECT_EQ(EntryText(112, COptionsDialog::IDC_MIN_SLIDE_TIME), "5.0");
                EXPECT_EQ(EntryText(112, COptionsDialog::IDC_CLICK_PAUSE), "1.0");
                gchar* language =
                    gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Control(112, COptionsDialog::IDC_LANGUAGE)));
                EXPECT_STREQ(language, "English (US)");
                g_free(language);
                // Every control of the window is there for the user.
                for (int id : {226, 227, 229, 230, 231, 232, 233, 234, 235, 251, 252, 253, 254, 261, 262})
                    EXPECT_TRUE(Visible(112, id) && Sensitive(112, id)) << id;
                Screenshot(window, "options");
                // Ticking "Keep original" greys the four quality controls, and unticking it
                // enables them again.
                Click(112, COptionsDialog::IDC_KEEP_IMAGE_QUALITY);
                for (int id : qualityControls) EXPECT_FALSE(Sensitive(112, id)) << id;
                Click(112, COptionsDialog::IDC_KEEP_IMAGE_QUALITY);
                for (int id : qualityControls) EXPECT_TRUE(Sensitive(112, id)) << id;
                // Setting the slider's value updates the percent label straight away: 40 shows as
                // "40%".
                gtk_range_set_value(GTK_RANGE(Control(112, COptionsDialog::IDC_IMAGE_QUALITY)), 40);
                EXPECT_EQ(label(COptionsDialog::IDC_IMAGE_QUALITY_VALUE), "40%");
                // A check box the dialog leaves alone ticks itself.
                Click(112, 234);
                // The dialog's own checked state follows the widget.
                EXPECT_TRUE(dialog.IsItemChecked(234));
                Click(112, ui::IDOK);
            },
        });
        EXPECT_EQ(view.RunOptions(dialog), ui::IDOK);
        EXPECT_TRUE(steps.Done());
    }
    // After OK the new quality is saved, and "Keep original" is false again after being ticked
    // twice.
    EXPECT_EQ(install.settings.ImageQuality, 40);
    EXPECT_FALSE(install.settings.KeepOriginalImageQuality);

    // "Keep original" is saved with OK, and only with OK.
    for (const int button : {ui::IDCANCEL, ui::IDOK}) {
        // Each round starts with "Keep original" unticked: Cancel leaves it false, then OK sets
        // it. So the click always ticks it.
        COptionsDialog dialog(&install.settings);
        CSteps steps({
            [&] {
                // The label shows the 40 saved by the first run.
                EXPECT_EQ(label(COptionsDialog::IDC_IMAGE_QUALITY_VALUE), "40%");
                Click(112, COptionsDialog::IDC_KEEP_IMAGE_QUALITY);
                Click(112, button);
            },
        });
        EXPECT_EQ(view.RunOptions(dialog), button);
        EXPECT_TRUE(steps.Done());
        CSettings saved;
        saved.Load();
        // Cancel gives false and OK gives true, in both the registry and the in-memory settings.
        EXPECT_EQ(saved.KeepOriginalImageQuality, button == ui::IDOK);
        EXPECT_EQ(install.settings.KeepOriginalImageQuality, button == ui::IDOK);
    }
}

using AboutWindow = CWindowsTest;

// The about window is undecorated and exactly the picture's size. Each of its four link areas
// shows a hand and its tooltip on hover and opens its address on a press; outside them nothing
// happens.
TEST_F(AboutWindow, ThePictureFillsTheWindowAndItsFourAreasAreLinks) {
    CWindowView view(*windows);
    CAboutDialog dialog;
    CSteps steps({
        [&] {
            GtkWidget* window = FindWindow("dialog-104");
            ASSERT_NE(window, nullptr);
            ASSERT_NE(dialog.GetPicture(), nullptr);
            EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window)));
            GtkRequisition size;
            gtk_widget_get_preferred_size(window, nullptr, &size);
            // The window's size comes from the picture, not from the dialog units of the template.
            EXPECT_EQ(size.width, dialog.GetPicture()->width);
            EXPECT_EQ(size.height, dialog.GetPicture()->height);
            // Close lies inside the picture, whatever the font made of the dialog units.
            const ui::CRect close = dialog.GetItemRect(ui::IDOK);
            // The OK rectangle, converted from dialog units with the current font, must fit inside
            // the picture.
            EXPECT_TRUE(close.left >= 0 && close.right <= size.width && close.top >= 0 && close.bottom <= size.height);
            Screenshot(window, "about");

            // The hover and press events go to the named client area, whose GdkWindow carries the
            // cursor.
            GtkWidget* client = FindChild(window, "client-area");
            ASSERT_NE(client, nullptr);
            GdkWindow* area = gtk_widget_get_window(client);
            const std::vector<CAboutLink>& links = dialog.GetLinks();
            ASSERT_EQ(links.size(), 4u);
            for (const CAboutLink& link : links) {
                // Each area is hit at its centre, for example left 10 and right 30 give x = 20.
                const double x = (link.left + link.right) / 2.0;
                const double y = (link.top + link.bottom) / 2.0;
                // A move alone sets the cursor and tooltip; the press that follows opens the link.
                Pointer(client, x, y, false);
                EXPECT_NE(gdk_window_get_cursor(area), nullptr) << Utf8(link.tooltip);
                gchar* tip = gtk_widget_get_tooltip_text(client);
                EXPECT_EQ(std::string(tip ? tip : ""), Utf8(link.tooltip));
                g_free(tip);
                Pointer(client, x, y, true);
            }
            // Outside the areas: an arrow, no tooltip, and a click opens nothing.
            Pointer(client, 10, 10, false);
            EXPECT_EQ(gdk_window_get_cursor(area), nullptr);
            EXPECT_EQ(gtk_widget_get_tooltip_text(client), nullptr);
            // This point is one pixel past the first area's right edge, on its top row, and the
            // press must open nothing.
            Pointer(client, links[0].right + 1, links[0].top, true);
            std::vector<std::string> urls;
            for (const CAboutLink& link : links) urls.push_back(Utf8(link.url));
            // Only the four presses inside areas were logged, in the order of GetLinks.
            EXPECT_EQ(opener.Targets(), urls);
            Click(104, ui::IDOK);
        },
    });
    EXPECT_EQ(view.RunAbout(dialog), ui::IDOK);
    EXPECT_TRUE(steps.Done());
}

using WindowsRoad = CWindowsTest;

// A full windowed export through the control: the publish window is answered with OK, a real movie
// is written, and the folder and then the movie are handed to the opener.
TEST_F(WindowsRoad, PublishThenProgressThenTheFolderAndTheMovieAreOpened) {
    // The compiler is found through its registration, as an installation has it.
    ASSERT_EQ(std::system(("'" BC_BINARY_DIR "/bin/bcregsvr' '" BC_BINARY_DIR "/lib/libtarnquill.so' >/dev/null"
                           " 2>&1")),
              0);
    // This is called after the separate registration process has written the registry, before
    // anything here reads it.
    registry::ResetForTesting();
    CScratchFolder out;
    {
        // The control loads its own settings, so the output folder and short form must be saved to
        // the registry first.
        CSettings settings;
        settings.Load();
        settings.OutputFolder = out.Path();
        settings.PublishDialogShrinked = 1;
        settings.Save();
    }
    PowerPoint::Loader::LoadResult loaded = PowerPoint::Loader::LoadPresentation(BC_SOURCE_DIR "/examples/sample.ppt");
    IBrindlecastFree* control = nullptr;
    IBrindlecastScript* script = nullptr;
    // The control and its script interface are released at the end; each ASSERT stops the test
    // before a null is used.
    ASSERT_EQ(CreateBrindlecastFree(UuidOf<IBrindlecastFree>(), reinterpret_cast<void**>(&control)), S_OK);
    ASSERT_EQ(control->QueryInterface(UuidOf<IBrindlecastScript>(), reinterpret_cast<void**>(&script)), S_OK);
    // Set through the script interface before Export. With it, the export below shows the publish
    // window that the step answers.
    CBstr name(L"view"), value(L"window");
    EXPECT_EQ(script->SetAnswer(name, value), S_OK);
    // The file field proposes sample.swf in the saved folder, taken from the sample's name.
    CSteps steps({[&] {
        EXPECT_EQ(EntryText(101, CPublishDialog::IDC_FILE_NAME), Utf8(out.Path() + L"/sample.swf"));
        Click(101, ui::IDOK);
    }});
    // Export returns after the publish and progress windows have both closed.
    EXPECT_EQ(control->Export(loaded.document->Presentation(), nullptr), S_OK);
    LONG outcome = 0;
    script->get_LastOutcome(&outcome);
    EXPECT_EQ(outcome, kOutcomeSucceeded);
    EXPECT_TRUE(steps.Done());
    const std::string movie = FileText(out.Path() + L"/sample.swf");
    // Only the movie's opening signature is checked, compressed or not; the message shows its
    // first 8 bytes.
    EXPECT_TRUE(movie.rfind("CWS", 0) == 0 || movie.rfind("FWS", 0) == 0) << movie.substr(0, 8);
    // The opener received the folder first, then the movie.
    EXPECT_EQ(opener.Targets(), (std::vector<std::string>{out.Native(), out.Native() + "/sample.swf"}));
    script->Release();
    control->Release();
}

// The brindlecast command without a display: --gui refuses; --about and --options answer in
// the terminal, on standard output, for that is their output; a wrong argument is said on
// standard error, an option that does not exist as unknown.
TEST(WindowsCommand, WithoutADisplayGuiSaysSoAndTheBoxesAreWritten) {
    // This test uses no fixture, so no window system is opened; each command runs without a
    // display.
    CUiTestInstallation install;
    CScratchFolder folder;
    // A null text means the stream must stay empty. Otherwise the text must appear somewhere in
    // it, so each case checks one phrase.
    const struct {
        const char* arguments;
        int status;
        const char* out;  // on standard output; null: nothing there
        const char* err;  // on standard error; null: nothing there
    } cases[] = {
        {"--gui '" BC_SOURCE_DIR "/examples/sample.ppt'", 2, nullptr, "--gui cannot show windows here: no display"},
        {"--gui", 2, nullptr, "no display is set"},
        {"--about", 0, "Brindlecast Roru", nullptr},
        {"--options", 0, "Image quality: 75%", nullptr},
        {"--about --gui", 2, nullptr, "one at a time"},
        {"--options x.ppt", 2, nullptr, "take no presentation"},
        {"--gui -o x.swf", 2, nullptr, "-o does not go with the windows"},
        {"--gui x.ppt --width=3", 2, nullptr, "--width does not go with the windows"},
        {"--gui x.ppt --bogus", 2, nullptr, "unknown option --bogus"},
        {"--about --bogus=1", 2, nullptr, "unknown option --bogus"},
        {"--options -x", 2, nullptr, "unknown option -x"},
        {"--options --about=1", 2, nullptr, "--about takes no value"},
        {"--options --lang 1031", 2, nullptr,
         "--lang 1031: no language 1031 is installed: installed are English (US) 1033, "},
        {"--about --lang 1031", 2, nullptr,
         "--lang 1031: no language 1031 is installed: installed are English (US) 1033, "},
        {"--gui --slides all x.ppt", 2, nullptr, "--slides with --gui needs slide numbers"},
        {"--gui --slides 0 x.ppt", 2, nullptr, "--slides with --gui needs slide numbers"},
        {"--options --slides 2", 2, nullptr, "--slides goes with --gui"},
        {"--gui --help", 0, "3 cancelled", nullptr},
        {"--gui --help", 0, "The export's warnings go to standard error, the lines the command line writes", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string out = folder.Native() + "/out";
        const std::string err = folder.Native() + "/err";
        // DISPLAY and WAYLAND_DISPLAY are removed from the command's environment and input comes
        // from /dev/null. The command cannot find a display and cannot wait for input.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" BC_BINARY_DIR "/bin/brindlecast' " +
                                    std::string(c.arguments) + " >'" + out + "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        // A command killed by a signal fails here, before its exit status is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        // Both streams are checked for each case: the expected phrase, or nothing at all.
        for (const auto& [path, expected] : {std::make_pair(out, c.out), std::make_pair(err, c.err)}) {
            const std::string said = FileText(base::encodings::WideFromUtf8(path));
            if (expected)
                EXPECT_NE(said.find(expected), std::string::npos) << said;
            else
                EXPECT_EQ(said, "");
        }
    }

    // An installation in a folder whose name is not UTF-8, without its windows module: the
    // reason names the module's folder with its bytes, as every message does.
    const std::string bin = folder.Native() + "/inst\xFE/bin";
    // This folder's name holds a byte that is not valid UTF-8, and its installation has no lib
    // folder with the windows module.
    std::filesystem::create_directories(bin);
    // A hard link is tried first; if it fails, for instance across file systems, the binary is
    // copied instead.
    if (::link(BC_BINARY_DIR "/bin/brindlecast", (bin + "/brindlecast").c_str()) != 0)
        std::filesystem::copy_file(BC_BINARY_DIR "/bin/brindlecast", bin + "/brindlecast");
    const std::string err = folder.Native() + "/err";
    const int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY '" + bin +
                                    "/brindlecast' --gui '" BC_SOURCE_DIR "/examples/sample.ppt' 2>'" + err +
                                    "' </dev/null >/dev/null")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string said = FileText(base::encodings::WideFromUtf8(err));
    // The message shows the folder with the stray byte written as the text "\xFE" and names the
    // module under the installation's lib folder.
    EXPECT_NE(said.find("--gui cannot show windows here: the windows cannot be loaded: " + folder.Native() +
                        "/inst\\xFE/lib/libbrindlecast_windows.so"),
              std::string::npos)
        << said;
}

// Every window's template is installed, reads, and holds the controls its dialog drives.
TEST(DialogTemplates, EveryWindowHasOneWithItsControls) {
    // The installation provides the language resources the templates are loaded from.
    CUiTestInstallation install;
    const struct {
        int id;
        std::vector<int> controls;
    } dialogs[] = {
        {CPublishDialog::IDD, {1,   2,   201, 203, 206, 207, 208, 209, 210, 211, 216, 217,
                               218, 219, 220, 221, 222, 223, 225, 226, 227, 228, 230, 235}},
        {CProgressDialog::IDD, {2, 230, 231, 232, 233, 234}},
        {COptionsDialog::IDD, {1, 2, 226, 227, 229, 230, 231, 232, 233, 234, 235, 251, 252, 253, 254, 261, 262}},
        {CErrorReportDialog::IDD, {2, 218, 237, 265, 266}},
        {CAboutDialog::IDD, {1}},
    };
    for (const auto& d : dialogs) {
        std::vector<std::uint8_t> bytes;
        // Each dialog's template is loaded by its IDD as a dialog resource of the installed
        // language.
        ASSERT_TRUE(GetLanguageManager()->LoadResource(RT_DIALOG, static_cast<unsigned>(d.id), bytes)) << d.id;
        ui::CDialogTemplate parsed;
        std::wstring error;
        ASSERT_TRUE(ui::ParseDialogTemplate(std::string(bytes.begin(), bytes.end()), parsed, error))
            << d.id << ": " << Utf8(error);
        // Every control a dialog drives must appear exactly once: a missing id or a duplicate
        // fails.
        for (int id : d.controls) {
            int found = 0;
            for (const ui::CControlTemplate& c : parsed.controls) found += c.id == id;
            EXPECT_EQ(found, 1) << "dialog " << d.id << ", control " << id;
        }
        // Every control must lie within the dialog's width and height.
        for (const ui::CControlTemplate& c : parsed.controls) {
            EXPECT_LE(c.x + c.width, parsed.width) << d.id << "/" << c.id;
            EXPECT_LE(c.y + c.height, parsed.height) << d.id << "/" << c.id;
        }
    }
    // Text that is not a template is refused with its line.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"LTEXT -1 0 0 10 10 \"a\"\n", "line 1: a control before the DIALOG statement"},
        {"DIALOG 10 10 \"x\"\nBUTTON 1 0 0 5 5\n", "line 2: unknown statement BUTTON"},
        {"DIALOG 10 10 \"x\n", "line 1: a quoted text is not closed"},
        {"DIALOG 10 10 \"x\"\nLTEXT 1 0 0 5 99999 \"a\"\n", "line 2: LTEXT needs an id"},
        {"DIALOG 10 10 \"x\"\nLTEXT 1 0 0 5 5 \"a\" SHINY\n", "line 2: unknown flag SHINY"},
        {"# nothing\n", "line 1: no DIALOG statement"},
    };
    // rfind at 0 checks that the error starts with the expected text, including its line number.
    // Anything after that may vary.
    for (const auto& b : bad) {
        ui::CDialogTemplate parsed;
        std::wstring error;
        EXPECT_FALSE(ui::ParseDialogTemplate(b.text, parsed, error)) << b.text;
        EXPECT_EQ(Utf8(error).rfind(b.error, 0), 0u) << Utf8(error);
    }
}

}  // namespace
