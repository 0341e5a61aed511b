#pragma once
// A whole file as the test reads it back: bytes for comparisons, text for searching. Empty
// when the file is missing or unreadable, which the comparison then shows. And a whole file
// written at a path the system keeps as wide text.

#include "base/files/AtomicFile.h"
#include "base/files/Paths.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bctest {

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    const std::string text = FileText(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// False when the file could not be written whole.
inline bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    return base::files::WriteFileAtomically(base::files::NativePath(path), data, size, 0666, base::files::Sync::None) ==
           0;
}

}  // namespace bctest
