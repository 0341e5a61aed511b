// bcregsvr [--all-users] [-u] LIBRARY.so: registers (or unregisters) an in-process component by
// calling its DllRegisterServer (or DllUnregisterServer), in the user's registry or in the
// machine's, which every user reads.

#include "BcVersion.h"
#include "base/encodings/TextEncoding.h"
#include "base/system/StandardOutput.h"
#include "com/ComLite.h"
#include "registry/Ownership.h"
#include "registry/Registry.h"

#include <dlfcn.h>
#include <getopt.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: bcregsvr [--all-users] [-u] LIBRARY.so\n"
        "Registers the in-process component in LIBRARY.so (calls its DllRegisterServer).\n"
        "  --all-users       register for every user of the machine, in the machine's registry\n"
        "                    ($BRINDLECAST_MACHINE_REGISTRY, else /var/lib/brindlecast/registry);\n"
        "                    its owner (root) runs this\n"
        "  -u, --unregister  unregister instead (calls DllUnregisterServer)\n"
        "  -h, --help        show this text\n"
        "  --version         show the version\n"
        "Exit status: 0 on success, 1 when loading or registering fails, 2 for wrong arguments.\n"
        "Without --all-users the user's registry is written: $BRINDLECAST_REGISTRY, else\n"
        "$XDG_CONFIG_HOME/brindlecast/registry, else ~/.config/brindlecast/registry. A user's own\n"
        "registration takes precedence over the machine's.\n",
        out);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<unsigned long>(c) < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The option as the user wrote it, for the message about it.
std::string Offending(char** argv) {
    if (optopt > 0 && optopt < 128) return base::encodings::ShownName(std::string("-") + static_cast<char>(optopt));
    return base::encodings::ShownName(argv[optind - 1]);
}

// A name or a system's text as a message shows it: one line, its control characters and the
// bytes that are not UTF-8 as "\xFF".
std::string Shown(const std::string& text) { return base::encodings::ShownName(text); }

}  // namespace

static int Main(int argc, char** argv) {
    bool unregister = false;
    bool allUsers = false;
    enum { kVersion = 256, kAllUsers };
    static const option kOptions[] = {{"unregister", no_argument, nullptr, 'u'},
                                      {"all-users", no_argument, nullptr, kAllUsers},
                                      {"help", no_argument, nullptr, 'h'},
                                      {"version", no_argument, nullptr, kVersion},
                                      {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":hu", kOptions, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            PrintUsage(stdout);
            return 0;
        case kVersion:
            std::printf("bcregsvr %s\n", BC_VERSION_STRING);
            return 0;
        case 'u':
            unregister = true;
            break;
        case kAllUsers:
            allUsers = true;
            break;
        default:
            std::fprintf(stderr, "bcregsvr: unknown option %s\n", Offending(argv).c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    // "/u" unregisters too, in the platform's own spelling.
    std::vector<const char*> names;
    for (int i = optind; i < argc; ++i) {
        if (std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else
            names.push_back(argv[i]);
    }
    if (names.size() > 1) {
        std::fprintf(stderr, "bcregsvr: only one library at a time\n");
        return 2;
    }
    if (names.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    const char* library = names[0];
    const std::string shownLibrary = Shown(library);

    // A bare file name means the file here, not a search of the library path.
    std::string path = library;
    if (path.find('/') == std::string::npos) path = "./" + path;
    // Its code runs here, often as root, and every user runs it once it is registered: a
    // library that another user could change is refused.
    const std::string untrusted = registry::WhoElseCanChangePath(path);
    if (!untrusted.empty()) {
        std::fprintf(stderr, "bcregsvr: cannot load %s: %s\n", shownLibrary.c_str(), Shown(untrusted).c_str());
        return 1;
    }
    // The machine's registry is written as its owner writes any registry of his.
    if (allUsers) ::setenv("BRINDLECAST_REGISTRY", registry::MachineRegistryFolder().c_str(), 1);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "bcregsvr: cannot load %s: %s\n", shownLibrary.c_str(),
                     Shown(why ? why : "unknown error").c_str());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto function = reinterpret_cast<PFN_DllRegisterServer>(dlsym(handle, entry));
    if (!function) {
        std::fprintf(stderr, "bcregsvr: %s has no %s entry point\n", shownLibrary.c_str(), entry);
        dlclose(handle);
        return 1;
    }
    CoInitialize(nullptr);
    HRESULT hr = function();
    CoUninitialize();
    // The library stays loaded: its static objects may still be referenced at exit.
    if (FAILED(hr)) {
        std::fprintf(stderr, "bcregsvr: %s in %s failed: 0x%08X (%s)\n", entry, shownLibrary.c_str(),
                     static_cast<unsigned>(hr), Narrow(HResultMessage(hr)).c_str());
        // Why the registry could not take it: a file it may not use, or a folder it cannot write.
        for (const std::string& problem : registry::CheckFiles())
            std::fprintf(stderr, "bcregsvr: %s\n", Shown(problem).c_str());
        const std::string folder = registry::RegistryFolder();
        if (::access(folder.c_str(), W_OK) != 0 && errno != ENOENT)
            std::fprintf(stderr, "bcregsvr: the registry folder '%s' cannot be written: %s%s\n", Shown(folder).c_str(),
                         std::strerror(errno), allUsers ? " (--all-users is for root)" : "");
        return 1;
    }
    if (allUsers)
        std::printf("%s %s for every user (%s)\n", unregister ? "Unregistered" : "Registered", shownLibrary.c_str(),
                    Shown(registry::MachineRegistryFolder()).c_str());
    else
        std::printf("%s %s\n", unregister ? "Unregistered" : "Registered", shownLibrary.c_str());
    return 0;
}

int main(int argc, char** argv) { return base::system::FlushStandardOutput("bcregsvr", Main(argc, argv)); }
