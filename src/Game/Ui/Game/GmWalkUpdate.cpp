#include <cmath>
#include <numbers>

#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmWalk.h"
#include "Game/Ui/Game/GmWalkInternal.h"

// Walking's per-frame update: mouse steering, the about-face, keyboard walking with its turn
// ramp and resend rules, stick walking, and the camera's movement mode; and the sends through
// the character client that skip what it has been told already.

using namespace IGmWalk;

namespace {

// The left button held this long after a ground press steers towards the pointer, re-aimed
// this often.
constexpr int32_t GM_WALK_STEER_AFTER_MS = 749;
constexpr int32_t GM_WALK_STEER_EVERY_MS = 99;
constexpr int32_t GM_WALK_STICK_EVERY_MS = 99;
// Resends of an unchanged key state: near the last target, or when the direction drifted far
// (after 250 ms) or at all (after 500 ms); the local prediction follows every 50 ms.
constexpr float GM_WALK_NEAR_TARGET_SQ = 65536.0f;
constexpr int32_t GM_WALK_RESEND_MIN_MS = 250;
constexpr int32_t GM_WALK_RESEND_ANY_MS = 500;
constexpr float GM_WALK_DRIFT_FAR_SQ = 0.268f;
constexpr float GM_WALK_DRIFT_ANY_SQ = 0.0003f;
constexpr int32_t GM_WALK_PREDICT_EVERY_MS = 49;
constexpr int32_t GM_WALK_ABOUT_FACE_CAMERA_MS = 500;
// 120 degrees a second at full strength.
constexpr float GM_WALK_TURN_RATE = 2.094395f;
constexpr float GM_WALK_QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;

int32_t Since(uint32_t now, uint32_t then) { return (int32_t)(now - then); }

bool IsZero(const MathVec2& v) { return v.x == 0.0f && v.y == 0.0f; }

MathVec2 Unit(const MathVec2& v) {
    MathVec2 out = v;
    MathNormalize2(&out);
    return out;
}

// Squared length between the unit vector from the agent towards the last target and the
// unit direction; a target at infinity (after a stop) counts as far off.
float Drift(const AgentPoint& position, const MathVec2& direction) {
    const AgentPoint& last = Get().lastTarget;
    const MathVec2 towards = {last.x - position.x, last.y - position.y};
    if (!std::isfinite(towards.x) || !std::isfinite(towards.y)) return 4.0f;
    const MathVec2 a = Unit(towards), b = Unit(direction);
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

float TurnStrength(float hold) {
    if (hold < 0.5f) return 0.425f;
    if (hold < 0.75f) return 0.565f;
    if (hold < 1.0f) return 0.752f;
    return 1.0f;
}

// Keyboard walking; true while it moves or turns the character.
bool KeyWalk(uint32_t agent, const AgentPoint& position, MathVec2 m, float dt, uint32_t now, bool suppressed) {
    State& s = Get();
    const bool turnAsStrafe = (s.mouseBits & GM_WALK_MOUSE_RIGHT) && !GmCamIsHold();
    const bool mouseForward = (s.mouseBits & GM_WALK_MOUSE_GROUND) && (s.mouseBits & GM_WALK_MOUSE_RIGHT);
    const int32_t fwd = (s.autoRun || s.forward || mouseForward ? 1 : 0) - (s.back ? 1 : 0);
    int32_t strafe = (int32_t)s.strafeRight - (int32_t)s.strafeLeft;
    float turn = 0.0f;
    if (turnAsStrafe) {
        strafe += (int32_t)s.turnRight - (int32_t)s.turnLeft;
    } else {
        float motion[3];  // the views' velocity is three-dimensional
        AvGetVelocity(agent, motion);
        const bool still = motion[0] == 0.0f && motion[1] == 0.0f;
        if (fwd || strafe || (still && !CharCliIsControlledMovementLocked()))
            turn = (float)((int32_t)s.turnLeft - (int32_t)s.turnRight);
    }
    if (!fwd && !strafe && turn == 0.0f && !s.lastForward && !s.lastStrafe && s.lastTurn == 0.0f) return false;

    if (turn != 0.0f && s.lastTurn == 0.0f) GmCamNoteTurn();
    const bool moving = fwd || strafe;
    if (!suppressed && moving && !s.movementCamera && !GmCamIsHold()) {
        const MathVec2 look = LookDirection();
        if (!IsZero(look)) {
            m = look;
            CharCliSetDesiredFacing(m.x, m.y);
        }
    }
    if (turn == 0.0f) {
        s.turnHold = 0.0f;
    } else if (!moving) {
        s.turnHold = INFINITY;
    } else {
        turn *= TurnStrength(s.turnHold);
        s.turnHold += dt;
    }
    if (!suppressed && turn != 0.0f) {
        const float yaw = std::atan2(m.y, m.x) + turn * dt * GM_WALK_TURN_RATE;
        m = {std::cos(yaw), std::sin(yaw)};
        CharCliSetDesiredFacing(m.x, m.y);
    }

    const MathVec2 f = {m.x * (float)fwd, m.y * (float)fwd};
    const MathVec2 r = {m.y * (float)strafe, -m.x * (float)strafe};
    MathVec2 direction = r;
    if (fwd && !strafe) direction = f;
    else if (fwd < 0) direction = Unit({f.x + r.x, f.y + r.y});
    else if (fwd > 0) direction = Unit({2.0f * f.x + r.x, 2.0f * f.y + r.y});

    bool sent = false;
    if (!suppressed) {
        const bool rotationChange = turn != s.lastRotation;
        const bool sameTurnState = s.lastTurn == 0.0f || turn != 0.0f;
        if (fwd == s.lastForward && strafe == s.lastStrafe && sameTurnState) {
            if (!moving) {
                if (rotationChange) Rotate(turn), sent = true;
            } else if (rotationChange) {
                Rotate(turn);
                Move(position, direction, GM_WALK_DISTANCE, (float)fwd, (float)strafe, true);
                sent = true;
            } else {
                const int32_t since = Since(now, s.lastSend);
                const float dx = s.lastTarget.x - position.x, dy = s.lastTarget.y - position.y;
                bool resend = false;
                if (since >= GM_WALK_RESEND_MIN_MS) {
                    const float drift = Drift(position, direction);
                    resend = dx * dx + dy * dy < GM_WALK_NEAR_TARGET_SQ ||
                             (since < GM_WALK_RESEND_ANY_MS && drift >= GM_WALK_DRIFT_FAR_SQ) ||
                             (since >= GM_WALK_RESEND_ANY_MS && drift >= GM_WALK_DRIFT_ANY_SQ);
                }
                if (resend) {
                    Move(position, direction, GM_WALK_DISTANCE, (float)fwd, (float)strafe, true);
                    sent = true;
                }
            }
        } else {
            if (rotationChange) Rotate(turn);
            if (!moving) Stop();
            else Move(position, direction, GM_WALK_DISTANCE, (float)fwd, (float)strafe, true);
            sent = true;
        }
        if (!sent && moving && Since(now, s.lastSend) > GM_WALK_PREDICT_EVERY_MS &&
            Drift(position, direction) >= GM_WALK_DRIFT_ANY_SQ)
            Move(position, direction, GM_WALK_DISTANCE, (float)fwd, (float)strafe, false);
    }
    if (sent) s.lastSend = now;
    s.lastForward = fwd;
    s.lastStrafe = strafe;
    s.lastTurn = turn;
    return moving || turn != 0.0f;
}

void StickWalk(const AgentPoint& position, uint32_t now, bool suppressed) {
    State& s = Get();
    if (IsZero(s.stick)) {
        FaceCamera();
        GmCamSetSwitch(GM_CAM_SWITCH_STICK, false);
        Stop();
        s.stickCamera = 0;
        s.lastStickSend = 0;
        return;
    }
    const bool allowed = !s.lastStickSend || Since(now, s.lastStickSend) > GM_WALK_STICK_EVERY_MS;
    if (!suppressed && allowed) {
        Move(position, StickDirection(s.stick), GM_WALK_DISTANCE, 1.0f, 0.0f, true);
        s.lastStickSend = now;
    }
    if (!s.stickCamera) {
        GmCamSetSwitch(GM_CAM_SWITCH_STICK, true);
        s.stickCamera = 1;
    }
}

}  // namespace

void GmWalkUpdate(float dt) {
    State& s = Get();
    if (!s.player) return;
    const uint32_t agent = CharCliPlayerGetAgentId(s.player);
    if (!agent || !AvValidate(agent)) return;
    const uint32_t now = Now();
    const bool suppressed = (s.options & GM_WALK_OPTION_SUPPRESSED) != 0;
    AgentPoint position;
    AgentGetPosition(&position, agent);
    float facing[2];
    CharCliGetControlledFacing(facing);

    bool active = false;
    const int32_t sincePress = Since(now, s.pressTime);
    if (s.mouseBits == GM_WALK_MOUSE_GROUND && s.pressTime &&
        (sincePress > GM_WALK_STEER_AFTER_MS || (s.steering && sincePress > GM_WALK_STEER_EVERY_MS))) {
        AgentPoint hit;
        if (!suppressed && PickWorld(s.cursor, &hit))
            Move(position, {hit.x - position.x, hit.y - position.y}, GM_WALK_DISTANCE, 1.0f, 0.0f, true);
        if (!s.steering) {
            GmCamSetSwitch(GM_CAM_SWITCH_FACING, true);
            s.steering = 1;
        }
        s.pressTime = now;
    } else if (s.aboutFace) {
        s.aboutFace = 0;
        const MathVec2 look = LookDirection();
        const MathVec2 away = {-look.x, -look.y};
        Rotate(0.0f);
        Move(position, away, GM_WALK_ABOUT_FACE_DISTANCE, 1.0f, 0.0f, true);
        if (!IsZero(away)) CharCliSetDesiredFacing(away.x, away.y);
    } else if (!s.stickCamera && IsZero(s.stick)) {
        active = KeyWalk(agent, position, {facing[0], facing[1]}, dt, now, suppressed);
    } else {
        StickWalk(position, now, suppressed);
    }

    if (s.aboutFaceTime) {
        if (Since(now, s.aboutFaceTime) < GM_WALK_ABOUT_FACE_CAMERA_MS) active = true;
        else s.aboutFaceTime = 0;
    }
    if (active && !s.movementCamera) {
        GmCamSetSwitch(GM_CAM_SWITCH_MOVEMENT, true);
        s.movementCamera = 1;
    } else if (!active && s.movementCamera) {
        GmCamSetSwitch(GM_CAM_SWITCH_MOVEMENT, false);
        s.movementCamera = 0;
    }
}

namespace IGmWalk {

MathVec2 LookDirection() {
    MathVec3 look;
    GmCamGetLookVector(&look, false);
    return Unit({look.x, look.y});
}

MathVec2 StickDirection(const MathVec2& stick) {
    MathVec3 look;
    GmCamGetLookVector(&look, false);
    const float angle = std::atan2(stick.y, stick.x) - GM_WALK_QUARTER_TURN + std::atan2(look.y, look.x);
    return {std::cos(angle), std::sin(angle)};
}

void Move(const AgentPoint& position, const MathVec2& direction, float distance, float forward, float strafe,
          bool send) {
    // A direction of no length points nowhere (a facing not yet known): nothing to send.
    float lengthSq = direction.x * direction.x + direction.y * direction.y;
    if (!(lengthSq > 0.0f) || !std::isfinite(lengthSq)) return;
    MathFastRecipSqrt(&lengthSq);
    const MathVec2 n = {direction.x * lengthSq, direction.y * lengthSq};
    const float tx = position.x + n.x * distance, ty = position.y + n.y * distance;
    State& s = Get();
    if (tx == s.lastTarget.x && ty == s.lastTarget.y && s.lastTarget.plane == GM_WALK_PLANE_DIRECTION) return;
    if (send) s.lastTarget = {tx, ty, GM_WALK_PLANE_DIRECTION, 0};
    CharCliMoveInDirection(n.x, n.y, distance, forward, strafe, send);
}

void Rotate(float value) {
    State& s = Get();
    if (value == s.lastRotation) return;
    s.lastRotation = value;
    CharCliTurn(value);
}

void Stop() {
    Get().lastTarget = {INFINITY, INFINITY, 0, 0};
    CharCliReportStop();
}

void FaceCamera() {
    const MathVec2 look = LookDirection();
    if (!IsZero(look)) CharCliSetDesiredFacing(look.x, look.y);
}

void EndSteering() {
    State& s = Get();
    s.steering = 0;
    FaceCamera();
    GmCamSetSwitch(GM_CAM_SWITCH_FACING, false);
    Stop();
}

}  // namespace IGmWalk
