#include "Engine/Controls/CtlStep.h"

#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

// Past this many steps in one call the step-by-step loops would crawl (and, once the
// remainder is too large for a step to change it, never end); the bulk goes at once.
constexpr float CTL_STEP_BULK = 65536.0f;

}  // namespace

void CtlStepAccumInit(CtlStepAccum* accum, float step, uint32_t flags) {
    // A step of 0 would never leave the loops below.
    ASSERT(step > 0.0f);
    *accum = {0.0f, step, flags};
}

float CtlStepAccumAdd(CtlStepAccum* accum, float delta) {
    // Deltas come from input devices: one that is not a number would poison the remainder
    // for good, so it counts as no movement.
    if (delta == 0.0f || !std::isfinite(delta)) return 0.0f;
    if ((accum->flags & CTL_STEP_RESET_ON_REVERSE) && (delta < 0.0f) != (accum->remainder < 0.0f))
        accum->remainder = 0.0f;
    accum->remainder += delta;
    float sum = 0.0f;
    if (std::fabs(accum->remainder) >= accum->step * CTL_STEP_BULK) {
        float rest = std::fmod(accum->remainder, accum->step);
        sum = accum->remainder - rest;
        accum->remainder = rest;
    }
    while (accum->remainder >= accum->step) {
        accum->remainder -= accum->step;
        sum += accum->step;
    }
    while (accum->remainder <= -accum->step) {
        accum->remainder += accum->step;
        sum -= accum->step;
    }
    return sum;
}
