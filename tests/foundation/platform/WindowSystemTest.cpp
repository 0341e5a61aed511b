// The windows module is looked for in its folder by that folder's bytes, and where it cannot be
// used the reason names the folder as the file system has it.

#include "TempDir.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(WindowSystem, TheModuleIsLookedForInItsFolderByTheFoldersBytes) {
    CScratchFolder scratch;
    const std::string folder = scratch.Native() + "/lib\xFE";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A library that loads but is no windows module, under the module's name.
    ASSERT_EQ(::symlink(BC_NO_ENTRY_LIBRARY, (folder + "/" + ui::kWindowModuleName).c_str()), 0);
    const std::string shown = base::encodings::ShownUtf8(folder);
    const struct {
        const char* what;
        std::string folder;
        std::string said;  // how the reason starts
    } cases[] = {
        {"a folder without the module", folder + "/none",
         "the windows cannot be loaded: " + shown + "/none/" + ui::kWindowModuleName + ": "},
        {"another library in its place", folder + "/",
         shown + "/" + ui::kWindowModuleName + " is not the windows module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring reason;
        EXPECT_EQ(ui::OpenWindowSystem(base::files::WidePath(c.folder), &reason), nullptr);
        EXPECT_EQ(base::encodings::ShownUtf8(reason).rfind(c.said, 0), 0u) << base::encodings::ShownUtf8(reason);
    }
}

}  // namespace
