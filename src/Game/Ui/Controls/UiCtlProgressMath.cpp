// The game bars' shared rules: easing, colour fades, the fill's head geometry, rate arrows,
// the stat bar's fill source choice and the flash curves.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Controls/UiCtlProgress.h"

namespace {

constexpr float UI_PROGRESS_FLASH_RISE = 0.2f;
constexpr float UI_PROGRESS_FLASH_FALL = 1.0f;
constexpr float UI_PROGRESS_ARROW_ASPECT = 10.0f / 16.0f;  // the arrow image's width over height

}  // namespace

// Here t is the time left: total gives 0, half of it 0.5, and 0 gives 1. Callers must keep t
// within 0 to total, because the clamp bounds only the result: at twice the total c is -1 and the
// answer is 1, not 0.
float UiCtlProgressEase(float t, float total) {
    if (total <= 0.0f) return 1.0f;
    const float c = 1.0f - t / total;
    return std::clamp(3.0f * c * c - 2.0f * c * c * c, 0.0f, 1.0f);
}

uint32_t UiCtlProgressFadeColor(uint32_t from, uint32_t to, float t) {
    // The two early returns give the exact end colours and keep t in the range that the ease
    // needs.
    if (t <= 0.0f) return to;
    if (t >= 0.5f) return from;
    const float k = UiCtlProgressEase(t, 0.5f);
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float a = (float)((from >> shift) & 0xFF), b = (float)((to >> shift) & 0xFF);
        // Alpha fades like the other channels. From 0 to 255 with t = 0.25 the sum is 127.5,
        // stored as 127.
        out |= ((uint32_t)std::floor(a + k * (b - a)) & 0xFF) << shift;
    }
    return out;
}

// Example: x 0 to 200, value 50 of 100, strip {256, 180, 186}. The head lies at 97 to 103 and the
// strip at -83 to 173, giving two pieces: 0 to 173 with texels 83 to 256, and 173 to 200 with the
// last column.
uint32_t UiCtlProgressFillSpans(UiCtlProgressSpan out[3], float x0, float x1, uint32_t value, uint32_t max,
                                const UiCtlProgressStrip& strip) {
    const float f = max ? (float)value / (float)max : 0.0f;
    const float d = (float)strip.headEnd - (float)strip.headStart;
    // The head's width is taken off the travel, so at value 0 it starts at x0 and at the maximum
    // it ends at x1. Rounding keeps it on whole pixels. A value above the maximum is not clamped
    // and pushes the head out of the bar.
    const float e = std::round(x0 + (x1 - x0 - d) * f);
    const float a = std::min(e, e + d), b = std::max(e, e + d);
    const float s0 = a - (float)strip.headStart;
    const float s1 = b + (float)strip.texWidth - (float)strip.headEnd;
    const float last = (float)strip.texWidth;
    uint32_t n = 0;
    // Left of the strip its first column stretches to the bar's start.
    if (s0 > x0) out[n++] = {x0, std::min(s0, x1), 0.0f, 0.0f};
    // The strip itself, cut at the bar's edges one texel per pixel from its own ends.
    const float m0 = std::max(s0, x0), m1 = std::min(s1, x1);
    if (m1 > m0) out[n++] = {m0, m1, m0 - s0, last - (s1 - m1)};
    // Right of the strip its last column stretches to the bar's end; the max matters when the
    // whole strip lies left of the bar.
    if (s1 < x1) out[n++] = {std::max(s1, x0), x1, last, last};
    return n;
}

// Negative counts run left from the middle, positive ones right. With a bar of 0 to 100, h = 16
// and no text, an arrow is 10 wide and the gap 30, so a count of 2 gives 65 to 75 and 75 to 85.
// The out array must hold as many rects as the count asks for.
uint32_t UiCtlProgressPlaceArrows(MathRect* out, const MathRect* bar, int32_t count, float h, float textWidth) {
    ASSERT_TEXT(count != 0, "0 != arrows");
    ASSERT_TEXT(h > 0.0f, "arrowHeight > 0.0f");
    ASSERT_TEXT(textWidth >= 0.0f, "textWidth >= 0.0f");
    ASSERT_TEXT(MathRectIsValid(bar), "MathRectIsValid(boundingRect)");
    // Widened to 64 bits first, because the smallest int32 has no positive counterpart.
    const uint32_t n = (uint32_t)std::abs((int64_t)count) > 0x10000 ? 0x10000 : (uint32_t)std::abs((int64_t)count);
    const float aw = h * UI_PROGRESS_ARROW_ASPECT;
    const float gap = textWidth > 0.0f ? textWidth + 2.0f * aw : 3.0f * aw;
    const float cx = (bar->x0 + bar->x1) * 0.5f, cy = (bar->y0 + bar->y1) * 0.5f;
    const float y0 = cy - h * 0.5f, y1 = cy + h * 0.5f;
    uint32_t placed = 0;
    if (count < 0) {
        float right = std::max(bar->x0 + aw * (float)(n + 1), cx - gap * 0.5f);
        for (; placed < n; ++placed, right -= aw) {
            if (right - aw < bar->x0 || right > bar->x1) break;
            out[placed] = {right - aw, y0, right, y1};
        }
    } else {
        // A long row starts nearer the middle to leave one arrow's width free at the end: 5 arrows
        // start at 40, not 65. If the start falls outside the bar, as with 20, none is placed.
        float left = std::min(bar->x1 - aw * (float)(n + 1), cx + gap * 0.5f);
        for (; placed < n; ++placed, left += aw) {
            if (left < bar->x0 || left + aw > bar->x1) break;
            out[placed] = {left, y0, left + aw, y1};
        }
    }
    return placed;
}

uint32_t UiCtlProgressStatFillSource(uint32_t skin, uint32_t teamColor) {
    if (teamColor >= UI_CTL_PROGRESS_TEAM_NONE) {
        // Skins 7 and 8 map to sources 8 and 9, so source 7 is never returned; skin 9 means none.
        static const uint32_t BY_SKIN[UI_CTL_PROGRESS_STAT_SKINS + 1] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 18};
        return skin <= UI_CTL_PROGRESS_STAT_SKINS ? BY_SKIN[skin] : UI_CTL_PROGRESS_STAT_FILL_NONE;
    }
    // Team colours exist for skin 5 alone: team 3 gives source 13. Any other skin with a team
    // colour has no source.
    return skin == 5 ? 10 + teamColor : UI_CTL_PROGRESS_STAT_FILL_NONE;
}

// The rise passes the time left and the fall the time gone, so one curve serves both ways: 0.5 at
// 0.1 s, 1 at 0.2 s, 0.5 again at 0.7 s.
float UiCtlProgressFlashIntensity(float time) {
    if (time < UI_PROGRESS_FLASH_RISE) return UiCtlProgressEase(UI_PROGRESS_FLASH_RISE - time, UI_PROGRESS_FLASH_RISE);
    if (time < UI_PROGRESS_FLASH_RISE + UI_PROGRESS_FLASH_FALL)
        return UiCtlProgressEase(time - UI_PROGRESS_FLASH_RISE, UI_PROGRESS_FLASH_FALL);
    return -1.0f;
}

// A critically damped spring, with k approximating e^-x. The smoothing time must be above 0. From
// flash 1 and speed 0, with smoothing 0.5 and dt 0.25, x is 1 and k 0.375, giving flash 0.75 and
// speed -1.5.
void UiCtlProgressSpringStep(float* flash, float* speed, float smoothing, float dt) {
    const float omega = 2.0f / smoothing;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    // Taken from the old flash and speed before either is overwritten, as both updates need it.
    const float temp = (*speed + omega * *flash) * dt;
    *flash = (*flash + temp) * k;
    *speed = (*speed - omega * temp) * k;
}

uint32_t UiCtlProgressThinColor(uint32_t color, float flash, float opacity) {
    // The alpha in color is ignored. An opacity of 0.5 gives 0.25 x 255, rounded to 64.
    uint32_t out = (uint32_t)std::lround(std::clamp(opacity * opacity, 0.0f, 1.0f) * 255.0f) << 24;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const float c = (float)((color >> shift) & 0xFF);
        // A channel of 100 with flash 0.5 becomes 177.5, rounded to 178. The clamp keeps a flash
        // outside 0 to 1 from spilling into the next channel.
        out |= (uint32_t)std::lround(std::clamp(c + flash * (255.0f - c), 0.0f, 255.0f)) << shift;
    }
    return out;
}
