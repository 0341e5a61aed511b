#pragma once
// Failure messages that name where they were raised: "<lead> in file <path> at line <n>".
//
// A test of such a failure checks the message's form and that the place it names is a throw of
// the operation that failed, read from the source file itself, rather than the number alone: a
// number copied into a test proves nothing about the code, and an edit that moves a throw
// written with __LINE__ would break the copy.

#include <string>

namespace bctest {

struct ThrowSite {
    std::string lead;  // the text before " in file "
    std::string file;  // as the message gives it, relative to the source tree
    int line = 0;
};

// Reads "<lead> in file <file> at line <n>"; false when the message has another form.
bool ParseThrowSite(const std::wstring& message, ThrowSite& site);

// Empty when `message` is "<lead> in file <file> at line <n>" with the given lead and file, and
// that file holds a throw that names line n: a call that passes n as its last argument (the
// line a throw reports, as the system numbers them) or a throw on line n that reports __LINE__.
// When `call` is given ("get_Left", or "Shape.get_Left" with its interface), every throw that
// reports line n follows a call of it (in its function, or in a helper the function calls), so a
// line given to two operations fails. Otherwise says what does not hold.
std::string ThrowSiteMismatch(const std::wstring& message, const std::string& lead, const std::string& file,
                              const std::string& call = std::string());

}  // namespace bctest

// The failure raised by a wrapper of the object model: "PPT Exception in file
// genswf/src/ppt/<source> at line <n>", thrown by the function that calls `call`. ".cpp" is
// added to a source named without it.
#define EXPECT_PPT_THROWN_AT(message, source, call) \
    EXPECT_EQ("", ::bctest::ThrowSiteMismatch((message), "PPT Exception", ::bctest::PptSourcePath(source), (call)))

namespace bctest {
// genswf/src/ppt/<source>, with ".cpp" added when the source is named without an extension;
// a source that names its folder ("include/genswf/ppt/Ppt.h", "src/ppt/PptSlide.cpp") is taken
// below genswf/.
std::string PptSourcePath(const std::string& source);
}  // namespace bctest
