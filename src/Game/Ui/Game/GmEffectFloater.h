// The effect floater: a small frame that plays a short keyframed animation of one image model
// (opacity, position and size each follow a track of keys with their own easing) and tells
// its parent with notification 7 when it has ended; it then stays at its final state until
// the parent removes it. The effect icons' pop-in and the damage monitor's hit icon use it.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

void GmEffectFloaterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Interpolation of the segment that ends at a key, by that key's value; any other value steps.
enum : uint32_t {
    GM_EFFECT_FLOATER_LINEAR = 1,
    GM_EFFECT_FLOATER_EASE_IN = 2,   // cubic
    GM_EFFECT_FLOATER_EASE_OUT = 3,  // cube root
};

// Key times are the seconds since the previous key (0 for the first).
struct GmEffectFloaterScalarKey {
    float time;
    uint32_t interpolation;
    float value;
};
struct GmEffectFloaterPointKey {
    float time;
    uint32_t interpolation;
    float x, y;
};

// With frame style GM_EFFECT_FLOATER_STYLE_RELATIVE the base size and the positions are
// fractions of the floater's client size, else frame units. Every track needs a key (fatal).
struct GmEffectFloaterCreate {
    HGrModel model;  // the floater takes a clone
    float x0, y0, x1, y1;
    float baseW, baseH;
    const GmEffectFloaterScalarKey* opacityKeys;
    uint32_t opacityCount;
    const GmEffectFloaterPointKey* positionKeys;
    uint32_t positionCount;
    const GmEffectFloaterScalarKey* scaleKeys;
    uint32_t scaleCount;
};

constexpr uint32_t GM_EFFECT_FLOATER_STYLE_RELATIVE = 0x1000;
constexpr uint32_t GM_EFFECT_FLOATER_NOTIFY_ENDED = 7;
// p1 -> a pointer the floater fills with its object (GmEffectFloaterGetState's road).
constexpr uint32_t GM_EFFECT_FLOATER_MSG_GET_STATE = 85;

// The value of a track at t seconds from the start (keys with running times, as the floater
// keeps them): before the first key later than t, interpolated into it; past the last, its value.
float GmEffectFloaterEvalScalar(const GmEffectFloaterScalarKey* keys, uint32_t count, float t);
// The eased fraction of a segment for an interpolation value (0..1 in, 0..1 out; step gives 0).
float GmEffectFloaterEase(uint32_t interpolation, float f);

// What the floater shows now (for its owners and tests): opacity, centre and scale.
struct GmEffectFloaterState {
    float time, duration;
    float opacity;
    float x, y;
    float scale;
};
void GmEffectFloaterGetState(uint32_t frameId, GmEffectFloaterState* out);
