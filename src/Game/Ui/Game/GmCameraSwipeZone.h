// The camera swipe zone of the mobile HUD (the game view's child 12): one finger's touches
// over it become gesture notifications for the view, which turns the camera with them. It
// takes no mouse input. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlTracker.h"
#include "Engine/Frame/Frame.h"

void GmCameraSwipeZoneProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Configures the zone of frame `zone`: with a non-zero value its swipe tracker takes the
// gamepad settings' camera-zone units (else frame units); a drag's deltas (frame units) are
// multiplied by the two scales.
void GmCameraSwipeZoneConfigure(uint32_t zone, float value, const float scales[2]);

// Control messages, p1 -> GmCameraSwipeZoneConfig: 85 sets the scales and leaves the drags in
// frame units; 86 sets the units and the scales.
constexpr uint32_t GM_CAMERA_SWIPE_ZONE_MSG_SCALES = 85;
constexpr uint32_t GM_CAMERA_SWIPE_ZONE_MSG_CONFIGURE = 86;
struct GmCameraSwipeZoneConfig {
    CtlSwipeUnitConfig units;
    float scales[2];
};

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
