// The command line as users and scripts meet it, one table of cases: the arguments, the files
// prepared, the exit status, what it says, and which files are there afterwards with which
// bytes. Then a second user of the machine converting after the set-up.
//
// Signals are delivered at a known point, without timing: the case starts the program with the
// signal blocked and already pending (both survive exec). The export unblocks the signals that
// cancel it when it starts (ui::CInterruptGuard), so the signal arrives then and is honoured at
// the export's first check, after its temporary folder was made and before the output is
// touched.
#include "DeckBuilder.h"
#include "E2eSupport.h"
#include "FileBytes.h"
#include "SwfTestReader.h"
#include "base/encodings/TextEncoding.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Paths of the build's programs and libraries and of the sample deck, fixed by the build's
// defines. kHost is the program every case runs, and the reference movie is made from kSample.
const std::string kHost = BC_BINARY_DIR "/bin/brindlecast";
const std::string kRegsvr = BC_BINARY_DIR "/bin/bcregsvr";
const std::string kSample = BC_SOURCE_DIR "/examples/sample.ppt";
const std::string kTarnquill = BC_BINARY_DIR "/lib/libtarnquill.so";
const std::string kAddin = BC_BINARY_DIR "/lib/libbrindlecast_addin.so";

std::string Text(const std::string& path) { return bctest::FileText(path); }

// Replaces the file's whole content, in binary so the bytes land as given.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads to end of file, retrying reads a signal interrupted. A failed read, or a descriptor that
// was never opened, ends the loop with what was gathered so far, possibly nothing.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Folders every user can enter, removed with all they hold.
class CWorkArea {
public:
    // mkdtemp makes the folder for its owner only. It is widened to 0755 so the temporary account
    // can pass through it to its home and the case folders.
    CWorkArea() {
        std::string pattern = "/tmp/bc-cases-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
        m_path = pattern;
        ::chmod(m_path.c_str(), 0755);
    }
    // The error_code form keeps the destructor from throwing when a case left something it cannot
    // remove.
    ~CWorkArea() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    CWorkArea(const CWorkArea&) = delete;
    CWorkArea& operator=(const CWorkArea&) = delete;
    // A new folder in the area, open to every user.
    std::string Folder(const std::string& name) {
        const std::string path = m_path + "/" + name;
        fs::create_directories(path);
        ::chmod(path.c_str(), 0755);
        return path;
    }

private:
    std::string m_path;
};

// An unprivileged account of the test's own, removed afterwards. Only root can make one.
class CTemporaryAccount {
public:
    // The name is built from the process id, so concurrent test processes make distinct accounts.
    // Its home lies in the work area and is created here, not by useradd, then handed to the
    // account. On failure Made stays false and Error says why.
    explicit CTemporaryAccount(CWorkArea& area) {
        m_name = "bctest" + std::to_string(::getpid());
        m_home = area.Folder(m_name);
        const e2e::ProcessResult made = e2e::Run({"/usr/sbin/useradd", "--no-create-home", "--home-dir", m_home,
                                                  "--shell", "/usr/sbin/nologin", "--user-group", m_name});
        if (made.status != 0) {
            m_error = "useradd: " + made.err;
            return;
        }
        // The ids are looked up after useradd, since useradd chooses them.
        const struct passwd* entry = ::getpwnam(m_name.c_str());
        if (!entry) {
            m_error = "the new account " + m_name + " is not found";
            return;
        }
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
        // Set only once the account exists, so the destructor deletes only what was made.
        m_made = true;
        Own(m_home);
    }
    ~CTemporaryAccount() {
        if (m_made) e2e::Run({"/usr/sbin/userdel", m_name});
    }
    CTemporaryAccount(const CTemporaryAccount&) = delete;
    CTemporaryAccount& operator=(const CTemporaryAccount&) = delete;

    bool Made() const { return m_made; }
    const std::string& Error() const { return m_error; }
    const std::string& Home() const { return m_home; }
    uid_t Uid() const { return m_uid; }
    gid_t Gid() const { return m_gid; }
    // A failed chown is recorded as a failure without stopping the test.
    void Own(const std::string& path) const {
        if (::chown(path.c_str(), m_uid, m_gid) != 0) ADD_FAILURE() << "chown " << path << ": " << std::strerror(errno);
    }

private:
    std::string m_name;
    std::string m_home;
    std::string m_error;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_made = false;
};

// How one run of a program starts.
struct Launch {
    // args[0] is the program's path; execv uses it as given, without a PATH search.
    std::vector<std::string> args;
    std::string folder;                                    // working folder; empty: this one
    std::vector<std::pair<std::string, std::string>> env;  // set in the child; "" value removes it
    int pendingSignal = 0;                                 // blocked and pending as it starts
    const CTemporaryAccount* as = nullptr;                 // run as this account
    bool terminalOut = false;                              // standard output is a terminal
    bool closedPipeOut = false;                            // standard output is a pipe nobody reads
};

// Why a program cannot be started as another user: the first folder on its way that others
// may not enter. Empty when every folder lets them through.
std::string ClosedToOthers(const std::string& program) {
    // Walks from the program's folder up to the root. A folder that cannot be stat'ed is passed
    // over, and the first one without o+x is named.
    for (fs::path folder = fs::path(program).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0)
            return "'" + folder.string() +
                   "' is closed to other users (chmod o+x it, or put the clone where "
                   "every user can enter), so " +
                   program + " cannot be started as another user";
        // The parent of the root is the root, so without this stop the loop would never end; a
        // relative path ends instead when its parent becomes empty.
        if (folder == folder.root_path()) break;
    }
    return std::string();
}

// Starts one run in a child process at construction and waits for it in Finish. stdout and stderr
// go to files in a scratch folder of its own, read back after exit. The child's exit codes 122 to
// 127 tell which set-up step failed.
class CRunning {
public:
    // The parent returns here with the child's pid. Everything after this runs only in the child,
    // which leaves by exec or _exit, so no destructor or stdio buffer of the test runs twice.
    explicit CRunning(const Launch& launch) {
        const std::string out = m_capture.Native() + "/out";
        const std::string err = m_capture.Native() + "/err";
        m_pid = ::fork();
        if (m_pid != 0) return;
        // The capture files are opened before any change of identity, so they belong to the test's
        // user. The descriptors stay writable after setuid even where the new account could not
        // open them.
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int inFd = ::open("/dev/null", O_RDONLY);
        if (outFd < 0 || errFd < 0 || inFd < 0) ::_exit(126);
        ::dup2(inFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // Applied only in the child, so the test's own environment is unchanged; an empty value
        // removes the variable.
        for (const auto& [name, value] : launch.env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        // Replaces standard output with the terminal's other end, so the program sees a terminal
        // on descriptor 1.
        if (launch.terminalOut) {
            // A terminal of the test's own: its other end is never read, and the program must
            // not write there anyway.
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) ::_exit(123);
            const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
            if (terminal < 0) ::_exit(123);
            ::dup2(terminal, 1);
        }
        // The read end is closed before the program starts, so its first write to standard output
        // fails with a broken pipe.
        if (launch.closedPipeOut) {
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(122);
            ::close(ends[0]);
            ::dup2(ends[1], 1);
            // A shell's pipeline leaves SIGPIPE to its default; the program says why it stopped.
            ::signal(SIGPIPE, SIG_DFL);
        }
        // Supplementary groups and the group must be changed first: once setuid drops root, they
        // can no longer be changed.
        if (launch.as) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(launch.as->Gid()) != 0 || ::setuid(launch.as->Uid()) != 0)
                ::_exit(125);
        }
        // The folder is entered after the identity change, so it must be open to that account.
        if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0) ::_exit(124);
        // Blocking comes before raise, so the raise leaves the signal pending instead of ending
        // the child here.
        if (launch.pendingSignal != 0) {
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, launch.pendingSignal);
            ::sigprocmask(SIG_BLOCK, &only, nullptr);
            ::raise(launch.pendingSignal);
        }
        // argv is the expanded arguments plus the terminating null execv needs.
        std::vector<char*> argv;
        for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // errno is saved at once, since dprintf may change it; 127 is also what the checks below
        // read as "could not start".
        const int why = errno;
        ::dprintf(2, "cannot start %s: %s\n", argv[0], std::strerror(why));
        ::_exit(127);
    }
    // Waits for the child, retrying waits a signal interrupted. The status is mapped the way a
    // shell reports it: an exit code as is, a signal as 128 plus its number, so SIGINT (2) gives
    // 130. The captured output is read only after the child is gone.
    e2e::ProcessResult Finish() {
        e2e::ProcessResult result;
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = Text(m_capture.Native() + "/out");
        result.err = Text(m_capture.Native() + "/err");
        return result;
    }

private:
    CScratchFolder m_capture;
    pid_t m_pid = -1;
};

// Starts one run and waits for it.
e2e::ProcessResult RunLaunch(const Launch& launch) { return CRunning(launch).Finish(); }

// What a file is after a case.
enum class Is {
    kAbsent,
    kReference,  // the movie of the sample with every option at its default
    kSameAs,     // the same bytes as the movie of the case's sameAs arguments
    kText,       // exactly `text`
    kMovie,      // a movie of some other content
    kLink,
    kCharDevice,
    kBlockDevice,
    // The expected size sits in the After's text as "W x H", compared with what MovieSize returns.
    kSized,  // a movie of `text` pixels ("W x H")
};

struct After {
    std::string name;  // in the case's folder
    Is is;
    // Used by kText as the exact bytes and by kSized as the size.
    std::string text = std::string();
};

// The files, the environment and the helpers of one case; {w} in its arguments is its folder.
struct Work {
    std::string dir;
    std::vector<std::pair<std::string, std::string>> env;
    std::string tmp;     // the temporary folder the run uses: no "bclite" folder may stay there
    // Runs during the program and is joined after it, or detached when the case is skipped.
    std::thread reader;  // a FIFO's or a socket's reader
    bool reading = false;
    std::string received;  // what the reader got
    std::string skip;      // why the case cannot run here
    bool terminalOut = false;
    bool closedPipeOut = false;
    int terminal = -1;  // the test's end of a terminal the case names as {tty}
    std::string tty;

    // Every name a case gives is relative to its own folder.
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // Writes registry values into the case's folder `name` instead of the test's registry. The
    // registry is reset before write, so it picks up the folder just named, and reset again after,
    // so later code starts afresh.
    void Registry(const std::string& name, const std::function<void()>& write) {
        CEnvOverride folder("BRINDLECAST_REGISTRY", Path(name).c_str());
        registry::ResetForTesting();
        write();
        registry::ResetForTesting();
    }
};

struct Case {
    const char* what;
    std::vector<std::string> args;  // after the program's name
    std::function<void(Work&)> prepare;
    // The expected exit status of a single run; the racing case (runs 2) is judged by its own
    // rules, and its -1 is never compared.
    int status;
    std::vector<std::string> said;  // in stderr (stdout for --help)
    std::vector<After> after;
    Is out = Is::kAbsent;  // standard output: nothing, or the reference movie (a FIFO's or a
                           // socket's reader always gets the reference movie)
    int pendingSignal = 0;
    // All runs are started before any is waited for.
    int runs = 1;  // started together, all on the same files
    // A second command line whose output, same.swf, the case's kSameAs files must equal.
    std::vector<std::string> sameAs = {};
    // Honoured only when the test runs as root, which alone can make the account.
    bool asOtherUser = false;
    bool warns = false;    // stderr holds warnings only, one line each
    bool oneLine = false;  // stderr is exactly the one line `said`, without the error report
};

// A case whose standard error is exactly its one line `said`, without the error report.
Case OneLine(Case c) {
    c.oneLine = true;
    return c;
}

// Replaces every occurrence of each placeholder, {w} first. "{w}/out.swf" becomes the case folder
// followed by "/out.swf", and {tty} becomes the terminal device set up by the case.
std::string Expand(const std::string& text, const Work& work) {
    std::string out = text;
    for (std::size_t at; (at = out.find("{w}")) != std::string::npos;) out.replace(at, 3, work.dir);
    for (std::size_t at; (at = out.find("{sample}")) != std::string::npos;) out.replace(at, 8, kSample);
    for (std::size_t at; (at = out.find("{tty}")) != std::string::npos;) out.replace(at, 5, work.tty);
    return out;
}

// The sample with its last view at the third slide (the edit record's last slide id, 258).
void WriteViewedAtThird(const std::string& path) {
    // The copy keeps the sample's bytes except the one id changed below.
    std::string bytes = Text(kSample);
    // The one user-edit record of the sample: header 00 00 F5 0F, length 28, then the id.
    const std::string header("\x00\x00\xF5\x0F\x1C\x00\x00\x00", 8);
    // The header must occur exactly once, so the replacement below cannot hit some other bytes.
    const std::size_t at = bytes.find(header);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(header, at + 1), std::string::npos);
    ASSERT_EQ(bytes.substr(at + 8, 4), std::string("\x00\x01\x00\x00", 4));  // 256, the first slide
    // Writes the id 258 from the comment above in place, keeping the file's length.
    bytes.replace(at + 8, 4, std::string("\x02\x01\x00\x00", 4));
    Put(path, bytes);
}

// A deck whose one shape the renderer can only draw as its frame: it converts with a warning.
void WriteWarnedDeck(const std::string& path) {
    // The one slide holds a single shape the renderer draws only as its frame, which gives the
    // warning the table expects.
    testdeck::Deck deck;
    deck.slides = {
        testdeck::Slide({testdeck::SpShape(203, 1026, 0xA00, {testdeck::ClientAnchor(1440, 576, 2880, 1152)})})};
    const testdeck::Bytes bytes = deck.SavedFile();
    Put(path, std::string(bytes.begin(), bytes.end()));
}

// lstat examines the name itself, so a link reads as a link and not as what it points to.
bool IsKind(const std::string& path, mode_t kind) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// Reports "W x H", or a "no movie" text that matches no expected size, so a failed check shows
// why.
std::string MovieSize(const std::string& path) {
    const std::string bytes = Text(path);
    try {
        const swftest::Movie movie = swftest::Read(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        return std::to_string(movie.width) + " x " + std::to_string(movie.height);
    } catch (const std::exception& e) {
        return std::string("no movie: ") + e.what();
    }
}

// open on a FIFO blocks until a writer opens it, so the reader must run in its own thread before
// the program starts. ReadAll returns when the program closes its end. The thread refers to work,
// which must outlive it.
void StartReader(Work& work, const std::string& fifo) {
    work.reading = true;
    work.reader = std::thread([&work, fifo] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        work.received = ReadAll(fd);
        ::close(fd);
    });
}

// The socket is bound and listening before the program runs, so -o finds a socket at the path. One
// connection is accepted and read to its end.
void StartSocketReader(Work& work, const std::string& path) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copies at most one byte short of the field, so the path stays terminated inside the zeroed
    // address.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    work.reading = true;
    work.reader = std::thread([&work, listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        work.received = ReadAll(fd);
        ::close(fd);
        ::close(listener);
    });
}

// Registers the build's compiler (and, with addin, the add-in) in the registry folder `name`.
void RegisterIn(Work& work, const std::string& name, const std::string& library = kTarnquill) {
    // bcregsvr runs with BRINDLECAST_REGISTRY pointed at the case's folder, so the registration
    // lands there and not in the test user's registry.
    const e2e::ProcessResult r =
        e2e::Run({kRegsvr, library}, {std::string(), {{"BRINDLECAST_REGISTRY", work.Path(name)}}, nullptr});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CommandLineCases, EachCaseLeavesItsFilesAsItSays) {
    e2e::CInstallation install;
    CWorkArea area;
    // Decides whether asOtherUser cases really switch user; as anyone else they run as the test's
    // user.
    const bool root = ::geteuid() == 0;
    // Made on first need and reused by every later case that asks for it.
    std::unique_ptr<CTemporaryAccount> account;

    // The movie of the sample with every option at its default.
    const std::string referencePath = area.Folder("reference") + "/sample.swf";
    {
        // The movie every kReference check compares with, made once with no options; a warning
        // here would break the empty-stderr checks.
        const e2e::ProcessResult r = e2e::Run({kHost, kSample, "-o", referencePath});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.err, "");
    }
    const std::string reference = Text(referencePath);
    // A movie starts with CWS when compressed and FWS when not; either is accepted.
    ASSERT_EQ(reference.compare(0, 3, "CWS") == 0 || reference.compare(0, 3, "FWS") == 0, true);

    // Builds a prepare step that puts the text "earlier" into the named file. Cases then tell
    // whether it was kept or replaced.
    const auto earlierMovie = [](const char* name) { return [name](Work& w) { Put(w.Path(name), "earlier"); }; };
    const std::vector<std::string> cancelled = {"The export was cancelled"};

    // Fields after `after`, in order: out, pendingSignal, runs, sameAs, asOtherUser, warns. A case
    // sets only those up to the last one it needs.
    const Case cases[] = {
        // Answers hold for one run: neither an earlier run's nor the dialog's saved choices count.
        {"an earlier run's --slides current and --auto-advance do not stick",
         {"{sample}", "-o", "{w}/b.swf"},
         [](Work& w) {
             // The first run uses non-default answers. The case's own run must still equal the
             // reference, which shows they were not remembered.
             const e2e::ProcessResult r =
                 e2e::Run({kHost, kSample, "-o", w.Path("first.swf"), "--slides", "current", "--auto-advance", "5"});
             EXPECT_EQ(r.status, 0) << r.err;
         },
         0,
         {},
         {{"b.swf", Is::kReference}, {"first.swf", Is::kMovie}}},
        {"the Publish dialog's saved choices do not change a command-line run",
         {"{sample}", "-o", "{w}/b.swf"},
         [](Work&) {
             // Saved choices written into the current user's registry: current slide only, and
             // automatic advance after a delay.
             const std::wstring product = L"Software\\Ombrel Works\\Brindlecast 1 Roru";
             registry::WriteString(HKEY_CURRENT_USER, product + L"\\Publish", L"Export Slide Range",
                                   L"EXPORT_CURRENT_SLIDE");
             registry::WriteDword(HKEY_CURRENT_USER, product + L"\\Options", L"AutomaticSlideTransition", 1);
             registry::WriteDword(HKEY_CURRENT_USER, product + L"\\Options", L"AutomaticSlideTransitionDelay", 3);
         },
         0,
         {},
         {{"b.swf", Is::kReference}}},
        {"--help says the defaults and the limits",
         {"--help"},
         nullptr,
         0,
         {"all (the default)", "slides wait\n                           for a click", "8191 a side", "33554432",
          "hold for this run only and are never remembered", "--image-quality N|original",
          "never to a\n                           terminal",
          "a side given\n                           alone keeps the slide's shape",
          "an id no\n                           installed language has is refused", "names its slide and\nshape",
          "how many\nshapes and the first few of them", "--debug keeps\nthem all in the log",
          "An error writing the movie, making its folders or writing the\ntemporary files (a full disk) names",
          "File names are taken byte for byte"},
         {}},

        // What -o names.
        {"a character device with the numbers of /dev/null is written to, not replaced",
         {"{sample}", "-o", "{w}/null"},
         [](Work& w) {
             // makedev(1, 3) gives the node the numbers of /dev/null, as the case says, so writing
             // to it is harmless.
             if (::geteuid() != 0)
                 w.skip = "making a device needs root";
             else
                 ASSERT_EQ(::mknod(w.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         },
         0,
         {},
         {{"null", Is::kCharDevice}}},
        {"a FIFO is written to",
         {"{sample}", "-o", "{w}/fifo"},
         [](Work& w) {
             // The reader starts now, since the program's open for writing waits for a reader.
             ASSERT_EQ(::mkfifo(w.Path("fifo").c_str(), 0600), 0);
             StartReader(w, w.Path("fifo"));
         },
         0,
         {},
         {}},
        {"a socket is written to",
         {"{sample}", "-o", "{w}/socket"},
         [](Work& w) { StartSocketReader(w, w.Path("socket")); },
         0,
         {},
         {}},
        {"a link to /proc/self/fd/1 writes standard output and stays a link",
         {"{sample}", "-o", "{w}/out"},
         [](Work& w) { ASSERT_EQ(::symlink("/proc/self/fd/1", w.Path("out").c_str()), 0); },
         0,
         {},
         {{"out", Is::kLink}},
         Is::kReference},
        {"/dev/stdout is standard output", {"{sample}", "-o", "/dev/stdout"}, nullptr, 0, {}, {}, Is::kReference},
        {"- on a terminal is refused",
         {"{sample}", "-o", "-"},
         [](Work& w) { w.terminalOut = true; },
         2,
         {"-o '-' is a terminal; the movie is not written there"},
         {}},
        {"/dev/stdout on a terminal is refused",
         {"{sample}", "-o", "/dev/stdout"},
         [](Work& w) { w.terminalOut = true; },
         2,
         {"is a terminal"},
         {}},
        {"a terminal's device named with -o is refused",
         {"{sample}", "-o", "{tty}"},
         [](Work& w) {
             // Non-blocking, so the check after the run reads at once and finds nothing when the
             // terminal was left alone.
             w.terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
             ASSERT_GE(w.terminal, 0) << std::strerror(errno);
             ASSERT_EQ(::grantpt(w.terminal), 0);
             ASSERT_EQ(::unlockpt(w.terminal), 0);
             // {tty} expands to this device's name, so the program is pointed at a real terminal.
             w.tty = ::ptsname(w.terminal);
         },
         2,
         {"-o '{tty}' is a terminal; the movie is not written there"},
         {}},
        {"- is standard output", {"{sample}", "-o", "-"}, nullptr, 0, {}, {}, Is::kReference},
        {"/dev/null takes the movie and stays", {"{sample}", "-o", "/dev/null"}, nullptr, 0, {}, {}},
        {"a block device is refused",
         {"{sample}", "-o", "{w}/disk", "--yes"},
         [](Work& w) {
             // Making a block device needs root; anyone else skips the case.
             if (::geteuid() != 0)
                 w.skip = "making a device needs root";
             else
                 ASSERT_EQ(::mknod(w.Path("disk").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
         },
         2,
         {"it is a block device"},
         {{"disk", Is::kBlockDevice}}},
        {"a folder is refused",
         {"{sample}", "-o", "{w}/folder", "--yes"},
         [](Work& w) { fs::create_directories(w.Path("folder")); },
         2,
         {"is a folder"},
         {}},
        {"a name ending in '/' is refused, and no folder is made",
         {"{sample}", "-o", "{w}/newdir/"},
         nullptr,
         2,
         {"-o '{w}/newdir/': a name that ends in '/' is a folder; -o needs a file name"},
         {{"newdir", Is::kAbsent}}},
        {"a link to a file: the file is replaced, the link stays",
         {"{sample}", "-o", "{w}/link.swf", "--yes"},
         [](Work& w) {
             // A relative link target resolves in the case folder, so the write must follow it to
             // target.swf.
             Put(w.Path("target.swf"), "earlier");
             ASSERT_EQ(::symlink("target.swf", w.Path("link.swf").c_str()), 0);
         },
         0,
         {},
         {{"target.swf", Is::kReference}, {"link.swf", Is::kLink}}},
        {"'..' after a linked folder goes where the link leads",
         {"{sample}", "-o", "{w}/linkdir/../x.swf"},
         [](Work& w) {
             // linkdir points two levels down; the kernel resolves ".." from other/deep, so the
             // movie lands in other/ and not beside linkdir.
             fs::create_directories(w.Path("other/deep"));
             ASSERT_EQ(::symlink("other/deep", w.Path("linkdir").c_str()), 0);
         },
         0,
         {},
         {{"other/x.swf", Is::kReference}, {"x.swf", Is::kAbsent}}},

        // A name is bytes: it reaches the file system as given, UTF-8 or not, and a message shows
        // the bytes that are not text as \xFF.
        {"a file name that is not UTF-8 is written as given",
         {"{sample}", "-o", "{w}/out\xFF.swf"},
         nullptr,
         0,
         {},
         {{"out\xFF.swf", Is::kReference}, {"out\xEF\xBF\xBD.swf", Is::kAbsent}}},
        {"so is a folder of that kind, made on the way",
         {"{sample}", "-o", "{w}/new\xFE/out.swf"},
         nullptr,
         0,
         {},
         {{"new\xFE/out.swf", Is::kReference}, {"new\xEF\xBF\xBD", Is::kAbsent}}},
        {"a backslash is part of a name, not a separator",
         {"{sample}", "-o", "{w}/back\\slash.swf"},
         nullptr,
         0,
         {},
         {{"back\\slash.swf", Is::kReference}, {"back", Is::kAbsent}}},
        {"a presentation of that kind is read as given",
         {"{w}/deck\xFC.ppt", "-o", "{w}/deck\xFC.swf"},
         [](Work& w) { ASSERT_EQ(::symlink(kSample.c_str(), w.Path("deck\xFC.ppt").c_str()), 0); },
         0,
         {},
         {{"deck\xFC.swf", Is::kReference}}},
        {"such an output name is shown with its bytes",
         {"{sample}", "-o", "{w}/out\xFF.swf"},
         earlierMovie("out\xFF.swf"),
         1,
         {"brindlecast: '{w}/out\\xFF.swf' already exists (--yes replaces it).\n"},
         {{"out\xFF.swf", Is::kText, "earlier"}}},
        {"and such a folder",
         {"{sample}", "-o", "{w}/file\xFE/out.swf"},
         earlierMovie("file\xFE"),
         2,
         {"brindlecast: -o '{w}/file\\xFE/out.swf' cannot take a movie: "},
         {{"file\xFE", Is::kText, "earlier"}}},
        {"and such a temporary folder",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) { w.env.emplace_back("TMPDIR", w.Path("tmp\xFF")); },
         1,
         {"'{w}/tmp\\xFF' (TMPDIR)"},
         {{"out.swf", Is::kAbsent}}},
        {"and such a presentation",
         {"{w}/none\xFF.ppt", "-o", "{w}/out.swf"},
         nullptr,
         1,
         {"brindlecast: '{w}/none\\xFF.ppt' does not exist.\n"},
         {{"out.swf", Is::kAbsent}}},
        // A name's control characters are shown as their bytes the same way: a message stays one
        // line, and an escape sequence in a name never reaches the terminal.
        OneLine({"a presentation whose name holds a line break",
                 {"{w}/no\nne.ppt", "-o", "{w}/out.swf"},
                 nullptr,
                 1,
                 {"brindlecast: '{w}/no\\x0Ane.ppt' does not exist.\n"},
                 {{"out.swf", Is::kAbsent}}}),
        OneLine({"an output name that holds an escape sequence",
                 {"{sample}", "-o", "{w}/out\x1B]0;owned\x07.swf"},
                 earlierMovie("out\x1B]0;owned\x07.swf"),
                 1,
                 {"brindlecast: '{w}/out\\x1B]0;owned\\x07.swf' already exists (--yes replaces it).\n"},
                 {{"out\x1B]0;owned\x07.swf", Is::kText, "earlier"}}}),
        OneLine({"a file in the way of the output's folder, its name holding a tab and a C1 control",
                 {"{sample}", "-o", "{w}/in\tway\xC2\x9B/sub/out.swf"},
                 earlierMovie("in\tway\xC2\x9B"),
                 1,
                 {"brindlecast: the movie cannot be written to '{w}/in\\x09way\\xC2\\x9B/sub/out.swf': its folder "
                  "'{w}/in\\x09way\\xC2\\x9B/sub': Not a directory\n"},
                 {{"in\tway\xC2\x9B", Is::kText, "earlier"}}}),
        OneLine({"an option that does not exist, as typed",
                 {"{sample}", "-o", "{w}/out.swf", "--bogus\x1B[31m"},
                 nullptr,
                 2,
                 {"brindlecast: unknown option --bogus\\x1B[31m (try --help)\n"},
                 {{"out.swf", Is::kAbsent}}}),
        {"a temporary folder that cannot be used",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) { w.env.emplace_back("TMPDIR", w.Path("tmp\rx")); },
         1,
         {"'{w}/tmp\\x0Dx' (TMPDIR)"},
         {{"out.swf", Is::kAbsent}}},
        // The names still reach the file system as they are; --debug names the kept folder so.
        {"a movie whose name holds a line break, the kept files in a folder of that kind",
         {"{sample}", "-o", "{w}/new\nline.swf", "--debug"},
         [](Work& w) {
             // The folder is made first, so TMPDIR with a line break in its name is usable and the
             // run succeeds.
             fs::create_directories(w.Path("tmp\ny"));
             w.env.emplace_back("TMPDIR", w.Path("tmp\ny"));
         },
         0,
         {"The temporary files are kept in '{w}/tmp\\x0Ay/bclite"},
         {{"new\nline.swf", Is::kReference}, {"new", Is::kAbsent}}},

        // The presentation is never the output, whatever its name there.
        {"-o the presentation itself, even with --yes",
         {"{w}/deck.ppt", "-o", "{w}/deck.ppt", "--yes"},
         [](Work& w) { Put(w.Path("deck.ppt"), Text(kSample)); },
         2,
         {"is the presentation itself"},
         {{"deck.ppt", Is::kText, Text(kSample)}}},
        {"-o a link to the presentation",
         {"{w}/deck.ppt", "-o", "{w}/link.swf", "--yes"},
         [](Work& w) {
             // The link names the deck, so -o reaches the presentation's own bytes through it.
             Put(w.Path("deck.ppt"), Text(kSample));
             ASSERT_EQ(::symlink("deck.ppt", w.Path("link.swf").c_str()), 0);
         },
         2,
         {"is the presentation itself"},
         {{"deck.ppt", Is::kText, Text(kSample)}}},
        {"the presentation given through a link, -o the deck itself",
         {"{w}/link.ppt", "-o", "{w}/deck.ppt", "--yes"},
         [](Work& w) {
             Put(w.Path("deck.ppt"), Text(kSample));
             ASSERT_EQ(::symlink("deck.ppt", w.Path("link.ppt").c_str()), 0);
         },
         2,
         {"is the presentation itself"},
         {{"deck.ppt", Is::kText, Text(kSample)}, {"link.ppt", Is::kLink}}},
        {"the presentation given by another name of its file, -o the deck itself",
         {"{w}/other.ppt", "-o", "{w}/deck.ppt", "--yes"},
         [](Work& w) {
             // A hard link: two names of one file, which the program must still see as the
             // presentation.
             Put(w.Path("deck.ppt"), Text(kSample));
             ASSERT_EQ(::link(w.Path("deck.ppt").c_str(), w.Path("other.ppt").c_str()), 0);
         },
         2,
         {"is the presentation itself"},
         {{"deck.ppt", Is::kText, Text(kSample)}}},
        {"-o another name of the presentation's file",
         {"{w}/deck.ppt", "-o", "{w}/same.swf", "--yes"},
         [](Work& w) {
             Put(w.Path("deck.ppt"), Text(kSample));
             ASSERT_EQ(::link(w.Path("deck.ppt").c_str(), w.Path("same.swf").c_str()), 0);
         },
         2,
         {"is the presentation itself"},
         {{"deck.ppt", Is::kText, Text(kSample)}}},

        // An existing movie, and two runs racing for one new name.
        {"an existing file without --yes is kept",
         {"{sample}", "-o", "{w}/out.swf"},
         earlierMovie("out.swf"),
         1,
         {"'{w}/out.swf' already exists (--yes replaces it)"},
         {{"out.swf", Is::kText, "earlier"}}},
        {"an existing file with --yes is replaced",
         {"{sample}", "-o", "{w}/out.swf", "--yes"},
         earlierMovie("out.swf"),
         0,
         {},
         {{"out.swf", Is::kReference}}},
        {"two runs to one new name without --yes: exactly one writes it",
         {"{sample}", "-o", "{w}/out.swf"},
         nullptr,
         -1,
         {},
         {{"out.swf", Is::kReference}},
         Is::kAbsent,
         0,
         2},

        // Signals end the export as Ctrl-C does.
        {"Ctrl-C",
         {"{sample}", "-o", "{w}/out.swf", "--yes"},
         earlierMovie("out.swf"),
         128 + SIGINT,
         cancelled,
         {{"out.swf", Is::kText, "earlier"}},
         Is::kAbsent,
         SIGINT},
        {"SIGTERM",
         {"{sample}", "-o", "{w}/out.swf", "--yes"},
         earlierMovie("out.swf"),
         128 + SIGTERM,
         {"The export was cancelled (Terminated)."},
         {{"out.swf", Is::kText, "earlier"}},
         Is::kAbsent,
         SIGTERM},
        {"SIGHUP",
         {"{sample}", "-o", "{w}/out.swf", "--yes"},
         earlierMovie("out.swf"),
         128 + SIGHUP,
         cancelled,
         {{"out.swf", Is::kText, "earlier"}},
         Is::kAbsent,
         SIGHUP},
        {"SIGQUIT",
         {"{sample}", "-o", "{w}/out.swf", "--yes"},
         earlierMovie("out.swf"),
         128 + SIGQUIT,
         cancelled,
         {{"out.swf", Is::kText, "earlier"}},
         Is::kAbsent,
         SIGQUIT},

        // Components: found before the export, or the message says how to register them again.
        {"no component registered",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) {
             // The folder is never made, so no component is registered for the run.
             w.env.push_back({"BRINDLECAST_REGISTRY", w.Path("empty-registry")});
         },
         1,
         {"Tarnquill is not installed. Error code: -2147221164 (no component is registered for it).",
          "bcregsvr' --all-users '" BC_BINARY_DIR "/lib/libtarnquill.so'"},
         {{"out.swf", Is::kAbsent}}},
        {"the registered compiler was moved",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) {
             w.env.push_back({"BRINDLECAST_REGISTRY", w.Path("reg")});
             // The class entry points at a library that does not exist under the case folder.
             w.Registry("reg", [&w] {
                 registry::WriteString(HKEY_CLASSES_ROOT,
                                       L"CLSID\\{D2403EC7-03E2-44BC-A3F6-DE230C9BD7AE}\\InprocServer32", L"",
                                       base::encodings::WideFromUtf8(w.Path("moved/libtarnquill.so")));
             });
         },
         1,
         {"/moved/libtarnquill.so': No such file or directory", "Register the components again"},
         {{"out.swf", Is::kAbsent}}},
        {"a registry file that every user can write is not used",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) {
             w.env.push_back({"BRINDLECAST_REGISTRY", w.Path("reg")});
             // Registers for real, then makes the registry file writable by every user.
             RegisterIn(w, "reg");
             ASSERT_EQ(::chmod(w.Path("reg/HKEY_CLASSES_ROOT.reg").c_str(), 0666), 0);
         },
         1,
         {"the registry file '{w}/reg/HKEY_CLASSES_ROOT.reg' is not used: every user can write to it. Fix: ",
          "chmod go-w '{w}/reg/HKEY_CLASSES_ROOT.reg'"},
         {{"out.swf", Is::kAbsent}}},
        {"a registry folder of another user is not used",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) {
             w.env.push_back({"BRINDLECAST_REGISTRY", w.Path("reg")});
             RegisterIn(w, "reg");
             // The registration above runs even when the case is then skipped. The folder goes to
             // an account the expected message names as nobody.
             if (::geteuid() != 0)
                 w.skip = "giving a folder away needs root";
             else
                 ASSERT_EQ(::chown(w.Path("reg").c_str(), 65534, 65534), 0);
         },
         1,
         {"its folder '{w}/reg' can be changed by others: it belongs to user nobody"},
         {{"out.swf", Is::kAbsent}}},
        {"a compiler library that every user can write is not loaded",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) {
             // A working copy of the build's library and its schema, which is then made writable
             // by every user.
             fs::create_directories(w.Path("lib"));
             fs::copy_file(kTarnquill, w.Path("lib/libtarnquill.so"));
             fs::copy_file(BC_BINARY_DIR "/lib/tarnquill.xsd", w.Path("lib/tarnquill.xsd"));
             ASSERT_EQ(::chmod(w.Path("lib/libtarnquill.so").c_str(), 0666), 0);
             w.env.push_back({"BRINDLECAST_REGISTRY", w.Path("reg")});
             w.Registry("reg", [&w] {
                 registry::WriteString(HKEY_CLASSES_ROOT,
                                       L"CLSID\\{D2403EC7-03E2-44BC-A3F6-DE230C9BD7AE}\\InprocServer32", L"",
                                       base::encodings::WideFromUtf8(w.Path("lib/libtarnquill.so")));
             });
         },
         1,
         {"/lib/libtarnquill.so' is not loaded: '{w}/lib/libtarnquill.so': every user can write to it"},
         {{"out.swf", Is::kAbsent}}},
        {"the machine's registry serves a user who registered nothing",
         {"{sample}", "-o", "{w}/out.swf"},
         [](Work& w) {
             // Registers both libraries for every user into a machine registry of the case's own.
             for (const std::string& library : {kTarnquill, kAddin}) {
                 const e2e::ProcessResult r =
                     e2e::Run({kRegsvr, "--all-users", library},
                              {std::string(), {{"BRINDLECAST_MACHINE_REGISTRY", w.Path("machine")}}, nullptr});
                 EXPECT_EQ(r.status, 0) << r.err;
             }
             struct stat info {};
             EXPECT_EQ(::stat(w.Path("machine/HKEY_CLASSES_ROOT.reg").c_str(), &info), 0);
             // The machine registry file must be readable by all and writable only by its owner.
             EXPECT_EQ(info.st_mode & 0777, 0644u);
             w.env.push_back({"BRINDLECAST_MACHINE_REGISTRY", w.Path("machine")});
             // The user's own registry folder is never made, so only the machine registry can
             // serve this run.
             w.env.push_back({"BRINDLECAST_REGISTRY", w.Path("own")});
         },
         0,
         {},
         {{"out.swf", Is::kReference}}},

        // Errors that say where and why, in one line of the command line's own.
        OneLine({"TMPDIR is a file",
                 {"{sample}", "-o", "{w}/out.swf"},
                 [](Work& w) {
                     // TMPDIR names a regular file, so no folder can be made in it.
                     Put(w.Path("file"), "x");
                     w.env.push_back({"TMPDIR", w.Path("file")});
                 },
                 1,
                 {"brindlecast: cannot make a temporary folder in '{w}/file' (TMPDIR): Not a directory\n"},
                 {{"out.swf", Is::kAbsent}}}),
        OneLine({"TMPDIR is missing",
                 {"{sample}", "-o", "{w}/out.swf"},
                 [](Work& w) {
                     w.env.push_back({"TMPDIR", w.Path("none")});
                 },
                 1,
                 {"brindlecast: cannot make a temporary folder in '{w}/none' (TMPDIR): No such file or directory\n"},
                 {{"out.swf", Is::kAbsent}}}),
        OneLine({"a file /proc cannot take",
                 {"{sample}", "-o", "/proc/x.swf"},
                 [](Work& w) {
                     // Anyone else is stopped sooner, at the check that /proc takes no new file.
                     if (::geteuid() != 0) w.skip = "only root gets as far as writing the movie";
                 },
                 1,
                 {"brindlecast: cannot write '/proc/x.swf': No such file or directory\n"},
                 {}}),
        OneLine({"standard output is a pipe nobody reads",
                 {"{sample}", "-o", "-"},
                 [](Work& w) { w.closedPipeOut = true; },
                 1,
                 {"brindlecast: cannot write the movie to standard output: Broken pipe\n"},
                 {}}),
        OneLine(
            {"another program makes the output during the export: its file is kept",
             {"{sample}", "-o", "{w}/out.swf"},
             [](Work& w) {
                 // At the export's first write to its temporary folder, after the program found no
                 // file of that name and long before the movie is done.
                 w.env.push_back({"LD_PRELOAD", BC_INTERRUPT_AT_LIBRARY});
                 // The interruption fires when the export creates its movie.xml, and makes the
                 // output file named below, so the program finds a file it had seen absent.
                 w.env.push_back({"BC_INTERRUPT_AT", "create:/movie.xml"});
                 // The file made during the export is left empty, which the after-check expects
                 // kept as it is.
                 w.env.push_back({"BC_INTERRUPT_MAKES", w.Path("out.swf")});
                 w.env.push_back({"ASAN_OPTIONS", e2e::AsanOptionsForPreload()});
             },
             1,
             {"brindlecast: cannot write '{w}/out.swf': another program made a file of this name during the export; it "
              "is kept\n"},
             {{"out.swf", Is::kText, ""}}}),
        {"a relative TMPDIR",
         {"{sample}", "-o", "out.swf"},
         [](Work& w) {
             // A relative TMPDIR resolves against the working folder, which is the case folder.
             // w.tmp is moved there so the check for leftover folders looks in the right place.
             fs::create_directories(w.Path("rel"));
             w.env.push_back({"TMPDIR", "rel"});
             w.tmp = w.Path("rel");
         },
         0,
         {},
         {{"out.swf", Is::kReference}}},
        OneLine({"an output folder that cannot be made",
                 {"{sample}", "-o", "/proc/nope/x.swf"},
                 [](Work& w) {
                     // Anyone else is stopped sooner, at the check that /proc takes no new file.
                     if (::geteuid() != 0) w.skip = "only root gets as far as making the folder";
                 },
                 1,
                 {"brindlecast: cannot make the output folder: '/proc/nope': No such file or directory\n"},
                 {}}),
        {"a read-only output folder is found before the export",
         {"{sample}", "-o", "{w}/ro/x.swf"},
         [](Work& w) {
             // A folder without write permission. Root would pass this check, so the case runs as
             // the temporary account when the test is root.
             fs::create_directories(w.Path("ro"));
             ::chmod(w.Path("ro").c_str(), 0555);
         },
         1,
         {"the movie cannot be written to '{w}/ro/x.swf': its folder '{w}/ro': Permission denied"},
         {{"ro/x.swf", Is::kAbsent}},
         Is::kAbsent,
         0,
         1,
         {},
         true},
        {"a size the compiler cannot hold",
         {"{sample}", "-o", "{w}/out.swf", "--width", "5793", "--height", "5793"},
         nullptr,
         2,
         {"a movie of 5793 x 5793 pixels is more than the 33554432 pixels the compiler holds"},
         {{"out.swf", Is::kAbsent}}},
        {"a side the compiler cannot hold",
         {"{sample}", "-o", "{w}/out.swf", "--width", "8192"},
         nullptr,
         2,
         {"--width needs a number from 1 to 8191"},
         {}},
        {"--width alone keeps the slide's shape",
         {"{sample}", "-o", "{w}/out.swf", "--width", "360"},
         nullptr,
         0,
         {},
         {{"out.swf", Is::kSized, "360 x 270"}}},
        {"--height alone keeps the slide's shape",
         {"{sample}", "-o", "{w}/out.swf", "--height", "301"},
         nullptr,
         0,
         {},
         {{"out.swf", Is::kSized, "401 x 301"}}},
        {"a side that follows the slide's shape is held to the compiler's limit too",
         {"{sample}", "-o", "{w}/out.swf", "--width", "8000"},
         nullptr,
         2,
         {"a movie of 8000 x 6000 pixels (a side not given follows the slide's shape) is more than the compiler "
          "holds"},
         {{"out.swf", Is::kAbsent}}},
        {"an image quality below the range",
         {"{sample}", "-o", "{w}/out.swf", "--image-quality", "0"},
         nullptr,
         2,
         {"--image-quality needs a quality from 1 to 100 or 'original'"},
         {{"out.swf", Is::kAbsent}}},
        {"an image quality above the range",
         {"{sample}", "-o", "{w}/out.swf", "--image-quality", "101"},
         nullptr,
         2,
         {"--image-quality needs a quality from 1 to 100 or 'original'"},
         {{"out.swf", Is::kAbsent}}},
        {"a language that is not installed",
         {"{sample}", "-o", "{w}/out.swf", "--lang", "1031"},
         nullptr,
         2,
         {"--lang 1031: no language 1031 is installed: installed are English (US) 1033, "},
         {{"out.swf", Is::kAbsent}}},

        // The presentation: what keeps it from being read, said plainly, its name quoted.
        {"a presentation that does not exist",
         {"{w}/none.ppt", "-o", "{w}/out.swf"},
         nullptr,
         1,
         {"brindlecast: '{w}/none.ppt' does not exist.\n"},
         {{"out.swf", Is::kAbsent}}},
        {"an empty presentation file",
         {"{w}/empty.ppt", "-o", "{w}/out.swf"},
         [](Work& w) { Put(w.Path("empty.ppt"), ""); },
         1,
         {"brindlecast: '{w}/empty.ppt' is empty.\n"},
         {{"out.swf", Is::kAbsent}}},
        {"a folder given as the presentation",
         {"{w}/folder", "-o", "{w}/out.swf"},
         [](Work& w) { fs::create_directories(w.Path("folder")); },
         1,
         {"brindlecast: '{w}/folder' is a folder, not a presentation file.\n"},
         {{"out.swf", Is::kAbsent}}},
        {"a file that is no presentation",
         {"{w}/text.ppt", "-o", "{w}/out.swf"},
         [](Work& w) { Put(w.Path("text.ppt"), "just some text, not a presentation"); },
         1,
         {"brindlecast: '{w}/text.ppt' cannot be opened: it is not a PowerPoint 97-2003 presentation ("},
         {{"out.swf", Is::kAbsent}}},
        {"slides beyond the presentation",
         {"{sample}", "-o", "{w}/out.swf", "--slides", "2,9"},
         nullptr,
         2,
         {"--slides 2,9: the presentation has 4 slides"},
         {{"out.swf", Is::kAbsent}}},
        {"slide numbers up to the largest a number holds",
         {"{sample}", "-o", "{w}/out.swf", "--slides", "1-2147483647,2147483647"},
         nullptr,
         2,
         {"--slides 1-2147483647,2147483647: the presentation has 4 slides"},
         {{"out.swf", Is::kAbsent}}},

        // Warnings: for scripts as for people.
        {"warnings go to standard error, one line each, and the run succeeds",
         {"{w}/warned.ppt", "-o", "{w}/out.swf"},
         [](Work& w) { WriteWarnedDeck(w.Path("warned.ppt")); },
         0,
         {"Warning: Slide 1, shape 1 (AutoShape 2): Drawing: shape type 203 is drawn as its frame\n"},
         {{"out.swf", Is::kMovie}},
         Is::kAbsent,
         0,
         1,
         {},
         false,
         true},
        {"--quiet silences them",
         {"{w}/warned.ppt", "-o", "{w}/out.swf", "--quiet"},
         [](Work& w) { WriteWarnedDeck(w.Path("warned.ppt")); },
         0,
         {},
         {{"out.swf", Is::kMovie}}},

        // Selected and current slides.
        {"--slides takes a list; order and repeats do not matter",
         {"{sample}", "-o", "{w}/out.swf", "--slides", "3,1,1"},
         nullptr,
         0,
         {},
         {{"out.swf", Is::kSameAs}},
         Is::kAbsent,
         0,
         1,
         {"{sample}", "-o", "{w}/same.swf", "--slides", "1-1,3"}},
        {"the current slide is the one the file was last viewed at",
         {"{w}/viewed.ppt", "-o", "{w}/out.swf", "--slides", "current"},
         [](Work& w) { WriteViewedAtThird(w.Path("viewed.ppt")); },
         0,
         {},
         {{"out.swf", Is::kSameAs}},
         Is::kAbsent,
         0,
         1,
         {"{w}/viewed.ppt", "-o", "{w}/same.swf", "--slides", "3"}},
    };

    // Numbers the case folders, so each case starts in a folder of its own.
    int number = 0;
    std::string skipped;  // cases this account cannot run, said as the test's skip
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Work work;
        work.dir = area.Folder("case" + std::to_string(++number));
        // Where the run's leftover temporary folders are looked for, unless the case moved it.
        work.tmp = install.Temp().Native();
        // Registry state from an earlier case's prepare must not carry into this one.
        registry::ResetForTesting();
        if (c.prepare) c.prepare(work);
        if (!work.skip.empty()) {
            skipped += std::string(skipped.empty() ? "" : "; ") + c.what + ": " + work.skip;
            // A reader that will never see a writer is detached, since destroying a joinable
            // thread ends the program.
            if (work.reader.joinable()) work.reader.detach();
            continue;
        }
        Launch launch;
        launch.args = {kHost};
        // Placeholders are filled with this case's paths, and kHost goes first as the program to
        // run.
        for (const std::string& a : c.args) launch.args.push_back(Expand(a, work));
        launch.folder = work.dir;
        launch.env = work.env;
        launch.pendingSignal = c.pendingSignal;
        launch.terminalOut = work.terminalOut;
        launch.closedPipeOut = work.closedPipeOut;
        // Another user is used only as root; elsewhere the case runs as the test's own user.
        if (c.asOtherUser && root) {
            if (!account) account = std::make_unique<CTemporaryAccount>(area);
            if (!account->Made()) {
                ADD_FAILURE() << account->Error();
                // An account that could not be made fails this case, and the loop goes on to the
                // next.
                continue;
            }
            launch.as = account.get();
        }
        std::vector<std::unique_ptr<CRunning>> running;
        // Every run is started before any is waited for, so the racing runs overlap on one output
        // name.
        for (int run = 0; run < c.runs; ++run) running.push_back(std::make_unique<CRunning>(launch));
        std::vector<e2e::ProcessResult> results;
        for (auto& r : running) results.push_back(r->Finish());
        // Joined after the program has exited and closed its end, so the reader's data is
        // complete.
        if (work.reader.joinable()) work.reader.join();

        std::string line;
        // The command line as run, printed with each failure.
        for (const std::string& a : launch.args) line += a + " ";
        if (c.runs == 1) {
            const e2e::ProcessResult& r = results[0];
            // An exit of 127 as another user usually means the program could not be reached, so
            // the first folder closed to others is added.
            EXPECT_EQ(r.status, c.status) << line << "\n"
                                          << r.err << (launch.as && r.status == 127 ? ClosedToOthers(kHost) : "");
            // --help writes to standard output; everything else speaks on standard error.
            const std::string& said = c.status == 0 && c.args[0] == "--help" ? r.out : r.err;
            for (const std::string& fragment : c.said)
                EXPECT_NE(said.find(Expand(fragment, work)), std::string::npos) << line << "\n" << said;
            // Whatever went wrong, the command line never shows the error report's form.
            EXPECT_EQ(r.err.find("mailto:"), std::string::npos) << line << "\n" << r.err;
            EXPECT_EQ(r.err.find(" at line "), std::string::npos) << line << "\n" << r.err;
            // For a one-line case the whole of stderr must be exactly its single expected text.
            if (c.oneLine) {
                ASSERT_EQ(c.said.size(), 1u);
                EXPECT_EQ(r.err, Expand(c.said[0], work)) << line;
            }
            // Every line must start with "Warning: ", and at least one must be there.
            if (c.warns) {
                std::istringstream lines(r.err);
                int count = 0;
                for (std::string text; std::getline(lines, text); ++count)
                    EXPECT_EQ(text.rfind("Warning: ", 0), 0u) << text;
                EXPECT_GT(count, 0);
            }
            // A movie written without warnings says nothing.
            if (c.status == 0 && c.said.empty()) {
                EXPECT_EQ(r.err, "") << line;
            }
            // Compared as a whole movie, so a partial write or stray text on standard output
            // fails.
            if (c.out == Is::kReference) {
                EXPECT_TRUE(r.out == reference) << line << ": " << r.out.size() << " bytes on standard output";
            } else if (c.args[0] != "--help") {
                EXPECT_EQ(r.out, "") << line;
            }
        } else {
            // One succeeds; the other is refused with the reason, whichever came second.
            int succeeded = 0;
            // A run that lost the race may be refused before it starts, or at the end when it
            // finds the winner's file.
            for (const e2e::ProcessResult& r : results) {
                if (r.status == 0) {
                    ++succeeded;
                    continue;
                }
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_TRUE(r.err.find("already exists (--yes replaces it)") != std::string::npos ||
                            r.err.find("another program made a file of this name during the export; it is kept") !=
                                std::string::npos)
                    << r.err;
            }
            EXPECT_EQ(succeeded, 1);
        }
        // A FIFO or socket reader must have received exactly the reference movie.
        if (work.reading) {
            EXPECT_TRUE(work.received == reference) << work.received.size() << " bytes read";
        }
        // A non-blocking read returns -1 or 0 when nothing was written, so anything below 1 means
        // the terminal was left untouched.
        if (work.terminal >= 0) {
            char byte = 0;
            EXPECT_LT(::read(work.terminal, &byte, 1), 1) << "the terminal was written to";
            ::close(work.terminal);
        }

        // The second command line makes same.swf. It must differ from the reference; otherwise a
        // selection that was ignored would still match.
        std::string same;
        if (!c.sameAs.empty()) {
            std::vector<std::string> args = {kHost};
            for (const std::string& a : c.sameAs) args.push_back(Expand(a, work));
            const e2e::ProcessResult r = e2e::Run(args);
            EXPECT_EQ(r.status, 0) << r.err;
            same = Text(work.Path("same.swf"));
            EXPECT_FALSE(same == reference) << "the comparison movie is the whole sample";
        }
        for (const After& a : c.after) {
            const std::string path = work.Path(a.name);
            switch (a.is) {
            case Is::kAbsent:
                // symlink_status counts a dangling link as present, so a link left behind fails
                // too.
                EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << a.name;
                break;
            case Is::kReference:
                EXPECT_TRUE(Text(path) == reference) << a.name << ": " << Text(path).size() << " bytes";
                break;
            case Is::kSameAs:
                // An empty comparison movie means the sameAs run failed, and then the check must
                // not pass.
                EXPECT_TRUE(!same.empty() && Text(path) == same) << a.name;
                break;
            case Is::kText:
                EXPECT_TRUE(Text(path) == a.text) << a.name << ": " << Text(path).substr(0, 40);
                break;
            case Is::kMovie: {
                const std::string bytes = Text(path);
                EXPECT_TRUE(bytes.compare(0, 3, "CWS") == 0 || bytes.compare(0, 3, "FWS") == 0) << a.name;
                EXPECT_FALSE(bytes == reference) << a.name;
                break;
            }
            case Is::kLink:
                EXPECT_TRUE(IsKind(path, S_IFLNK)) << a.name;
                break;
            case Is::kCharDevice:
                EXPECT_TRUE(IsKind(path, S_IFCHR)) << a.name;
                break;
            case Is::kBlockDevice:
                EXPECT_TRUE(IsKind(path, S_IFBLK)) << a.name;
                break;
            case Is::kSized:
                EXPECT_EQ(MovieSize(path), a.text) << a.name;
                break;
            }
        }
        // No temporary folder stays, and nothing half-written lies beside the outputs.
        EXPECT_EQ(e2e::CountEntries(work.tmp, "bclite"), 0) << line;
        // Looks through the whole case folder, folders made on the way included.
        for (const auto& entry : fs::recursive_directory_iterator(work.dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".swf.tmp"), std::string::npos) << entry.path();
        }
        ::chmod(work.Path("ro").c_str(), 0755);
    }
    // The skip is reported at the end, so the cases that could run here are still run and checked.
    if (!skipped.empty()) GTEST_SKIP() << "not run here: " << skipped;
}

// After the set-up has registered the build's components for every user, a user who has no
// registry of their own converts the sample.
TEST(CommandLineUsers, ASecondUserConvertsAfterTheSetUp) {
    // The account needs useradd, which only root may run.
    if (::geteuid() != 0) GTEST_SKIP() << "a second user is made with useradd, which needs root";
    e2e::CInstallation install;
    CWorkArea area;
    CTemporaryAccount user(area);
    ASSERT_TRUE(user.Made()) << user.Error();

    // The set-up's registration (scripts/bc.sh setup, as root), into a machine's registry of the
    // test's own.
    const std::string machine = area.Folder("machine-registry");
    // As the set-up does, both libraries are registered for every user, but into a machine
    // registry of the test's own.
    for (const std::string& library : {kTarnquill, kAddin}) {
        const e2e::ProcessResult r = e2e::Run({kRegsvr, "--all-users", library},
                                              {std::string(), {{"BRINDLECAST_MACHINE_REGISTRY", machine}}, nullptr});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string reference = area.Folder("reference") + "/sample.swf";
    // The reference is made by the test's user; the second user's movie must equal it byte for
    // byte.
    ASSERT_EQ(e2e::Run({kHost, kSample, "-o", reference}).status, 0);

    const std::string out = user.Home() + "/movies";
    const std::string tmp = user.Home() + "/tmp";
    // Folders owned by the new user, so the program can write its output and temporary files
    // there.
    for (const std::string& folder : {out, tmp}) {
        fs::create_directories(folder);
        user.Own(folder);
    }
    Launch launch;
    launch.args = {kHost, kSample, "-o", out + "/sample.swf"};
    launch.folder = user.Home();
    launch.as = &user;
    // Empty values remove the user-registry and per-user configuration variables. The run then has
    // no registry of its own and must rely on the machine registry.
    launch.env = {{"HOME", user.Home()},
                  {"BRINDLECAST_REGISTRY", ""},
                  {"XDG_CONFIG_HOME", ""},
                  {"XDG_CACHE_HOME", ""},
                  {"BRINDLECAST_MACHINE_REGISTRY", machine},
                  {"TMPDIR", tmp}};
    const e2e::ProcessResult r = RunLaunch(launch);
    EXPECT_EQ(r.status, 0) << r.err << (r.status == 127 ? ClosedToOthers(kHost) : "");
    EXPECT_EQ(r.err, "");
    // Same bytes as the reference, so another user gets the same movie.
    EXPECT_TRUE(Text(out + "/sample.swf") == Text(reference));
    struct stat info {};
    ASSERT_EQ(::stat((out + "/sample.swf").c_str(), &info), 0);
    // The movie belongs to the user who made it.
    EXPECT_EQ(info.st_uid, user.Uid());
    // No temporary folder stays in the user's TMPDIR.
    EXPECT_EQ(e2e::CountEntries(tmp, "bclite"), 0);
}

}  // namespace
