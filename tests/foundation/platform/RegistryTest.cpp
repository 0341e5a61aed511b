// The registry: values and keys through the Win32-style calls, persistence, corrupt hive files
// and concurrent writers.

#include "EnvOverride.h"
#include "TempRegistry.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A nested key path with spaces in its names, shared by several tests.
const std::wstring kProduct = L"Software\\Ombrel Works\\Brindlecast 1 Roru";

// Gives the UTF-16 bytes of a wide string, so REG_SZ data can be set and compared byte for byte.
std::string Utf16(const std::wstring& text) { return registry::Utf16BytesFromWide(text); }

// Creates the key if needed and stores bytes under any type, unchecked. This lets tests write data
// the typed helpers never produce, such as odd lengths or unknown types. Returns the first failing
// error code.
LONG SetRaw(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const std::string& bytes) {
    HKEY key;
    LONG rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(key, name, 0, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return rc;
}

// Two calls: the first with a null buffer learns the size, the second fills a buffer of that size.
// Returns false if the key or the value is missing; type is set by the query.
bool GetRaw(HKEY root, const std::wstring& path, const wchar_t* name, DWORD& type, std::string& bytes) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        bytes.assign(size, '\0');
        rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<unsigned char*>(&bytes[0]), &size);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Names in the folder that contain ".corrupt", sorted so they compare in a fixed order against
// expected lists.
std::vector<std::string> CorruptFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".corrupt") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Registry, StringAndDwordValuesFollowTheQueryRules) {
    CTempRegistry registry;
    const std::wstring publish = kProduct + L"\\Publish";

    // Missing key and missing value give the default unchanged.
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, publish, L"Output Folder", L"dflt"), L"dflt");
    // A missing key gives the default for DWORD reads too.
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, publish, L"Level", 5u), 5u);
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER, publish, L"Other", L"x"));
    // The key now exists, but a missing value still gives the default.
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, publish, L"Output Folder", L"dflt"), L"dflt");

    // An empty REG_SZ reads as "", not as the default; it is stored with its terminator.
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER, publish, L"Empty", L""));
    // An empty string is present data, so it reads as "" and not as the default.
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, publish, L"Empty", L"dflt"), L"");
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(GetRaw(HKEY_CURRENT_USER, publish, L"Empty", type, bytes));
    EXPECT_EQ(type, REG_SZ);
    // The two zero bytes are the UTF-16 terminator of the empty string.
    EXPECT_EQ(bytes, std::string(2, '\0'));

    // A DWORD read of a long REG_SZ into 4 bytes: ERROR_MORE_DATA with the size needed.
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER, publish, L"Export Slide Range", L"EXPORT_ALL_SLIDES"));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, publish.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 77;
    DWORD cb = sizeof value;
    EXPECT_EQ(
        RegQueryValueExW(key, L"Export Slide Range", nullptr, nullptr, reinterpret_cast<unsigned char*>(&value), &cb),
        ERROR_MORE_DATA);
    // "EXPORT_ALL_SLIDES" has 17 characters; adding the terminator and using 2 bytes each gives
    // (17 + 1) * 2 = 36.
    EXPECT_EQ(cb, (17u + 1u) * 2u);
    // On ERROR_MORE_DATA the too-small buffer is left untouched.
    EXPECT_EQ(value, 77u);
    // The size query alone succeeds; data without a size is refused.
    cb = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Export Slide Range", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 36u);
    // A data buffer without a size pointer is refused instead of being written blind.
    EXPECT_EQ(
        RegQueryValueExW(key, L"Export Slide Range", nullptr, &type, reinterpret_cast<unsigned char*>(&value), nullptr),
        ERROR_INVALID_PARAMETER);
    // A read-only handle cannot write.
    EXPECT_EQ(RegSetValueExW(key, L"x", 0, REG_DWORD, reinterpret_cast<unsigned char*>(&value), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // ReadDword gives its default for a value of string type.
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, publish, L"Export Slide Range", 9u), 9u);

    // DWORDs are little-endian 4-byte values; a DWORD read of them as a string is the default's job
    // of the caller, not ours: ReadString gives the default for non-string types.
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, kProduct + L"\\Options", L"LanguageId", 0x01020304u));
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, kProduct + L"\\Options", L"LanguageId", 0), 0x01020304u);
    ASSERT_TRUE(GetRaw(HKEY_CURRENT_USER, kProduct + L"\\Options", L"LanguageId", type, bytes));
    EXPECT_EQ(type, REG_DWORD);
    // 0x01020304 is stored little-endian, lowest byte first: 04 03 02 01.
    EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01", 4));
    // ReadString gives its default for a non-string type.
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, kProduct + L"\\Options", L"LanguageId", L"d"), L"d");
}

TEST(Registry, NamesAreCaseInsensitiveAndKeepTheirFirstCase) {
    CTempRegistry registry;
    ASSERT_TRUE(registry::WriteString(HKEY_LOCAL_MACHINE, L"Software\\MixedCase", L"Installation Folder", L"/opt/a"));
    // Differs from the first write only in ASCII case, so it updates the same key and value.
    ASSERT_TRUE(registry::WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\mixedcase", L"INSTALLATION FOLDER", L"/opt/b"));
    EXPECT_EQ(registry::ReadString(HKEY_LOCAL_MACHINE, L"software\\MIXEDCASE", L"installation folder"), L"/opt/b");

    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t name[64];
    DWORD cch = 64;
    ASSERT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The stored key name keeps the spelling of the first write. Index 1 then finds nothing, which
    // shows the two writes made one key and not two.
    EXPECT_EQ(std::wstring(name), L"MixedCase");
    cch = 64;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\mixedcase", 0, KEY_READ, &key), ERROR_SUCCESS);
    cch = 64;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The value name also keeps its first spelling.
    EXPECT_EQ(std::wstring(name), L"Installation Folder");
    RegCloseKey(key);

    // Only ASCII letters fold.
    ASSERT_TRUE(registry::WriteString(HKEY_LOCAL_MACHINE, L"K", L"\u00C9t\u00E9", L"upper"));
    // É and é differ outside ASCII, so they name two different values, and the lowercase read
    // finds nothing.
    EXPECT_EQ(registry::ReadString(HKEY_LOCAL_MACHINE, L"K", L"\u00E9t\u00E9", L"none"), L"none");

    // The unnamed value: nullptr and L"" are the same value.
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, L"Lib.Class", L"", L"Class"));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Lib.Class", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // "Class" has 5 characters plus a terminator, times 2 bytes = 12. A null name reaches the
    // value written under L"".
    EXPECT_EQ(size, 12u);
    RegCloseKey(key);
}

TEST(Registry, KeysAndHandles) {
    CTempRegistry registry;
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"A\\B\\C", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // A trailing backslash and a different case still reach the key made above. The handle kept
    // here is used again after the key is deleted.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"a\\b\\c\\", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    // Sub keys open relative to a handle; names that no key can have are refused.
    HKEY child;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A\\Missing", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    // A failed open sets the output handle to null.
    EXPECT_EQ(child, nullptr);
    // A leading backslash, an empty name between two backslashes, and a control character are all
    // refused.
    for (const wchar_t* bad : {L"\\Lead", L"A\\\\B", L"Tab\tName"})
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                  ERROR_INVALID_PARAMETER)
            << testing::PrintToString(std::wstring(bad));

    // A key with sub keys survives RegDeleteKeyW; RegDeleteTreeW removes it all.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A\\B"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"A\\B"), ERROR_SUCCESS);
    EXPECT_FALSE(registry::KeyExists(HKEY_CURRENT_USER, L"A\\B"));
    EXPECT_TRUE(registry::KeyExists(HKEY_CURRENT_USER, L"A"));
    // A second tree delete finds nothing.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"A\\B"), ERROR_FILE_NOT_FOUND);

    // The handle to the deleted key does not bring it back.
    DWORD v = 1;
    // The handle still names the deleted A\B\C. Writing through it gives ERROR_KEY_DELETED and
    // does not create the key again.
    EXPECT_EQ(RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<unsigned char*>(&v), 4), ERROR_KEY_DELETED);
    EXPECT_FALSE(registry::KeyExists(HKEY_CURRENT_USER, L"A\\B\\C"));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is refused, not used.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);

    // Values: delete one, and empty a key in place with RegDeleteTreeW(key, null).
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, L"A", L"one", 1));
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, L"A\\Sub", L"two", 2));
    // DeleteValue matches names without regard to ASCII case; deleting the value a second time
    // returns false.
    EXPECT_TRUE(registry::DeleteValue(HKEY_CURRENT_USER, L"A", L"ONE"));
    EXPECT_FALSE(registry::DeleteValue(HKEY_CURRENT_USER, L"A", L"one"));
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, L"A", L"one", 1));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // A null sub key empties A in place: its values and sub keys go, and A itself stays.
    EXPECT_EQ(RegDeleteTreeW(key, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(registry::KeyExists(HKEY_CURRENT_USER, L"A"));
    EXPECT_FALSE(registry::KeyExists(HKEY_CURRENT_USER, L"A\\Sub"));
    EXPECT_FALSE(registry::ValueExists(HKEY_CURRENT_USER, L"A", L"one"));
    // A hive root cannot be deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);
}

// Each case is written with SetRaw and compared after a reload. The cases cover escaping,
// characters outside the BMP, odd lengths, a lone surrogate, a short DWORD and an unknown type.
TEST(Registry, ValuesSurviveARestartByteForByte) {
    CTempRegistry registry;
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {L"plain", REG_SZ, Utf16(L"C:\\Users\\me\\Presentations")},
        {L"quotes \"and\" \\ back", REG_SZ, Utf16(L"say \"hi\"\\n\nnew line\ttab\r")},
        {L"unicode \u00E9\U0001F600", REG_SZ, Utf16(L"\u00C5ngstr\u00F6m \u4E2D\u6587 \U0001F600")},
        {L"", REG_SZ, Utf16(L"the unnamed value")},
        {L"empty", REG_SZ, Utf16(L"")},
        {L"no terminator", REG_SZ, std::string("a\0b\0", 4)},
        {L"embedded nul", REG_SZ, std::string("a\0\0\0b\0\0\0", 8)},
        {L"odd length", REG_SZ, std::string("a\0b", 3)},
        {L"lone surrogate", REG_SZ, std::string("\x00\xD8\0\0", 4)},
        {L"zero bytes", REG_SZ, std::string()},
        {L"dword", REG_DWORD, std::string("\xFF\x00\x10\x80", 4)},
        {L"short dword", REG_DWORD, std::string("\x01\x02", 2)},
        {L"binary", REG_BINARY, std::string("\x00\x01\xFE\xFF\n[", 6)},
        {L"control \x01 name", 0x1234, std::string("x")},
    };
    for (const Case& c : cases)
        ASSERT_EQ(SetRaw(HKEY_CURRENT_USER, L"Persist\\Key ] [with] brackets", c.name, c.type, c.bytes), ERROR_SUCCESS);
    ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER, L"Persist\\Empty Key\\Leaf", L"x", L"y"));
    // The root of HKEY_CURRENT_USER has no unnamed value to delete.
    ASSERT_EQ(RegDeleteValueW(HKEY_CURRENT_USER, nullptr), ERROR_FILE_NOT_FOUND);
    HKEY empty;
    // A key with no values and no sub keys must persist as well.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Persist\\Childless", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &empty,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(empty);

    // The reads below come from the hive file and not from the state kept in memory.
    registry::ResetForTesting();  // as a new process would start
    for (const Case& c : cases) {
        DWORD type = 0;
        std::string bytes;
        // The key is looked up in a different case to the one it was written in.
        ASSERT_TRUE(GetRaw(HKEY_CURRENT_USER, L"persist\\key ] [WITH] brackets", c.name, type, bytes))
            << "value " << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(type, c.type) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(bytes, c.bytes) << testing::PrintToString(std::wstring(c.name));
    }
    EXPECT_TRUE(registry::KeyExists(HKEY_CURRENT_USER, L"Persist\\Childless"));
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Persist\\Empty Key\\Leaf", L"x"), L"y");
    // ReadString stops at the first NUL and tolerates a missing terminator.
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Persist\\Key ] [with] brackets", L"embedded nul"), L"a");
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Persist\\Key ] [with] brackets", L"no terminator"), L"ab");

    // The file is readable text.
    const std::string text = CTempRegistry::ReadFile(registry::HiveFilePath(HKEY_CURRENT_USER));
    EXPECT_NE(text.find("[Persist\\Key ] [with] brackets]\n"), std::string::npos) << text;
    // Backslashes in the text are doubled inside the quoted string.
    EXPECT_NE(text.find("\"plain\"=sz:\"C:\\\\Users\\\\me\\\\Presentations\"\n"), std::string::npos) << text;
    // The bytes FF 00 10 80 form the little-endian DWORD 0x801000FF, written as eight hex digits
    // with the most significant digit first.
    EXPECT_NE(text.find("\"dword\"=dword:8010"
                        "00ff\n"),
              std::string::npos)
        << text;
    // No temporary files are left behind.
    for (const auto& entry : std::filesystem::directory_iterator(registry.Folder()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The parent reads again without a reset, so the child's writes reach it through the file.
TEST(Registry, AnotherProcessesWriteIsSeen) {
    CTempRegistry registry;
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, L"Shared", L"n", 1));
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, L"Shared", L"n"), 1u);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running atexit handlers or the test framework's teardown.
    if (child == 0)
        _exit(registry::WriteDword(HKEY_CURRENT_USER, L"Shared", L"n", 2) &&
                      registry::WriteString(HKEY_CURRENT_USER, L"Shared\\New", L"s", L"child")
                  ? 0
                  : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, L"Shared", L"n"), 2u);
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Shared\\New", L"s"), L"child");
    // Our next write keeps the child's.
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, L"Shared", L"m", 3));
    registry::ResetForTesting();
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Shared\\New", L"s"), L"child");
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, L"Shared", L"m"), 3u);
}

// Three processes write 60 values each, all at the same time. Afterwards all 180 values must
// exist, no corrupt file may appear, and the shared DWORD must hold one writer's index.
TEST(Registry, ConcurrentWritersKeepEveryValue) {
    CTempRegistry registry;
    constexpr int kWriters = 3;
    constexpr int kValues = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int i = 0; i < kValues; ++i) {
                const std::wstring name = L"w" + std::to_wstring(w) + L"-" + std::to_wstring(i);
                // Each writer also rewrites one shared value, and reads between writes.
                ok = registry::WriteString(HKEY_CURRENT_USER, L"Race", name, name + L" value") && ok;
                ok = registry::WriteDword(HKEY_CURRENT_USER, L"Race\\Shared", L"last", static_cast<DWORD>(w)) && ok;
                ok = registry::ReadString(HKEY_CURRENT_USER, L"Race", name) == name + L" value" && ok;
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    registry::ResetForTesting();
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i) {
            const std::wstring name = L"w" + std::to_wstring(w) + L"-" + std::to_wstring(i);
            EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Race", name, L"missing"), name + L" value");
        }
    // Any writer's index is below 3; the default of 99 would fail this check.
    EXPECT_LT(registry::ReadDword(HKEY_CURRENT_USER, L"Race\\Shared", L"last", 99), static_cast<DWORD>(kWriters));
    EXPECT_TRUE(CorruptFiles(registry.Folder()).empty());
}

TEST(Registry, UnparsableHiveIsMovedAsideAndReadsGiveDefaults) {
    // Each text must be refused as a whole: a partial load would look like lost settings.
    const std::vector<std::string> corrupt = {
        "[Key]\n\"unterminated=sz:\"x\"\n",
        "\"before any key\"=dword:00000001\n",
        "[Key]\n\"n\"=dword:123\n",
        "[Key]\n\"n\"=sz:\"bad \\q escape\"\n",
        "[Key]\n\"n\"=sz:\"x\" trailing\n",
        "[Key]\n\"n\"=hex(3):0g\n",
        "[Key]\n\"n\"=qword:0\n",
        "[A\\\\B]\n",
        "[Key\n",
        "[Key]\n\"n\"=sz:\"\xC3\x28\"\n",  // invalid UTF-8
        "garbage\n",
    };
    for (std::size_t i = 0; i < corrupt.size(); ++i) {
        CTempRegistry registry;
        const std::string hive = registry::HiveFilePath(HKEY_CURRENT_USER);
        // A valid key follows each corrupt text. A loader that skipped bad lines would give
        // "kept?" instead of the default.
        CTempRegistry::WriteFile(hive, corrupt[i] + "[Key]\n\"good\"=sz:\"kept?\"\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Key", L"good", L"default"), L"default") << "case " << i;
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find(hive + ".corrupt"), std::string::npos) << "case " << i << ": " << warning;
        // Exactly one warning line is printed, and it names where the file was moved.
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        // Each case has its own CTempRegistry, so exactly one moved file is expected, with no
        // numeric suffix.
        EXPECT_EQ(CorruptFiles(registry.Folder()), std::vector<std::string>{"HKEY_CURRENT_USER.reg.corrupt"})
            << "case " << i;
    }

    // Files we never write but that are fine: comments, CRLF, blank lines, empty hex data.
    CTempRegistry registry;
    // The file has a comment, CRLF line ends, a line of spaces, @ for the unnamed value and hex
    // data that is empty.
    CTempRegistry::WriteFile(registry::HiveFilePath(HKEY_LOCAL_MACHINE),
                             "; hand edited\r\n\r\n[Software]\r\n@=sz:\"d\"\r\n\"Raw\"=hex(0):\r\n  \n[Software\\x]\n");
    EXPECT_EQ(registry::ReadString(HKEY_LOCAL_MACHINE, L"Software", L""), L"d");
    EXPECT_TRUE(registry::ValueExists(HKEY_LOCAL_MACHINE, L"Software", L"Raw"));
    // The key written as "x" is found as "X".
    EXPECT_TRUE(registry::KeyExists(HKEY_LOCAL_MACHINE, L"Software\\X"));
}

TEST(Registry, EarlierCorruptFilesAreNotOverwrittenAndWritesStartAfresh) {
    CTempRegistry registry;
    const std::string hive = registry::HiveFilePath(HKEY_CURRENT_USER);
    // Stderr is captured only to keep the corruption warnings out of the test output; the text is
    // discarded.
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3; ++round) {
        // Each round replaces the good hive that the previous round's write left with new garbage.
        CTempRegistry::WriteFile(hive, "broken " + std::to_string(round) + "\n");
        registry::ResetForTesting();
        // A write after the file was found corrupt goes to a fresh file.
        ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, L"After", L"round", static_cast<DWORD>(round)));
        EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, L"After", L"round", 99), static_cast<DWORD>(round));
    }
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {"HKEY_CURRENT_USER.reg.corrupt", "HKEY_CURRENT_USER.reg.corrupt.1",
                                               "HKEY_CURRENT_USER.reg.corrupt.2"};
    // Each moved file gets the next free suffix, so no earlier one is overwritten.
    ASSERT_EQ(CorruptFiles(registry.Folder()), expected);
    EXPECT_EQ(CTempRegistry::ReadFile(registry.Folder() + "/HKEY_CURRENT_USER.reg.corrupt"), "broken 0\n");
    // Each moved file keeps the exact text of its round.
    EXPECT_EQ(CTempRegistry::ReadFile(registry.Folder() + "/HKEY_CURRENT_USER.reg.corrupt.2"), "broken 2\n");
    // Other hives are untouched by one hive's corruption.
    EXPECT_EQ(registry::ReadString(HKEY_LOCAL_MACHINE, L"After", L"round", L"none"), L"none");
}

// Resolution order: the variable set by CTempRegistry first, then a folder under XDG_CONFIG_HOME,
// then one under HOME/.config.
TEST(Registry, RegistryFolderFollowsTheEnvironment) {
    CTempRegistry registry;
    EXPECT_EQ(registry::RegistryFolder(), registry.Folder());
    EXPECT_EQ(registry::HiveFilePath(HKEY_CLASSES_ROOT), registry.Folder() + "/HKEY_CLASSES_ROOT.reg");
    // A null root has no hive file, so the path is empty.
    EXPECT_EQ(registry::HiveFilePath(nullptr), "");

    unsetenv("BRINDLECAST_REGISTRY");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string oldXdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(registry::RegistryFolder(), "/cfg/brindlecast/registry");
    unsetenv("XDG_CONFIG_HOME");
    // Makes sure HOME is set, keeping its current value when there is one.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(registry::RegistryFolder(), std::string(std::getenv("HOME")) + "/.config/brindlecast/registry");
    // Restores the environment for later tests; XDG_CONFIG_HOME only if it was set before.
    if (xdg) setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    setenv("BRINDLECAST_REGISTRY", registry.Folder().c_str(), 1);
}

namespace {

// Writes through the machine's registry as its owner does (bcregsvr --all-users): the user's
// registry folder pointed at it.
void AsMachineOwner(const CTempRegistry& registry, const std::function<void()>& write) {
    // Points the registry folder at the machine's folder and resets, so these writes land in the
    // machine's files. It then points back and resets, so the test reads as the user with the
    // machine's registry beneath.
    setenv("BRINDLECAST_REGISTRY", registry.MachineFolder().c_str(), 1);
    registry::ResetForTesting();
    write();
    setenv("BRINDLECAST_REGISTRY", registry.Folder().c_str(), 1);
    registry::ResetForTesting();
}

}  // namespace

TEST(Registry, TheMachinesRegistryIsReadUnderTheUsers) {
    CTempRegistry registry;
    const std::wstring clsid = L"CLSID\\{0B49FC2B-A0A1-4870-8991-A228600B48D8}";
    // An ASSERT failing inside the lambda ends only the lambda, but it still fails the test.
    AsMachineOwner(registry, [&] {
        ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"", L"/machine/lib.so"));
        ASSERT_TRUE(
            registry::WriteString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"));
        ASSERT_TRUE(registry::WriteString(HKEY_LOCAL_MACHINE, kProduct, L"Installation Folder", L"/opt/machine"));
        // The user's own hive is never the machine's.
        ASSERT_TRUE(registry::WriteString(HKEY_CURRENT_USER, kProduct, L"Seen", L"no"));
    });
    // Readable by every user, written by its owner alone.
    struct stat info {};
    ASSERT_EQ(stat((registry.MachineFolder() + "/HKEY_CLASSES_ROOT.reg").c_str(), &info), 0);
    // The machine's hive file is 0644 and its folder 0755: every user can read them, only the
    // owner can write.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(stat(registry.MachineFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L""), L"/machine/lib.so");
    EXPECT_EQ(registry::ReadString(HKEY_LOCAL_MACHINE, kProduct, L"Installation Folder"), L"/opt/machine");
    // A HKEY_CURRENT_USER value written into the machine's folder is not read as the user's.
    EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, kProduct, L"Seen", L"none"), L"none");

    // The user's value wins; the machine's others still show; writes stay in the user's files.
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"", L"/home/me/lib.so"));
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L""), L"/home/me/lib.so");
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(CTempRegistry::ReadFile(registry.MachineFolder() + "/HKEY_CLASSES_ROOT.reg").find("/home/me"),
              std::string::npos);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (clsid + L"\\InprocServer32").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    std::vector<std::wstring> names;
    // Enumeration lists each name from both layers once: the user's unnamed value and the
    // machine's ThreadingModel.
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        DWORD cch = 64;
        if (RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(name);
    }
    RegCloseKey(key);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"ThreadingModel"}));

    // What only the machine's registry holds is its owner's to remove.
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProduct.c_str()), ERROR_ACCESS_DENIED);
    // Deleting the user's value makes the machine's value visible again. A second delete returns
    // false because only the machine holds a value by that name.
    EXPECT_TRUE(registry::DeleteValue(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L""));
    EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L""), L"/machine/lib.so");
    EXPECT_FALSE(registry::DeleteValue(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L""));
    EXPECT_TRUE(registry::CheckFiles().empty());
}

// A registry whose folder is a file, or lies under one, is read as empty and never written;
// CheckFiles names the file in the way and says to remove it, not to change rights that are not
// the cause.
TEST(Registry, AFileWhereItsFolderShouldBeIsNamed) {
    CTempRegistry registry;
    // scratch is the parent of the temporary folder, so the cases can put a plain file above a
    // registry folder.
    const std::string scratch = std::filesystem::path(registry.Folder()).parent_path().string();
    const struct {
        const char* what;
        std::string folder;  // the registry's folder
        std::string file;    // the file in the way
        std::string said;
    } cases[] = {
        {"the folder is a file", registry.Folder(), registry.Folder(),
         "is not used: '" + registry.Folder() + "' is not a folder. Fix: remove it"},
        {"a file above the folder", scratch + "/plain/registry", scratch + "/plain",
         "is not used: '" + scratch + "/plain' on its folder's path is not a folder. Fix: remove it"},
        {"a file two levels up", scratch + "/upper/sub/registry", scratch + "/upper",
         "is not used: '" + scratch + "/upper' on its folder's path is not a folder. Fix: remove it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(c.file) << "kept"; }
        CEnvOverride folder("BRINDLECAST_REGISTRY", c.folder.c_str());
        registry::ResetForTesting();
        // While the file is in the way, reads give defaults and writes fail.
        EXPECT_EQ(registry::ReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Value", L"none"), L"none");
        EXPECT_FALSE(registry::WriteString(HKEY_CURRENT_USER, L"Software\\Test", L"Value", L"x"));
        const std::vector<std::string> problems = registry::CheckFiles();
        // Three problems are expected, each holding the same message.
        ASSERT_EQ(problems.size(), 3u);
        for (const std::string& problem : problems) EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
        std::ifstream in(c.file);
        // The file in the way is neither replaced nor changed.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
        // Removed so that the next case starts without it.
        std::filesystem::remove(c.file);
    }
    // Resets so later reads load again from the folder of the restored variable.
    registry::ResetForTesting();
}

// A registry file or folder that someone other than root and the user can change is read as
// empty and never written; CheckFiles names it and says how to make it safe.
TEST(Registry, FilesOthersCanChangeAreNotUsed) {
    CTempRegistry registry;
    const std::string hive = registry.Folder() + "/HKEY_CLASSES_ROOT.reg";
    // Written first, so a refused file shows as "none" and an accepted one as "x".
    ASSERT_TRUE(registry::WriteString(HKEY_CLASSES_ROOT, L"Kept", L"", L"x"));
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        const char* said;
        // Cases that need root are skipped without it and listed in the skip message at the end.
        bool needsRoot = false;
    } cases[] = {
        {"a file every user can write", [&] { chmod(hive.c_str(), 0666); }, [&] { chmod(hive.c_str(), 0600); },
         "is not used: every user can write to it. Fix: chown "},
        {"a file of another user", [&] { EXPECT_EQ(chown(hive.c_str(), 65534, 65534), 0); },
         [&] { EXPECT_EQ(chown(hive.c_str(), 0, 0), 0); }, "is not used: it belongs to user nobody", true},
        {"a folder its group can write", [&] { chmod(registry.Folder().c_str(), 0770); },
         [&] { chmod(registry.Folder().c_str(), 0700); }, "can be changed by others: the group ", true},
        {"a link in the file's place",
         [&] {
             // The link points at the real hive with the same contents and is still refused.
             rename(hive.c_str(), (hive + ".real").c_str());
             EXPECT_EQ(symlink((hive + ".real").c_str(), hive.c_str()), 0);
         },
         [&] { rename((hive + ".real").c_str(), hive.c_str()); }, "is not used: it is a symbolic link"},
    };
    std::string needRoot;
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0) {
            needRoot += std::string(needRoot.empty() ? "" : ", ") + c.what;
            continue;
        }
        // A group of root's is root: the folder case needs a group of someone else's.
        const bool group = std::string(c.what).find("group") != std::string::npos;
        if (group) {
            ASSERT_EQ(chown(registry.Folder().c_str(), geteuid(), 100), 0);
        }
        c.change();
        EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, L"Kept", L"", L"none"), L"none") << c.what;
        EXPECT_FALSE(registry::WriteString(HKEY_CLASSES_ROOT, L"Other", L"", L"y")) << c.what;
        const std::vector<std::string> problems = registry::CheckFiles();
        // Folder cases are expected to report three problems, file cases one. The first problem
        // always names the hive file.
        ASSERT_EQ(problems.size(), std::string(c.what).find("folder") != std::string::npos ? 3u : 1u) << c.what;
        EXPECT_NE(problems[0].find("the registry file '" + hive + "' "), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
        // After the undo the value reads again and no problem is reported.
        c.undo();
        if (group) {
            ASSERT_EQ(chown(registry.Folder().c_str(), geteuid(), getegid()), 0);
        }
        EXPECT_EQ(registry::ReadString(HKEY_CLASSES_ROOT, L"Kept", L"", L"none"), L"x") << c.what;
        EXPECT_TRUE(registry::CheckFiles().empty()) << c.what;
    }
    // Giving a file away takes root: said, not passed over.
    if (!needRoot.empty()) GTEST_SKIP() << "not run without root: " << needRoot;
}
