/*
 * Runs one volume fade: SndFaderFade records the start value, target and times, and SndFaderStep
 * blends linearly between them, then settles on the target and clears the active flag.
 */
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndStartInternal.h"

#include <algorithm>

static int32_t SndUnitsOf(float linear) { return SndVolumeToUnits(std::clamp(linear, 0.0f, 1.0f)); }

void SndFaderFade(SndTypeFader* fader, float target, uint32_t ms, uint32_t now) {
    fader->startTime = now;
    fader->endTime = now + ms;
    fader->startValue = SndUnitsToVolume(fader->current);
    fader->targetValue = target;
    fader->active = 1;
}

// Times compare as signed differences: the clock starts near a wrap.
void SndFaderStep(SndTypeFader* fader, uint32_t now) {
    int32_t toEnd = int32_t(fader->endTime - now);
    int32_t span = int32_t(fader->endTime - fader->startTime);
    // At exactly endTime this branch still runs, and the next later step ends the fade. A fade of
    // 0 ms has span 0 and goes straight to the target.
    if (toEnd >= 0 && span > 0) {
        float d = span <= 1 ? 1.0f : float(span);
        float t = float(int32_t(now - fader->startTime)) / d;
        float value = std::clamp(fader->startValue + t * (fader->targetValue - fader->startValue), 0.0f, 1.0f);
        fader->current = SndUnitsOf(fader->scale * value);
    } else {
        fader->current = SndUnitsOf(fader->targetValue * fader->scale);
        fader->active = 0;
    }
}
