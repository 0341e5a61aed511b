/*
 * Turns a presentation's file state and the loader's error text into one-sentence messages that
 * start with the name as given, in quotes: InputProblem checks the file before loading,
 * LoadFailure rewrites a refusal after it.
 */
#include "InputMessages.h"

#include "base/encodings/TextEncoding.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>

std::string Quoted(const std::string& path) { return "'" + base::encodings::ShownName(path) + "'"; }

std::string InputProblem(const std::string& input, const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A missing file gets its own sentence; any other stat failure shows the system's reason.
        if (errno == ENOENT) return Quoted(input) + " does not exist.";
        return Quoted(input) + " cannot be read: " + std::strerror(errno) + ".";
    }
    if (S_ISDIR(info.st_mode)) return Quoted(input) + " is a folder, not a presentation file.";
    // Only regular files are tested for size zero.
    if (S_ISREG(info.st_mode) && info.st_size == 0) return Quoted(input) + " is empty.";
    if (::access(path.c_str(), R_OK) != 0) return Quoted(input) + " cannot be read: " + std::strerror(errno) + ".";
    return std::string();
}

std::string LoadFailure(const std::string& input, const std::wstring& message) {
    std::string reason = base::encodings::Utf8FromWide(message);
    const std::string opened = "\" cannot be opened: ";
    // The loader's quoted file name is dropped, since Quoted names it: "\"a.ppt\" cannot be
    // opened: The file..." leaves "The file...".
    if (const std::size_t at = reason.find(opened); reason.rfind('"', 0) == 0 && at != std::string::npos)
        reason = reason.substr(at + opened.size());
    const std::string failed = "Failed to open file: ";
    if (reason.rfind(failed, 0) == 0) reason = reason.substr(failed.size());
    // It goes on the sentence: "The file is ..." becomes "the file is ...", "PowerPoint" stays.
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        std::islower(static_cast<unsigned char>(reason[1])))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return Quoted(input) + " cannot be opened: " + reason;
}
