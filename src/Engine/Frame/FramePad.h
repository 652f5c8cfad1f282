// Gamepad navigation: the left stick moves a cursor of its own that snaps onto frames and
// jumps between them by direction; buttons become key presses through a binding table with
// modifier pages (tap and hold keys among them), clicks of the cursor, and navigation
// actions offered to frames. Every frame has gamepad flags saying how it takes part.
// Nothing happens until FrameGamepadEnableSupport. Interactive thread only; frame ids are
// checked as everywhere (0 is fatal "frameId", an id of no live frame "Validate(id)").
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

constexpr uint32_t GAMEPAD_BUTTON_COUNT = 21;  // button indexes of the pad events
constexpr uint32_t GAMEPAD_AXIS_COUNT = 6;
constexpr uint32_t OS_GAMEPAD_MODIFIER_COUNT = 3;  // modifier pages: none, 1, 2
constexpr uint32_t FRAME_GAMEPAD_MODIFIER_NONE = 0;

// A frame's gamepad flags.
constexpr uint32_t FRAME_GAMEPAD_ACTIONS = 0x01;    // offered navigation actions (ACTION)
constexpr uint32_t FRAME_GAMEPAD_AXES = 0x02;       // offered stick axes (AXIS)
constexpr uint32_t FRAME_GAMEPAD_BUTTONS = 0x04;    // offered raw presses (BUTTON_DOWN/_UP)
constexpr uint32_t FRAME_GAMEPAD_GROUP = 0x08;      // its key overrides apply while the cursor is inside
constexpr uint32_t FRAME_GAMEPAD_NAVIGABLE = 0x10;  // a target of directional moves
constexpr uint32_t FRAME_GAMEPAD_AUTO_SNAP = 0x20;  // the cursor snaps onto it when it is small enough
constexpr uint32_t FRAME_GAMEPAD_CONTAINER = 0x40;  // bounds directional moves among its descendants
constexpr uint32_t FRAME_GAMEPAD_FLICKS = 0x80;     // offered each directional move first (FLICK)

// Navigation actions (FrameGamepadActionMsg::action).
enum FrameGamepadAction : uint32_t {
    FRAME_GAMEPAD_ACTION_NONE = 0,
    FRAME_GAMEPAD_ACTION_ACCEPT = 1,
    FRAME_GAMEPAD_ACTION_BACK = 2,
    FRAME_GAMEPAD_ACTION_LEFT = 3,
    FRAME_GAMEPAD_ACTION_RIGHT = 4,
    FRAME_GAMEPAD_ACTION_UP = 5,
    FRAME_GAMEPAD_ACTION_DOWN = 6,
    FRAME_GAMEPAD_ACTIONS_COUNT = 7
};

// One binding-table entry: a plain key, or a tap key (released within 250 ms) and a hold
// key (held longer). Key codes past 116 are the program's virtual keys.
struct FrameGamepadBinding {
    uint32_t key;
    uint32_t tapKey;
    uint32_t holdKey;
};
// A frame's per-group override: page 0 of `button` becomes {key, 0, 0}.
struct FrameGamepadOverride {
    uint32_t button;
    uint32_t key;
};

// Support, activity, cursor users.
void FrameGamepadEnableSupport();
void FrameSetGamepadFlags(uint32_t frameId, uint32_t set, uint32_t clear);  // (old | set) & ~clear
uint32_t FrameGetGamepadFlags(uint32_t frameId);
// A cursor user wants the gamepad cursor while it lives and is enabled.
void FrameGamepadEnable(uint32_t frameId);
void FrameGamepadDisable(uint32_t frameId);
uint32_t FrameIsGamepadActive();
int32_t FrameGetActiveGamepad();  // -1 when none is active
void FrameSetGamepadActive(bool active, int32_t index);
// Whether the gamepad cursor drives the pointer now (FRAME_MSG_GAMEPAD_CURSOR reports it).
bool FrameGamepadIsCursorMode();

// Bindings. bindingCount must be GAMEPAD_BUTTON_COUNT and axisCount GAMEPAD_AXIS_COUNT.
void FrameGamepadSetBindingPage(uint32_t page, uint32_t bindingCount, const FrameGamepadBinding* bindings,
                                uint32_t axisCount, const uint32_t* axisRoles);
// Walks the active table from {page, button, slot} (slot 0 key, 1 tap, 2 hold) to the next
// entry equal to key and leaves its place there: 1 found, 0 none (then *key is 0).
struct FrameGamepadBindingPos {
    uint32_t key;
    uint32_t button;
    uint32_t page;
    uint32_t slot;
};
uint32_t FrameGamepadFindBinding(uint32_t key, FrameGamepadBindingPos* pos);
void FrameGamepadSetModifierKeys(uint32_t count, const uint32_t* keys);  // count OS_GAMEPAD_MODIFIER_COUNT
uint32_t FrameGamepadGetModifierKey(uint32_t index);                     // 1 or 2
uint32_t FrameGamepadIsModifierActive(uint32_t index);                   // 0..2; 0 always 1
void FrameGamepadSetModifierLatch(bool on);
void FrameGamepadToggleCursor();
// The frame's overrides (kept by pointer: they must live while the frame does).
void FrameSetGamepadBindings(uint32_t frameId, uint32_t count, const FrameGamepadOverride* overrides);
void FrameSetGamepadMargin(uint32_t frameId, float margin);  // frame units, widens it for moves
void FrameGamepadBringToFront(uint32_t frameId);

// The cursor: flick threshold (stick magnitude), the longest flick (seconds) and the
// largest area (frame units squared) the cursor snaps onto; speed (frame units a
// millisecond at full tilt; the cube of the tilt below it) and acceleration (speed gained
// a second); dead zones per axis; a position in frame units;
// its art (null file: none) with its pixel dims, hotspot and the size of the hovered
// frame's cursor shown beside it.
void FrameGamepadSetFlickParams(float threshold, float maxSeconds, float snapArea);
void FrameGamepadSetCursorSpeed(float speed, float acceleration);
void FrameGamepadSetDeadzones(const MathVec2* deadzones);
void FrameGamepadSetCursorPos(const MathVec2* point);
void FrameGamepadSetCursorArt(const char16_t* artFile, const MathVec2* artDims, const MathVec2* hotspot,
                              float overlaySize);

// Messages to frames (p2 -> u32 consumed, preset 0, unless said).
struct FrameGamepadActionMsg {  // FRAME_MSG_GAMEPAD_ACTION
    uint32_t gamepad;
    uint32_t action;  // FrameGamepadAction
    uint32_t reserved;
};
struct FrameGamepadAxisMsg {  // FRAME_MSG_GAMEPAD_AXIS
    uint32_t gamepad;
    uint32_t role;
    float x, y;
};
struct FrameGamepadButtonMsg {  // FRAME_MSG_GAMEPAD_BUTTON_DOWN, _UP
    uint32_t gamepad;
    uint32_t button;
};
// FRAME_MSG_GAMEPAD_SNAP: p1 -> MathVec2 the cursor point in the frame's client (or
// normalised) space; p2 -> this answer, preset {0, 100000, 100000, 0, 0, 0}. x and y left
// at 100000 mean the centre of the frame; a delegate names a descendant to ask next.
constexpr float FRAME_GAMEPAD_SNAP_NO_POINT = 100000.0f;
constexpr uint32_t FRAME_GAMEPAD_SNAP_ANSWER = 1;  // flags: an ancestor asked for a clipped point answers
struct FrameGamepadSnapMsg {
    uint32_t delegate;
    float x, y;
    uint32_t cancel;
    uint32_t reserved;
    uint32_t flags;
};
struct FrameGamepadFlickMsg {  // FRAME_MSG_GAMEPAD_FLICK
    float x, y;                // the cursor point in client space
    float dx, dy;              // left {-1, 0}, right {1, 0}, up {0, 1}, down {0, -1}
};
// Broadcasts: FRAME_MSG_GAMEPAD_CONNECTED / _DISCONNECTED p1 -> u32 index;
// FRAME_MSG_GAMEPAD_STATE p1 -> this; FRAME_MSG_GAMEPAD_CURSOR p1 = 1 or 0 (as an integer);
// FRAME_MSG_GAMEPAD_MAPPING; FRAME_MSG_GAMEPAD_MODIFIER p1 -> FrameGamepadModifierMsg.
struct FrameGamepadStateMsg {
    int32_t index;
    uint32_t active;
};
struct FrameGamepadModifierMsg {
    uint32_t index;
    uint32_t on;
};
