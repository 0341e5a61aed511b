#include "fonts/FaceChoice.h"

#include "fonts/SystemFonts.h"

#include <iterator>
#include <vector>

namespace fonts {
namespace {

bool IsSymbolCode(char32_t code) { return code >= 0xF020 && code <= 0xF0FF; }

CharFace Found(const std::wstring& name, std::shared_ptr<const CFontMetrics> metrics) {
    CharFace face;
    face.faceName = name;
    face.metrics = std::move(metrics);
    face.found = true;
    return face;
}

}  // namespace

bool IsUndrawnChar(char32_t code) { return code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0); }

CharFace FaceForChar(const std::wstring& faceName, const std::wstring& farEastName, bool bold, bool italic,
                     char32_t code) {
    std::shared_ptr<const CFontMetrics> own = GetFontMetrics(faceName, bold, italic);
    if (own->HasChar(code) || IsUndrawnChar(code)) return Found(faceName, own);

    // The movie's stand-by faces, in its order, then fontconfig's choice by coverage.
    static const wchar_t* const kTextStandBy[] = {L"Arial"};
    static const wchar_t* const kSymbolStandBy[] = {L"Symbol", L"Webdings", L"Wingdings", L"Wingdings 2",
                                                    L"Wingdings 3"};
    std::vector<std::wstring> names;
    if (IsSymbolCode(code)) {
        // The movie asks symbol codes only of faces with a symbol map, the stand-by first.
        names.assign(std::begin(kSymbolStandBy), std::end(kSymbolStandBy));
    } else {
        if (!farEastName.empty()) names.push_back(farEastName);
        names.insert(names.end(), std::begin(kTextStandBy), std::end(kTextStandBy));
    }
    const std::wstring covering = FindFaceCovering(faceName, bold, italic, code);
    if (!covering.empty()) names.push_back(covering);
    for (const std::wstring& name : names) {
        std::shared_ptr<const CFontMetrics> metrics = GetFontMetrics(name, bold, italic);
        if (metrics->HasChar(code)) return Found(name, metrics);
    }
    CharFace missing;
    missing.faceName = faceName;
    missing.metrics = own;
    return missing;
}

}  // namespace fonts
