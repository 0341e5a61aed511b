// The export log's bytes: UTF-8 without a byte-order mark, CR LF line ends, nothing for empty
// text or a closed log.

#include "ExportFixtures.h"

#include "base/files/Paths.h"
#include "genswf/movie/LogFile.h"

#include <gtest/gtest.h>

using namespace genswf;
using namespace exporttest;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

TEST(LogFile, WritesUtf8AndLineEnds) {
    struct {
        const char* name;
        void (*write)(CLogFile&);
        std::string expected;
    } const cases[] = {
        {"line", [](CLogFile& l) { l.WriteLine(L"Slides: 3"); }, "Slides: 3\r\n"},
        {"pieces",
         [](CLogFile& l) {
             l.Write(L"a");
             l.Write(L"b");
             l.WriteNewLine();
         },
         "ab\r\n"},
        {"beyond U+FFFF", [](CLogFile& l) { l.Write(L"\U0001F600"); }, "\xF0\x9F\x98\x80"},
        {"ANSI text", [](CLogFile& l) { l.WriteLineA("\x80 caf\xe9"); }, "\xE2\x82\xAC caf\xC3\xA9\r\n"},
        {"ANSI piece", [](CLogFile& l) { l.WriteA("x"); }, "x"},
        {"empty text",
         [](CLogFile& l) {
             l.Write(L"");
             l.WriteA("");
         },
         ""},
        {"empty line", [](CLogFile& l) { l.WriteLine(L""); }, "\r\n"},
        {"a name's byte that is not UTF-8",
         [](CLogFile& l) { l.WriteLine(L"Presentation: " + base::files::WidePath("/d/deck\xFC.ppt")); },
         "Presentation: /d/deck\\xFC.ppt\r\n"},
        // A line stays one whatever a name in it holds; a control character shows as its bytes.
        {"a name's line break, tab and escape",
         [](CLogFile& l) { l.WriteLine(L"Presentation copy saved: /t\nx/\t\x1b[2J~tmp.ppt"); },
         "Presentation copy saved: /t\\x0Ax/\\x09\\x1B[2J~tmp.ppt\r\n"},
        {"a shape's name with DEL and a C1 control",
         [](CLogFile& l) {
             l.WriteLine(
                 L"Shape 'a\x7f\x85"
                 L"b'");
         },
         "Shape 'a\\x7F\\xC2\\x85b'\r\n"},
    };
    CScratchFolder scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = scratch.FolderPath() + L"log.txt";
        auto log = CLogFile::Create();
        ASSERT_TRUE(log->Open(path));
        c.write(*log);
        // Every write is in the file at once, before the log is closed.
        EXPECT_EQ(FileBytes(path), Bytes(c.expected));
        log->Close();
        EXPECT_FALSE(log->IsOpen());
    }
}

TEST(LogFile, AClosedLogWritesNothing) {
    CScratchFolder scratch;
    const std::wstring path = scratch.FolderPath() + L"log.txt";
    auto log = CLogFile::Create();
    EXPECT_FALSE(log->IsOpen());
    log->WriteLine(L"never stored");
    log->WriteLineA("never stored");

    ASSERT_TRUE(log->Open(path));
    log->WriteLine(L"kept");
    log->Close();
    log->WriteLine(L"after close");
    EXPECT_EQ(FileBytes(path), Bytes("kept\r\n"));

    // Opening again starts a new file; a folder that does not exist leaves the log closed.
    ASSERT_TRUE(log->Open(path));
    EXPECT_TRUE(FileBytes(path).empty());
    EXPECT_FALSE(log->Open(scratch.FolderPath() + L"missing/log.txt"));
    EXPECT_FALSE(log->IsOpen());
    EXPECT_TRUE(log->GetPath().empty());
}

}  // namespace
