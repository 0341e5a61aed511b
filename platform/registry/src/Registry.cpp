// The registry: an in-memory tree per hive and registry, mirrored by one text file per hive.
//
// The files are the truth. Reads re-stat them and reload when they changed; every change takes
// the hive's lock file, reloads, applies the change and replaces the file atomically, so
// writers in different processes merge instead of overwriting each other. Changes go to the
// user's registry only; reads of the shared hives overlay it on the machine's.

#include "registry/Registry.h"
#include "HiveFile.h"
#include "RegText.h"
#include "base/bytes/ByteView.h"
#include "base/files/AtomicFile.h"
#include "base/files/WholeFile.h"
#include "registry/Ownership.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace registry::detail;

struct BcRegistryKey {
    int hive;
    std::vector<std::wstring> path;  // folded names
    REGSAM sam;
};

namespace {

constexpr int kHiveCount = 3;
const char* const kHiveNames[kHiveCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr int kCurrentUserHive = 1;
// The user's registry takes every change; the machine's is read under it.
constexpr int kUserStore = 0;
constexpr int kMachineStore = 1;
constexpr int kStoreCount = 2;
const char* const kDefaultMachineFolder = "/var/lib/brindlecast/registry";
constexpr std::size_t kMaxValueName = 16383;
constexpr std::size_t kMaxDepth = 512;
constexpr DWORD kMaxValueData = 1u << 20;

struct FileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long mtimeNsec = 0;
    // A change of owner or permissions decides whether the file may be used: it reloads too.
    uid_t uid = 0;
    mode_t mode = 0;

    static FileIdentity Of(const struct stat& st) {
        FileIdentity id;
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtimeSec = st.st_mtim.tv_sec;
        id.mtimeNsec = st.st_mtim.tv_nsec;
        id.uid = st.st_uid;
        id.mode = st.st_mode;
        return id;
    }
    bool operator==(const FileIdentity& o) const {
        if (exists != o.exists) return false;
        return !exists || (dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec &&
                           mtimeNsec == o.mtimeNsec && uid == o.uid && mode == o.mode);
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

struct Hive {
    bool loaded = false;
    std::string filePath;  // where the content came from
    FileIdentity identity;
    FileIdentity folderIdentity;
    bool corrupt = false;  // the file at identity could not be parsed and is still there
    std::string corruptReason;
    // The file or its folder may not be used (another user can change it, or it cannot be
    // read): the tree is empty and nothing is written.
    bool unusable = false;
    std::string unusableWhy;
    RegKeyNode root;
};

std::mutex g_mutex;
Hive g_hives[kStoreCount][kHiveCount];
std::set<BcRegistryKey*> g_handles;
// Why a file is not used, by its path; kept while it stays so.
std::map<std::string, std::string> g_problems;
// Why this thread's last change was not written; its caller tells the user.
thread_local registry::WriteFailure g_lastWriteFailure;

int PredefinedHive(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return 0;
    if (key == HKEY_CURRENT_USER) return 1;
    if (key == HKEY_LOCAL_MACHINE) return 2;
    return -1;
}

LONG ErrorFromErrno(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_WRITE_FAULT;
    }
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (struct passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The user's registry folder is the machine's when its owner writes the machine's registry.
bool WritingMachineRegistry() { return registry::RegistryFolder() == registry::MachineRegistryFolder(); }

// The machine's registry serves the shared hives, unless it is the user's own folder.
bool StoreServes(int store, int hive) {
    if (store == kUserStore) return true;
    return hive != kCurrentUserHive && !WritingMachineRegistry();
}

std::string StoreFolder(int store) {
    return store == kUserStore ? registry::RegistryFolder() : registry::MachineRegistryFolder();
}

std::string HivePath(int store, int index) { return StoreFolder(store) + "/" + kHiveNames[index] + ".reg"; }

// Creates the missing folders of path; the machine's registry must stay readable by everyone.
bool MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), mode) == 0) {
            chmod(partial.c_str(), mode);  // whatever the umask took away
        } else if (errno != EEXIST) {
            return false;
        }
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;  // not the EEXIST its mkdir left
    return false;
}

// Held for the length of one change: the hive's advisory lock.
class CHiveLock {
public:
    explicit CHiveLock(const std::string& lockPath) {
        m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~CHiveLock() {
        if (m_fd >= 0) close(m_fd);  // releases the lock
    }
    CHiveLock(const CHiveLock&) = delete;
    CHiveLock& operator=(const CHiveLock&) = delete;
    bool Held() const { return m_fd >= 0; }
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

std::string LockPathOf(const std::string& filePath) { return filePath.substr(0, filePath.size() - 4) + ".lock"; }

// Moves an unparsable hive file aside ("x.reg.corrupt", then ".corrupt.1", ...), unless it has
// been replaced meanwhile. Called with the hive lock held. True when the file is out of the way.
bool MoveCorruptAside(const std::string& path, const FileIdentity& parsed, const std::string& reason) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (FileIdentity::Of(st) != parsed) return true;  // someone replaced it; the caller reloads
    std::string target = path + ".corrupt";
    for (int n = 1; access(target.c_str(), F_OK) == 0 || errno != ENOENT; ++n) {
        if (n > 10000) return false;
        target = path + ".corrupt." + std::to_string(n);
    }
    if (rename(path.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "brindlecast: registry file %s cannot be read (%s) and cannot be moved aside: %s\n",
                     path.c_str(), reason.c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(stderr, "brindlecast: registry file %s cannot be read (%s); moved aside to %s\n", path.c_str(),
                 reason.c_str(), target.c_str());
    return true;
}

void NoteProblem(const std::string& path, const std::string& text) { g_problems[path] = text; }

void ClearProblem(const std::string& path) { g_problems.erase(path); }

// Marks the hive empty and not to be written, with the reason kept for CheckFiles.
bool Unusable(Hive& hive, const std::string& path, const std::string& why, const std::string& fix) {
    hive.root = RegKeyNode();
    hive.unusable = true;
    hive.unusableWhy = why;
    NoteProblem(path, "the registry file '" + path + "' is not used: " + why + ". Fix: " + fix);
    return false;
}

// The first level of `folder`'s path that is there but is not a folder: what a lookup that
// failed with ENOTDIR met on its way. Empty when there is none (any more).
std::string FileOnTheWay(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string level = folder.substr(0, at);
        struct stat info {};
        if (::stat(level.c_str(), &info) != 0) return std::string();
        if (!S_ISDIR(info.st_mode)) return level;
    }
    return std::string();
}

// Brings the hive in line with its file; a file that cannot be parsed is moved aside (under the
// hive lock, taken here unless lockHeld). False when the hive must not be written: its file
// or folder could not be read or may be changed by another user, or a corrupt file stays in
// place. The tree is empty in those cases.
bool Refresh(int store, int index, bool lockHeld) {
    Hive& hive = g_hives[store][index];
    const std::string folder = StoreFolder(store);
    const std::string path = HivePath(store, index);
    const bool machineWide = store == kMachineStore || WritingMachineRegistry();
    // A writer always re-reads: file identity can repeat (inode reuse within the clock's
    // granularity), and a stale base would lose another process's write.
    if (lockHeld) hive.loaded = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st;
        FileIdentity folderNow;
        int folderError = 0;
        if (stat(folder.c_str(), &st) == 0)
            folderNow = FileIdentity::Of(st);
        else if (errno != ENOENT)
            folderError = errno;
        FileIdentity now;
        if (lstat(path.c_str(), &st) == 0) now = FileIdentity::Of(st);
        if (hive.loaded && hive.filePath == path && hive.identity == now && hive.folderIdentity == folderNow) {
            if (hive.unusable) return false;
            if (!hive.corrupt) return true;
            if (!lockHeld || !MoveCorruptAside(path, hive.identity, hive.corruptReason)) return false;
            hive.loaded = false;
            continue;
        }
        hive.loaded = true;
        hive.filePath = path;
        hive.corrupt = false;
        hive.unusable = false;
        hive.root = RegKeyNode();
        hive.identity = now;
        hive.folderIdentity = folderNow;
        if (folderError == ENOTDIR) {
            const std::string file = FileOnTheWay(folder);
            if (!file.empty())
                return Unusable(hive, path, "'" + file + "' on its folder's path is not a folder", "remove it");
        }
        if (folderError != 0) {
            const std::string fix =
                machineWide ? "as root: chmod a+rx '" + folder + "'" : "chmod u+rx '" + folder + "'";
            return Unusable(hive, path, "its folder cannot be read: " + std::string(std::strerror(folderError)), fix);
        }
        if (!folderNow.exists) {
            ClearProblem(path);
            return true;  // no registry yet: empty hives
        }
        // Whoever can change the folder can put any file in it.
        struct stat folderInfo {};
        if (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
            return Unusable(hive, path, "'" + folder + "' is not a folder", "remove it");
        std::string why = registry::WhoElseCanChange(folderInfo);
        if (!why.empty())
            return Unusable(hive, path, "its folder '" + folder + "' can be changed by others: " + why,
                            registry::OwnershipFix(folder, machineWide));
        if (!now.exists) {
            ClearProblem(path);
            return true;  // no file yet: an empty hive
        }
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT) continue;  // removed meanwhile: look again
            if (err == ELOOP) return Unusable(hive, path, "it is a symbolic link", "remove it");
            const std::string fix = machineWide ? "as root: chmod a+r '" + path + "'" : "chmod u+r '" + path + "'";
            return Unusable(hive, path, std::string("it cannot be read: ") + std::strerror(err), fix);
        }
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            return Unusable(hive, path, "it is not a regular file", "remove it");
        }
        why = registry::WhoElseCanChange(info);
        if (!why.empty()) {
            close(fd);
            return Unusable(hive, path, why, registry::OwnershipFix(path, machineWide));
        }
        std::vector<std::uint8_t> bytes;
        const int readError = base::files::ReadWholeFile(fd, bytes, kMaxHiveFileSize);
        close(fd);
        // A file over the limit is damaged like one that does not parse.
        const bool tooLarge = readError == EFBIG;
        if (readError != 0 && !tooLarge)
            return Unusable(hive, path, std::string("it cannot be read: ") + std::strerror(readError), "remove it");
        hive.identity = FileIdentity::Of(info);
        ClearProblem(path);
        std::string error = "file too large";
        if (!tooLarge && ParseHive(std::string(bytes.begin(), bytes.end()), hive.root, error)) return true;
        hive.root = RegKeyNode();
        hive.corrupt = true;
        hive.corruptReason = error;
        // Only the registry's owner may move a damaged file of the machine's aside.
        if (store == kMachineStore) {
            NoteProblem(path, "the registry file '" + path + "' is not used: it cannot be read (" + error +
                                  "). Fix: as root, register the components again");
            return false;
        }
        bool moved;
        if (lockHeld) {
            moved = MoveCorruptAside(path, hive.identity, error);
        } else {
            CHiveLock lock(LockPathOf(path));
            moved = lock.Held() && MoveCorruptAside(path, hive.identity, error);
            if (!lock.Held())
                std::fprintf(stderr, "brindlecast: registry file %s cannot be read (%s); left in place\n", path.c_str(),
                             error.c_str());
        }
        if (!moved) return false;
        hive.loaded = false;
    }
    return false;
}

// Refreshes every registry that serves the hive.
void RefreshView(int hive) {
    for (int store = 0; store < kStoreCount; ++store)
        if (StoreServes(store, hive)) Refresh(store, hive, false);
}

}  // namespace

namespace {

bool Resolve(HKEY key, int& hive, std::vector<std::wstring>& path, REGSAM& sam) {
    int predefined = PredefinedHive(key);
    if (predefined >= 0) {
        hive = predefined;
        path.clear();
        sam = KEY_ALL_ACCESS;
        return true;
    }
    if (!key || g_handles.count(key) == 0) return false;
    hive = key->hive;
    path = key->path;
    sam = key->sam;
    return true;
}

// The names of a sub key path ("A\B\C"); null or empty gives none, a trailing '\' is ignored.
bool SplitSubKey(const wchar_t* subKey, std::vector<std::wstring>& names) {
    names.clear();
    if (!subKey || !*subKey) return true;
    std::wstring path(subKey);
    if (path.back() == L'\\') path.pop_back();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(L'\\', start);
        std::wstring name = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!IsValidKeyName(name) || names.size() >= kMaxDepth) return false;
        names.push_back(name);
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

RegKeyNode* FindKey(RegKeyNode& root, const std::vector<std::wstring>& foldedPath) {
    RegKeyNode* key = &root;
    for (const std::wstring& name : foldedPath) {
        auto it = key->subKeys.find(name);
        if (it == key->subKeys.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

// A key as the two registries hold it (null where one lacks it); call RefreshView first.
struct KeyView {
    RegKeyNode* user = nullptr;
    RegKeyNode* machine = nullptr;
    bool Exists() const { return user || machine; }
};

KeyView FindView(int hive, const std::vector<std::wstring>& path) {
    KeyView view;
    view.user = FindKey(g_hives[kUserStore][hive].root, path);
    if (StoreServes(kMachineStore, hive)) view.machine = FindKey(g_hives[kMachineStore][hive].root, path);
    return view;
}

HKEY NewHandle(int hive, std::vector<std::wstring> path, REGSAM sam) {
    auto* handle = new BcRegistryKey{hive, std::move(path), sam};
    g_handles.insert(handle);
    return handle;
}

std::wstring ValueKey(const wchar_t* name) { return Fold(name ? std::wstring(name) : std::wstring()); }

// Keeps why a change to the hive file at path was not written, and returns code.
LONG WriteFailed(LONG code, const std::string& path, const std::string& reason) {
    g_lastWriteFailure = registry::WriteFailure{path, reason};
    return code;
}

// The same for a step the system refused with err.
LONG SystemRefused(int err, const std::string& path) {
    return WriteFailed(ErrorFromErrno(err), path, std::strerror(err));
}

// Applies op to the user's hive under its lock and writes the file when op changed it.
template <class Op>
LONG Mutate(int index, Op op) {
    const std::string folder = registry::RegistryFolder();
    const bool shared = WritingMachineRegistry();
    const std::string path = HivePath(kUserStore, index);
    if (!MakeFolders(folder, shared ? 0755 : 0700)) return SystemRefused(errno, path);
    Hive& hive = g_hives[kUserStore][index];
    if (!Refresh(kUserStore, index, false) && hive.unusable)
        return WriteFailed(ERROR_ACCESS_DENIED, path, hive.unusableWhy);
    // On a read-only file system this is the step that fails.
    CHiveLock lock(LockPathOf(path));
    if (!lock.Held()) return SystemRefused(lock.Error(), path);
    if (!Refresh(kUserStore, index, true)) {  // never write over a file we could not read
        if (hive.unusable) return WriteFailed(ERROR_ACCESS_DENIED, path, hive.unusableWhy);
        return WriteFailed(ERROR_WRITE_FAULT, path,
                           hive.corrupt ? "it cannot be read (" + hive.corruptReason + ") and cannot be moved aside"
                                        : "it cannot be read");
    }
    bool changed = false;
    LONG rc = op(hive.root, changed);
    if (rc != ERROR_SUCCESS || !changed) return rc;

    const std::string text = SerializeHive(hive.root, kHiveNames[index]);
    const unsigned mode = shared ? 0644 : 0600;
    if (int err = base::files::WriteFileAtomically(path, text.data(), text.size(), mode)) {
        hive.loaded = false;  // drop the unsaved change: the file is the truth
        return SystemRefused(err, path);
    }
    if (shared) chmod(path.c_str(), mode);  // readable by every user, whatever the umask
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
        hive.identity = FileIdentity::Of(st);
    else
        hive.loaded = false;
    return ERROR_SUCCESS;
}

void FoldAll(const std::vector<std::wstring>& names, std::vector<std::wstring>& path) {
    for (const std::wstring& name : names) path.push_back(Fold(name));
}

// The key in the user's tree, made where it is missing; new levels take the names the
// machine's registry gives them.
RegKeyNode* FindOrMakeKey(RegKeyNode& root, const RegKeyNode* machineRoot, const std::vector<std::wstring>& foldedPath,
                          bool& changed) {
    RegKeyNode* key = &root;
    const RegKeyNode* machine = machineRoot;
    for (const std::wstring& name : foldedPath) {
        const RegKeyNode* machineChild = nullptr;
        if (machine) {
            const auto it = machine->subKeys.find(name);
            if (it != machine->subKeys.end()) machineChild = it->second.get();
        }
        auto& slot = key->subKeys[name];
        if (!slot) {
            slot = std::make_unique<RegKeyNode>();
            slot->name = machineChild ? machineChild->name : name;
            changed = true;
        }
        key = slot.get();
        machine = machineChild;
    }
    return key;
}

}  // namespace

LONG RegCreateKeyExW(HKEY root, const wchar_t* subKey, DWORD, wchar_t*, DWORD, REGSAM sam, void*, HKEY* result,
                     DWORD* disposition) {
    g_lastWriteFailure = registry::WriteFailure();
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> base;
    REGSAM parentSam;
    if (!Resolve(root, hive, base, parentSam)) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> names;
    if (!SplitSubKey(subKey, names) || base.size() + names.size() > kMaxDepth) return ERROR_INVALID_PARAMETER;
    std::vector<std::wstring> full = base;
    FoldAll(names, full);

    RefreshView(hive);
    if (FindView(hive, full).Exists()) {
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        *result = NewHandle(hive, std::move(full), sam);
        return ERROR_SUCCESS;
    }
    if (!(parentSam & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    if (!FindView(hive, base).Exists()) return ERROR_KEY_DELETED;
    const RegKeyNode* machineRoot =
        StoreServes(kMachineStore, hive) ? &g_hives[kMachineStore][hive].root : static_cast<RegKeyNode*>(nullptr);
    bool created = false;
    LONG rc = Mutate(hive, [&](RegKeyNode& rootNode, bool& changed) {
        RegKeyNode* key = FindOrMakeKey(rootNode, machineRoot, base, changed);
        for (const std::wstring& name : names) {
            auto& slot = key->subKeys[Fold(name)];
            if (!slot) {
                slot = std::make_unique<RegKeyNode>();
                slot->name = name;
                changed = true;
            }
            key = slot.get();
        }
        created = changed;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(hive, std::move(full), sam);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD, REGSAM sam, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM parentSam;
    if (!Resolve(root, hive, path, parentSam)) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> names;
    if (!SplitSubKey(subKey, names)) return ERROR_FILE_NOT_FOUND;  // no key can have that name
    FoldAll(names, path);
    RefreshView(hive);
    if (!FindView(hive, path).Exists()) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(hive, std::move(path), sam);
    return ERROR_SUCCESS;
}

namespace {

// Copies value data out as the query and enumeration calls do.
LONG CopyData(const RegValue& value, DWORD* type, unsigned char* data, DWORD* cbData) {
    if (type) *type = value.type;
    const auto size = static_cast<DWORD>(value.data.size());
    if (data) {
        if (*cbData < size) {
            *cbData = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), size);
    }
    if (cbData) *cbData = size;
    return ERROR_SUCCESS;
}

// The value as read: the user's, else the machine's.
const RegValue* FindValue(const KeyView& view, const std::wstring& foldedName) {
    for (RegKeyNode* node : {view.user, view.machine}) {
        if (!node) continue;
        const auto it = node->values.find(foldedName);
        if (it != node->values.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type, unsigned char* data, DWORD* cbData) {
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM sam;
    if (!Resolve(key, hive, path, sam)) return ERROR_INVALID_HANDLE;
    if (reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
    if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    RefreshView(hive);
    const KeyView view = FindView(hive, path);
    if (!view.Exists()) return path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    const RegValue* value = FindValue(view, ValueKey(name));
    if (!value) return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, type, data, cbData);
}

LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD, DWORD type, const unsigned char* data, DWORD cbData) {
    g_lastWriteFailure = registry::WriteFailure();
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM sam;
    if (!Resolve(key, hive, path, sam)) return ERROR_INVALID_HANDLE;
    const std::wstring valueName = name ? name : L"";
    if ((!data && cbData) || cbData > kMaxValueData || valueName.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::string bytes(reinterpret_cast<const char*>(data), data ? cbData : 0);
    RefreshView(hive);
    const KeyView view = FindView(hive, path);
    // The user's registry holds the value as asked already: nothing is written, so a registry
    // that cannot be written (a read-only file system) keeps it all the same.
    if (view.user) {
        const auto it = view.user->values.find(Fold(valueName));
        if (it != view.user->values.end() && it->second.type == type && it->second.data == bytes) return ERROR_SUCCESS;
    }
    // A key only the machine's registry has takes the user's value in the user's registry.
    const bool inMachine = view.machine != nullptr;
    const RegKeyNode* machineRoot = inMachine ? &g_hives[kMachineStore][hive].root : nullptr;
    return Mutate(hive, [&](RegKeyNode& root, bool& changed) {
        RegKeyNode* node = FindKey(root, path);
        if (!node && machineRoot) node = FindOrMakeKey(root, machineRoot, path, changed);
        if (!node) return ERROR_KEY_DELETED;
        const std::wstring folded = Fold(valueName);
        auto it = node->values.find(folded);
        if (it != node->values.end() && it->second.type == type && it->second.data == bytes)
            return ERROR_SUCCESS;  // same content: no rewrite
        RegValue& value = node->values[folded];
        if (it == node->values.end()) value.name = valueName;
        changed = true;
        value.type = type;
        value.data = std::move(bytes);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* name) {
    g_lastWriteFailure = registry::WriteFailure();
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM sam;
    if (!Resolve(key, hive, path, sam)) return ERROR_INVALID_HANDLE;
    if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    RefreshView(hive);
    const KeyView view = FindView(hive, path);
    if (!view.Exists()) return path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (!view.user || view.user->values.count(ValueKey(name)) == 0)
        return FindValue(view, ValueKey(name)) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    return Mutate(hive, [&](RegKeyNode& root, bool& changed) {
        RegKeyNode* current = FindKey(root, path);
        if (!current) return ERROR_KEY_DELETED;
        changed = current->values.erase(ValueKey(name)) > 0;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

namespace {

LONG DeleteKey(HKEY root, const wchar_t* subKey, bool tree) {
    g_lastWriteFailure = registry::WriteFailure();
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM sam;
    if (!Resolve(root, hive, path, sam)) return ERROR_INVALID_HANDLE;
    std::vector<std::wstring> names;
    if (!SplitSubKey(subKey, names)) return ERROR_FILE_NOT_FOUND;
    FoldAll(names, path);
    const bool emptyOnly = tree && names.empty();                // RegDeleteTreeW(key, null) empties the key
    if (path.empty() && !emptyOnly) return ERROR_ACCESS_DENIED;  // a hive root cannot go
    RefreshView(hive);
    const KeyView view = FindView(hive, path);
    if (!view.Exists()) return ERROR_FILE_NOT_FOUND;
    // What the machine's registry holds stays; only its owner can take it away.
    if (view.machine && (!emptyOnly || !view.machine->values.empty() || !view.machine->subKeys.empty()))
        return ERROR_ACCESS_DENIED;
    if (!view.user) return ERROR_FILE_NOT_FOUND;
    return Mutate(hive, [&](RegKeyNode& rootNode, bool& changed) {
        RegKeyNode* node = FindKey(rootNode, path);
        if (!node) return ERROR_FILE_NOT_FOUND;
        if (emptyOnly) {
            changed = !node->values.empty() || !node->subKeys.empty();
            node->values.clear();
            node->subKeys.clear();
            return ERROR_SUCCESS;
        }
        if (!tree && !node->subKeys.empty()) return ERROR_ACCESS_DENIED;
        std::vector<std::wstring> parentPath(path.begin(), path.end() - 1);
        FindKey(rootNode, parentPath)->subKeys.erase(path.back());
        changed = true;
        return ERROR_SUCCESS;
    });
}

// The names of a key's sub keys or values as read: the machine's overlaid by the user's, in
// folded-name order.
std::map<std::wstring, const RegKeyNode*> SubKeysOf(const KeyView& view) {
    std::map<std::wstring, const RegKeyNode*> keys;
    for (RegKeyNode* node : {view.machine, view.user})
        if (node)
            for (const auto& [folded, child] : node->subKeys) keys[folded] = child.get();
    return keys;
}

std::map<std::wstring, const RegValue*> ValuesOf(const KeyView& view) {
    std::map<std::wstring, const RegValue*> values;
    for (RegKeyNode* node : {view.machine, view.user})
        if (node)
            for (const auto& [folded, value] : node->values) values[folded] = &value;
    return values;
}

}  // namespace

LONG RegDeleteKeyW(HKEY root, const wchar_t* subKey) { return DeleteKey(root, subKey, false); }

LONG RegDeleteTreeW(HKEY root, const wchar_t* subKey) { return DeleteKey(root, subKey, true); }

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* cchName, DWORD* reserved, wchar_t* cls, DWORD* cchClass,
                   void*) {
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM sam;
    if (!Resolve(key, hive, path, sam)) return ERROR_INVALID_HANDLE;
    if (!name || !cchName || reserved) return ERROR_INVALID_PARAMETER;
    if (!(sam & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    RefreshView(hive);
    const KeyView view = FindView(hive, path);
    if (!view.Exists()) return path.empty() ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    const auto keys = SubKeysOf(view);
    if (index >= keys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = keys.begin();
    std::advance(it, index);
    const std::wstring& text = it->second->name;
    if (*cchName <= text.size()) return ERROR_MORE_DATA;
    std::memcpy(name, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *cchName = static_cast<DWORD>(text.size());
    if (cls && cchClass && *cchClass > 0) {
        cls[0] = L'\0';
        *cchClass = 0;
    }
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* cchName, DWORD* reserved, DWORD* type,
                   unsigned char* data, DWORD* cbData) {
    std::lock_guard<std::mutex> guard(g_mutex);
    int hive;
    std::vector<std::wstring> path;
    REGSAM sam;
    if (!Resolve(key, hive, path, sam)) return ERROR_INVALID_HANDLE;
    if (!name || !cchName || reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
    if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    RefreshView(hive);
    const KeyView view = FindView(hive, path);
    if (!view.Exists()) return path.empty() ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    const auto values = ValuesOf(view);
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    auto it = values.begin();
    std::advance(it, index);
    const std::wstring& text = it->second->name;
    if (*cchName <= text.size()) return ERROR_MORE_DATA;
    std::memcpy(name, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *cchName = static_cast<DWORD>(text.size());
    return CopyData(*it->second, type, data, cbData);
}

LONG RegCloseKey(HKEY key) {
    if (PredefinedHive(key) >= 0) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = g_handles.find(key);
    if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
    g_handles.erase(it);
    delete key;
    return ERROR_SUCCESS;
}

namespace registry {

std::string Utf16BytesFromWide(const std::wstring& text) {
    std::string bytes = base::encodings::Utf16LeBytesFromWide(text);
    bytes.append(2, '\0');
    return bytes;
}

std::wstring WideFromUtf16Bytes(const unsigned char* data, std::size_t size) {
    return base::encodings::WideFromUtf16LeBytesToNul(data, size);
}

namespace {

// One value's type and bytes through the public calls; false when key or value is missing.
bool QueryValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD& type, std::string& bytes) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    LONG rc = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 4 && rc == ERROR_MORE_DATA; ++attempt) {
        DWORD size = 0;
        rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) break;
        bytes.assign(size, '\0');
        rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<unsigned char*>(&bytes[0]), &size);
        if (rc == ERROR_SUCCESS) bytes.resize(size);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool SetValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const std::string& bytes) {
    HKEY key;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

std::wstring ReadString(HKEY root, const std::wstring& path, const std::wstring& name,
                        const std::wstring& defaultValue) {
    DWORD type = 0;
    std::string bytes;
    if (!QueryValue(root, path, name, type, bytes) || (type != REG_SZ && type != REG_EXPAND_SZ)) return defaultValue;
    return WideFromUtf16Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

DWORD ReadDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD defaultValue) {
    DWORD type = 0;
    std::string bytes;
    if (!QueryValue(root, path, name, type, bytes) || type != REG_DWORD || bytes.size() != 4) return defaultValue;
    return base::bytes::ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).U32(0);
}

bool WriteString(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& value) {
    return SetValue(root, path, name, REG_SZ, Utf16BytesFromWide(value));
}

bool WriteDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return SetValue(root, path, name, REG_DWORD, bytes);
}

bool ValueExists(HKEY root, const std::wstring& path, const std::wstring& name) {
    DWORD type;
    std::string bytes;
    return QueryValue(root, path, name, type, bytes);
}

bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool DeleteValue(HKEY root, const std::wstring& path, const std::wstring& name) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    LONG rc = RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool DeleteTree(HKEY root, const std::wstring& path) { return RegDeleteTreeW(root, path.c_str()) == ERROR_SUCCESS; }

std::string RegistryFolder() {
    std::string folder;
    const char* own = std::getenv("BRINDLECAST_REGISTRY");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (own && *own)
        folder = own;
    else if (xdg && xdg[0] == '/')
        folder = std::string(xdg) + "/brindlecast/registry";
    else
        folder = HomeFolder() + "/.config/brindlecast/registry";
    return WithoutTrailingSlashes(folder);
}

std::string MachineRegistryFolder() {
    const char* own = std::getenv("BRINDLECAST_MACHINE_REGISTRY");
    return WithoutTrailingSlashes(own && *own ? std::string(own) : std::string(kDefaultMachineFolder));
}

std::vector<std::string> CheckFiles() {
    std::lock_guard<std::mutex> guard(g_mutex);
    std::vector<std::string> problems;
    std::set<std::string> paths;
    for (int hive = 0; hive < kHiveCount; ++hive) {
        for (int store = 0; store < kStoreCount; ++store) {
            if (!StoreServes(store, hive)) continue;
            Refresh(store, hive, false);
            paths.insert(HivePath(store, hive));
        }
    }
    for (const auto& [path, text] : g_problems)
        if (paths.count(path)) problems.push_back(text);
    return problems;
}

std::string HiveFilePath(HKEY root) {
    int index = PredefinedHive(root);
    return index < 0 ? std::string() : HivePath(kUserStore, index);
}

WriteFailure LastWriteFailure() { return g_lastWriteFailure; }

void ResetForTesting() {
    std::lock_guard<std::mutex> guard(g_mutex);
    for (auto& store : g_hives)
        for (Hive& hive : store) hive = Hive();
    g_problems.clear();
}

}  // namespace registry
