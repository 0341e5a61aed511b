// Slide transitions, the animation settings of the older model, and the timeline effects the
// application builds from those settings when a file holds no timeline of its own.

#include "LoaderInternal.h"

#include "libpptparser/PptAtoms.h"

#include <algorithm>
#include <map>

namespace PowerPoint {
namespace Loader {
namespace detail {

using namespace Host;

namespace {

// Entry effects number their kind in the high byte and the variant in the low one.
PpEntryEffect EntryEffect(std::uint8_t effect, std::uint8_t direction) {
    // Both bytes are raised by one before packing, so a zero kind or variant still leaves a
    // nonzero part. For example, effect 12 and direction 2 give (13 << 8) | 3 = 0x0D03.
    // BuildEffects subtracts one from each byte to recover them.
    return static_cast<PpEntryEffect>(((effect + 1) << 8) | (direction + 1));
}

// Turns the older model's effect kind (the high byte less one) into a timeline effect. Kind 0, the
// kinds with no case (4, 7 and 14 to 16) and anything above 19 all give Appear.
MsoAnimEffect TimelineEffect(std::uint8_t effect) {
    switch (effect) {
    case 0:
        return msoAnimEffectAppear;
    case 2:
        return msoAnimEffectBlinds;
    case 3:
        return msoAnimEffectCheckerboard;
    case 5:
        return msoAnimEffectDissolve;
    case 6:
        return msoAnimEffectFade;
    case 8:
        return msoAnimEffectRandomBars;
    case 9:
        return msoAnimEffectStrips;
    case 10:
        return msoAnimEffectWipe;
    case 11:
        return msoAnimEffectBox;
    case 12:
        return msoAnimEffectFly;
    case 13:
        return msoAnimEffectSplit;
    case 17:
        return msoAnimEffectDiamond;
    case 18:
        return msoAnimEffectPlus;
    case 19:
        return msoAnimEffectWedge;
    case 1:
        return msoAnimEffectRandomEffects;
    default:
        return msoAnimEffectAppear;
    }
}

// Only variants 0 to 3 name a side. BuildEffects consults this only when the effect is Fly.
MsoAnimDirection FlyDirection(std::uint8_t direction) {
    switch (direction) {
    case 0:
        return msoAnimDirectionLeft;
    case 1:
        return msoAnimDirectionUp;
    case 2:
        return msoAnimDirectionRight;
    case 3:
        return msoAnimDirectionDown;
    default:
        return msoAnimDirectionNone;
    }
}

}  // namespace

void ReadTransition(const CPptContainer& slideRecord, TransitionData& out) {
    // With no slide show info atom the function returns before any write, so `out` keeps whatever
    // the caller put in it.
    RecordPtr atom = FirstChild(&slideRecord, libpptparser::kRecordSlideShowSlideInfoAtom);
    if (!atom) return;
    const CPptByteView b = atom->GetBytes();
    // Time is read as signed, so zero or negative times give an advanceTime of 0. Positive
    // milliseconds become seconds; for example, 2500 gives 2.5.
    const std::int32_t time = b.I32(0);
    const std::uint8_t direction = b.U8(8);
    const std::uint8_t effect = b.U8(9);
    const std::uint16_t flags = b.U16(10);
    out.advanceOnClick = (flags & 0x1) ? msoTrue : msoFalse;
    out.hidden = (flags & 0x4) ? msoTrue : msoFalse;
    out.advanceOnTime = (flags & 0x400) ? msoTrue : msoFalse;
    out.advanceTime = time > 0 ? static_cast<float>(time) / 1000.0f : 0.0f;
    // A slide counts as having no transition only when effect, direction, the timed-advance bit
    // and a positive time are all absent. For example, effect 0 and direction 0 with time 3000
    // still give EntryEffect(0, 0) = 0x0101.
    if (effect == 0 && direction == 0 && !(flags & 0x400) && time <= 0)
        out.entryEffect = ppEffectNone;
    else
        out.entryEffect = EntryEffect(effect, direction);
    // A slide that moves on neither by click nor by time still moves on by click.
    if (out.advanceOnClick == msoFalse && out.advanceOnTime == msoFalse) out.advanceOnClick = msoTrue;
}

void ReadAnimationInfo(CLoadContext&, const CPptContainer& info, const ULONG* scheme, AnimationData& out) {
    // Without the animation info atom nothing is written, and `animate` keeps its earlier value.
    // BuildEffects relies on that flag to choose shapes.
    RecordPtr atom = FirstChild(&info, libpptparser::kRecordAnimationInfoAtom);
    if (!atom) return;
    const CPptByteView b = atom->GetBytes();
    const std::uint32_t dim = b.U32(0);
    const std::uint32_t flags = b.U32(4);
    const std::int32_t delay = b.I32(12);
    const std::uint16_t order = b.U16(16);
    const std::uint8_t build = b.U8(20);
    const std::uint8_t effect = b.U8(21);
    const std::uint8_t direction = b.U8(22);
    const std::uint8_t after = b.U8(23);
    // Any shape holding the atom is marked animated, whatever its effect.
    out.animate = msoTrue;
    out.animationOrder = order;
    out.animateTextInReverse = (flags & 0x1) ? msoTrue : msoFalse;
    out.animateBackground = (flags & 0x4000) ? msoTrue : msoFalse;
    // Bit 0x4 selects timed advance. BuildEffects then uses advanceTime as the delay of the
    // shape's first effect only.
    out.advanceMode = (flags & 0x4) ? ppAdvanceOnTime : ppAdvanceOnClick;
    out.advanceTime = delay > 0 ? static_cast<float>(delay) / 1000.0f : 0.0f;
    // "Cut" of a shape is its appearing.
    out.entryEffect = effect == 0 ? ppEffectAppear : EntryEffect(effect, direction);
    // After values 0 to 3 index this table in order; larger values fall back to Nothing.
    static const PpAfterEffect kAfter[] = {ppAfterEffectNothing, ppAfterEffectDim, ppAfterEffectHide,
                                           ppAfterEffectHideOnClick};
    out.afterEffect = after < 4 ? kAfter[after] : ppAfterEffectNothing;
    // Build values 2 to 6 become text level effects 1 to 5 by subtracting one. Values 0, 1 and
    // those above 6 mean no level build. BuildEffects later keeps the paragraphs whose indent
    // level is at most this number.
    out.textLevelEffect = build >= 2 && build <= 6 ? static_cast<PpTextLevelEffect>(build - 1) : ppAnimateLevelNone;
    out.playOnEntry = (flags & 0x100) != 0;
    // The top byte picks how the low bits are read. 0xFE or 0 takes the low 24 bits as RGB. 1 to
    // 7, when a scheme is given, take that scheme entry and record the index plus one; for
    // example, 0x03xxxxxx gives scheme[3] and scheme index 4. Any other top byte, or no scheme,
    // leaves dimColor as it was.
    const std::uint32_t index = dim >> 24;
    if (index == 0xFE || index == 0) {
        out.dimColor.rgb = dim & 0xFFFFFF;
    } else if (index < 8 && scheme) {
        out.dimColor.rgb = scheme[index];
        out.dimColor.scheme = static_cast<PpColorSchemeIndex>(index + 1);
    }
}

// Shapes with animate set are ordered by animationOrder. The stable sort keeps shapes with equal
// order in their slide.shapes order, so the effects are added in that sequence.
void BuildEffects(CLoadContext&, CHostSlide& slide) {
    std::vector<CHostShape*> animated;
    for (CHostShape* s : slide.shapes)
        if (s->data.animation.animate == msoTrue) animated.push_back(s);
    std::stable_sort(animated.begin(), animated.end(), [](const CHostShape* a, const CHostShape* b) {
        return a->data.animation.animationOrder < b->data.animation.animationOrder;
    });
    for (CHostShape* s : animated) {
        const AnimationData& a = s->data.animation;
        // Only media shapes with playOnEntry get a play effect.
        const bool plays = a.playOnEntry && s->data.type == msoMedia;
        // A media object built without an effect of its own only plays; with one, it plays as
        // that effect begins.
        if (plays && a.entryEffect == ppEffectAppear) {
            EffectData& d = slide.AddEffect(s, msoAnimEffectMediaPlay)->data;
            // Timed advance starts after the previous effect with the shape's delay; otherwise the
            // effect waits for a page click with no delay.
            d.triggerType = a.advanceMode == ppAdvanceOnTime ? msoAnimTriggerAfterPrevious : msoAnimTriggerOnPageClick;
            d.triggerDelayTime = a.advanceMode == ppAdvanceOnTime ? a.advanceTime : 0.0f;
            continue;
        }
        // These lines undo EntryEffect's packing; for example, 0x0D03 gives kind 12 (Fly) and
        // direction 2 (Right). For ppEffectAppear the kind is not used, because type is set
        // directly on the next line.
        const std::uint8_t kind = static_cast<std::uint8_t>((a.entryEffect >> 8) - 1);
        const std::uint8_t direction = static_cast<std::uint8_t>((a.entryEffect & 0xFF) - 1);
        const MsoAnimEffect type = a.entryEffect == ppEffectAppear ? msoAnimEffectAppear : TimelineEffect(kind);
        // Text built by paragraphs gets one effect per first-level paragraph.
        std::vector<LONG> paragraphs;
        // Splitting needs both a level effect and a text frame. Paragraphs are numbered from 1 and
        // kept when their indent level is at most textLevelEffect.
        if (a.textLevelEffect != ppAnimateLevelNone && s->data.hasTextFrame == msoTrue) {
            const TextData& t = s->data.text;
            for (std::size_t p = 0; p < t.paragraphs.size(); ++p)
                if (t.paragraphs[p].indentLevel <= a.textLevelEffect) paragraphs.push_back(static_cast<LONG>(p + 1));
            if (a.animateTextInReverse == msoTrue) std::reverse(paragraphs.begin(), paragraphs.end());
        }
        // Paragraph 0 stands for the whole shape. It is used when there was no split or no
        // paragraph qualified, so every animated shape gets at least one effect.
        if (paragraphs.empty()) paragraphs.push_back(0);
        bool first = true;
        for (LONG paragraph : paragraphs) {
            CHostEffect* e = slide.AddEffect(s, type);
            EffectData& d = e->data;
            d.paragraph = paragraph;
            // Only the shape's first effect can start after the previous one with the delay; the
            // rest wait for clicks. For example, three paragraphs with a 2 s timed advance give
            // one after-previous effect at 2 s and two page-click effects.
            d.triggerType =
                (first && a.advanceMode == ppAdvanceOnTime) ? msoAnimTriggerAfterPrevious : msoAnimTriggerOnPageClick;
            d.triggerDelayTime = first && a.advanceMode == ppAdvanceOnTime ? a.advanceTime : 0.0f;
            d.direction = type == msoAnimEffectFly ? FlyDirection(direction) : msoAnimDirectionNone;
            d.afterEffect = a.afterEffect == ppAfterEffectDim           ? msoAnimAfterEffectDim
                            : a.afterEffect == ppAfterEffectHide        ? msoAnimAfterEffectHide
                            : a.afterEffect == ppAfterEffectHideOnClick ? msoAnimAfterEffectHideOnNextClick
                                                                        : msoAnimAfterEffectNone;
            d.dimColor = a.dimColor;
            d.animateBackground = a.animateBackground;
            d.animateTextInReverse = a.animateTextInReverse;
            d.buildByLevelEffect =
                a.textLevelEffect == ppAnimateLevelNone ? msoAnimateLevelNone : msoAnimateTextByFirstLevel;
            first = false;
        }
        // A media shape with an entry effect gets its play effect after all of its paragraph
        // effects, starting with the previous one.
        if (plays) slide.AddEffect(s, msoAnimEffectMediaPlay)->data.triggerType = msoAnimTriggerWithPrevious;
    }
}

namespace {

// Time nodes nest by their records; deeper nesting is not followed.
constexpr int kMaxTimeDepth = 32;

// Properties of a time node.
constexpr std::uint16_t kPresetId = 0x09, kPresetSubtype = 0x0A, kPresetClass = 0x0B, kAfterEffectNode = 0x0D,
                        kNodeType = 0x14;

// The roles of time nodes.
enum : std::int32_t {
    kClickEffect = 1,
    kWithEffect = 2,
    kAfterEffect = 3,
    kMainSequence = 4,
    kInteractiveSequence = 5
};

// Event of a condition: the slide show's "next" (a click anywhere).
constexpr std::uint32_t kEventNext = 9;

// Emphasis presets and the object model's numbers for them; the others have none of their own.
MsoAnimEffect EmphasisEffect(std::int32_t preset) {
    // The lookup is a linear search of preset–effect pairs. Presets that are not listed give
    // msoAnimEffectCustom.
    static const std::pair<std::int32_t, MsoAnimEffect> kTable[] = {
        {1, 54},  {2, 55},  {3, 56},  {4, 57},  {5, 58},  {6, 59},  {7, 60},  {8, 61},  {9, 62},  {10, 63},
        {14, 64}, {15, 65}, {16, 66}, {18, 67}, {19, 68}, {20, 69}, {21, 70}, {22, 71}, {23, 72}, {24, 73},
        {25, 74}, {26, 75}, {27, 76}, {28, 77}, {30, 78}, {31, 79}, {32, 80}, {33, 81}, {34, 82}};
    for (const auto& entry : kTable)
        if (entry.first == preset) return entry.second;
    return msoAnimEffectCustom;
}

// A preset's variant as the object model's direction. Sides are bits: 1 top, 2 right, 4 bottom,
// 8 left; 16 in, 32 out; zooms add 0x100 slightly, 0x200 centre, 0x400 bottom.
MsoAnimDirection PresetDirection(MsoAnimEffect effect, std::int32_t subtype) {
    // Split and Zoom read the subtype by their own codes and return from their inner switches.
    // Every other effect reads the side bits below; for example, 9 = 1|8 gives UpLeft and 12 = 4|8
    // gives DownLeft. Codes that are not listed give None.
    switch (effect) {
    case msoAnimEffectSplit:
        switch (subtype) {
        case 21:
            return msoAnimDirectionHorizontalIn;  // between the top and bottom edges
        case 37:
            return msoAnimDirectionHorizontalOut;
        case 26:
            return msoAnimDirectionVerticalIn;  // between the left and right edges
        case 42:
            return msoAnimDirectionVerticalOut;
        default:
            return msoAnimDirectionNone;
        }
    case msoAnimEffectZoom:
        switch (subtype) {
        case 16:
            return msoAnimDirectionIn;
        case 32:
            return msoAnimDirectionOut;
        case 0x110:
            return msoAnimDirectionInSlightly;
        case 0x210:
            return msoAnimDirectionInCenter;
        case 0x410:
            return msoAnimDirectionInBottom;
        case 0x120:
            return msoAnimDirectionOutSlightly;
        case 0x220:
            return msoAnimDirectionOutCenter;
        case 0x420:
            return msoAnimDirectionOutBottom;
        default:
            return msoAnimDirectionNone;
        }
    default:
        break;
    }
    switch (subtype) {
    case 1:
        return msoAnimDirectionUp;
    case 2:
        return msoAnimDirectionRight;
    case 4:
        return msoAnimDirectionDown;
    case 8:
        return msoAnimDirectionLeft;
    case 9:
        return msoAnimDirectionUpLeft;
    case 3:
        return msoAnimDirectionUpRight;
    case 6:
        return msoAnimDirectionDownRight;
    case 12:
        return msoAnimDirectionDownLeft;
    case 10:
        return msoAnimDirectionHorizontal;
    case 5:
        return msoAnimDirectionVertical;
    case 16:
        return msoAnimDirectionIn;
    case 32:
        return msoAnimDirectionOut;
    default:
        return msoAnimDirectionNone;
    }
}

// The reader walks one slide's timeline tree and adds effects to the slide or to an interactive
// sequence. `shapes` maps the target ids in reference atoms to the slide's shapes, and `effects`
// counts each effect Effect adds. It holds references, so it must not outlive the map or the
// slide.
struct TimelineReader {
    CLoadContext& ctx;
    CHostSlide& slide;
    const std::map<std::uint32_t, CHostShape*>& shapes;
    int effects = 0;

    // A boolean or integer property of a node's property list.
    static bool ReadProperty(const CPptContainer& node, std::uint16_t id, std::int32_t& value) {
        ContainerPtr list = ChildContainer(&node, libpptparser::kRecordTimePropertyList);
        RecordPtr v = FirstChild(list.get(), libpptparser::kRecordAnimAttributeValueAtom, id);
        if (!v) return false;
        const CPptByteView b = v->GetBytes();
        // The first byte gives the value's kind. Kind 0 needs one more byte and yields 0 or 1;
        // kind 1 needs four more bytes and yields a signed integer. Any other kind, or data too
        // short, fails and leaves `value` unwritten.
        if (b.U8(0) == 0 && b.size() >= 2) {
            value = b.U8(1) ? 1 : 0;
            return true;
        }
        if (b.U8(0) != 1 || b.size() < 5) return false;
        value = b.I32(1);
        return true;
    }
    static std::int32_t Property(const CPptContainer& node, std::uint16_t id, std::int32_t fallback) {
        std::int32_t value = fallback;
        return ReadProperty(node, id, value) ? value : fallback;
    }

    // The first shape target in the subtree.
    static const CPptRecord* Target(const CPptContainer& node, int depth) {
        // Past the depth limit the search reports no target. Otherwise the search is depth-first
        // in child order, so the first reference atom met in that order wins.
        if (depth > kMaxTimeDepth) return nullptr;
        for (const RecordPtr& r : node.GetChildren()) {
            if (r->GetType() == libpptparser::kRecordAnimReferenceAtom) return r.get();
            if (ContainerPtr c = AsContainer(r))
                if (const CPptRecord* t = Target(*c, depth + 1)) return t;
        }
        return nullptr;
    }

    // The node's first begin condition.
    static RecordPtr BeginCondition(const CPptContainer& node, ContainerPtr* container = nullptr) {
        for (const RecordPtr& r : node.GetChildren()) {
            ContainerPtr c = AsContainer(r);
            // Only time-condition containers of instance 1 count. The first such container
            // decides: if it has no condition atom, null is returned without looking further. The
            // optional out-parameter lets InteractiveSequence search inside the container.
            if (!c || r->GetType() != libpptparser::kRecordTimeCondition || r->GetInstance() != 1) continue;
            if (container) *container = c;
            return FirstChild(c.get(), libpptparser::kRecordTimeConditionAtom);
        }
        return nullptr;
    }
    // Milliseconds after its parent's begin; 0 for "indefinite" and for none.
    static std::int64_t BeginDelay(const CPptContainer& node) {
        RecordPtr a = BeginCondition(node);
        // The delay is read at offset 12. Negative values, which include indefinite, are clamped
        // to 0.
        const std::int32_t delay = a ? a->GetBytes().I32(12) : 0;
        return delay > 0 ? delay : 0;
    }

    // How long the node's behaviours run, in milliseconds after the node's begin; after-effects
    // follow the effect and do not count.
    static std::int64_t Extent(const CPptContainer& node, int depth) {
        // Each child group that is not an after-effect ends at its begin delay plus the larger of
        // its nested extent and its own duration. The duration counts only when bit 0x10 of its
        // node atom's word at 28 is set and it is positive. For example, a child beginning at 500
        // with duration 1000 ends at 1500, and one at 0 with nested extent 1200 ends at 1200, so
        // the result is 1500.
        if (depth > kMaxTimeDepth) return 0;
        std::int64_t extent = 0;
        for (const RecordPtr& r : node.GetChildren()) {
            ContainerPtr c = AsContainer(r);
            if (!c || r->GetType() != libpptparser::kRecordAnimGroup) continue;
            if (Property(*c, kAfterEffectNode, 0) != 0) continue;
            std::int64_t own = Extent(*c, depth + 1);
            if (RecordPtr a = FirstChild(c.get(), libpptparser::kRecordAnimNodeAtom)) {
                const CPptByteView b = a->GetBytes();
                const std::int32_t duration = b.I32(24);
                if ((b.U32(28) & 0x10) && duration > 0) own = std::max<std::int64_t>(own, duration);
            }
            extent = std::max(extent, BeginDelay(*c) + own);
        }
        return extent;
    }

    // The after-effect among the node's children: a colour change dims, a visibility set hides,
    // on the next click when it waits for one.
    void AfterEffect(const CPptContainer& node, EffectData& d, int depth) {
        // Groups that are not after-effects are searched recursively. Every after-effect group
        // found overwrites `d`, so the last one in walk order wins, and a colour behaviour is
        // checked before a set behaviour.
        if (depth > kMaxTimeDepth) return;
        for (const RecordPtr& r : node.GetChildren()) {
            ContainerPtr c = AsContainer(r);
            if (!c || r->GetType() != libpptparser::kRecordAnimGroup) continue;
            if (Property(*c, kAfterEffectNode, 0) == 0) {
                AfterEffect(*c, d, depth + 1);
                continue;
            }
            if (ContainerPtr color = ChildContainer(c.get(), libpptparser::kRecordTimeColorBehavior)) {
                d.afterEffect = msoAnimAfterEffectDim;
                if (RecordPtr a = FirstChild(color.get(), libpptparser::kRecordTimeColorBehaviorAtom)) {
                    // The target colour: a model (0 RGB, 2 scheme index) and three values.
                    const CPptByteView b = a->GetBytes();
                    // The colour model is at offset 36 and three values follow. Model 0 packs
                    // their low bytes as red, green and blue, so 0x10, 0x20, 0x30 give 0x302010.
                    // Model 2 uses the first value as a scheme index under 8. Any other model
                    // keeps the Dim after-effect but leaves dimColor unchanged.
                    const std::uint32_t model = b.U32(36);
                    if (model == 0)
                        d.dimColor.rgb = (b.U32(40) & 0xFF) | ((b.U32(44) & 0xFF) << 8) | ((b.U32(48) & 0xFF) << 16);
                    else if (model == 2 && b.U32(40) < 8)
                        d.dimColor =
                            ColorData{slide.colorScheme[b.U32(40)], static_cast<PpColorSchemeIndex>(b.U32(40) + 1)};
                }
            } else if (ChildContainer(c.get(), libpptparser::kRecordTimeSetBehavior)) {
                RecordPtr begin = BeginCondition(*c);
                // The hide waits for the next click only when the set behaviour's begin condition
                // names kEventNext at offset 4. With no condition, or any other event, the shape
                // is hidden at once.
                d.afterEffect = begin && begin->GetBytes().U32(4) == kEventNext ? msoAnimAfterEffectHideOnNextClick
                                                                                : msoAnimAfterEffectHide;
            }
        }
    }

    void Effect(const CPptContainer& node, std::int32_t nodeType, CHostSequence* sequence, bool first) {
        // The shape id sits at offset 8 of the reference atom. A missing target or an id not on
        // the slide produces a warning and no effect.
        const CPptRecord* target = Target(node, 0);
        if (!target) {
            ctx.Warn(L"an animation without a target shape is left out");
            return;
        }
        const CPptByteView t = target->GetBytes();
        auto it = shapes.find(t.U32(8));
        if (it == shapes.end()) {
            ctx.Warn(L"an animation names a shape its slide does not hold", t.U32(8));
            return;
        }
        CHostShape* shape = it->second;
        const std::int32_t presetClass = Property(node, kPresetClass, 0);
        if (presetClass == 5) return;  // object verbs have no effect of their own
        const std::int32_t preset = Property(node, kPresetId, 0);
        const std::int32_t subtype = Property(node, kPresetSubtype, 0);
        // For presets of any class without a case below, except object verbs, the preset number
        // itself is taken as the effect number. A preset of 0 or below gives Custom.
        MsoAnimEffect type = preset > 0 ? preset : msoAnimEffectCustom;
        switch (presetClass) {
        case 3:
            type = EmphasisEffect(preset);
            break;
        case 4:
            type = msoAnimEffectCustom;  // paths have numbers of their own, none animated here
            break;
        case 6:  // media: play, pause, stop
            // Media presets 1, 2 and 3 give MediaPlay plus 0, 1 and 2. Presets below 1 clamp to
            // MediaPlay, and those above 3 clamp to MediaPlay plus 2.
            type = msoAnimEffectMediaPlay + std::max(0, std::min(2, preset - 1));
            break;
        default:
            break;
        }
        // Effects inside an interactive sequence go to that sequence; all others go to the slide's
        // main list.
        CHostEffect* e = sequence ? sequence->AddEffect(shape, type) : slide.AddEffect(shape, type);
        EffectData& d = e->data;
        d.presetClass = presetClass;
        d.presetId = preset;
        d.presetSubtype = subtype;
        d.exit = presetClass == 2 ? msoTrue : msoFalse;
        // In an interactive sequence, the first effect and every click effect start on the trigger
        // shape's click. Elsewhere, With and After map to their triggers, and a click effect or
        // any other type waits for a page click.
        if (sequence && (first || nodeType == kClickEffect))
            d.triggerType = msoAnimTriggerOnShapeClick;
        else
            d.triggerType = nodeType == kWithEffect    ? msoAnimTriggerWithPrevious
                            : nodeType == kAfterEffect ? msoAnimTriggerAfterPrevious
                                                       : msoAnimTriggerOnPageClick;
        d.direction = PresetDirection(type, subtype);
        // The begin delay and the extent are converted from milliseconds to seconds.
        d.triggerDelayTime = static_cast<float>(BeginDelay(node)) / 1000.0f;
        d.duration = static_cast<float>(Extent(node, 0)) / 1000.0f;
        AfterEffect(node, d, 0);
        // A text range target animates the paragraph it starts in.
        if (t.U32(0) == 2 && shape->data.hasTextFrame == msoTrue) {
            const std::wstring& text = shape->data.text.text;
            const std::size_t begin = std::min<std::size_t>(t.U32(12), text.size());
            d.paragraph =
                static_cast<LONG>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(begin), L'\r')) +
                1;
        }
        ++effects;
    }

    // An interactive sequence starts on a click on the shape its begin condition names.
    CHostSequence* InteractiveSequence(const CPptContainer& node) {
        ContainerPtr condition;
        BeginCondition(node, &condition);
        // The trigger is the first reference atom inside the begin condition. If there is no
        // condition, no reference or an unknown shape, the sequence is dropped and Walk returns
        // without reading its children.
        const CPptRecord* trigger = condition ? Target(*condition, 0) : nullptr;
        auto it = trigger ? shapes.find(trigger->GetBytes().U32(8)) : shapes.end();
        if (it == shapes.end()) {
            ctx.Warn(L"an interactive animation without its trigger shape is left out");
            return nullptr;
        }
        return slide.AddInteractiveSequence(it->second);
    }

    // inMain: inside the main sequence; sequence: inside that interactive sequence.
    void Walk(const CPptContainer& node, int depth, bool inMain, CHostSequence* sequence) {
        if (depth > kMaxTimeDepth) {
            ctx.Warn(L"a timeline nested too deep was cut");
            return;
        }
        // A node with no type property reads as 0 and is only walked through.
        const std::int32_t nodeType = Property(node, kNodeType, 0);
        if (nodeType == kInteractiveSequence) {
            // Sequences do not nest; one inside another is not played.
            if (inMain || sequence) return;
            sequence = InteractiveSequence(node);
            if (!sequence) return;
        }
        // An effect node is handled only inside the main sequence or an interactive sequence, and
        // its children are not walked, because Effect reads them itself. Outside those, click,
        // with and after nodes are only walked through. The `first` flag is taken before Effect
        // adds anything.
        if ((inMain || sequence) && nodeType >= kClickEffect && nodeType <= kAfterEffect) {
            Effect(node, nodeType, sequence, sequence && sequence->effects.empty());
            return;
        }
        // Only animation-group children are followed. Once a main-sequence node is passed, inMain
        // stays true for everything below it.
        for (const RecordPtr& r : node.GetChildren())
            if (r->GetType() == libpptparser::kRecordAnimGroup)
                if (ContainerPtr c = AsContainer(r)) Walk(*c, depth + 1, inMain || nodeType == kMainSequence, sequence);
    }
};

}  // namespace

bool ReadTimeline(CLoadContext& ctx, const CPptContainer& slideRecord, CHostSlide& slide) {
    // A slide with no programmable tags has no timeline of its own.
    ContainerPtr tags = ChildContainer(&slideRecord, libpptparser::kRecordProgTags);
    if (!tags) return false;
    ContainerPtr root;
    for (const RecordPtr& r : tags->GetChildren()) {
        ContainerPtr bin = AsContainer(r);
        // Only binary tags named "___PPT10" are considered, and the first of them decides. If it
        // holds no root group the loop still stops, and the function returns false.
        if (!bin || r->GetType() != libpptparser::kRecordProgBinaryTag || CStringChild(bin.get(), 0) != L"___PPT10")
            continue;
        root = ChildContainer(ChildContainer(bin.get(), libpptparser::kRecordBinaryTagData).get(),
                              libpptparser::kRecordAnimGroup);
        break;
    }
    if (!root) return false;
    std::map<std::uint32_t, CHostShape*> shapes;
    // Shapes that share an id leave the later shape in the map.
    for (CHostShape* s : slide.shapes) shapes[static_cast<std::uint32_t>(s->data.id)] = s;
    TimelineReader reader{ctx, slide, shapes};
    // The walk starts outside any sequence, so only effects below a main-sequence node or an
    // interactive sequence are added. True is returned once a root exists, even when no effect was
    // added.
    reader.Walk(*root, 0, false, nullptr);
    return true;
}

}  // namespace detail
}  // namespace Loader
}  // namespace PowerPoint
