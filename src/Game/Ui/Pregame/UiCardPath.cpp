// The carousel's row: where each card sits, how far the row scrolls, the curved path the
// cards follow, the glow texture and the key steps. Pure functions, so the row's rules
// can be checked without a device.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Pregame/UiCardSelect.h"

float UiCardPosition(uint32_t index, uint32_t count, uint32_t visible, float scroll) {
    const float span = float(visible - 1);
    return 0.5f - float(count - 1) * 0.5f / span + float(index) / span + scroll;
}

// At the limit the first card stands 1.5 card steps in from the path's start: 10 cards with 7
// visible give 3 / 6 = 0.5, which moves card 0 from -0.25 to 0.25.
float UiCardScrollLimit(uint32_t count, uint32_t visible) {
    return (float(count - 1) * 0.5f - (float(visible) * 0.5f - 2.0f)) / float(visible - 1);
}

// With 7 visible, 6 cards scroll and 5 do not. True also means the limit is not negative, as
// std::clamp in UiCardClampScroll requires.
bool UiCardRowScrolls(uint32_t count, uint32_t visible) {
    return count + 2 > visible && UiCardScrollLimit(count, visible) >= 0.0f;
}

float UiCardClampScroll(float scroll, uint32_t count, uint32_t visible) {
    if (!UiCardRowScrolls(count, visible)) return 0.0f;
    const float limit = UiCardScrollLimit(count, visible);
    return std::clamp(scroll, -limit, limit);
}

// Spreads visibleCards - 1 points over half a turn, from x = -r to r. points needs that many
// entries, and visibleCards has to be at least 3 or the angle divides by zero.
void UiCardPathPoints(const UiCardParams& params, float viewWidth, MathVec3* points) {
    const uint32_t count = params.visibleCards - 1;
    const float r = (params.cardWidth + viewWidth) * 0.5f;
    const float k = (params.pathMidDepth - params.pathEndDepth) * r;
    for (uint32_t i = 0; i < count; ++i) {
        const float angle = float(i) / float(count - 1) * float(M_PI);
        points[i] = {-r * std::cos(angle), 0.0f, k * std::sin(angle) + params.pathEndDepth};
    }
}

void UiCardPathEval(uint32_t count, const MathVec3* points, float t, MathVec3* position, MathVec3* tangent) {
    ASSERT_TEXT(t >= 0.0f && t <= 1.0f, "t >= 0.0f && t <= 1.0f");
    const float b = t * float(count - 1);
    const uint32_t i0 = uint32_t(std::floor(b)), i1 = uint32_t(std::ceil(b));
    ASSERT_TEXT(i0 < count, "i0 < count");
    ASSERT_TEXT(i1 < count, "i1 < count");
    // With 5 points, t = 0.3 gives b = 1.2: the segment from point 1 to 2 at u = 0.2, with 0 and 3
    // as outer neighbours. At either end of the path the end point stands in for the missing
    // neighbour.
    const MathVec3& p0 = points[i0 ? i0 - 1 : 0];
    const MathVec3& p1 = points[i0];
    const MathVec3& p2 = points[i1];
    const MathVec3& p3 = points[i1 + 1 < count ? i1 + 1 : i1];
    const float u = b - float(i0);
    // A Catmull-Rom cubic per axis; the tangent is its derivative by u and is not normalised.
    auto axis = [&](float MathVec3::*c) {
        const float a = (3.0f * p1.*c + p3.*c - p0.*c - 3.0f * p2.*c) * 0.5f;
        const float bb = (2.0f * p2.*c + p0.*c) - (5.0f * p1.*c + p3.*c) * 0.5f;
        const float cc = (p2.*c - p0.*c) * 0.5f;
        position->*c = ((a * u + bb) * u + cc) * u + p1.*c;
        tangent->*c = (3.0f * a * u + 2.0f * bb) * u + cc;
    };
    axis(&MathVec3::x);
    axis(&MathVec3::y);
    axis(&MathVec3::z);
}

uint32_t UiCardGlowTexel(uint32_t row, uint32_t column) {
    const float x = (float(column) / 32.0f - 0.5f) * 2.0f;
    const float y = (float(row) / 32.0f - 0.5f) * 2.0f;
    // Without the clamp, squaring would brighten the corners again. Row 16, column 24 gives m =
    // 0.5 and grey 50.
    const float m = std::max(0.0f, 1.0f - std::sqrt(x * x + y * y));
    const uint32_t grey = uint32_t(std::floor(200.0f * m * m));
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

// step has to be 1 or -1, because wrapping is tested only at the edge itself. An invalid selection
// starts at that edge, so -1 with step 1 tries card 0 first. The last try is the starting card, so
// a lone enabled card is found again.
int32_t UiCardStep(const bool* enabled, uint32_t count, int32_t selected, int32_t step) {
    if (!count) return -1;
    const int32_t last = int32_t(count) - 1;
    const int32_t edge = step < 0 ? 0 : last;
    int32_t at = selected >= 0 && selected <= last ? selected : edge;
    for (uint32_t tries = 0; tries < count; ++tries) {
        if (at == edge) at = step < 0 ? last : 0;
        else at += step;
        if (enabled[at]) return at;
    }
    return -1;
}
