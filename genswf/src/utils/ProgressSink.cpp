// How warnings are made to name their place, kept, and folded for showing.

#include "genswf/utils/ProgressSink.h"

#include <cwctype>

namespace genswf {

namespace {

// How many of a fold's shapes its line lists; the rest are counted.
constexpr std::size_t kListedShapes = 3;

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

std::wstring WarningPlace::Text() const {
    if (slide <= 0) return std::wstring();
    std::wstring text = L"Slide " + std::to_wstring(slide);
    if (shape > 0) {
        text += L", shape " + std::to_wstring(shape);
        if (!shapeName.empty()) text += L" (" + shapeName + L")";
    } else if (!shapeName.empty()) {
        text += L", shape '" + shapeName + L"'";
    }
    return text;
}

void CProgressSink::NoteFileOfPlace(const std::wstring& path) {
    if (!m_place.IsKnown() || m_filePlaces.size() >= kMaxKeptWarnings) return;
    m_filePlaces[NameOfFile(path)] = m_place;
}

void CProgressSink::AddWarning(const std::wstring& reported, const WarningPlace& given, const WarningSubject& subject) {
    if (reported.empty()) return;
    // A file of the temporary folder is named by the place it was made for, never by its path.
    std::wstring text = reported;
    const WarningPlace* filePlace = nullptr;
    if (m_tempFolder.size() > 1) {
        for (std::size_t at; (at = text.find(m_tempFolder)) != std::wstring::npos;) {
            std::size_t end = at + m_tempFolder.size();
            if (end < text.size() && text[end] != L'/' && text[end] != L'\\') break;
            end = text.find_first_of(L" :,;)'\"", end);
            if (end == std::wstring::npos) end = text.size();
            const auto found = m_filePlaces.find(NameOfFile(text.substr(at, end - at)));
            if (found != m_filePlaces.end() && !filePlace) filePlace = &found->second;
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
    const WarningPlace place = given.IsKnown() ? given : filePlace ? *filePlace : m_place;
    const std::wstring where = place.Text();
    std::wstring full = where.empty() ? text : where + L": " + text;
    if (subject.IsKnown()) full += L" (" + subject.noun + L" " + subject.name + L")";

    if (m_allWarnings.size() >= kMaxKeptWarnings) {
        ++m_warningsNotKept;
        return;
    }
    if (!m_seen.insert(full).second) return;
    m_allWarnings.push_back(full);

    // Repeats on one slide are told apart by what they name, else by their shapes.
    const std::wstring shape = subject.IsKnown() ? subject.name
                               : place.shape > 0 ? std::to_wstring(place.shape) +
                                                       (place.shapeName.empty() ? L"" : L" (" + place.shapeName + L")")
                                                 : place.shapeName;
    auto [entry, added] = m_folds.try_emplace(std::to_wstring(place.slide) + L'\n' + KindOf(text));
    WarningFold& fold = entry->second;
    if (added) {
        fold.first = full;
        fold.text = text;
        fold.slide = place.slide;
        fold.noun = subject.IsKnown() ? subject.noun : L"shape";
        fold.line = m_warnings.size();
        if (fold.line < kMaxWarnings)
            m_warnings.push_back(full);
        else
            ++m_warningsLeftOut;
    }
    ++fold.count;
    if (!shape.empty() && fold.shapes.insert(shape).second && fold.listed.size() < kListedShapes)
        fold.listed.push_back(shape);
    if (added || fold.line >= kMaxWarnings) return;
    const std::wstring slide = std::to_wstring(fold.slide);
    if (fold.shapes.size() < 2) {
        m_warnings[fold.line] = fold.first + L" (" + std::to_wstring(fold.count) + L" times" +
                                (fold.slide > 0 ? L" on slide " + slide : L"") + L")";
        return;
    }
    // Several shapes: the line names the slide alone, then how many shapes and a few of them.
    std::wstring listed;
    for (const std::wstring& one : fold.listed) listed += (listed.empty() ? L"" : L", ") + one;
    if (fold.shapes.size() > fold.listed.size()) listed += L", \u2026";
    m_warnings[fold.line] = (fold.slide > 0 ? L"Slide " + slide + L": " + fold.text : fold.text) + L" (" +
                            std::to_wstring(fold.shapes.size()) + L" " + fold.noun + L"s: " + listed + L")";
}

}  // namespace genswf
