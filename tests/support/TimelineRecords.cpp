#include "TimelineRecords.h"

#include "DeckBuilder.h"

namespace testtimeline {

using testdeck::CString;
using testrec::Atom;
using testrec::Cat;
using testrec::U32s;

Bytes Box(uint16_t type, const std::vector<Bytes>& children, uint16_t instance) {
    Bytes body;
    for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
    return testrec::Record(0xF, instance, type, body);
}

Bytes Int(uint16_t id, int32_t value) {
    return Atom(0xF142, Cat({Bytes{1}, U32s({static_cast<uint32_t>(value)})}), id);
}

Bytes Flag(uint16_t id) { return Atom(0xF142, Bytes{0, 1}, id); }

Bytes Properties(const std::vector<Bytes>& variants) { return Box(0xF13D, variants); }

Bytes NodeAtom(int32_t duration) {
    return Atom(0xF127, U32s({0, 0, 0, 3, 0, 0, static_cast<uint32_t>(duration < 0 ? 0 : duration),
                              duration < 0 ? 0u : 0x10u}));
}

Bytes Target(uint32_t shape, uint32_t kind, uint32_t from, uint32_t to) {
    return Box(0xF13C, {Atom(11003, U32s({kind, 1, shape, from, to}))});
}

Bytes Begin(int32_t delay, uint32_t event, const Bytes& target) {
    std::vector<Bytes> parts{Atom(0xF128, U32s({target.empty() ? 0u : 1u, event, 0, static_cast<uint32_t>(delay)}))};
    if (!target.empty()) parts.push_back(target);
    return Box(0xF125, parts, 1);
}

Bytes Behaviour(uint32_t shape, int32_t duration, int32_t delay) {
    return Box(0xF144, {NodeAtom(duration), Properties({}), Box(0xF12B, {Box(0xF12A, {Target(shape)})}), Begin(delay)});
}

Bytes Dim(uint32_t shape, uint8_t r, uint8_t g, uint8_t b) {
    Bytes atom = U32s({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, r, g, b});
    return Box(0xF144, {NodeAtom(1), Properties({Flag(0x0D)}),
                        Box(0xF12C, {Atom(0xF135, atom), Box(0xF12A, {Target(shape)})}), Begin(500)});
}

Bytes Hide(uint32_t shape, bool onNext) {
    return Box(0xF144, {NodeAtom(1), Properties({Flag(0x0D)}), Box(0xF131, {Box(0xF12A, {Target(shape)})}),
                        onNext ? Begin(0, 9) : Begin(500)});
}

Bytes EffectNode(const EffectSpec& e) {
    std::vector<Bytes> parts{
        NodeAtom(),
        Properties({Int(0x14, e.nodeType), Int(0x09, e.preset), Int(0x0B, e.presetClass), Int(0x0A, e.subtype)}),
        Begin(e.delay)};
    parts.insert(parts.end(), e.children.begin(), e.children.end());
    return Box(0xF144, parts);
}

Bytes Group(const std::vector<EffectSpec>& effects) {
    std::vector<Bytes> inner{NodeAtom(), Properties({}), Begin(0)};
    for (const EffectSpec& e : effects) inner.push_back(EffectNode(e));
    return Box(0xF144, {NodeAtom(), Properties({}), Begin(-1), Box(0xF144, inner)});
}

Bytes Timeline(const std::vector<Bytes>& groups, const std::vector<Bytes>& interactive) {
    std::vector<Bytes> main{NodeAtom(), Properties({Int(0x14, 4)})};
    main.insert(main.end(), groups.begin(), groups.end());
    std::vector<Bytes> root{NodeAtom(), Properties({Int(0x14, 9)}), Box(0xF144, main)};
    root.insert(root.end(), interactive.begin(), interactive.end());
    return Box(5000, {Box(5002, {CString(0, u"___PPT10"), Box(5003, {Box(0xF144, root)})})});
}

Bytes InteractiveSequence(uint32_t trigger, const std::vector<EffectSpec>& effects) {
    std::vector<Bytes> parts{NodeAtom(), Properties({Int(0x14, 5)}), Begin(0, 5, Target(trigger)), Group(effects)};
    return Box(0xF144, parts);
}

}  // namespace testtimeline
