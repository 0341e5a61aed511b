// The animation timeline of a slide in the in-memory host: timeline, main sequence, effects with
// their timing, parameters and information.

#include "HostObjects.h"

#include <algorithm>

namespace PowerPoint {
namespace Host {

// ---- Timeline ---------------------------------------------------------------------------------

class CTimingObject : public CObject<Timing> {
public:
    CTimingObject(CHostDocument* doc, CHostEffect* effect) : CObject(doc, effect, &effect->data), m_effect(effect) {}
    const char* InterfaceName() const override { return "Timing"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_PROPERTY(Duration, float, m_effect->data.duration)
    HOST_PROPERTY(TriggerType, MsoAnimTriggerType, m_effect->data.triggerType)
    HOST_PROPERTY(TriggerDelayTime, float, m_effect->data.triggerDelayTime)
    HRESULT get_TriggerShape(Shape** out) override {
        HOST_ENTER_OUT("get_TriggerShape", out);
        *out = nullptr;
        if (m_effect->data.triggerType != msoAnimTriggerOnShapeClick || !m_effect->sequence ||
            !m_effect->sequence->trigger)
            return E_FAIL;
        return GiveOut<Shape>(ShapeObject(m_effect->sequence->trigger), out);
    }

private:
    CHostEffect* m_effect;
};

class CEffectParametersObject : public CObject<EffectParameters> {
public:
    CEffectParametersObject(CHostDocument* doc, CHostEffect* effect)
        : CObject(doc, effect, &effect->data.direction), m_effect(effect) {}
    const char* InterfaceName() const override { return "EffectParameters"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Direction, MsoAnimDirection, m_effect->data.direction)

private:
    CHostEffect* m_effect;
};

class CEffectInformationObject : public CObject<EffectInformation> {
public:
    CEffectInformationObject(CHostDocument* doc, CHostEffect* effect)
        : CObject(doc, effect, &effect->data.buildByLevelEffect), m_effect(effect) {}
    const char* InterfaceName() const override { return "EffectInformation"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(AfterEffect, MsoAnimAfterEffect, m_effect->data.afterEffect)
    HOST_GET(AnimateBackground, MsoTriState, m_effect->data.animateBackground)
    HOST_GET(AnimateTextInReverse, MsoTriState, m_effect->data.animateTextInReverse)
    HOST_GET(BuildByLevelEffect, MsoAnimateByLevel, m_effect->data.buildByLevelEffect)
    HOST_GET_OBJECT(Dim, ColorFormat, ColorFormatObject(m_doc, m_effect, &m_effect->data.dimColor))

private:
    CHostEffect* m_effect;
};

class CEffectObject : public CObject<Effect> {
public:
    CEffectObject(CHostDocument* doc, CHostEffect* effect) : CObject(doc, effect, effect), m_effect(effect) {}
    const char* InterfaceName() const override { return "Effect"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HRESULT get_Shape(Shape** out) override {
        HOST_ENTER_OUT("get_Shape", out);
        *out = nullptr;
        if (m_effect->data.shape) return GiveOut<Shape>(ShapeObject(m_effect->data.shape), out);
        return S_OK;
    }
    HRESULT get_Index(LONG* out) override {
        HOST_ENTER_OUT("get_Index", out);
        auto* slide = static_cast<CHostSlide*>(m_effect->Owner());
        // The position in the effect's own sequence.
        const std::vector<CHostEffect*>& effects = m_effect->sequence ? m_effect->sequence->effects : slide->effects;
        auto it = std::find(effects.begin(), effects.end(), m_effect);
        if (it == effects.end()) return E_FAIL;
        *out = static_cast<LONG>(it - effects.begin()) + 1;
        return S_OK;
    }
    HOST_GET_OBJECT(Timing, Timing, Obtain<CTimingObject>(m_doc, &m_effect->data, 0, 0, m_doc, m_effect))
    HOST_GET(EffectType, MsoAnimEffect, m_effect->data.effectType)
    HOST_GET_OBJECT(EffectParameters, EffectParameters,
                    Obtain<CEffectParametersObject>(m_doc, &m_effect->data, 0, 0, m_doc, m_effect))
    HOST_GET(Paragraph, LONG, m_effect->data.paragraph)
    HOST_GET(Exit, MsoTriState, m_effect->data.exit)
    HOST_GET_OBJECT(EffectInformation, EffectInformation,
                    Obtain<CEffectInformationObject>(m_doc, &m_effect->data, 0, 0, m_doc, m_effect))

private:
    CHostEffect* m_effect;
};

class CSequenceObject : public CObject<Sequence> {
public:
    CSequenceObject(CHostDocument* doc, CHostNode* node, std::vector<CHostEffect*>* effects)
        : CObject(doc, node, effects), m_effects(effects) {}
    const char* InterfaceName() const override { return "Sequence"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Count, LONG, static_cast<LONG>(m_effects->size()))
    HRESULT Item(LONG index, Effect** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        if (index < 1 || index > static_cast<LONG>(m_effects->size())) return E_INVALIDARG;
        CHostEffect* effect = (*m_effects)[static_cast<std::size_t>(index - 1)];
        return GiveOut<Effect>(Obtain<CEffectObject>(m_doc, effect, 0, 0, m_doc, effect), out);
    }

private:
    std::vector<CHostEffect*>* m_effects;
};

class CSequencesObject : public CObject<Sequences> {
public:
    CSequencesObject(CHostDocument* doc, CHostSlide* slide)
        : CObject(doc, slide, &slide->interactiveSequences), m_slide(slide) {}
    const char* InterfaceName() const override { return "Sequences"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Count, LONG, static_cast<LONG>(m_slide->interactiveSequences.size()))
    HRESULT Item(LONG index, Sequence** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        if (index < 1 || index > static_cast<LONG>(m_slide->interactiveSequences.size())) return E_INVALIDARG;
        CHostSequence* sequence = m_slide->interactiveSequences[static_cast<std::size_t>(index - 1)];
        return GiveOut<Sequence>(
            Obtain<CSequenceObject>(m_doc, &sequence->effects, 0, 0, m_doc, sequence, &sequence->effects), out);
    }

private:
    CHostSlide* m_slide;
};

class CTimeLineObject : public CObject<TimeLine> {
public:
    CTimeLineObject(CHostDocument* doc, CHostSlide* slide) : CObject(doc, slide, &slide->hasTimeLine), m_slide(slide) {}
    const char* InterfaceName() const override { return "TimeLine"; }
    HOST_APPLICATION
    HOST_PARENT(SlideObject(m_slide))
    HOST_GET_OBJECT(MainSequence, Sequence,
                    Obtain<CSequenceObject>(m_doc, &m_slide->effects, 0, 0, m_doc, m_slide, &m_slide->effects))
    HOST_GET_OBJECT(InteractiveSequences, Sequences,
                    Obtain<CSequencesObject>(m_doc, &m_slide->interactiveSequences, 0, 0, m_doc, m_slide))

private:
    CHostSlide* m_slide;
};

TimeLine* TimeLineObject(CHostSlide* slide) {
    CHostDocument* doc = slide->Document();
    return Obtain<CTimeLineObject>(doc, slide, 0, 0, doc, slide);
}

}  // namespace Host
}  // namespace PowerPoint
