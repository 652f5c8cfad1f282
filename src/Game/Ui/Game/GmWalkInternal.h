// Walking's files share this: the module state, the helpers that send through the character
// client, and the world pick under the pointer. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"

// Key actions of the key-binding table that walking takes.
constexpr uint32_t GM_WALK_KEY_STRAFE_LEFT = 145;
constexpr uint32_t GM_WALK_KEY_STRAFE_RIGHT = 146;
constexpr uint32_t GM_WALK_KEY_TURN_LEFT = 162;
constexpr uint32_t GM_WALK_KEY_TURN_RIGHT = 163;
constexpr uint32_t GM_WALK_KEY_BACK = 172;
constexpr uint32_t GM_WALK_KEY_FORWARD = 173;
constexpr uint32_t GM_WALK_KEY_ABOUT_FACE = 177;
constexpr uint32_t GM_WALK_KEY_AUTO_RUN = 183;

constexpr uint32_t GM_WALK_OPTION_DOUBLE_TAP = 0x1;
// Another command (a click, an interaction walk) drives the character: keys are neither
// recomputed nor sent.
constexpr uint32_t GM_WALK_OPTION_SUPPRESSED = 0x2;

// Mouse bits: the left button holds a ground move; middle and right as the frame system
// numbers its buttons (1 << button).
constexpr uint32_t GM_WALK_MOUSE_GROUND = 0x1;
constexpr uint32_t GM_WALK_MOUSE_MIDDLE = 0x2;
constexpr uint32_t GM_WALK_MOUSE_RIGHT = 0x4;
constexpr uint32_t GM_WALK_MOUSE_ALL = 0x7;

constexpr uint32_t GM_WALK_TAP_FORWARD = 1;
constexpr uint32_t GM_WALK_TAP_BACK = 2;
constexpr uint32_t GM_WALK_TAPS = 7;

constexpr float GM_WALK_DISTANCE = 768.0f;
constexpr float GM_WALK_ABOUT_FACE_DISTANCE = 2.0f;
// A last target's plane that marks a direction move rather than a point.
constexpr uint32_t GM_WALK_PLANE_DIRECTION = 0xFFFFFFFFu;

namespace IGmWalk {

struct State {
    uint32_t player;  // 0: walking disabled
    uint32_t options;
    uint32_t autoRun;
    uint32_t forward, back, strafeLeft, strafeRight, turnLeft, turnRight;
    uint32_t taps[GM_WALK_TAPS];  // time of a pending first tap, 0 none
    float turnHold;  // seconds turning while moving; +inf turning in place
    uint32_t movementCamera;
    uint32_t stickCamera;
    uint32_t lastStickSend;
    float lastRotation;
    uint32_t lastSend;
    uint32_t mouseBits;
    uint32_t steering;
    uint32_t pressTime;  // 0 none
    int32_t lastForward, lastStrafe;
    float lastTurn;
    MathVec2 stick;
    MathVec2 cursor;
    AgentPoint lastTarget;
    uint32_t aboutFace;
    uint32_t aboutFaceTime;
};
State& Get();

// Now as walking stores times: never 0, which means "none".
uint32_t Now();
// The camera's view direction in the ground plane, of unit length ((0, 0) without one).
MathVec2 LookDirection();
// The camera-relative direction of a stick vector: up walks along the camera's view.
MathVec2 StickDirection(const MathVec2& stick);

// Walking's sends to the character client, each skipping what the character client has
// already been told.
void Move(const AgentPoint& position, const MathVec2& direction, float distance, float forward, float strafe,
          bool send);
void Rotate(float value);
void Stop();
void FaceCamera();
// The mouse steering ends: face the camera, the facing camera off, stop.
void EndSteering();

// The world under a cursor in the view's -1..1 space: the hit point and its path plane.
bool PickWorld(const MathVec2& cursor, AgentPoint* hit);

}  // namespace IGmWalk
