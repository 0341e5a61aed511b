// Paths at the file-system edge.
#pragma once

#include <string>

namespace base::files {

// The file-system form of a path the system keeps as wide text: its bytes (FileNameFromWide of
// base/encodings: UTF-8, and the bytes a name held that are not), with each '\' taken as the '/'
// that separates here.
std::string NativePath(const std::wstring& path);

// The wide form of a path the file system gave or a user typed: every byte kept
// (WideFromFileName), so NativePath gives it back as it was.
std::wstring WidePath(const std::string& native);

// `path` made absolute against the working folder, with its "." and ".." steps and doubled or
// trailing separators taken out as text, not through links. When the working folder cannot be
// read, or the path is empty, it comes back as it stands.
std::string AbsolutePath(const std::string& path);

// The folder part of a '/'-separated path: "." when it names none, "/" for a name at the root.
std::string FolderOf(const std::string& path);

// The last part of a '/'-separated path (all of it when it has no '/').
std::string NameOf(const std::string& path);

}  // namespace base::files
