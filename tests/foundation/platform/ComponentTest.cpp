// A component library end to end: self-registration, CoCreateInstance through the registry,
// unregistration, loader failures, and the bcregsvr tool.

#include "BcVersion.h"
#include "TempRegistry.h"
#include "TinyComponent.h"
#include "com/ComLite.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Widens byte by byte, one wchar_t per char, so the result keeps its meaning only for ASCII input.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Resolves links and relative parts so the path can be compared with the InprocServer32 value that
// registration stores.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    // If realpath fails, for example because the file is missing, the input path comes back
    // unchanged.
    return realpath(path, resolved) ? resolved : path;
}

// The test class's key under HKEY_CLASSES_ROOT; every sub key path the tests check is built on it.
const std::wstring kClassKey = L"CLSID\\" + com::GuidToString(CLSID_TinyGreeter);

// Loads the component directly, as bcregsvr does.
class CComponentLibrary {
public:
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not at the
    // first call. A failed load leaves m_handle null, which Loaded reports and Symbol and Call
    // tolerate.
    CComponentLibrary() : m_handle(dlopen(BC_TINY_COMPONENT, RTLD_NOW | RTLD_LOCAL)) {}
    ~CComponentLibrary() {
        if (m_handle) dlclose(m_handle);
    }
    // Gives null both when the library did not load and when the entry is absent; callers cannot
    // tell these apart.
    void* Symbol(const char* entry) const { return m_handle ? dlsym(m_handle, entry) : nullptr; }
    HRESULT Call(const char* entry) const {
        auto function = reinterpret_cast<HRESULT (*)()>(Symbol(entry));
        // Each entry called this way takes no arguments and returns an HRESULT. A missing entry
        // gives E_UNEXPECTED instead of a call through null.
        return function ? function() : E_UNEXPECTED;
    }
    bool Loaded() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

struct CommandResult {
    // Stays -1 when the pipe cannot be opened or the process did not exit normally, so no expected
    // exit code matches those cases.
    int exitCode = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // 2>&1 merges stderr into the captured text, so the tool's error messages can be checked along
    // with its normal output.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    int status = pclose(pipe);
    // pclose waits for the command and returns its wait status; a process ended by a signal maps
    // to -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

// The steps run in a fixed order, and each one depends on the registry state that the step before
// it left.
TEST(ComComponent, RegisterCreateCallAndUnregister) {
    CTempRegistry registry;
    CComponentLibrary library;
    ASSERT_TRUE(library.Loaded()) << dlerror();

    // Before registration the class is unknown.
    CComPtr<ITinyGreeter> greeter;
    // The call fails without touching the registry's contents, and the smart pointer must stay
    // null.
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_TinyGreeter), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(greeter.Get(), nullptr);

    // DllRegisterServer runs inside the directly loaded library and writes into the registry that
    // the CTempRegistry above provides.
    ASSERT_EQ(library.Call("DllRegisterServer"), S_OK);
    // The expected value is the resolved path, so a link or relative build path still matches what
    // registration stored.
    const std::wstring modulePath = Wide(RealPath(BC_TINY_COMPONENT));
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey, L""), L"TinyGreeter Class");
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L""), modulePath);
    EXPECT_EQ(com::InprocServerPath(CLSID_TinyGreeter), modulePath);
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"ThreadingModel"),
              L"Apartment");
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\ProgID", L""), kTinyProgId);
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\VersionIndependentProgID", L""),
              kTinyVersionIndependentProgId);
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey, L"Version"), L"1.0");
    // The expected icon entry is the module path with a resource index appended after a comma.
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\ToolboxBitmap32", L""), modulePath + L", 102");
    // The version-independent ProgID's CurVer names the versioned ProgID, which ties the two names
    // together.
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, std::wstring(kTinyVersionIndependentProgId) + L"\\CurVer", L""),
              kTinyProgId);

    // ProgIDs lead to the class id, and back.
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"BcTest.TinyGreeter.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TinyGreeter);
    clsid = GUID_NULL;
    // CLSIDFromString also accepts a ProgID. The lowercase spelling still resolves because
    // registry names fold ASCII case.
    EXPECT_EQ(CLSIDFromString(u"bctest.tinygreeter", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TinyGreeter);
    // An unknown ProgID gives CO_E_CLASSSTRING and not a registry error.
    EXPECT_EQ(CLSIDFromProgID(u"BcTest.Nothing", &clsid), CO_E_CLASSSTRING);
    LPOLESTR progId = nullptr;
    // ProgIDFromCLSID allocates the returned string, and the CoTaskMemFree below releases it.
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TinyGreeter, &progId), S_OK);
    EXPECT_EQ(WStringFromOleStr(progId), kTinyProgId);
    CoTaskMemFree(progId);

    // Create by class id and call through the interface.
    ASSERT_EQ(greeter.CoCreateInstance(CLSID_TinyGreeter, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER), S_OK);
    CBstr greeting;
    // The argument holds a character outside the Basic Multilingual Plane. It must survive the
    // trip through the BSTR as a surrogate pair.
    ASSERT_EQ(greeter->Greet(CBstr(L"Linux \U0001F600"), &greeting), S_OK);
    EXPECT_EQ(greeting.ToWString(), L"Hello, Linux \U0001F600!");
    VARIANT bytes;
    VariantInit(&bytes);
    // Asking for 300 bytes gives a one-dimensional array whose upper bound is 299.
    ASSERT_EQ(greeter->GetBytes(300, &bytes), S_OK);
    ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    LONG hi = 0;
    EXPECT_EQ(SafeArrayGetUBound(bytes.parray, 1, &hi), S_OK);
    EXPECT_EQ(hi, 299);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes.parray, &data), S_OK);
    // The last byte is expected to be 299 % 256 = 43, its index wrapped to a byte.
    EXPECT_EQ(static_cast<BYTE*>(data)[299], 299 % 256);
    SafeArrayUnaccessData(bytes.parray);
    // VariantClear releases the SAFEARRAY held by the VARIANT.
    EXPECT_EQ(VariantClear(&bytes), S_OK);

    // The object's second interface, reached through QueryInterface.
    CComPtr<ITinyCounter> counter;
    ASSERT_EQ(greeter.QueryInterface(&counter), S_OK);
    LONG n = 0;
    // Both calls go through the same object, so the second call yields 2.
    counter->Next(&n);
    counter->Next(&n);
    EXPECT_EQ(n, 2);

    // The library stays loaded while objects live.
    EXPECT_EQ(library.Call("DllCanUnloadNow"), S_FALSE);
    greeter.Release();
    counter.Release();
    EXPECT_EQ(library.Call("DllCanUnloadNow"), S_OK);

    // Failures of creation.
    void* out = reinterpret_cast<void*>(1);
    // out starts as a non-null sentinel, so the next check proves a failed call clears it. The
    // class does not give out IClassFactory through CoCreateInstance.
    EXPECT_EQ(CoCreateInstance(CLSID_TinyGreeter, nullptr, CLSCTX_ALL, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    CComPtr<ITinyGreeter> outer;
    ASSERT_EQ(outer.CoCreateInstance(CLSID_TinyGreeter), S_OK);
    // A non-null outer unknown asks for aggregation, which the class refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_TinyGreeter, outer, CLSCTX_ALL, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    // Registration wrote only InprocServer32, so a request for a local server alone finds nothing.
    EXPECT_EQ(CoCreateInstance(CLSID_TinyGreeter, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    // A null output pointer is rejected before any lookup.
    EXPECT_EQ(CoCreateInstance(CLSID_TinyGreeter, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    outer.Release();

    // The class factory: one per class, aggregation refused, unknown classes refused.
    auto getClassObject = reinterpret_cast<PFN_DllGetClassObject>(library.Symbol("DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    CComPtr<IClassFactory> f1, f2;
    ASSERT_EQ(getClassObject(CLSID_TinyGreeter, IID_IClassFactory, reinterpret_cast<void**>(&f1)), S_OK);
    ASSERT_EQ(getClassObject(CLSID_TinyGreeter, IID_IClassFactory, reinterpret_cast<void**>(&f2)), S_OK);
    // DllGetClassObject hands out the same factory on every call.
    EXPECT_EQ(f1.Get(), f2.Get());
    // f2 is passed as the outer unknown, so this is an aggregation request and is refused.
    EXPECT_EQ(f1->CreateInstance(f2, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    // An interface id used as a class id is not a class this library serves.
    EXPECT_EQ(getClassObject(IID_ITinyGreeter, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClassObject(CLSID_TinyGreeter, IID_IClassFactory, nullptr), E_POINTER);
    // A server lock keeps DllCanUnloadNow at S_FALSE even when no objects exist; unlocking brings
    // it back to S_OK.
    f1->LockServer(TRUE);
    EXPECT_EQ(library.Call("DllCanUnloadNow"), S_FALSE);
    f1->LockServer(FALSE);
    EXPECT_EQ(library.Call("DllCanUnloadNow"), S_OK);
    f1.Release();
    f2.Release();

    // Unregistering removes the keys: the class is unknown again.
    ASSERT_EQ(library.Call("DllUnregisterServer"), S_OK);
    // Unregistration removes the class key and both ProgID keys.
    EXPECT_FALSE(registry::KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(registry::KeyExists(HKEY_CLASSES_ROOT, kTinyProgId));
    EXPECT_FALSE(registry::KeyExists(HKEY_CLASSES_ROOT, kTinyVersionIndependentProgId));
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_TinyGreeter), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID(u"BcTest.TinyGreeter.1", &clsid), CO_E_CLASSSTRING);
    // Unregistering twice is harmless.
    EXPECT_EQ(library.Call("DllUnregisterServer"), S_OK);
}

// The versioned ProgID is given a CLSID that names another class. Unregistration keeps that key,
// while the version-independent ProgID is still removed.
TEST(ComComponent, UnregisterLeavesAProgIdTakenByAnotherClass) {
    CTempRegistry registry;
    CComponentLibrary library;
    ASSERT_TRUE(library.Loaded());
    ASSERT_EQ(library.Call("DllRegisterServer"), S_OK);
    // Any class id other than the test class's works here.
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, std::wstring(kTinyProgId) + L"\\CLSID", L"",
                                      L"{00000000-1111-2222-3333-444444444444}"));
    ASSERT_EQ(library.Call("DllUnregisterServer"), S_OK);
    EXPECT_TRUE(registry::KeyExists(HKEY_CLASSES_ROOT, kTinyProgId));
    EXPECT_FALSE(registry::KeyExists(HKEY_CLASSES_ROOT, kTinyVersionIndependentProgId));
}

// Each case overwrites the InprocServer32 path. An empty path counts as unregistered, a missing
// file as not found, and both a non-ELF file and a library without entry points as an error in the
// DLL.
TEST(ComComponent, LoaderFailuresAreDistinctHresults) {
    CTempRegistry registry;
    const std::string notALibrary = registry.Folder() + "/not-a-library.so";
    // A text file with a .so name, so dlopen fails on its format and not on its absence.
    CTempRegistry::WriteFile(notALibrary, "this is text, not ELF");
    struct Case {
        std::string path;
        HRESULT expected;
    };
    const Case cases[] = {
        {"", REGDB_E_CLASSNOTREG},
        {registry.Folder() + "/missing.so", CO_E_DLLNOTFOUND},
        {notALibrary, CO_E_ERRORINDLL},
        {BC_NO_ENTRY_LIBRARY, CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"", Wide(c.path)));
        // A non-null sentinel, so the check below proves that each failure clears the output.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(CLSID_TinyGreeter, nullptr, CLSCTX_ALL, IID_IUnknown, &out), c.expected) << c.path;
        EXPECT_EQ(out, nullptr);
        // An empty path is not required to leave a load error; every other case must leave one.
        if (!c.path.empty()) {
            EXPECT_FALSE(com::LastLoadError().empty()) << c.path;
        }
    }
}

// Code that another user could change is never loaded: the library itself, or a folder above it
// that others may write.
TEST(ComComponent, LibrariesOthersCanChangeAreNotLoaded) {
    // The same library is copied twice: one copy becomes writable by every user, the other sits in
    // a folder every user can write. Both must be refused even though their code is identical to
    // the working copy.
    CTempRegistry registry;
    const std::string folder = registry.Folder() + "/libs";
    std::filesystem::create_directories(folder + "/open");
    const std::string writable = folder + "/writable.so";
    const std::string inOpenFolder = folder + "/open/component.so";
    std::filesystem::copy_file(BC_TINY_COMPONENT, writable);
    std::filesystem::copy_file(BC_TINY_COMPONENT, inOpenFolder);
    ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(chmod((folder + "/open").c_str(), 0777), 0);
    const struct {
        std::string path;
        HRESULT expected;
        std::string said;
    } cases[] = {
        {writable, CO_E_ERRORINDLL, "'" + writable + "' is not loaded: '" + writable + "': every user can write to it"},
        {inOpenFolder, CO_E_ERRORINDLL, "': every user can write to it"},
        {"libtiny.so", CO_E_DLLNOTFOUND, "'libtiny.so' is not a whole path"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"", Wide(c.path)));
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(CLSID_TinyGreeter, nullptr, CLSCTX_ALL, IID_IUnknown, &out), c.expected) << c.path;
        EXPECT_EQ(out, nullptr);
        // The load error must contain the expected text; on failure the whole message is printed.
        EXPECT_NE(com::LastLoadError().find(c.said), std::string::npos) << com::LastLoadError();
    }
    // Made safe, the same copy loads.
    ASSERT_EQ(chmod(writable.c_str(), 0644), 0);
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"", Wide(writable)));
    CComPtr<ITinyGreeter> greeter;
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_TinyGreeter), S_OK);
}

TEST(ComComponent, BcregsvrRegistersAndUnregisters) {
    CTempRegistry registry;
    const std::string tool = BC_REGSVR;
    // Prefixes the tool's command so it writes into this test's temporary registry, which this
    // process then reads. The quotes keep a folder with spaces as one word.
    const std::string env = "BRINDLECAST_REGISTRY='" + registry.Folder() + "' ";

    CommandResult result = RunCommand(env + tool + " " + BC_TINY_COMPONENT);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The success output is checked exactly: one line naming the library.
    EXPECT_EQ(result.output, std::string("Registered ") + BC_TINY_COMPONENT + "\n");
    EXPECT_EQ(com::InprocServerPath(CLSID_TinyGreeter), Wide(RealPath(BC_TINY_COMPONENT)));
    CComPtr<ITinyGreeter> greeter;
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_TinyGreeter), S_OK);
    greeter.Release();

    result = RunCommand(env + tool + " -u " + BC_TINY_COMPONENT);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // After the tool's -u run, creation in this process fails again.
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_TinyGreeter), REGDB_E_CLASSNOTREG);

    struct Case {
        std::string args;
        int exitCode;
        std::string contains;
    };
    // Exit codes: 0 for --version and --help, 2 for usage errors, 1 when the library cannot be
    // loaded or lacks its entry.
    const Case cases[] = {
        {"--version", 0, std::string("bcregsvr ") + BC_VERSION_STRING},
        {"--help", 0, "usage: bcregsvr [--all-users] [-u] LIBRARY.so"},
        {"", 2, "usage:"},
        {"--bogus", 2, "unknown option"},
        {"a.so b.so", 2, "only one library"},
        {registry.Folder() + "/missing.so", 1, "cannot load"},
        {BC_NO_ENTRY_LIBRARY, 1, "has no DllRegisterServer entry point"},
    };
    for (const Case& c : cases) {
        result = RunCommand(env + tool + " " + c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args << ": " << result.output;
        EXPECT_NE(result.output.find(c.contains), std::string::npos) << c.args << ": " << result.output;
    }
}
