// A step accumulator: turns a stream of small deltas (wheel notches, drags) into whole
// steps, keeping what is left over for the next delta. The record belongs to the caller,
// usually inside a controller object. Interactive thread only.
#pragma once

#include <cstdint>

constexpr uint32_t CTL_STEP_RESET_ON_REVERSE = 0x1;  // a change of direction drops the remainder

struct CtlStepAccum {
    float remainder;
    float step;  // always positive
    uint32_t flags;
};

// step must be positive ("step > 0.0f").
void CtlStepAccumInit(CtlStepAccum* accum, float step, uint32_t flags);
// The sum of the whole steps in remainder + delta (a multiple of step, either sign); a
// delta of exactly 0 returns 0 and changes nothing.
float CtlStepAccumAdd(CtlStepAccum* accum, float delta);
