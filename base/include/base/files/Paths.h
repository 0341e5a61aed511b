// Paths at the file-system edge.
#pragma once

#include <string>

namespace base::files {

// The file-system form of a path the system keeps as wide text: UTF-8 (as Utf8FromWide writes
// it), with each '\' taken as the '/' that separates here.
std::string NativePath(const std::wstring& path);

// `path` made absolute against the working folder, with its "." and ".." steps and doubled or
// trailing separators taken out as text, not through links. When the working folder cannot be
// read, or the path is empty, it comes back as it stands.
std::string AbsolutePath(const std::string& path);

// The folder part of a '/'-separated path: "." when it names none, "/" for a name at the root.
std::string FolderOf(const std::string& path);

// The last part of a '/'-separated path (all of it when it has no '/').
std::string NameOf(const std::string& path);

}  // namespace base::files
