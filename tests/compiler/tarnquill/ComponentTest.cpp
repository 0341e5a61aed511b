// The component through COM-lite, as the driver calls it, and the command-line tool.
#include "EnvOverride.h"
#include "TempDir.h"
#include "tarnquill/Tarnquill.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string kData = BC_SOURCE_DIR "/tests/data/compiler";
const std::string kLibrary = BC_BINARY_DIR "/lib/libtarnquill.so";

// Fixture that loads the built library, runs its DllRegisterServer export and then creates the
// compiler through CoCreateInstance, so each test talks to the component only through the
// interface. Registration has to succeed before the instance is requested.
class TarnquillComponent : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.Fs();
        // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here and
        // dlerror gives the reason, rather than failing later inside a call.
        void* lib = dlopen(kLibrary.c_str(), RTLD_NOW);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
        CoInitialize(nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_TarnquillCompiler, nullptr, 7, IID_ITarnquillCompiler,
                                   reinterpret_cast<void**>(&compiler_)),
                  S_OK);
    }
    void TearDown() override {
        // compiler_ stays null when an ASSERT in SetUp stopped before creation succeeded, so
        // Release is only called on an instance that exists.
        if (compiler_) compiler_->Release();
    }
    // scratch_ is declared before registryFolder_ because the latter's initializer calls
    // scratch_.Native(). Members are built in declaration order, so swapping the two would read an
    // unconstructed folder.
    CScratchFolder scratch_;
    // Points BRINDLECAST_REGISTRY at a registry folder inside this test's scratch folder before
    // SetUp runs.
    CEnvOverride registryFolder_{"BRINDLECAST_REGISTRY", (scratch_.Native() + "/registry").c_str()};
    fs::path dir_;
    ITarnquillCompiler* compiler_ = nullptr;
};

// Sets the properties in the order the driver does, compiles, and checks that the returned byte
// SAFEARRAY agrees with GetSwfSize and starts with the uncompressed SWF signature.
TEST_F(TarnquillComponent, CompilesInTheDriversOrder) {
    CBstr base(std::wstring(kData.begin(), kData.end()));
    std::string schema = BC_BINARY_DIR "/lib\\tarnquill.xsd";  // the driver joins with a backslash
    CBstr schemaPath(std::wstring(schema.begin(), schema.end()));
    std::string xml = kData + "/masks.xml";
    CBstr xmlPath(std::wstring(xml.begin(), xml.end()));
    EXPECT_EQ(compiler_->put_IgnoreErrors(VARIANT_FALSE), S_OK);
    EXPECT_EQ(compiler_->put_BaseFolder(base), S_OK);
    EXPECT_EQ(compiler_->put_SchemaPath(schemaPath), S_OK);
    ASSERT_EQ(compiler_->Compile(xmlPath), S_OK);
    VARIANT data;
    ASSERT_EQ(compiler_->GetSwfData(&data), S_OK);
    EXPECT_EQ(data.vt, VT_ARRAY | VT_UI1);
    LONG size = 0;
    ASSERT_EQ(compiler_->GetSwfSize(&size), S_OK);
    LONG upper = -1;
    // Dimension 1 holds the bytes; with a zero lower bound an N-byte array has upper bound N-1, so
    // 1000 bytes gives 999 and upper + 1 must equal size.
    SafeArrayGetUBound(data.parray, 1, &upper);
    EXPECT_EQ(upper + 1, size);
    void* bytes = nullptr;
    // Access locks the array, so Unaccess has to come before VariantClear destroys it.
    ASSERT_EQ(SafeArrayAccessData(data.parray, &bytes), S_OK);
    EXPECT_EQ(std::string(static_cast<char*>(bytes), 3), "FWS");
    SafeArrayUnaccessData(data.parray);
    VariantClear(&data);
}

// A movie whose image points to a missing file must fail with a negative HRESULT and give error
// text that names the line and the file. Afterwards no SWF data is handed out and the size reads
// 0.
TEST_F(TarnquillComponent, FailureIsReadableAndKeepsNoBytes) {
    fs::path bad = dir_ / "movie.xml";
    std::ofstream(bad) << "<movie width=\"10\" height=\"10\">\n<objects>\n<image id=\"i\" src=\"gone.png\"/>\n"
                          "</objects>\n</movie>\n";
    CBstr path(bad.wstring());
    EXPECT_EQ(compiler_->put_IgnoreErrors(VARIANT_FALSE), S_OK);
    EXPECT_LT(compiler_->Compile(path), 0);
    BSTR text = nullptr;
    ASSERT_EQ(compiler_->GetLastErrorText(&text), S_OK);
    std::wstring message = WStringFromBstr(text);
    SysFreeString(text);
    EXPECT_NE(message.find(L"line 3"), std::wstring::npos) << std::string(message.begin(), message.end());
    EXPECT_NE(message.find(L"gone.png"), std::wstring::npos);
    VARIANT data;
    EXPECT_EQ(compiler_->GetSwfData(&data), E_UNEXPECTED);
    LONG size = -1;
    EXPECT_EQ(compiler_->GetSwfSize(&size), S_OK);
    EXPECT_EQ(size, 0);
}

struct ToolRun {
    int status;
    std::string err;
};

// Runs the built tool through the shell, discarding stdout and capturing stderr in a file under
// dir. WEXITSTATUS turns the wait status from system into the tool's exit code.
ToolRun Tool(const std::string& args, const fs::path& dir) {
    fs::path err = dir / "stderr.txt";
    std::string command = BC_BINARY_DIR "/bin/tarnquill " + args + " >/dev/null 2>" + err.string();
    int status = std::system(command.c_str());
    std::ifstream in(err);
    return {WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(in), {})};
}

// Exit status 0 is expected for help and version, 2 for usage errors and 1 for a failed compile.
TEST(TarnquillTool, ExitStatusAndOneClearLine) {
    CScratchFolder scratch;
    const fs::path dir = scratch.Fs();
    fs::path out = dir / "out.swf";
    EXPECT_EQ(Tool("--help", dir).status, 0);
    EXPECT_EQ(Tool("--version", dir).status, 0);
    EXPECT_EQ(Tool(kData + "/slides.xml", dir).status, 2);  // no -o
    EXPECT_EQ(Tool("--bogus " + kData + "/slides.xml", dir).status, 2);

    // Options after the file, --opt=value, and a file after "--".
    ToolRun ok = Tool(kData + "/slides.xml --output=" + out.string() + " -- " + kData + "/slides.xml", dir);
    // The same file given before the options and again after "--" counts as two inputs.
    EXPECT_EQ(ok.status, 2) << ok.err;  // two descriptions
    ok = Tool("--output=" + out.string() + " -- " + kData + "/slides.xml", dir);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(fs::exists(out));
    fs::remove(out);

    fs::path bad = dir / "bad.xml";
    std::ofstream(bad) << "<movie width=\"10\" height=\"10\">\n<layers>\n<layer>\n<frame index=\"0\">\n"
                          "<show id=\"a\" objectId=\"ghost\"/>\n</frame></layer></layers></movie>\n";
    ToolRun failed = Tool(bad.string() + " -o " + out.string(), dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(fs::exists(out));
    // The failure must produce exactly one newline-terminated line on stderr.
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_NE(failed.err.find("line 5, element \"show\", attribute \"objectId\""), std::string::npos) << failed.err;

    // A FIFO (as a device) at the output's name is someone else's: refused, and left as it was.
    const fs::path pipe = dir / "pipe.swf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const ToolRun refused = Tool(kData + "/slides.xml -o " + pipe.string(), dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tarnquill: " + kData + "/slides.xml: cannot write " + pipe.string() +
                               ": it is a device, a FIFO or a socket, which a movie never replaces\n");
    // If the tool opened the FIFO for writing with no reader, the open would block. Checking the
    // type afterwards confirms the pipe was not replaced.
    EXPECT_TRUE(fs::is_fifo(pipe));
}

}  // namespace
