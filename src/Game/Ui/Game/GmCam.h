// The game view's camera: where the 3-D view of the world stands each frame, where it looks
// and its field of view. One process-wide camera context chooses one of ten camera modes from
// eleven switches that the rest of the interface turns on and off, keeps the controller of
// that mode alive and routes the player's camera input to it; it adds jitter, a smooth shake
// and the near fade of the own character. Coordinates are map units with z pointing down (a
// smaller z is higher); angles are radians. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// The camera's switches (GmCamSetSwitch); each but 5 and 9 selects a mode.
enum GmCamSwitch : uint32_t {
    GM_CAM_SWITCH_CINEMATIC = 0,  // cinematic start / end
    GM_CAM_SWITCH_ORBIT = 1,      // the player's character is defeated
    GM_CAM_SWITCH_FREE = 2,       // the developers' free camera
    GM_CAM_SWITCH_STICK = 3,      // walking: the left stick drives the character
    GM_CAM_SWITCH_MOVEMENT = 4,   // walking: movement keys held
    GM_CAM_SWITCH_DRAG = 5,       // a mouse button is down on the world (stored only)
    GM_CAM_SWITCH_FACING = 6,     // walking: mouse steering
    GM_CAM_SWITCH_POINT = 7,      // observers: point of interest
    GM_CAM_SWITCH_OBSERVER = 8,   // observers: the spectator camera
    GM_CAM_SWITCH_OUTPOST = 9,    // set in outposts (stored only)
    GM_CAM_SWITCH_ESCORT = 10,    // an escort buff is active
    GM_CAM_SWITCHES
};

// The camera modes, one controller each.
enum GmCamMode : uint32_t {
    GM_CAM_MODE_FOLLOW = 0,
    GM_CAM_MODE_CINEMATIC = 1,
    GM_CAM_MODE_ORBIT = 2,
    GM_CAM_MODE_FREE = 3,
    GM_CAM_MODE_STICK = 4,
    GM_CAM_MODE_MOVEMENT = 5,
    GM_CAM_MODE_FACING = 6,
    GM_CAM_MODE_POINT = 7,
    GM_CAM_MODE_OBSERVER = 8,
    GM_CAM_MODE_ESCORT = 9,
    GM_CAM_MODES
};

// A buff (skill effect) the character client reported on an agent.
struct GmCamBuff {
    uint32_t skillId;
    uint32_t value;
    uint32_t buffId;
};

// Moves the camera on by `elapsed` seconds and writes where it stands, where it looks and its
// field of view (radians, never 0); leaves them untouched when there is no camera this frame.
void GmCamUpdate(float elapsed, MathVec3* position, MathVec3* target, float* fov);
// The current view (all three outputs required), the reverse view honoured.
int GmCamGetView(MathVec3* position, MathVec3* target, float* fov);
// Look-at point minus position of the current view.
void GmCamGetLookVector(MathVec3* vector, bool honourReverse);

void GmCamSetAgent(uint32_t agentId);
void GmCamRemoveAgent(uint32_t agentId);
void GmCamSetMarker(uint32_t markerId);
void GmCamToggleLookAgent(uint32_t agentId);
void GmCamSetSwitch(uint32_t camSwitch, bool on);
uint32_t GmCamGetSwitch(uint32_t camSwitch);
uint32_t GmCamGetMode();
void GmCamReset();

void GmCamSetFov(float degrees);
void GmCamSetSensitivity(float scale);
void GmCamSetInvertY(bool invert);
void GmCamSetHold(bool hold);
bool GmCamIsHold();
void GmCamSetReverse(bool reverse);

// Player input: mouse-look (buttons 0x4 look, 0x2 drag zoom), wheel or key zoom steps, the
// right stick's rotation rate, the left stick's direction while the stick drives the character.
void GmCamLook(uint32_t buttons, const MathVec2& delta);
void GmCamZoom(float amount);
void GmCamSetStickRate(float x, float y);
void GmCamStick(const MathVec2& direction);

// Notices that restart the camera's timers.
void GmCamNoteTurn();
void GmCamNoteClick();
void GmCamNoteActivity();

void GmCamJitter(float amplitude, float seconds);
void GmCamShake(float amplitude, float period, float seconds);
void GmCamOnBuffAdded(const GmCamBuff& buff);
void GmCamOnBuffRemoved(uint32_t buffId);

// A fixed view of a map point that leaves the camera context alone.
void GmCamPlaceAt(const MathVec2& point, float yaw, MathVec3* position, MathVec3* target);

// How long a placement (GmCamPlace) stands.
enum GmCamPlacement : uint32_t {
    // Until the mode's controller first reports a camera: the map's spawn point, shown before
    // the player's agent exists.
    GM_CAM_PLACE_UNTIL_CAMERA = 0,
    // Until the next placement, whatever the controller reports: a fixed camera (the session
    // harness's pictures), which a reset leaves standing too.
    GM_CAM_PLACE_FIXED = 1,
};

// Puts the camera at once at a position looking at a target (fov radians; 0 keeps the
// current one). While it stands, GmCamUpdate, GmCamGetView and GmCamGetLookVector answer with
// it; the controller still runs underneath.
void GmCamPlace(const MathVec3& position, const MathVec3& target, float fov,
                GmCamPlacement hold = GM_CAM_PLACE_UNTIL_CAMERA);

// The developers' free camera keys (key codes of the frame system): the view calls these
// while the free camera switch is on; `consumed` is set when the key was the camera's.
void GmCamFreeKeyDown(uint32_t keyCode, bool* consumed);
void GmCamFreeKeyUp(uint32_t keyCode, bool* consumed);
void GmCamFreeRegisterKeys(uint32_t frame);
