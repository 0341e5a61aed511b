// The presentation side of the movie document: the movie tags of the presentation, the order
// of the slides it exports and the accessors every exporter reads. The movie of an export is
// made in export/MovieCreate.cpp, over the areas that make its slides.

#include "genswf/movie/LogFile.h"
#include "genswf/movie/Movie.h"
#include "genswf/movie/MovieImpl.h"
#include "genswf/utils/Exceptions.h"
#include "ppt/PptHelpers.h"

#include <cmath>

namespace genswf {

namespace {

// The presentation's Tags, AddRef'ed.
CComPtr<PowerPoint::Tags> PresentationTags(PowerPoint::_Presentation* presentation) {
    CComPtr<PowerPoint::Tags> tags;
    // Throws on a null presentation, on a failed call (negative HRESULT) or on a null result, so
    // callers always get a usable collection.
    if (!presentation || presentation->get_Tags(&tags) < 0 || !tags) THROW_PPT_EXCEPTION();
    return tags;
}

// Sets found to whether a tag of exactly this name exists; the value is empty when it does not, so
// callers must test found rather than the text.
std::wstring ReadTag(PowerPoint::_Presentation* presentation, const wchar_t* name, bool& found) {
    std::wstring value;
    found = GetTagValue(PresentationTags(presentation), name, value);
    return value;
}

// Only the exact text "1" turns a flag on: "0", "true", " 1" and a missing tag all read as false.
bool ReadFlagTag(PowerPoint::_Presentation* presentation, const wchar_t* name) {
    bool found = false;
    const std::wstring value = ReadTag(presentation, name, found);
    return found && value == L"1";
}

std::wstring ReadTargetTag(PowerPoint::_Presentation* presentation, const wchar_t* name) {
    bool found = false;
    const std::wstring value = ReadTag(presentation, name, found);
    // Only these four spellings are accepted, compared exactly: "_top" comes back as "_top", while
    // "_TOP", an empty value or a missing tag all yield "_self".
    for (const wchar_t* target : {L"_blank", L"_self", L"_parent", L"_top"})
        if (found && value == target) return value;
    return L"_self";
}

std::wstring ReadUrlTag(PowerPoint::_Presentation* presentation, const wchar_t* name) {
    bool found = false;
    const std::wstring value = ReadTag(presentation, name, found);
    // A missing tag gives an empty URL; a present one is trimmed, so a tag holding only spaces
    // also ends up empty.
    return found ? Trim(value) : std::wstring();
}

}  // namespace

// --- Tags ------------------------------------------------------------------------------------

bool GetTagValue(PowerPoint::Tags* tags, const std::wstring& name, std::wstring& value) {
    // A null collection means no tags and returns false, unlike PresentationTags, which throws.
    if (!tags) return false;
    LONG count = 0;
    if (tags->get_Count(&count) < 0) THROW_PPT_EXCEPTION();
    // The collection is indexed from 1 to count inclusive, and names are compared exactly, so a
    // name that differs only in case does not match.
    for (LONG i = 1; i <= count; ++i) {
        CBstr tagName;
        if (tags->Name(i, tagName.Out()) < 0) THROW_PPT_EXCEPTION();
        if (tagName.ToWString() != name) continue;
        CBstr text;
        // The value is fetched by name once the name is found; if that fetch fails, the scan goes
        // on and returns false when no later tag matches.
        if (tags->Item(CBstr(name), text.Out()) >= 0) {
            value = text.ToWString();
            return true;
        }
    }
    return false;
}

bool ReadLoopedPlaybackTag(PowerPoint::_Presentation* presentation) {
    return ReadFlagTag(presentation, L"GENSWF_MOVIE_LOOPED_PLAYBACK");
}

bool ReadOnClickUrlEnabledTag(PowerPoint::_Presentation* presentation) {
    return ReadFlagTag(presentation, L"GENSWF_MOVIE_ONCLICK_URL_ENABLED");
}

std::wstring ReadOnClickUrlTargetTag(PowerPoint::_Presentation* presentation) {
    return ReadTargetTag(presentation, L"GENSWF_MOVIE_ONCLICK_URL_TARGET");
}

std::wstring ReadOnClickUrlTag(PowerPoint::_Presentation* presentation) {
    return ReadUrlTag(presentation, L"GENSWF_MOVIE_ONCLICK_URL");
}

bool ReadPresentationEndUrlEnabledTag(PowerPoint::_Presentation* presentation) {
    return ReadFlagTag(presentation, L"GENSWF_MOVIE_PRESENTATION_END_URL_ENABLED");
}

std::wstring ReadPresentationEndUrlTargetTag(PowerPoint::_Presentation* presentation) {
    return ReadTargetTag(presentation, L"GENSWF_MOVIE_PRESENTATION_END_URL_TARGET");
}

std::wstring ReadPresentationEndUrlTag(PowerPoint::_Presentation* presentation) {
    return ReadUrlTag(presentation, L"GENSWF_MOVIE_PRESENTATION_END_URL");
}

// --- Slides ----------------------------------------------------------------------------------

void CollectSlidesInIndexOrder(PowerPoint::SlideRange* range, std::vector<CComPtr<PowerPoint::_Slide>>& slides) {
    // The output is rebuilt from scratch, and a null range yields an empty list.
    slides.clear();
    if (!range) return;
    LONG count = 0;
    if (range->get_Count(&count) < 0) THROW_PPT_EXCEPTION();
    std::vector<LONG> indexes;
    for (LONG i = 1; i <= count; ++i) {
        VARIANT position = PositionVariant(i);
        CComPtr<PowerPoint::_Slide> slide;
        const HRESULT hr = range->Item(position, &slide);
        // The position variant is cleared before the result is checked, so it is released even
        // when the next line throws.
        VariantClear(&position);
        if (hr < 0 || !slide) THROW_PPT_EXCEPTION();
        LONG index = 0;
        if (slide->get_SlideIndex(&index) < 0) THROW_PPT_EXCEPTION();
        // A slide listed twice is one slide of the movie.
        bool listed = false;
        // at starts past the end and becomes the first position holding a larger slide index, so
        // indexes stays sorted ascending and slides stays parallel to it; for example, items with
        // indexes 5, 2, 5, 3 give [5], then [2, 5], then the second 5 is skipped, then 3 goes in
        // at position 1 to give [2, 3, 5].
        std::size_t at = indexes.size();
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            if (indexes[k] == index) listed = true;
            if (indexes[k] > index && at == indexes.size()) at = k;
        }
        if (listed) continue;
        indexes.insert(indexes.begin() + static_cast<std::ptrdiff_t>(at), index);
        slides.insert(slides.begin() + static_cast<std::ptrdiff_t>(at), slide);
    }
}

// --- Construction ----------------------------------------------------------------------------

std::shared_ptr<CMovie> CMovie::CreateEmpty() {
    std::shared_ptr<CMovie> movie(new CMovie());
    // Both creation steps run before the movie is handed out.
    movie->CreateDocument();
    movie->CreateCollections();
    return movie;
}

CMovie::CMovie() = default;

CMovie::~CMovie() {
    // Slides and exporters hold plain pointers to this movie; they go first.
    m_effectFactory.reset();
    m_slides.clear();
}

// --- Accessors -------------------------------------------------------------------------------

float CMovie::GetSlideWidth() const { return m_settings ? m_settings->GetSlideWidth() : 720.0f; }
// Without settings the slide measures 720 by 540.
float CMovie::GetSlideHeight() const { return m_settings ? m_settings->GetSlideHeight() : 540.0f; }

float CMovie::ScaleX(float x) const {
    const float width = GetSlideWidth();
    // An empty slide has no scale; nothing may become infinite or NaN.
    if (!(width > 0.0f) || !std::isfinite(width)) return 0.0f;
    // Slide units are mapped to movie units: with a movie width of 1440 and a slide width of 720,
    // x = 10 becomes 20.
    return x * static_cast<float>(m_movieWidth) / width;
}

float CMovie::ScaleY(float y) const {
    const float height = GetSlideHeight();
    // The negated test also catches NaN, for which every comparison is false; a zero, negative or
    // infinite height gives 0 as well.
    if (!(height > 0.0f) || !std::isfinite(height)) return 0.0f;
    return y * static_cast<float>(m_movieHeight) / height;
}

// Without settings these read as an empty folder, zero qualities and a start frame of 0.
std::wstring CMovie::GetTempFolder() const { return m_settings ? m_settings->GetTempFolder() : std::wstring(); }
int CMovie::GetJpegQuality() const { return m_settings ? m_settings->GetJpegQuality() : 0; }
int CMovie::GetMp3Quality() const { return m_settings ? m_settings->GetMp3Quality() : 0; }
int CMovie::GetStartFrame() const { return m_settings ? m_settings->GetStartFrame() : 0; }

int CMovie::GetSlideStartFrame(int i) const {
    const int framesPerSlide = m_settings ? m_settings->GetFramesPerSlide() : 1;
    const int firstFrame = m_settings ? m_settings->GetFirstSlideFrame() : 0;
    // Slides are laid out framesPerSlide apart, starting at firstFrame: 10 frames per slide and a
    // first frame of 2 put slide 3 at frame 32, and without settings slide i starts at frame i.
    return framesPerSlide * i + firstFrame;
}

std::shared_ptr<CLogFile> CMovie::GetLogFile() const { return m_settings ? m_settings->GetLogFile() : nullptr; }

void CMovie::Log(const std::wstring& line) const {
    // With no settings or no log file, the line is dropped silently.
    if (auto log = GetLogFile()) log->WriteLine(line);
}

void CMovie::Warn(const std::wstring& text, const WarningPlace& place) const {
    // The place is put in front only when it is known, as "Warning: place: text"; the progress
    // sink gets the bare text and the place separately.
    Log(L"Warning: " + (place.IsKnown() ? place.Text() + L": " : std::wstring()) + text);
    if (m_progress) m_progress->AddWarning(text, place);
}

// An index at or past the end gives nullptr instead of throwing.
std::shared_ptr<CSlide> CMovie::GetSlide(std::size_t i) const { return i < m_slides.size() ? m_slides[i] : nullptr; }

std::wstring CMovie::AddImage(const std::wstring& file, const std::wstring& name) {
    // Throws when the movie has no implementation object to hold its images.
    if (!m_impl) throw CBaseException(0, LocatedMessage(L"No images collection", __FILE__, __LINE__));
    return m_impl->AddImage(file, name);
}

void CMovie::AddHyperlinkSource(const std::shared_ptr<CHyperlinkSource>& source) {
    // Null sources are ignored.
    if (source) m_hyperlinkSources.push_back(source);
}

}  // namespace genswf
