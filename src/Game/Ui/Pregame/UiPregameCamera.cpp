/*
 * Works out the pre-game camera on plain numbers, without touching a scene or the renderer.
 * SetTargets writes only the damped targets and Step glides the values after them, while a drag,
 * the wheel and the overview's turn write value and target together and so act at once. One table
 * row per mode supplies both the targets and the allowed controls. SetTargets does not store the
 * new mode, so its caller must. Place turns either the values or the targets into an eye and a
 * look-at point.
 */
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Pregame/UiPregame.h"

// The damped camera as plain values: each mode sets its targets on entry and says which of
// pitch drag, yaw drag and zoom the player may use.

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;
constexpr float SMOOTH_SECONDS = 1.0f;
constexpr float FOV_WIDE = 1.3089970f;   // 75 degrees
constexpr float FOV_CLOSE = 0.8726647f;  // 50 degrees
constexpr float PITCH_LOOK = 0.0190058f;
constexpr float DRAG_RADIANS = 0.0013962634f;  // per pointer unit
constexpr float RIGHT_DRAG_ZOOM = 750.0f;  // per unit of vertical drag
constexpr float WHEEL_NOTCH = -120.0f;
constexpr float WHEEL_ZOOM = 13.75f;
constexpr float OVERVIEW_TURN = 0.01f;  // radians a second
constexpr float WIDE_VISIBLE_SHARE = 0.8f;

// The wide mode's distance is the float with bits 0x42F00001, one step past 120.
float WideDistance() {
    const uint32_t bits = 0x42F00001;
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

struct ModeRow {
    bool setYaw;
    float pitch, distance, fov, yaw;
    uint32_t control;
};

const ModeRow& Row(uint32_t mode) {
    // Filled at run time on the first call, since WideDistance is not a constant expression. A
    // control of 7 is pitch drag, yaw drag and zoom together.
    static const ModeRow ROWS[PREGAME_CAMERA_MODES] = {
        {false, 0.0f, 100.0f, FOV_WIDE, 0.0f, 0},
        {false, PITCH_LOOK, WideDistance(), FOV_WIDE, 0.0f, PREGAME_CAMERA_YAW_DRAG},
        {true, PITCH_LOOK, 85.0f, FOV_CLOSE, 0.0f, 7},
        {true, PITCH_LOOK, 100.0f, FOV_WIDE, 0.0f, 7},
    };
    // Modes come from the game's own screens (character creation's buttons).
    ASSERT_TEXT(mode < PREGAME_CAMERA_MODES, "mode");
    return ROWS[mode];
}

// Corrects by one turn only, so the input must lie within a turn of the range: 3.2 becomes about
// -3.08.
float WrapYaw(float yaw) {
    if (yaw > PI) return yaw - TWO_PI;
    if (yaw < -PI) return yaw + TWO_PI;
    return yaw;
}

void SetBoth(MathSmoothState* s, float v) { s->value = s->target = v; }

// The change counts from the current distance, not from the target. At 100, a change of -20 gives
// 80, which is held at 85.
void Zoom(UiPregameCamera* cam, float by) {
    if (!(UiPregameCameraControl(cam->mode) & PREGAME_CAMERA_ZOOM)) return;
    float d = cam->distance.value + by;
    d = d < PREGAME_DISTANCE_MIN ? PREGAME_DISTANCE_MIN : d > PREGAME_DISTANCE_MAX ? PREGAME_DISTANCE_MAX : d;
    SetBoth(&cam->distance, d);
}

}  // namespace

uint32_t UiPregameCameraControl(uint32_t mode) { return Row(mode).control; }

void UiPregameCameraInit(UiPregameCamera* cam) {
    *cam = {};
    cam->mode = PREGAME_CAMERA_OVERVIEW;
    cam->pitch = {SMOOTH_SECONDS, 0.0f, 0.0f, 0.0f};
    cam->distance = {SMOOTH_SECONDS, 100.0f, 100.0f, 0.0f};
    cam->fov = {SMOOTH_SECONDS, FOV_WIDE, FOV_WIDE, 0.0f};
    cam->yaw = {SMOOTH_SECONDS, 0.0f, 0.0f, 0.0f};
    cam->offset.smoothTime = SMOOTH_SECONDS;
    cam->offset.value = cam->offset.target = {-50.0f, 75.0f};
}

void UiPregameCameraSetTargets(UiPregameCamera* cam, uint32_t mode, bool fromOverview) {
    const ModeRow& row = Row(mode);
    cam->fov.target = row.fov;
    // The character mode keeps the player's pitch, distance and turn unless it comes from
    // the overview.
    if (mode == PREGAME_CAMERA_CHARACTER && !fromOverview) return;
    cam->pitch.target = row.pitch;
    cam->distance.target = row.distance;
    // Rows without setYaw leave the turn alone, so the wide view starts from the angle the
    // overview had reached.
    if (row.setYaw) cam->yaw.target = row.yaw;
}

void UiPregameCameraSnap(UiPregameCamera* cam) {
    for (MathSmoothState* s : {&cam->pitch, &cam->distance, &cam->fov, &cam->yaw}) {
        s->value = s->target;
        s->velocity = 0.0f;
    }
    cam->offset.value = cam->offset.target;
    cam->offset.velocity = {0.0f, 0.0f};
}

void UiPregameCameraDrag(UiPregameCamera* cam, float dx, float dy, bool left, bool right) {
    const uint32_t control = UiPregameCameraControl(cam->mode);
    // The left button wins when both are held. Yaw wraps round while pitch stops at its limits;
    // 100 units turn the view by about 0.14 radians, or 8 degrees.
    if (left) {
        if (dx != 0.0f && (control & PREGAME_CAMERA_YAW_DRAG))
            SetBoth(&cam->yaw, WrapYaw(cam->yaw.value + dx * DRAG_RADIANS));
        if (dy != 0.0f && (control & PREGAME_CAMERA_PITCH_DRAG)) {
            float p = cam->pitch.value - dy * DRAG_RADIANS;
            p = p < PREGAME_PITCH_MIN ? PREGAME_PITCH_MIN : p > PREGAME_PITCH_MAX ? PREGAME_PITCH_MAX : p;
            SetBoth(&cam->pitch, p);
        }
    } else if (right && dy != 0.0f) {
        Zoom(cam, -dy * RIGHT_DRAG_ZOOM);
    }
}

void UiPregameCameraWheel(UiPregameCamera* cam, float delta) {
    if (delta == 0.0f || cam->mode == PREGAME_CAMERA_OVERVIEW) return;
    // A notch of +120 gives -13.75 and brings the camera closer: 100 becomes 86.25, and a second
    // notch stops at 85.
    Zoom(cam, delta / WHEEL_NOTCH * WHEEL_ZOOM);
}

void UiPregameCameraStep(UiPregameCamera* cam, float seconds) {
    if (cam->mode == PREGAME_CAMERA_OVERVIEW) {
        // The target moves along with the value, so the damping below has nothing to pull back. A
        // full circle takes about 628 seconds.
        float yaw = cam->yaw.value + seconds * OVERVIEW_TURN;
        if (yaw > PI) yaw -= TWO_PI;
        SetBoth(&cam->yaw, yaw);
    }
    MathSmoothDamp(&cam->pitch, seconds);
    MathSmoothDamp2d(&cam->offset, seconds);
    MathSmoothDamp(&cam->distance, seconds);
    MathSmoothDamp(&cam->fov, seconds);
    MathSmoothDamp(&cam->yaw, seconds);
}

void UiPregameCameraPlace(const UiPregameCamera* cam, const MathVec3& spot, bool useTargets, MathVec3* eye,
                          MathVec3* target) {
    const float pitch = useTargets ? cam->pitch.target : cam->pitch.value;
    const float distance = useTargets ? cam->distance.target : cam->distance.value;
    const float yaw = useTargets ? cam->yaw.target : cam->yaw.value;
    const MathVec2 offset = useTargets ? cam->offset.target : cam->offset.value;
    // In the opening state the look-at point is (x, y - 50, z - 75) and the eye (x, y + 50, z -
    // 75) for a spot at (x, y, z). A positive pitch raises the eye above the look-at point.
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    // The world's up is -z: a positive height lifts the look-at point.
    *target = {spot.x + offset.x * sy, spot.y + offset.x * cy, spot.z - offset.y};
    *eye = {target->x + distance * cp * sy, target->y + distance * cp * cy, target->z - distance * sp};
}

float UiPregameCameraFrameHeight(uint32_t mode, float visible, float* height, float refs[2]) {
    if (refs[0] == 0.0f && refs[1] == 0.0f) *height = refs[0] = refs[1] = PREGAME_FRAMED_HEIGHT;
    // The wide mode counts only 80% of the view and measures against refs[1] instead of the
    // bounding height.
    const float e = mode == PREGAME_CAMERA_WIDE ? visible * WIDE_VISIBLE_SHARE : visible;
    const float f = mode == PREGAME_CAMERA_WIDE ? refs[1] : *height;
    // A view shorter than the model is aligned with the model's top: 50 visible of 70 gives 70 -
    // 25 = 45. Otherwise the model is centred, here at 35.
    return e < f ? f - e / 2.0f : f / 2.0f;
}
