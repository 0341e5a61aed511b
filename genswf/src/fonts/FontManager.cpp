// Which embedded font shows a character: the requested faces first, then the stand-by faces of
// the character's kind; every font is made once per export and shared by every key that resolves
// to its face.
#include "genswf/fonts/FontManager.h"

#include "genswf/movie/Movie.h"
#include "genswf/movie/MovieObjects.h"
#include "genswf/ppt/PptFont.h"

#include "libpptparser/PptAtoms.h"
#include "libpptparser/Presentation.h"

#include "fonts/FaceChoice.h"

#include <algorithm>
#include <cwchar>

namespace genswf {

void FontNameList::Add(const std::wstring& name) {
    // Empty names, names already listed, and names beyond kMaxNames are dropped silently, so the
    // first occurrence keeps its place.
    if (name.empty() || count >= kMaxNames) return;
    for (int i = 0; i < count; ++i)
        if (names[i] == name) return;
    names[count++] = name;
}

CFontManager::CFontManager(CMovie* movie) : m_movie(movie), m_objects(std::make_shared<CObjectsCollection>(movie)) {}

CFontManager::~CFontManager() = default;

std::shared_ptr<CFontManager> CFontManager::Create(CMovie* movie) { return std::make_shared<CFontManager>(movie); }

FontNameList CFontManager::MakeFontNameList(const CPptFont& pptFont, bool asciiFirst) {
    FontNameList list;
    // Only -1, Office's true value, counts as bold or italic; any other value counts as not set.
    list.bold = pptFont.GetBold() == -1;
    list.italic = pptFont.GetItalic() == -1;
    // The ASCII name leads when asciiFirst is set; otherwise it comes last. The other four names
    // keep the same relative order.
    if (asciiFirst) {
        list.Add(pptFont.GetNameAscii());
        list.Add(pptFont.GetName());
        list.Add(pptFont.GetNameComplexScript());
        list.Add(pptFont.GetNameOther());
        list.Add(pptFont.GetNameFarEast());
    } else {
        list.Add(pptFont.GetName());
        list.Add(pptFont.GetNameComplexScript());
        list.Add(pptFont.GetNameOther());
        list.Add(pptFont.GetNameFarEast());
        list.Add(pptFont.GetNameAscii());
    }
    return list;
}

std::shared_ptr<SwfFont> CFontManager::FindFontForChar(const FontNameList& nameList, std::uint32_t code, int kind) {
    // Named faces are tried in list order. The first that has the character wins, and the stand-by
    // faces of the kind are tried only after all of them fail.
    for (int i = 0; i < nameList.count && i < FontNameList::kMaxNames; ++i) {
        std::shared_ptr<SwfFont> font = FindOrCreateFont(nameList.names[i], nameList.bold, nameList.italic, code, kind);
        if (font) return font;
    }
    if (std::shared_ptr<SwfFont> font = FindFontByKind(code, kind, nameList.bold, nameList.italic)) return font;
    // Neither the named faces nor the stand-by ones have it: the installed face that the slide
    // pictures and the text layout draw it in (a face of another script, say).
    const fonts::CharFace face = fonts::FaceForChar(nameList.count > 0 ? nameList.names[0] : std::wstring(),
                                                    std::wstring(), nameList.bold, nameList.italic, char32_t(code));
    if (!face.found) return nullptr;
    return FindOrCreateFont(face.faceName, nameList.bold, nameList.italic, code, kind);
}

void CFontManager::NoteMissingChars(const WarningPlace& where, const std::wstring& fontName,
                                    const std::wstring& chars) {
    if (chars.empty()) return;
    // Notes are merged by warning place and font name, and each character is kept once. Two notes
    // of "ab" and "bc" at one place give "abc".
    auto found = std::find_if(m_missingChars.begin(), m_missingChars.end(),
                              [&](const MissingChars& m) { return m.where == where && m.fontName == fontName; });
    if (found == m_missingChars.end()) {
        m_missingChars.push_back({where, fontName, std::wstring()});
        // The entry just added is the last one, so found points at it.
        found = m_missingChars.end() - 1;
    }
    for (wchar_t c : chars)
        if (found->chars.find(c) == std::wstring::npos) found->chars += c;
}

void CFontManager::WarnMissingChars() {
    for (const MissingChars& missing : m_missingChars) {
        std::wstring codes;
        for (wchar_t c : missing.chars) {
            wchar_t code[16];
            // Each character is written as U+ and at least four hex digits, separated by spaces:
            // "é" gives "U+00E9".
            std::swprintf(code, 16, L"%sU+%04X", codes.empty() ? L"" : L" ", unsigned(c));
            codes += code;
        }
        const std::wstring font = missing.fontName.empty() ? std::wstring() : L" of its text in " + missing.fontName;
        // Without a movie nothing is warned, but the notes are still dropped below.
        if (m_movie)
            m_movie->Warn(L"no font the movie can embed has the character(s) " + missing.chars + L" (" + codes + L")" +
                              font + L"; their places stay blank.",
                          missing.where);
    }
    // Clearing means each missing character is reported once per ExportFonts call.
    m_missingChars.clear();
}

std::shared_ptr<SwfFont> CFontManager::FindFontByKind(std::uint32_t code, int kind, bool bold, bool italic) {
    const CFontTable* table = CFontTable::GetGlobal();
    if (!table) return nullptr;
    // Any kind other than text searches the picture stand-by names.
    for (const std::wstring& name : table->GetNamesOfKind(kind == kFontKindText ? kFontKindText : kFontKindPicture)) {
        std::shared_ptr<SwfFont> font = FindOrCreateFont(name, bold, italic, code, kind);
        if (font) return font;
    }
    return nullptr;
}

std::shared_ptr<SwfFont> CFontManager::FindOrCreateFont(const FontKey& key, std::uint32_t code, int kind) {
    return FindOrCreateFont(key.name, key.bold, key.italic, code, kind);
}

std::shared_ptr<SwfFont> CFontManager::FindOrCreateFont(const std::wstring& name, bool bold, bool italic,
                                                        std::uint32_t code, int kind) {
    // Every character of a run comes through here: the key's parts are compared where they
    // lie rather than copied into a key first.
    bool keyKnown = false;
    std::shared_ptr<SwfFont> standBy;
    std::shared_ptr<SwfFont> own;
    for (const FontEntry& entry : m_entries) {
        // All three key parts must match; a key's own font wins over a stand-by font, and the
        // first matching stand-by is kept in case no own font has the character.
        if (entry.key.bold != bold || entry.key.italic != italic || entry.key.name != name) continue;
        keyKnown = true;
        if (!entry.font->HasChar(code)) continue;
        if (!entry.font->IsFallback()) {
            own = entry.font;
            break;
        }
        if (!standBy) standBy = entry.font;
    }
    if (own) {
        own->AddChar(code);
        return own;
    }
    // A stand-by font is used only for the kind it stands by for.
    if (standBy && standBy->GetFallbackKind() == kind) {
        standBy->AddChar(code);
        return standBy;
    }
    // This key has had its font; it cannot show the character.
    if (keyKnown) return nullptr;

    std::shared_ptr<SwfFont> created = SwfFont::Create(m_movie, name, bold, italic, kind);
    if (!created) return nullptr;
    std::shared_ptr<SwfFont> chosen;
    for (const FontEntry& entry : m_entries)
        if (entry.font->IsSameFace(*created)) {
            chosen = entry.font;
            break;
        }
    if (!chosen) chosen = created;
    m_entries.push_back({FontKey{name, bold, italic}, chosen});
    // The key is recorded before this test, so a font without the character still answers later
    // lookups for other characters.
    if (!chosen->HasChar(code)) return nullptr;
    chosen->AddChar(code);
    return chosen;
}

std::shared_ptr<SwfFont> CFontManager::FindFontFromCharacterStyle(const libpptparser::CTextFrame* parsedTextFrame,
                                                                  std::uint32_t position, int kind) {
    // Character-style fonts are used only when enabled and when the parsed frame has styles;
    // otherwise null sends the caller to its other lookups.
    if (!m_useCharacterStyleFonts || !parsedTextFrame || !parsedTextFrame->HasCharacterStyles()) return nullptr;
    const std::wstring& text = parsedTextFrame->GetText();
    // PowerPoint's text and the saved copy's may disagree in length.
    if (position >= text.size()) return nullptr;
    const std::uint32_t character = std::uint32_t(text[position]);
    std::shared_ptr<libpptparser::CCharacterStyle> style;
    if (!parsedTextFrame->FindCharacterStyle(position, style) || !style) return nullptr;
    if (!style->GetFont() && !style->GetSymbolFont()) return nullptr;
    std::shared_ptr<libpptparser::CPptFontEntityAtom> entity;
    // The symbol font is used only for symbol characters and only when the style has one; else the
    // style's main font.
    if (kind == kFontKindSymbol && style->GetSymbolFont())
        entity = style->GetSymbolFont();
    else
        entity = style->GetFont();
    if (!entity) return nullptr;
    // Bit 1 of the font style is bold and bit 2 is italic: a style of 3 is both.
    const bool bold = (style->GetFontStyle() & 1) != 0;
    const bool italic = (style->GetFontStyle() & 2) != 0;
    // The named font is tried with no kind, so it never matches a stand-by font; if it fails, the
    // stand-by faces of the requested kind are tried.
    std::shared_ptr<SwfFont> font = FindOrCreateFont({entity->GetFaceName(), bold, italic}, character, kFontKindNone);
    if (!font) font = FindFontByKind(character, kind, bold, italic);
    return font;
}

std::shared_ptr<SwfFont> CFontManager::FindFontFromCharacterStyle(const libpptparser::CShape* parsedShape,
                                                                  std::uint32_t position, int kind) {
    if (!parsedShape) return nullptr;
    std::shared_ptr<libpptparser::CTextFrame> frame = parsedShape->GetTextFrame();
    return FindFontFromCharacterStyle(frame.get(), position, kind);
}

std::vector<std::shared_ptr<SwfFont>> CFontManager::UsedFonts() const {
    // A font shared by several keys is one face: it is written once, or the movie would define
    // one id twice.
    std::vector<std::shared_ptr<SwfFont>> fonts;
    // Only fonts with used characters are written, each once even when several keys share it.
    for (const FontEntry& entry : m_entries)
        if (entry.font->HasUsedChars() && std::find(fonts.begin(), fonts.end(), entry.font) == fonts.end())
            fonts.push_back(entry.font);
    return fonts;
}

void CFontManager::ExportFonts(const std::wstring& folder) {
    // Missing characters are warned about before the fonts are saved, and the notes are cleared.
    WarnMissingChars();
    for (const std::shared_ptr<SwfFont>& font : UsedFonts()) {
        font->SaveFontFile(folder);
        std::shared_ptr<CFontObject> definition = m_objects->AddFont();
        // The font id serves both as the definition's id and as its name.
        definition->SetId(font->GetId());
        definition->src = font->GetFileName();
        definition->name = font->GetId();
        definition->chars = font->GetUsedChars();
    }
}

void CFontManager::WriteFontElements(const XmlNodePtr& parent) {
    // Writes the same set of fonts that ExportFonts saves.
    for (const std::shared_ptr<SwfFont>& font : UsedFonts()) font->WriteXml(parent);
}

}  // namespace genswf
