/*
 * Turns a pose kind, a figure's measurements or a colour into the numbers that set up the doll's
 * camera, figure and sky. A pose kind picks a constant row whose values the caller applies; the
 * turned yaw and the automatic field of view come from separate functions for the rows that ask
 * for them. Nothing is kept between calls, so the sky's angle goes in and comes back advanced.
 */
#include "Game/Ui/Game/GmDollFraming.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;
constexpr float CAMERA_DISTANCE = 110.0f;
constexpr float MIN_FOV = 0.17453294f;  // 10 degrees
constexpr float NORMALIZED_HEIGHT = 72.0f;
constexpr uint32_t WEAPON_SLOTS = 2;
constexpr float SKY_SCROLL_SECONDS = 10.0f, SKY_ANGLE_WRAP = 4096.0f;

// The model's attach-point keys; the field-of-view values are radians.
constexpr GmDollFramingRow ROWS[GM_DOLL_POSE_KINDS] = {
    {0x8EBF, 8.7f, 0.22f, 0.0f, false},
    {0x8EBF, -13.5f, 0.51f, 0.0f, true},
    {0x9A20, -9.5f, 0.53f, 0.0f, false},
    {0x9A20, 0.1f, GM_DOLL_FOV_AUTOMATIC, 0.0f, false},
    {0x9A20, 0.0f, 0.09f, 0.0f, false},
    {0x9A20, 0.1f, 0.18f, -27.7f, false},
    {0x2483CC, 34.0f, 0.90757126f, 0.0f, false},
    {0x5F19EA9B, 3.7f, 0.42f, 0.0f, false},
    {0x0932B878, 3.7f, 0.42f, 0.0f, false},
    {0x8EBF, 0.0f, 0.33f, 0.0f, false},
    {0x8EBF, -20.0f, 0.5f, 0.0f, false},
    {0x9A20, 0.0f, 0.22f, 0.0f, false},
    {0x0932A411, 12.0f, 0.4f, 0.0f, false},
    {0x0932B878, 0.0f, 0.25f, 0.0f, false},
};

}  // namespace

const GmDollFramingRow& GmDollFramingGet(uint32_t kind) {
    ASSERT(kind < GM_DOLL_POSE_KINDS);
    return ROWS[kind];
}

float GmDollFramingYaw(float currentYaw, float dirX, float dirY, float* current) {
    float u = std::fmod(currentYaw, TWO_PI);
    if (u < 0.0f) u += TWO_PI;
    float t = std::atan2(-dirY, -dirX);
    // atan2 gives -pi to pi while u runs from 0 to 2 pi, so the two can lie over half a turn
    // apart. With u = 3 and t = -3, up is 3.28 and wins over down at -9.28.
    if (std::fabs(t - u) >= PI) {
        const float down = t - TWO_PI, up = t + TWO_PI;
        t = std::fabs(down - u) < std::fabs(up - u) ? down : up;
    }
    if (current) *current = u;
    return t;
}

float GmDollFramingAutoFov(float radius) {
    // A radius of 40 gives about 0.70 radians; below about 9.6 the floor takes over.
    return std::max(2.0f * std::atan2(radius, CAMERA_DISTANCE), MIN_FOV);
}

float GmDollFramingNormalizedScale(float top, float bottom) {
    const float h = top - bottom;
    return h != 0.0f ? NORMALIZED_HEIGHT / h : 1.0f;
}

void GmDollFramingSlotsShown(const uint32_t items[GM_DOLL_SLOTS], bool externalComposite, uint32_t out[GM_DOLL_SLOTS]) {
    for (uint32_t slot = 0; slot < GM_DOLL_SLOTS; ++slot)
        out[slot] = externalComposite && slot >= WEAPON_SLOTS ? 0 : items[slot];
}

bool GmDollFramingCompositeItemAllowed(uint32_t compositeItem) {
    return compositeItem < GM_DOLL_COMPOSITE_ITEM_LIMIT;
}

void GmDollFramingSkyChannels(uint32_t argb, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = (float)((argb >> (8 * i)) & 0xFF);
}

uint32_t GmDollFramingSkyColor(const float channels[3], float opacity) {
    uint32_t word = 0;
    for (int i = 0; i < 3; ++i) {
        // Without the upper clamp a value of 256 would spill into the next channel's byte.
        const float c = std::min(std::max(channels[i], 0.0f), 255.0f);
        word |= (uint32_t)c << (8 * i);
    }
    // Truncation turns an opacity of 0.5 into 127.
    const float alpha = std::min(std::max(opacity, 0.0f), 1.0f) * 255.0f;
    return word | (uint32_t)alpha << 24;
}

float GmDollFramingSkyAngle(float angle, float dt) {
    return std::fmod(angle + dt / SKY_SCROLL_SECONDS, SKY_ANGLE_WRAP);
}
