#pragma once
// The user's registry made unable to keep a change, all inside the test's own registry folder
// (CI runs as root, whom mode bits do not stop), and what the folder held as it was made so,
// to be found whole afterwards.

#include "EnvOverride.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bctest {

enum class RegistryFault {
    // No file may grow, as on a full disk: the hive's new copy cannot be written.
    kFullDisk,
    // A folder stands where the hive's lock file is opened for writing, the step a read-only
    // file system refuses first.
    kFolderAtLockFile,
    // The registry's folder is moved to where a file stands. Its name holds what the message
    // that names it fills in ("{reason}"), which must stay as it is, and a line break, which
    // must not break the message.
    kFileAtRegistryFolder,
};

// Every file under folder with its bytes, by its path under folder; but the hives' lock files,
// empty, which any change asked for makes.
inline std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".lock")
            files[entry.path().lexically_relative(folder).string()] = FileText(entry.path());
    return files;
}

class CUnwritableRegistry {
public:
    // folder: the user's registry ($BRINDLECAST_REGISTRY).
    CUnwritableRegistry(RegistryFault fault, const std::string& folder)
        : m_fault(fault), m_folder(folder), m_registry(folder), m_shownRegistry(folder) {}

    // From here on a change of the user's hive fails, until Lift. Takes what the folder holds.
    void Arm() {
        if (m_fault == RegistryFault::kFolderAtLockFile) {
            const std::string lock = m_folder + "/HKEY_CURRENT_USER.lock";
            ::unlink(lock.c_str());
            EXPECT_EQ(::mkdir(lock.c_str(), 0700), 0) << lock;
        } else if (m_fault == RegistryFault::kFileAtRegistryFolder) {
            m_registry = m_folder + "/in-the-way-{reason}\n";
            m_shownRegistry = m_folder + "/in-the-way-{reason}\\x0A";
            EXPECT_TRUE(WriteWholeFile(base::files::WidePath(m_registry), "a file", 6));
            m_env = std::make_unique<CEnvOverride>("BRINDLECAST_REGISTRY", m_registry.c_str());
        }
        m_before = FilesUnder(m_folder);
        if (m_fault == RegistryFault::kFullDisk) m_limit = std::make_unique<CFileSizeLimit>(0);
    }
    // The registry takes changes again (the fault's own file or folder goes).
    void Lift() {
        m_limit.reset();
        m_env.reset();
        if (m_fault == RegistryFault::kFolderAtLockFile) ::rmdir((m_folder + "/HKEY_CURRENT_USER.lock").c_str());
    }

    // The hive file a change goes to, as a message shows it, and the system's reason it is
    // refused.
    std::string HiveFile() const { return m_shownRegistry + "/HKEY_CURRENT_USER.reg"; }
    const char* Reason() const {
        switch (m_fault) {
        case RegistryFault::kFullDisk:
            return "File too large";
        case RegistryFault::kFolderAtLockFile:
            return "Is a directory";
        default:
            return "Not a directory";
        }
    }
    // What the folder held as Arm made the fault; a change refused leaves it so.
    const std::map<std::string, std::string>& Before() const { return m_before; }
    const std::string& Folder() const { return m_folder; }

private:
    RegistryFault m_fault;
    std::string m_folder;
    std::string m_registry;
    std::string m_shownRegistry;  // as a message shows it
    std::map<std::string, std::string> m_before;
    std::unique_ptr<CFileSizeLimit> m_limit;
    std::unique_ptr<CEnvOverride> m_env;
};

}  // namespace bctest
