/*
 * Turns the mission client's team keys into party ids and does the layout arithmetic for the party
 * switch and the strip. Only CList keeps state: the last accepted party list, which its Update
 * compares with the next one. SwitchSize and SwitchPlaces run the same walk over the buttons, so
 * they agree on the rows when given the same width.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Party/PtObservedInternal.h"

namespace {

constexpr uint32_t PT_TEAM_PARTIES_MAX = 64;

}  // namespace

std::vector<uint32_t> IPtObserved::TeamParties() {
    uint32_t keys[PT_TEAM_PARTIES_MAX];
    const uint32_t count = MissionCliEnumTeamParties(keys, PT_TEAM_PARTIES_MAX);
    std::vector<uint32_t> parties;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t partyId = MissionCliFindTeamParty(keys[i], 0);
        if (!partyId) {
            LogMsgA(LOG_ERROR, "PtObserveSwitch: team key %u has no party", keys[i]);
            continue;
        }
        parties.push_back(partyId);
    }
    return parties;
}

// A partly covered roster counts: 440 units give 2, 441 give 3, capped at count. A negative width
// must leave before the conversion to unsigned.
uint32_t IPtObserved::ShownCount(float width, uint32_t count) {
    if (width <= 0.0f) return 0;
    const uint32_t fit = (uint32_t)std::ceil(width / ROSTER_WIDTH);
    return fit < count ? fit : count;
}

bool IPtObserved::CList::Update(uint32_t count, const uint32_t* teamKeys, bool hovered) {
    // m_parties stays as it was, so a list refused here can still register as a change when sent
    // again after the hover.
    if (hovered) return false;
    ASSERT_TEXT(!count || teamKeys, "msg.teamToken");
    std::vector<uint32_t> parties;
    for (uint32_t i = 0; i < count; ++i)
        if (uint32_t partyId = MissionCliFindTeamParty(teamKeys[i], 0)) parties.push_back(partyId);
    if (parties == m_parties) return false;
    m_parties = std::move(parties);
    return true;
}

namespace {

constexpr float SWITCH_GAP = 1.0f, SWITCH_GAP_TEAR_OFF = 8.0f, SWITCH_ROW_STEP = 25.0f;

// The measuring and the placing share one walk, so that the measured size holds the rows
// exactly as they are placed.
template <typename Place>
uint32_t WalkSwitch(const std::vector<uint32_t>& tearOff, float width, Place place) {
    using IPtObserved::SWITCH_BUTTON_SIDE;
    float x = 0.0f;
    uint32_t row = 0;
    for (size_t i = 0; i < tearOff.size(); ++i) {
        place(x, row);
        if (i + 1 == tearOff.size()) break;
        x += SWITCH_BUTTON_SIDE + (tearOff[i + 1] ? SWITCH_GAP_TEAR_OFF : SWITCH_GAP);
        // At width 74 the third plain button starts at 50 and fits; at 73 it opens the next row,
        // its gap dropped.
        if (width > 0.0f && x > width - SWITCH_BUTTON_SIDE) x = 0.0f, ++row;
    }
    return row + 1;
}

}  // namespace

std::vector<MathVec2> IPtObserved::SwitchPlaces(const std::vector<uint32_t>& tearOff, float width, float height) {
    std::vector<MathVec2> places;
    WalkSwitch(tearOff, width, [&](float x, uint32_t row) {
        places.push_back({x, height - SWITCH_BUTTON_SIDE - SWITCH_ROW_STEP * (float)row});
    });
    return places;
}

MathVec2 IPtObserved::SwitchSize(const std::vector<uint32_t>& tearOff, float width) {
    // The walk returns 1 row even without buttons, which would give a height of 24.
    if (tearOff.empty()) return {0.0f, 0.0f};
    float widest = 0.0f;
    const uint32_t rows = WalkSwitch(tearOff, width, [&](float x, uint32_t) {
        if (x + SWITCH_BUTTON_SIDE > widest) widest = x + SWITCH_BUTTON_SIDE;
    });
    return {widest, SWITCH_BUTTON_SIDE + SWITCH_ROW_STEP * (float)(rows - 1)};
}
