#include "FileBytes.h"
#include "Requirement.h"
#include "TempDir.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "genswf/movie/ParsedPresentation.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"
#include "libpptparser/Presentation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace genswf;

namespace {

TEST(ParsedPresentation, ReadsASavedPresentation) {
    BC_REQUIRE_FILE(BC_SOURCE_DIR "/examples/sample.ppt", "the example presentation");
    const std::wstring sample = base::encodings::WideFromUtf8(BC_SOURCE_DIR "/examples/sample.ppt");
    const auto presentation = ParseSavedPresentation(sample);
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->GetSlides()->GetCount(), 4u);
}

TEST(ParsedPresentation, ParserFailuresKeepTheirReason) {
    CScratchFolder scratch;
    const std::wstring folder = scratch.Path();
    const std::wstring garbage = folder + L"/~tmp.ppt";
    ASSERT_TRUE(bctest::WriteWholeFile(garbage, "not a presentation at all", 25));

    // An encrypted deck of the corpus as well, where the corpus is there.
    const std::string encrypted = BC_CORPUS_DIR "/Password_Protected-hello.ppt";
    std::vector<std::wstring> paths = {garbage, folder + L"/missing.ppt"};
    if (bctest::Have(encrypted, "the corpus's encrypted deck"))
        paths.push_back(base::encodings::WideFromUtf8(encrypted));
    for (const std::wstring& path : paths) {
        try {
            ParseSavedPresentation(path);
            ADD_FAILURE() << base::files::NativePath(path) << " parsed";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetCode(), kParseFailureCode);
            EXPECT_GT(e.GetMessage().size(), std::wstring(L"The presentation cannot be read: ").size() + 5)
                << base::files::NativePath(e.GetMessage());
        }
    }
}

}  // namespace
