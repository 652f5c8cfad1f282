#include "Game/Ui/Game/GmCameraSwipeZone.h"

#include "Game/Ui/Controls/UiInput.h"

// The game view's configuration of its zone, from the gamepad settings, apart from the zone
// itself: the zone's tests configure it by its messages without the settings' module.

void GmCameraSwipeZoneConfigure(uint32_t zone, float value, const float scales[2]) {
    GmCameraSwipeZoneConfig c = {};
    if (value != 0.0f) UiConvertSwipeConfig(UiGamepadGetSettings()->swipeZone, &c.units);
    c.scales[0] = scales[0];
    c.scales[1] = scales[1];
    FrameSendMsg(zone, GM_CAMERA_SWIPE_ZONE_MSG_CONFIGURE, &c, nullptr);
}
