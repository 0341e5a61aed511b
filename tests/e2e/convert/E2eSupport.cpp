/*
 * Runs programs as child processes with captured output and a time limit, finds the shared or
 * local presentation corpus, lists folder entries and asks an outside checker for a movie's frame
 * count and tag counts. Run forks, points the child's input at /dev/null and its output and errors
 * at files in a scratch folder, then waits through WaitUntil until the child ends or the deadline
 * passes, when it kills the child's whole process group. ParsedFrameCount and CInstallation both
 * start their programs through Run. CInstallation records the build folder as the installation
 * folder in the machine registry key and registers the compiler library.
 */
#include "E2eSupport.h"

#include "Requirement.h"

#include "addin/language/LanguageManager.h"
#include "base/encodings/TextEncoding.h"
#include "genswf/utils/RegistryKey.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using namespace addin;

namespace e2e {

// The shared corpus is tried before the local one; the first path that is a directory wins. If
// neither is, `why` names only the shared path and the empty result tells callers to skip.
std::string CorpusDir(std::string& why) {
    struct stat info {};
    for (const char* dir : {BC_SHARED_CORPUS, BC_CORPUS_DIR}) {
        if (::stat(dir, &info) == 0 && S_ISDIR(info.st_mode)) return dir;
    }
    why = std::string("no corpus at ") + BC_SHARED_CORPUS;
    return std::string();
}

// Empty when there is no corpus, rather than a bare file name.
std::string CorpusFile(const std::string& name) {
    std::string why;
    const std::string dir = CorpusDir(why);
    return dir.empty() ? std::string() : dir + "/" + name;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds to any options already set: "detect_leaks=0" becomes
// "detect_leaks=0:verify_asan_link_order=0", while an unset or empty value gives the new option
// alone.
std::string AsanOptionsForPreload() {
    const char* own = std::getenv("ASAN_OPTIONS");
    return (own && *own ? std::string(own) + ":" : std::string()) + "verify_asan_link_order=0";
}

namespace {

// Waits until the child ends or the deadline passes; true when it ended (its status in
// `status`). Without a watcher the wait sleeps on a descriptor of the child; with one it looks
// every millisecond, as the watcher asks.
bool WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, const ProcessOptions& options, int& status) {
    // Once whileRunning returns true it is not called again, and the waits stop being cut to one
    // millisecond.
    bool watching = static_cast<bool>(options.whileRunning);
    // When pidfd_open fails, pidfd is negative and the loop sleeps in steps of one millisecond
    // instead of polling.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        // WNOHANG keeps the deadline checkable; an error other than EINTR leaves with ended false,
        // which Run handles as a timeout.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        if (watching && options.whileRunning(pid)) watching = false;
        // The wait is the time left, cut to 1 ms when watching or without a descriptor; poll gets
        // at least 1 ms so a remainder under a millisecond does not become a zero timeout.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (watching || pidfd < 0) wait = std::min(wait, std::chrono::milliseconds(1));
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 1)));
        } else {
            ::usleep(1000);
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return ended;
}

}  // namespace

ProcessResult Run(const std::vector<std::string>& args, const ProcessOptions& options) {
    ProcessResult result;
    CScratchFolder capture;
    const std::string outPath = capture.Native() + "/out";
    const std::string errPath = capture.Native() + "/err";
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    const pid_t pid = ::fork();
    // A failed fork returns the result as default-constructed, with nothing run.
    if (pid < 0) return result;
    if (pid == 0) {
        // A group of its own: what it starts ends with it at the time limit.
        ::setpgid(0, 0);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        // A child that cannot set up its descriptors exits with 126; a failed execv exits with 127
        // below.
        if (out < 0 || err < 0 || in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Closes standard output after redirecting it, so the program starts with descriptor 1
        // closed.
        if (options.closedOut) ::close(1);
        // Set only in the child, overwriting any inherited value; the test process's environment
        // stays unchanged.
        for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        // execv takes argv[0] as the program's path without searching PATH, so the first argument
        // must be a path.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Set from here too: the child may not have run yet when the group is ended.
    ::setpgid(pid, pid);
    int status = 0;
    // On timeout the negative pid ends the whole group, and waitpid then collects the killed
    // child's status.
    if (!WaitUntil(pid, deadline, options, status)) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        result.timedOut = true;
    }
    // A child ended by a signal reports 128 plus its number: SIGKILL after a timeout gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    if (result.timedOut)
        result.err += "\n(" + args.front() + " was ended after " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options.timeLimit).count()) +
                      " s, with the processes it started)";
    return result;
}

// Returns -1 when the checker is not available, -2 when it refuses the movie, otherwise the frame
// count.
int ParsedFrameCount(const std::string& movie, std::string& why, std::map<std::string, int>* tags) {
    why = bctest::WhyMissing(BC_SWFSHOT, "the independent movie checker", true);
    if (!why.empty()) return -1;
    // The checker rewrites its scripts in a shared cache on every start, so two checks at once
    // can run a half-written script: checks take turns under a lock on the checker itself.
    const ProcessResult r = Run({"/usr/bin/flock", BC_SWFSHOT, "/bin/bash", BC_SWFSHOT, "--check", movie});
    const std::string key = "\"frameCount\":";
    const std::size_t at = r.out.find(key);
    if (r.status != 0 || at == std::string::npos) {
        why =
            "the independent parser refuses " + movie + " (status " + std::to_string(r.status) + "): " + r.err + r.out;
        return -2;
    }
    if (tags) {
        // The counts follow as "tags":{"Name":n,...}.
        static const std::regex kCount("\"([A-Za-z0-9]+)\":([0-9]+)");
        const std::size_t from = r.out.find("\"tags\":");
        if (from != std::string::npos)
            for (std::sregex_iterator m(r.out.begin() + static_cast<std::ptrdiff_t>(from), r.out.end(), kCount), end;
                 m != end; ++m)
                (*tags)[(*m)[1]] = std::stoi((*m)[2]);
    }
    // atoi reads the digits right after the key: output holding "frameCount":12, gives 12.
    return std::atoi(r.out.c_str() + at + key.size());
}

// With an empty prefix "." and ".." count too; a folder that cannot be opened gives -1.
int CountEntries(const std::string& folder, const std::string& prefix) {
    int count = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return -1;
    while (dirent* e = ::readdir(dir)) {
        if (std::string(e->d_name).rfind(prefix, 0) == 0) ++count;
    }
    ::closedir(dir);
    return count;
}

// Unlike CountEntries, a folder that cannot be opened gives an empty set rather than an error
// value.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        ::closedir(dir);
    }
    return names;
}

// m_tmpdir is built from m_temp's path, which is only valid if m_temp is declared before m_tmpdir.
CInstallation::CInstallation() : m_tmpdir("TMPDIR", m_temp.Native().c_str()) {
    genswf::CRegistryKey machine;
    machine.Create(HKEY_LOCAL_MACHINE, L"Software\\Ombrel Works\\Brindlecast 1 Roru");
    machine.SetStringValue(base::encodings::WideFromUtf8(BC_BINARY_DIR), L"Installation Folder");
    // The compiler is found through its registration, as an installation has it.
    const ProcessResult registered = Run({BC_BINARY_DIR "/bin/bcregsvr", BC_BINARY_DIR "/lib/libtarnquill.so"});
    if (registered.status != 0) ADD_FAILURE() << "bcregsvr: " << registered.err;
    registry::ResetForTesting();
}

// Clears the language manager with nullptr when the installation goes away.
CInstallation::~CInstallation() { SetLanguageManager(nullptr); }

}  // namespace e2e
