/*
 * Records movement input in one shared state and carries out the direct commands: go-to, ground
 * click and teleport. Key, stick and mouse handlers mostly set held flags, which GmWalkUpdate
 * reads. A command that takes the character over first sets the suppressed option and runs an
 * update of zero seconds, then sends its own target; later input clears the option and takes
 * control back. Clicks, go-tos and teleports do nothing while the player id is 0, so GmWalkEnable
 * has to come first.
 */
#include "Game/Ui/Game/GmWalk.h"

#include <cmath>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapMission.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmWalkInternal.h"

// Walking's input side: the keys, double taps, stick, mouse buttons, ground clicks and the
// commands of other windows; GmWalkUpdate.cpp turns the held state into moves each frame.

using namespace IGmWalk;

namespace {

// Static storage starts zeroed, so the player is 0 and walking is off until it is enabled.
State s_walk;

// A second tap within this time of the first is a double tap.
constexpr int32_t GM_WALK_TAP_MS = 200;
// Player ids of the character client's table lie below this; a larger one (the server's)
// is logged and leaves walking off.
constexpr uint32_t GM_WALK_PLAYER_LIMIT = 0x10000;
// The map's location list the developer teleport steps through.
constexpr uint32_t GM_WALK_LOCATION_KIND = 1;
// A pointer move shorter than this (squared) is the same position.
constexpr float GM_WALK_CURSOR_EPSILON_SQ = 0.001f;

constexpr uint32_t GM_WALK_KEYS[] = {GM_WALK_KEY_STRAFE_LEFT, GM_WALK_KEY_STRAFE_RIGHT, GM_WALK_KEY_TURN_LEFT,
                                     GM_WALK_KEY_TURN_RIGHT,  GM_WALK_KEY_BACK,         GM_WALK_KEY_ABOUT_FACE,
                                     GM_WALK_KEY_FORWARD,     GM_WALK_KEY_AUTO_RUN};

void ClearTaps() { memset(s_walk.taps, 0, sizeof(s_walk.taps)); }

// A pending first tap: one made less than the double-tap time ago. Its time stands in for a
// timer that would clear it.
bool TapPending(uint32_t tap) {
    const uint32_t at = s_walk.taps[tap];
    // The unsigned difference stays right when the millisecond counter wraps: a tap at 0xFFFFFFF0
    // checked at 0x10 is 32 ms old. At exactly 200 ms the tap is no longer pending.
    return at && (int32_t)(Now() - at) < GM_WALK_TAP_MS;
}

// Drops held input and the memory of what was last sent, but leaves the player and the options, so
// the double-tap setting survives GmWalkEnable.
void Clear() {
    State& s = s_walk;
    ClearTaps();
    s.autoRun = 0;
    s.forward = s.back = s.strafeLeft = s.strafeRight = s.turnLeft = s.turnRight = 0;
    s.aboutFace = s.aboutFaceTime = 0;
    s.stick = {0.0f, 0.0f};
    s.mouseBits = 0;
    s.pressTime = 0;
    s.lastStickSend = 0;
    // Only switches that walking itself turned on are turned off, which is why this comes before
    // the flags are zeroed.
    if (s.movementCamera) GmCamSetSwitch(GM_CAM_SWITCH_MOVEMENT, false);
    if (s.steering) GmCamSetSwitch(GM_CAM_SWITCH_FACING, false);
    if (s.stickCamera) GmCamSetSwitch(GM_CAM_SWITCH_STICK, false);
    s.movementCamera = s.steering = s.stickCamera = 0;
    s.turnHold = 0.0f;
    s.lastForward = s.lastStrafe = 0;
    s.lastTurn = 0.0f;
    s.lastRotation = 0.0f;
    s.lastSend = 0;
    s.cursor = {0.0f, 0.0f};
    // No real point equals infinity, so the next go-to is sent even if it repeats the one from
    // before the clear.
    s.lastTarget = {INFINITY, INFINITY, 0, 0};
}

// The pending tap is used up first, so a third press starts a new pair. While any mouse button bit
// is set the turn is refused.
void AboutFace() {
    s_walk.taps[GM_WALK_TAP_BACK] = 0;
    if (s_walk.mouseBits & GM_WALK_MOUSE_ALL) return;
    s_walk.aboutFace = 1;
    s_walk.aboutFaceTime = Now();
}

// A repeat of the last target is not sent again, as when the same spot is clicked twice. The
// comparison covers x, y and plane but not the fourth field.
void SendGoTo(const AgentPoint& point) {
    AgentPoint& last = s_walk.lastTarget;
    if (point.x == last.x && point.y == last.y && point.plane == last.plane) return;
    last = point;
    CharCliMoveToPoint(point);
}

// The partner key of a released one: held while any physical key delivered as it is down.
uint32_t StillHeld(uint32_t keyAction) {
    uint32_t at = 0, osKey = 0;
    // One action can have several physical keys; the position in at carries the search from one
    // binding to the next until none is left.
    while (FrameKeyFindRemap(keyAction, &at, &osKey))
        if (osKey < FRAME_KEY_REMAP_COUNT && FrameIsKeyDown(osKey)) return 1;
    return 0;
}

}  // namespace

namespace IGmWalk {

State& Get() { return s_walk; }

uint32_t Now() {
    const uint32_t now = TimeGetMs();
    return now ? now : 1;
}

}  // namespace IGmWalk

void GmWalkEnable(uint32_t playerId) {
    // Clearing comes before the id is checked, so a refused id also leaves no held input behind.
    Clear();
    if (playerId >= GM_WALK_PLAYER_LIMIT) {
        LogMsg(LOG_ERROR, u"GmWalk: player id 0x%x is past the player table; walking stays off", playerId);
        playerId = 0;
    }
    s_walk.player = playerId;
}

void GmWalkReset() {
    Clear();
    s_walk.options = 0;
    s_walk.player = 0;
}

void GmWalkSetDoubleTap(bool on) {
    if (on) {
        s_walk.options |= GM_WALK_OPTION_DOUBLE_TAP;
        return;
    }
    s_walk.options &= ~GM_WALK_OPTION_DOUBLE_TAP;
    // A tap left from before could otherwise pair with the first press after the option is turned
    // on again.
    ClearTaps();
}

void GmWalkRegisterKeys(uint32_t frame) {
    for (uint32_t key : GM_WALK_KEYS) FrameRegisterKey(frame, key, 4);
}

// Of two opposite keys the last one pressed wins. Keys that walking does not know return early,
// leaving both consumed and the suppressed option alone; consumed may be null.
void GmWalkKeyDown(uint32_t keyAction, bool* consumed) {
    State& s = s_walk;
    const bool doubleTap = (s.options & GM_WALK_OPTION_DOUBLE_TAP) != 0;
    switch (keyAction) {
        case GM_WALK_KEY_STRAFE_LEFT: s.strafeLeft = 1, s.strafeRight = 0; break;
        case GM_WALK_KEY_STRAFE_RIGHT: s.strafeRight = 1, s.strafeLeft = 0; break;
        case GM_WALK_KEY_TURN_LEFT: s.turnLeft = 1, s.turnRight = 0; break;
        case GM_WALK_KEY_TURN_RIGHT: s.turnRight = 1, s.turnLeft = 0; break;
        case GM_WALK_KEY_BACK:
            if (doubleTap) {
                if (TapPending(GM_WALK_TAP_BACK)) AboutFace();
                else s.taps[GM_WALK_TAP_BACK] = Now();
            }
            // This runs after an about-face as well, so the second tap also counts as holding
            // back.
            s.back = 1, s.autoRun = 0, s.forward = 0;
            break;
        case GM_WALK_KEY_FORWARD:
            if (!doubleTap) {
                s.forward = 1, s.autoRun = 0, s.back = 0;
                break;
            }
            // The tap state toggles: a third tap in a row walks again.
            if (TapPending(GM_WALK_TAP_FORWARD)) {
                // Presses at 1000, 1150 and 1250 ms walk, auto-run and walk again: the second
                // zeroes the tap time, so the third counts as a first tap.
                s.autoRun = 1, s.forward = 0;
                s.taps[GM_WALK_TAP_FORWARD] = 0;
            } else {
                s.forward = 1, s.autoRun = 0;
                s.taps[GM_WALK_TAP_FORWARD] = Now();
            }
            s.back = 0;
            break;
        case GM_WALK_KEY_ABOUT_FACE: AboutFace(); break;
        case GM_WALK_KEY_AUTO_RUN:
            // The held directions are dropped too, so toggling auto-run off does not fall back to
            // walking forward.
            s.back = s.forward = 0;
            s.autoRun ^= 1;
            break;
        default: return;
    }
    // A movement key takes the character back from a click or go-to.
    s.options &= ~GM_WALK_OPTION_SUPPRESSED;
    if (consumed) *consumed = true;
}

// Releasing a key hands over to its opposite if that is still down: hold left, press right,
// release right, and left strafing resumes. Auto-run is left alone, so it outlives the release of
// the second forward tap. About-face and auto-run act on the press and need no release.
void GmWalkKeyUp(uint32_t keyAction, bool* consumed) {
    State& s = s_walk;
    switch (keyAction) {
        case GM_WALK_KEY_STRAFE_LEFT: s.strafeLeft = 0, s.strafeRight = StillHeld(GM_WALK_KEY_STRAFE_RIGHT); break;
        case GM_WALK_KEY_STRAFE_RIGHT: s.strafeRight = 0, s.strafeLeft = StillHeld(GM_WALK_KEY_STRAFE_LEFT); break;
        case GM_WALK_KEY_TURN_LEFT: s.turnLeft = 0, s.turnRight = StillHeld(GM_WALK_KEY_TURN_RIGHT); break;
        case GM_WALK_KEY_TURN_RIGHT: s.turnRight = 0, s.turnLeft = StillHeld(GM_WALK_KEY_TURN_LEFT); break;
        case GM_WALK_KEY_BACK: s.back = 0, s.forward = StillHeld(GM_WALK_KEY_FORWARD); break;
        case GM_WALK_KEY_FORWARD: s.forward = 0, s.back = StillHeld(GM_WALK_KEY_BACK); break;
        default: return;
    }
    if (consumed) *consumed = true;
}

void GmWalkSetStick(const MathVec2& stick) {
    State& s = s_walk;
    s.options &= ~GM_WALK_OPTION_SUPPRESSED;
    s.stick = stick;
    // Up is negative y, hence the sign: with a threshold of 0.5, a y of -0.8 ends auto-run and
    // -0.3 does not.
    if (-stick.y > UiGamepadGetSettings()->autorunCancelCos) s.autoRun = 0;
    if (s.stickCamera) GmCamStick(stick);
    // A centred stick has no direction, so the zero vector is passed on to clear the aim.
    float aim[2] = {0.0f, 0.0f};
    if (stick.x != 0.0f || stick.y != 0.0f) {
        const MathVec2 d = StickDirection(stick);
        aim[0] = d.x;
        aim[1] = d.y;
    }
    AvSelectSetAimDirection(aim);
}

void GmWalkGroundClick(const MathVec2& cursor) {
    State& s = s_walk;
    if (!s.player) return;
    s.options |= GM_WALK_OPTION_SUPPRESSED;
    s.autoRun = 0;
    // The update must see the option set and auto-run off, so that held keys do not send a move of
    // their own ahead of the click's. The option is dropped right after, because the held button
    // now drives the character.
    GmWalkUpdate(0.0f);
    s.options &= ~GM_WALK_OPTION_SUPPRESSED;
    s.mouseBits |= GM_WALK_MOUSE_GROUND;
    s.cursor = cursor;
    s.pressTime = Now();
    s.autoRun = 0;
    s.aboutFace = 0;
    AgentPoint hit;
    // A click that meets no ground sends nothing, but the button stays recorded as held until the
    // mouse is released.
    if (!PickWorld(cursor, &hit)) return;
    const AvPosition at = {hit.x, hit.y, hit.plane, 0};
    AvSelectPlaceTargetCursor(&at);
    SendGoTo(hit);
}

void GmWalkCancelGroundMove() {
    State& s = s_walk;
    if (!s.player) return;
    // The ground bit is set but the press time stays 0; the next real pointer move fills the time
    // in.
    s.mouseBits |= GM_WALK_MOUSE_GROUND;
    s.cursor = {0.0f, 0.0f};
    s.pressTime = 0;
    s.aboutFace = 0;
    s.autoRun = 0;
    s.options &= ~GM_WALK_OPTION_SUPPRESSED;
}

void GmWalkMouseMove(const MathVec2& cursor) {
    State& s = s_walk;
    const float dx = cursor.x - s.cursor.x, dy = cursor.y - s.cursor.y;
    // A shift of 0.02 gives 0.0004 and is ignored, one of 0.04 gives 0.0016 and counts. The stored
    // cursor is not updated by an ignored move, so a slow drift adds up until it passes.
    if (dx * dx + dy * dy <= GM_WALK_CURSOR_EPSILON_SQ) return;
    s.cursor = cursor;
    if (!(s.mouseBits & GM_WALK_MOUSE_GROUND)) return;
    if (!s.pressTime) s.pressTime = Now();
    s.options &= ~GM_WALK_OPTION_SUPPRESSED;
    s.autoRun = 0;
}

void GmWalkMouseButtons(uint32_t buttons, bool fromMessage) {
    State& s = s_walk;
    // The ground bit comes from the click handlers and not from this mask: with the bit clear, a
    // mask of 5 stores only 4, and with it set, 5.
    s.mouseBits = (s.mouseBits & GM_WALK_MOUSE_GROUND) | (buttons & (GM_WALK_MOUSE_MIDDLE | GM_WALK_MOUSE_RIGHT));
    if (fromMessage) s.options &= ~GM_WALK_OPTION_SUPPRESSED;
    else if (s.options & GM_WALK_OPTION_SUPPRESSED) return;
    if ((buttons & (GM_WALK_MOUSE_MIDDLE | GM_WALK_MOUSE_RIGHT)) && s.steering) EndSteering();
}

void GmWalkMouseUp() {
    State& s = s_walk;
    s.mouseBits &= ~GM_WALK_MOUSE_GROUND;
    s.cursor = {0.0f, 0.0f};
    s.pressTime = 0;
    if (!(s.options & GM_WALK_OPTION_SUPPRESSED) && s.steering) EndSteering();
}

void GmWalkSuppress() {
    // The option is set before the update and stays set until later input clears it.
    s_walk.options |= GM_WALK_OPTION_SUPPRESSED;
    s_walk.autoRun = 0;
    GmWalkUpdate(0.0f);
}

void GmWalkStopAutoRun() { s_walk.autoRun = 0; }

void GmWalkGoTo(const GmWalkTarget& point) {
    State& s = s_walk;
    if (!s.player) return;
    s.options |= GM_WALK_OPTION_SUPPRESSED;
    s.autoRun = 0;
    GmWalkUpdate(0.0f);
    // Unlike after a ground click, the option stays set, so held keys do not override the walk
    // until new input arrives.
    SendGoTo({point.x, point.y, point.plane, point.extra});
}

void GmWalkTeleportToCursor(const MathVec2& cursor) {
    if (!s_walk.player) return;
    AgentPoint hit;
    if (PickWorld(cursor, &hit)) CharCliSendMapPosition(hit);
}

void GmWalkTeleportToLocation(uint32_t index) {
    if (!s_walk.player) return;
    const MapMissionStart* start = MapGetMissionStart(GM_WALK_LOCATION_KIND, index);
    if (!start) {
        LogMsg(LOG_ERROR, u"GmWalk: the map has no location %u", index);
        return;
    }
    // The map's record holds no plane: a location stands on the ground (plane 0).
    CharCliSendMapPosition({start->x, start->y, 0, 0});
}

namespace IGmWalk {

// Unprojects the cursor at two depths and follows the ray through both points to the map. On a
// miss hit is left unwritten, so callers must check the result before using it.
bool PickWorld(const MathVec2& cursor, AgentPoint* hit) {
    MathVec3 origin, far;
    GrTransformUnproject(&origin, cursor.x, cursor.y, false);
    GrTransformUnproject(&far, cursor.x, cursor.y, true);
    MathVec3 direction = {far.x - origin.x, far.y - origin.y, far.z - origin.z};
    MathNormalize3(&direction);
    MathVec3 point;
    uint32_t plane = 0;
    if (!MapIntersectRay(origin, direction, &point, &plane)) return false;
    *hit = {point.x, point.y, plane, 0};
    return true;
}

}  // namespace IGmWalk
