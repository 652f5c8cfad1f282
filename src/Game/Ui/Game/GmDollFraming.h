// The doll's framing rules as plain functions over numbers: which way the camera turns to a
// pose, how wide the automatic field of view is, how tall a figure is drawn with the height
// normalised, which equipment a shown composite takes, and how the sky behind the figure is
// tinted and scrolled. The doll control applies them to its model; they keep no state. Any
// thread.
#pragma once

#include <cstdint>

// The framing of a pose kind 0-13: the model's attach point it looks at, the height taken off
// that point, its field of view (GM_DOLL_FOV_AUTOMATIC: from the figure's size), the extra
// eye height and whether the camera turns to the point's direction.
struct GmDollFramingRow {
    uint32_t key;
    float zOffset;
    float fov;
    float height;
    bool yaw;
};
constexpr uint32_t GM_DOLL_POSE_KINDS = 14;
constexpr uint32_t GM_DOLL_POSE_NONE = 14;
constexpr float GM_DOLL_FOV_AUTOMATIC = 1e30f;
const GmDollFramingRow& GmDollFramingGet(uint32_t kind);  // fatal from GM_DOLL_POSE_KINDS on

// The yaw a pose turns the camera to from the attach point's direction (dirX, dirY), moved by
// a whole turn towards the camera's current yaw so the camera turns the short way; *current
// receives the current yaw brought into [0, 2 pi).
float GmDollFramingYaw(float currentYaw, float dirX, float dirY, float* current);
// The automatic field of view for a figure of this radius seen from the camera's distance
// (110), never below 10 degrees.
float GmDollFramingAutoFov(float radius);
// The scale that draws a figure of this cylinder (top, bottom) 72 units tall; 1 for a flat one.
float GmDollFramingNormalizedScale(float top, float bottom);

// Equipment: nine slots, of which 0 and 1 hold the weapons. A composite handed to the doll
// keeps its own armour: only the weapon slots are put on it. Composite items from this id on
// are not the doll's to equip.
constexpr uint32_t GM_DOLL_SLOTS = 9;
constexpr uint32_t GM_DOLL_COMPOSITE_ITEM_LIMIT = 3803;
void GmDollFramingSlotsShown(const uint32_t items[GM_DOLL_SLOTS], bool externalComposite, uint32_t out[GM_DOLL_SLOTS]);
bool GmDollFramingCompositeItemAllowed(uint32_t compositeItem);

// The sky's tint: a colour's four bytes in memory order (blue, green, red, alpha) as values
// 0-255, the order its colour spring keeps them in.
void GmDollFramingSkyChannels(uint32_t argb, float out[4]);
// The sky model's colour word from the smoothed blue, green and red (each clamped at 0, as a
// spring may overshoot below it, and truncated) with the opacity as its alpha; the smoothed
// alpha is not used.
uint32_t GmDollFramingSkyColor(const float channels[3], float opacity);
// The clouds' scroll angle after dt seconds: a tenth of a unit a second, kept below 4096.
float GmDollFramingSkyAngle(float angle, float dt);
