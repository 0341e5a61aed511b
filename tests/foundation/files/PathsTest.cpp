/*
 * Tests the path helpers: NativePath turns a wide path into UTF-8 with every backslash made a
 * forward slash, WidePath paired with NativePath must return file-system bytes unchanged, and
 * AbsolutePath builds an absolute path from the working directory. Each test runs a table of cases
 * and names the failing one in its message.
 */
#include "base/files/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

using base::files::AbsolutePath;
using base::files::NativePath;
using base::files::WidePath;

TEST(PathsTest, NativePathIsUtf8WithForwardSeparators) {
    const struct {
        const wchar_t* path;
        std::string native;
    } cases[] = {
        {L"", ""},
        {L"C:\\slides\\a.ppt", "C:/slides/a.ppt"},
        {L"/tmp/x\\y/z", "/tmp/x/y/z"},
        {L"/tmp/caf\u00E9/\u4E2D.swf", "/tmp/caf\xC3\xA9/\xE4\xB8\xAD.swf"},
        {L"/tmp/\U0001F600", "/tmp/\xF0\x9F\x98\x80"},
        // A surrogate pair kept as two units is the one character it stands for.
        {L"/tmp/\xD83D\xDE00", "/tmp/\xF0\x9F\x98\x80"},
        // Not characters: a lone surrogate and a value beyond U+10FFFF never make ill-formed bytes.
        {L"/tmp/\xD800", "/tmp/\xEF\xBF\xBD"},
        {L"/tmp/\x110000", "/tmp/\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(NativePath(c.path), c.native) << c.native;
}

TEST(PathsTest, APathFromTheFileSystemComesBackByteForByte) {
    // Several inputs are not well-formed UTF-8 (a lone lead byte, bytes 0xFE and 0xFF), yet each
    // must survive the round trip byte for byte.
    for (const std::string native : {"/tmp/out.swf", "/tmp/caf\xC3\xA9/out.swf", "/tmp/d\xFE/out\xFF.swf", "/tmp/\xC3",
                                     "/tmp/\xF4\x8F\xBF\xBF", "/tmp/back\\slash.swf"})
        EXPECT_EQ(NativePath(WidePath(native)), native) << native;
}

TEST(PathsTest, AbsolutePathTakesOutStepsAsText) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::string here = buffer;
    // Cutting at the last slash gives the parent; for a working directory of "/" that cut is
    // empty, so "../deck.ppt" expects "/deck.ppt", matching "/.." giving "/".
    const std::string parent = here.substr(0, here.find_last_of('/'));
    const struct {
        std::string path;
        std::string absolute;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"/..", "/"},
        {"//a///b/", "/a/b"},
        {"/a/./b/../c.ppt", "/a/c.ppt"},
        {"/a/b/..", "/a"},
        {"/a/b/../..", "/"},
        {".", here},
        {"deck.ppt", here + "/deck.ppt"},
        {"./x/../deck.ppt", here + "/deck.ppt"},
        {"../deck.ppt", (parent.empty() ? "" : parent) + "/deck.ppt"},
    };
    for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
}

}  // namespace
