/*
 * Drives CPresentationConverter::Convert through a subclass whose hooks replace the movie export,
 * the compile, the current-slide lookup and message lookup, so each test chooses what the export
 * writes, what the compiler returns and which step throws. The fixture points TMPDIR at a scratch
 * folder, letting tests count the converter's temporary folders (names starting "bclite") and
 * whatever is left beside the output file. Failures are caught and compared by message, brief line
 * or exception type. Most cases then check that the temporary folder is gone unless DebugMode
 * keeps it, and that an earlier output file is unchanged.
 */
#include "FailureText.h"
#include "FileBytes.h"
#include "TempDir.h"
#include "addin/converter/PresentationConverter.h"
#include "addin/settings/Settings.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "genswf/movie/ExportSettings.h"
#include "genswf/movie/LogFile.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>

using namespace addin;

using namespace genswf;

namespace {

// A scratch folder that also serves as TMPDIR, so the converter's temporary folders land in it.
class ConverterTest : public ::testing::Test {
protected:
    // The tmp folder is made before TMPDIR points at it, so default conversions have somewhere to
    // put their temporary folders.
    void SetUp() override {
        m_root = m_folder.Path();
        m_tmp = m_root + L"/tmp";
        ASSERT_TRUE(CreateFolderTree(m_tmp));
        const char* old = std::getenv("TMPDIR");
        // m_savedTmp holds "" both for an unset and an empty TMPDIR, so m_hadTmp is what tells
        // TearDown whether to restore or unset.
        m_savedTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        ::setenv("TMPDIR", base::files::NativePath(m_tmp).c_str(), 1);
        // Each test starts with the output in an "out" folder that does not exist yet, so the
        // converter has to create it.
        m_settings.OutputFilePath = m_root + L"/out/deck.swf";
    }
    void TearDown() override {
        if (m_hadTmp)
            ::setenv("TMPDIR", m_savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // Entries of the output's folder other than the output: a half-written movie left behind.
    int LeftBesideOutput() const {
        // Counts every entry except ".", ".." and the output's own name.
        int count = 0;
        DIR* dir = ::opendir(base::files::NativePath(GetFolderOfPath(m_settings.OutputFilePath)).c_str());
        // A folder that was never made holds nothing, so it counts as 0 rather than failing.
        if (!dir) return 0;
        // Compared in native bytes because readdir gives narrow names.
        const std::string output = base::files::NativePath(GetFileNameOfPath(m_settings.OutputFilePath));
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name != output) ++count;
        }
        ::closedir(dir);
        return count;
    }
    // Counts the entries of TMPDIR whose names start with "bclite", the prefix the first test
    // finds on the converter's temporary folder.
    int TempFolderCount() const {
        int count = 0;
        DIR* dir = ::opendir(base::files::NativePath(m_tmp).c_str());
        // -1, not 0, so a TMPDIR folder that cannot be opened never passes for one with no
        // leftovers.
        if (!dir) return -1;
        while (dirent* e = ::readdir(dir)) {
            // rfind starting at position 0 matches only at index 0, which makes it a prefix test.
            if (std::string(e->d_name).rfind("bclite", 0) == 0) ++count;
        }
        ::closedir(dir);
        return count;
    }

    CScratchFolder m_folder;
    std::wstring m_root;
    std::wstring m_tmp;
    std::string m_savedTmp;
    // Set in SetUp only when TMPDIR existed before the test.
    bool m_hadTmp = false;
    // Tests change fields of these settings and hand their address to each converter they build.
    CSettings m_settings;
};

// A description check that found the description unreadable.
std::shared_future<void> FailedCheck() {
    // A promise that already holds an exception gives a ready future whose get() rethrows it each
    // time, so the converter sees the failure whenever it waits on the check.
    std::promise<void> verdict;
    verdict.set_exception(std::make_exception_ptr(CBaseException(3, L"Cannot reload the movie description: x")));
    return verdict.get_future().share();
}

// Stands in for the movie document, the compiler and the language.
class CTestConverter : public CPresentationConverter {
public:
    using CPresentationConverter::CPresentationConverter;

    // Default export: writes a small movie.xml by plain concatenation, so the temporary folder
    // path must end in a separator (the first test checks seenXmlPath against seenTempFolder +
    // "movie.xml").
    std::function<void(const std::wstring& tempFolder)> writeMovie = [](const std::wstring& folder) {
        bctest::WriteWholeFile(folder + L"movie.xml", "<movie/>", 8);
    };
    // Default compile: four fixed bytes, which the tests later expect to read back from the output
    // file.
    std::function<void(std::vector<std::uint8_t>&)> compile = [](std::vector<std::uint8_t>& bytes) {
        bytes.assign({'F', 'W', 'S', 8});
    };
    // The description's own check, as the movie hands it over.
    std::shared_future<void> descriptionCheck;
    // How many times GetCurrentSlideRange ran; ExportModes expects one call in mode 2 and none
    // otherwise.
    int currentRangeCalls = 0;
    // Copied from m_tempFolder during the export, so tests can still find or delete the folder
    // after Convert returns or throws.
    std::wstring seenTempFolder;
    std::wstring seenXmlPath;
    bool keepsLog = false;  // an export log in the temporary folder, as the movie keeps one

protected:
    // Records the temporary folder, opens a log there when keepsLog is set, runs writeMovie, and
    // only then hands descriptionCheck over, so an exception from writeMovie leaves the check
    // unset.
    void ExportMovieDescription(const std::wstring& xmlFileName) override {
        EXPECT_EQ(xmlFileName, L"movie.xml");
        seenTempFolder = m_tempFolder;
        if (keepsLog) {
            // Opened under the export settings' log file name, where the two log tests read it
            // back.
            m_log = CLogFile::Create();
            EXPECT_TRUE(m_log->Open(m_tempFolder + CExportSettings::kLogFileName));
        }
        writeMovie(m_tempFolder);
        m_descriptionCheck = descriptionCheck;
    }
    void CompileSwf(const std::wstring& xmlPath, std::vector<std::uint8_t>& bytes) override {
        seenXmlPath = xmlPath;
        // Cleared first, so a compile hook that adds nothing yields an empty movie, the "compiler
        // returns nothing" case.
        bytes.clear();
        compile(bytes);
    }
    PowerPoint::SlideRange* GetCurrentSlideRange(PowerPoint::_Presentation*) override {
        ++currentRangeCalls;
        // No range is returned; only the call count is checked.
        return nullptr;
    }
    // Brackets the name, so expected messages show which entry was looked up, e.g.
    // "[ERR_CANNOT_CREATE_OUTPUT_FOLDER]".
    std::wstring GetMessageString(const std::wstring& name) override { return L"[" + name + L"]"; }
};

TEST_F(ConverterTest, WritesTheMovieAndRemovesTheTemporaryFolder) {
    // Null presentation and other pointers work because every hook that would use them is
    // replaced.
    CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
    converter.Convert();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(m_settings.OutputFilePath, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'F', 'W', 'S', 8}));
    EXPECT_EQ(converter.GetOutputFilePath(), m_settings.OutputFilePath);
    // The temporary folder's name, as derived from seenTempFolder, starts with "bclite", the
    // prefix TempFolderCount looks for.
    EXPECT_EQ(GetFileNameOfPath(GetFolderOfPath(converter.seenTempFolder)).rfind(L"bclite", 0), 0u);
    EXPECT_EQ(converter.seenXmlPath, converter.seenTempFolder + L"movie.xml");
    // After a success nothing remains in TMPDIR and nothing but the movie remains beside the
    // output.
    EXPECT_EQ(TempFolderCount(), 0);
    EXPECT_EQ(LeftBesideOutput(), 0);
}

// The movie replaces its file through a new file made beside it; a link planted at that name
// is never written through.
TEST_F(ConverterTest, PlantedLinkBesideTheOutputIsNotFollowed) {
    // The out folder has to exist before the link can be planted in it.
    ASSERT_TRUE(CreateFolderTree(GetFolderOfPath(m_settings.OutputFilePath)));
    const std::string victim = base::files::NativePath(m_root + L"/victim");
    { std::ofstream(victim) << "keep"; }
    // The output path plus ".tmp" and this process's id, the name the test expects for the new
    // file made beside the output.
    const std::string planted =
        base::files::NativePath(m_settings.OutputFilePath) + ".tmp" + std::to_string(::getpid());
    // The link points at a file holding "keep", which must still hold it afterwards.
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

    CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
    converter.Convert();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(m_settings.OutputFilePath, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'F', 'W', 'S', 8}));
    // The linked file still reads "keep", so the movie bytes went to a different file.
    ASSERT_TRUE(ReadWholeFile(base::encodings::WideFromUtf8(victim), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep");
    struct stat link {};
    // lstat looks at the link itself rather than at the file it points to.
    EXPECT_EQ(::lstat(planted.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the planted link is left as it was";
}

TEST_F(ConverterTest, ExportModes) {
    // mode is the ExportMode setting, currentRangeCalls the expected number of range lookups, and
    // error the expected message (nullptr: converts).
    struct Case {
        int mode;
        int currentRangeCalls;
        const wchar_t* error;
    } cases[] = {{0, 0, nullptr},
                 {1, 0, nullptr},
                 {2, 1, nullptr},
                 {3, 0, L"Invalid export mode!!"},
                 {-1, 0, L"Invalid export mode!!"}};
    // Each case builds a fresh converter, so its call count starts at 0.
    for (const auto& c : cases) {
        m_settings.ExportMode = c.mode;
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        const std::wstring message = bctest::MessageOf([&] { converter.Convert(); });
        EXPECT_EQ(message, c.error ? c.error : L"(no exception)") << c.mode;
        EXPECT_EQ(converter.currentRangeCalls, c.currentRangeCalls) << c.mode;
    }
    // Even the refused modes leave no temporary folder behind.
    EXPECT_EQ(TempFolderCount(), 0);
}

// The message of the failure f ends in ("(no exception)" when it ends well), and the one line a
// command line shows for a failure of the user's files (empty without one).
struct Failure {
    // Kept as is when f returns.
    std::wstring message = L"(no exception)";
    std::wstring brief;
};
// CConvertException is tried first, as the only one that supplies a brief line; any other
// CBaseException gets an empty brief, and other exceptions pass through to the test.
Failure FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CConvertException& e) {
        return {e.GetMessage(), e.GetBrief()};
    } catch (const genswf::CBaseException& e) {
        return {e.GetMessage(), L""};
    }
    // Reached only when f returns: "(no exception)" and an empty brief.
    return {};
}

TEST_F(ConverterTest, OutputFolderIsCreatedLevelByLevelOrRefused) {
    m_settings.OutputFilePath = m_root + L"/a/b/c/deck.swf";
    // All three missing levels are made before the movie is written.
    CTestConverter(nullptr, &m_settings, nullptr, nullptr).Convert();
    EXPECT_TRUE(FileExists(m_settings.OutputFilePath));

    // The place is set apart from the sentence, with the reason; the brief line names the
    // level that failed.
    const std::wstring blockerFE = base::encodings::WideFromFileName("blocker\xFE");
    struct Case {
        std::wstring output;
        std::wstring message;
        std::wstring brief;
    } cases[] = {
        {L"relative/deck.swf", L"[ERR_CANNOT_CREATE_OUTPUT_FOLDER] Folder name is: 'relative': it is not a whole path",
         L"cannot make the output folder 'relative': it is not a whole path"},
        {m_root + L"/blocker/deck.swf",
         L"[ERR_CANNOT_CREATE_OUTPUT_FOLDER] Folder name is: '" + m_root + L"/blocker': '" + m_root +
             L"/blocker' is not a folder",
         L"cannot make the output folder: '" + m_root + L"/blocker' is not a folder"},
        {L"/proc/no-such-place/deck.swf",
         L"[ERR_CANNOT_CREATE_OUTPUT_FOLDER] Folder name is: '/proc/no-such-place': '/proc/no-such-place': No such "
         L"file or directory",
         L"cannot make the output folder: '/proc/no-such-place': No such file or directory"},
        // A name that is not UTF-8 is shown with its bytes, in the message and in the brief line.
        {m_root + L"/" + blockerFE + L"/deck.swf",
         L"[ERR_CANNOT_CREATE_OUTPUT_FOLDER] Folder name is: '" + m_root + L"/" + blockerFE + L"': '" + m_root + L"/" +
             blockerFE + L"' is not a folder",
         L"cannot make the output folder: '" + m_root + L"/" + blockerFE + L"' is not a folder"},
    };
    // A plain file where the case expects a folder, so making the folder there fails with "is not
    // a folder".
    ASSERT_TRUE(bctest::WriteWholeFile(m_root + L"/blocker", "x", 1));
    ASSERT_TRUE(bctest::WriteWholeFile(m_root + L"/" + blockerFE, "x", 1));
    // The same settings object is reused and OutputFilePath is overwritten for each case.
    for (const Case& c : cases) {
        m_settings.OutputFilePath = c.output;
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        const Failure failure = FailureOf([&] { converter.Convert(); });
        // As they are shown: a name's bytes that are not UTF-8 show as "\xFE".
        EXPECT_EQ(base::encodings::ShownUtf8(failure.message), base::encodings::ShownUtf8(c.message));
        EXPECT_EQ(base::encodings::ShownUtf8(failure.brief), base::encodings::ShownUtf8(c.brief));
    }
    EXPECT_EQ(TempFolderCount(), 0);
}

// TMPDIR as users set it: a relative one is taken from the working folder; a missing one, or a
// file, is named with the system's reason. A backslash is part of a folder's name.
TEST_F(ConverterTest, TemporaryFolderFollowsTmpdir) {
    // A plain file, used as TMPDIR in the last case.
    ASSERT_TRUE(bctest::WriteWholeFile(m_root + L"/file", "x", 1));
    // A folder whose name holds a backslash; the final check makes sure it was not taken as a
    // separator and no "back" folder was made.
    ASSERT_EQ(::mkdir((base::files::NativePath(m_root) + "/back\\slash").c_str(), 0700), 0);
    struct Case {
        std::string tmpdir;
        const wchar_t* message;  // in the error; empty: converts
        std::wstring brief;
        // Defaults to "tmp", the folder SetUp made inside m_root.
        std::string madeIn = "tmp";  // where a conversion makes its temporary folder
    } cases[] = {
        {"tmp", L"", L""},
        {"./tmp/", L"", L""},
        {"back\\slash", L"", L"", "back\\slash"},
        {"/proc/no-such-place",
         L"[ERR_CANNOT_CREATE_TEMPORARY_FOLDER] Folder name is: '/proc/no-such-place' (TMPDIR): "
         L"No such file or directory",
         L"cannot make a temporary folder in '/proc/no-such-place' (TMPDIR): No such file or directory"},
        {"file", L"/file' (TMPDIR): Not a directory",
         L"cannot make a temporary folder in '" + m_root + L"/file' (TMPDIR): Not a directory"},
    };
    // The working folder is saved and changed to m_root so relative TMPDIR values resolve against
    // the scratch root; it is restored after the loop.
    std::vector<char> previous(4096);
    ASSERT_NE(::getcwd(previous.data(), previous.size()), nullptr);
    ASSERT_EQ(::chdir(base::files::NativePath(m_root).c_str()), 0);
    for (const Case& c : cases) {
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        const Failure failure = FailureOf([&] { converter.Convert(); });
        const std::wstring& message = failure.message;
        // An empty expected message means the case must convert.
        if (*c.message) {
            // Only a part is matched: for "file" the message starts with m_root, which the case
            // cannot spell out in a const wchar_t*.
            EXPECT_NE(message.find(c.message), std::wstring::npos)
                << c.tmpdir << ": " << base::files::NativePath(message);
            EXPECT_EQ(failure.brief, c.brief) << c.tmpdir;
        } else {
            EXPECT_EQ(message, L"(no exception)") << c.tmpdir;
            const std::string made = base::files::NativePath(converter.seenTempFolder);
            // e.g. "./tmp/" must still give a path that contains "/tmp/bclite".
            EXPECT_NE(made.find("/" + c.madeIn + "/bclite"), std::string::npos) << made;
            // Even a relative TMPDIR gives an absolute temporary folder path.
            EXPECT_EQ(converter.seenTempFolder[0], L'/');
        }
        EXPECT_EQ(TempFolderCount(), 0) << c.tmpdir;
    }
    ASSERT_EQ(::chdir(previous.data()), 0);
    EXPECT_FALSE(std::filesystem::exists(base::files::NativePath(m_root) + "/back")) << "a folder 'back' was made";
}

// A file of the temporary folder that cannot be written, or read back by the compiler, is the
// folder's failure, whatever the step: the language's message with the whole failure, one line
// naming the folder TMPDIR gave and the system's reason, the folder gone (kept with DebugMode)
// and an earlier movie kept.
TEST_F(ConverterTest, ATemporaryFileThatCannotBeWrittenIsTheFoldersFailure) {
    ASSERT_TRUE(CreateFolderTree(GetFolderOfPath(m_settings.OutputFilePath)));
    const std::string earlier = "an earlier good movie";
    // An earlier output that every failing case must leave untouched.
    ASSERT_TRUE(bctest::WriteWholeFile(m_settings.OutputFilePath, earlier.data(), earlier.size()));
    // Throws a temporary-file error for a failed save; gone passes two extra arguments, 1 and
    // true, and is used for the case whose brief says "cannot read".
    const auto full = [](const std::wstring& file, int error) {
        throw CTempFileException(L"Cannot save " + file, file, error, "genswf/src/x/X.cpp", 12);
    };
    const auto gone = [](const std::wstring& file, int error) {
        throw CTempFileException(L"Cannot save " + file, file, error, "genswf/src/x/X.cpp", 12, 1, true);
    };
    const struct {
        const char* what;
        bool debug;
        int error;
        std::function<void(CTestConverter&)> arrange;
        std::wstring file;  // in the temporary folder
        // Overridden only by the compiler's case.
        const wchar_t* said = L"cannot write temporary files in '";
    } cases[] = {
        {"the description", false, ENOSPC,
         [full](CTestConverter& t) {
             t.writeMovie = [full](const std::wstring& f) { full(f + L"movie.xml", ENOSPC); };
         },
         L"movie.xml"},
        {"a font, kept for debugging", true, EFBIG,
         [full](CTestConverter& t) { t.writeMovie = [full](const std::wstring& f) { full(f + L"fnt0.ttf", EFBIG); }; },
         L"fnt0.ttf"},
        {"the compiler's reading", false, EIO,
         [gone](CTestConverter& t) {
             // The hook keeps a pointer to the converter because seenTempFolder is only known once
             // the export has run.
             const CTestConverter* self = &t;
             t.compile = [gone, self](std::vector<std::uint8_t>&) { gone(self->seenTempFolder + L"spr1.swf", EIO); };
         },
         L"spr1.swf", L"cannot read temporary files in '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_settings.DebugMode = c.debug;
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        c.arrange(converter);
        const Failure failure = FailureOf([&] { converter.Convert(); });
        // The system's text for the error number, which both the message and the brief must end
        // with.
        const std::wstring reason = base::encodings::WideFromUtf8(std::strerror(c.error));
        // The message joins the folder failure's language entry, the thrown text, the full file
        // path, the reason and the source place given to the exception.
        EXPECT_EQ(failure.message, L"[ERR_CANNOT_CREATE_TEMPORARY_FOLDER] Cannot save " + converter.seenTempFolder +
                                       c.file + L": " + reason + L" in file genswf/src/x/X.cpp at line 12");
        // The brief names m_tmp, the folder TMPDIR gave, not the temporary folder made inside it.
        EXPECT_EQ(failure.brief, c.said + m_tmp + L"' (TMPDIR): " + reason);
        // With DebugMode the folder stays, so one is counted.
        EXPECT_EQ(TempFolderCount(), c.debug ? 1 : 0);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(m_settings.OutputFilePath, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), earlier);
        EXPECT_EQ(LeftBesideOutput(), 0);
        // Deleted here so the next case's count starts at 0 again.
        DeleteFolderTree(converter.seenTempFolder, true);
    }
}

TEST_F(ConverterTest, FailuresCleanUpAndKeepTheEarlierOutput) {
    ASSERT_TRUE(CreateFolderTree(GetFolderOfPath(m_settings.OutputFilePath)));
    const std::string earlier = "an earlier good movie";
    ASSERT_TRUE(bctest::WriteWholeFile(m_settings.OutputFilePath, earlier.data(), earlier.size()));

    // Ctrl-C while the compiler runs is seen at the check after it.
    struct CCancelSink : CProgressSink {
        bool cancelled = false;
        // Throws at the next check once cancelled is set, so a cancel raised inside compile
        // surfaces only after compile returns.
        void PumpMessagesAndCheckCancel() override {
            if (cancelled) throw CInterruptedException();
        }
    } sink;
    struct Case {
        const char* what;
        std::function<void(CTestConverter&)> arrange;
        bool interrupted;
        const char* message = "";  // how the error starts
    } cases[] = {
        {"cancel during the export",
         [](CTestConverter& c) { c.writeMovie = [](const std::wstring&) { throw CInterruptedException(); }; }, true},
        {"cancel while compiling",
         [&sink](CTestConverter& c) {
             c.compile = [&sink](std::vector<std::uint8_t>& bytes) {
                 bytes.assign({'F', 'W', 'S', 8});
                 // The compile itself succeeds; the cancel is seen at the following check.
                 sink.cancelled = true;
             };
         },
         true},
        {"compiler returns nothing", [](CTestConverter& c) { c.compile = [](std::vector<std::uint8_t>&) {}; }, false},
        {"compiler fails",
         [](CTestConverter& c) { c.compile = [](std::vector<std::uint8_t>&) { throw CXml2SwfException(L"x"); }; },
         false},
        {"description does not read back", [](CTestConverter& c) { c.descriptionCheck = FailedCheck(); }, false,
         "Cannot reload"},
        {"description does not read back and the compiler fails",
         [](CTestConverter& c) {
             // With both failing, the message must start with the description check's text rather
             // than the compiler's.
             c.descriptionCheck = FailedCheck();
             c.compile = [](std::vector<std::uint8_t>&) { throw CXml2SwfException(L"x"); };
         },
         false, "Cannot reload"},
    };
    for (auto& c : cases) {
        // Reset for each case, as the sink is shared by all of them.
        sink.cancelled = false;
        CTestConverter converter(nullptr, &m_settings, nullptr, &sink);
        c.arrange(converter);
        bool cancelled = false;
        std::string message;
        try {
            converter.Convert();
            // Every case must throw, whether by cancel or by error.
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const CInterruptedException&) {
            cancelled = true;
        } catch (const CBaseException& e) {
            message = base::encodings::Utf8FromWide(e.GetMessage());
        }
        EXPECT_EQ(cancelled, c.interrupted) << c.what;
        // A prefix test; the default "" matches any message, including the empty one left by a
        // cancel.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.what << ": " << message;
        EXPECT_EQ(TempFolderCount(), 0) << c.what;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(m_settings.OutputFilePath, bytes)) << c.what;
        // The earlier movie survives every failure.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), earlier) << c.what;
        EXPECT_EQ(LeftBesideOutput(), 0) << c.what;
    }
}

TEST_F(ConverterTest, OutputErrorsNameTheFileAndTheReason) {
    // The output path in native bytes, for the standard-library file calls below.
    const std::string output = base::files::NativePath(m_settings.OutputFilePath);
    ASSERT_TRUE(CreateFolderTree(GetFolderOfPath(m_settings.OutputFilePath)));
    const std::vector<std::uint8_t> movie = {'F', 'W', 'S', 8};
    struct Case {
        const char* what;
        bool folderThere;
        bool replace;
        std::wstring message;  // how it starts; empty: written
        const char* left;      // the output's bytes afterwards, when it is a file
        std::wstring brief;    // the command line's one line
    } cases[] = {
        // Another program makes the file while the movie is compiled: it is kept.
        {"a file made during the export", false, false,
         L"[ERR_WRITE_OUTPUT_FILE_ERROR] File name is: '" + m_settings.OutputFilePath +
             L"': another program made a file of this name during the export; it is kept in file "
             L"addin/src/converter/PresentationConverter.cpp at line ",
         "theirs",
         L"cannot write '" + m_settings.OutputFilePath +
             L"': another program made a file of this name during the export; it is kept"},
        {"a file made during the export, replacing agreed", false, true, L"", "FWS\x08", L""},
        // A folder in the movie's place is found before the export, not after it.
        {"a folder", true, true,
         L"[ERR_WRITE_OUTPUT_FILE_ERROR] File name is: '" + m_settings.OutputFilePath + L"': it is a folder", "",
         L"cannot write '" + m_settings.OutputFilePath + L"': it is a folder"},
        // A name that ends in '/' names a folder: refused, and none is made for it.
        {"a name ending in '/'", false, true,
         L"[ERR_WRITE_OUTPUT_FILE_ERROR] File name is: '" + m_settings.OutputFilePath +
             L"/': a name that ends in '/' is a folder",
         "", L"cannot write '" + m_settings.OutputFilePath + L"/': a name that ends in '/' is a folder"},
    };
    for (const Case& c : cases) {
        // Each case starts with no output at all.
        std::filesystem::remove_all(output);
        // A folder with content in the output's place.
        if (c.folderThere) std::filesystem::create_directories(output + "/inside");
        m_settings.ReplaceExistingOutput = c.replace;
        // The trailing-slash case is picked out by its description text.
        const bool slash = std::string(c.what).find("'/'") != std::string::npos;
        const std::wstring name = m_settings.OutputFilePath;
        if (slash) m_settings.OutputFilePath += L"/";
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        bool compiled = false;
        // Writes "theirs" at the output path during the compile, as another program making that
        // file would, then returns the movie.
        converter.compile = [&](std::vector<std::uint8_t>& bytes) {
            compiled = true;
            std::ofstream(output) << "theirs";
            bytes = movie;
        };
        const Failure failure = FailureOf([&] { converter.Convert(); });
        const std::wstring& message = failure.message;
        if (c.message.empty()) {
            EXPECT_EQ(message, L"(no exception)") << c.what;
        } else {
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.what << ": " << base::files::NativePath(message);
            EXPECT_EQ(failure.brief, c.brief) << c.what;
        }
        // The name without the slash is put back for the checks and for the next case.
        m_settings.OutputFilePath = name;
        // The compiler runs only when the output name was accepted before the export: a folder in
        // its place or a trailing slash stops the conversion earlier.
        EXPECT_EQ(compiled, !c.folderThere && !slash) << c.what;
        if (slash) {
            EXPECT_FALSE(std::filesystem::exists(output)) << "no folder is made for it";
        }
        // An empty expected content skips this check; otherwise "theirs" is kept without
        // replacing, and the movie's bytes appear when replacing is agreed.
        if (*c.left) {
            std::ifstream in(output);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.left) << c.what;
        }
        EXPECT_EQ(LeftBesideOutput(), 0) << c.what;
        EXPECT_EQ(TempFolderCount(), 0) << c.what;
    }
}

// The export log, which --debug keeps, ends with a failure's whole message, where it was raised
// included; a cancel is no failure.
TEST_F(ConverterTest, TheLogKeepsTheWholeFailure) {
    // DebugMode keeps the temporary folder, so the log is still there to read after Convert
    // throws.
    m_settings.DebugMode = true;
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> compile;
        std::string logged;  // empty: no failure is logged
    } cases[] = {
        {"the compiler gives no movie", [](std::vector<std::uint8_t>&) {},
         "The export failed: [ERR_WRITE_OUTPUT_FILE_ERROR] File name is: '" +
             base::files::NativePath(m_settings.OutputFilePath) +
             "': the compiler gave no movie in file addin/src/converter/PresentationConverter.cpp at line "},
        {"a cancel", [](std::vector<std::uint8_t>&) { throw CInterruptedException(); }, ""},
        {"a failure from outside the export's own",
         [](std::vector<std::uint8_t>&) { throw std::runtime_error("no room"); }, "The export failed: no room\r\n"},
    };
    for (const auto& c : cases) {
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        // Has the export open a log in the temporary folder.
        converter.keepsLog = true;
        converter.compile = c.compile;
        // Every case throws, the cancel included; only the log's contents tell them apart.
        EXPECT_ANY_THROW(converter.Convert()) << c.what;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(converter.seenTempFolder + CExportSettings::kLogFileName, bytes)) << c.what;
        const std::string log(bytes.begin(), bytes.end());
        if (c.logged.empty())
            EXPECT_EQ(log.find("The export failed"), std::string::npos) << c.what << "\n" << log;
        else
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        // Removes the kept folder so the next case starts from none.
        DeleteFolderTree(converter.seenTempFolder, true);
    }
}

// The export log, which --debug keeps, lists a written movie's warnings, each of them: repeats
// the terminal shows folded into one line are each a line here. It says how many: none, one,
// several.
TEST_F(ConverterTest, TheLogListsEveryWarningOfTheMovie) {
    // Keeps the temporary folder so the log can be read after Convert returns.
    m_settings.DebugMode = true;
    const struct {
        int shapes;  // on slide 3, each warned alike
        std::string logged;
    } cases[] = {
        {0, "Movie written with 0 warnings.\r\n"},
        {1, "Movie written with 1 warning:\r\n  Slide 3, shape 1: a record was skipped\r\n"},
        {2,
         "Movie written with 2 warnings:\r\n  Slide 3, shape 1: a record was skipped\r\n  Slide 3, shape 2: a record "
         "was "
         "skipped\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shapes);
        CProgressSink sink;
        // Each warning names slide 3 and a distinct shape, so 2 shapes must give "2 warnings:"
        // followed by two separate lines.
        for (int shape = 1; shape <= c.shapes; ++shape) sink.AddWarning(L"a record was skipped", {3, shape, L""});
        CTestConverter converter(nullptr, &m_settings, nullptr, &sink);
        converter.keepsLog = true;
        converter.Convert();
        std::vector<std::uint8_t> bytes;
        // The log is read from the temporary folder DebugMode kept.
        ASSERT_TRUE(ReadWholeFile(converter.seenTempFolder + CExportSettings::kLogFileName, bytes));
        const std::string log(bytes.begin(), bytes.end());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        DeleteFolderTree(converter.seenTempFolder, true);
    }
}

TEST_F(ConverterTest, DebugModeKeepsTheTemporaryFiles) {
    m_settings.DebugMode = true;
    std::wstring folder;
    {
        CTestConverter converter(nullptr, &m_settings, nullptr, nullptr);
        converter.writeMovie = [](const std::wstring& f) {
            bctest::WriteWholeFile(f + L"movie.xml", "<movie/>", 8);
            // An extra file beside the description, which must be kept too.
            bctest::WriteWholeFile(f + L"~tmp.ppt", "ppt", 3);
        };
        converter.Convert();
        folder = converter.seenTempFolder;
    }
    EXPECT_TRUE(FileExists(folder + L"movie.xml"));
    EXPECT_TRUE(FileExists(folder + L"~tmp.ppt"));
}

}  // namespace
