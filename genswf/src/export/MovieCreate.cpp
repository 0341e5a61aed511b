// The movie of one export, made from the export settings: the effect registry and exporters,
// the font manager and the slides to export. It is made here, above the areas it draws on;
// movie/ holds the document alone.

#include "genswf/animation/EffectExporter.h"
#include "genswf/animation/EffectRegistry.h"
#include "genswf/fonts/FontManager.h"
#include "genswf/movie/Movie.h"
#include "genswf/movie/MovieImpl.h"
#include "genswf/ppt/PptPresentation.h"
#include "genswf/slides/Slide.h"
#include "genswf/utils/Exceptions.h"

#include <algorithm>

namespace genswf {

std::shared_ptr<CMovie> CMovie::Create(const std::shared_ptr<CExportSettings>& settings) {
    // Null settings are refused here because the constructor reads them straight away. Every step
    // runs in the constructor, so any failure there throws out of Create and returns no movie.
    if (!settings) throw CBaseException(0, LocatedMessage(L"No export settings", __FILE__, __LINE__));
    return std::shared_ptr<CMovie>(new CMovie(settings));
}

// The steps below run in order because later ones use earlier ones. m_progress is set before
// slides are collected. The effect registry exists before the exporter factory is made and before
// IsObjectExportEnabled can be asked.
CMovie::CMovie(std::shared_ptr<CExportSettings> settings)
    : m_impl(std::make_unique<CMovieImpl>(settings)),
      m_presentation(settings->GetPresentation()),
      m_settings(settings) {
    m_fontManager = CFontManager::Create(this);
    m_fontManager->SetUseCharacterStyleFonts(settings->GetUseCharacterStyleFonts());
    // A negative width or height from the settings becomes 0 instead of wrapping to a huge
    // unsigned value: -5 gives 0, and 800 stays 800.
    m_movieWidth = static_cast<unsigned>(std::max(0, settings->GetMovieWidth()));
    m_movieHeight = static_cast<unsigned>(std::max(0, settings->GetMovieHeight()));

    // The frame rate and time margin are fixed here, not taken from the settings.
    m_frameRate = 10;
    m_timeMargin = 2.0f;
    m_automaticTransitionDelay = settings->GetAutomaticSlideTransitionDelay();

    PowerPoint::_Presentation* presentation = m_presentation ? m_presentation->GetPresentationPtr() : nullptr;
    CComPtr<PowerPoint::_Presentation> presentationHolder;
    // Attach takes over the pointer without adding a reference, so the holder releases it when the
    // constructor returns. The raw pointer is used only until then.
    presentationHolder.Attach(presentation);
    // With no PowerPoint presentation, none of the link or end-address tags are read, so those
    // members keep the values they already had.
    if (presentation) {
        m_onClickUrlEnabled = ReadOnClickUrlEnabledTag(presentation);
        m_onClickUrl = ReadOnClickUrlTag(presentation);
        m_onClickTarget = ReadOnClickUrlTargetTag(presentation);
        m_presentationEndUrlEnabled = ReadPresentationEndUrlEnabledTag(presentation);
        m_presentationEndUrl = ReadPresentationEndUrlTag(presentation);
        m_presentationEndTarget = ReadPresentationEndUrlTargetTag(presentation);
    }

    CComPtr<PowerPoint::_Application> application;
    if (m_presentation) application.Attach(m_presentation->GetApplication());
    // The registry is global and is created before the factory that reads it. A null application
    // is passed on as it is.
    CEffectRegistry::CreateGlobal(application);
    m_effectFactory = CEffectExporterFactory::Create(this);

    if (presentation) m_loopedPlayback = ReadLoopedPlaybackTag(presentation);

    // Progress goes to the settings' sink when there is one, otherwise to the movie's own default
    // sink.
    m_progress = settings->GetProgressSink() ? settings->GetProgressSink() : &m_defaultProgress;
    m_presentationPath = settings->GetPresentationPath();

    m_progress->SetTask(TASK_COLLECTING_DATA);
    CComPtr<PowerPoint::SlideRange> range = settings->GetSlideRange();
    // With no range in the settings, the whole presentation is taken. A presentation with zero
    // slides asks for no range, so the movie ends up with no slides.
    if (!range && presentation) {
        CComPtr<PowerPoint::Slides> slides;
        // A negative HRESULT is a failure and is thrown as a PowerPoint error.
        if (presentation->get_Slides(&slides) < 0 || !slides) THROW_PPT_EXCEPTION();
        LONG count = 0;
        if (slides->get_Count(&count) < 0) THROW_PPT_EXCEPTION();
        if (count > 0) {
            VARIANT all;
            VariantInit(&all);
            if (slides->Range(all, &range) < 0 || !range) THROW_PPT_EXCEPTION();
        }
    }
    if (range) {
        std::vector<CComPtr<PowerPoint::_Slide>> collected;
        // The slides are sorted by index, and each one's place in that order, counted from 0,
        // becomes its position in the movie.
        CollectSlidesInIndexOrder(range, collected);
        const int n = static_cast<int>(collected.size());
        m_progress->SetSlideCount(n);
        Log(L"Slide Range count: " + IntToWString(n));
        Log(L"Collecting slides.");
        for (int i = 0; i < n; ++i) {
            m_progress->SetSlide(i);
            m_slides.push_back(CSlide::Create(collected[static_cast<std::size_t>(i)], this, i));
        }
        // Resets the warning place so later warnings are not tied to the last slide collected.
        m_progress->SetWarningPlace(WarningPlace());
        Log(L"Slides are constructed.");
    }

    m_firstSlidePosition = 0;
    m_lastSlidePosition = settings->GetLastSlidePosition();

    Log(L"Creating MSXML document");
    // The document is made before its collections because the collections write into it.
    CreateDocument();
    CreateCollections();
}

bool CMovie::IsObjectExportEnabled() const { return CEffectRegistry::GetRequiredGlobal()->HasTimeLine(); }

}  // namespace genswf
