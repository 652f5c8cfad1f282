// The virtual joystick of the mobile HUD: a region (the game view's child 84) where a finger,
// or a mouse press while enabled, makes a stick appear under the pointer; dragging moves its
// thumb and the region tells its parent the deflection as a raw and a shaped two-axis value
// until the press ends. One stick at a time per region. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The region's procedure; its create parameter is an optional GmCtlVirtualJoystickParam.
void GmCtlVirtualJoystickRegionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The response: mode 1 shapes the raw value by its length to the power `exponent` (the
// class default {1, 3.0}); any other mode reports the raw value again.
struct GmCtlVirtualJoystickParam {
    uint32_t mode;
    float exponent;
};
// Turns mouse presses on (1) or off (0) for every live region (message
// GM_CTL_VIRTUAL_JOYSTICK_MSG_ENABLE to each); touches make sticks either way.
void GmCtlVirtualJoystickEnable(uint32_t enable);

// Region message: p1 -> {u32 enabled}.
constexpr uint32_t GM_CTL_VIRTUAL_JOYSTICK_MSG_ENABLE = 85;
// Stick message: p1 -> GmCtlVirtualJoystickMove, a motion in frame units.
constexpr uint32_t GM_CTL_VIRTUAL_JOYSTICK_MSG_MOVE = 85;

// Notifications to the region's parent: GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE on every stick
// movement (p1 -> GmCtlVirtualJoystickValue), GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_STICK when a
// stick appears ({1}) or goes ({0}) (p1 -> u32).
constexpr uint32_t GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE = 7;
constexpr uint32_t GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_STICK = 8;

struct GmCtlVirtualJoystickMove {
    float dx, dy;
};
struct GmCtlVirtualJoystickValue {
    float vx, vy;  // raw: the drag in stick radii, clamped to the unit circle
    float sx, sy;  // shaped by the response
};

// The stick's geometry in frame units: its side, and the radius its deflection counts in.
constexpr float GM_CTL_VIRTUAL_JOYSTICK_SIDE = 60.0f;
constexpr float GM_CTL_VIRTUAL_JOYSTICK_RADIUS = 30.0f;
