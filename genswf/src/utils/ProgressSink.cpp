// How warnings are made to name their place, kept, and folded for showing.

#include "genswf/utils/ProgressSink.h"

#include <cwctype>

namespace genswf {

namespace {

// "Slide 3: " or "Slide 3, shape ...", not a sentence about a slide ("slide 257 is missing").
bool StartsWithSlide(const std::wstring& text, std::size_t at) {
    if (text.compare(at, 6, L"Slide ") != 0 && text.compare(at, 6, L"slide ") != 0) return false;
    std::size_t end = at + 6;
    while (end < text.size() && std::iswdigit(text[end])) ++end;
    return end > at + 6 && end < text.size() && (text[end] == L',' || text.compare(end, 2, L": ") == 0);
}

// "Slide 3, shape 2 (Title 1): rest" gives the place and the rest; the loader's "slide 3: ..."
// counts as well. One label before the place ("Drawing: Slide 3: ...") goes after it.
bool SplitPlace(const std::wstring& text, std::wstring& place, std::wstring& rest) {
    std::size_t at = 0;
    std::wstring label;
    if (!StartsWithSlide(text, 0)) {
        const std::size_t colon = text.find(L": ");
        if (colon == std::wstring::npos || colon > 40 || !StartsWithSlide(text, colon + 2)) return false;
        for (std::size_t i = 0; i < colon; ++i)
            if (std::iswdigit(text[i])) return false;
        label = text.substr(0, colon);
        at = colon + 2;
    }
    const std::size_t end = text.find(L": ", at);
    place = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
    place[0] = L'S';
    rest = end == std::wstring::npos ? std::wstring() : text.substr(end + 2);
    if (!label.empty()) rest = rest.empty() ? label : label + L": " + rest;
    return true;
}

// "Slide 3" of "Slide 3, shape 2 (Title 1)".
std::wstring SlideOf(const std::wstring& place) {
    if (place.compare(0, 6, L"Slide ") != 0) return std::wstring();
    std::size_t end = 6;
    while (end < place.size() && std::iswdigit(place[end])) ++end;
    return end > 6 ? place.substr(0, end) : std::wstring();
}

// The kind of a warning: its text with every number made one, so that the same fault of shapes
// 117841 and 117842 is one kind.
std::wstring KindOf(const std::wstring& text) {
    std::wstring kind;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!std::iswdigit(text[i])) {
            kind += text[i];
            continue;
        }
        kind += L'#';
        while (i + 1 < text.size() && std::iswdigit(text[i + 1])) ++i;
    }
    return kind;
}

std::wstring NameOfFile(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

void CProgressSink::SetTemporaryFolder(const std::wstring& folder) {
    m_tempFolder = folder;
    while (m_tempFolder.size() > 1 && (m_tempFolder.back() == L'/' || m_tempFolder.back() == L'\\'))
        m_tempFolder.pop_back();
}

void CProgressSink::NoteFileOfPlace(const std::wstring& path) {
    if (m_place.empty() || m_filePlaces.size() >= kMaxKeptWarnings) return;
    m_filePlaces[NameOfFile(path)] = m_place;
}

void CProgressSink::AddWarning(const std::wstring& reported) {
    if (reported.empty()) return;
    // A file of the temporary folder is named by the place it was made for, never by its path.
    std::wstring text = reported;
    std::wstring filePlace;
    if (m_tempFolder.size() > 1) {
        for (std::size_t at; (at = text.find(m_tempFolder)) != std::wstring::npos;) {
            std::size_t end = at + m_tempFolder.size();
            if (end < text.size() && text[end] != L'/' && text[end] != L'\\') break;
            end = text.find_first_of(L" :,;)'\"", end);
            if (end == std::wstring::npos) end = text.size();
            const auto found = m_filePlaces.find(NameOfFile(text.substr(at, end - at)));
            if (found != m_filePlaces.end() && filePlace.empty()) filePlace = found->second;
            std::size_t from = at;
            if (from > 0 && end < text.size() && (text[from - 1] == L'\'' || text[from - 1] == L'"') &&
                text[end] == text[from - 1]) {
                --from;
                ++end;
            }
            if (from > 0 && text[from - 1] == L' ' && (end == text.size() || text[end] == L':' || text[end] == L' '))
                --from;
            text.erase(from, end - from);
        }
    }
    std::wstring place;
    std::wstring rest;
    if (!SplitPlace(text, place, rest)) {
        place = filePlace.empty() ? m_place : filePlace;
        rest = text;
    }
    const std::wstring full = place.empty() ? rest : rest.empty() ? place : place + L": " + rest;

    if (m_allWarnings.size() >= kMaxKeptWarnings) {
        ++m_warningsNotKept;
        return;
    }
    if (!m_seen.insert(full).second) return;
    m_allWarnings.push_back(full);

    const std::wstring slide = SlideOf(place);
    auto [entry, added] = m_folds.try_emplace(slide + L'\n' + KindOf(rest));
    WarningFold& fold = entry->second;
    if (added) {
        fold.first = full;
        fold.slide = slide;
        fold.count = 1;
        fold.line = m_warnings.size();
        if (fold.line < kMaxWarnings)
            m_warnings.push_back(full);
        else
            ++m_warningsLeftOut;
        return;
    }
    ++fold.count;
    if (fold.line >= kMaxWarnings) return;
    std::wstring on = fold.slide;
    if (!on.empty()) on = L" on s" + on.substr(1);
    m_warnings[fold.line] = fold.first + L" (" + std::to_wstring(fold.count) + L" times" + on + L")";
}

}  // namespace genswf
