// The compiler core: movie description (XML) in, SWF bytes out. No COM here; the
// component and the command-line tool are thin shells over these calls.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnquill {

struct CompileOptions {
    std::string baseFolder;     // files named by the description are relative to this (its bytes)
    std::string schemaPath;     // validate against this XSD when not empty
    bool ignoreErrors = false;  // a picture that cannot be read becomes an empty shape
    // Told how far the compile is (done of total steps, done rising to total) on the calling
    // thread; whatever it throws ends the compile and reaches the caller.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// One failure, with the place in the description when it is known, and the errno of a file it
// names (or of the description) that the file system would not give back.
class CompileError : public std::runtime_error {
public:
    CompileError(const std::string& message, const std::string& element = {}, const std::string& attribute = {},
                 long line = 0, int fileError = 0);
    const std::string& Message() const { return message_; }
    const std::string& Element() const { return element_; }
    const std::string& Attribute() const { return attribute_; }
    long Line() const { return line_; }
    int FileError() const { return fileError_; }  // 0: not a file that could not be read

private:
    std::string message_, element_, attribute_;
    long line_;
    int fileError_;
};

// The compile stopped because the process was asked to cancel (base/system/Cancel.h): checked
// between definitions and within a picture's reading and compressing.
class CompileCancelled : public CompileError {
public:
    CompileCancelled();
};

struct CompileResult {
    std::vector<std::uint8_t> swf;
    std::vector<std::string> warnings;
};

// Both throw CompileError (CompileCancelled once a cancel is asked); nothing is written anywhere.
CompileResult CompileFile(const std::string& xmlPath, const CompileOptions& options);
CompileResult CompileText(const std::string& xmlText, const CompileOptions& options);

// The units of work of the compiler's long loops, each of which looks at the cancel request
// every so many units: PNG rows read (every 64), slices deflated (every one) and metafile
// records read (every 1024). The JPEG encoder's rows have a hook of their own (below).
enum class WorkUnit { PngRow, DeflateSlice, MetafileRecord };
// For tests of how soon a cancel is honoured: told of each such unit, on the thread that does
// it. Null, as it starts, tells no one.
void SetWorkObserver(void (*observer)(WorkUnit unit));

// For tests of the ways a picture's JPEG encoding ends. Called on the thread that encodes, before
// each row goes to the JPEG library (rows from 0); it may ask the process to cancel, and true
// makes the library fail at that row. Empty by default; set it only while no compile runs.
void SetJpegRowHook(std::function<bool(std::uint32_t row)> hook);

// Replaces the file whole (see base/files/AtomicFile.h); throws CompileError when it fails.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tarnquill
