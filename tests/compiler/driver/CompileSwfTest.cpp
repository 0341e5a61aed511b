/*
 * Drives CompileSwf against the tarnquill component, which is loaded from its shared library and
 * registered as an in-process COM server, and checks how each outcome reaches the caller. The
 * outcomes covered are a missing registration, a finished movie, a process-wide cancel, the
 * compiler's own failures, referenced files that cannot be read, and progress reports with
 * warnings. SetUp clears the registry, which the BRINDLECAST_REGISTRY override keeps in this
 * test's scratch folder, so a test that needs the component must call Register before compiling.
 * TearDown clears the registry again. WriteMovie writes each description into the same scratch
 * folder as the files it names.
 */
#include "EnvOverride.h"
#include "FileBytes.h"
#include "MediaFixtures.h"
#include "TempDir.h"
#include "base/encodings/TextEncoding.h"
#include "base/system/Cancel.h"
#include "com/ComLite.h"
#include "genswf/compiler/CompileSwf.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/ProgressSink.h"
#include "genswf/utils/Utils.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

using namespace genswf;

namespace {

// Register loads this library and asks it to write its class keys into the redirected registry.
const char* const kComponent = BC_BINARY_DIR "/lib/libtarnquill.so";

class CompileSwfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // m_folder is constructed before SetUp runs, so its path is ready here, and every file a
        // test writes goes under it.
        m_root = m_folder.Path();
        // Every test starts with no classes registered, so a test that skips Register sees the
        // compiler as absent.
        registry::ResetForTesting();
    }

    void Register() {
        // RTLD_LOCAL keeps the component's symbols, its own copy of base included, out of the
        // global namespace. The handle is never closed, so the library stays loaded for the rest
        // of the process.
        void* library = ::dlopen(kComponent, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    // Each call overwrites movie.xml at the scratch root and returns its path. A failed write is
    // recorded as a test failure, but the path is still returned.
    std::wstring WriteMovie(const std::string& xml) {
        const std::wstring path = m_root + L"/movie.xml";
        EXPECT_TRUE(bctest::WriteWholeFile(path, xml.data(), xml.size()));
        return path;
    }

    void TearDown() override { registry::ResetForTesting(); }

    CScratchFolder m_folder;
    // Members initialise in declaration order, so m_folder exists before this override points the
    // registry at a subfolder of it.
    CEnvOverride m_registryFolder{"BRINDLECAST_REGISTRY", (m_folder.Native() + "/registry").c_str()};
    std::wstring m_root;
};

// A 200 by 100 movie showing one rectangle on frame 0; compressed="1" is what makes the output
// start with CWS rather than FWS.
const char* const kSmallMovie =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<movie width=\"200\" height=\"100\" frameRate=\"12\" compressed=\"1\" bgColor=\"#ffffff\">\n"
    "<styles><solidFillStyle id=\"style0\" color=\"#3366cc\"/></styles>\n"
    "<objects><rectangle id=\"rect0\" x=\"0tw\" y=\"0tw\" width=\"2000tw\" height=\"1000tw\" "
    "fillStyle=\"style0\"/></objects>\n"
    "<layers><layer><frame index=\"0\"><show id=\"show0\" objectId=\"rect0\"/></frame></layer></layers>\n"
    "</movie>\n";

TEST_F(CompileSwfTest, UnregisteredCompilerIsReportedAsNotInstalled) {
    // The vector starts non-empty so the final check shows that a failed compile leaves it
    // cleared.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    try {
        CompileSwf(WriteMovie(kSmallMovie), bytes);
        FAIL() << "compiled without a registered compiler";
    } catch (const CXml2SwfException& e) {
        // The message names the compiler and gives the creation failure's code as a signed decimal
        // number.
        EXPECT_EQ(e.GetMessage(), L"Tarnquill is not installed. Error code: -2147221164");
    }
    EXPECT_TRUE(bytes.empty());
}

TEST_F(CompileSwfTest, CompilesThroughTheRegisteredComponent) {
    Register();
    std::vector<std::uint8_t> bytes;
    CompileSwf(WriteMovie(kSmallMovie), bytes);
    ASSERT_GT(bytes.size(), 8u);
    // The SWF header starts with CWS for a zlib-compressed body; the fourth byte is the version.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "CWS");
    EXPECT_EQ(bytes[3], 8) << "SWF version";
}

// The component, loaded at run time with its own copy of base, reads the program's cancel request,
// and a compile it stops for it reaches the export as its Cancel, not as a failure.
TEST_F(CompileSwfTest, TheProcesssCancelRequestStopsTheComponentAsACancel) {
    Register();
    const std::wstring xml = WriteMovie(kSmallMovie);
    std::vector<std::uint8_t> bytes;
    // The request is raised before the call, so the component meets it at its first check, and it
    // surfaces here as CInterruptedException rather than as a CComError.
    base::system::RequestCancel();
    EXPECT_THROW(CompileSwf(xml, bytes), CInterruptedException);
    // The flag is cleared before the same description is compiled again, and that compile must
    // succeed, so the flag alone was what stopped the first one.
    base::system::ClearCancel();
    EXPECT_TRUE(bytes.empty());
    CompileSwf(xml, bytes);
    EXPECT_GT(bytes.size(), 8u);
}

TEST_F(CompileSwfTest, CompileFailureCarriesTheCompilersReason) {
    Register();
    std::vector<std::uint8_t> bytes;
    try {
        // The show names an object, "nothing", that the movie never defines.
        CompileSwf(WriteMovie("<movie width=\"10\" height=\"10\"><layers><layer><frame index=\"0\">"
                              "<show id=\"s\" objectId=\"nothing\"/></frame></layer></layers></movie>"),
                   bytes);
        FAIL() << "a show of an undefined object compiled";
    } catch (const CComError& e) {
        // The compiler's failure arrives with a negative code and non-empty text.
        EXPECT_LT(e.Error(), 0);
        EXPECT_FALSE(e.ErrorMessage().empty());
    }
    EXPECT_TRUE(bytes.empty());
}

// A file the description names that the file system will not give back (gone from the temporary
// folder, or a folder in its place) is the temporary folder's failure, with the system's reason
// and the compiler's words; a file that is there but no picture stays the compiler's failure.
TEST_F(CompileSwfTest, AFileTheCompilerCannotReadIsTheTemporaryFoldersFailure) {
    Register();
    // A folder carries a font file's name, so opening it for reading fails with EISDIR.
    ASSERT_TRUE(CreateFolderTree(m_root + L"/folder.ttf"));
    // The file exists, 13 bytes of plain text, but it is not a PNG.
    ASSERT_TRUE(bctest::WriteWholeFile(m_root + L"/text.png", "not a picture", 13));
    // This closes the objects element and shows object x on frame 0; each case supplies the
    // objects that come before it.
    const std::string show =
        "</objects><layers><layer><frame index=\"0\"><show id=\"a\" objectId=\"x\"/>"
        "</frame></layer></layers></movie>";
    const struct {
        const char* what;
        std::string objects;
        int error;  // 0: the compiler's own failure
        const char* named;
    } cases[] = {
        {"a picture that is gone",
         "<image id=\"x\" src=\"gone.png\" x=\"0tw\" y=\"0tw\" width=\"0tw\" height=\"0tw\"/>", ENOENT, "gone.png"},
        {"a folder in a font's place",
         "<font id=\"f\" src=\"folder.ttf\" name=\"f\" chars=\"a\"/><htmlText id=\"x\" width=\"100\" "
         "height=\"20\" fontId=\"f\" fontSize=\"240tw\"><![CDATA[a]]></htmlText>",
         EISDIR, "folder.ttf"},
        {"a picture that is no picture",
         "<image id=\"x\" src=\"text.png\" x=\"0tw\" y=\"0tw\" width=\"0tw\" height=\"0tw\"/>", 0, "text.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring xml = WriteMovie("<movie width=\"10\" height=\"10\"><objects>" + c.objects + show);
        std::vector<std::uint8_t> bytes;
        try {
            CompileSwf(xml, bytes);
            ADD_FAILURE() << "compiled";
        } catch (const CTempFileException& e) {
            EXPECT_NE(c.error, 0) << e.what();
            EXPECT_EQ(e.GetError(), c.error);
            EXPECT_TRUE(e.IsRead());
            EXPECT_EQ(e.GetPath(), m_root);
            EXPECT_NE(e.GetMessage().find(base::encodings::WideFromUtf8(c.named)), std::wstring::npos) << e.what();
        } catch (const CComError& e) {
            EXPECT_EQ(c.error, 0) << "the compiler's own failure, not the file's: "
                                  << base::encodings::Utf8FromWide(e.ErrorMessage());
            EXPECT_NE(e.ErrorMessage().find(base::encodings::WideFromUtf8(c.named)), std::wstring::npos);
        }
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_F(CompileSwfTest, RegistrationWithoutLibraryPathIsNamed) {
    Register();
    // A class key whose server path is gone: creation itself fails first.
    ASSERT_EQ(registry::WriteString(HKEY_CLASSES_ROOT, L"CLSID\\{D2403EC7-03E2-44BC-A3F6-DE230C9BD7AE}\\InprocServer32",
                                    L"", L""),
              true);
    std::vector<std::uint8_t> bytes;
    // The failure must come back as the export's own exception, not as a loaded component or a
    // crash.
    EXPECT_THROW(CompileSwf(WriteMovie(kSmallMovie), bytes), CXml2SwfException);
}

// Records the percentages and cancels at a chosen pump, as the progress dialog does.
class CRecordingSink : public CProgressSink {
public:
    // Every value passed to SetValue, in call order, recorded before the base class handles it.
    std::vector<int> values;
    int pumps = 0;
    // This is the 1-based pump number at which to throw. The default of -1 never matches, because
    // pumps only counts up from 1.
    int cancelAtPump = -1;
    int SetValue(int value) override {
        values.push_back(value);
        return CProgressSink::SetValue(value);
    }
    void PumpMessagesAndCheckCancel() override {
        // The throw happens inside the compile's own callback, which is the path a user's cancel
        // takes into the compiler.
        if (++pumps == cancelAtPump) throw CInterruptedException();
    }
};

// Six rectangles, one a frame, and a sound the compiler has to keep uncompressed (it holds no
// samples to encode): a warning.
std::string ManyDefinitionsMovie() {
    // Rectangles r0 to r5 are each shown on their own frame, 0 to 5, and all use style s.
    std::string objects, frames;
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        objects +=
            "<rectangle id=\"r" + n + "\" x=\"0tw\" y=\"0tw\" width=\"200tw\" height=\"100tw\" fillStyle=\"s\"/>";
        frames += "<frame index=\"" + n + "\"><show id=\"show" + n + "\" objectId=\"r" + n + "\"/></frame>";
    }
    return "<movie width=\"20\" height=\"10\" frameRate=\"12\"><styles><solidFillStyle id=\"s\" color=\"#ff0000\"/>"
           "</styles><objects>" +
           objects + "<sound id=\"snd\" src=\"ding.wav\" mp3Quality=\"5\"/></objects><layers><layer>" + frames +
           "</layer><layer><frame index=\"0\"><startSoundStream objectId=\"snd\"/></frame></layer></layers></movie>";
}

TEST_F(CompileSwfTest, ProgressRisesToTheEndWarningsComeBackAndCancelStopsTheCompile) {
    Register();
    // The sound file the description names is written beside movie.xml with no samples, and that
    // is what draws the single warning.
    media::Write(m_folder.Native() + "/ding.wav", media::Wav(1, 11025, 16, 0));
    const std::wstring xml = WriteMovie(ManyDefinitionsMovie());
    const struct {
        const char* name;
        int cancelAtPump;
        bool compiled;
    } cases[] = {{"no cancel", -1, true}, {"cancel at the first report", 1, false}, {"cancel midway", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingSink sink;
        sink.cancelAtPump = c.cancelAtPump;
        // The output starts with one byte so the cancelled cases can show that it is emptied.
        std::vector<std::uint8_t> bytes{1};
        std::vector<std::wstring> warnings;
        if (!c.compiled) {
            EXPECT_THROW(CompileSwf(xml, bytes, &sink, &warnings), CInterruptedException);
            EXPECT_TRUE(bytes.empty());
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(sink.pumps, c.cancelAtPump);  // nothing more is asked of a cancelled sink
            continue;
        }
        CompileSwf(xml, bytes, &sink, &warnings);
        ASSERT_GT(bytes.size(), 8u);
        // There must be at least a first, a middle and a last value; they run from 0 up to 100 and
        // never fall.
        ASSERT_GE(sink.values.size(), 3u);
        EXPECT_EQ(sink.values.front(), 0);
        EXPECT_EQ(sink.values.back(), 100);
        EXPECT_TRUE(std::is_sorted(sink.values.begin(), sink.values.end()));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(L"cannot be encoded as MP3"), std::wstring::npos)
            << base::encodings::Utf8FromWide(warnings[0]);
    }
    // Without a sink the same movie compiles as before.
    std::vector<std::uint8_t> bytes;
    CompileSwf(xml, bytes);
    EXPECT_GT(bytes.size(), 8u);
}

}  // namespace
