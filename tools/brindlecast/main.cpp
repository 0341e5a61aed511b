// Command-line host: loads a presentation and exports it through the add-in's control. The
// options answer the dialogs for this run only: nothing given here is kept for the next run.
#include "BcVersion.h"
#include "CommandLineOptions.h"
#include "HostWarnings.h"
#include "InputMessages.h"
#include "SlideList.h"
#include "Windows.h"
#include "addin/control/BrindlecastFree.h"
#include "addin/converter/OutputFile.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "base/movie/MovieLimits.h"
#include "base/system/StandardOutput.h"
#include "com/ComBstr.h"
#include "com/ComPtr.h"
#include "com/ComRuntime.h"
#include "genswf/utils/PresentationUtils.h"
#include "powerpoint/loader/PptLoader.h"
#include "registry/Registry.h"
#include "tarnquill/Tarnquill.h"
#include "ui/ScriptedAnswers.h"

#include <fcntl.h>
#include <getopt.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace addin;

namespace {

using base::movie::kMaxMoviePixels;
using base::movie::kMaxMovieSide;
using base::movie::kMaxTransitionDelay;
using base::movie::kMinTransitionDelay;

std::string Usage() {
    return "Usage: brindlecast FILE.ppt -o OUT.swf [options]\n"
           "Converts a PowerPoint 97-2003 presentation into a Flash movie.\n"
           "\n"
           "  -o, --output OUT.swf     the movie to write; '-' writes it to standard output, never to a\n"
           "                           terminal. A file that exists is kept unless --yes is given; a\n"
           "                           device or FIFO (/dev/null, /dev/stdout) is written to\n"
           "  --width N, --height N    the movie's size in pixels (default: the slide size; a side given\n"
           "                           alone keeps the slide's shape); at most\n"
           "                           " +
           std::to_string(kMaxMovieSide) + " a side and " + std::to_string(kMaxMoviePixels) +
           " pixels in all\n"
           "  --slides LIST            which slides to convert: all (the default), current (the slide\n"
           "                           the presentation was last viewed at), or slide numbers and\n"
           "                           ranges such as 1,3,5-7\n"
           "  --auto-advance SECONDS   move to the next slide after " +
           std::to_string(kMinTransitionDelay) + " to " + std::to_string(kMaxTransitionDelay) +
           " seconds (default: slides wait\n"
           "                           for a click)\n"
           "  --no-auto-advance        slides wait for a click (the default)\n"
           "  --yes                    replace an existing output file; the movie keeps its permissions\n"
           "  --quiet                  no warnings and no progress (errors are still written)\n"
           "  --debug                  keep the temporary files and say where; their export.log lists\n"
           "                           every warning\n"
           "  --lang ID                interface language id for this run (1033: US English); an id no\n"
           "                           installed language has is refused with those there are\n"
           "  --image-quality N|original\n"
           "                           pictures at JPEG quality N (1 to 100) or as they are, for this\n"
           "                           run (default: what the Options window kept; 75 at first)\n"
           "  --open                   open the output folder and the movie afterwards\n"
           "  --gui [FILE.ppt]         publish with windows instead (brindlecast --gui --help)\n"
           "  --options, --about       the Options window, the About box\n"
           "  -h, --help, --version\n"
           "\n"
           "File names are taken byte for byte; a message shows the bytes of a name that are not\n"
           "UTF-8 as \\xFF, and a control character in a name (a line break, a tab, an escape) by\n"
           "its bytes the same way (\\x0A, \\x1B): a message stays one line.\n"
           "Options given here hold for this run only and are never remembered. Runs do read what\n"
           "the Options window (brindlecast --options) keeps in your registry: the image quality,\n"
           "\"Keep original\" and the interface language (the first run keeps the one it chose from\n"
           "your locale). What --gui's Publish window keeps (its folder, slides and transition) is\n"
           "not used here: see brindlecast --gui --help.\n"
           "Errors and warnings go to standard error, one line each. A warning names its slide and\n"
           "shape; repeats of one kind on one slide are one line, with their count or with how many\n"
           "shapes and the first few of them, and past 100 lines the rest are counted (--debug keeps\n"
           "them all in the log). An error writing the movie, making its folders or writing the\n"
           "temporary files (a full disk) names the file or folder and why; any other error of the\n"
           "export adds a mail link to report it.\n"
           "Ctrl-C, SIGTERM, SIGHUP and SIGQUIT cancel a running export; its temporary files go\n"
           "and an earlier movie is kept.\n"
           "Exit status: 0 done (warnings or not), 1 failed, 2 bad arguments, 128 + the signal's\n"
           "number when a signal stopped it.\n";
}

// What the command line asks for.
struct Request {
    std::string input;
    std::string output;  // as given
    int width = 0;       // 0: the slide's
    int height = 0;
    SlideChoice slides;
    int autoAdvance = 0;  // seconds; 0: slides wait for a click
    bool debug = false;
    bool yes = false;
    bool open = false;
    bool quiet = false;
    int lang = 0;              // 0: the saved or the user's language
    std::string imageQuality;  // 1 to 100 or "original"; empty: the kept setting
};

int Failed(const std::string& message) {
    std::fprintf(stderr, "brindlecast: %s\n", base::encodings::ShownUtf8(message).c_str());
    return 1;
}

// Names are bytes: what the command line gives reaches the file system as it was given.
std::wstring Wide(const std::string& text) { return base::encodings::WideFromFileName(text); }
std::string Narrow(const std::wstring& text) { return base::encodings::FileNameFromWide(text); }

bool ParseNumber(const std::string& text, int min, int max, int& value) {
    return ui::ParseWholeNumber(Wide(text), value) && value >= min && value <= max;
}

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The output as a whole path the file system resolves: its ".." steps go where its links lead,
// not where the text does. '-' is standard output.
std::string OutputPath(const std::string& output) {
    if (output == "-") return "/dev/stdout";
    if (output[0] == '/') return output;
    const std::string here = WorkingFolder();
    return here.empty() ? output : (here == "/" ? "" : here) + "/" + output;
}

// The side that keeps the slide's shape: `given` is to `givenSlide` as the result is to
// `otherSlide`, rounded, at least 1. A slide without a size keeps none: the movie is square.
long long OtherSide(long long given, long long otherSlide, long long givenSlide) {
    if (givenSlide <= 0 || otherSlide <= 0) return given;
    return std::max(1LL, (given * otherSlide + givenSlide / 2) / givenSlide);
}

// Whether the movie would reach a terminal: standard output or a descriptor left open on one,
// or a terminal's device named directly.
bool OutputIsTerminal(const COutputTarget& target) {
    if (target.kind == COutputTarget::kDescriptor) return ::isatty(target.descriptor) == 1;
    struct stat info {};
    if (target.kind != COutputTarget::kStream || ::stat(target.path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

// Reads the options into `request`; returns -1 to go on, else the exit status.
int ReadCommandLine(int argc, char** argv, Request& request) {
    ::opterr = 0;
    for (;;) {
        const int id = ::getopt_long(argc, argv, ":o:h", kCommandLineOptions, nullptr);
        if (id == -1) break;
        const std::string value = ::optarg ? ::optarg : "";
        switch (id) {
        case 'h':
            std::fputs(Usage().c_str(), stdout);
            return 0;
        case kVersion:
            std::printf("brindlecast %s\n", BC_VERSION_STRING);
            return 0;
        case 'o':
            if (value.empty()) return BadArguments("-o needs a file name");
            request.output = value;
            break;
        case kWidth:
        case kHeight:
            if (!ParseNumber(value, 1, kMaxMovieSide, id == kWidth ? request.width : request.height))
                return BadArguments(std::string(id == kWidth ? "--width" : "--height") + " needs a number from 1 to " +
                                    std::to_string(kMaxMovieSide));
            break;
        case kSlides:
            if (!ParseSlides(value, request.slides))
                return BadArguments("--slides needs all, current, or slide numbers and ranges such as 1,3,5-7");
            break;
        case kAutoAdvance:
            if (!ParseNumber(value, kMinTransitionDelay, kMaxTransitionDelay, request.autoAdvance))
                return BadArguments("--auto-advance needs seconds from " + std::to_string(kMinTransitionDelay) +
                                    " to " + std::to_string(kMaxTransitionDelay));
            break;
        case kNoAutoAdvance:
            request.autoAdvance = 0;
            break;
        case kLang:
            if (!ParseNumber(value, 1, 0xFFFF, request.lang))
                return BadArguments("--lang needs a language id such as 1033");
            break;
        case kDebug:
            request.debug = true;
            break;
        case kYes:
            request.yes = true;
            break;
        case kOpen:
            request.open = true;
            break;
        case kImageQuality: {
            int quality = 0;
            if (value != "original" && !ParseNumber(value, 1, 100, quality))
                return BadArguments("--image-quality needs a quality from 1 to 100 or 'original'");
            request.imageQuality = value;
            break;
        }
        case kQuiet:
            request.quiet = true;
            break;
        case ':':
            return BadArguments(OffendingOption(argc, argv, ::optind, ::optopt) + " needs a value");
        default: {
            // A windowed command's option given a value reaches this reading alone.
            const std::string name = OffendingOption(argc, argv, ::optind, ::optopt);
            std::string noValue = NoValueOption(kCommandLineOptions, ::optopt, name);
            if (noValue.empty()) noValue = NoValueOption(kWindowsOptions, 0, name);
            if (!noValue.empty()) return BadArguments(noValue + " takes no value");
            return BadArguments("unknown option " + name);
        }
        }
    }
    if (::optind >= argc) return BadArguments("no presentation given");
    if (argc - ::optind > 1) return BadArguments("more than one presentation given");
    request.input = argv[::optind];
    if (request.input.empty()) return BadArguments("no presentation given");
    if (request.output.empty()) return BadArguments("no output file given (-o OUT.swf)");
    if (request.width > 0 && request.height > 0 && !base::movie::MovieSizeAllowed(request.width, request.height))
        return BadArguments("a movie of " + std::to_string(request.width) + " x " + std::to_string(request.height) +
                            " pixels is more than the " + std::to_string(kMaxMoviePixels) +
                            " pixels the compiler holds");
    return -1;
}

// The folder of this program (its build or installation's bin/).
std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    const std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

// How to register this installation's components again.
std::string RegisterAgainAdvice() {
    const std::string bin = ProgramFolder();
    const std::string lib = bin.empty() ? std::string() : bin.substr(0, bin.find_last_of('/')) + "/lib";
    const std::string regsvr = bin + "/bcregsvr";
    if (bin.empty() || ::access(regsvr.c_str(), X_OK) != 0 || ::access((lib + "/libtarnquill.so").c_str(), F_OK) != 0)
        return "Register the components again: 'make demo' (or scripts/bc.sh setup) as root, in the project's folder.";
    const std::string tarnquill = Quoted(lib + "/libtarnquill.so");
    const std::string addin = Quoted(lib + "/libbrindlecast_addin.so");
    return "Register the components again, for every user (as root):\n  " + Quoted(regsvr) + " --all-users " +
           tarnquill + " && " + Quoted(regsvr) + " --all-users " + addin +
           "\nor for yourself only, the same without --all-users.";
}

// The compiler is reached through its registration. A run that cannot reach it says so, with
// the fix, before any work is done.
bool CompilerIsReachable(std::string& message) {
    IClassFactory* factory = nullptr;
    const HRESULT hr = CoGetClassObject(CLSID_TarnquillCompiler, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr) && factory) {
        factory->Release();
        return true;
    }
    std::string why = hr == REGDB_E_CLASSNOTREG ? "no component is registered for it" : com::LastLoadError();
    if (why.empty()) why = Narrow(HResultMessage(hr));
    // The reason and each problem are one line, which may name a library or a registry file.
    message = "Tarnquill is not installed. Error code: " + std::to_string(static_cast<int>(hr)) + " (" +
              base::encodings::ShownName(why) + ").";
    for (const std::string& problem : registry::CheckFiles())
        message += "\nbrindlecast: " + base::encodings::ShownName(problem) + ".";
    message += "\nbrindlecast: " + RegisterAgainAdvice();
    return false;
}

// While the export runs, a signal that cancels it is passed on here once the export has
// cleaned up (see ui::CInterruptGuard); the program then ends by that signal.
volatile sig_atomic_t g_signal = 0;

extern "C" void RecordSignal(int signal) { g_signal = signal; }

constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class CSignalRecorder {
public:
    CSignalRecorder() {
        for (std::size_t i = 0; i < std::size(kStoppingSignals); ++i) {
            m_installed[i] = false;
            if (::sigaction(kStoppingSignals[i], nullptr, &m_previous[i]) != 0) continue;
            if (m_previous[i].sa_handler == SIG_IGN) continue;  // nohup and background jobs
            struct sigaction action {};
            action.sa_handler = &RecordSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            m_installed[i] = ::sigaction(kStoppingSignals[i], &action, nullptr) == 0;
        }
    }
    ~CSignalRecorder() {
        for (std::size_t i = 0; i < std::size(kStoppingSignals); ++i)
            if (m_installed[i]) ::sigaction(kStoppingSignals[i], &m_previous[i], nullptr);
    }
    CSignalRecorder(const CSignalRecorder&) = delete;
    CSignalRecorder& operator=(const CSignalRecorder&) = delete;

private:
    struct sigaction m_previous[std::size(kStoppingSignals)];
    bool m_installed[std::size(kStoppingSignals)];
};

// Ends the program as the signal would have: a shell sees 128 + its number, and a script's
// loop stops at Ctrl-C. SIGQUIT ends it with that status, without the core dump it would make.
[[noreturn]] void ExitBySignal(int signal) {
    std::fflush(nullptr);
    if (signal != SIGQUIT) {
        ::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    std::_Exit(128 + signal);
}

#if defined(__SANITIZE_ADDRESS__)
#define BC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BC_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(BC_ADDRESS_SANITIZER)
// Whether the kernel gives 2 MiB pages to memory that asks for them.
bool LargePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

#endif

// 2 MiB pages spare a long export most of its page faults (bench/README.md). The C library reads
// GLIBC_TUNABLES only as it starts, so the host starts itself again with the setting, unless it is
// set already (by the user, or the first start), the kernel has no such pages, or a library is
// preloaded (a memory checker would not follow).
void StartAgainOnLargePages(char** argv) {
#if !defined(BC_ADDRESS_SANITIZER)
    const char* const kSetting = "glibc.malloc.hugetlb";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const char* preload = std::getenv("LD_PRELOAD");
    if (tunables && std::strstr(tunables, kSetting)) return;
    if (preload && *preload) return;
    if (!LargePagesOnRequest()) return;
    std::string value = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    value += kSetting;
    value += "=1";
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Not started again: leave the environment as it was for anything this process starts.
    if (tunables)
        ::setenv("GLIBC_TUNABLES", tunables, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

int Run(int argc, char** argv) {
    if (int status = 0; RunWindowsCommand(argc, argv, status)) return status;
    Request request;
    if (const int status = ReadCommandLine(argc, argv, request); status >= 0) return status;

    // The output is known before any work: a folder, a disk, or the presentation itself never
    // takes a movie, and a folder that cannot take one is found out now.
    const std::string inputPath = base::files::AbsolutePath(request.input);
    const std::string outputPath = OutputPath(request.output);
    const COutputTarget target = ResolveOutputTarget(outputPath);
    if (target.kind == COutputTarget::kFolder)
        return BadArguments("-o " + Quoted(request.output) + ": " + target.refusal + "; -o needs a file name");
    if (target.kind == COutputTarget::kOther)
        return BadArguments("-o " + Quoted(request.output) + " cannot take a movie: " + target.refusal);
    if (target.IsFile(request.input))
        return BadArguments("-o " + Quoted(request.output) +
                            " is the presentation itself; the movie needs a name of its own");
    if (const std::string problem = OutputProblem(target); !problem.empty())
        return Failed("the movie cannot be written to " + Quoted(request.output) + ": " + problem);
    if (target.kind == COutputTarget::kRegularFile && !request.yes)
        return Failed(Quoted(request.output) + " already exists (--yes replaces it).");
    if (const std::string problem = InputProblem(request.input, inputPath); !problem.empty()) return Failed(problem);
    // A movie is binary: a terminal would show it as noise and may take its bytes as commands.
    if ((target.kind == COutputTarget::kStream || target.kind == COutputTarget::kDescriptor) &&
        OutputIsTerminal(target))
        return BadArguments("-o " + Quoted(request.output) +
                            " is a terminal; the movie is not written there (redirect it to a file or a pipe)");

    CoInitialize(nullptr);
    std::string unreachable;
    if (!CompilerIsReachable(unreachable)) return Failed(unreachable);
    // A settings or registry file that is not used (its owner or rights) is said once.
    if (!request.quiet)
        for (const std::string& problem : registry::CheckFiles())
            std::fprintf(stderr, "brindlecast: warning: %s.\n", base::encodings::ShownName(problem).c_str());

    // The presentation is read until the program ends, and the end gives its memory back
    // wholesale: freeing its many objects one by one took longer than the rest of the exit. It
    // stays reachable, so leak checkers do not count it.
    static PowerPoint::Loader::LoadResult& loaded = *new PowerPoint::Loader::LoadResult();
    try {
        loaded = PowerPoint::Loader::LoadPresentation(inputPath);
    } catch (const PowerPoint::Loader::CPptLoadError& e) {
        return Failed(LoadFailure(request.input, e.GetMessage()));
    } catch (const std::exception& e) {
        return Failed("cannot load " + Quoted(request.input) + ": " + base::encodings::ShownName(e.what()));
    }
    PowerPoint::Host::CHostDocument& document = *loaded.document;
    CComPtr<PowerPoint::_Presentation> presentation = document.Presentation();

    CComPtr<PowerPoint::SlideRange> range;
    if (request.slides.mode == "selected") {
        const auto& all = document.Slides();
        if (static_cast<std::size_t>(request.slides.numbers.back()) > all.size())
            return BadArguments("--slides " + request.slides.text + ": the presentation has " +
                                std::to_string(all.size()) + (all.size() == 1 ? " slide" : " slides"));
        std::vector<PowerPoint::Host::CHostSlide*> chosen;
        for (int number : request.slides.numbers) chosen.push_back(all[static_cast<std::size_t>(number) - 1]);
        range = document.MakeSlideRange(chosen);
    }

    // A side that is not given follows the slide's shape (both: the slide's size); together
    // they must fit the compiler.
    int slideWidth = 0;
    int slideHeight = 0;
    if (genswf::GetPresentationSlideSize(presentation.Get(), slideWidth, slideHeight)) {
        const long long width = request.width > 0    ? request.width
                                : request.height > 0 ? OtherSide(request.height, slideWidth, slideHeight)
                                                     : slideWidth;
        const long long height = request.height > 0  ? request.height
                                 : request.width > 0 ? OtherSide(request.width, slideHeight, slideWidth)
                                                     : slideHeight;
        if (!base::movie::MovieSizeAllowed(width, height))
            return BadArguments("a movie of " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels (a side not given follows the slide's shape) is more than the compiler "
                                "holds: " +
                                std::to_string(kMaxMovieSide) + " a side and " + std::to_string(kMaxMoviePixels) +
                                " pixels in all");
        if (request.width > 0 || request.height > 0) {
            request.width = static_cast<int>(width);
            request.height = static_cast<int>(height);
        }
    }

    // The registered component when there is one, else the control of this program.
    CComPtr<IBrindlecastFree> control;
    if (FAILED(CoCreateInstance(CLSID_BrindlecastFree, nullptr, CLSCTX_INPROC_SERVER, UuidOf<IBrindlecastFree>(),
                                reinterpret_cast<void**>(&control))) ||
        !control) {
        if (FAILED(CreateBrindlecastFree(UuidOf<IBrindlecastFree>(), reinterpret_cast<void**>(&control))) || !control)
            return Failed("the converter could not be started");
    }
    CComPtr<IBrindlecastScript> script;
    if (FAILED(control->QueryInterface(UuidOf<IBrindlecastScript>(), reinterpret_cast<void**>(&script))) || !script)
        return Failed("the converter cannot be driven from the command line");

    std::vector<std::pair<std::wstring, std::wstring>> answers;
    answers.emplace_back(L"output", Wide(outputPath));
    answers.emplace_back(L"slides", Wide(request.slides.mode));
    if (request.width > 0) answers.emplace_back(L"width", std::to_wstring(request.width));
    if (request.height > 0) answers.emplace_back(L"height", std::to_wstring(request.height));
    if (request.autoAdvance > 0)
        answers.emplace_back(L"auto-advance", std::to_wstring(request.autoAdvance));
    else
        answers.emplace_back(L"no-auto-advance", L"1");
    if (request.lang > 0) answers.emplace_back(L"lang", std::to_wstring(request.lang));
    if (request.imageQuality == "original")
        answers.emplace_back(L"keep-image-quality", L"1");
    else if (!request.imageQuality.empty())
        answers.emplace_back(L"image-quality", Wide(request.imageQuality));
    if (request.debug) answers.emplace_back(L"debug", L"1");
    if (request.yes) answers.emplace_back(L"yes", L"1");
    if (request.open) answers.emplace_back(L"open", L"1");
    if (request.quiet) answers.emplace_back(L"quiet", L"1");
    // Progress is drawn only for a user watching: nothing but errors and warnings when the
    // output goes elsewhere.
    answers.emplace_back(L"terminal", ::isatty(1) == 1 && ::isatty(2) == 1 && !request.quiet ? L"1" : L"0");
    for (const auto& answer : answers) {
        CBstr name(answer.first);
        CBstr text(answer.second);
        if (FAILED(script->SetAnswer(name, text))) {
            CBstr why;
            script->get_LastErrorText(&why);
            const std::string reason = Narrow(WStringFromBstr(why));
            return BadArguments("--" + Narrow(answer.first) + " " + Narrow(answer.second) + ": " +
                                (reason.empty() ? std::string("bad value") : reason));
        }
    }

    {
        const CHostWarnings warnings(script.Get(), loaded.warnings);
        CSignalRecorder signals;
        control->Export(presentation.Get(), range.Get());
    }
    LONG outcome = kOutcomeNone;
    script->get_LastOutcome(&outcome);
    CBstr errorText;
    script->get_LastErrorText(&errorText);
    const std::wstring error = WStringFromBstr(errorText);

    if (g_signal != 0) {
        if (outcome != kOutcomeSucceeded)
            Failed(error.empty() ? std::string("The export was cancelled.") : Narrow(error));
        ExitBySignal(g_signal);
    }
    switch (outcome) {
    case kOutcomeSucceeded:
        return 0;
    case kOutcomeFailed:
        return 1;  // the error is already written, with its report
    default:
        return Failed(error.empty() ? std::string("the export was not done") : Narrow(error));
    }
}

}  // namespace

int main(int argc, char** argv) {
    StartAgainOnLargePages(argv);
    // Two heaps: the pictures the helper threads free are reused by the movie description that
    // grows after them, and the exporting thread seldom waits for a heap's lock (bench/README.md).
    ::mallopt(M_ARENA_MAX, 2);
    // Small blocks are merged as they are freed: a later sweep over a long deck's many small
    // blocks takes longer than the freeing itself.
    ::mallopt(M_MXFAST, 0);
    // Whatever no step above reported reaches the user with its message, never as an abort.
    int status = 0;
    try {
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        status = Failed("out of memory");
    } catch (const std::exception& e) {
        status = Failed(e.what());
    }
    return base::system::FlushStandardOutput("brindlecast", status);
}
