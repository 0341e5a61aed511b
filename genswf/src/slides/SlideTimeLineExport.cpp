// A slide's animation timeline as movie output.

#include "genswf/slides/SlideTimeLineExport.h"

#include "genswf/animation/EffectExporter.h"
#include "genswf/animation/ShapeEffectList.h"
#include "genswf/animation/TimeLine.h"
#include "genswf/movie/Movie.h"
#include "genswf/movie/MovieObjects.h"
#include "genswf/ppt/PptShape.h"
#include "genswf/shapes/BasicShape.h"
#include "genswf/shapes/ShapeHolder.h"
#include "genswf/slides/Shapes.h"
#include "genswf/slides/Slide.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/ProgressSink.h"

#include <algorithm>
#include <cmath>

namespace genswf {

namespace {

// Timings that cannot be meant (negative, not a number) count as none.
float NonNegative(float seconds) { return std::isnan(seconds) || seconds < 0.0f ? 0.0f : seconds; }

// Any missing link from handle to holder, shape or the application's shape gives 0, so the effect
// lookup then has only the name to go by.
std::int32_t ShapeIdOf(const CBasicShapeHandle& handle) {
    const std::shared_ptr<CShapeHolder>& holder = handle.GetHolder();
    const std::shared_ptr<CBasicShape>& shape = holder ? holder->GetBasicShape() : nullptr;
    return shape && shape->GetShape() ? shape->GetShape()->GetId() : 0;
}

}  // namespace

// --- Context ---------------------------------------------------------------------------------

std::uint32_t CTimeLineContext::GetStartFrame() const {
    // A start frame of zero or below counts as frame 0, so the unsigned result never wraps to a
    // huge frame.
    const int start = m_exporter->GetSlide()->GetMovie()->GetStartFrame();
    return start > 0 ? static_cast<std::uint32_t>(start) : 0u;
}

int CTimeLineContext::GetFrameRate() const { return m_exporter->GetSlide()->GetMovie()->GetFrameRate(); }

// A frame rate of zero or below converts every frame to 0 seconds, with no division by zero.
float CTimeLineContext::FramesToSeconds(std::uint32_t frame) const {
    const int rate = GetFrameRate();
    return rate > 0 ? static_cast<float>(frame) / static_cast<float>(rate) : 0.0f;
}

// Rounds to the nearest frame by adding 0.5 before truncating: at 25 fps, 1.3 s gives 32.5 + 0.5 =
// 33, and at 24 fps, 0.5 s gives 12.5 → 12. A NaN or non-positive product fails the check below
// and gives 0, and anything past kLastFrame is capped there.
std::uint32_t CTimeLineContext::SecondsToFrames(float seconds) const {
    const double frames = static_cast<double>(GetFrameRate()) * static_cast<double>(seconds) + 0.5;
    if (!(frames > 0.0)) return 0u;
    if (frames >= static_cast<double>(kLastFrame)) return kLastFrame;
    return static_cast<std::uint32_t>(frames);
}

float CTimeLineContext::GetTimeMargin() const { return m_exporter->GetSlide()->GetMovie()->GetTimeMargin(); }

float CTimeLineContext::GetEffectDuration(const std::shared_ptr<CTimeLineEffect>& effect) const {
    const std::shared_ptr<CEffectExporterFactory>& factory =
        m_exporter->GetSlide()->GetMovie()->GetEffectExporterFactory();
    // Without a factory no effect has a duration, so scheduling stops with an exception.
    if (!factory) throw CBaseException(0, std::wstring());
    return factory->GetExporter(effect)->GetDuration(effect);
}

// --- Schedulers ------------------------------------------------------------------------------

void CEffectScheduler::Begin(CTimeLineContext* context) {
    // The context must be set before Reset, which reads the start frame through it.
    m_context = context;
    m_count = 0;
    Reset();
}

// ComputeFrames runs before the count grows, so it sees how many effects were scheduled before
// this one, 0 for the first.
FrameRange CEffectScheduler::Schedule(const std::shared_ptr<CTimeLineEffect>& effect) {
    FrameRange range = ComputeFrames(effect);
    ++m_count;
    return range;
}

// The context lives only as long as the scheduling pass, so the pointer is dropped and not kept.
void CEffectScheduler::End() {
    Finish();
    m_context = nullptr;
}

void CDefaultEffectScheduler::Reset() {
    m_previousStartFrame = m_context->GetStartFrame();
    m_previousEndFrame = m_previousStartFrame;
}

FrameRange CDefaultEffectScheduler::ComputeFrames(const std::shared_ptr<CTimeLineEffect>& effect) {
    const float previousStart = m_context->FramesToSeconds(m_previousStartFrame);
    // The first effect has no previous end, so it counts from the start frame only.
    const float previousEnd = m_count == 0 ? previousStart : m_context->FramesToSeconds(m_previousEndFrame);

    const std::shared_ptr<CEffectTiming>& timing = effect ? effect->GetTiming() : nullptr;
    const float delay = timing ? NonNegative(timing->GetTriggerDelayTime()) : 0.0f;
    const LONG trigger = timing ? timing->GetTriggerType() : PowerPoint::msoAnimTriggerNone;
    const float duration = NonNegative(m_context->GetEffectDuration(effect));
    const float margin = NonNegative(m_context->GetTimeMargin());

    // Any other trigger, msoAnimTriggerNone among them, starts with the previous effect and
    // ignores the delay.
    float start = previousStart;
    switch (trigger) {
    case PowerPoint::msoAnimTriggerOnPageClick:
        // A click comes the margin after the previous effect began, never before it ended.
        start = std::max(previousStart + margin, previousEnd) + delay;
        break;
    case PowerPoint::msoAnimTriggerWithPrevious:
        start = previousStart + delay;
        break;
    case PowerPoint::msoAnimTriggerAfterPrevious:
        start = previousEnd + delay;
        break;
    default:
        break;
    }

    // Times are rounded to frames here and read back from frames by the next effect. At 24 fps
    // with a 0.5 s margin, a previous effect at 1.0–3.0 s puts a click at max(1.5, 3.0) = 3.0 s,
    // frame 72. With previous it starts at frame 24, and after previous at frame 72.
    FrameRange range;
    range.startFrame = m_context->SecondsToFrames(start);
    // The end is never before the start, even for a zero or rounded-down duration.
    range.endFrame = std::max(range.startFrame, m_context->SecondsToFrames(start + duration));
    m_previousStartFrame = range.startFrame;
    m_previousEndFrame = range.endFrame;
    return range;
}

// --- Slide timeline export -------------------------------------------------------------------

std::shared_ptr<CSlideTimeLineExport> CSlideTimeLineExport::Create(CSlide* slide) {
    return std::make_shared<CSlideTimeLineExport>(slide);
}

CSlideTimeLineExport::CSlideTimeLineExport(CSlide* slide)
    : m_slide(slide),
      m_styles(CreateStylesCollection(slide->GetMovie())),
      m_objects(CreateObjectsCollection(slide->GetMovie())),
      m_layers(CreateLayersCollection(slide->GetMovie())) {}

CSlideTimeLineExport::~CSlideTimeLineExport() = default;

void CSlideTimeLineExport::Export() {
    CMovie* movie = m_slide->GetMovie();
    CComPtr<PowerPoint::_Slide> slide;
    slide.Attach(m_slide->GetSlideInterface());
    const WarningPlace where = WarningPlace::Slide(m_slide->GetSlideIndex() + 1);
    // The animation must exist before SortShapes, which reads its effect list to split the shapes.
    m_animation = CTimeLineAnimation::CreateForSlide(
        slide, [movie, where](const std::wstring& line) { movie->Warn(line, where); });

    SortShapes();
    // The shape bar counts each shape once: the static ones, then the animated ones.
    CProgressSink* progress = m_slide->GetProgress();
    int done = 0;
    // done counts across both loops, so the bar runs from 0 to one less than the total set just
    // below.
    auto reportShape = [&](const std::shared_ptr<CBasicShapeHandle>& shape) {
        if (progress) progress->SetShape(done++);
        m_slide->SetWarningPlace(shape->GetHolder()->GetShapeIndex(), shape->GetName());
    };
    if (progress) progress->SetShapeCount(static_cast<int>(m_staticShapes.size() + m_animatedShapes.size()));
    for (const std::shared_ptr<CBasicShapeHandle>& shape : m_staticShapes) {
        reportShape(shape);
        shape->Export();
    }
    // Text flags and frames must be set before the effects are exported with the animated shapes
    // in the loop below.
    MarkTextEffects();
    ScheduleEffects();

    // m_shapeEffects[i] belongs to m_animatedShapes[i]: SortShapes pushes to both together.
    for (std::size_t i = 0; i < m_animatedShapes.size(); ++i) {
        const std::shared_ptr<CShapeEffectList>& effects = m_shapeEffects[i];
        for (std::size_t e = 0; e < effects->GetCount(); ++e)
            m_animatedShapes[i]->ExportWithEffect(effects->GetItem(e));
    }
    for (const std::shared_ptr<CBasicShapeHandle>& shape : m_animatedShapes) {
        reportShape(shape);
        shape->Export();
    }

    m_slide->SetWarningPlace();
    // m_allShapes keeps the slide's shape order, so collections are merged in that order whether
    // or not a shape is animated.
    for (const std::shared_ptr<CBasicShapeHandle>& shape : m_allShapes) {
        m_objects->AddAll(shape->GetObjectsCollection());
        m_layers->AddAll(shape->GetLayersCollection());
    }
}

// The lists are cleared first so that a second export starts fresh and does not add shapes twice.
void CSlideTimeLineExport::SortShapes() {
    m_staticShapes.clear();
    m_animatedShapes.clear();
    m_allShapes.clear();
    m_shapeEffects.clear();
    const std::shared_ptr<CShapes>& list = m_slide->GetShapeList();
    if (!list) return;
    const std::vector<std::shared_ptr<CBasicShapeHandle>>& handles = list->GetHandles();
    m_staticShapes.reserve(handles.size());
    m_animatedShapes.reserve(handles.size());
    m_allShapes.reserve(handles.size());
    const std::shared_ptr<CEffectList>& effects = m_animation->GetEffectList();
    for (const std::shared_ptr<CBasicShapeHandle>& handle : handles) {
        // Null handles are left out of every list, so they are neither exported nor counted by the
        // progress bar.
        if (!handle) continue;
        std::shared_ptr<CShapeEffectList> own = effects->GetEffectsForShape(handle->GetName(), ShapeIdOf(*handle));
        // A shape with at least one effect of its own is animated; all others are exported once as
        // static shapes.
        if (own->GetCount() > 0) {
            m_animatedShapes.push_back(handle);
            m_shapeEffects.push_back(own);
        } else {
            m_staticShapes.push_back(handle);
        }
        m_allShapes.push_back(handle);
    }
}

// A whole-shape effect carries the shape's text too, unless that text has paragraph effects of
// its own.
void CSlideTimeLineExport::MarkTextEffects() {
    for (std::size_t i = 0; i < m_animatedShapes.size(); ++i) {
        if (!m_animatedShapes[i]->IsVisible() || !m_animatedShapes[i]->HasTextFrame()) continue;
        const std::shared_ptr<CShapeEffectList>& effects = m_shapeEffects[i];
        for (std::size_t e = 0; e < effects->GetCount(); ++e) {
            const std::shared_ptr<CTimeLineEffect>& effect = effects->GetItem(e);
            // Only whole-shape effects that are not themselves text effects are looked at.
            // Invisible shapes and shapes without a text frame are skipped above.
            if (!effect->IsShapeEffect() || effect->IsTextEffect()) continue;
            bool paragraphEffect = false;
            // The scan includes the effect itself. A flagged whole-shape effect met in the scan
            // passes its flag on and ends it, even after a paragraph effect. For two whole-shape
            // effects A then B, A gets the flag after the scan finds no paragraph effect, and B
            // then takes it from A.
            for (std::size_t o = 0; o < effects->GetCount(); ++o) {
                const std::shared_ptr<CTimeLineEffect>& other = effects->GetItem(o);
                if (!other->IsShapeEffect()) {
                    paragraphEffect = true;
                } else if (other->GetTextFlag()) {
                    effect->SetTextFlag();
                    break;
                }
            }
            if (!paragraphEffect && !effect->GetTextFlag()) effect->SetTextFlag();
        }
    }
}

void CSlideTimeLineExport::ScheduleEffects() {
    CTimeLineContext context(this);
    // Effects are scheduled in the order of the slide's whole effect list, so "previous" means the
    // previous effect on the slide, not on the same shape.
    CDefaultEffectScheduler scheduler;
    scheduler.Begin(&context);
    const std::shared_ptr<CEffectList>& effects = m_animation->GetEffectList();
    for (std::size_t i = 0; i < effects->GetCount(); ++i) {
        const std::shared_ptr<CTimeLineEffect>& effect = effects->GetItem(i);
        const FrameRange range = scheduler.Schedule(effect);
        effect->SetStartFrame(range.startFrame);
        effect->SetEndFrame(range.endFrame);
    }
    scheduler.End();
}

}  // namespace genswf
