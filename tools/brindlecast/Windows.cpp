// brindlecast --gui [FILE.ppt]: the Publish window, the progress window and, after a good
// export, the output folder and the movie opened by the desktop. --options and --about show
// those windows, or their terminal view where there is no display.
#include "Windows.h"

#include "CommandLineOptions.h"
#include "HostWarnings.h"
#include "InputMessages.h"
#include "SlideList.h"
#include "addin/control/BrindlecastFree.h"
#include "base/encodings/TextEncoding.h"
#include "com/ComBstr.h"
#include "com/ComPtr.h"
#include "com/ComRuntime.h"
#include "powerpoint/loader/PptLoader.h"
#include "ui/ScriptedAnswers.h"
#include "ui/WindowSystem.h"

#include <getopt.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace addin;

namespace {

enum Mode { kNone, kGui, kOptions, kAbout };

const char kWindowsUsage[] =
    "Usage: brindlecast --gui [FILE.ppt] [--slides LIST] [--lang ID]\n"
    "       brindlecast --options | --about [--lang ID]\n"
    "Publishes a presentation with windows (the file is chosen in a window when none is given),\n"
    "or shows the Options window or the About box (where there is no display, their text goes to\n"
    "standard output).\n"
    "\n"
    "  --slides LIST   the slides \"Selected slides\" converts: numbers and ranges such as 1,3,5-7\n"
    "                  (without it that choice is not offered)\n"
    "  --lang ID       interface language id for this run (1033: US English); an id no installed\n"
    "                  language has is refused with those there are\n"
    "\n"
    "What is remembered for later runs, in your registry ($BRINDLECAST_REGISTRY, else\n"
    "~/.config/brindlecast/registry): after a movie was published, the Publish window's choices\n"
    "(output folder, which slides, the automatic transition and its delay, the short or long\n"
    "window); after OK in the Options window, the image quality, \"Keep original\" and the\n"
    "interface language. The image settings apply to every later export, the command line's\n"
    "included, as they are kept when it starts (its --image-quality overrides them for one run).\n"
    "Each window saves only its own choices. A cancelled or failed export changes nothing.\n"
    "Choices that cannot be kept (a registry that cannot be written) are said in a box and on\n"
    "standard error, naming the registry file and the reason; what was kept before stays.\n"
    "\n"
    "The export's warnings go to standard error, the lines the command line writes; the windows\n"
    "show none. An error is shown in the error report window.\n"
    "\n"
    "Exit status of --gui: 0 the movie was published (also when its choices could not be\n"
    "kept), 1 failed (the error was shown), 2 bad arguments or no display, 3 cancelled (the file\n"
    "choice, the Publish window or the export).\n"
    "--options and --about: 0, or 1 when the box could not be shown or the Options window's\n"
    "choices could not be kept.\n";

// Names are bytes: they stay as they were on their way to a message, which shows those that
// are not UTF-8 (base::encodings::ShownUtf8).
std::wstring Wide(const std::string& text) { return base::encodings::WideFromFileName(text); }

// The library folder of the installation this program belongs to: ../lib beside bin/.
std::wstring LibraryFolder() {
    // The buffer keeps one byte spare and only `length` bytes are copied, since readlink does not
    // end its text with a zero; a failed read leaves the relative name "lib".
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return L"lib";
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    // Two cuts at the last '/' drop the program's name and then its folder:
    // /opt/bc/bin/brindlecast gives /opt/bc/bin, then /opt/bc, and the result is /opt/bc/lib.
    path = path.substr(0, path.find_last_of('/'));
    return Wide(path.substr(0, path.find_last_of('/')) + "/lib");
}

// A relative name is joined to the working folder, so "talk.ppt" run in /tmp becomes
// /tmp/talk.ppt; when the working folder cannot be read, the name goes back as it was given.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size())) return path;
    return std::string(buffer.data()) + "/" + path;
}

// The registered component when there is one, else the control of this program.
bool CreateControl(CComPtr<IBrindlecastFree>& control, CComPtr<IBrindlecastScript>& script) {
    // The in-process registered class is tried first; a failed call or a null pointer falls back
    // to the factory built into this program. Success needs both the control and its script
    // interface.
    CoInitialize(nullptr);
    if (FAILED(CoCreateInstance(CLSID_BrindlecastFree, nullptr, CLSCTX_INPROC_SERVER, UuidOf<IBrindlecastFree>(),
                                reinterpret_cast<void**>(&control))) ||
        !control) {
        if (FAILED(CreateBrindlecastFree(UuidOf<IBrindlecastFree>(), reinterpret_cast<void**>(&control))) || !control)
            return false;
    }
    return SUCCEEDED(control->QueryInterface(UuidOf<IBrindlecastScript>(), reinterpret_cast<void**>(&script))) &&
           script;
}

// Wraps the name and value in BSTRs for SetAnswer and hands back its HRESULT unchanged.
HRESULT Answer(IBrindlecastScript* script, const wchar_t* name, const std::wstring& value) {
    CBstr n(name);
    CBstr v(value);
    return script->SetAnswer(n, v);
}

// The language of this run. An id no installed language has is refused as the command line
// refuses it, with those there are; false then, and `status` is that of bad arguments.
bool ChooseLanguage(IBrindlecastScript* script, const std::string& language, int& status) {
    // An empty language sets no answer, so the control keeps the language it would choose itself.
    // On a refusal, the control's last error text supplies the reason.
    if (language.empty() || SUCCEEDED(Answer(script, L"lang", Wide(language)))) return true;
    CBstr why;
    script->get_LastErrorText(&why);
    const std::string reason = base::encodings::FileNameFromWide(WStringFromBstr(why));
    // When the control gave no text, "bad value" stands in the message. The status BadArguments
    // returns is passed back through `status`.
    status = BadArguments("--lang " + language + ": " + (reason.empty() ? std::string("bad value") : reason));
    return false;
}

// The line always goes to standard error. A message box is shown only when a window system is
// given; ShowBox passes none.
int Failed(ui::IWindowSystem* windows, const std::wstring& message, int status = kGuiFailed) {
    std::fprintf(stderr, "brindlecast: %s\n", base::encodings::ShownUtf8(message).c_str());
    if (windows) windows->ShowMessage(L"Brindlecast", message);
    return status;
}

int Publish(std::string file, const SlideChoice& slides, const std::string& language) {
    std::wstring reason;
    // The window system is opened before anything else. Without a display, the reason goes to
    // standard error and the run ends with status 2 before any file is asked for.
    ui::IWindowSystem* windows = ui::OpenWindowSystem(LibraryFolder(), &reason);
    if (!windows) {
        std::fprintf(stderr, "brindlecast: --gui cannot show windows here: %s\n",
                     base::encodings::Utf8FromWide(base::encodings::ShownName(reason)).c_str());
        return kGuiBadArguments;
    }
    if (file.empty()) {
        ui::CFileDialogRequest request;
        request.title = L"Choose a presentation to publish";
        request.filter = L"PowerPoint presentations (*.ppt)|*.ppt|All files|*||";
        std::wstring chosen;
        // Closing the file chooser without a choice ends the run as cancelled, with status 3.
        if (!windows->GetOpenFileName(request, chosen)) return kGuiCancelled;
        file = base::encodings::FileNameFromWide(chosen);
    }
    // `given` keeps the name as the user knows it for messages, while the absolute path is what is
    // checked and loaded.
    const std::string given = file;
    file = Absolute(file);
    if (const std::string problem = InputProblem(given, file); !problem.empty()) return Failed(windows, Wide(problem));

    // Read until the program ends; the end gives its memory back wholesale.
    static PowerPoint::Loader::LoadResult& loaded = *new PowerPoint::Loader::LoadResult();
    try {
        loaded = PowerPoint::Loader::LoadPresentation(file);
    } catch (const PowerPoint::Loader::CPptLoadError& e) {
        return Failed(windows, Wide(LoadFailure(given, e.GetMessage())));
    } catch (const std::exception& e) {
        return Failed(windows, Wide("cannot load " + Quoted(file) + ": " + base::encodings::ShownName(e.what())));
    }

    // The slides "Selected slides" stands for.
    CComPtr<PowerPoint::SlideRange> range;
    if (slides.mode == "selected") {
        const auto& all = loaded.document->Slides();
        // Slide numbers are 1-based: with 4 slides, "1,3" picks all[0] and all[2]. A last number
        // above the slide count is refused with status 2.
        if (static_cast<std::size_t>(slides.numbers.back()) > all.size())
            return Failed(windows,
                          L"--slides " + base::encodings::ShownName(Wide(slides.text)) + L": the presentation has " +
                              std::to_wstring(all.size()) + (all.size() == 1 ? L" slide" : L" slides"),
                          kGuiBadArguments);
        std::vector<PowerPoint::Host::CHostSlide*> chosen;
        for (int number : slides.numbers) chosen.push_back(all[static_cast<std::size_t>(number) - 1]);
        range = loaded.document->MakeSlideRange(chosen);
    }

    CComPtr<IBrindlecastFree> control;
    CComPtr<IBrindlecastScript> script;
    if (!CreateControl(control, script)) return Failed(windows, L"the converter could not be started");
    // The language is answered before "view", so the windows open in the chosen language. A
    // refused id returns the status ChooseLanguage set.
    if (int status = 0; !ChooseLanguage(script, language, status)) return status;
    if (FAILED(Answer(script, L"view", L"window")))
        return Failed(windows, L"the converter cannot show its windows (is its installation complete?)");
    CComPtr<PowerPoint::_Presentation> presentation = loaded.document->Presentation();
    {
        // The block ends the warnings object as soon as Export returns, before the outcome is
        // read.
        const CHostWarnings warnings(script.Get(), loaded.warnings);
        control->Export(presentation.Get(), range.Get());
    }
    // kOutcomeNone stays when the control reports nothing and then falls to the default, which is
    // failure (status 1). Both kinds of cancel map to status 3.
    LONG outcome = kOutcomeNone;
    script->get_LastOutcome(&outcome);
    switch (outcome) {
    case kOutcomeSucceeded:
        return kGuiPublished;
    case kOutcomeCancelled:
    case kOutcomePublishCancelled:
        return kGuiCancelled;
    default:
        return kGuiFailed;
    }
}

// Needs no window system to start: a failure to create the control is only written to standard
// error.
int ShowBox(Mode mode, const std::string& language) {
    CComPtr<IBrindlecastFree> control;
    CComPtr<IBrindlecastScript> script;
    if (!CreateControl(control, script)) return Failed(nullptr, L"the converter could not be started");
    if (int status = 0; !ChooseLanguage(script, language, status)) return status;
    // Windowed where a display is, else the terminal view.
    if (!ui::OpenWindowSystem(LibraryFolder()) || FAILED(Answer(script, L"view", L"window")))
        Answer(script, L"terminal", ::isatty(1) == 1 && ::isatty(2) == 1 ? L"1" : L"0");
    if (mode == kOptions)
        control->Options();
    else
        control->About();
    // A box that could not be shown is reported by the control, in a window or on stderr.
    CBstr error;
    // Any error text left by the control counts as a box that could not be shown, and the status
    // is 1.
    script->get_LastErrorText(&error);
    return WStringFromBstr(error).empty() ? 0 : 1;
}

}  // namespace

// Two passes over the arguments. The first only looks for --gui, --options or --about before "--",
// using kGui to mean "one was seen". The second parses the options in full.
bool RunWindowsCommand(int argc, char** argv, int& status) {
    Mode mode = kNone;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--gui") == 0 || std::strcmp(argv[i], "--options") == 0 ||
            std::strcmp(argv[i], "--about") == 0)
            mode = kGui;
    }
    // With none of the three present, false lets main read the command line for an export.
    if (mode == kNone) return false;

    // The mode is reset so that the real parse decides it. opterr=0 silences getopt's own
    // messages, optind=1 restarts the scan, and the leading ':' in the option string makes a
    // missing value return ':'.
    mode = kNone;
    std::string language;
    SlideChoice slides;
    ::opterr = 0;
    ::optind = 1;
    for (;;) {
        const int id = ::getopt_long(argc, argv, ":h", kWindowsOptions, nullptr);
        if (id == -1) break;
        switch (id) {
        case 'h':
            std::fputs(kWindowsUsage, stdout);
            status = 0;
            return true;
        case kGuiOption:
        case kOptionsOption:
        case kAboutOption: {
            // Giving the same option twice is accepted; two different ones are refused.
            const Mode chosen = id == kGuiOption ? kGui : id == kOptionsOption ? kOptions : kAbout;
            if (mode != kNone && mode != chosen) {
                status = BadArguments("--gui, --options and --about go one at a time");
                return true;
            }
            mode = chosen;
            break;
        }
        case kLangOption: {
            int value = 0;
            // Only ids from 1 to 65535 are accepted. They are kept as the text given, to become
            // the "lang" answer later.
            if (!ui::ParseWholeNumber(Wide(::optarg ? ::optarg : ""), value) || value < 1 || value > 0xFFFF) {
                status = BadArguments("--lang needs a language id such as 1033");
                return true;
            }
            language = ::optarg;
            break;
        }
        case kSlidesOption:
            // The window offers all slides and the current one itself; the list is the selection.
            if (!ParseSlides(::optarg ? ::optarg : "", slides) || slides.mode != "selected") {
                status = BadArguments("--slides with --gui needs slide numbers and ranges such as 1,3,5-7");
                return true;
            }
            break;
        case ':':
            // argv[optind - 1] is the option that was left without a value.
            status = BadArguments(std::string(argv[::optind - 1]) + " needs a value");
            return true;
        default: {
            // A windowed command's option given a value, an option of the command line's
            // conversion, or one that does not exist at all.
            const std::string name = OffendingOption(argc, argv, ::optind, ::optopt);
            if (const std::string noValue = NoValueOption(kWindowsOptions, ::optopt, name); !noValue.empty())
                status = BadArguments(noValue + " takes no value");
            else if (IsCommandLineOption(name))
                status = BadArguments(name + " does not go with the windows (--gui, --options, --about)");
            else
                status = BadArguments("unknown option " + name);
            return true;
        }
        }
    }
    // The operands that remain after the options are the presentations given.
    const int files = argc - ::optind;
    if (mode != kGui && files > 0) {
        status = BadArguments("--options and --about take no presentation");
        return true;
    }
    // A slide list with --options or --about is refused after the file check, so "--about x.ppt
    // --slides 1" reports the file first.
    if (mode != kGui && slides.mode == "selected") {
        status = BadArguments("--slides goes with --gui, not with --options or --about");
        return true;
    }
    if (files > 1) {
        status = BadArguments("more than one presentation given");
        return true;
    }
    // --gui without a file passes an empty name, which makes Publish ask for one in a window.
    status =
        mode == kGui ? Publish(files == 1 ? argv[::optind] : std::string(), slides, language) : ShowBox(mode, language);
    return true;
}
