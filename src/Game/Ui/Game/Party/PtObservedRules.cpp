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

uint32_t IPtObserved::ShownCount(float width, uint32_t count) {
    if (width <= 0.0f) return 0;
    const uint32_t fit = (uint32_t)std::ceil(width / ROSTER_WIDTH);
    return fit < count ? fit : count;
}

bool IPtObserved::CList::Update(uint32_t count, const uint32_t* teamKeys, bool hovered) {
    if (hovered) return false;
    ASSERT_TEXT(!count || teamKeys, "msg.teamToken");
    std::vector<uint32_t> parties;
    for (uint32_t i = 0; i < count; ++i)
        if (uint32_t partyId = MissionCliFindTeamParty(teamKeys[i], 0)) parties.push_back(partyId);
    if (parties == m_parties) return false;
    m_parties = std::move(parties);
    return true;
}
