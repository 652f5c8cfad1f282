// The observed-parties rules that need no frame: which team parties the party switch offers,
// how many rosters the HUD strip shows, and when a new observed list changes the strip.
// Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"

namespace IPtObserved {

constexpr float ROSTER_WIDTH = 220.0f;  // the strip shows one roster per started 220 units

// The party ids of the match's teams in the mission client's order. A team key the mission
// client knows no party for is logged and skipped.
std::vector<uint32_t> TeamParties();
// How many of `count` parties a strip `width` units wide shows.
uint32_t ShownCount(float width, uint32_t count);

// The party switch's rows of buttons, in creation order (tearOff[i] non-zero for the tear-off
// button): each 24 x 24, 1 unit apart, 8 before the tear-off button; a button whose left
// edge would pass (width - 24) starts a new row 25 units lower. Rows start at the top.
constexpr float SWITCH_BUTTON_SIDE = 24.0f;
// Each button's offset from the client's bottom-left corner.
std::vector<MathVec2> SwitchPlaces(const std::vector<uint32_t>& tearOff, float width, float height);
// The size the rows take within the width (0 or less: unbounded).
MathVec2 SwitchSize(const std::vector<uint32_t>& tearOff, float width);

// The parties the strip shows, in the order the character client ranked their teams.
class CList {
public:
    // A list of team keys: false (nothing to do) while hovered or when the known parties are
    // the shown ones in the same order; keys without a party are skipped.
    bool Update(uint32_t count, const uint32_t* teamKeys, bool hovered);
    const std::vector<uint32_t>& Parties() const { return m_parties; }

private:
    std::vector<uint32_t> m_parties;
};

}  // namespace IPtObserved
