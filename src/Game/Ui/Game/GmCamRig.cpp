/*
 * Turns the targets held in a GmCamState into one frame's camera points. GmCamSolve fills unset
 * angles, lets MoveState glide the current values, then builds a camera and a mirror point on
 * opposite sides of the look-at point. Terrain, water and obstacle corrections act on these local
 * points and leave the gliding yaw, pitch and distance alone, so a correction ends when its cause
 * does. The smoothers run last and keep their memory in the state between frames.
 */
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/MapPath.h"
#include "Game/Ui/Game/GmCamInternal.h"
#include "Game/Ui/Game/GmCamRigTerrain.h"

// The per-frame solver every controller ends with: the current yaw, pitch, distance and
// height glide to their targets, the camera sits on the sphere around the look-at point,
// keeps above ground and water and in front of obstacles, and the three points the view reads
// are smoothed. Coordinates: z down, yaw atan2(y, x), a positive pitch above the look-at point.

namespace {

constexpr float GM_CAM_PI = std::numbers::pi_v<float>;
constexpr float GM_CAM_TWO_PI = 2.0f * GM_CAM_PI;
constexpr float GM_CAM_ANGLE_FAR = 9.424778f;  // 3π: beyond it an angle is reduced modulo 2π
constexpr float GM_CAM_HALF_PI = GM_CAM_PI / 2.0f;
constexpr float GM_CAM_SINK = 60.0f;            // the camera never sinks further below the look-at point
constexpr float GM_CAM_WATER = -20.0f;          // the highest z the points may take (the water line)
constexpr float GM_CAM_GROUND_CLEARANCE = 100.0f;
constexpr float GM_CAM_OBSTACLE_DISTANCE = 55.0f;  // nearer than this nothing is tested
constexpr uint32_t GM_CAM_OBSTACLE_FLAGS = 4;
constexpr float GM_CAM_SNAP_SQ = 250000.0f;     // a jump of 500 units is a cut, not a move
constexpr float GM_CAM_SMOOTH_RATE = 10.0f;
constexpr float GM_CAM_CURVE_EXPONENT = 0.35f;

float Clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

float WrapAngle(float angle) {
    if (angle > GM_CAM_ANGLE_FAR || angle < -GM_CAM_ANGLE_FAR) angle = std::fmod(angle, GM_CAM_TWO_PI);
    if (angle > GM_CAM_PI) angle -= GM_CAM_TWO_PI;
    else if (angle < -GM_CAM_PI) angle += GM_CAM_TWO_PI;
    return angle;
}

MathVec3 Add(const MathVec3& a, const MathVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 Scale(const MathVec3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float LengthSq(const MathVec3& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

void MoveTowardTargets(GmCamState& s, float rate, float elapsed) {
    s.yaw = GmCamAngleLerp(s.yaw, s.targetYaw, rate, elapsed, nullptr);
    s.pitch = GmCamAngleLerp(s.pitch, s.targetPitch, rate, elapsed, nullptr);
    s.distance = GmCamLerp(s.distance, s.targetDistance, rate, elapsed);
    s.heightOffset = GmCamLerp(s.heightOffset, s.targetHeightOffset, rate, elapsed);
}

void MoveState(GmCamState& s, float rate, float elapsed) {
    // Modes other than 0 and 1 skip the clamp and the glide, so the current values stay as they
    // were set.
    if (s.pitchMode != 0 && s.pitchMode != 1) return;
    s.targetDistance = std::fmin(std::fmax(s.targetDistance, s.minDistance), s.maxDistance);
    // In mode 0 the pitch follows the distance, so this needs the clamped distance and replaces
    // whatever targetPitch held.
    if (s.pitchMode == 0) s.targetPitch = GmCamPitchForDistance(s, s.targetDistance);
    MoveTowardTargets(s, rate, elapsed);
    if (s.pitchMode == 1 && s.pitch < 0.0f) {
        // c is the sine of the angle below level, so distance * c is the drop, held to
        // GM_CAM_SINK: at pitch -0.5 c is 0.479 and the distance is cut to about 125. The floor of
        // 0.001 avoids a division by zero near level, and minDistance wins over the cap.
        // targetDistance is untouched, so the camera glides out again once the pitch rises.
        const float c = std::fmax(std::cos(s.pitch + GM_CAM_HALF_PI), 0.001f);
        s.distance = std::fmax(s.minDistance, std::fmin(s.distance, GM_CAM_SINK / c));
    }
}

// The water line: camera and mirror point stay above it, and the look-at point rises with them.
void KeepAboveWater(MathVec3* p, MathVec3* q, MathVec3* t) {
    // With z down a lift is negative, and fmin picks the larger one. For p at -5 and q at 10 the
    // lifts are -15 and -30; all three points move by -30, which keeps the viewing direction.
    float lift = 0.0f;
    if (p->z > GM_CAM_WATER) lift = GM_CAM_WATER - p->z;
    if (q->z > GM_CAM_WATER) lift = std::fmin(lift, GM_CAM_WATER - q->z);
    if (lift == 0.0f) return;
    p->z += lift;
    q->z += lift;
    t->z += lift;
}

}  // namespace

float GmCamPitchForDistance(const GmCamState& state, float distance) {
    const float near = state.curveNearDistance;
    const float b = std::pow(distance + 1.0f - near, GM_CAM_CURVE_EXPONENT);
    const float e = std::pow(state.curveFarDistance + 1.0f - near, GM_CAM_CURVE_EXPONENT);
    float t;
    // The distance test is needed because b is not a number once distance is more than 1 below
    // near. If far equals near, e is 1 and the b >= e case prevents a division by zero. With near
    // 100 and far 1123, distance 131 gives b 3.36 and e 11.31, so t is already 0.23 after 3 % of
    // the range.
    if (distance <= near || b <= 1.0f) t = 0.0f;
    else if (b >= e) t = 1.0f;
    else t = (b - 1.0f) / (e - 1.0f);
    return state.curveNearPitch + (state.curveFarPitch - state.curveNearPitch) * t;
}

float GmCamAngleLerp(float from, float to, float rate, float elapsed, float* delta) {
    const float t = Clamp01(rate * elapsed);
    from = WrapAngle(from);
    to = WrapAngle(to);
    // Raising the lower angle by a full turn sends the blend across the seam: -3.0 to 3.0 runs
    // from 3.283 to 3.0, not through 0. The result may exceed π; the next call wraps it.
    if (to - from > GM_CAM_PI) from += GM_CAM_TWO_PI;
    else if (from - to > GM_CAM_PI) to += GM_CAM_TWO_PI;
    const float result = from + (to - from) * t;
    if (delta) *delta = result - from;
    return result;
}

void GmCamSmootherUpdate(GmCamSmoother& smoother, float elapsed, float maxSpeed, float rate, const MathVec3& input,
                         bool snap) {
    // The jump is measured from the last input, not from current, so a point that merely lags is
    // not taken for a cut. The negated test also snaps when the difference is not a number.
    if (snap && !(LengthSq(Sub(input, smoother.last)) < GM_CAM_SNAP_SQ)) {
        smoother.current = smoother.last = input;
        return;
    }
    smoother.last = input;
    const MathVec3 step = Scale(Sub(input, smoother.current), Clamp01(elapsed * rate));
    MathVec3 next = Add(smoother.current, step);
    const float limit = elapsed * maxSpeed;
    const float stepSq = LengthSq(step);
    // Shortens the step to the speed limit and keeps its direction. stepSq is above a square here,
    // so the reciprocal root never gets zero.
    if (limit * limit < stepSq) {
        float inverse = stepSq;
        MathFastRecipSqrt(&inverse);
        next = Add(smoother.current, Scale(step, inverse * limit));
    }
    smoother.current = next;
}

// Blends distance, yaw and pitch around centre, so the point swings along an arc: halfway between
// two level points 400 away and 90 degrees apart it is still 400 away, where a straight blend
// would come in to 283. Pitch here is positive below the centre, opposite to the rig's.
void GmCamSphereSmootherUpdate(GmCamSmoother& smoother, float elapsed, const MathVec3& input, const MathVec3& centre) {
    if (!(LengthSq(Sub(input, smoother.last)) < GM_CAM_SNAP_SQ)) {
        smoother.current = smoother.last = input;
        return;
    }
    smoother.last = input;
    struct Polar {
        float distance, yaw, pitch;
    };
    auto polar = [&centre](const MathVec3& p) {
        const MathVec3 d = Sub(p, centre);
        const float distance = std::sqrt(LengthSq(d));
        const float pitch = distance > 0.0f ? std::asin(std::fmin(std::fmax(d.z / distance, -1.0f), 1.0f)) : 0.0f;
        return Polar{distance, std::atan2(d.y, d.x), pitch};
    };
    const Polar from = polar(smoother.current);
    Polar to = polar(input);
    if (to.yaw - from.yaw > GM_CAM_PI) to.yaw -= GM_CAM_TWO_PI;
    else if (from.yaw - to.yaw > GM_CAM_PI) to.yaw += GM_CAM_TWO_PI;
    const float f = Clamp01(elapsed * GM_CAM_SMOOTH_RATE);
    const float distance = from.distance + (to.distance - from.distance) * f;
    const float yaw = from.yaw + (to.yaw - from.yaw) * f;
    const float pitch = from.pitch + (to.pitch - from.pitch) * f;
    smoother.current = Add(centre, Scale({std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch),
                                          std::sin(pitch)},
                                         distance));
}

void GmCamSolve(GmCamState& state, float elapsed, float rate, const MathVec3& lookAt,
                const MathVec2& initialDirection, float fovTarget) {
    GmCamState& s = state;
    // targetYaw is settled first because the next two lines copy it.
    if (s.targetYaw == GM_CAM_UNSET) s.targetYaw = std::atan2(initialDirection.y, initialDirection.x);
    if (s.yaw == GM_CAM_UNSET) s.yaw = s.targetYaw;
    if (s.m_persistentAngle == GM_CAM_UNSET) s.m_persistentAngle = s.targetYaw;
    ASSERT_TEXT(s.m_persistentAngle != GM_CAM_UNSET, "m_persistentAngle != (float)HUGE_VAL");

    // The base rate is glided back to; any other rate is the controller's and holds at once.
    if (rate == GM_CAM_BASE_RATE) s.rate += Clamp01(elapsed) * (GM_CAM_BASE_RATE - s.rate);
    else s.rate = rate;
    MoveState(s, s.rate, elapsed);

    MathVec3 target = {lookAt.x, lookAt.y, std::fmin(lookAt.z + s.heightOffset, GM_CAM_WATER)};
    const float c = std::cos(s.yaw), sn = std::sin(s.yaw);
    float cameraPitch = s.pitch, mirrorPitch = s.pitch;
    // Camera and mirror look across different ground, so each gets its own lift.
    // GM_CAM_FLAG_GROUND_CLEARANCE replaces this with the height floor further down.
    if (!(s.flags & (GM_CAM_FLAG_GROUND_CLEARANCE | GM_CAM_FLAG_NO_TERRAIN))) {
        cameraPitch = GmCamTerrainLift(s, {c, sn}, s.pitch, s.distance, target);
        mirrorPitch = GmCamTerrainLift(s, {-c, -sn}, s.pitch, s.distance, target);
    }
    MathVec3 camera = Sub(target, Scale({c * std::cos(cameraPitch), sn * std::cos(cameraPitch), std::sin(cameraPitch)},
                                        s.distance));
    MathVec3 mirror = Sub(target, Scale({-c * std::cos(mirrorPitch), -sn * std::cos(mirrorPitch), std::sin(mirrorPitch)},
                                        s.distance));
    if ((s.flags & GM_CAM_FLAG_GROUND_CLEARANCE) && !(s.flags & GM_CAM_FLAG_NO_TERRAIN)) {
        camera.z = std::fmin(camera.z, MapQueryAltitudeAt({camera.x, camera.y, 0, 0}, 0.0f) - GM_CAM_GROUND_CLEARANCE);
        mirror.z = std::fmin(mirror.z, MapQueryAltitudeAt({mirror.x, mirror.y, 0, 0}, 0.0f) - GM_CAM_GROUND_CLEARANCE);
    }
    KeepAboveWater(&camera, &mirror, &target);
    // The mirror point is not tested. The pull toward the target precedes the terrain sphere
    // because it moves the camera over other ground.
    if (!(s.flags & GM_CAM_FLAG_NO_COLLISION) && s.distance > GM_CAM_OBSTACLE_DISTANCE) {
        float fraction;
        if (GmCamSegmentBlocked(target, camera, GM_CAM_OBSTACLE_FLAGS, &fraction))
            camera = Add(target, Scale(Sub(camera, target), fraction));
        camera = GmCamTerrainClearance(camera, GM_CAM_CLEAR_RADIUS);
    }

    GmCamSmootherUpdate(s.position, elapsed, GM_CAM_UNSET, GM_CAM_SMOOTH_RATE, camera, true);
    GmCamSmootherUpdate(s.mirror, elapsed, GM_CAM_UNSET, GM_CAM_SMOOTH_RATE, mirror, true);
    GmCamSmootherUpdate(s.lookAt, elapsed, GM_CAM_UNSET, GM_CAM_SMOOTH_RATE, target, true);
    s.fovTarget = fovTarget;
    s.fov += Clamp01(elapsed * GM_CAM_SMOOTH_RATE) * (fovTarget - s.fov);

    s.sinceTurn += elapsed;
    s.sinceLook += elapsed;
    s.sinceClick += elapsed;
    s.sinceActivity += elapsed;
    s.sinceReset += elapsed;
    s.sinceZoom += elapsed;
}
