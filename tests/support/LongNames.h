#pragma once
// Names at the file system's limits: a file name of a given length, and a path as long as a
// path may be.

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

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

// The names every writer of a file beside its target must take: 247 bytes and more passed the
// limit once the temporary file's ending was added, and a short name ending the longest path
// passed the path's limit.
struct LongNameCase {
    const char* what;
    std::string name;
    bool longestPath = false;  // in folders made to end the longest path

    // The folder under `base` the name goes in (made here).
    std::string Folder(const std::string& base) const {
        return longestPath ? FolderForLongestPath(base, name.size()) : base;
    }
};

inline std::vector<LongNameCase> NamesAtTheLimit() {
    return {
        {"a name of 200 bytes", NameOfLength(200)},
        {"247 bytes", NameOfLength(247)},
        {"250 bytes", NameOfLength(250)},
        {"255 bytes, the most a name may have", NameOfLength(NAME_MAX)},
        {"a short name ending the longest path", "m.swf", true},
    };
}
