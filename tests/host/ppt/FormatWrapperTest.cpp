// The fill, line, colour, OLE and sound wrappers over the in-memory host: values, read-once
// caching, retry after a failure, the failure texts and the references they hold.

#include "FileBytes.h"
#include "TempDir.h"
#include "WrapperTestSupport.h"
#include "base/files/Paths.h"
#include "genswf/ppt/PptColorFormat.h"
#include "genswf/ppt/PptFillFormat.h"
#include "genswf/ppt/PptLineFormat.h"
#include "genswf/ppt/PptOleFormat.h"
#include "genswf/ppt/PptShape.h"
#include "genswf/ppt/PptSlide.h"
#include "genswf/ppt/PptSoundFormat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace genswf;
using namespace PowerPoint;
using namespace PowerPoint::Host;
using namespace wrapperstest;
namespace fs = std::filesystem;

namespace {

// One slide with a filled box, an embedded object and a sound.
struct Deck {
    CHostDocumentRef doc = CHostDocument::Create();
    CHostSlide* slide = nullptr;
    CHostShape* box = nullptr;
    CHostShape* ole = nullptr;
    CHostShape* sound = nullptr;
    // Each format gets a value that differs from the default, so the tests can tell whether a
    // value was read.
    Deck() {
        slide = doc->AddSlide();
        box = slide->AddShape(msoAutoShape, L"Box", 10, 10, 100, 50);
        box->data.fill.type = msoFillSolid;
        box->data.fill.transparency = 0.5f;
        box->data.fill.foreColor.rgb = 0x00CC6633;
        box->data.line.visible = msoFalse;
        box->data.line.transparency = 0.25f;
        ole = slide->AddShape(msoEmbeddedOLEObject, L"Movie", 0, 0, 320, 240);
        ole->data.ole.progId = L"ShockwaveFlash.ShockwaveFlash.1";
        sound = slide->AddShape(msoMedia, L"Chime", 0, 0, 32, 32);
        sound->data.mediaType = ppMediaTypeSound;
        sound->data.sound.type = ppSoundWAV;
        sound->data.sound.sourceFullName = L"C:\\Sounds\\chime.wav";
        // The export test compares the written file with exactly these bytes.
        sound->data.sound.data = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    }
    // Each accessor asks the host again and ignores the HRESULT, so a failed read gives null.
    CComPtr<FillFormat> Fill() {
        CComPtr<FillFormat> p;
        box->Interface()->get_Fill(&p);
        return p;
    }
    CComPtr<LineFormat> Line() {
        CComPtr<LineFormat> p;
        box->Interface()->get_Line(&p);
        return p;
    }
    CComPtr<OLEFormat> Ole() {
        CComPtr<OLEFormat> p;
        ole->Interface()->get_OLEFormat(&p);
        return p;
    }
    CComPtr<SoundFormat> Sound() {
        CComPtr<SoundFormat> p;
        sound->Interface()->get_SoundFormat(&p);
        return p;
    }
};

// The wrappers of one deck, made as the shape wrapper makes them.
struct Formats {
    std::shared_ptr<CPptFillFormat> fill;
    std::shared_ptr<CPptLineFormat> line;
    std::shared_ptr<CPptOleFormat> ole;
    std::shared_ptr<CPptSoundFormat> sound;
    // All four wrappers are made here, so the reads done at construction happen before any test
    // step.
    explicit Formats(Deck& d)
        : fill(CreatePptFillFormat(d.Fill())),
          line(CreatePptLineFormat(d.Line())),
          ole(CreatePptOleFormat(d.Ole())),
          sound(CreatePptSoundFormat(d.Sound())) {}
};

// A deck and the wrappers of its formats, for one case.
struct WrappedDeck {
    Deck deck;
    // deck is declared first, so it is built before formats uses it and destroyed after formats.
    Formats formats{deck};
};

// Each case names a host member, a step that reads it and the wrapper expected to throw. The
// shared helper checks that a read is kept and that a failed read is asked again.
TEST(FormatWrappers, EachValueIsReadOnceAndAFailureIsRetried) {
    const std::vector<ReadCase<Formats>> cases = {
        {"fill fore colour", "FillFormat.get_ForeColor", [](Formats& f) { f.fill->GetForeColor(); }, "PptFillFormat"},
        {"fill fore colour pointer", "FillFormat.get_ForeColor",
         [](Formats& f) { f.fill->GetForeColorPtr()->Release(); }, "PptFillFormat"},
        {"fill transparency", "FillFormat.get_Transparency", [](Formats& f) { f.fill->GetTransparency(); },
         "PptFillFormat"},
        {"fill type", "FillFormat.get_Type", [](Formats& f) { f.fill->GetType(); }, "PptFillFormat"},
        {"line transparency", "LineFormat.get_Transparency", [](Formats& f) { f.line->GetTransparency(); },
         "PptLineFormat"},
        {"colour", "ColorFormat.get_RGB", [](Formats& f) { f.fill->GetForeColor()->GetRGB(); }, "PptColorFormat"},
        {"OLE program id", "OLEFormat.get_ProgID", [](Formats& f) { f.ole->GetProgID(); }, "PptOleFormat"},
        {"sound type", "SoundFormat.get_Type", [](Formats& f) { f.sound->GetType(); }, "PptSoundFormat"},
        {"sound source", "SoundFormat.get_SourceFullName", [](Formats& f) { f.sound->GetSourceFullName(); },
         "PptSoundFormat"},
    };
    ExpectEachReadIsKeptAndAFailureRetried(cases, [](const ReadCase<Formats>&) {
        auto wrapped = std::make_shared<WrappedDeck>();
        // The shared WrappedDeck keeps the host alive for as long as the helper uses the Formats
        // pointer.
        return ReadTarget<Formats>{wrapped, wrapped->deck.doc.Get(), &wrapped->formats};
    });
}

// Fill and line wrappers read their visibility when made. A failure at that point throws and
// leaves the host's reference count where it was.
TEST(FormatWrappers, FillAndLineReadVisibleWhenMadeAndAFailureMakesNoWrapper) {
    struct Case {
        const char* name;
        const char* member;
        std::function<MsoTriState(Deck&)> make;  // makes a wrapper and answers its GetVisible
        const char* source;
        MsoTriState visible;
    };
    const Case cases[] = {
        {"fill", "FillFormat.get_Visible", [](Deck& d) { return CreatePptFillFormat(d.Fill())->GetVisible(); },
         "PptFillFormat", msoTrue},
        {"line", "LineFormat.get_Visible", [](Deck& d) { return CreatePptLineFormat(d.Line())->GetVisible(); },
         "PptLineFormat", msoFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck d;
        const ULONG before = Refs(d.doc);
        // Only one call fails, so the next make succeeds.
        d.doc->Fail(c.member, E_FAIL, nullptr, 1);
        EXPECT_PPT_THROWN_AT(bctest::PptFailureOf([&] { c.make(d); }), c.source, c.member);
        EXPECT_EQ(before, Refs(d.doc)) << "the half-made wrapper let go of both its references";
        EXPECT_EQ(c.visible, c.make(d));
        // One failed read plus one successful read.
        EXPECT_EQ(2, d.doc->Calls(c.member));
        EXPECT_EQ(before, Refs(d.doc));
    }
    // Made once, the visibility is what was read then: later changes are not seen, nor asked.
    Deck d;
    auto fill = CreatePptFillFormat(d.Fill());
    d.box->data.fill.visible = msoFalse;
    EXPECT_EQ(msoTrue, fill->GetVisible());
    // The host changed to msoFalse, but the kept value is returned without asking again.
    EXPECT_EQ(1, d.doc->Calls("FillFormat.get_Visible"));

    // A null interface makes the factory throw instead of making a wrapper.
    EXPECT_THROW(CreatePptFillFormat(nullptr), CPPTException);
    EXPECT_THROW(CreatePptLineFormat(nullptr), CPPTException);
}

TEST(FormatWrappers, ValuesAndTheSharedForeColour) {
    Deck d;
    Formats f(d);
    EXPECT_EQ(msoFillSolid, f.fill->GetType());
    EXPECT_EQ(0.5f, f.fill->GetTransparency());
    EXPECT_EQ(msoFalse, f.line->GetVisible());
    EXPECT_EQ(0.25f, f.line->GetTransparency());
    EXPECT_EQ(L"ShockwaveFlash.ShockwaveFlash.1", f.ole->GetProgID());
    EXPECT_EQ(ppSoundWAV, f.sound->GetType());
    EXPECT_EQ(L"C:\\Sounds\\chime.wav", f.sound->GetSourceFullName());

    // Two asks give one colour wrapper, whose RGB is read once.
    auto color = f.fill->GetForeColor();
    EXPECT_EQ(color, f.fill->GetForeColor());
    EXPECT_EQ(0x00CC6633u, color->GetRGB());
    d.box->data.fill.foreColor.rgb = 0;
    // Setting the host colour to 0 is not seen: the kept wrapper keeps its first read.
    EXPECT_EQ(0x00CC6633u, f.fill->GetForeColor()->GetRGB());
    EXPECT_EQ(1, d.doc->Calls("FillFormat.get_ForeColor"));
    EXPECT_EQ(1, d.doc->Calls("ColorFormat.get_RGB"));

    // The pointer handed out is the kept one, with a reference for the caller.
    ColorFormat* p = f.fill->GetForeColorPtr();
    ULONG rgb = 1;
    EXPECT_EQ(S_OK, p->get_RGB(&rgb));
    p->Release();
    EXPECT_EQ(1, d.doc->Calls("FillFormat.get_ForeColor"));

    // A string keeps the length the object model gives, embedded nulls included.
    Deck nul;
    // The stored length is 3, counting the null in the middle, not the 1 a C-string read would
    // give.
    nul.ole->data.ole.progId = std::wstring(L"A\0B", 3);
    EXPECT_EQ(3u, CreatePptOleFormat(nul.Ole())->GetProgID().size());
}

// The wrappers hold host references while they live, and all of them are released when the
// wrappers go.
TEST(FormatWrappers, ReleaseEveryReferenceTheyTook) {
    Deck d;
    const ULONG before = Refs(d.doc);
    {
        Formats f(d);
        f.fill->GetForeColor()->GetRGB();
        f.fill->GetForeColorPtr()->Release();
        f.fill->GetTransparency();
        f.line->GetTransparency();
        f.ole->GetProgID();
        f.sound->GetSourceFullName();
        EXPECT_LT(before, Refs(d.doc));
    }
    EXPECT_EQ(before, Refs(d.doc));
}

// An object model string may be null; the wrappers read it as empty.
class CNullStrings : public OLEFormat, public SoundFormat {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT get_Application(_Application** out) override { return *out = nullptr, E_NOTIMPL; }
    HRESULT get_Parent(IDispatch** out) override { return *out = nullptr, E_NOTIMPL; }
    HRESULT get_Object(IDispatch** out) override { return *out = nullptr, E_NOTIMPL; }
    HRESULT get_ProgID(BSTR* out) override { return *out = nullptr, S_OK; }
    HRESULT Export(BSTR, PpSoundFormatType*) override { return E_NOTIMPL; }
    HRESULT get_Type(PpSoundFormatType* out) override { return *out = ppSoundNone, S_OK; }
    HRESULT get_SourceFullName(BSTR* out) override { return *out = nullptr, S_OK; }
    ULONG refs = 1;
};

TEST(FormatWrappers, NullStringsReadAsEmpty) {
    CNullStrings strings;
    {
        auto ole = CreatePptOleFormat(&strings);
        auto sound = CreatePptSoundFormat(&strings);
        EXPECT_EQ(L"", ole->GetProgID());
        EXPECT_EQ(L"", sound->GetSourceFullName());
    }
    // The count is back to its start of 1 once both wrappers are destroyed.
    EXPECT_EQ(1u, strings.refs);
}

// Export is not cached, so each call writes the file again. The failure text gives the target path
// and where the throw came from.
TEST(FormatWrappers, SoundExportWritesEachTimeAndNamesTheTargetWhenItFails) {
    CScratchFolder dir;
    Deck d;
    auto sound = CreatePptSoundFormat(d.Sound());
    // Wide paths are put together by hand: the test runs without a locale that could convert them.
    const std::wstring folder = dir.Path();
    // The path is joined with '/' so the comparison of the file's bytes works on the native path.
    const std::wstring target = folder + L"/chime.wav";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ppSoundWAV, sound->Export(target));
        EXPECT_EQ(d.sound->data.sound.data, bctest::FileBytes(dir / "chime.wav"));
    }
    EXPECT_EQ(2, d.doc->Calls("SoundFormat.Export"));

    const char* source = "genswf/src/ppt/PptSoundFormat.cpp";
    struct Case {
        const char* name;
        std::wstring path;
        std::function<void(Deck&)> arrange;
    };
    // The host refusing the export (here with a non-ASCII name), an empty sound and an empty path
    // all give the same message form, with the path as given.
    const Case cases[] = {
        {"refused by the object model", folder + L"/Kl\u00e4nge, \u266a.wav",
         [](Deck& deck) { deck.doc->Fail("SoundFormat.Export", E_ACCESSDENIED, deck.sound); }},
        {"nothing embedded", folder + L"/empty.wav", [](Deck& deck) { deck.sound->data.sound.data.clear(); }},
        {"empty path", L"", [](Deck&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deck failing;
        c.arrange(failing);
        auto w = CreatePptSoundFormat(failing.Sound());
        // The whole message is compared, so the path must appear exactly as passed.
        EXPECT_EQ(L"Cannot export sound to file " + c.path + L" in file " + Widen(source) + L" at line 41",
                  bctest::PptFailureOf([&] { w->Export(c.path); }));
    }
}

// A file the object model is asked to write and the file system will not take (a full disk, a
// folder gone) fails with the system's reason and the file, thrown where it was asked for: never
// a picture left out or a sound missing.
TEST(FormatWrappers, AFileTheFileSystemWillNotTakeFailsWithItsReason) {
    CScratchFolder dir;
    const struct {
        const char* member;
        const char* source;  // of the throw
        const char* lead;
        std::wstring path;
        int error;
        bool injected;  // the object model fails as a full disk would; else the folder is missing
        std::function<void(Deck&, const std::wstring&)> write;
    } cases[] = {
        {"Shape.Export", "genswf/src/ppt/PptShape.cpp", "Cannot save the shape's picture ", dir / L"img0.png", ENOSPC,
         true,
         [](Deck& d, const std::wstring& path) {
             CreatePptShape(d.box->Interface())->Export(path, ppShapeFormatPNG, 720, 540, ppScaleXY);
         }},
        {"Slide.Export", "genswf/src/ppt/PptSlide.cpp", "Cannot save the slide's picture ", dir / L"bg0.png", EDQUOT,
         true,
         [](Deck& d, const std::wstring& path) { CreatePptSlide(d.slide->Interface())->Export(path, L"png", 72, 54); }},
        {"SoundFormat.Export", "genswf/src/ppt/PptSoundFormat.cpp", "Cannot export sound to file ", dir / L"snd0.wav",
         ENOSPC, true, [](Deck& d, const std::wstring& path) { CreatePptSoundFormat(d.Sound())->Export(path); }},
        {"SoundFormat.Export", "genswf/src/ppt/PptSoundFormat.cpp", "Cannot export sound to file ",
         dir / L"missing/snd0.wav", ENOENT, false,
         [](Deck& d, const std::wstring& path) { CreatePptSoundFormat(d.Sound())->Export(path); }},
    };
    // The first three cases fail on the host side with an errno turned into an HRESULT. The last
    // case fails because the folder does not exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + (c.injected ? "" : " into a missing folder"));
        Deck d;
        // The wrapper is expected to get the original errno back from this HRESULT, as GetError
        // shows.
        if (c.injected) d.doc->Fail(c.member, HResultFromErrno(c.error));
        try {
            c.write(d, c.path);
            ADD_FAILURE() << "no failure";
        } catch (const CTempFileException& e) {
            EXPECT_EQ(e.GetError(), c.error);
            EXPECT_EQ(e.GetPath(), c.path);
            const std::string reason = std::strerror(c.error);
            // An empty result means the message, the source file and the member all match the
            // expected ones.
            EXPECT_EQ(
                "", bctest::ThrowSiteMismatch(e.GetMessage(), c.lead + base::files::NativePath(c.path) + ": " + reason,
                                              c.source, c.member));
        } catch (const CBaseException& e) {
            // Any other CBaseException counts as the wrong kind of failure.
            ADD_FAILURE() << "not the file's failure: " << e.what();
        }
        // A failed write must not leave a file behind.
        EXPECT_FALSE(std::filesystem::exists(base::files::NativePath(c.path)));
    }
}

}  // namespace
