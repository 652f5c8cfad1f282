// The agent status control's bars: what each bar is given from the agent's stats, and its
// name colour.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/GmAgentStatus.h"

namespace {

constexpr uint32_t CHAR_FLAG_DEAD = 0x10;
constexpr uint32_t STATE_DEAD = 0x1, STATE_DISABLED = 0x2, STATE_GONE = 0x8, STATE_SELECTED = 0x10;

}  // namespace

GmAgentStatusFill GmAgentStatusFillBar(const GmAgentStatusStat& stat, float scale, float divisor, float shownMin,
                                       bool barsOnly) {
    GmAgentStatusFill fill = {};
    const float range = (float)GM_AGENT_STATUS_RANGE;
    // The stats come from the server: a negative one shows empty rather than wrapping round.
    const float cap = std::fmax(stat.cap, 0.0f);
    const float f = std::fmax(std::fmin(stat.fraction, cap), 0.0f);
    if (barsOnly) {
        fill.hasNumber = true;
        fill.number = stat.flags & CHAR_FLAG_DEAD
                          ? 0
                          : (uint32_t)std::floor(std::fmax(shownMin, f * (float)stat.maximum) + 0.001f);
        fill.arrows = (int32_t)std::lround(stat.rate * (float)stat.maximum / divisor);
    }
    if (scale == 0.0f) {
        fill.value = (uint32_t)std::lround(f * range);
        fill.lowMax = (uint32_t)std::lround(cap * range);
        ASSERT_TEXT(fill.value <= fill.lowMax, "progressCurr <= progressLowMax");
    } else {
        fill.value = (uint32_t)std::lround(scale * f * range);
        fill.lowMax = (uint32_t)std::lround(scale * range);
    }
    return fill;
}

uint32_t GmAgentStatusNameColor(uint32_t state, bool highlightStyle) {
    if (state & STATE_DISABLED) return 0xFF808080u;
    if (state & STATE_DEAD) return 0xFFA0A0A0u;
    if (state & STATE_GONE) return 0xFFC0C0C0u;
    if (highlightStyle && (state & STATE_SELECTED)) return 0xFFFFEB46u;
    return 0xFFFFFFFFu;
}
