#pragma once
// Whether a file may be trusted: only files that no user but root and this process's own user
// can change are read as registry data or loaded as component code.

#include <sys/stat.h>

#include <string>

namespace registry {

// Why the file or folder described by `info` could be changed by another user ("it belongs to
// user bob", "every user can write to it", "the group staff can write to it"); empty when only
// root and this process's user can change it. A world-writable folder with the sticky bit
// (/tmp) counts as safe for the entries other users cannot rename.
std::string WhoElseCanChange(const struct stat& info, bool stickyFolderIsSafe = false);

// The same for a whole path: links are resolved first (the resolved path is returned through
// `resolved`), then the file and every folder above it up to '/' are checked, so that nobody
// else can replace the file between the check and its use. Empty when the path is safe;
// otherwise the reason, naming the offending file or folder (quoted). A path that does not
// resolve gives the system's reason.
std::string WhoElseCanChangePath(const std::string& path, std::string* resolved = nullptr);

// The shell commands that make `path` safe again for this user (or, for a machine-wide file,
// for root): "chown ... && chmod go-w ...".
std::string OwnershipFix(const std::string& path, bool machineWide);

}  // namespace registry
