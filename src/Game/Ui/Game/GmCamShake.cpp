#include <cmath>

#include "Base/Rtl/Rand.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamContext.h"

// Jitter and the smooth shake. A jitter draws a new random offset every time the view is
// asked for; a shake draws one per period and glides between them on a spline, so the view
// sways rather than trembles. Both move the position and the look-at point alike.

namespace {

MathVec3 RandomOffset(float amplitude) {
    // Drawn z first, as the offsets have always been drawn.
    const float z = (RandFloat() - 0.5f) * amplitude;
    const float y = (RandFloat() - 0.5f) * amplitude;
    const float x = (RandFloat() - 0.5f) * amplitude;
    return {x, y, z};
}

void AdvanceOffsets(IGmCam::Shake& shake) {
    shake.offsets[0] = shake.offsets[1];
    shake.offsets[1] = shake.offsets[2];
    shake.offsets[2] = RandomOffset(shake.amplitude);
}

}  // namespace

namespace IGmCam {

void ShakeTick(float elapsed) {
    Context& c = Get();
    if (c.jitterTime == 0.0f && c.shakePeriod != 0.0f) {
        c.shakePeriod = 0.0f;
        c.shake = Shake{};
        return;
    }
    if (c.jitterTime == 0.0f) return;
    c.jitterTime = c.jitterTime - elapsed > 0.0f ? c.jitterTime - elapsed : 0.0f;
    if (c.shakePeriod == 0.0f) return;
    c.shake.phase += elapsed / c.shakePeriod;
    if (!(c.shake.phase >= 1.0f)) return;
    // A period far shorter than the frame (the cinematic's value) would step many times;
    // after three steps every offset is new anyway.
    const float steps = std::floor(c.shake.phase);
    for (float i = 0.0f; i < steps && i < 3.0f; i += 1.0f) AdvanceOffsets(c.shake);
    c.shake.phase -= steps;
}

bool ShakeOffset(MathVec3* offset) {
    Context& c = Get();
    if (c.jitterTime == 0.0f) return false;
    if (c.shakePeriod == 0.0f) {
        *offset = RandomOffset(c.jitterAmplitude);
        return true;
    }
    // A cardinal spline through previous, current and next at the phase.
    const float t = c.shake.phase;
    const float h = 0.75f * t * t - 0.25f * t * t * t;
    const float w0 = h - t / 2.0f, w1 = 1.0f - 2.0f * h, w2 = h + t / 2.0f;
    const MathVec3* o = c.shake.offsets;
    *offset = {w0 * o[0].x + w1 * o[1].x + w2 * o[2].x, w0 * o[0].y + w1 * o[1].y + w2 * o[2].y,
               w0 * o[0].z + w1 * o[1].z + w2 * o[2].z};
    return true;
}

}  // namespace IGmCam

void GmCamJitter(float amplitude, float seconds) {
    IGmCam::Context& c = IGmCam::Get();
    c.jitterAmplitude = amplitude;
    c.jitterTime = seconds;
}

void GmCamShake(float amplitude, float period, float seconds) {
    IGmCam::Context& c = IGmCam::Get();
    c.shake = IGmCam::Shake{};
    c.shake.amplitude = amplitude;
    c.shake.period = period;
    for (int i = 0; i < 3; ++i) AdvanceOffsets(c.shake);
    c.jitterAmplitude = 0.0f;
    c.jitterTime = seconds;
    c.shakePeriod = period;
}
