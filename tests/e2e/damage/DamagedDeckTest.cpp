// A damaged part costs that part, not the whole movie: a deck the stand-in opens converts, with
// what cannot be shown left out and named in a warning. Shown on decks made with one bad part
// each, and on seeded byte-mutated copies of the corpus decks, where the decks the loader opens
// must be exactly the decks that convert. And a hostile deck that is not damaged: one very long
// text, during which a cancel must still count.

#include "AddinTestSupport.h"
#include "DeckBuilder.h"
#include "FileBytes.h"
#include "SwfTestReader.h"
#include "addin/converter/PresentationConverter.h"
#include "addin/settings/Settings.h"
#include "base/encodings/TextEncoding.h"
#include "compoundfile/CompoundFile.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/ProgressSink.h"
#include "genswf/utils/Utils.h"
#include "libpptparser/RecordTypes.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using namespace testdeck;
using PowerPoint::Loader::CPptLoadError;
using testrec::Atom;
using testrec::Bytes;
using testrec::Container;
using testrec::Record;
using testrec::U32s;

std::string U8(const std::wstring& text) { return base::encodings::Utf8FromWide(text); }

// --- The conversion, as the add-in runs it -----------------------------------------------------

// The add-in's converter with its real movie description and compiler; only the language and
// PowerPoint's window stay out.
class CDeckConverter : public addin::CPresentationConverter {
public:
    using CPresentationConverter::CPresentationConverter;

protected:
    PowerPoint::SlideRange* GetCurrentSlideRange(PowerPoint::_Presentation*) override { return nullptr; }
    std::wstring GetMessageString(const std::wstring& name) override { return name; }
};

struct Outcome {
    bool opened = false;                 // the loader read the deck
    std::string failure;                 // why the export failed; empty when it converted
    std::vector<std::wstring> warnings;  // the loader's and the export's
    std::map<int, int> definitions;      // the movie's definition tags by code
    int placements = 0;                  // objects placed, in every timeline
};

void Count(const std::vector<swftest::Tag>& tags, Outcome& out) {
    for (const swftest::Tag& tag : tags) {
        if (tag.code == 26 || tag.code == 70) {
            if (swftest::ReadPlace(tag).hasCharacter) ++out.placements;
        } else if (swftest::DefinedId(tag) != 0) {
            ++out.definitions[tag.code];
        }
        Count(tag.children, out);
    }
}

// The compiler is found through its registration, as an installation has it.
class CInstalled {
public:
    CInstalled() : m_tmpdir("TMPDIR", m_temp.Native().c_str()) {
        void* library = ::dlopen(BC_BINARY_DIR "/lib/libtarnquill.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ADD_FAILURE() << ::dlerror();
            return;
        }
        auto registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllRegisterServer"));
        if (!registerServer || registerServer() != S_OK) ADD_FAILURE() << "the compiler cannot be registered";
    }

private:
    CTestRegistry m_registry;
    CScratchFolder m_temp;
    CEnvOverride m_tmpdir;
};

Outcome Convert(const Bytes& file, const wchar_t* version = L"11.0", genswf::CProgressSink* sink = nullptr) {
    Outcome out;
    PowerPoint::Loader::LoadOptions options;
    options.version = version;
    options.fieldDate = 0;
    PowerPoint::Loader::LoadResult loaded;
    try {
        loaded = PowerPoint::Loader::LoadPresentationFromMemory(file, L"deck.ppt", options);
    } catch (const CPptLoadError& e) {
        out.failure = U8(e.GetMessage());
        return out;
    }
    out.opened = true;
    for (const PowerPoint::Loader::LoadWarning& w : loaded.warnings) out.warnings.push_back(w.Text());

    CScratchFolder folder;
    addin::CSettings settings;
    settings.OutputFilePath = folder.Path() + L"/deck.swf";
    genswf::CProgressSink ownProgress;
    genswf::CProgressSink& progress = sink ? *sink : ownProgress;
    try {
        CComPtr<PowerPoint::_Presentation> presentation = loaded.document->Presentation();
        CDeckConverter converter(presentation.Get(), &settings, nullptr, &progress);
        converter.Convert();
    } catch (const genswf::CBaseException& e) {
        out.failure = U8(e.GetMessage());
    } catch (const std::exception& e) {
        out.failure = e.what();
    }
    out.warnings.insert(out.warnings.end(), progress.GetWarnings().begin(), progress.GetWarnings().end());
    if (!out.failure.empty()) return out;
    try {
        Count(swftest::Read(bctest::FileBytes(folder / "deck.swf")).tags, out);
    } catch (const std::exception& e) {
        out.failure = std::string("unreadable movie: ") + e.what();
    }
    return out;
}

bool HasWarning(const Outcome& outcome, const std::wstring& part) {
    return std::any_of(outcome.warnings.begin(), outcome.warnings.end(),
                       [&](const std::wstring& w) { return w.find(part) != std::wstring::npos; });
}

std::string Warnings(const Outcome& outcome) {
    std::string text;
    for (const std::wstring& w : outcome.warnings) text += "\n  " + U8(w);
    return text;
}

// --- Decks with one bad part -------------------------------------------------------------------

// A filled, outlined rectangle; `anchor` places it.
Bytes Rectangle(uint32_t id, const Bytes& anchor) {
    return SpShape(1, id, 0xA00, {Opt({{0x0181, 0x0000FF}, {0x01BF, 0x00100010}, {0x01FF, 0x00080008}}), anchor});
}

Bytes TextShape(uint32_t id, const std::u16string& text) {
    return SpShape(202, id, 0xA00, {ClientAnchor(576, 576, 2304, 864), TextBox(4, text)});
}

// A text shape whose characters' record claims `claimed` characters, more than its text box holds.
Bytes CutTextShape(uint32_t id, const std::u16string& text, uint32_t claimed) {
    Bytes chars = TextChars(text);
    for (int i = 0; i < 4; ++i) chars[4 + i] = static_cast<uint8_t>((claimed * 2) >> (8 * i));
    const Bytes box = Record(0xF, 0, libpptparser::kRecordEscherClientTextbox,
                             testrec::Cat({Atom(libpptparser::kRecordTextHeaderAtom, U32s({4})), chars}));
    return SpShape(202, id, 0xA00, {ClientAnchor(576, 576, 2304, 864), box});
}

// A group whose own box maps one group unit onto a hundredth of an inch of the slide, holding
// `child`: child anchors far out of the usual range land far off the slide or grow huge.
Bytes Scaled(uint32_t id, const Bytes& child) {
    return Group(id, 0, 0, 100, 100, ClientAnchor(576, 1152, 1152, 1728), {child});
}

Bytes File(const std::vector<Bytes>& shapes) {
    Deck deck;
    deck.slides.push_back(Slide(shapes));
    deck.slides.push_back(Slide({TextShape(2049, u"the second slide")}, 257));
    return deck.SavedFile();
}

// A shape record that lost its shape atom: the loader skips it, so must the reader of the copy.
Bytes WithoutShapeAtom(const Bytes& anchor) {
    return Container(libpptparser::kRecordEscherSpContainer, {Opt({{0x0181, 0x00FF00}}), anchor});
}

// The file with its font list's record made one that neither reader knows.
Bytes WithoutFontList(Bytes file) {
    const Bytes header = Record(0xF, 0, libpptparser::kRecordFontCollection, {});
    const auto at = std::search(file.begin(), file.end(), header.begin(), header.begin() + 4);
    if (at == file.end())
        ADD_FAILURE() << "no font list in the deck";
    else
        at[3] = 0x0F;
    return file;
}

struct DamageCase {
    const char* name;
    Bytes damaged;
    Bytes shown;             // the same deck with the bad part as the movie should show it
    const wchar_t* warning;  // a warning that names the bad part; nullptr: none is needed
};

TEST(DamagedDecks, EachConvertsWithOnlyTheBadPartLeftOut) {
    CInstalled installed;
    const Bytes good = Rectangle(1026, ClientAnchor(1440, 1440, 2880, 2304));
    const Bytes text = TextShape(1027, u"kept");
    const Bytes clean = File({good, text});
    const DamageCase cases[] = {
        {"a shape far off the slide is placed as far as the movie reaches",
         File({good, Scaled(1028, Rectangle(1029, ChildAnchor(2000000000, 0, 2000000050, 50))), text}),
         File({good, Scaled(1028, Rectangle(1029, ChildAnchor(0, 0, 50, 50))), text}), nullptr},
        {"a shape PowerPoint can draw in neither form is left out",
         File({good, Scaled(1028, Rectangle(1029, ChildAnchor(0, 0, 2000000000, 50))), text}), clean,
         L"Slide 1, shape 2"},
        {"a shape without its shape atom is left out",
         File({good, WithoutShapeAtom(ClientAnchor(0, 0, 576, 576)), text}), clean,
         L"Slide 1: a shape without its shape atom was skipped"},
        {"a shape record that is no container is left out",
         File({good, Record(0, 0, libpptparser::kRecordEscherSpContainer, U32s({1, 2, 3})), text}), clean,
         L"Slide 1: a shape record that is no container was skipped"},
        {"a group without its own shape record is left out",
         File({good, Container(libpptparser::kRecordEscherSpgrContainer, {Opt({{0x0181, 0}})}), text}), clean,
         L"Slide 1: a group without its own shape record was skipped"},
        {"a document whose font list is unreadable keeps its text in the default font", WithoutFontList(clean), clean,
         nullptr},
        {"a text whose record claims more than its box holds keeps the characters that are there",
         File({good, CutTextShape(1027, u"kept", 40)}), clean,
         L"Slide 1: a shape's text claims 40 characters but the file holds 4; only those are shown (shape 1027)"},
    };
    for (const DamageCase& c : cases) {
        for (const wchar_t* version : {L"11.0", L"9.0"}) {
            SCOPED_TRACE(std::string(c.name) + " under " + U8(version));
            const Outcome damaged = Convert(c.damaged, version);
            const Outcome shown = Convert(c.shown, version);
            EXPECT_EQ("", shown.failure);
            EXPECT_EQ("", damaged.failure) << Warnings(damaged);
            if (!shown.failure.empty() || !damaged.failure.empty()) continue;
            // What the movie shows is what the repaired deck's movie shows.
            EXPECT_EQ(shown.definitions, damaged.definitions);
            EXPECT_EQ(shown.placements, damaged.placements);
            if (c.warning) {
                EXPECT_TRUE(HasWarning(damaged, c.warning)) << Warnings(damaged);
            }
        }
    }
}

// A deck that lists slides of which none can be read would make an empty movie that looks like
// success: it is refused. A deck without slides is no damage: it converts, and says it is empty.
TEST(DamagedDecks, EverySlideLostIsAFailureAndNoSlidesAWarning) {
    CInstalled installed;
    Deck deck;
    deck.slides.push_back(Slide({TextShape(2048, u"first")}));
    deck.slides.push_back(Slide({TextShape(2049, u"second")}, 257));
    Bytes lost = deck.SavedFile();
    for (size_t i = 0; i < deck.slides.size(); ++i) {
        // The slide's record made one of a kind no reader knows.
        const Bytes record = deck.SlideRecord(i);
        const auto at = std::search(lost.begin(), lost.end(), record.begin(), record.begin() + 16);
        ASSERT_NE(at, lost.end()) << "slide " << i + 1 << " not found in the file";
        at[2] = 0xFE;
        at[3] = 0x0F;
    }
    const Outcome allLost = Convert(lost);
    EXPECT_FALSE(allLost.opened);
    EXPECT_NE(allLost.failure.find("none of its 2 slides can be read"), std::string::npos)
        << "failure: " << allLost.failure << Warnings(allLost);

    const Outcome empty = Convert(Deck().SavedFile());
    EXPECT_EQ("", empty.failure);
    EXPECT_TRUE(HasWarning(empty, L"the presentation has no slides")) << Warnings(empty);
}

// A pasted document is no damage, but hostile all the same: one text of thousands of words. A
// cancel is asked for between its words, not only between shapes, or it waits for the whole text.
TEST(HostileDecks, ALongTextAsksForACancelBetweenItsWords) {
    class CCountingSink : public genswf::CProgressSink {
    public:
        // Only the first slide's export counts: the movie's description is written after the last.
        void PumpMessagesAndCheckCancel() override {
            if (GetTask() == genswf::TASK_COMPILE_SWF || (GetTask() == genswf::TASK_EXPORT_XML && GetSlide() >= 1))
                return;
            ++checks;
        }
        int checks = 0;
    };
    CInstalled installed;
    std::u16string text;
    int words = 0;
    for (; text.size() < 20000; words += 2) text += (words % 100 < 98) ? u"pasted words " : u"paragraph end\r";
    Deck deck;
    deck.slides.push_back(Slide({TextShape(2048, text)}));
    deck.slides.push_back(Slide({TextShape(2049, u"short")}, 257));
    CCountingSink sink;
    const Outcome outcome = Convert(deck.SavedFile(), L"11.0", &sink);
    EXPECT_EQ("", outcome.failure);
    EXPECT_GE(sink.checks, words) << "asked " << sink.checks << " times over a text of " << words << " words";
}

// --- Seeded byte-mutated copies of the corpus decks -------------------------------------------

// Numbers from a seed, the same on every machine (the standard library's distributions are not).
class CSeededRandom {
public:
    explicit CSeededRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

private:
    uint64_t m_state;
};

uint32_t GetU32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutU32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the record headers of stream[begin, end) lie, containers walked into.
void RecordHeaders(const Bytes& stream, std::size_t begin, std::size_t end, int depth, std::vector<std::size_t>& out) {
    std::size_t at = begin;
    while (at + 8 <= end) {
        out.push_back(at);
        const std::size_t bodyEnd = at + 8 + GetU32(stream, at + 4);
        if (bodyEnd > end) break;
        if ((stream[at] & 0xF) == 0xF && depth < 12) RecordHeaders(stream, at + 8, bodyEnd, depth + 1, out);
        at = bodyEnd;
    }
}

// One to three faults, in place so that every offset of the file still points where it did: most
// in a record (its type, its kind, its length or its bytes), some in any byte.
void Mutate(Bytes& stream, CSeededRandom& random) {
    std::vector<std::size_t> headers;
    RecordHeaders(stream, 0, stream.size(), 0, headers);
    const std::size_t faults = 1 + random.Below(3);
    for (std::size_t i = 0; i < faults; ++i) {
        if (headers.empty() || random.Below(5) == 0) {
            stream[random.Below(stream.size())] ^= static_cast<uint8_t>(1 + random.Below(255));
            continue;
        }
        const std::size_t at = headers[random.Below(headers.size())];
        const uint32_t length = GetU32(stream, at + 4);
        switch (random.Below(4)) {
        case 0: {  // another record's type, or any
            const std::size_t other = headers[random.Below(headers.size())];
            const uint16_t type = random.Below(2) ? static_cast<uint16_t>(stream[other + 2] | (stream[other + 3] << 8))
                                                  : static_cast<uint16_t>(random.Below(0x10000));
            stream[at + 2] = static_cast<uint8_t>(type);
            stream[at + 3] = static_cast<uint8_t>(type >> 8);
            break;
        }
        case 1:  // a container read as an atom, or the other way round
            stream[at] = static_cast<uint8_t>((stream[at] & 0xF0) | ((stream[at] & 0xF) == 0xF ? 0 : 0xF));
            break;
        case 2:  // a length too short, too long or past any end
            PutU32(stream, at + 4,
                   static_cast<uint32_t>(
                       random.Below(2) ? random.Below(std::min<std::size_t>(2 * std::size_t(length) + 16, 0xFFFFFFFFu))
                                       : 0xFFFFFFF0u + random.Below(16)));
            break;
        default:  // a few bytes of the body
            for (std::size_t k = 0, n = 1 + random.Below(8); k < n && length > 0; ++k) {
                const std::size_t byte = at + 8 + random.Below(length);
                if (byte < stream.size()) stream[byte] = static_cast<uint8_t>(random.Below(256));
            }
            break;
        }
    }
}

// The file's presentation streams, or nothing for a file without a presentation stream at its root.
std::vector<compoundfile::CCompoundFileStreamData> Streams(const Bytes& file) {
    compoundfile::CCompoundFileStorage storage(file);
    std::vector<compoundfile::CCompoundFileStreamData> streams;
    if (!storage.Open()) return streams;
    for (const char* name : {"PowerPoint Document", "Current User", "Pictures"}) {
        compoundfile::CCompoundFileStream stream(storage, name);
        if (stream.Failed()) {
            if (streams.empty()) return streams;
            continue;
        }
        streams.push_back({name, stream.ReadAll()});
    }
    return streams;
}

TEST(DamagedDecks, TheDecksTheLoaderOpensAreTheDecksThatConvert) {
    if (!std::filesystem::is_directory(BC_CORPUS_DIR))
        GTEST_SKIP() << "corpus folder " << BC_CORPUS_DIR << " is absent";
    CInstalled installed;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(BC_CORPUS_DIR))
        if (e.path().extension() == ".ppt") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    constexpr int kCopiesPerDeck = 8;
    CSeededRandom random(20240607);
    int copies = 0, opened = 0, converted = 0;
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        const Bytes file = bctest::FileBytes(path);
        const std::vector<compoundfile::CCompoundFileStreamData> streams = Streams(file);
        for (int copy = -1; copy < kCopiesPerDeck; ++copy) {
            Bytes deck = file;
            if (copy >= 0) {
                if (streams.empty()) break;
                std::vector<compoundfile::CCompoundFileStreamData> mutated = streams;
                Mutate(mutated.front().data, random);
                deck = compoundfile::WriteCompoundFile(mutated);
                ++copies;
            }
            // The copies take turns between the two export paths; the originals take the default.
            const wchar_t* version = copy >= 0 && copy % 2 == 1 ? L"9.0" : L"11.0";
            const Outcome outcome = Convert(deck, version);
            opened += outcome.opened;
            converted += outcome.opened && outcome.failure.empty();
            if (outcome.opened && !outcome.failure.empty())
                ADD_FAILURE() << name << (copy < 0 ? std::string() : ", copy " + std::to_string(copy)) << " under "
                              << U8(version) << ": the loader opens it, the export fails: " << outcome.failure;
        }
    }
    std::printf("%zu decks and %d mutated copies: %d opened, %d converted\n", files.size(), copies, opened, converted);
    EXPECT_GE(copies, 200);
}

}  // namespace
