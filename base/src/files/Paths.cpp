#include "base/files/Paths.h"

#include <filesystem>
#include <system_error>

#include "base/encodings/TextEncoding.h"

namespace base::files {

std::string NativePath(const std::wstring& path) {
    // The separators first: a backslash a name holds (WidePath) is not one of them.
    std::wstring separated = path;
    for (wchar_t& c : separated) {
        if (c == L'\\') c = L'/';
    }
    return encodings::FileNameFromWide(separated);
}

std::wstring WidePath(const std::string& native) { return encodings::WideFromFileName(native); }

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) return path;
    std::string normal = full.lexically_normal().string();
    // lexically_normal keeps a trailing separator ("/a/b/.." gives "/a/"); the root keeps its own.
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace base::files
