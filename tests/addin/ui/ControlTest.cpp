/*
 * Tests the add-in's scriptable control through its COM interfaces: a Control fixture creates the
 * object, queries its script interface and supplies answers that the control reads in place of a
 * person's input. Each test sets up a CUiTestInstallation first, then drives message lookup,
 * Export or Options, and reads the result back through LastOutcome and LastErrorText. The fixture
 * answers "terminal" with "0" before any test step, and its destructor releases the script
 * interface before the control. Several failures come back as S_OK, so the tests also check the
 * outcome, the error text, and what is left in the settings, registry or output folder.
 */
#include "UiTestSupport.h"

#include "StandardError.h"
#include "UnwritableRegistry.h"
#include "addin/control/BrindlecastFree.h"
#include "base/encodings/TextEncoding.h"
#include "base/movie/MovieLimits.h"
#include "com/ComBstr.h"
#include "powerpoint/host/PowerPointHost.h"

#include <gtest/gtest.h>

using namespace addin;

namespace {

using PowerPoint::Host::CHostDocument;

// Holds one reference to each interface for the life of a test, so every Control must stay in
// scope until its checks are done.
struct Control {
    Control() {
        EXPECT_EQ(CreateBrindlecastFree(UuidOf<IBrindlecastFree>(), reinterpret_cast<void**>(&control)), S_OK);
        EXPECT_EQ(control->QueryInterface(UuidOf<IBrindlecastScript>(), reinterpret_cast<void**>(&script)), S_OK);
        // Every fixture starts with this answer, before any answer a test gives.
        Answer(L"terminal", L"0");
    }
    ~Control() {
        script->Release();
        control->Release();
    }
    // The CBstr copies live only for this call; the HRESULT is returned so tests can check
    // refusals such as E_INVALIDARG.
    HRESULT Answer(const std::wstring& name, const std::wstring& value) {
        CBstr n(name), v(value);
        return script->SetAnswer(n, v);
    }
    LONG Outcome() {
        // Starts at -1 so that a call which writes nothing reads as -1 rather than an
        // uninitialised value.
        LONG outcome = -1;
        script->get_LastOutcome(&outcome);
        return outcome;
    }
    std::wstring Error() {
        BSTR text = nullptr;
        // The returned BSTR is converted and then freed here, so callers get an owned std::wstring
        // and never free anything.
        script->get_LastErrorText(&text);
        std::wstring result = WStringFromBstr(text);
        SysFreeString(text);
        return result;
    }
    IBrindlecastFree* control = nullptr;
    IBrindlecastScript* script = nullptr;
};

// A known message reports 1 and an unknown one 0, both with S_OK; only get_Message fails on the
// unknown name.
TEST(Control, MessagesOfTheCurrentLanguage) {
    CUiTestInstallation install;
    Control c;
    LONG has = -1;
    CBstr known(L"IDS_SLIDE"), unknown(L"NO_SUCH_MESSAGE");
    EXPECT_EQ(c.control->get_HasMessage(known, &has), S_OK);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(c.control->get_HasMessage(unknown, &has), S_OK);
    EXPECT_EQ(has, 0);
    // A sentinel that is only compared, never freed, to show that the failing call leaves the out
    // pointer as it was.
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(c.control->get_Message(unknown, &text), E_FAIL);
    EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1));  // untouched
    EXPECT_EQ(c.control->get_Message(known, &text), S_OK);
    EXPECT_EQ(WStringFromBstr(text), L"Slide %d of %d");
    SysFreeString(text);
    EXPECT_EQ(c.control->About(), S_OK);
    // The one live object is the control held by c.
    EXPECT_EQ(BrindlecastFreeObjectCount(), 1);
}

// Choices saved before the run must survive an export that fails part way, and so must the earlier
// file at the output path.
TEST(Control, AFailedExportKeepsTheSavedChoicesAndTheEarlierMovie) {
    CUiTestInstallation install;
    CSettings before;
    before.Load();
    before.AutomaticSlideTransition = true;
    before.AutomaticSlideTransitionDelay = 7;
    before.ExportMode = 0;
    before.Save();
    CScratchFolder out;
    WriteBytes(out.Native() + "/Deck.swf", "old");

    Control c;
    auto document = CHostDocument::Create();
    document->name = L"Deck.ppt";
    document->AddSlide();
    // Makes the slide's index getter return E_FAIL, so the failure happens after all the answers
    // below have been accepted.
    document->Fail("Slide.get_SlideIndex", E_FAIL);
    ASSERT_EQ(c.Answer(L"output", out.Path() + L"/Deck.swf"), S_OK);
    // Answering "yes" allows the existing Deck.swf to be replaced, so the export gets past the
    // existing-file check and fails only at the slide.
    ASSERT_EQ(c.Answer(L"yes", L"1"), S_OK);
    ASSERT_EQ(c.Answer(L"slides", L"current"), S_OK);
    ASSERT_EQ(c.Answer(L"no-auto-advance", L"1"), S_OK);
    // Export reports the failure through the outcome and error text, not through its return value.
    EXPECT_EQ(c.control->Export(document->Presentation(), nullptr), S_OK);
    EXPECT_EQ(c.Outcome(), kOutcomeFailed);
    EXPECT_NE(c.Error().find(L"PPT Exception in file"), std::wstring::npos) << base::encodings::Utf8FromWide(c.Error());
    std::vector<std::uint8_t> kept;
    ASSERT_TRUE(genswf::ReadWholeFile(out.Path() + L"/Deck.swf", kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");

    CSettings saved;
    saved.Load();
    EXPECT_TRUE(saved.AutomaticSlideTransition);
    EXPECT_EQ(saved.AutomaticSlideTransitionDelay, 7);
    EXPECT_EQ(saved.ExportMode, 0);
    // The answered output path was not persisted by the failed run.
    EXPECT_NE(saved.OutputFilePath, out.Path() + L"/Deck.swf");
}

TEST(Control, ExportsThatNeverReachTheConverter) {
    CUiTestInstallation install;
    CScratchFolder out;
    WriteBytes(out.Native() + "/Deck.swf", "old");
    Control c;
    auto document = CHostDocument::Create();
    document->name = L"Deck.ppt";
    ASSERT_EQ(c.Answer(L"output", out.Path() + L"/Deck.swf"), S_OK);
    // An existing movie is kept unless the command line says to replace it.
    EXPECT_EQ(c.control->Export(document->Presentation(), nullptr), S_OK);
    // An existing file with no answer allowing replacement counts as a cancelled publish, not a
    // failure.
    EXPECT_EQ(c.Outcome(), kOutcomePublishCancelled);
    EXPECT_NE(c.Error().find(L"already exists"), std::wstring::npos);
    // No presentation, or one whose name cannot be read: reported, S_OK.
    EXPECT_EQ(c.control->Export(nullptr, nullptr), S_OK);
    EXPECT_EQ(c.Outcome(), kOutcomeFailed);
    document->Fail("Presentation.get_Name", E_FAIL);
    EXPECT_EQ(c.control->Export(document->Presentation(), nullptr), S_OK);
    EXPECT_EQ(c.Outcome(), kOutcomeFailed);
    EXPECT_NE(c.Error().find(L"PPT Exception in file"), std::wstring::npos);
    // Answers out of range are refused; the limits are the movie's own, at both ends.
    const std::wstring side = std::to_wstring(base::movie::kMaxMovieSide);
    const std::wstring beyondSide = std::to_wstring(base::movie::kMaxMovieSide + 1);
    const std::wstring delay = std::to_wstring(base::movie::kMaxTransitionDelay);
    const std::wstring beyondDelay = std::to_wstring(base::movie::kMaxTransitionDelay + 1);
    const struct {
        const wchar_t* name;
        std::wstring value;
        HRESULT expected;
    } answers[] = {
        {L"width", L"0", E_INVALIDARG},
        {L"width", side, S_OK},
        {L"width", beyondSide, E_INVALIDARG},
        {L"height", side, S_OK},
        {L"height", beyondSide, E_INVALIDARG},
        {L"auto-advance", L"0", E_INVALIDARG},
        {L"auto-advance", L"1", S_OK},
        {L"auto-advance", delay, S_OK},
        {L"auto-advance", beyondDelay, E_INVALIDARG},
        {L"slides", L"2-1", E_INVALIDARG},
        {L"lang", L"70000", E_INVALIDARG},
        {L"image-quality", L"0", E_INVALIDARG},
        {L"image-quality", L"1", S_OK},
        {L"image-quality", L"100", S_OK},
        {L"image-quality", L"101", E_INVALIDARG},
        {L"image-quality", L"high", E_INVALIDARG},
        {L"colour", L"red", E_INVALIDARG},
    };
    // On a mismatch the message names the answer and value that failed.
    for (const auto& answer : answers)
        EXPECT_EQ(c.Answer(answer.name, answer.value), answer.expected)
            << base::encodings::Utf8FromWide(answer.name) << "=" << base::encodings::Utf8FromWide(answer.value);
}

// A language given for one run is that run's: the saved choice stays.
TEST(Control, ALanguageAnswerIsNotSaved) {
    CUiTestInstallation install;
    Control c;
    // The stored language choice is written directly, so any write by the control would change the
    // value 5.
    const std::wstring options = L"Software\\Ombrel Works\\Brindlecast 1 Roru\\Options";
    ASSERT_TRUE(registry::WriteDword(HKEY_CURRENT_USER, options, L"LanguageId", 5));
    ASSERT_EQ(c.Answer(L"lang", L"1033"), S_OK);
    // Answering a language for this run leaves the stored value as it was.
    EXPECT_EQ(registry::ReadDword(HKEY_CURRENT_USER, options, L"LanguageId", 0), 5u);
    CBstr known(L"IDS_SLIDE");
    LONG has = 0;
    // Messages are still found after the language for the run changes.
    EXPECT_EQ(c.control->get_HasMessage(known, &has), S_OK);
    EXPECT_EQ(has, 1);
}

// OK in the Options window with a registry that cannot take the change: the line that says so
// names the registry file and the system's reason, on standard error and as the last error
// (the command's failure), and the registry keeps what it held. Choices kept already need no
// write, and nothing is said.
TEST(Control, OptionsThatCannotBeKeptAreTold) {
    using bctest::RegistryFault;
    // The last case answers the quality already saved (75), so Options has nothing to write and
    // must print nothing.
    const struct {
        const char* what;
        RegistryFault fault;
        int quality;
        bool told;
    } cases[] = {
        {"a full disk", RegistryFault::kFullDisk, 30, true},
        {"a folder where the lock file is opened", RegistryFault::kFolderAtLockFile, 30, true},
        {"a file where the registry's folder is", RegistryFault::kFileAtRegistryFolder, 30, true},
        {"the quality kept already", RegistryFault::kFolderAtLockFile, 75, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUiTestInstallation install;
        // Kept quality saved before the control is made, so the answered quality either differs
        // from it (30) or matches it (75).
        install.settings.ImageQuality = 75;
        ASSERT_TRUE(install.settings.Save());
        Control control;
        ASSERT_EQ(control.Answer(L"image-quality", std::to_wstring(c.quality)), S_OK);
        // The fault is armed only after the answer is accepted, so only the save made by Options
        // meets it.
        bctest::CUnwritableRegistry registry(c.fault, install.registry.Folder().Native());
        registry.Arm();
        // Options returns S_OK even when the registry cannot take the change; the failure is seen
        // only on standard error and as the last error.
        const std::string said = StandardErrorOf([&] { EXPECT_EQ(control.control->Options(), S_OK); });
        // Lifted before the checks so that listing the registry folder is not affected by the
        // fault.
        registry.Lift();
        // Expected text built from the hive file and the reason that the fault helper reports;
        // empty when nothing should be said.
        const std::string line = c.told ? "The options cannot be kept for later runs: the registry file '" +
                                              registry.HiveFile() + "' cannot be written: " + registry.Reason() + "."
                                        : "";
        // Standard error carries the same line with the program's prefix and a newline, or nothing
        // at all.
        EXPECT_EQ(said, c.told ? "brindlecast: " + line + "\n" : "");
        EXPECT_EQ(base::encodings::Utf8FromWide(control.Error()), line);
        // The registry folder's files match the snapshot taken before arming, so a failed save
        // leaves no partial change.
        EXPECT_EQ(bctest::FilesUnder(registry.Folder()), registry.Before());
    }
}

}  // namespace
