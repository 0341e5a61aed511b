#pragma once
// A slide's animation timeline made record by record: time nodes, their properties, targets and
// begin conditions, click groups of effects, the main and interactive sequences.

#include "RecordBytes.h"

#include <cstdint>
#include <vector>

namespace testtimeline {

using testrec::Bytes;

// A container of the timeline's records.
Bytes Box(uint16_t type, const std::vector<Bytes>& children, uint16_t instance = 0);

// A time node's property `id`: a number, a flag; the list of them.
Bytes Int(uint16_t id, int32_t value);
Bytes Flag(uint16_t id);
Bytes Properties(const std::vector<Bytes>& variants);

// A time node's atom; duration in milliseconds, negative for none.
Bytes NodeAtom(int32_t duration = -1);

// The shape (kind 0) or its text from `from` to `to` (kind 2) a behaviour acts on.
Bytes Target(uint32_t shape, uint32_t kind = 0, uint32_t from = 0xFFFFFFFF, uint32_t to = 0xFFFFFFFF);

// A begin condition: event (0 none, 5 click, 9 next), delay in milliseconds, an optional target.
Bytes Begin(int32_t delay, uint32_t event = 0, const Bytes& target = {});

// A behaviour of the effect that runs `duration` ms from `delay` on the shape.
Bytes Behaviour(uint32_t shape, int32_t duration, int32_t delay = 0);

// After-effects: a colour change dims to rgb, a visibility set hides (on the next click when
// it waits for one).
Bytes Dim(uint32_t shape, uint8_t r, uint8_t g, uint8_t b);

Bytes Hide(uint32_t shape, bool onNext);

// An effect: its node type (1 on click, 2 with the previous, 3 after it), preset class, preset
// and variant, its delay, and its behaviours.
struct EffectSpec {
    int32_t nodeType, presetClass, preset, subtype;
    int32_t delay;
    std::vector<Bytes> children;
};

Bytes EffectNode(const EffectSpec& e);

// A click group: an outer node that waits for the click, an inner one holding the effects.
Bytes Group(const std::vector<EffectSpec>& effects);

// The slide's timeline record: the main sequence's click groups, then interactive sequences.
Bytes Timeline(const std::vector<Bytes>& groups, const std::vector<Bytes>& interactive);

// Effects that run when `trigger` is clicked.
Bytes InteractiveSequence(uint32_t trigger, const std::vector<EffectSpec>& effects);

}  // namespace testtimeline
