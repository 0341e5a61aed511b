// Every presentation of the corpus converted under both PowerPoint versions the system knows:
// it converts into a sound movie and leaves the presentation as it was, or it is refused with
// its one-line reason and leaves no movie.
#include "CorpusTable.h"
#include "E2eSupport.h"
#include "MovieChecks.h"
#include "addin/control/BrindlecastFree.h"
#include "base/encodings/TextEncoding.h"
#include "com/ComBstr.h"
#include "com/ComPtr.h"
#include "powerpoint/host/PowerPointHost.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <tuple>

using namespace addin;

namespace {

using PowerPoint::Loader::CPptLoadError;

struct Exported {
    LONG outcome = kOutcomeNone;
    std::wstring error;
    std::vector<PowerPoint::Host::ChangeRecord> changes;
};

Exported ExportDeck(const std::string& path, const std::wstring& version, const std::wstring& output) {
    PowerPoint::Loader::LoadOptions options;
    options.version = version;
    PowerPoint::Loader::LoadResult loaded = PowerPoint::Loader::LoadPresentation(path, options);
    PowerPoint::Host::CHostDocument& document = *loaded.document;
    Exported result;

    CComPtr<IBrindlecastFree> control;
    EXPECT_EQ(CreateBrindlecastFree(UuidOf<IBrindlecastFree>(), reinterpret_cast<void**>(&control)), S_OK);
    CComPtr<IBrindlecastScript> script;
    EXPECT_EQ(control->QueryInterface(UuidOf<IBrindlecastScript>(), reinterpret_cast<void**>(&script)), S_OK);
    for (const auto& [name, value] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"terminal", L"0"}, {L"output", output}, {L"slides", L"all"}, {L"yes", L"1"}}) {
        CBstr n(name), v(value);
        EXPECT_EQ(script->SetAnswer(n, v), S_OK);
    }
    CComPtr<PowerPoint::_Presentation> presentation = document.Presentation();
    EXPECT_EQ(control->Export(presentation.Get(), nullptr), S_OK);
    script->get_LastOutcome(&result.outcome);
    CBstr error;
    script->get_LastErrorText(&error);
    result.error = error.ToWString();
    result.changes = document.Changes();
    return result;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    genswf::ReadWholeFile(base::encodings::WideFromUtf8(path), bytes);
    return bytes;
}

TEST(Corpus, TheTableNamesEveryDeck) {
    std::string why;
    const std::string dir = e2e::CorpusDir(why);
    if (dir.empty()) GTEST_SKIP() << why;
    std::set<std::string> listed;
    for (const bctest::CorpusDeck& deck : bctest::CorpusDecks()) listed.insert(deck.name);
    EXPECT_EQ(listed, bctest::PresentationsIn(dir));
}

// (deck, PowerPoint version): under the default version the command-line host converts the deck
// as a user runs it; under "9.0" the add-in's control does, in this process.
using DeckCase = std::tuple<bctest::CorpusDeck, const wchar_t*>;

class CorpusExport : public ::testing::TestWithParam<DeckCase> {};

TEST_P(CorpusExport, ConvertsOrRefusesWithItsReason) {
    const bctest::CorpusDeck deck = std::get<0>(GetParam());
    const std::wstring version = std::get<1>(GetParam());
    std::string why;
    if (e2e::CorpusDir(why).empty()) GTEST_SKIP() << why;
    // The test's own folders lie outside the converter's temporary folder, which must end empty.
    CScratchFolder out, own;
    e2e::CInstallation install;
    const std::string movie = out.Native() + "/movie.swf";
    const std::string path = e2e::CorpusFile(deck.name);

    std::string refusal;
    if (version == L"11.0") {
        // The user's own copy, writable and alone in its folder: the run leaves its bytes as they
        // were and puts nothing beside it.
        const std::vector<std::uint8_t> before = Bytes(path);
        ASSERT_FALSE(before.empty()) << path;
        const std::string copy = base::encodings::Utf8FromWide(own.Write(deck.name, before));
        const e2e::ProcessResult r = e2e::Run({BC_BINARY_DIR "/bin/brindlecast", copy, "-o", movie, "--yes"});
        EXPECT_EQ(r.out, "") << "not a terminal: nothing but errors";
        if (r.status != 0) {
            EXPECT_EQ(r.status, 1) << r.err;
            refusal = r.err;
            // One line that names the file and says why.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(deck.name), std::string::npos) << r.err;
        }
        EXPECT_TRUE(Bytes(copy) == before) << "the presentation's bytes changed";
        EXPECT_EQ(e2e::Entries(own.Native()), std::set<std::string>{deck.name}) << "files left beside the presentation";
    } else {
        try {
            const Exported exported = ExportDeck(path, version, base::encodings::WideFromUtf8(movie));
            if (exported.outcome != kOutcomeSucceeded)
                refusal = "outcome " + std::to_string(exported.outcome) + ": " +
                          base::encodings::Utf8FromWide(exported.error);
            for (const auto& change : exported.changes)
                ADD_FAILURE() << "the export changed " << base::encodings::Utf8FromWide(change.object) << " through "
                              << change.member;
        } catch (const CPptLoadError& e) {
            refusal = base::encodings::Utf8FromWide(e.GetMessage());
        }
    }
    EXPECT_EQ(e2e::Entries(install.Temp().Native()), std::set<std::string>()) << "left in the temporary folder";

    if (deck.loader != bctest::Reads::kYes) {
        ASSERT_NE(refusal, "") << "converted; the table says the loader " << bctest::Describe(deck.loader);
        EXPECT_NE(refusal.find(deck.refusal), std::string::npos) << "refused for another reason: " << refusal;
        EXPECT_FALSE(Exists(movie)) << "a refused deck leaves no movie";
        return;
    }
    ASSERT_EQ(refusal, "") << "refused";
    // The frames are counted against the deck's known slides, not against what the loader made.
    e2e::ExpectSoundMovie(movie, static_cast<std::size_t>(deck.slides), deck.sounds);
}

std::string CaseName(const ::testing::TestParamInfo<DeckCase>& info) {
    std::string name = std::get<0>(info.param).name;
    name = name.substr(0, name.rfind('.')) + (std::wstring(std::get<1>(info.param)) == L"9.0" ? "_v9" : "_v11");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Decks, CorpusExport,
                         ::testing::Combine(::testing::ValuesIn(bctest::CorpusDecks()),
                                            ::testing::Values(L"11.0", L"9.0")),
                         CaseName);

}  // namespace
