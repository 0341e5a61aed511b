// The registry of effect exporters of one export.

#include "genswf/animation/EffectExporter.h"
#include "genswf/animation/EffectExporters.h"
#include "genswf/movie/Movie.h"
#include "powerpoint/model/EffectCodes.h"

#include <string>

namespace genswf {

// Keeps the registry's state behind the pointer: the exporters by effect number, the two exporters
// used outside that map, and the movie, which may be null.
struct CEffectExporterFactory::Impl {
    // Effect number to exporter; registering a number again replaces its exporter, and one
    // exporter may serve several numbers, as the media exporter does.
    std::map<std::int32_t, std::shared_ptr<CEffectExporterBase>> exporters;
    CEffectExporterFactory* handle = nullptr;
    std::shared_ptr<CEffectExporterBase> fallback;
    std::shared_ptr<CEffectExporterBase> embeddedMovie;
    CMovie* movie = nullptr;
};

CEffectExporterFactory::CEffectExporterFactory() : m_impl(std::make_unique<Impl>()) {}

// Drops the factory's own references to every exporter; an exporter still held elsewhere keeps the
// raw factory pointer it was built with.
CEffectExporterFactory::~CEffectExporterFactory() {
    m_impl->fallback.reset();
    m_impl->embeddedMovie.reset();
    m_impl->exporters.clear();
}

// The exporters get the raw pointer self, not the shared pointer, so they do not keep the factory
// alive.
std::shared_ptr<CEffectExporterFactory> CEffectExporterFactory::Create(CMovie* movie) {
    std::shared_ptr<CEffectExporterFactory> factory(new CEffectExporterFactory());
    CEffectExporterFactory* self = factory.get();
    Impl& impl = *factory->m_impl;
    impl.handle = self;
    impl.fallback = std::make_shared<CStaticEffectExporter>(self);
    impl.embeddedMovie = std::make_shared<CEmbeddedMovieExporter>(self);
    impl.movie = movie;

    struct Entry {
        std::int32_t number;
        std::shared_ptr<CEffectExporterBase> (*create)(CEffectExporterFactory*);
    };
    // The table is built once, but its functions make fresh exporters for each factory created.
    static const Entry kTable[] = {
        {PowerPoint::msoAnimEffectAppear, CreateAppearEffectExporter},
        {PowerPoint::msoAnimEffectFly, CreateFlyEffectExporter},
        {PowerPoint::msoAnimEffectCrawl, CreateCrawlEffectExporter},
        {PowerPoint::msoAnimEffectCircle, CreateCircleEffectExporter},
        {PowerPoint::msoAnimEffectFlashOnce, CreateFlashOnceEffectExporter},
        {PowerPoint::msoAnimEffectWipe, CreateWipeEffectExporter},
        {PowerPoint::msoAnimEffectSwivel, CreateSwivelEffectExporter},
        {PowerPoint::msoAnimEffectFade, CreateFadeEffectExporter},
        {PowerPoint::msoAnimEffectDissolve, CreateDissolveEffectExporter},
        {PowerPoint::msoAnimEffectStretch, CreateStretchEffectExporter},
        {PowerPoint::msoAnimEffectPeek, CreatePeekEffectExporter},
        {PowerPoint::msoAnimEffectZoom, CreateZoomEffectExporter},
        {PowerPoint::msoAnimEffectSpiral, CreateSpiralEffectExporter},
        {PowerPoint::msoAnimEffectBox, CreateBoxEffectExporter},
        {PowerPoint::msoAnimEffectSplit, CreateSplitEffectExporter},
        {PowerPoint::msoAnimEffectBlinds, CreateBlindsEffectExporter},
        {PowerPoint::msoAnimEffectRandomBars, CreateRandomBarsEffectExporter},
        {PowerPoint::msoAnimEffectCheckerboard, CreateCheckerboardEffectExporter},
    };
    for (const Entry& entry : kTable) factory->Register(entry.number, entry.create(self));
    const auto media = std::make_shared<CMediaEffectExporter>(self);
    // One media exporter is shared by the play, pause and stop effects.
    for (std::int32_t number :
         {PowerPoint::msoAnimEffectMediaPlay, PowerPoint::msoAnimEffectMediaPause, PowerPoint::msoAnimEffectMediaStop})
        factory->Register(number, media);
    return factory;
}

void CEffectExporterFactory::Register(std::int32_t effectNumber, std::shared_ptr<CEffectExporterBase> exporter) {
    m_impl->exporters[effectNumber] = std::move(exporter);
}

std::shared_ptr<CEffectExporterBase> CEffectExporterFactory::GetExporter(
    const std::shared_ptr<CTimeLineEffect>& effect) const {
    // A null effect takes the fallback without any warning.
    if (!effect) return m_impl->fallback;
    auto it = m_impl->exporters.find(effect->GetEffectType());
    // A number not in the map, or one registered with a null exporter, warns on every lookup,
    // naming the number, and falls back to the static exporter, which shows the object without
    // animation.
    if (it == m_impl->exporters.end() || !it->second) {
        if (m_impl->movie)
            m_impl->movie->Warn(L"Animation effect " + std::to_wstring(effect->GetEffectType()) +
                                L" is not supported; its shapes appear without it.");
        return m_impl->fallback;
    }
    return it->second;
}

std::shared_ptr<CEffectExporterBase> CEffectExporterFactory::GetEmbeddedMovieExporter() const {
    return m_impl->embeddedMovie;
}

// Effects of a slide start at the movie's first frame.
std::uint32_t CEffectExporterFactory::GetStartFrame() const {
    // A movie start that is zero or negative gives frame 0, as does no movie: -5 gives 0, 12 gives
    // 12.
    const int start = m_impl->movie ? m_impl->movie->GetStartFrame() : 0;
    return start > 0 ? static_cast<std::uint32_t>(start) : 0u;
}

// 0 when no movie was given; the height below does the same.
float CEffectExporterFactory::GetMovieWidth() const {
    return m_impl->movie ? static_cast<float>(m_impl->movie->GetMovieWidth()) : 0.0f;
}

float CEffectExporterFactory::GetMovieHeight() const {
    return m_impl->movie ? static_cast<float>(m_impl->movie->GetMovieHeight()) : 0.0f;
}

CMovie* CEffectExporterFactory::GetMovie() const { return m_impl->movie; }

}  // namespace genswf
