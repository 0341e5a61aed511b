// Text of real decks on the slide-shape path: the movie shows each word in the face the host
// drew it with, where the host's layout put it, and the saved copy's character styles are asked
// only inside the saved copy's own text.
#include "TextPathFixture.h"

#include "fonts/FaceChoice.h"
#include "genswf/ppt/PptFont.h"
#include "libpptparser/Presentation.h"
#include "powerpoint/loader/PptLoader.h"

#include <filesystem>

using namespace textpaths;

namespace {

// A deck loaded from a file and the movie of all its slides.
struct LoadedDeck {
    PowerPoint::Loader::LoadResult loaded;
    CScratchFolder scratch;
    std::shared_ptr<CMovie> movie;

    explicit LoadedDeck(const std::filesystem::path& file, bool characterStyleFonts = false) {
        loaded = PowerPoint::Loader::LoadPresentation(file.string());
        auto settings = CExportSettings::Create(loaded.document->Presentation());
        settings->SetTempFolder(scratch.FolderPath());
        settings->SetUseCharacterStyleFonts(characterStyleFonts);
        settings->ReadSlides(nullptr);
        movie = CMovie::Create(settings);
    }

    CHostShape* Host(std::size_t slide, std::size_t shape) const {
        return loaded.document->Slides().at(slide)->shapes.at(shape);
    }

    std::shared_ptr<CShape> SlideShape(std::size_t slide, std::size_t shape) const {
        CComPtr<PowerPoint::Shape> itf = Host(slide, shape)->Interface();
        return CShape::Create(itf.Get(), movie->GetSlide(slide).get(), int(shape));
    }
};

std::filesystem::path SampleDeck() { return std::filesystem::path(BC_SOURCE_DIR) / "examples" / "sample.ppt"; }

// The text fields of every word of the shape's sprites, line by line.
std::vector<std::vector<CRefPtr<SwfTextField>>> FieldsByLine(CShapeTextIndex& index) {
    std::vector<std::vector<CRefPtr<SwfTextField>>> lines;
    for (std::size_t i = 0; i < index.GetTextSpriteCount(); ++i)
        for (const auto& paragraph : index.GetTextSprite(i)->GetParagraphs())
            for (const auto& line : paragraph->lines) {
                lines.emplace_back();
                for (const auto& word : line->words)
                    lines.back().insert(lines.back().end(), word->fields.begin(), word->fields.end());
            }
    return lines;
}

}  // namespace

// The runs of the sample name one font for their text and another in the record's legacy ANSI
// slot. The host draws with the run's font, and so must the movie: each word is shown in the face
// the host measured it with, so it ends where the layout starts the next word.
TEST(DeckText, WordsUseTheFaceTheHostDrewAndMeetTheNextWord) {
    REQUIRE_TEXT_FONTS();
    LoadedDeck deck(SampleDeck());
    const auto& slides = deck.loaded.document->Slides();
    ASSERT_EQ(4u, slides.size());

    int fields = 0;
    for (std::size_t s = 0; s < slides.size(); ++s) {
        for (std::size_t k = 0; k < slides[s]->shapes.size(); ++k) {
            const CHostShape* host = deck.Host(s, k);
            if (host->data.hasTextFrame != msoTrue || host->data.text.text.empty()) continue;
            SCOPED_TRACE("slide " + std::to_string(s + 1) + " shape " + std::to_string(k + 1));
            const FontData& run = host->data.text.charFonts.front();
            EXPECT_EQ(run.name, run.nameAscii);
            EXPECT_EQ(run.name, run.nameOther);

            std::shared_ptr<CShape> shape = deck.SlideShape(s, k);
            if (!shape->GetTextIndex()) continue;
            for (const auto& line : FieldsByLine(*shape->GetTextIndex())) {
                for (std::size_t i = 0; i < line.size(); ++i) {
                    const SwfTextField& field = *line[i];
                    const CPptFont& font = *field.GetStyle()->GetPptFont();
                    auto drawn =
                        fonts::GetFontMetrics(font.GetName(), font.GetBold() == msoTrue, font.GetItalic() == msoTrue);
                    ASSERT_TRUE(drawn);
                    EXPECT_EQ(U8(drawn->FamilyName()), U8(field.GetStyle()->GetFont()->GetFamilyName()))
                        << U8(field.GetText());
                    ++fields;
                    if (i + 1 == line.size()) continue;
                    const float end = field.GetLeft() + field.GetStyle()->GetTextWidth(field.GetText());
                    EXPECT_NEAR(line[i + 1]->GetLeft(), end, 0.25f)
                        << U8(field.GetText()) << " | " << U8(line[i + 1]->GetText());
                }
            }
        }
    }
    EXPECT_GT(fields, 30);
}

// With fonts from the saved copy's character styles, the lookups ask the parsed frame only
// inside its own text, and where PowerPoint's text runs longer (a field shows its value) the rest
// takes the run's own font: no character of PowerPoint's text is lost.
TEST(DeckText, CharacterStyleLookupsStayInsideTheSavedText) {
    REQUIRE_TEXT_FONTS();
    const std::filesystem::path corpus(BC_CORPUS_DIR);
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const std::wstring value = L"1234567890";
    int frames = 0;
    for (const char* name : {"text_shapes.ppt", "slide_master.ppt", "WithLinks.ppt"}) {
        LoadedDeck deck(corpus / name, true);
        CFontManager& manager = *deck.movie->GetFontManager();
        ASSERT_TRUE(manager.GetUseCharacterStyleFonts());
        const auto& slides = deck.loaded.document->Slides();
        for (std::size_t s = 0; s < slides.size(); ++s) {
            for (std::size_t k = 0; k < slides[s]->shapes.size(); ++k) {
                CHostShape* host = deck.Host(s, k);
                if (host->data.hasTextFrame != msoTrue || host->data.text.text.empty()) continue;
                std::shared_ptr<CShape> probe = deck.SlideShape(s, k);
                if (!probe->GetParsedLink().HasTextFrame()) continue;
                std::shared_ptr<libpptparser::CTextFrame> frame = probe->GetParsedLink().GetTextFrame();
                if (!frame || !frame->HasCharacterStyles()) continue;
                SCOPED_TRACE(std::string(name) + " slide " + std::to_string(s + 1) + " shape " + std::to_string(k + 1));
                ++frames;

                const std::wstring& saved = frame->GetText();
                for (std::uint32_t p = 0; p < saved.size(); ++p) {
                    auto font = manager.FindFontFromCharacterStyle(frame.get(), p, kFontKindText);
                    if (font) {
                        EXPECT_TRUE(font->HasChar(saved[p])) << p;
                    }
                }
                for (std::uint32_t p : {std::uint32_t(saved.size()), std::uint32_t(saved.size() + 7), 0xFFFFFFFFu})
                    EXPECT_FALSE(manager.FindFontFromCharacterStyle(frame.get(), p, kFontKindText)) << p;

                // The slide shows a field's value in place of its first character: PowerPoint's
                // text is longer than the saved copy's, and every position after it is shifted.
                host->data.text.fields.push_back({TextFieldData::SlideNumber, 0, value});
                host->data.text.ExpandFields();
                ASSERT_EQ(saved.size() + value.size() - 1, host->data.text.text.size());
                std::shared_ptr<CShape> shape = deck.SlideShape(s, k);
                ASSERT_TRUE(shape->GetTextIndex());
                // Paragraph marks and other controls show as nothing, whether a face has them or not.
                auto printable = [](const std::wstring& text) {
                    std::wstring out;
                    for (wchar_t c : text)
                        if (c >= 0x20) out += c;
                    return U8(out);
                };
                std::wstring shown;
                for (const auto& line : FieldsByLine(*shape->GetTextIndex()))
                    for (const auto& field : line) shown += field->GetText();
                EXPECT_EQ(printable(host->data.text.text), printable(shown));
            }
        }
    }
    EXPECT_GE(frames, 5);
}

// A deck of Japanese lines in a Latin face: each character is shown by the face the host's
// layout measured it with, so every field starts where the layout put its first character; the
// ideograph beyond the 16-bit range (U+20B9F) is one character, kept in the text although no
// installed face has it, and named in the one warning.
TEST(DeckText, LinesOfAnotherScriptShowInTheFaceTheLayoutChose) {
    REQUIRE_TEXT_FONTS();
    const std::filesystem::path file = std::filesystem::path(BC_CORPUS_DIR) / "54880_chinese.ppt";
    // The corpus lies beside the clone, not in it: absent, the test says so; present, the deck the
    // corpus table names must be there.
    if (!std::filesystem::is_directory(BC_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << BC_CORPUS_DIR;
    ASSERT_TRUE(std::filesystem::exists(file)) << "the corpus has no " << file;
    REQUIRE_CJK_FACE();
    LoadedDeck deck(file);
    const wchar_t rare = wchar_t(0x20B9F);
    const std::wstring lines[] = {L"Single byte",
                                  L"\u8907\u6570\u306E\u6587\u5B57",
                                  L"\u30AB\u30BF\u30AB\u30CA",
                                  L"\uFF8A\uFF9D\uFF76\uFF78",
                                  L"\u8868\u5341\u30BD",
                                  std::wstring(1, rare),
                                  L"\u8868Mix\u30D1\uFF8B\uFF9F" + std::wstring(1, rare)};
    const CHostShape* host = deck.Host(0, 0);
    std::wstring expected;
    for (const std::wstring& line : lines) expected += (expected.empty() ? L"" : L"\r") + line;
    ASSERT_EQ(U8(host->data.text.text), U8(expected));

    std::shared_ptr<CShape> shape = deck.SlideShape(0, 0);
    ASSERT_TRUE(shape->GetTextIndex());
    const std::vector<Face> faces =
        IndexFaces(*shape->GetTextIndex(), deck.movie->CreateElement(deck.movie->GetObjectsElement(), L"test"));
    ExpectAtLayout(faces, host);
    std::wstring shown;
    for (const Face& face : faces)
        for (wchar_t c : face.text)
            if (c >= 0x20) shown += c;
    std::wstring printable;
    for (wchar_t c : expected)
        if (c != L'\r') printable += c;
    EXPECT_EQ(U8(shown), U8(printable));

    std::unique_ptr<fonts::layout::CTextLayout> layout = TextSlide::Layout(host);
    for (int k = 0; k < layout->TextLength(); ++k) {
        const wchar_t c = layout->Text()[std::size_t(k)];
        if (c < 0x20 || c == L' ') continue;
        EXPECT_EQ(layout->Char(k).hasGlyph, c != rare) << k;
    }
    deck.movie->GetFontManager()->ExportFonts(deck.scratch.FolderPath());
    const std::vector<std::wstring>& warnings = deck.movie->GetProgressSink()->GetWarnings();
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::wstring::npos, warnings[0].find(L"U+20B9F"));
}

// The movie's text fields show a shape's text as the host lays it out and draws it: body text
// that overflows its slide placeholder at the size it was fitted to on loading, and a placeholder
// drawn as an oval inside the oval's text rectangle (3163 to 18437 of 21600 each way), its insets
// inside that.
TEST(DeckText, TheMovieShowsTextAtTheHostsSizeInItsShapesTextRectangle) {
    REQUIRE_TEXT_FONTS();
    struct Case {
        const char* what;
        uint16_t shapeType;
        std::u16string text;
        bool fitted;  // else at its stored 18 points
        float inset;  // of the text rectangle from each side, a fraction of the frame
        int lines;    // at least
        std::vector<std::pair<uint16_t, uint32_t>> props = {};
        testdeck::Bytes complex = {};
    };
    // A freeform's points (a diamond) and its one text rectangle, a quarter in from each side.
    testdeck::Bytes points = {4, 0, 4, 0, 8, 0}, rect = {1, 0, 1, 0, 16, 0};
    for (int v : {10800, 0, 21600, 10800, 10800, 21600, 0, 10800}) testrec::Append32(points, v);
    for (int v : {5400, 5400, 16200, 16200}) testrec::Append32(rect, v);
    testdeck::Bytes freeform = points;
    freeform.insert(freeform.end(), rect.begin(), rect.end());
    const Case cases[] = {
        {"overflowing body text", 1,
         u"one two three four five six\rseven eight nine ten eleven\rtwelve thirteen fourteen\rfifteen sixteen", true,
         0, 4},
        {"an oval placeholder", 3, u"one two", false, 3163.0f / 21600, 1},
        {"a freeform that states its text rectangle",
         0,
         u"one two",
         true,
         0.25f,
         1,
         {{0x8145, uint32_t(points.size())}, {0x8157, uint32_t(rect.size())}},
         freeform},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testdeck::Deck file;
        // 144 x 72 points at 72, 72.
        file.slides.push_back(testdeck::Slide(
            {testdeck::SpShape(c.shapeType, 1025, 0xA00,
                               {testdeck::Opt(c.props, c.complex), testdeck::ClientAnchor(576, 576, 1728, 1152),
                                testdeck::ClientData({testdeck::Placeholder(14, 1)}), testdeck::TextBox(1, c.text)})}));
        CScratchFolder folder;
        const std::filesystem::path path = std::filesystem::path(folder.FolderPath()) / "deck.ppt";
        {
            const std::vector<std::uint8_t> bytes = file.SavedFile();
            std::FILE* f = std::fopen(path.string().c_str(), "wb");
            ASSERT_TRUE(f);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        LoadedDeck deck(path);
        const CHostShape* host = deck.Host(0, 0);
        ASSERT_EQ(host->data.text.text.size(), c.text.size());
        const float size = host->data.text.charFonts.front().size;
        if (c.fitted)
            EXPECT_LT(size, 18.0f) << "the text overflows at its stored size";
        else
            EXPECT_FLOAT_EQ(size, 18.0f);

        std::shared_ptr<CShape> shape = deck.SlideShape(0, 0);
        ASSERT_TRUE(shape->GetTextIndex());
        const float left = 72 + c.inset * 144 + 7.2f, top = 72 + c.inset * 72 + 3.6f;
        int lines = 0;
        for (const auto& line : FieldsByLine(*shape->GetTextIndex())) {
            ++lines;
            for (const auto& field : line) {
                SCOPED_TRACE(U8(field->GetText()));
                EXPECT_FLOAT_EQ(field->GetStyle()->GetSize(), size);
                EXPECT_GE(field->GetLeft(), left - 0.01f) << "the text starts left of its text rectangle";
                EXPECT_GE(field->GetTop(), top - 0.01f) << "the text starts above its text rectangle";
            }
        }
        EXPECT_GE(lines, c.lines);
    }
}
