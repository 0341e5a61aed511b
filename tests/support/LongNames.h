#pragma once
// Names at the file system's limits: a file name of a given length, and a path as long as a
// path may be.

#include <climits>
#include <filesystem>
#include <string>

// A file name of `bytes` bytes ending in `ending`.
inline std::string NameOfLength(std::size_t bytes, const std::string& ending = ".swf") {
    return std::string(bytes - ending.size(), 'n') + ending;
}

// Makes folders under `base`, each name at the limit, so that the folder plus "/" + a name of
// `nameBytes` bytes is the longest path the system takes (PATH_MAX less its ending zero).
// Returns the deepest folder.
inline std::string FolderForLongestPath(const std::string& base, std::size_t nameBytes) {
    std::string folder = base;
    const std::size_t wanted = PATH_MAX - 1 - 1 - nameBytes;
    while (folder.size() < wanted) {
        const std::size_t left = wanted - folder.size() - 1;
        // A full name where it leaves room for another of at least a byte.
        const std::size_t part = left <= NAME_MAX ? left : left - NAME_MAX >= 2 ? NAME_MAX : NAME_MAX - 2;
        folder += "/" + std::string(part, 'd');
        std::filesystem::create_directory(folder);
    }
    return folder;
}
