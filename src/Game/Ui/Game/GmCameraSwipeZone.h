// The camera swipe zone of the mobile HUD (the game view's child 12): one finger's touches
// over it become gesture notifications for the view, which turns the camera with them. It
// takes no mouse input. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCameraSwipeZoneProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Configures the zone of frame `zone`: with a non-zero value the drags are measured in the
// swipe units of the gamepad settings' camera-zone configuration (else in frame units), and
// a drag's deltas are multiplied by the two scales.
void GmCameraSwipeZoneConfigure(uint32_t zone, float value, const float scales[2]);

// Control messages, p1 -> 8 words: 85 sets the scales (words 6 and 7) and leaves the drags in
// frame units; 86 sets the configuration (words 0 to 5, CtlSwipeUnitConfig's) and the scales.
constexpr uint32_t GM_CAMERA_SWIPE_ZONE_MSG_SCALES = 85;
constexpr uint32_t GM_CAMERA_SWIPE_ZONE_MSG_CONFIGURE = 86;

// Notifications to the parent, p1 -> GmCameraSwipeNote: a touch down {id, x, y}; a tap {id,
// start}; a drag begins {id, current}; a drag moves {id, dx x scale x, dy x scale y}; a drag
// ends {id, start}.
enum : uint32_t {
    GM_CAMERA_SWIPE_NOTIFY_DOWN = 7,
    GM_CAMERA_SWIPE_NOTIFY_TAP = 8,
    GM_CAMERA_SWIPE_NOTIFY_DRAG_BEGIN = 9,
    GM_CAMERA_SWIPE_NOTIFY_DRAG = 10,
    GM_CAMERA_SWIPE_NOTIFY_DRAG_END = 11,
};
struct GmCameraSwipeNote {
    uint32_t touch;
    float x, y;
};
